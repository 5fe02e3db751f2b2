// What a parse-worker frame holds: one `Request` from the window program,
// one `Reply` from the worker, both in the snapshot encoding with nothing
// around them. Parent and worker are the same executable, so the form
// carries no version.
#pragma once

#include <algorithm>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tavrinel-ffi/sandbox/decoded_book.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-wire/wire.h"

namespace tavrinel_ffi::sandbox {

using Bytes = tavrinel_wire::Bytes;

// Failure codes an `Error` reply and the decoders carry.
inline constexpr std::int32_t UNDECODABLE = -2;
// The file may be sound: what decoding needs here (a thread) was not to be had.
inline constexpr std::int32_t INTERNAL = -5;
inline constexpr std::int32_t PASSWORD = -6;
inline constexpr std::int32_t CANCELLED = -8;

// The snapshot reader accepts longer varints and repeated or unordered keys,
// which decode to a value whose own encoding differs. The decoders of the
// worker's replies refuse those, leaving one encoding per value, so a forged
// reply cannot stand for a value its bytes do not spell. `read` is what the
// value was read from.
template <class T>
tavrinel_wire::Result<void> check_canonical(const T& v, std::span<const std::uint8_t> read) {
    Bytes again;
    again.reserve(read.size());
    v.put(again);
    if (!std::equal(again.begin(), again.end(), read.begin(), read.end()))
        return std::unexpected(tavrinel_wire::WireError::invalid("non-canonical"));
    return {};
}

// A decoded text document with what the opening code needs besides it.
struct DecodedDoc {
    tavrinel_text_model::Document document;
    std::string notice;                 // empty when there is none
    std::optional<bool> template_flag;  // ODF only: true for a text template
    std::optional<Bytes> session;       // the native package's session record
    std::vector<std::string> failed_media;
    std::vector<std::string> suspect_media;

    void put(Bytes& out) const;
    static tavrinel_wire::Result<DecodedDoc> take(tavrinel_wire::Reader& r);
};

namespace request {
struct DecodeDoc {
    std::optional<std::string> password;  // absent differs from empty
    Bytes bytes;
};
struct DecodeBook {
    Bytes bytes;
};
struct ProbeImage {
    Bytes bytes;
};
struct Job {
    std::string name;
    Bytes payload;
};
// A workbook decoded without computing a formula: each shows the value the
// file stores until the caller recalculates.
struct DecodeBookStored {
    Bytes bytes;
};
}  // namespace request

struct Request {
    std::variant<request::DecodeDoc, request::DecodeBook, request::ProbeImage, request::Job, request::DecodeBookStored>
        value;

    void put(Bytes& out) const;
    static tavrinel_wire::Result<Request> take(tavrinel_wire::Reader& r);

    // Every variant ends with a byte string: its bytes, and the encoding of
    // all before them, so that a frame can be sent without joining the two.
    std::span<const std::uint8_t> tail() const;
    void put_head(Bytes& out) const;
};

// A request read in place: its byte string borrowed from the payload it was
// read from, so the worker does not copy a large file before decoding it.
// Refuses exactly what `Request::take` refuses.
struct RequestView {
    std::uint8_t tag = 0;                 // the variant's index in `Request`
    std::optional<std::string> password;  // DecodeDoc
    std::string name;                     // Job
    std::span<const std::uint8_t> bytes;  // the file, the picture or the payload

    static tavrinel_wire::Result<RequestView> take(tavrinel_wire::Reader& r);
};

// What comes before the file's bytes in a `DecodeDoc` request's encoding,
// and before the picture's in a `ProbeImage`'s: a frame is then sent as
// this head and the bytes from where they lie, a large file not copied.
Bytes decode_doc_head(std::optional<std::string_view> password, std::size_t size);
Bytes probe_image_head(std::size_t size);

namespace reply {
struct Doc {
    DecodedDoc doc;
};
struct Book {
    DecodedBook book;
};
struct Image {
    bool ok = false;
};
struct Job {
    std::expected<Bytes, std::string> result;  // output, or the job's error text
};
struct Error {
    std::int32_t code = UNDECODABLE;
    std::string message;
};
}  // namespace reply

struct Reply {
    std::variant<reply::Doc, reply::Book, reply::Image, reply::Job, reply::Error> value;

    void put(Bytes& out) const;
    static tavrinel_wire::Result<Reply> take(tavrinel_wire::Reader& r);
};

}  // namespace tavrinel_ffi::sandbox

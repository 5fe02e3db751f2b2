/*
 * Encodes and decodes the requests sent to the worker and the replies it returns, each starting
 * with a tag that selects the variant. A request is a head, ending in a length, followed by its
 * byte string, so a head can be made from a size alone and the bytes sent after it. Reading a
 * request goes through a view that borrows those bytes; the owning form copies them out of the
 * view. Replies are also passed to `check_canonical` as they are read. Tags and field order must
 * agree between each writer and its reader.
 */
#include "tavrinel-ffi/sandbox/protocol.h"

#include "tavrinel-text-model/snapshot.h"

namespace tavrinel_ffi::sandbox {

using tavrinel_wire::put_all;
using tavrinel_wire::put_tag;
using tavrinel_wire::Reader;
using tavrinel_wire::Result;
using tavrinel_wire::take_all;
using tavrinel_wire::WireError;

void DecodedDoc::put(Bytes& out) const {
    // The order here is the format; `take` must list the same fields in the same order.
    put_all(out, document, notice, template_flag, session, failed_media, suspect_media);
}

Result<DecodedDoc> DecodedDoc::take(Reader& r) {
    const std::span<const std::uint8_t> from = r.rest();
    const std::uint64_t start = r.pos();
    DecodedDoc d;
    TAVRINEL_TRY(take_all(r, d.document, d.notice, d.template_flag, d.session, d.failed_media, d.suspect_media));
    TAVRINEL_TRY(check_canonical(d, from.first(static_cast<std::size_t>(r.pos() - start))));
    return d;
}

namespace {

// Shared by `decode_doc_head` and `Request::put_head`, so both give the same bytes. Exactly `size`
// bytes of the file must follow. With no password and a size of 5 it writes tag 0, a 0 for the
// absent password, then the length 5.
void put_decode_doc_head(Bytes& out, std::optional<std::string_view> password, std::size_t size) {
    put_tag(out, 0);
    // The optional text and the byte string's length, as `put` writes them.
    out.push_back(password ? 1 : 0);
    if (password) tavrinel_wire::put(out, *password);
    tavrinel_wire::put_uint(out, size);
}

}  // namespace

Bytes decode_doc_head(std::optional<std::string_view> password, std::size_t size) {
    Bytes out;
    put_decode_doc_head(out, password, size);
    return out;
}

Bytes probe_image_head(std::size_t size) {
    Bytes out;
    // Must stay equal to the position of `ProbeImage` in the request variant, which `put_head`
    // writes as the tag.
    put_tag(out, 2);
    tavrinel_wire::put_uint(out, size);
    return out;
}

// The span points into the request, so it holds only while the request lives unchanged.
std::span<const std::uint8_t> Request::tail() const {
    return std::visit(
        [](const auto& v) -> std::span<const std::uint8_t> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, request::Job>) {
                return v.payload;
            } else {
                return v.bytes;
            }
        },
        value);
}

void Request::put_head(Bytes& out) const {
    if (const auto* v = std::get_if<request::DecodeDoc>(&value)) {
        std::optional<std::string_view> password;
        if (v->password) password = *v->password;
        put_decode_doc_head(out, password, v->bytes.size());
        return;
    }
    // The variant's index is the tag, so reordering the alternatives changes the format and breaks
    // the numbers `RequestView::take` and `Request::take` test for.
    put_tag(out, value.index());
    if (const auto* v = std::get_if<request::Job>(&value)) tavrinel_wire::put(out, v->name);
    tavrinel_wire::put_uint(out, tail().size());
}

void Request::put(Bytes& out) const {
    auto bytes = tail();
    // The 32 leaves room for the head; a long password or job name may need more, and the buffer
    // then grows as usual.
    out.reserve(out.size() + 32 + bytes.size());
    put_head(out);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

namespace {

// The tag is read as one byte, so that a tag past the variants is the invalid
// "variant" rather than whatever a varint reading would make of it.
Result<std::uint8_t> variant_tag(Reader& r, std::uint8_t variants) {
    TAVRINEL_LET(tag, r.byte());
    // With 5 variants, tags 0 to 4 pass and 5 is refused.
    if (tag >= variants) return std::unexpected(WireError::invalid("variant"));
    return tag;
}

}  // namespace

namespace {

// A byte string as `take<Bytes>` reads it, its depth counted the same.
Result<std::span<const std::uint8_t>> borrowed_bytes(Reader& r) {
    TAVRINEL_LET(count, r.len_prefix());
    TAVRINEL_TRY(r.enter());
    TAVRINEL_LET(bytes, r.raw(count));
    r.leave();
    return bytes;
}

}  // namespace

// The password and name are copied, but `bytes` points into the reader's input, which must outlive
// the view. Bytes left over after the request are not looked at here; `handle` refuses them.
Result<RequestView> RequestView::take(Reader& r) {
    RequestView v;
    TAVRINEL_LET(tag, variant_tag(r, 5));
    v.tag = tag;
    if (tag == 0) {
        TAVRINEL_LET(password, tavrinel_wire::take<std::optional<std::string>>(r));
        v.password = std::move(password);
    } else if (tag == 3) {
        TAVRINEL_LET(name, tavrinel_wire::take<std::string>(r));
        v.name = std::move(name);
    }
    TAVRINEL_LET(bytes, borrowed_bytes(r));
    v.bytes = bytes;
    return v;
}

Result<Request> Request::take(Reader& r) {
    TAVRINEL_LET(v, RequestView::take(r));
    // Copied so that the request owns its bytes and may outlive the reader's input.
    Bytes bytes(v.bytes.begin(), v.bytes.end());
    switch (v.tag) {
        case 0:
            return Request{request::DecodeDoc{std::move(v.password), std::move(bytes)}};
        case 1:
            return Request{request::DecodeBook{std::move(bytes)}};
        case 2:
            return Request{request::ProbeImage{std::move(bytes)}};
        case 3:
            return Request{request::Job{std::move(v.name), std::move(bytes)}};
        // Only tag 4 gets here, since the view refuses anything above it.
        default:
            return Request{request::DecodeBookStored{std::move(bytes)}};
    }
}

void Reply::put(Bytes& out) const {
    put_tag(out, value.index());
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, reply::Doc>) {
                v.doc.put(out);
            } else if constexpr (std::is_same_v<T, reply::Book>) {
                v.book.put(out);
            } else if constexpr (std::is_same_v<T, reply::Image>) {
                put_all(out, v.ok);
            } else if constexpr (std::is_same_v<T, reply::Job>) {
                // One marker byte tells the outcomes apart: 0 before the job's output, 1 before
                // its error text. `take_reply` refuses other markers.
                if (v.result) {
                    out.push_back(0);
                    put_all(out, *v.result);
                } else {
                    out.push_back(1);
                    put_all(out, v.result.error());
                }
            } else {
                put_all(out, v.code, v.message);
            }
        },
        value);
}

namespace {

Result<Reply> take_reply(Reader& r, std::uint8_t tag);

}  // namespace

// A document or workbook checks its own encoding; the other replies are
// checked whole.
Result<Reply> Reply::take(Reader& r) {
    // Taken before the tag is read, because a reply's encoding begins with its tag and the check
    // below compares the whole of it.
    const std::span<const std::uint8_t> from = r.rest();
    const std::uint64_t start = r.pos();
    TAVRINEL_LET(tag, variant_tag(r, 5));
    TAVRINEL_LET(reply, take_reply(r, tag));
    // Tags 0 and 1 are left out because checking them here would go over a large document or
    // workbook a second time.
    if (tag > 1) TAVRINEL_TRY(check_canonical(reply, from.first(static_cast<std::size_t>(r.pos() - start))));
    return reply;
}

namespace {

Result<Reply> take_reply(Reader& r, std::uint8_t tag) {
    switch (tag) {
        case 0: {
            // A decoded document or workbook counts one level of nesting.
            TAVRINEL_TRY(r.enter());
            TAVRINEL_LET(doc, DecodedDoc::take(r));
            r.leave();
            return Reply{reply::Doc{std::move(doc)}};
        }
        case 1: {
            TAVRINEL_TRY(r.enter());
            TAVRINEL_LET(book, DecodedBook::take(r));
            r.leave();
            return Reply{reply::Book{std::move(book)}};
        }
        case 2: {
            TAVRINEL_LET(ok, tavrinel_wire::take<bool>(r));
            return Reply{reply::Image{ok}};
        }
        case 3: {
            TAVRINEL_LET(marker, r.byte());
            if (marker == 0) {
                TAVRINEL_LET(output, tavrinel_wire::take<Bytes>(r));
                return Reply{reply::Job{std::move(output)}};
            }
            if (marker != 1) return std::unexpected(WireError::invalid("result"));
            TAVRINEL_LET(error, tavrinel_wire::take<std::string>(r));
            return Reply{reply::Job{std::unexpected(std::move(error))}};
        }
        // Only tag 4, the error reply, gets here, as `Reply::take` has already refused higher
        // ones.
        default: {
            reply::Error v;
            TAVRINEL_TRY(take_all(r, v.code, v.message));
            return Reply{std::move(v)};
        }
    }
}

}  // namespace

}  // namespace tavrinel_ffi::sandbox

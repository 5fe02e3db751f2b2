#pragma once
// Frames and the field codec of the broker's messages: a u32 little-endian
// length, then a body of fields without padding.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-broker/error.h"

namespace tavrinel_broker {

// 16 MiB: more than any request or reply of a 4,096-entry list needs, and the
// most a hostile length prefix can make a reader allocate.
inline constexpr std::uint32_t MAX_FRAME = 0x1000000;

inline constexpr std::string_view TEXT_TOO_LARGE = "брокер: слишком большой кадр / broker: bad message";
inline constexpr std::string_view TEXT_TRUNCATED = "брокер: сообщение обрезано / broker: bad message";
inline constexpr std::string_view TEXT_NOT_UTF8 = "брокер: строка не UTF-8 / broker: bad message";
inline constexpr std::string_view TEXT_LIST_TOO_LONG = "брокер: слишком длинный список / broker: bad message";
inline constexpr std::string_view TEXT_UNKNOWN = "брокер: неизвестное сообщение / broker: unknown message";
// Not a decoding failure: the stream itself ended inside a body.
inline constexpr std::string_view TEXT_CUT_FRAME =
    "брокер: поток оборвался внутри кадра / broker: stream ended inside a frame";

inline Error bad_message(std::string_view text) {
    return error(ErrorKind::InvalidData, std::string(text));
}

// A byte stream a frame is read from: read returns the count read, 0 at the
// end of the stream.
class Readable {
  public:
    virtual ~Readable() = default;
    virtual std::expected<std::size_t, Error> read(std::span<std::uint8_t> buffer) = 0;
};

class Writable {
  public:
    virtual ~Writable() = default;
    // Writes the whole buffer or fails.
    virtual std::expected<void, Error> write_all(std::span<const std::uint8_t> bytes) = 0;
    virtual std::expected<void, Error> flush() { return {}; }
};

// Fills the buffer; false when the stream ends first.
std::expected<bool, Error> read_exact(Readable& stream, std::span<std::uint8_t> buffer);

// One frame's body, or nullopt at a clean end of stream (also inside the
// length prefix). An end inside the body is an error.
std::expected<std::optional<std::vector<std::uint8_t>>, Error> read_frame(Readable& stream);
// The same into a buffer a connection keeps from frame to frame, so a stream
// of large frames costs no fresh allocation each; false at the end of stream.
// A length above `limit` (or MAX_FRAME) is refused before any of the body is
// read, and the buffer grows only as the body arrives.
std::expected<bool, Error> read_frame_into(Readable& stream, std::vector<std::uint8_t>& body,
                                           std::uint32_t limit = MAX_FRAME);
// What the buffer first grows by; it doubles from there as bytes come.
inline constexpr std::size_t FIRST_READ = 0x10000;

// Writes an encoded frame (length prefix included, see Out::frame) in one
// write, then flushes.
std::expected<void, Error> write_frame(Writable& stream, std::span<const std::uint8_t> frame);

// The field reader over one body.
class In {
  public:
    explicit In(std::span<const std::uint8_t> body, std::size_t pos = 0) : body_(body), pos_(pos) {}

    std::expected<std::uint8_t, Error> u8();
    std::expected<std::uint32_t, Error> u32();
    std::expected<std::uint64_t, Error> u64();
    std::expected<bool, Error> boolean();
    std::expected<std::string, Error> str();
    std::expected<std::vector<std::string>, Error> strs();
    std::expected<std::optional<std::string>, Error> opt_str();

    std::size_t left() const { return body_.size() - pos_; }
    bool at_end() const { return pos_ == body_.size(); }

  private:
    std::expected<std::span<const std::uint8_t>, Error> take(std::size_t n);

    std::span<const std::uint8_t> body_;
    std::size_t pos_;
};

// The field writer. With `framed`, four bytes are kept in front for the
// length prefix that frame() fills in, so a frame is built without a copy.
class Out {
  public:
    explicit Out(bool framed = false);

    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void u32(std::uint32_t v);
    void u64(std::uint64_t v);
    void boolean(bool v) { bytes_.push_back(v ? 1 : 0); }
    void str(std::string_view s);
    void strs(std::span<const std::string> list);
    void opt_str(const std::optional<std::string>& s);

    // The body (without the reserved prefix).
    std::vector<std::uint8_t> body() &&;
    // The length prefix and the body.
    std::vector<std::uint8_t> frame() &&;

  private:
    std::vector<std::uint8_t> bytes_;
    std::size_t start_;
};

}  // namespace tavrinel_broker

/*
 * Carries length-prefixed frames over a byte stream and turns message fields into bytes and back.
 * Incoming bytes go through read_exact into a body filled by read_frame_into, which an In then
 * walks with a cursor; outgoing fields are appended to an Out, sealed by frame() and sent by
 * write_frame. The bytes carry no field names or types, so both ends must handle the fields in the
 * same order.
 */
#include "tavrinel-broker/wire.h"

#include <algorithm>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_broker {

using tavrinel_base::load_le32;
using tavrinel_base::load_le64;
using tavrinel_base::store_le32;

// A read may return fewer bytes than asked for, so this loops until the buffer is full. An
// interrupted read keeps the bytes already gathered. False also covers a partly filled buffer, and
// an empty buffer gives true without touching the stream.
std::expected<bool, Error> read_exact(Readable& stream, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        auto got = stream.read(buffer.subspan(done));
        if (!got) {
            if (got.error().kind == ErrorKind::Interrupted) continue;
            return std::unexpected(std::move(got).error());
        }
        if (*got == 0) return false;
        done += *got;
    }
    return true;
}

std::expected<bool, Error> read_frame_into(Readable& stream, std::vector<std::uint8_t>& body, std::uint32_t limit) {
    std::uint8_t prefix[4];
    auto whole = read_exact(stream, prefix);
    // A failed or ended read must not leave the previous frame's bytes in a kept buffer. On
    // success the old size stays, which spares the loop below a resize.
    if (!whole || !*whole) body.clear();
    if (!whole) return std::unexpected(std::move(whole).error());
    if (!*whole) return false;
    std::uint32_t length = load_le32(prefix);
    if (length > std::min(limit, MAX_FRAME)) {
        body.clear();
        return std::unexpected(bad_message(TEXT_TOO_LARGE));
    }
    // The buffer grows only as bytes arrive, so a length announced and never
    // sent costs nothing; a kept buffer's bytes are overwritten by the read.
    std::size_t done = 0;
    while (done < length) {
        // Each step at most doubles what has already arrived. A length of 200,000 is read as
        // 65,536, then 65,536, then 68,928 bytes.
        std::size_t step = std::min<std::size_t>(length - done, std::max<std::size_t>(done, FIRST_READ));
        if (body.size() < done + step) body.resize(done + step);
        auto complete = read_exact(stream, std::span(body).subspan(done, step));
        if (!complete || !*complete) {
            body.clear();
            if (!complete) return std::unexpected(std::move(complete).error());
            return std::unexpected(error(ErrorKind::UnexpectedEof, std::string(TEXT_CUT_FRAME)));
        }
        done += step;
    }
    // Cuts off what a longer earlier frame left behind. A zero length skips the loop and ends here
    // as an empty body with true, distinct from the end of the stream.
    body.resize(length);
    return true;
}

std::expected<std::optional<std::vector<std::uint8_t>>, Error> read_frame(Readable& stream) {
    std::vector<std::uint8_t> body;
    TAVRINEL_LET(got, read_frame_into(stream, body));
    if (!got) return std::nullopt;
    return body;
}

std::expected<void, Error> write_frame(Writable& stream, std::span<const std::uint8_t> frame) {
    TAVRINEL_TRY(stream.write_all(frame));
    return stream.flush();
}

// Every field read passes through this bounds check. Comparing with left() avoids a sum of pos_
// and n that could overflow, and a refused take leaves the cursor where it was. The result is a
// view, valid only as long as the body's bytes.
std::expected<std::span<const std::uint8_t>, Error> In::take(std::size_t n) {
    if (n > left()) return std::unexpected(bad_message(TEXT_TRUNCATED));
    auto part = body_.subspan(pos_, n);
    pos_ += n;
    return part;
}

std::expected<std::uint8_t, Error> In::u8() {
    TAVRINEL_LET(b, take(1));
    return b[0];
}

std::expected<std::uint32_t, Error> In::u32() {
    TAVRINEL_LET(b, take(4));
    return load_le32(b.data());
}

std::expected<std::uint64_t, Error> In::u64() {
    TAVRINEL_LET(b, take(8));
    return load_le64(b.data());
}

std::expected<bool, Error> In::boolean() {
    TAVRINEL_LET(b, u8());
    return b != 0;
}

// The text is copied out, so it outlives the body. An error after the length was read leaves the
// cursor past that length, not back at the field's start.
std::expected<std::string, Error> In::str() {
    TAVRINEL_LET(n, u32());
    TAVRINEL_LET(b, take(n));
    std::string text(reinterpret_cast<const char*>(b.data()), b.size());
    if (!tavrinel_unicode::utf::valid_utf8(text)) return std::unexpected(bad_message(TEXT_NOT_UTF8));
    return text;
}

std::expected<std::vector<std::string>, Error> In::strs() {
    TAVRINEL_LET(count, u32());
    // Every string needs at least its length, so a count above the bytes left
    // is hostile and is refused before anything is reserved.
    if (count > left()) return std::unexpected(bad_message(TEXT_LIST_TOO_LONG));
    std::vector<std::string> list;
    // Each string takes at least four bytes, so the reservation is capped by what could really
    // follow. With 40 bytes left, a count of 30 passes the check above but reserves 10 places, and
    // the eleventh string at the latest fails as truncated.
    list.reserve(std::min<std::size_t>(count, left() / 4));
    for (std::uint32_t i = 0; i < count; ++i) TAVRINEL_TRY_SET(list.emplace_back(), str());
    return list;
}

std::expected<std::optional<std::string>, Error> In::opt_str() {
    TAVRINEL_LET(flag, u8());
    if (flag == 0) return std::optional<std::string>();
    TAVRINEL_LET(text, str());
    return std::optional<std::string>(std::move(text));
}

Out::Out(bool framed) : start_(framed ? 4 : 0) {
    // Most messages fit, so a frame is one allocation rather than a string of
    // regrowths from four bytes.
    bytes_.reserve(64);
    bytes_.resize(start_);
}

void Out::u32(std::uint32_t v) {
    std::uint8_t b[4];
    store_le32(b, v);
    bytes_.insert(bytes_.end(), b, b + 4);
}

void Out::u64(std::uint64_t v) {
    std::uint8_t b[8];
    tavrinel_base::store_le64(b, v);
    bytes_.insert(bytes_.end(), b, b + 8);
}

void Out::str(std::string_view s) {
    u32(static_cast<std::uint32_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
}

void Out::strs(std::span<const std::string> list) {
    u32(static_cast<std::uint32_t>(list.size()));
    for (const auto& s : list) str(s);
}

void Out::opt_str(const std::optional<std::string>& s) {
    if (!s) {
        u8(0);
        return;
    }
    u8(1);
    str(*s);
}

// Consumes the writer. For an unframed one start_ is 0 and nothing is erased.
std::vector<std::uint8_t> Out::body() && {
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
    return std::move(bytes_);
}

std::vector<std::uint8_t> Out::frame() && {
    // An unframed writer has no room for the prefix, so its bytes are shifted by four here.
    if (start_ == 0) bytes_.insert(bytes_.begin(), 4, 0);
    // The prefix doesn't count itself: a single u32 field makes eight bytes with a length of 4.
    store_le32(bytes_.data(), static_cast<std::uint32_t>(bytes_.size() - 4));
    return std::move(bytes_);
}

}  // namespace tavrinel_broker

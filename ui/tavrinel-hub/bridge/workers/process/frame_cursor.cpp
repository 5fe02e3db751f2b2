/*
 * Decodes and builds the fields of worker payloads. Every Cursor read goes through take, which
 * checks the bounds and moves one shared position, so fields must be read in the order the writer
 * appended them. The put functions append to a growing vector. has_header and put_header get the
 * header bytes from the same call, which keeps the two sides in agreement.
 */
#include "tavrinel-hub/bridge/workers/process/frame_cursor.h"

#include <algorithm>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-hub/bridge/workers/process/worker_limits.h"
#include "tavrinel-hub/model/path_bytes.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::frames {

std::expected<std::span<const std::uint8_t>, Error> Cursor::take(std::size_t n) {
    // Subtracting avoids the overflow that at_ + n could have with a huge n. It relies on at_ not
    // being past the size. The position moves only after this check, so a failed take leaves it
    // where it was.
    if (bytes_.size() - at_ < n) return std::unexpected(invalid());
    auto out = bytes_.subspan(at_, n);
    at_ += n;
    return out;
}

std::expected<std::uint8_t, Error> Cursor::u8() {
    TAVRINEL_LET(b, take(1));
    return b[0];
}

std::expected<std::uint32_t, Error> Cursor::u32() {
    TAVRINEL_LET(b, take(4));
    return tavrinel_base::load_le32(b.data());
}

std::expected<std::uint64_t, Error> Cursor::number() {
    TAVRINEL_LET(b, take(8));
    return tavrinel_base::load_le64(b.data());
}

std::expected<std::uint32_t, Error> Cursor::count(std::uint32_t limit) {
    TAVRINEL_LET(n, u32());
    if (n > limit) return std::unexpected(invalid());
    return n;
}

std::expected<std::filesystem::path, Error> Cursor::path() {
    TAVRINEL_LET(n, u32());
    if (n == 0 || n > MAX_PATH_BYTES) return std::unexpected(invalid());
    // take proves the bytes are there before the vector copies them, so a claimed length alone
    // allocates nothing.
    TAVRINEL_LET(b, take(n));
    return content_worker::native_path(std::vector<std::uint8_t>(b.begin(), b.end()));
}

std::expected<std::string, Error> Cursor::text(std::uint32_t limit, bool plain) {
    TAVRINEL_LET(n, u32());
    if (n > limit) return std::unexpected(invalid());
    TAVRINEL_LET(b, take(n));
    std::string s(b.begin(), b.end());
    // Validity comes first because the loop below decodes with next_utf8, which moves i past each
    // character.
    if (!tavrinel_unicode::utf::valid_utf8(s)) return std::unexpected(invalid());
    if (plain) {
        for (std::size_t i = 0; i < s.size();) {
            char32_t c = tavrinel_unicode::utf::next_utf8(s, i);
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return std::unexpected(invalid());
        }
    }
    return s;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t b[4];
    tavrinel_base::store_le32(b, v);
    out.insert(out.end(), b, b + 4);
}

void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    std::uint8_t b[8];
    tavrinel_base::store_le64(b, v);
    out.insert(out.end(), b, b + 8);
}

std::expected<void, Error> put_path(std::vector<std::uint8_t>& out, const std::filesystem::path& path,
                                    std::size_t frame_limit, const char* invalid) {
    auto units = content_worker::native_bytes(path);
    // The 4 is the length prefix: a path of 10 bytes needs 14 more in the frame. The check runs
    // before the first append, so a refused path leaves out unchanged.
    if (units.empty() || units.size() > MAX_PATH_BYTES || out.size() + 4 + units.size() > frame_limit)
        return std::unexpected(error(ErrorKind::InvalidData, invalid));
    put_u32(out, static_cast<std::uint32_t>(units.size()));
    out.insert(out.end(), units.begin(), units.end());
    return {};
}

bool has_header(std::span<const std::uint8_t> payload, char kind, std::uint32_t version) {
    auto h = worker_limits::header(worker_limits::Worker{"", kind, version});
    // The size test must come first, since std::equal reads h.size() bytes from payload.
    return payload.size() >= h.size() && std::equal(h.begin(), h.end(), payload.begin());
}

void put_header(std::vector<std::uint8_t>& out, char kind, std::uint32_t version) {
    auto h = worker_limits::header(worker_limits::Worker{"", kind, version});
    out.insert(out.end(), h.begin(), h.end());
}

}  // namespace tavrinel_hub::frames

#pragma once
// Reading and writing the fields every worker payload shares: fixed-width
// little-endian numbers, paths as a length and UTF-16 code units, texts as a
// length and UTF-8. A failed read fails the whole decoding.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tavrinel-hub/model/error.h"

namespace tavrinel_hub::frames {

// A path field names 1 to this many bytes of UTF-16.
inline constexpr std::uint32_t MAX_PATH_BYTES = 65'536;

class Cursor {
  public:
    // `invalid` is the payload's own error text, with its kind.
    Cursor(std::span<const std::uint8_t> bytes, std::size_t at, const char* invalid,
           ErrorKind kind = ErrorKind::InvalidData)
        : bytes_(bytes), at_(at), invalid_(invalid), kind_(kind) {}

    std::expected<std::span<const std::uint8_t>, Error> take(std::size_t n);
    std::expected<std::uint8_t, Error> u8();
    std::expected<std::uint32_t, Error> u32();
    std::expected<std::uint64_t, Error> number();
    // At most `limit`.
    std::expected<std::uint32_t, Error> count(std::uint32_t limit);
    // 1 to MAX_PATH_BYTES bytes; an odd count fails with "path encoding".
    std::expected<std::filesystem::path, Error> path();
    // At most `limit` bytes of UTF-8; with `plain`, no character below U+0020
    // and none from U+007F to U+009F.
    std::expected<std::string, Error> text(std::uint32_t limit, bool plain);

    std::size_t at() const { return at_; }
    bool done() const { return at_ == bytes_.size(); }
    Error invalid() const { return error(kind_, invalid_); }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_;
    const char* invalid_;
    ErrorKind kind_;
};

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v);
void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v);
// The path's field; fails (with `invalid`) for an empty path, one past
// MAX_PATH_BYTES, or a frame that would pass `frame_limit`.
std::expected<void, Error> put_path(std::vector<std::uint8_t>& out, const std::filesystem::path& path,
                                    std::size_t frame_limit, const char* invalid);
// Whether the payload begins with the eight bytes of the worker's header.
bool has_header(std::span<const std::uint8_t> payload, char kind, std::uint32_t version);
void put_header(std::vector<std::uint8_t>& out, char kind, std::uint32_t version);

}  // namespace tavrinel_hub::frames

/*
 * Turns a path into the little-endian UTF-16 bytes of a worker frame and such bytes back into a
 * path.
 */
#include "tavrinel-hub/model/path_bytes.h"

#include <string>

#include "tavrinel-unicode/path_units.h"

namespace tavrinel_hub::content_worker {

std::vector<std::uint8_t> native_bytes(const std::filesystem::path& path) {
    std::vector<std::uint8_t> out;
    const std::u16string units = tavrinel_unicode::path_units::to_units(path.native());
    out.reserve(units.size() * 2);
    for (char16_t unit : units) {
        // Low byte first: U+0416 goes out as 16 04, which native_path joins as 0x16 | 0x04 << 8.
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return out;
}

std::expected<std::filesystem::path, Error> native_path(std::vector<std::uint8_t> bytes) {
    // An odd count would end in half a unit; past this check 2 * i + 1 stays in range.
    if (bytes.size() % 2 != 0) return std::unexpected(error(ErrorKind::InvalidData, TEXT_PATH_ENCODING));
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return std::filesystem::path(tavrinel_unicode::path_units::to_bytes(units));
}

}  // namespace tavrinel_hub::content_worker

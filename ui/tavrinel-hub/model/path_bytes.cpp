#include "tavrinel-hub/model/path_bytes.h"

#include <string>
#include <string_view>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::content_worker {

namespace {

constexpr char16_t ESCAPE_BASE = 0xDC00;  // U+DC80 to U+DCFF carry the bytes 0x80 to 0xFF

void put_unit(std::vector<std::uint8_t>& out, char16_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

// A lone surrogate outside the byte escapes keeps its three-byte form, so it
// stays distinct from every valid character.
void put_lone_surrogate(std::string& out, char16_t u) {
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
}

}  // namespace

std::vector<std::uint8_t> native_bytes(const std::filesystem::path& path) {
    std::string_view rest = path.native();
    std::vector<std::uint8_t> out;
    out.reserve(rest.size() * 2);
    while (!rest.empty()) {
        std::size_t valid = tavrinel_unicode::utf::first_invalid_utf8(rest);
        for (char16_t unit : tavrinel_unicode::utf::to_utf16(rest.substr(0, valid))) put_unit(out, unit);
        if (valid == rest.size()) break;
        put_unit(out, static_cast<char16_t>(ESCAPE_BASE + static_cast<unsigned char>(rest[valid])));
        rest.remove_prefix(valid + 1);
    }
    return out;
}

std::expected<std::filesystem::path, Error> native_path(std::vector<std::uint8_t> bytes) {
    if (bytes.size() % 2 != 0) return std::unexpected(error(ErrorKind::InvalidData, TEXT_PATH_ENCODING));
    std::string out;
    out.reserve(bytes.size());
    std::size_t count = bytes.size() / 2;
    auto unit = [&](std::size_t i) { return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
    for (std::size_t i = 0; i < count; ++i) {
        char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            tavrinel_unicode::utf::append_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out.push_back(static_cast<char>(u - ESCAPE_BASE));
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            put_lone_surrogate(out, u);
        } else {
            tavrinel_unicode::utf::append_utf8(out, u);
        }
    }
    return std::filesystem::path(std::move(out));
}

}  // namespace tavrinel_hub::content_worker

/*
 * Converts between raw path bytes and UTF-16 units so that the round trip is lossless. Going out,
 * each stretch of valid UTF-8 is converted whole and the byte that stopped it becomes one unit in
 * U+DC80 to U+DCFF; coming back, those units turn into single bytes again.
 */
#include "tavrinel-unicode/path_units.h"

#include "tavrinel-unicode/utf.h"

namespace tavrinel_unicode::path_units {

namespace {

constexpr char16_t ESCAPE_BASE = 0xDC00;  // U+DC80 to U+DCFF carry the bytes 0x80 to 0xFF

// Writes the plain three-byte pattern for a unit that has no partner, so U+D800 becomes ED A0 80.
void put_lone_surrogate(std::string& out, char16_t u) {
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
}

}  // namespace

std::u16string to_units(std::string_view rest) {
    std::u16string out;
    out.reserve(rest.size());
    while (!rest.empty()) {
        std::size_t valid = utf::first_invalid_utf8(rest);
        out += utf::to_utf16(rest.substr(0, valid));
        if (valid == rest.size()) break;
        out.push_back(static_cast<char16_t>(ESCAPE_BASE + static_cast<unsigned char>(rest[valid])));
        rest.remove_prefix(valid + 1);
    }
    return out;
}

std::string to_bytes(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char16_t u = units[i];
        // Pairs must be tested first, since a low half may itself lie in the escape range.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            utf::append_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out.push_back(static_cast<char>(u - ESCAPE_BASE));
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            put_lone_surrogate(out, u);
        } else {
            utf::append_utf8(out, u);
        }
    }
    return out;
}

}  // namespace tavrinel_unicode::path_units

/*
 * Turns bytes into padded Base64 text and back. Both decoding forms end in decode_groups, which
 * reads four characters at a time through a table built from the encoding alphabet. The lenient
 * form first copies the text without white space; the canonical form passes it on as it stands and
 * has the unused bits checked. A bad character or bad padding gives nullopt, and bytes decoded up
 * to then are dropped.
 */
#include "tavrinel-cipher/encodings/base64.h"

#include <array>

namespace tavrinel_cipher::base64 {

namespace {

constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::uint8_t INVALID = 0xFF;

// Derived from ALPHABET at compile time, so the two directions cannot disagree. '=' stays INVALID,
// which is how padding inside a group, as in "A=BC", is refused.
constexpr std::array<std::uint8_t, 256> DECODE_TABLE = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(INVALID);
    for (std::size_t i = 0; i < ALPHABET.size(); ++i)
        table[static_cast<unsigned char>(ALPHABET[i])] = static_cast<std::uint8_t>(i);
    return table;
}();

bool is_skipped(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

}  // namespace

std::string encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += ALPHABET[v >> 18];
        out += ALPHABET[(v >> 12) & 63];
        out += ALPHABET[(v >> 6) & 63];
        out += ALPHABET[v & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        std::uint32_t v = bytes[i] << 16;
        out += ALPHABET[v >> 18];
        out += ALPHABET[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += ALPHABET[v >> 18];
        out += ALPHABET[(v >> 12) & 63];
        out += ALPHABET[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

namespace {

std::optional<std::vector<std::uint8_t>> decode_groups(std::string_view text, bool zero_low_bits) {
    std::vector<std::uint8_t> out;
    if (text.size() % 4 != 0) return std::nullopt;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t g = 0; g < text.size(); g += 4) {
        // Counted backwards from the end of the group, so "QQ==" gives 2.
        std::size_t pad = 0;
        while (pad < 4 && text[g + 3 - pad] == '=') ++pad;
        bool last = g + 4 == text.size();
        // One byte needs two characters, so three or four '=' cannot stand for anything.
        if (pad > 2 || (pad > 0 && !last)) return std::nullopt;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4 - pad; ++k) {
            std::uint8_t d = DECODE_TABLE[static_cast<unsigned char>(text[g + k])];
            if (d == INVALID) return std::nullopt;
            v |= static_cast<std::uint32_t>(d) << (18 - 6 * k);
        }
        // "QR==" gives v = 0x411000: the byte is 0x41, and the leftover 0x1000 makes the canonical
        // form refuse it, while the lenient form returns the same byte as for "QQ==".
        if (zero_low_bits && ((pad == 1 && (v & 0xFF) != 0) || (pad == 2 && (v & 0xFFFF) != 0))) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode(std::string_view text, Form form) {
    if (form == Form::Canonical) return decode_groups(text, true);
    std::string kept;
    kept.reserve(text.size());
    for (char c : text)
        if (!is_skipped(c)) kept += c;
    return decode_groups(kept, false);
}

}  // namespace tavrinel_cipher::base64

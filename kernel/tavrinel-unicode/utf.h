#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 and UTF-16 conversion. Decoding never fails: an ill-formed sequence
// becomes U+FFFD, one replacement per maximal subpart (the practice the
// Unicode standard recommends, so every decoder agrees on the output).
namespace tavrinel_unicode::utf {

inline constexpr char32_t REPLACEMENT = 0xFFFD;

// Strict UTF-8: no over-long forms, no surrogates, at most U+10FFFF.
bool valid_utf8(std::string_view s);

// The offset of the first byte that does not begin a well-formed character,
// or the size of the text when every byte does.
std::size_t first_invalid_utf8(std::string_view s);

char32_t next_utf8_slow(std::string_view s, std::size_t& pos);

// Decodes the scalar at `pos` and moves `pos` past it; an ill-formed sequence
// gives U+FFFD and moves past its maximal subpart. `pos` must be < s.size().
// Inline for the one-, two- and three-byte forms that make up nearly all text
// (Indic and Thai, Hangul syllables and fullwidth forms included).
inline char32_t next_utf8(std::string_view s, std::size_t& pos) {
    auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t left = s.size() - pos;
    if (b0 >= 0xC2 && b0 <= 0xDF && left >= 2) {
        auto b1 = static_cast<unsigned char>(s[pos + 1]);
        if ((b1 & 0xC0) == 0x80) {
            pos += 2;
            return (char32_t{b0} & 0x1F) << 6 | (b1 & 0x3F);
        }
    } else if (b0 >= 0xE0 && b0 <= 0xEF && left >= 3) {
        auto b1 = static_cast<unsigned char>(s[pos + 1]);
        auto b2 = static_cast<unsigned char>(s[pos + 2]);
        // After 0xE0 only 0xA0 to 0xBF (the rest would be overlong), after
        // 0xED only 0x80 to 0x9F (the rest would be surrogates).
        if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 && (b0 != 0xE0 || b1 >= 0xA0) && (b0 != 0xED || b1 < 0xA0)) {
            pos += 3;
            return (char32_t{b0} & 0x0F) << 12 | (char32_t{b1} & 0x3F) << 6 | (b2 & 0x3F);
        }
    }
    return next_utf8_slow(s, pos);
}

// Appends the UTF-8 form of `c`; a surrogate or a value above U+10FFFF is
// written as U+FFFD.
void append_utf8(std::string& out, char32_t c);

std::u16string to_utf16(std::string_view utf8);

// A lone surrogate becomes U+FFFD.
std::string from_utf16(std::u16string_view utf16);

}  // namespace tavrinel_unicode::utf

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tavrinel-unicode/utf.h"

// Per-character Unicode 17.0 properties from compiled-in tables. Every lookup
// is total: characters the tables do not list get the property's default.
namespace tavrinel_unicode::props {

// Numbered in the alphabetical order of the two-letter aliases.
enum class GeneralCategory : std::uint8_t {
    Cc,
    Cf,
    Cn,
    Co,
    Cs,
    Ll,
    Lm,
    Lo,
    Lt,
    Lu,
    Mc,
    Me,
    Mn,
    Nd,
    Nl,
    No,
    Pc,
    Pd,
    Pe,
    Pf,
    Pi,
    Po,
    Ps,
    Sc,
    Sk,
    Sm,
    So,
    Zl,
    Zp,
    Zs,
};

enum class JoiningType : std::uint8_t { C, D, L, R, T, U };

// Segmentation properties, numbered in the alphabetical order of their short
// names like the others.
enum class GraphemeBreak : std::uint8_t {
    Control,
    CR,
    Extend,
    L,
    LF,
    LV,
    LVT,
    Prepend,
    RegionalIndicator,
    SpacingMark,
    T,
    V,
    Other,
    ZWJ,
};
enum class WordBreak : std::uint8_t {
    CR,
    DoubleQuote,
    ExtendNumLet,
    Extend,
    Format,
    HebrewLetter,
    Katakana,
    ALetter,
    LF,
    MidNumLet,
    MidLetter,
    MidNum,
    Newline,
    Numeric,
    RegionalIndicator,
    SingleQuote,
    WSegSpace,
    Other,
    ZWJ,
};
enum class IndicConjunctBreak : std::uint8_t { Consonant, Extend, Linker, None };

struct Decomposed {
    char32_t first;
    std::optional<char32_t> second;
};

GeneralCategory general_category(char32_t c);
// Four-letter ISO 15924 code, first letter first; "Zzzz" when unlisted.
std::array<char, 4> script(char32_t c);
// 0 to 240.
std::uint8_t combining_class(char32_t c);
JoiningType joining_type(char32_t c);
// Upper-case name with "_" for spaces, e.g. "BEH"; nothing when none.
std::optional<const char*> joining_group(char32_t c);
std::optional<char32_t> mirroring(char32_t c);
std::optional<char32_t> compose(char32_t first, char32_t second);
std::optional<Decomposed> decompose(char32_t c);

GraphemeBreak grapheme_break(char32_t c);
WordBreak word_break(char32_t c);
IndicConjunctBreak indic_conjunct_break(char32_t c);

bool is_alphabetic_slow(char32_t c);
bool is_white_space_slow(char32_t c);
// Cased and Case_Ignorable: the context of the final-sigma rule of lower-casing.
bool is_cased(char32_t c);
bool is_case_ignorable(char32_t c);
// Uppercase: Lu plus Other_Uppercase (circled capitals, Roman numerals).
bool is_uppercase(char32_t c);

// Name and text scanning call these per character, so ASCII is answered
// without a table search.
inline bool is_alphabetic(char32_t c) {
    if (c < 0x80) {
        return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    }
    return is_alphabetic_slow(c);
}

// General category Nd, Nl or No.
inline bool is_numeric(char32_t c) {
    if (c < 0x80) {
        return c >= '0' && c <= '9';
    }
    auto gc = general_category(c);
    return gc == GeneralCategory::Nd || gc == GeneralCategory::Nl || gc == GeneralCategory::No;
}

inline bool is_white_space(char32_t c) {
    if (c < 0x80) {
        return c == ' ' || (c >= 0x09 && c <= 0x0D);
    }
    return is_white_space_slow(c);
}

// White_Space off both ends of UTF-8 text; an ill-formed byte is not space.
inline std::string_view trim_white_space(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size()) {
        std::size_t next = b;
        if (!is_white_space(utf::next_utf8(s, next))) break;
        b = next;
    }
    std::size_t e = s.size();
    while (e > b) {
        std::size_t start = e - 1;
        while (start > b && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        std::size_t pos = start;
        if (!is_white_space(utf::next_utf8(s, pos)) || pos != e) break;
        e = start;
    }
    return s.substr(b, e - b);
}

}  // namespace tavrinel_unicode::props

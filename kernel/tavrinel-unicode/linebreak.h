#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// Line-break opportunities by the Unicode Line Breaking Algorithm (Unicode
// 17.0, default rules, no tailoring).
namespace tavrinel_unicode::linebreak {

// Numbered in the alphabetical order of the short names; the classes LB1
// resolves (AI, SA, SG, XX, CJ) are resolved in the table.
enum class LineBreakClass : std::uint8_t {
    AK,
    AL,
    AP,
    AS,
    B2,
    BA,
    BB,
    BK,
    CB,
    CL,
    CM,
    CP,
    CR,
    EB,
    EM,
    EX,
    GL,
    H2,
    H3,
    HH,
    HL,
    HY,
    ID,
    IN,
    IS,
    JL,
    JT,
    JV,
    LF,
    NL,
    NS,
    NU,
    OP,
    PO,
    PR,
    QU,
    RI,
    SP,
    SY,
    VF,
    VI,
    WJ,
    ZW,
    ZWJ,
};

// Flag bits of a character.
inline constexpr std::uint8_t EAST_ASIAN = 1;  // East_Asian_Width F, W or H
inline constexpr std::uint8_t EXTENDED_PICTOGRAPHIC = 2;
inline constexpr std::uint8_t UNASSIGNED = 4;
inline constexpr std::uint8_t INITIAL_QUOTE = 8;  // General_Category Pi
inline constexpr std::uint8_t FINAL_QUOTE = 16;   // General_Category Pf

enum class Break : std::uint8_t { Mandatory = 0, Allowed = 1 };

// One unit after LB9 and LB10: a character with the marks attached to it.
struct Unit {
    std::size_t start;
    std::uint8_t flags;
    LineBreakClass break_class;
    bool dotted_circle;  // the first character is U+25CC
    bool zwj;            // the last character attached is U+200D, or the unit is a lone ZWJ
};

LineBreakClass line_break_class(char32_t c);
std::uint8_t flags(char32_t c);
bool is_extended_pictographic(char32_t c);

// (byte offset of the unit after the opportunity, kind), ascending; ends with
// (text length, Mandatory); empty for an empty text. One pass with no unit
// list (linebreak_stream.cpp).
std::vector<std::pair<std::size_t, Break>> line_breaks(std::string_view text);

// The same answers found the way the rules are stated: the whole unit list
// first, then each boundary with unlimited look-back. Slower; the reference
// line_breaks is checked against.
std::vector<std::pair<std::size_t, Break>> line_breaks_by_units(std::string_view text);

// Whether LB25 forbids a break between units i - 1 and i.
bool lb25(const std::vector<Unit>& units, std::size_t i);

}  // namespace tavrinel_unicode::linebreak

#pragma once
// Cell references as people write them, and rewriting them inside formula
// text without a full formula parser: references are found by their shape
// and by the characters around them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::refs {

// What a shift writes in place of a reference pushed off the sheet.
inline constexpr std::string_view REF_ERROR = "#ССЫЛКА!";

struct CellRef {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    bool row_abs = false;
    bool col_abs = false;

    // Exactly [$]letters[$]digits, nothing around it.
    static std::optional<CellRef> parse(std::string_view text);
    static std::string text(const CellRef& ref);

    bool operator==(const CellRef&) const = default;
};

struct Line {
    std::uint32_t index = 0;
    bool absolute = false;

    static std::optional<Line> parse(std::string_view text, bool is_column);
    static std::string text(std::uint32_t index, bool absolute, bool is_column);

    bool operator==(const Line&) const = default;
};

// Whole rows or columns, ends in the order written.
struct LineRange {
    std::uint32_t first = 0;
    bool first_abs = false;
    bool is_column = false;
    std::uint32_t last = 0;
    bool last_abs = false;

    bool operator==(const LineRange&) const = default;
};

struct CellPos {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    bool operator==(const CellPos&) const = default;
};

// A dialog field's address: spaces around it and any "$" are forgiven.
std::optional<CellPos> parse_ref(std::string_view text);
std::optional<LineRange> parse_lines(std::string_view text);
std::optional<grid::Range> parse_range(std::string_view text);

// One slice of a formula; the slices in order give the formula back.
struct RefPiece {
    std::string_view text;  // borrowed from the formula
    std::size_t start = 0;
    bool is_ref = false;
    std::size_t ordinal = 0;  // references before this one
};

std::vector<RefPiece> split_refs(std::string_view formula);
std::string shift_formula(std::string_view formula, std::int64_t dr, std::int64_t dc);

struct NotLines {};
struct OffSheet {};
using LinesShift = std::variant<NotLines, OffSheet, std::string>;
// With `all`, "$" ends move too (dragging a reference's box).
LinesShift shift_lines(std::string_view ref, std::int64_t dr, std::int64_t dc, bool all);

std::optional<std::string> move_ref(std::string_view ref, std::int64_t dr, std::int64_t dc);
std::string replace_ref(std::string_view formula, std::size_t ordinal, std::string_view replacement);

// Positions in characters; quoted stretches are skipped.
std::optional<std::pair<std::size_t, std::size_t>> matching_paren(std::string_view text, std::size_t caret);

}  // namespace tavrinel_vizaza::refs

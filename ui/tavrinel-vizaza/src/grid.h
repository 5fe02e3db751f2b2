#pragma once
// The sheet's rectangles and the names of its columns and cells.

#include <cstdint>
#include <string>

namespace tavrinel_vizaza::grid {

// A sheet's size, fixed by the file format.
inline constexpr std::uint32_t ROWS = 1'048'576;
inline constexpr std::uint32_t COLS = 16'384;

struct Range {
    std::uint32_t first_row = 0;
    std::uint32_t first_col = 0;
    std::uint32_t last_row = 0;
    std::uint32_t last_col = 0;

    // Any two corners, in any order.
    static Range make(std::uint32_t row_a, std::uint32_t col_a, std::uint32_t row_b, std::uint32_t col_b);
    // "B2" for one cell, else "B2:D9"; whole columns keep their row numbers.
    std::string a1() const;

    bool operator==(const Range&) const = default;
};

// Bijective base 26: 0 is "A", 26 "AA"; the all-ones value gives "".
std::string col_name(std::uint32_t col);
void append_col_name(std::string& out, std::uint32_t col);
std::string cell_name(std::uint32_t row, std::uint32_t col);

}  // namespace tavrinel_vizaza::grid

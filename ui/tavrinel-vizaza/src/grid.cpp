#include "tavrinel-vizaza/src/grid.h"

#include <algorithm>
#include <limits>

namespace tavrinel_vizaza::grid {

Range Range::make(std::uint32_t row_a, std::uint32_t col_a, std::uint32_t row_b, std::uint32_t col_b) {
    return {std::min(row_a, row_b), std::min(col_a, col_b), std::max(row_a, row_b), std::max(col_a, col_b)};
}

std::string Range::a1() const {
    std::string out = cell_name(first_row, first_col);
    if (first_row != last_row || first_col != last_col) {
        out += ':';
        out += cell_name(last_row, last_col);
    }
    return out;
}

void append_col_name(std::string& out, std::uint32_t col) {
    if (col == std::numeric_limits<std::uint32_t>::max()) return;
    char letters[8];
    int n = 0;
    // Bijective: one more than the index, so that "Z" is followed by "AA".
    std::uint64_t v = std::uint64_t{col} + 1;
    while (v > 0) {
        v -= 1;
        letters[n++] = static_cast<char>('A' + v % 26);
        v /= 26;
    }
    while (n > 0) out += letters[--n];
}

std::string col_name(std::uint32_t col) {
    std::string out;
    append_col_name(out, col);
    return out;
}

std::string cell_name(std::uint32_t row, std::uint32_t col) {
    std::string out;
    append_col_name(out, col);
    out += std::to_string(std::uint64_t{row} + 1);
    return out;
}

}  // namespace tavrinel_vizaza::grid

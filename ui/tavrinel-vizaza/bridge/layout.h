#pragma once
// The workbook's column widths (characters), row heights (points) and
// frozen panes as the grid reads and writes them.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tavrinel-vizaza/bridge/core.h"

namespace tavrinel_vizaza::book {

// None when the kernel cannot answer.
std::optional<double> col_width(const Book& book, std::uint32_t sheet, std::uint32_t col);

// The columns with a width of their own, ascending, and the width of the rest.
struct ColWidths {
    double other = 0;
    std::vector<std::pair<std::uint32_t, double>> own;

    double of(std::uint32_t col) const;
};
std::optional<ColWidths> col_widths(const Book& book, std::uint32_t sheet);
std::optional<double> row_height(const Book& book, std::uint32_t sheet, std::uint32_t row);
// A negative size puts the line back to the default.
Result<> set_col_width(Book& book, std::uint32_t sheet, std::uint32_t col, double characters);
Result<> set_row_height(Book& book, std::uint32_t sheet, std::uint32_t row, double points);
// One size for a run of lines, in one call.
Result<> set_col_widths(Book& book, std::uint32_t sheet, std::uint32_t first, std::uint32_t last, double characters);
Result<> set_row_heights(Book& book, std::uint32_t sheet, std::uint32_t first, std::uint32_t last, double points);
// (0, 0) removes the frozen panes.
Result<> set_freeze(Book& book, std::uint32_t sheet, std::uint32_t rows, std::uint32_t cols);

}  // namespace tavrinel_vizaza::book

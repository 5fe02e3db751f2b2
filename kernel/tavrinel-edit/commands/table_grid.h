// A table's rows, columns and merged cells as a grid: where each cell
// starts, and the tables that inserting or deleting rows and columns or
// merging cells makes. Nothing here edits a document; the editor's commands
// (table_edits.cpp) put the table they get in place of the old one.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tavrinel-text-model/document.h"

namespace tavrinel_edit::editor::tables {

namespace tm = tavrinel_text_model;

// The grid column each cell of each row starts at: the row's gap before it
// and the spans of the cells before it.
std::vector<std::vector<std::uint64_t>> cell_starts(const tm::Table& table);

// The cell of `row` covering grid column `column`; none in a gap.
std::optional<std::uint64_t> cell_covering(const tm::Table& table, std::uint64_t row, std::uint64_t column);

// Rows `first` to `last` (inclusive) by grid columns [begin, end).
struct CellRange {
    std::uint64_t first = 0, last = 0;
    std::uint64_t begin = 0, end = 0;
    bool operator==(const CellRange&) const = default;
};

// The range two cells span, their vertical merges included.
CellRange range_of(const tm::Table& table, std::uint64_t row_a, std::uint64_t cell_a, std::uint64_t row_b,
                   std::uint64_t cell_b);

// A table after an edit and the cell the caret goes to.
struct Edited {
    tm::Table table;
    std::uint64_t row = 0, cell = 0;
};

// A row shaped like `row`, above it or below it; a vertical merge that runs
// across the new row's place runs through it. The caret goes to the new
// row's cell covering `column`.
Edited with_row(const tm::Table& table, std::uint64_t row, bool below, std::uint64_t column);
// A grid column left or right of `cell` of `row`, as wide as the grid column
// beside it on that side, the other columns narrowed so that the table keeps
// its width; cells spanning the place get wider. The caret goes to the new
// cell of `row`.
Edited with_column(const tm::Table& table, std::uint64_t row, std::uint64_t cell, bool right);
// Without rows `first` to `last`; none when no row is left.
std::optional<Edited> without_rows(const tm::Table& table, std::uint64_t first, std::uint64_t last,
                                   std::uint64_t column);
// Without grid columns [begin, end); rows left without a cell go too; none
// when no cell is left.
std::optional<Edited> without_columns(const tm::Table& table, std::uint64_t begin, std::uint64_t end,
                                      std::uint64_t row);
// The cells of `range`, widened until no merged cell crosses its edge, as one
// cell holding their contents in reading order; none when the range is one
// cell or a row has a gap in it.
std::optional<Edited> merged(const tm::Table& table, CellRange range);

// A vertical merge's continuation with no start above becomes a start, and a
// start with nothing continuing it becomes a plain cell.
void settle_merges(tm::Table& table);

}  // namespace tavrinel_edit::editor::tables

// Table commands: inserting a table at the caret, appending a row, Tab and
// Shift+Tab between cells, header rows and rows that must not split. The
// pieces below are what those commands build; the commands are the
// editor's (tables.cpp).
#pragma once

#include <cstdint>
#include <optional>

#include "tavrinel-edit/core/path.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_edit::editor::tables {

namespace tm = tavrinel_text_model;

// The width a new table spreads over: the page less its side margins and
// gutter, of the section the root belongs to (notes: the first section).
std::int64_t text_width(const tm::Document& doc, const path::Root& root);

// `width` over `columns`, rounded to the nearest EMU with halves away from
// zero; never overflows.
std::int64_t column_width(std::int64_t width, std::uint64_t columns);

// The line of a new table's grid: solid black, half a point.
inline constexpr tm::styles::Border GRID_LINE{tm::Length{6350}, 0x000000, tm::Length{}};

// `rows` by `columns` empty cells of one width each, every border a grid line.
tm::Table new_table(std::uint64_t rows, std::uint64_t columns, std::int64_t width);

// An empty row shaped like `last`: its height, no-split flag, grid gaps and
// cell geometry; not a header, no merge, one paragraph per cell with the
// style and properties of that cell's first paragraph.
tm::TableRow row_after(const tm::TableRow& last);

// The innermost table around a position: its container, its block index
// and the caret's row and cell in it.
struct CaretTable {
    path::ContainerPath container;
    path::CellStep step;
};
std::optional<CaretTable> caret_table(const path::Pos& pos);

// The table a CaretTable names, if it still stands there.
const tm::Table* table_at(const tm::Document& doc, const CaretTable& where);

}  // namespace tavrinel_edit::editor::tables

#pragma once
// The size of a new table, picked on a grid of cells under the "Таблица"
// button: the pointer or the arrow keys light the rows and columns, a click
// or Enter inserts them, Escape or a click outside closes it.
#include <cstdint>
#include <string>

#include "tavrinel-ui/geom.h"

namespace tavrinel_write::app::table_picker {

// The grid the picker offers; the kernel takes up to 63 of each.
inline constexpr std::uint32_t ROWS = 8, COLUMNS = 10;
inline constexpr float CELL = 18, GAP = 3, PADDING = 10, HEADING = 26;

struct Picker {
    float x = 0, y = 0;
    bool placed = false;  // false: opened by a key, shown beside the pointer
    std::uint32_t rows = 1, columns = 1;
};

// The picker's box with its top left corner at (x, y).
tavrinel_ui::geom::Rect box_at(float x, float y);
// The cell's square, rows and columns counted from 0.
tavrinel_ui::geom::Rect square(const tavrinel_ui::geom::Rect& box, std::uint32_t row, std::uint32_t column);
// "Таблица 3 × 4 (строки × столбцы)".
std::string size_text(std::uint32_t rows, std::uint32_t columns);

}  // namespace tavrinel_write::app::table_picker

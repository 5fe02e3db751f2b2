#pragma once
// The copied source of the format painter, and the limits of the cells one
// formatting command reaches.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-vizaza/bridge/cells.h"

namespace tavrinel_vizaza::app::format {

// A source block is cut to this many rows and columns: what one painting
// tiles stays a bounded read however large the copied selection.
inline constexpr std::uint32_t BRUSH_ROWS = 1000;
inline constexpr std::uint32_t BRUSH_COLS = 200;

inline constexpr std::string_view SELECT_DATA_TEXT = "Выделите ячейки с данными / select cells with data";
inline constexpr std::string_view PAINTER_TEXT =
    "Формат по образцу: выделите ячейки, к которым применить оформление (Esc — отмена)";

struct Brush {
    // One row of the source a vector, left to right; both of one shape.
    std::vector<std::vector<book::CellStyle>> styles;
    std::vector<std::vector<std::string>> formats;  // empty for General
};

}  // namespace tavrinel_vizaza::app::format

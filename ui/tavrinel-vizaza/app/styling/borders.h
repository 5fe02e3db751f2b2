#pragma once
// The nine border presets: what each sets on a cell of its area, and their
// 14-pixel icons.
#include <cstdint>

#include "tavrinel-ui/paint/painter.h"
#include "tavrinel-vizaza/bridge/cells.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::app::format {

enum class BorderPreset : std::uint8_t {
    all = 0,
    outside = 1,
    thick_outside = 2,
    bottom = 3,
    double_bottom = 4,
    top = 5,
    left = 6,
    right = 7,
    none = 8,
};

// The style of a cell at (row, col) of `area` after the preset (a code above
// 8 acts as the thick outline); borders it does not name stay.
book::CellStyle with_preset(book::CellStyle style, std::uint8_t preset, const grid::Range& area, std::uint32_t row,
                            std::uint32_t col);

// A preset's icon, a 14 × 14 square around the centre: the dotted grid in
// `grid` at 0.55 of its alpha, the preset's lines in `line`.
void border_glyph(tavrinel_ui::paint::Painter& painter, float cx, float cy, std::uint8_t preset,
                  tavrinel_ui::color::Color line, tavrinel_ui::color::Color grid);

}  // namespace tavrinel_vizaza::app::format

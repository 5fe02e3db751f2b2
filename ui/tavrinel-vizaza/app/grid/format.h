#pragma once
// How a cell's borders are drawn, what colour its text takes, and which font
// names the grid draws in the monospaced face.
#include <cstdint>
#include <string_view>

#include "tavrinel-ui/paint/painter.h"
#include "tavrinel-ui/theme.h"
#include "tavrinel-vizaza/bridge/cells.h"

namespace tavrinel_vizaza::app::format {

// The workbook files' border line styles, by code.
enum class LineStyle : std::uint8_t {
    none = 0,
    thin = 1,
    medium = 2,
    thick = 3,
    dashed = 4,
    dotted = 5,
    double_line = 6,
    hair = 7,
    medium_dashed = 8,
    dash_dot = 9,
    medium_dash_dot = 10,
    dash_dot_dot = 11,
    medium_dash_dot_dot = 12,
    slant_dash_dot = 13,
};

// The name in the files ("thin", "mediumDashed", ...); "" past 13.
std::string_view line_style_name(std::uint8_t code);
// Thickness in screen pixels; an unknown code draws 1 px.
int line_width(std::uint8_t code);

// Paints the cell's borders, each along its edge and one pixel longer than
// the cell at the start. A cell draws only its own borders.
void draw_borders(tavrinel_ui::paint::Painter& painter, float x, float y, float width, float height,
                  const book::CellStyle& style, const tavrinel_ui::widgets::Theme& theme);

// The colour of the cell's text.
tavrinel_ui::color::Color cell_ink(const book::CellStyle& style, bool error, const tavrinel_ui::widgets::Theme& theme,
                                   bool dark);

bool mono_font(std::string_view name);

}  // namespace tavrinel_vizaza::app::format

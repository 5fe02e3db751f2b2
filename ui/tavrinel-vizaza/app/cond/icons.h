#pragma once
// The icons of the icon sets, drawn with shapes into a square: the grid's
// cells and the icon-set menu's previews draw the same.
#include <cstdint>
#include <string_view>

#include "tavrinel-ui/paint/painter.h"

namespace tavrinel_vizaza::cond {

// Colours come as 0xRRGGBB, as the model keeps them.
tavrinel_ui::color::Color painter_color(std::uint32_t rgb, std::uint8_t alpha = 255);

void draw_icon(tavrinel_ui::paint::Painter& p, const tavrinel_ui::geom::Rect& square, std::string_view name,
               std::uint8_t index);

}  // namespace tavrinel_vizaza::cond

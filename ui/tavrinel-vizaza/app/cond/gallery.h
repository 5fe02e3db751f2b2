#pragma once
// The colour-scale and data-bar galleries drawn inside the ribbon's pop-up:
// a grid of preview tiles, and the tile clicked as its command and index.
#include <cstdint>

#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/model/cond_menu.h"

namespace tavrinel_vizaza::app::cond_view {

struct GalleryPick {
    std::uint8_t command = cond_gallery::CMD_NONE;  // 151 a colour scale, 152 a data bar
    std::uint32_t index = 0;
};

// Tile i's square within a gallery whose pop-up starts at (x, y).
tavrinel_ui::geom::Rect gallery_tile(float x, float y, bool scales, std::size_t i);

GalleryPick cond_gallery(tavrinel_ui::widgets::Ui& ui, float x, float y, bool scales);

}  // namespace tavrinel_vizaza::app::cond_view

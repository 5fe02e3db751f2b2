/*
 * Draws a gallery of colour scales or data bars and detects the click on a tile in the same pass.
 * For each table row, gallery_tile gives the square, the interaction object registers it and
 * reports hover and click, and the painter fills in the preview. Nothing is stored here between
 * calls, so a click reaches the caller only through the returned pick.
 */
#include "tavrinel-vizaza/app/cond/gallery.h"

#include <string>

#include "tavrinel-vizaza/app/cond/icons.h"
#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app::cond_view {

namespace {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::Role;

// The sizes depend on each other: a step of 52 is a 44 tile plus a gap of 8, and 44 less two
// insets of 6 leaves the 32 that three stripes fill.
constexpr float TILE = 44, TILE_STEP = 52, MARGIN = 8, PREVIEW_INSET = 6;
constexpr std::size_t SCALE_COLUMNS = 4, BAR_COLUMNS = 3;

// The bars of a data-bar tile: widths and tops within the preview.
constexpr float BAR_HEIGHT = 6.67f;
constexpr float BAR_WIDTHS[] = {28.8f, 17.6f, 9.6f};
constexpr float BAR_TOPS[] = {2, 12.67f, 23.33f};
constexpr float STRIPE_WIDTH = 32, STRIPE_HEIGHT = 10.67f;

}  // namespace

// Tiles run row by row. Tile 5 of the scales is in column 1, row 1, at (x + 60, y + 60); among the
// bars it is in column 2, at (x + 112, y + 60).
Rect gallery_tile(float x, float y, bool scales, std::size_t i) {
    const std::size_t columns = scales ? SCALE_COLUMNS : BAR_COLUMNS;
    return {x + MARGIN + TILE_STEP * static_cast<float>(i % columns),
            y + MARGIN + TILE_STEP * static_cast<float>(i / columns), TILE, TILE};
}

GalleryPick cond_gallery(tavrinel_ui::widgets::Ui& ui, float x, float y, bool scales) {
    auto& ia = ui.interaction;
    auto& p = ui.painter;
    GalleryPick pick;
    const std::size_t tiles = scales ? cond_gallery::SCALES.size() : cond_gallery::BARS.size();
    for (std::size_t i = 0; i < tiles; ++i) {
        const Rect r = gallery_tile(x, y, scales, i);
        const Id id = Id::of(scales ? "vz-cond-scale" : "vz-cond-bar").with(i);
        const auto hit = ia.hit_focusable(id, r, tavrinel_ui::ui::Cursor::Hand);
        ia.set_role(id, Role::MenuItem);
        p.fill_rect(r, cond::painter_color(0xFFFFFF));
        const float px = r.x + PREVIEW_INSET, py = r.y + PREVIEW_INSET;
        if (scales) {
            const auto& row = cond_gallery::SCALES[i];
            ia.name(id, "Цветовая шкала: " + std::string(row.label));
            // Top to bottom, highest value first.
            const std::uint32_t stripes[] = {row.highest, cond_gallery::middle_stripe(row), row.lowest};
            for (std::size_t s = 0; s < 3; ++s)
                p.fill_rect({px, py + STRIPE_HEIGHT * static_cast<float>(s), STRIPE_WIDTH, STRIPE_HEIGHT},
                            cond::painter_color(stripes[s]));
        } else {
            const auto& row = cond_gallery::BARS[i];
            ia.name(id, "Гистограмма: " + std::string(row.label));
            for (std::size_t b = 0; b < 3; ++b)
                p.fill_rect({px, py + BAR_TOPS[b], BAR_WIDTHS[b], BAR_HEIGHT}, cond::painter_color(row.color));
        }
        p.stroke_rrect(r, 0, 1, ui.color(hit.hovered ? colour::accent : colour::border));
        if (hit.clicked)
            pick = {scales ? cond_gallery::CMD_SCALE : cond_gallery::CMD_BAR, static_cast<std::uint32_t>(i)};
    }
    // Still CMD_NONE if no tile was clicked.
    return pick;
}

}  // namespace tavrinel_vizaza::app::cond_view

/*
 * Computes the tracks and thumbs of the grid's two scroll bars, lets the pointer move app.scroll
 * through them and paints them. Geometry is worked out from the scroll, input then changes the
 * scroll, and geometry is worked out again for painting. A thumb drag lives across frames in
 * app.scrollbar_drag, which holds the bar's direction, and app.thumb_grab.
 */
#include "tavrinel-vizaza/app/grid/scrollbars.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"

namespace tavrinel_vizaza::app {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;

App::BarGeometry App::bar_geometry(Box area, bool vertical) const {
    // Zoom divides the page size below, so it is made finite and kept above zero.
    const double z = std::max(std::isfinite(zoom) ? double{zoom} : 1.0, 0.01);
    const auto [fr, fc] = frozen();
    const auto [used_rows, used_cols] = book.used_range(active_sheet);
    const Cell first = first_scrolled();
    const auto& axis = vertical ? sheet_view::rows_of(*this) : sheet_view::cols_of(*this);
    const double p0 = axis.offset_of(vertical ? fr : fc);
    const std::uint64_t last = vertical ? grid::ROWS : grid::COLS;
    // The bar reaches to the used range or to the first scrolled line, whichever is further, so
    // scrolling past the data stretches the content instead of leaving the thumb beyond its end.
    const std::uint64_t n = std::min<std::uint64_t>(
        std::max<std::uint64_t>(std::uint64_t{vertical ? first.row : first.col} + 1, vertical ? used_rows : used_cols),
        last);
    // The start of the last line, not its end: scrolled fully, that line stands first on the page.
    // With 100 used rows of height 20, no frozen rows and a page of 400, p1 is 1980, the content
    // 2380 and the range 1980.
    const double p1 = axis.offset_of(n == 0 ? 0 : static_cast<std::uint32_t>(n - 1));
    const float length = std::max((vertical ? area.height : area.width) - scrollbars::THICKNESS, 0.f);
    // In sheet units, like scroll, and without the frozen part, which does not scroll.
    const double page = std::max((vertical ? cells_rect.height : cells_rect.width) / z - p0, 1.0);
    BarGeometry b;
    b.page = page;
    b.content = std::max(p1 - p0 + page, page);
    const double range = std::max(b.content - page, 1.0);
    const double smallest = std::min<double>(length, 24);
    // Proportional to the page, but at least 24 long, or the whole track when that is shorter. A
    // track of 588 with page 400 and content 2380 gives about 98.8; with content 40000 it would be
    // 5.9 and becomes 24.
    const double thumb = std::min(std::max(smallest, page * length / b.content), double{length});
    const double scrolled = vertical ? scroll.second : scroll.first;
    const double fraction = std::clamp(scrolled / range, 0.0, 1.0);
    const auto t = static_cast<float>(thumb);
    const auto at = static_cast<float>((length - thumb) * fraction);
    if (vertical) {
        b.track = {area.x + area.width - scrollbars::THICKNESS, area.y, scrollbars::THICKNESS, length};
        b.thumb = {b.track.x + 2, area.y + at, 8, t};
    } else {
        b.track = {area.x, area.y + area.height - scrollbars::THICKNESS, length, scrollbars::THICKNESS};
        b.thumb = {area.x + at, b.track.y + 2, t, 8};
    }
    return b;
}

namespace scrollbars {

namespace {

const Id V_TRACK = Id::of("vizaza.grid.vscroll");
const Id H_TRACK = Id::of("vizaza.grid.hscroll");
const Id TIP = Id::of("vizaza.grid.scroll-tip");

Rect rect(const Box& b) {
    return {b.x, b.y, b.width, b.height};
}

void bar(App& app, tavrinel_ui::widgets::Ui& ui, const Box& area, bool vertical) {
    auto& ia = ui.interaction;
    auto geo = app.bar_geometry(area, vertical);
    const Rect track = rect(geo.track);
    ui.painter.fill_rect(track, ui.color(colour::surface_alt));
    const auto hit = ia.hit(vertical ? V_TRACK : H_TRACK, track, Cursor::Arrow);
    ia.name(vertical ? V_TRACK : H_TRACK,
            vertical ? "Вертикальная полоса прокрутки" : "Горизонтальная полоса прокрутки");
    double& scroll = vertical ? app.scroll.second : app.scroll.first;
    const double most = std::max(geo.content - geo.page, 0.0);
    // A press on the thumb starts a drag; one beside it moves the scroll by nine tenths of a page
    // towards the pointer, keeping some of the old lines in view.
    if (ia.just_pressed && ia.pointer && track.contains(ia.pointer->x, ia.pointer->y)) {
        const float along = vertical ? ia.pointer->y : ia.pointer->x;
        const float start = vertical ? geo.thumb.y : geo.thumb.x;
        const float length = vertical ? geo.thumb.height : geo.thumb.width;
        if (along >= start && along < start + length) {
            // Where in the thumb it was taken, so the thumb does not jump to put its start under
            // the pointer.
            app.thumb_grab = along - start;
            app.scrollbar_drag = vertical;
        } else {
            const double step = 0.9 * geo.page * (along < start ? -1 : 1);
            scroll = std::clamp(scroll + step, 0.0, most);
        }
    } else if (app.scrollbar_drag == vertical) {
        if (!hit.pressed && !ia.button_down) {
            app.scrollbar_drag.reset();
        } else if (ia.pointer) {
            const float along = vertical ? ia.pointer->y : ia.pointer->x;
            const float start = vertical ? geo.track.y : geo.track.x;
            // The thumb's start can travel only the track less the thumb. The divisor below is
            // kept at 1 or more for a thumb that fills the track; halfway along, with most at
            // 1980, the scroll is 990.
            const float free = (vertical ? geo.track.height - geo.thumb.height : geo.track.width - geo.thumb.width);
            const double fraction =
                std::clamp(static_cast<double>(along - app.thumb_grab - start) / std::max(free, 1.f), 0.0, 1.0);
            scroll = fraction * most;
        }
    }
    // The input above may have changed the scroll, and the thumb and its tip must show the new
    // place in this same frame.
    geo = app.bar_geometry(area, vertical);
    const float length = vertical ? geo.thumb.height : geo.thumb.width;
    const float radius = std::max(std::min(length, 12.f) * 0.5f - 2, 2.f);
    const bool dragged = app.scrollbar_drag == vertical;
    ui.painter.fill_rrect(rect(geo.thumb), radius,
                          ui.color(dragged || hit.hovered ? colour::text_muted : colour::border));
    // The tip is shown only during a drag: left of the vertical bar, above the horizontal one, and
    // moving with the thumb.
    if (!dragged) return;
    const Cell first = app.first_scrolled();
    const std::string text =
        vertical ? "Строка " + std::to_string(first.row + 1) : "Столбец " + grid::col_name(first.col);
    tavrinel_ui::text::TextStyle face;
    face.size = 12;
    const float w = ui.painter.fonts.width(text, face) + 16;
    const Rect box =
        vertical ? Rect{geo.track.x - w - 6, geo.thumb.y, w, 22} : Rect{geo.thumb.x, geo.track.y - 28, w, 22};
    ui.painter.fill_rrect(box, 6, ui.color(colour::surface));
    ui.painter.stroke_rrect(box, 6, 1, ui.color(colour::border));
    ui.painter.text_center(box, text, face, ui.color(colour::text));
    ia.label(TIP.with(vertical ? 1 : 0), box, text);
}

}  // namespace

void frame(App& app, tavrinel_ui::widgets::Ui& ui, Box area) {
    if (area.width <= 0 || area.height <= 0) return;
    // The corner where the bars would meet belongs to neither track, as both are shortened by
    // THICKNESS.
    ui.painter.fill_rect({area.x + area.width - THICKNESS, area.y + area.height - THICKNESS, THICKNESS, THICKNESS},
                         ui.color(colour::surface_alt));
    bar(app, ui, area, true);
    bar(app, ui, area, false);
    // A thumb drag can leave the scroll at any fraction of a line, so with frozen lines it is
    // snapped after both bars have written theirs.
    if (app.frozen() != std::pair<std::uint32_t, std::uint32_t>{0, 0}) app.snap_scroll();
}

}  // namespace scrollbars

}  // namespace tavrinel_vizaza::app

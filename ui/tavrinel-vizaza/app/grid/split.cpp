/*
 * Cuts the grid rectangle into up to four panes, draws them and the bars between them, and turns a
 * split on or off. A pane's stored scroll is put into app.scroll before that pane is drawn. The
 * active pane is drawn last, and its scroll is written back to the split state afterwards. Split
 * positions are pixels from the grid's corner, while scrolls are kept without the zoom.
 */
#include "tavrinel-vizaza/app/grid/split.h"

#include <algorithm>

#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/bridge/layout.h"

namespace tavrinel_vizaza::app {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;

namespace split {

namespace {

const Id H_BAR = Id::of("vizaza.grid.split-rows");
const Id V_BAR = Id::of("vizaza.grid.split-cols");

// Keeps a bar at least SMALLEST from both ends: with size 500 the result lies between 60 and 440.
// Below 120 the upper bound itself becomes 60, so a size of 100 still gives 60.
float clamp_along(float value, float size) {
    return std::min(std::max(value, SMALLEST), std::max(size - SMALLEST, SMALLEST));
}

bool exists(const App::SplitPanes& s, std::uint8_t i) {
    return ((i & 1) == 0 || s.cols) && ((i & 2) == 0 || s.rows);
}

}  // namespace

// With a width of 500 and cols at 200, pane 0 is 200 wide, and pane 1 starts at 205 and is 295
// wide. The stored position is clamped for the result but not rewritten, so it survives a
// temporary shrink of the window.
Box pane(const App::SplitPanes& s, const Box& r, std::uint8_t i) {
    Box out = r;
    if (s.cols) {
        const float left = clamp_along(*s.cols, r.width);
        if (i & 1) {
            out.x = r.x + left + BAR;
            out.width = std::max(0.f, r.width - left - BAR);
        } else {
            out.width = left;
        }
    }
    if (s.rows) {
        const float top = clamp_along(*s.rows, r.height);
        if (i & 2) {
            out.y = r.y + top + BAR;
            out.height = std::max(0.f, r.height - top - BAR);
        } else {
            out.height = top;
        }
    }
    return out;
}

void draw_bar(tavrinel_ui::paint::Painter& p, const Rect& r, tavrinel_ui::color::Color fill,
              tavrinel_ui::color::Color line) {
    p.fill_rect(r, fill);
    if (r.w > r.h) {
        p.fill_rect({r.x, r.y, r.w, 1}, line);
        p.fill_rect({r.x, r.y + r.h - 1, r.w, 1}, line);
    } else {
        p.fill_rect({r.x, r.y, 1, r.h}, line);
        p.fill_rect({r.x + r.w - 1, r.y, 1, r.h}, line);
    }
}

void frame(App& app, tavrinel_ui::widgets::Ui& ui, const Box& grid) {
    auto& ia = ui.interaction;
    if (!app.split) {
        app.grid(ui, grid);
        return;
    }
    auto& s = *app.split;
    // Saved before the press test, since switching panes replaces app.scroll and the old pane's
    // position would be lost.
    s.scrolls[s.active] = app.scroll;
    app.pane_activated = false;
    if (ia.just_pressed && ia.pointer && app.open_popup == 255) {
        for (std::uint8_t i = 0; i < 4; ++i) {
            if (i == s.active || !exists(s, i)) continue;
            const Box b = pane(s, grid, i);
            if (ia.pointer->x >= b.x && ia.pointer->x < b.x + b.width && ia.pointer->y >= b.y &&
                ia.pointer->y < b.y + b.height) {
                s.active = i;
                app.scroll = s.scrolls[i];
                app.pane_activated = true;
                break;
            }
        }
    }
    // Passive panes borrow app.scroll, so the active pane's value is put back after each of them.
    const auto kept = app.scroll;
    for (std::uint8_t i = 0; i < 4; ++i) {
        if (i == s.active || !exists(s, i)) continue;
        app.scroll = s.scrolls[i];
        app.passive_pane = true;
        app.hide_col_header = i >= 2;
        app.hide_row_header = (i & 1) != 0;
        app.grid(ui, pane(s, grid, i));
        app.scroll = kept;
    }
    app.passive_pane = false;
    app.hide_col_header = s.active >= 2;
    app.hide_row_header = (s.active & 1) != 0;
    app.grid(ui, pane(s, grid, s.active));
    app.hide_col_header = app.hide_row_header = false;
    if (!app.split) return;  // the pane's own input removed it
    s.scrolls[s.active] = app.scroll;
    // The bars, over the panes.
    const auto fill = ui.color(colour::surface), line = ui.color(colour::border_strong);
    bool drop_rows = false, drop_cols = false;
    if (s.rows) {
        const float top = clamp_along(*s.rows, grid.height);
        draw_bar(ui.painter, {grid.x, grid.y + top, grid.width, BAR}, fill, line);
        // The hit area reaches 2 pixels past the bar on both sides, which makes 9 pixels to grab.
        const auto hit = ia.hit(H_BAR, {grid.x, grid.y + top - 2, grid.width, BAR + 4}, Cursor::ResizeVertical);
        ia.name(H_BAR, "Граница разделения");
        if (hit.double_clicked) {
            drop_rows = true;
        } else if (hit.pressed && ia.just_pressed) {
            app.split_drag = 1;
        }
    }
    if (s.cols) {
        const float left = clamp_along(*s.cols, grid.width);
        draw_bar(ui.painter, {grid.x + left, grid.y, BAR, grid.height}, fill, line);
        const auto hit = ia.hit(V_BAR, {grid.x + left - 2, grid.y, BAR + 4, grid.height}, Cursor::ResizeHorizontal);
        ia.name(V_BAR, "Вертикальная граница разделения");
        if (hit.double_clicked) {
            drop_cols = true;
        } else if (hit.pressed && ia.just_pressed) {
            app.split_drag = 2;
        }
    }
    if (app.split_drag != 0) {
        if (!ia.button_down) {
            app.split_drag = 0;
        } else if (ia.pointer) {
            // 2.5 is half of BAR, so the bar's middle follows the pointer.
            if (app.split_drag == 2) s.cols = clamp_along(ia.pointer->x - grid.x - 2.5f, grid.width);
            if (app.split_drag == 1) s.rows = clamp_along(ia.pointer->y - grid.y - 2.5f, grid.height);
        }
    }
    // Removal waits until both bars are handled. Clearing a bit of the active number folds that
    // pane onto its surviving neighbour: dropping the rows turns 3 into 1 and 2 into 0. The
    // current scroll is then stored under the new number.
    if (drop_rows || drop_cols) {
        app.split_drag = 0;
        if (drop_rows) {
            s.rows.reset();
            s.active &= 1;
        }
        if (drop_cols) {
            s.cols.reset();
            s.active &= 2;
        }
        s.scrolls[s.active] = app.scroll;
        if (!s.rows && !s.cols) app.split.reset();
    }
}

}  // namespace split

// Removing a split leaves app.scroll as it was. Frozen lines are cleared before a split is made,
// and a failed set_freeze returns before one exists.
book::Result<> App::toggle_split() {
    if (split) {
        split.reset();
        return {};
    }
    if (frozen() != std::pair<std::uint32_t, std::uint32_t>{0, 0}) {
        sync_cols();
        book.invalidate();
        if (auto set = book::set_freeze(book, active_sheet, 0, 0); !set) return set;
        if (active_sheet < freezes.size()) freezes[active_sheet] = {0, 0};
        scroll = {0, 0};
        dirty = true;
    }
    const float hw = show_headings ? 46.f : 0.f, hh = show_headings ? 22.f : 0.f;
    const Cell at = active_cell();
    bool vertical = false, horizontal = false;
    float px = 0, py = 0;
    if (auto r = cell_rect(at.row, at.col)) {
        px = r->x - cells_rect.x + hw;
        py = r->y - cells_rect.y + hh;
        // A direction is split at the active cell only if the cell clears the header by more than
        // 40 pixels and stays more than 40 below the area's size. If neither direction qualifies,
        // the split is top and bottom at the middle.
        vertical = hw + 40 < px && px < cells_rect.width - 40;
        horizontal = hh + 40 < py && py < cells_rect.height - 40;
    }
    if (!vertical && !horizontal) py = (cells_rect.height + hh) * 0.5f;
    SplitPanes s;
    if (horizontal || !vertical) s.rows = py;
    if (vertical) s.cols = px;
    const double z = std::isfinite(zoom) && zoom > 0 ? zoom : 1.0;
    const auto [sx, sy] = scroll;
    // The far panes start where the near ones end, in unzoomed units: px 246 with a 46-pixel
    // header at zoom 2 moves the scroll by 100.
    const double dx = s.cols ? (px - hw) / z : 0, dy = s.rows ? (py - hh) / z : 0;
    s.scrolls = {{{sx, sy}, {sx + dx, sy}, {sx, sy + dy}, {sx + dx, sy + dy}}};
    s.active = s.rows && s.cols ? 3 : s.rows ? 2 : 1;
    scroll = s.scrolls[s.active];
    split = s;
    return {};
}

}  // namespace tavrinel_vizaza::app

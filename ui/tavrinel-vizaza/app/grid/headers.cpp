/*
 * Draws the header strips of a pane and turns what the user does there into selections, menus and
 * resizes. paint() registers the hit areas in the same pass that draws them; a click sets the
 * app's anchor and cursor, and a press on a grip stores the starting size and pointer position in
 * app.grid_drag. drag() then works from that stored start for as long as the button is held. A
 * passive pane is painted the same way but takes no input.
 */
#include "tavrinel-vizaza/app/grid/headers.h"

#include <string>

#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app::headers {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;

namespace {

// Base ids: with(index) derives one for a single row or column, so a header stays the same target
// while the sheet scrolls under it.
const Id CORNER = Id::of("vizaza.grid.corner");
const Id COL_HEADER = Id::of("vizaza.grid.col");
const Id COL_GRIP = Id::of("vizaza.grid.col-grip");
const Id ROW_HEADER = Id::of("vizaza.grid.row");
const Id ROW_GRIP = Id::of("vizaza.grid.row-grip");

tavrinel_ui::text::TextStyle label_face() {
    tavrinel_ui::text::TextStyle s;
    s.size = LABEL_SIZE;
    return s;
}

// Replaces the whole selection: the extra areas and the walk belong to the old one and are dropped
// with it.
void select(App& app, Cell anchor, Cell head) {
    app.anchor = anchor;
    app.cursor = head;
    app.extra_areas.clear();
    app.walk.reset();
}

// A header's menu; from the keyboard it hangs at the header's middle.
void open_ctx(App& app, const tavrinel_ui::ui::Interaction& ia, std::uint8_t kind, std::uint32_t index, float x,
              float y) {
    // `at` stays empty when the menu was called from the keyboard or there is no pointer; x and y
    // are passed on in either case.
    std::optional<std::pair<float, float>> at;
    if (ia.pointer && !(ia.context_menu_at && ia.context_menu_at->keyboard)) at = std::pair{x, y};
    app.open_ctx(kind, index, at, x, y);
}

// The face for measuring cell contents when a column is fitted, as opposed to the label face of
// the headers.
tavrinel_ui::text::TextStyle cell_face(float size) {
    tavrinel_ui::text::TextStyle style;
    style.size = size;
    style.family = tavrinel_ui::text::Family::Document;
    return style;
}

}  // namespace

void paint(App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g) {
    if (g.row_header <= 0 && g.col_header <= 0) return;
    auto& p = ui.painter;
    auto& ia = ui.interaction;
    const bool input = !app.passive_pane;
    // Headers are tinted from the main selection box only; the extra areas do not colour them.
    const auto box = g.selection_box;
    const auto header = ui.color(colour::surface_alt);
    const auto tinted = header.over(ui.color(colour::accent_soft));
    const auto face = label_face();
    const float lh = p.fonts.line_height(face);
    const double zoom = std::isfinite(app.zoom) && app.zoom > 0 ? app.zoom : 1.0;
    if (g.row_header > 0 && g.col_header > 0) {
        const Rect corner{g.pane.x, g.pane.y, g.row_header, g.col_header};
        p.fill_rect(corner, header);
        if (input) {
            const auto hit = ia.hit_focusable(CORNER, corner, Cursor::Hand);
            ia.name(CORNER, "Выделить весь лист");
            if (hit.clicked) select(app, {0, 0}, {LAST_ROW, LAST_COL});
        }
    }
    if (g.col_header > 0) {
        const float top = g.pane.y;
        // Clipped to the width of the cells, so a partly scrolled column cannot paint over the
        // corner.
        ui.push_clip({g.cells.x, top, g.cells.width, g.col_header});
        for (const auto& c : g.cols) {
            const bool selected = c.index >= box.first_col && c.index <= box.last_col;
            p.fill_rect({c.pos, top, c.size, g.col_header}, selected ? tinted : header);
            p.fill_rect({c.pos + c.size - 1, top, 1, g.col_header}, ui.color(colour::border));
            const std::string name = grid::col_name(c.index);
            const float w = p.fonts.width(name, face);
            p.text(c.pos + 0.5f * (c.size - w), top + 0.5f * (g.col_header - lh), name, face,
                   ui.color(selected ? colour::text : colour::text_secondary));
            if (!input) continue;
            // The grip straddles the column's right border, and the header's own area ends where
            // it begins. For a column at 100 and 80 wide, the header takes 100 to 176 and the grip
            // 176 to 184.
            const auto head = ia.hit(COL_HEADER.with(c.index), {c.pos, top, c.size - GRIP, g.col_header}, Cursor::Hand);
            const auto grip = ia.hit(COL_GRIP.with(c.index), {c.pos + c.size - GRIP, top, 2 * GRIP, g.col_header},
                                     Cursor::ResizeHorizontal);
            // Kind 2 marks a column resize. just_pressed limits this to the first frame of the
            // press, so the start values do not move along with the drag.
            if (grip.pressed && ia.just_pressed && ia.pointer)
                app.grid_drag = {2, c.index, sheet_view::cols_of(app).size_of(c.index), ia.pointer->x};
            if (grip.double_clicked)
                app.set_col_width(c.index, app.fit_width(p.fonts, c.index, cell_face(static_cast<float>(13 * zoom))));
            // Checked before the plain click, so one event does not do both. The open edit is
            // committed before the selection is read or changed.
            if (head.context_menu) {
                const float x = ia.pointer ? ia.pointer->x : c.pos + c.size / 2;
                const float y = ia.pointer ? ia.pointer->y : top + g.col_header / 2;
                app.commit_edit(0, 0);
                const auto sel = app.selection();
                // A right click inside a selection of whole columns keeps it, so the menu opens
                // over all of them: with B to D selected, C keeps the three. A click on F, or with
                // only part of a column selected, selects that one column first.
                const bool whole = sel.first_row == 0 && sel.last_row == LAST_ROW && c.index >= sel.first_col &&
                                   c.index <= sel.last_col;
                if (!whole) select(app, {0, c.index}, {LAST_ROW, c.index});
                open_ctx(app, ia, CTX_COLUMNS, c.index, x, y);
            } else if (head.clicked) {
                app.commit_edit(0, 0);
                // Shift stretches from the anchor's column to this one. The anchor's row goes back
                // to 0 so that whole columns are selected.
                if (ia.mods.shift) {
                    select(app, {0, app.anchor.col}, {LAST_ROW, c.index});
                } else {
                    select(app, {0, c.index}, {LAST_ROW, c.index});
                }
            }
        }
        ui.pop_clip();
    }
    if (g.row_header > 0) {
        const float left = g.pane.x;
        ui.push_clip({left, g.cells.y, g.row_header, g.cells.height});
        for (const auto& r : g.rows) {
            const bool selected = r.index >= box.first_row && r.index <= box.last_row;
            p.fill_rect({left, r.pos, g.row_header, r.size}, selected ? tinted : header);
            p.fill_rect({left, r.pos + r.size - 1, g.row_header, 1}, ui.color(colour::border));
            const std::string label = std::to_string(r.index + 1);
            const float w = p.fonts.width(label, face);
            p.text(left + 0.5f * (g.row_header - w), r.pos + 0.5f * (r.size - lh), label, face,
                   ui.color(selected ? colour::text : colour::text_secondary));
            if (!input) continue;
            // Leaves the bottom GRIP pixels to the resize grip, but keeps at least one pixel for
            // rows that are no taller than the grip.
            const auto head = ia.hit(ROW_HEADER.with(r.index),
                                     {left, r.pos, g.row_header, std::max(1.f, r.size - GRIP)}, Cursor::Hand);
            if (head.context_menu) {
                const float x = ia.pointer ? ia.pointer->x : left + g.row_header / 2;
                const float y = ia.pointer ? ia.pointer->y : r.pos + r.size / 2;
                app.commit_edit(0, 0);
                const auto sel = app.selection();
                // The same rule as for columns: a selection of whole rows around this one is kept,
                // and otherwise this row is selected alone.
                const bool whole = sel.first_col == 0 && sel.last_col == LAST_COL && r.index >= sel.first_row &&
                                   r.index <= sel.last_row;
                if (!whole) select(app, {r.index, 0}, {r.index, LAST_COL});
                open_ctx(app, ia, CTX_ROWS, r.index, x, y);
            } else if (head.clicked) {
                app.commit_edit(0, 0);
                select(app, {r.index, 0}, {r.index, LAST_COL});
            }
        }
        // A second loop, so the grips are registered after all the row headers; each reaches 4
        // pixels into the row below.
        if (input)
            for (const auto& r : g.rows) {
                const auto grip = ia.hit(ROW_GRIP.with(r.index), {left, r.pos + r.size - GRIP, g.row_header, 2 * GRIP},
                                         Cursor::ResizeVertical);
                if (grip.pressed && ia.just_pressed && ia.pointer)
                    app.grid_drag = {4, r.index, sheet_view::rows_of(app).size_of(r.index), ia.pointer->y};
                // Columns are fitted at once, whereas rows only leave a request naming the sheet
                // and the full row.
                if (grip.double_clicked)
                    app.fit_rows_request = FitRequest{app.active_sheet, {r.index, 0, r.index, LAST_COL}};
            }
        ui.pop_clip();
    }
    // The lines bounding the strips.
    p.fill_rect({g.pane.x, g.cells.y - 1, g.pane.width, 1}, ui.color(colour::border_strong));
    p.fill_rect({g.cells.x - 1, g.pane.y, 1, g.pane.height}, ui.color(colour::border_strong));
}

// Only kinds 2 (column) and 4 (row) are handled; any other drag in progress is left untouched.
// Letting go of the button clears the drag, and the last size set remains.
void drag(App& app, const tavrinel_ui::ui::Interaction& input) {
    auto& d = app.grid_drag;
    if (d.kind != 2 && d.kind != 4) return;
    if (!input.button_down) {
        d = {};
        return;
    }
    // Without a pointer position the size stays put, but the drag goes on while the button is
    // held.
    if (!input.pointer) return;
    const double zoom = std::isfinite(app.zoom) && app.zoom > 0 ? app.zoom : 1.0;
    if (d.kind == 4) {
        // The size is worked out afresh from the start of the drag, so rounding does not build up.
        // Pointer travel is in screen pixels and sizes are unzoomed: at zoom 2, a row of 20
        // dragged by 30 pixels becomes 20 + 30 / 2 = 35.
        app.set_row_height(d.index, static_cast<float>(d.start_size + (input.pointer->y - d.press) / zoom));
    } else {
        app.set_col_width(d.index, static_cast<float>(d.start_size + (input.pointer->x - d.press) / zoom));
    }
}

}  // namespace tavrinel_vizaza::app::headers

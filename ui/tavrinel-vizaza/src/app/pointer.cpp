/*
 * Turns the mouse over the cell grid into selecting, picking references for a formula, editing and
 * the context menu. A press decides what the drag does and stores it in `app.grid_drag`; later
 * calls of `step` move the cursor or widen the reference while the button is down, and the release
 * ends the drag. A press goes to the cell editor while it wants a reference, otherwise an open
 * edit has to be committed before the selection may move.
 */
#include "tavrinel-vizaza/src/app/pointer.h"

#include <string>

namespace tavrinel_vizaza::app::pointer {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;

namespace {

const Id CELLS = Id::of("vizaza.grid.cells");

constexpr std::uint8_t SELECT_CELLS = 0;
constexpr std::uint8_t POINT_REF = 1;

bool inside(const grid::Range& r, Cell c) {
    return c.row >= r.first_row && c.row <= r.last_row && c.col >= r.first_col && c.col <= r.last_col;
}

void press(App& app, Cell at, const tavrinel_platform::Mods& mods) {
    if (app.cell_editor && app.cell_editor->wants_reference()) {
        app.cell_editor->point(grid::cell_name(at.row, at.col));
        app.cell_editor->pointer = edit::CellAt{at.row, at.col};
        // The pressed cell is kept in the drag as the fixed corner of the reference that `step`
        // widens.
        app.grid_drag = {POINT_REF, 0, 0, 0, at};
        return;
    }
    app.commit_edit(0, 0);
    if (app.cell_editor) return;  // the commit was refused
    app.name_box_editor.reset();
    // Extending leaves the anchor where it is and moves only the cursor.
    const bool extend = mods.shift || app.selection_mode == 1;
    if (!extend) {
        if (app.selection_mode == 2 || mods.ctrl) {
            app.awaiting("add_area_at", std::to_string(at.row) + ", " + std::to_string(at.col));
            app.grid_drag = {SELECT_CELLS};
            return;
        }
        app.extra_areas.clear();
        // A press on a merge anchors at its top left cell: C3 inside a merged B2:D4 becomes B2.
        if (auto m = app.merge_at(at.row, at.col)) at = {m->first_row, m->first_col};
        app.anchor = at;
    }
    app.cursor = at;
    app.walk.reset();
    app.grid_drag = {SELECT_CELLS};
}

}  // namespace

void step(App& app, tavrinel_ui::widgets::Ui& ui, const sheet_view::Geometry& g) {
    if (app.passive_pane || !g.cells.width || !g.cells.height) return;
    auto& ia = ui.interaction;
    const Rect area{g.cells.x, g.cells.y, g.cells.width, g.cells.height};
    const auto hit = ia.hit(CELLS, area, Cursor::Arrow);
    ia.passive(CELLS, area, tavrinel_ui::ui::Role::Text, "Лист «" + app.book.sheet_name(app.active_sheet) + "»");
    ia.set_role(CELLS, tavrinel_ui::ui::Role::DataGrid);
    // Reads the pointer without a check, so every use must come after a test of `ia.pointer`.
    const auto under = [&] { return sheet_view::hit_test(app, g.cells, ia.pointer->x, ia.pointer->y); };
    // A reference, so the branches below see the kind that `press` has just stored.
    auto& d = app.grid_drag;
    if (ia.pointer && ia.just_pressed && (hit.pressed || hit.clicked || app.pane_activated)) {
        press(app, under(), ia.mods);
    } else if (ia.pointer && ia.button_down && (d.kind == SELECT_CELLS || d.kind == POINT_REF)) {
        const Cell at = under();
        if (d.kind == SELECT_CELLS) {
            const auto m = app.merge_at(at.row, at.col);
            // While the drag stays in the merge that holds the anchor, the cursor rests on the
            // anchor and not on a covered cell.
            app.cursor = m && inside(*m, app.anchor) ? app.anchor : at;
        } else if (app.cell_editor) {
            // The corners are sorted, so a drag up and left from D5 to B2 still writes "B2:D5".
            app.cell_editor->point(grid::Range::make(d.cell.row, d.cell.col, at.row, at.col).a1());
        }
    }
    if (!ia.button_down && (d.kind == SELECT_CELLS || d.kind == POINT_REF)) {
        if (d.kind == SELECT_CELLS && app.brush) app.awaiting("apply_brush", app.selection().a1());
        d = {};
    }
    if (hit.double_clicked && !app.cell_editor) {
        const Cell at = app.active_cell();
        app.cell_editor = edit::Editor::make({app.active_sheet, at.row, at.col},
                                             app.book.input(app.active_sheet, at.row, at.col), false);
    }
    if (hit.context_menu && ia.pointer) {
        const Cell at = under();
        // The edit is committed before the menu opens. If that is refused, the editor stays and
        // neither the selection nor the menu changes.
        app.commit_edit(0, 0);
        if (!app.cell_editor) {
            // A right click inside the selection keeps all of it for the menu; one outside first
            // moves the selection to the clicked cell.
            if (!inside(app.selection(), at)) {
                Cell cell = at;
                if (auto m = app.merge_at(at.row, at.col)) cell = {m->first_row, m->first_col};
                app.anchor = app.cursor = cell;
                app.extra_areas.clear();
            }
            app.open_ctx(CTX_CELLS, 0, std::pair{ia.pointer->x, ia.pointer->y}, ia.pointer->x, ia.pointer->y);
        }
    }
}

}  // namespace tavrinel_vizaza::app::pointer

/*
 * Turns the pointer state of one frame into changes of the selection, a formula reference, a block
 * move, the cell editor or the context menu. A press picks a kind and stores it in app.grid_drag;
 * later frames read it while the button is down, and the frame where the button is up finishes the
 * drag and clears it. An open editor is dealt with before the selection changes, because the press
 * may belong to a formula or the edit may refuse to close.
 */
#include "tavrinel-vizaza/app/grid/pointer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tavrinel_vizaza::app::pointer {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;

namespace {

const Id CELLS = Id::of("vizaza.grid.cells");

constexpr std::uint8_t SELECT_CELLS = 0;
constexpr std::uint8_t POINT_REF = 1;
constexpr std::uint8_t MOVE_BLOCK = 5;
// How near the selection's outline a press takes the block instead of a cell.
constexpr float BORDER_GRIP = 3.0f;

// Whether (x, y) lies on the outline of the selection, inside the grip.
bool on_border(const App& app, float x, float y) {
    if (app.several_areas()) return false;
    const grid::Range sel = app.sel_areas().back();
    // cell_rect gives nothing for a cell that is not wholly in view, so the block can be gripped
    // only while both its first and last cells are on screen.
    const auto a = app.cell_rect(sel.first_row, sel.first_col);
    const auto b = app.cell_rect(sel.last_row, sel.last_col);
    if (!a || !b) return false;
    const float left = a->x, top = a->y, right = b->x + b->width, bottom = b->y + b->height;
    const bool inside_x = x >= left - BORDER_GRIP && x <= right + BORDER_GRIP;
    const bool inside_y = y >= top - BORDER_GRIP && y <= bottom + BORDER_GRIP;
    const bool near_x = std::abs(x - left) <= BORDER_GRIP || std::abs(x - right) <= BORDER_GRIP;
    const bool near_y = std::abs(y - top) <= BORDER_GRIP || std::abs(y - bottom) <= BORDER_GRIP;
    // Being near a vertical edge counts only within the block's height, and near a horizontal one
    // only within its width; otherwise the endless lines through the edges would grip too.
    return (inside_y && near_x) || (inside_x && near_y);
}

// The selection moved by the drag from `from` to `to`, kept on the sheet.
grid::Range dragged(const grid::Range& sel, Cell from, Cell to) {
    const auto shift = [](std::uint32_t first, std::uint32_t last, std::uint32_t a, std::uint32_t b,
                          std::uint32_t limit) {
        // Signed 64-bit, since a drag up or left can pass zero. Rows 2 to 4 dragged from row 3 to
        // row 0 give a start of -1, clamped to 0, and the result is rows 0 to 2: the block stops
        // at the edge and keeps its size.
        const std::int64_t span = std::int64_t(last) - first;
        std::int64_t start = std::int64_t(first) + std::int64_t(b) - std::int64_t(a);
        start = std::clamp<std::int64_t>(start, 0, std::int64_t(limit) - span);
        return std::pair{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(start + span)};
    };
    const auto [r0, r1] = shift(sel.first_row, sel.last_row, from.row, to.row, LAST_ROW);
    const auto [c0, c1] = shift(sel.first_col, sel.last_col, from.col, to.col, LAST_COL);
    return {r0, c0, r1, c1};
}

bool inside(const grid::Range& r, Cell c) {
    return c.row >= r.first_row && c.row <= r.last_row && c.col >= r.first_col && c.col <= r.last_col;
}

void press(App& app, Cell at, const tavrinel_platform::Mods& mods) {
    // While the formula wants a reference the press writes the cell's name into it, and the
    // selection stays as it is. The pressed cell is kept in the drag as the fixed corner of a
    // range.
    if (app.cell_editor && app.cell_editor->wants_reference()) {
        app.cell_editor->point(grid::cell_name(at.row, at.col));
        app.cell_editor->pointer = edit::CellAt{at.row, at.col};
        app.grid_drag = {POINT_REF, 0, 0, 0, at};
        return;
    }
    app.commit_edit(0, 0);
    if (app.cell_editor) return;  // the commit was refused
    app.name_box_editor.reset();
    // Extending leaves the anchor and the extra areas alone and moves only the cursor.
    const bool extend = mods.shift || app.selection_mode == 1;
    if (!extend) {
        if (app.selection_mode == 2 || mods.ctrl) {
            app.add_area_at(at.row, at.col);
            app.grid_drag = {SELECT_CELLS};
            return;
        }
        app.extra_areas.clear();
        // A press anywhere in a merge starts from its top left cell.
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
    // Reads ia.pointer without a test, so each caller checks it first.
    const auto under = [&] { return sheet_view::hit_test(app, g.cells, ia.pointer->x, ia.pointer->y); };
    auto& d = app.grid_drag;
    // The outline is tried before the cells, as its grip overlaps them. Shift is left out so that
    // a Shift press there still extends the selection.
    if (ia.pointer && ia.just_pressed && (hit.pressed || hit.clicked || app.pane_activated) && !app.cell_editor &&
        !ia.mods.shift && on_border(app, ia.pointer->x, ia.pointer->y)) {
        app.grid_drag = {MOVE_BLOCK, 0, 0, 0, under()};
    } else if (ia.pointer && ia.just_pressed && (hit.pressed || hit.clicked || app.pane_activated)) {
        press(app, under(), ia.mods);
    } else if (ia.pointer && ia.button_down && (d.kind == SELECT_CELLS || d.kind == POINT_REF)) {
        const Cell at = under();
        if (d.kind == SELECT_CELLS) {
            const auto m = app.merge_at(at.row, at.col);
            // Inside the merge that holds the anchor the cursor stays on the anchor, so small
            // movements within one merged cell do not select part of it.
            app.cursor = m && inside(*m, app.anchor) ? app.anchor : at;
        } else if (app.cell_editor) {
            app.cell_editor->point(grid::Range::make(d.cell.row, d.cell.col, at.row, at.col).a1());
        }
    }
    if (!ia.button_down && d.kind == MOVE_BLOCK) {
        // d refers to app.grid_drag itself, so the starting cell is copied before the reset. With
        // no pointer at release the drag ends and nothing moves.
        const Cell from = d.cell;
        d = {};
        if (ia.pointer) {
            const grid::Range sel = app.sel_areas().back();
            // The block travels by the distance between the pressed cell and the one under the
            // pointer, wherever in the block it was gripped.
            const grid::Range to = dragged(sel, from, under());
            // Shift drops with insertion: the target's cells make room.
            auto error = ia.mods.shift ? app.move_insert(sel, to, ia.mods.ctrl) : app.move_range(sel, to, ia.mods.ctrl);
            if (error) app.say(std::move(*error), true);
        }
    }
    // Only a selecting drag has work to do at release; a pointed reference was already written
    // during the drag.
    if (!ia.button_down && (d.kind == SELECT_CELLS || d.kind == POINT_REF)) {
        const bool selected = d.kind == SELECT_CELLS;
        d = {};
        if (selected) app.after_selection_drag();
    }
    if (hit.double_clicked && !app.cell_editor) {
        const Cell at = app.active_cell();
        app.cell_editor = edit::Editor::make({app.active_sheet, at.row, at.col},
                                             app.book.input(app.active_sheet, at.row, at.col), false);
    }
    if (hit.context_menu && ia.pointer) {
        const Cell at = under();
        // An edit that refuses to commit keeps its editor, and then neither the selection nor the
        // menu changes.
        app.commit_edit(0, 0);
        if (!app.cell_editor) {
            // A context click inside the selection keeps it, so the menu can act on the whole of
            // it; outside, the clicked cell or its merge's first cell becomes the selection.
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

// The selection's areas, the active cell, walking inside the selection with
// Enter and Tab, the corners, and the jumps to the edge of a data block.
#include <algorithm>
#include <array>

#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

namespace {

// Both ends of the range are inclusive, so a one-cell range contains its own cell.
bool inside(const grid::Range& r, std::uint32_t row, std::uint32_t col) {
    return r.first_row <= row && row <= r.last_row && r.first_col <= col && col <= r.last_col;
}

// Takes a signed 64-bit value so that a move above row 0 or past the last index arrives as it is
// and is cut to 0..last, with no unsigned wrap on the way.
std::uint32_t clamped(std::int64_t v, std::uint32_t last) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, last));
}

// The result points into `app.merges`, so it holds only until that list changes. A sheet with no
// entry in the list simply has no merges.
const grid::Range* merged_at(const App& app, std::uint32_t row, std::uint32_t col) {
    if (app.active_sheet >= app.merges.size()) return nullptr;
    for (const grid::Range& m : app.merges[app.active_sheet])
        if (inside(m, row, col)) return &m;
    return nullptr;
}

// A sheet without an axis record hides nothing.
bool hidden(const std::vector<grid::Axis>& axes, std::uint32_t sheet, std::uint32_t index) {
    return sheet < axes.size() && axes[sheet].hidden.contains(index);
}

bool filled(const App& app, std::uint32_t row, std::uint32_t col) {
    return app.book.value(app.active_sheet, row, col).index() != 0;
}

// The walking cell while the walk still belongs to this selection.
std::optional<Cell> walking(const App& app) {
    // The walk remembers the range it was made for. Once the selection differs from it the walk
    // stops counting, so code that moves the anchor or cursor need not clear it.
    const grid::Range area = app.selection();
    if (app.walk && app.walk->range == area && inside(area, app.walk->at.row, app.walk->at.col)) return app.walk->at;
    return std::nullopt;
}

}  // namespace

Cell App::active_cell() const {
    return walking(*this).value_or(anchor);
}

// Tells whether there is more than one cell to walk in a single area. Extra areas rule the walk
// out only while the anchor still sits on `areas_origin`; after the anchor has moved elsewhere,
// leftover extra areas are ignored here.
bool App::walks_range() const {
    const grid::Range r = selection();
    const bool several_cells = r.first_row != r.last_row || r.first_col != r.last_col;
    return several_cells && (!(anchor == areas_origin) || extra_areas.empty());
}

// Call it after anchor and cursor are set, since the walk is tied to the selection of that moment.
// A cell outside the selection changes nothing.
void App::keep_active(std::uint32_t row, std::uint32_t col) {
    const grid::Range area = selection();
    if (inside(area, row, col)) walk = Walk{area, {row, col}};
}

void App::add_area_at(std::uint32_t row, std::uint32_t col) {
    // The present areas are collected before the anchor moves, otherwise the area just finished
    // would be lost.
    extra_areas = sel_areas();
    if (const grid::Range* m = merged_at(*this, row, col)) row = m->first_row, col = m->first_col;
    anchor = cursor = areas_origin = {row, col};
}

void App::add_mode_step(std::int32_t rows, std::int32_t cols) {
    // Only the first step stores the present areas; later steps move the new cell without adding
    // an area for every cell passed.
    if (!add_mode_mark) {
        extra_areas = sel_areas();
        add_mode_mark = true;
    }
    step(rows, cols, false);
    // The origin follows the anchor, so the stored areas keep counting in `walks_range`.
    areas_origin = anchor;
}

void App::walk_range(bool by_columns, bool backward) {
    const grid::Range area = selection();
    const std::uint64_t rows = area.last_row - area.first_row + 1;
    const std::uint64_t cols = area.last_col - area.first_col + 1;
    // Held in 64 bits, because the cell count of a large selection can exceed 32 bits.
    const std::uint64_t count = rows * cols;
    const Cell from = walking(*this).value_or(anchor);
    const std::uint64_t dr = from.row - area.first_row, dc = from.col - area.first_col;
    // Numbers the cells of the area in walking order. In 3 rows by 2 columns, the cell at offset
    // (1, 1) has index 3 by rows, and the next index 4 is offset (2, 0); by columns it has index
    // 4, and the next index 5 is offset (2, 1).
    std::uint64_t index = by_columns ? dr + dc * rows : dr * cols + dc;
    // Adding `count` before taking 1 away keeps the unsigned index from wrapping at 0, so a
    // backward walk from the first cell reaches the last.
    index = backward ? (index + count - 1) % count : (index + 1) % count;
    const Cell to = by_columns ? Cell{static_cast<std::uint32_t>(area.first_row + index % rows),
                                      static_cast<std::uint32_t>(area.first_col + index / rows)}
                               : Cell{static_cast<std::uint32_t>(area.first_row + index / cols),
                                      static_cast<std::uint32_t>(area.first_col + index % cols)};
    walk = Walk{area, to};
}

void App::walk_range(bool backward) {
    walk_range(false, backward);
}

// A vertical Enter direction walks column by column, a horizontal one row by row. A negative
// direction swaps forward and backward: with (-1, 0) a plain Enter walks back and a backward one
// walks on. Without a direction Enter does not walk.
void App::enter_walk(bool backward) {
    if (!settings.enter_move) return;
    const auto [dr, dc] = *settings.enter_move;
    walk_range(dc == 0, backward != (dr < 0 || dc < 0));
}

// Goes round the corners clockwise from the top left; an active cell that is not on a corner goes
// to the top left first.
void App::next_corner() {
    const grid::Range a = selection();
    const std::array<Cell, 4> corners = {Cell{a.first_row, a.first_col}, Cell{a.first_row, a.last_col},
                                         Cell{a.last_row, a.last_col}, Cell{a.last_row, a.first_col}};
    const Cell at = walking(*this).value_or(anchor);
    const auto k = std::find(corners.begin(), corners.end(), at);
    Cell to = corners[0];
    if (k != corners.end()) {
        const std::size_t i = static_cast<std::size_t>(k - corners.begin());
        to = corners[(i + 1) % 4];
        // In a single row or column some corners are the same cell, so equal ones are skipped. In
        // A1:C1 the corners are A1, C1, C1, A1, and from C1 the third is passed over to reach A1.
        if (to == at) to = corners[(i + 2) % 4];
        if (to == at) to = corners[(i + 3) % 4];
    }
    walk = Walk{a, to};
    reveal();
}

// Only the sign of the arguments counts and only one axis moves: rows win over columns, and two
// zeros go right.
void App::jump(std::int32_t rows, std::int32_t cols, bool extend) {
    const std::int64_t dr = rows < 0 ? -1 : rows > 0 ? 1 : 0;
    const std::int64_t dc = dr != 0 ? 0 : cols < 0 ? -1 : 1;
    const auto [used_rows, used_cols] = book.used_range(active_sheet);
    const auto in_used = [&](std::int64_t r, std::int64_t c) {
        // The coordinates are signed, so a neighbour at -1 is simply outside the used range.
        return r >= 0 && c >= 0 && r < std::int64_t{used_rows} && c < std::int64_t{used_cols};
    };
    const auto full = [&](std::int64_t r, std::int64_t c) {
        return in_used(r, c) && filled(*this, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c));
    };
    std::int64_t r = cursor.row, c = cursor.col;
    // Inside a block the jump stops at its last filled cell, otherwise at the next filled one.
    // With rows 0 to 2 and 5 filled, going down from 0 stops at 2, then at 5, then at the sheet's
    // last row.
    if (full(r, c) && full(r + dr, c + dc)) {
        while (full(r + dr, c + dc)) r += dr, c += dc;
    } else {
        // The used range is crossed at most once, so the search stays bounded
        // by its size even on a column of a million rows.
        r += dr, c += dc;
        // Coming from beyond the data toward it, the search starts at the used
        // range's edge; read literally it would end at once at the sheet's edge
        // and jump over the data.
        if (dr < 0 && r >= std::int64_t{used_rows} && c < std::int64_t{used_cols}) r = std::int64_t{used_rows} - 1;
        if (dc < 0 && c >= std::int64_t{used_cols} && r < std::int64_t{used_rows}) c = std::int64_t{used_cols} - 1;
        bool found = false;
        while (in_used(r, c)) {
            if (full(r, c)) {
                found = true;
                break;
            }
            r += dr, c += dc;
        }
        // No data lies ahead, so the jump ends at the sheet's edge; the other coordinate stays as
        // it was.
        if (!found) {
            if (dr < 0) r = 0;
            if (dr > 0) r = LAST_ROW;
            if (dc < 0) c = 0;
            if (dc > 0) c = LAST_COL;
        }
    }
    cursor = {clamped(r, LAST_ROW), clamped(c, LAST_COL)};
    if (!extend) anchor = cursor;
}

void App::step(std::int32_t rows, std::int32_t cols, bool extend) {
    Cell from = cursor;
    // Leaving a merged cell downward or to the right counts from its far edge. From a merge over
    // rows 2 to 4, one step down lands on row 5, not on row 3 inside it.
    if (const grid::Range* m = merged_at(*this, cursor.row, cursor.col)) {
        if (rows >= 1) from.row = m->last_row;
        if (cols >= 1) from.col = m->last_col;
    }
    cursor = {clamped(std::int64_t{from.row} + rows, LAST_ROW), clamped(std::int64_t{from.col} + cols, LAST_COL)};
    if (!extend) anchor = cursor;
    const std::int64_t sr = rows < 0 ? -1 : rows > 0 ? 1 : 0;
    const std::int64_t sc = cols < 0 ? -1 : cols > 0 ? 1 : 0;
    // Goes on past hidden rows and columns in the direction of the step. It ends at the sheet's
    // edge even if that cell is hidden, and the cap on moves bounds the work in one call.
    for (int moves = 0; (sr != 0 || sc != 0) && moves < 100'000; ++moves) {
        if (!hidden(row_axes, active_sheet, cursor.row) && !hidden(col_axes, active_sheet, cursor.col)) break;
        const Cell next{clamped(cursor.row + sr, LAST_ROW), clamped(cursor.col + sc, LAST_COL)};
        if (next == cursor) break;
        cursor = next;
        if (!extend) anchor = cursor;
    }
    // Checked last, because skipping hidden cells can also end inside a merge; the cursor then
    // rests on its top left cell.
    if (const grid::Range* m = merged_at(*this, cursor.row, cursor.col)) {
        cursor = {m->first_row, m->first_col};
        if (!extend) anchor = cursor;
    }
}

// Grows a rectangle from the given cell, which may itself be empty, until no filled cell touches
// it. A cell beyond the used range has no region.
std::optional<grid::Range> App::current_region(std::uint32_t row, std::uint32_t col) const {
    const auto [used_rows, used_cols] = book.used_range(active_sheet);
    if (row >= used_rows || col >= used_cols) return std::nullopt;
    grid::Range r{row, col, row, col};
    const auto row_has = [&](std::uint32_t at) {
        // Looks one column past each side, so cells touching only at a corner join: with A1 and B2
        // filled, the region of A1 is A1:B2. The early return above ensures `used_cols` is at
        // least 1, so `used_cols - 1` cannot wrap.
        const std::uint32_t from = r.first_col > 0 ? r.first_col - 1 : 0;
        const std::uint32_t to = std::min(r.last_col + 1, used_cols - 1);
        for (std::uint32_t c = from; c <= to; ++c)
            if (filled(*this, at, c)) return true;
        return false;
    };
    const auto col_has = [&](std::uint32_t at) {
        const std::uint32_t from = r.first_row > 0 ? r.first_row - 1 : 0;
        const std::uint32_t to = std::min(r.last_row + 1, used_rows - 1);
        for (std::uint32_t w = from; w <= to; ++w)
            if (filled(*this, w, at)) return true;
        return false;
    };
    // Growth on one side can bring new cells within reach of another, so the passes repeat until
    // one adds nothing.
    for (bool grew = true; grew;) {
        grew = false;
        while (r.first_row > 0 && row_has(r.first_row - 1)) --r.first_row, grew = true;
        while (r.last_row + 1 < used_rows && row_has(r.last_row + 1)) ++r.last_row, grew = true;
        while (r.first_col > 0 && col_has(r.first_col - 1)) --r.first_col, grew = true;
        while (r.last_col + 1 < used_cols && col_has(r.last_col + 1)) ++r.last_col, grew = true;
    }
    return r;
}

void App::select_all() {
    // Read before anchor and cursor change, so that `keep_active` can put the active cell back at
    // the end.
    const Cell active = active_cell();
    const grid::Range area = selection();
    const grid::Range sheet{0, 0, LAST_ROW, LAST_COL};
    std::optional<book::TableInfo> table;
    for (auto& t : book.tables())
        if (t.sheet == active_sheet &&
            inside({t.first_row, t.first_col, t.last_row, t.last_col}, active.row, active.col)) {
            table = std::move(t);
            break;
        }
    grid::Range to = sheet;
    if (table) {
        const grid::Range whole{table->first_row, table->first_col, table->last_row, table->last_col};
        // The data rows leave out the header and the total row: a table over rows 2 to 6 with both
        // gives 3 to 5. If only a header row exists, `f` passes `g`, and the `min` below keeps the
        // range from turning over.
        const std::uint32_t f = table->first_row + (table->header_row ? 1 : 0);
        const std::uint32_t g = table->totals_row && f < table->last_row ? table->last_row - 1 : table->last_row;
        const grid::Range data{std::min(f, g), table->first_col, g, table->last_col};
        // Repeated calls widen the selection from the data to the whole table to the sheet. A
        // table whose data is the whole table goes straight to the sheet.
        to = area == whole ? sheet : area == data ? whole : data;
    } else if (auto region = current_region(active.row, active.col)) {
        // A region of one cell, or one already selected, would change nothing useful, so the whole
        // sheet is taken.
        const bool two = region->first_row != region->last_row || region->first_col != region->last_col;
        if (two && !(*region == area)) to = *region;
    }
    extra_areas.clear();
    anchor = {to.first_row, to.first_col};
    cursor = {to.last_row, to.last_col};
    keep_active(active.row, active.col);
}

}  // namespace tavrinel_vizaza::app

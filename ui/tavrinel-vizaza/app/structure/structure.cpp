// Hiding, showing, inserting and deleting whole rows and columns, and
// merging: each one undo step.
#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/operations.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {

namespace {

// Both ends of a range are inclusive, so rows 2..4 and columns 1..2 give 3 * 2 = 6. The row count
// is widened to 64 bits before the multiplication, because the product for a very large selection
// need not fit in 32.
std::uint64_t cells_of(const grid::Range& r) {
    return std::uint64_t(r.last_row - r.first_row + 1) * (r.last_col - r.first_col + 1);
}

bool overlaps(const grid::Range& a, const grid::Range& b) {
    return a.first_row <= b.last_row && a.last_row >= b.first_row && a.first_col <= b.last_col &&
           a.last_col >= b.first_col;
}

}  // namespace

// Takes the last of the selected areas, so sel_areas() must not be empty here.
grid::Range App::widened_selection() const {
    return sel_areas().back();
}

std::optional<std::string> App::insert_lines(bool rows) {
    if (!commit_edit(0, 0)) return {};
    const grid::Range r = selection();
    const std::uint32_t first = rows ? r.first_row : r.first_col;
    // As many lines go in as the selection spans: rows 4..6 insert three new rows before row 4.
    const std::uint32_t count = rows ? r.last_row - r.first_row + 1 : r.last_col - r.first_col + 1;
    if (count > MAX_LINES) return std::string(rows ? INSERT_ROWS_LIMIT_TEXT : INSERT_COLS_LIMIT_TEXT);
    // A refusal returns before anything is reloaded or recorded, so a step stands only for an
    // insertion that happened.
    if (auto done = book::insert_lines(book, active_sheet, rows, first, count); !done) return done.error();
    load_layout(active_sheet);
    reload_filter(active_sheet);
    // Held in a named local so that it lives until the function returns and covers the push_step
    // below.
    const OwnStepName named(*this, rows ? step_names::INSERT_ROWS : step_names::INSERT_COLUMNS);
    // An insertion carries no copy of the book, since undoing it has only to take the new lines
    // out; delete_lines passes one in the same place. The final flag is true for inserting and
    // false for deleting.
    push_step(step::Lines{std::nullopt, active_sheet, first, count, rows, true});
    return {};
}

std::optional<std::string> App::delete_lines(bool rows) {
    if (!commit_edit(0, 0)) return {};
    const grid::Range r = selection();
    const std::uint32_t first = rows ? r.first_row : r.first_col;
    const std::uint32_t last = rows ? r.last_row : r.last_col;
    const auto [used_rows, used_cols] = book.used_range(active_sheet);
    // The test against `used` comes first so that `used - 1` is not computed for an empty sheet,
    // where it would wrap. With 10 used rows and rows 7..20 selected, the count is min(20, 9) - 7
    // + 1 = 3.
    const std::uint32_t used = rows ? used_rows : used_cols;
    // Lines past the used range hold nothing, so only the used part goes.
    std::uint32_t count = first >= used ? 0 : std::min(last, used - 1) - first + 1;
    // The limit applies to the clipped count, so selecting every row of a sheet with few used ones
    // still passes.
    if (count > MAX_LINES) return std::string(TOO_MANY_LINES_TEXT);
    // A selection wholly beyond the used lines clips to 0, yet one line is still deleted.
    count = std::max<std::uint32_t>(count, 1);
    // Without a copy, undoing brings back blank lines only.
    auto copy = book::keep(book);
    // The copy has to be taken before this call, or it would already lack the lines that undo must
    // bring back.
    if (auto done = book::delete_lines(book, active_sheet, rows, first, count); !done) return done.error();
    load_layout(active_sheet);
    reload_filter(active_sheet);
    const OwnStepName named(*this, rows ? step_names::DELETE_ROWS : step_names::DELETE_COLUMNS);
    push_step(step::Lines{std::move(copy), active_sheet, first, count, rows, false});
    extra_areas.clear();
    walk.reset();
    // Whole lines stay selected, as the lines that moved up into their place:
    // Ctrl+- again deletes the next ones.
    const bool whole = rows ? r.first_col == 0 && r.last_col == LAST_COL : r.first_row == 0 && r.last_row == LAST_ROW;
    if (whole) {
        anchor = {r.first_row, r.first_col};
        cursor = {r.last_row, r.last_col};
    } else {
        anchor = cursor = {r.first_row, r.first_col};
    }
    return {};
}

// Hides or shows the lines of the last selected area. The line limit applies to hiding only, so a
// range of any length can be shown again.
std::optional<std::string> App::hide_lines(bool rows, bool hide) {
    if (!commit_edit(0, 0)) return {};
    const grid::Range r = widened_selection();
    const std::uint32_t first = rows ? r.first_row : r.first_col;
    const std::uint32_t last = rows ? r.last_row : r.last_col;
    if (hide && last - first + 1 > MAX_LINES) return std::string(TOO_MANY_LINES_TEXT);
    // Read before set_hidden changes the flags: the step must know which lines were hidden
    // already, or undoing a hide would also reveal those.
    std::vector<std::uint32_t> was_hidden = book::hidden_lines(book, active_sheet, rows, first, last);
    if (auto done = book.set_hidden(active_sheet, rows, first, last, hide); !done) return done.error();
    load_layout(active_sheet);
    push_step(step::Hidden{std::move(was_hidden), active_sheet, first, last, rows, hide});
    if (hide) {
        // After hiding rows 3..5 the selection becomes one cell in row 6, in the same column. The
        // minimum keeps it on the sheet when the hidden lines reach the last one.
        const Cell active = active_cell();
        const Cell next =
            rows ? Cell{std::min(last + 1, LAST_ROW), active.col} : Cell{active.row, std::min(last + 1, LAST_COL)};
        extra_areas.clear();
        walk.reset();
        anchor = cursor = next;
    }
    return {};
}

// Works as a toggle. If a merged area meets the selection, all such areas are unmerged and nothing
// is merged; otherwise the selection becomes one centred cell.
std::optional<std::string> App::merge_and_center() {
    if (!commit_edit(0, 0)) return {};
    const grid::Range sel = widened_selection();
    const std::uint32_t sheet = active_sheet;
    // The areas are gathered first and unmerged afterwards, and the same list then becomes the
    // step's record of what to merge again.
    std::vector<std::array<std::uint32_t, 4>> inside;
    for (const auto& m : merges[sheet])
        if (overlaps(m, sel)) inside.push_back({m.first_row, m.first_col, m.last_row, m.last_col});
    const std::array<std::uint32_t, 4> range{sel.first_row, sel.first_col, sel.last_row, sel.last_col};
    if (!inside.empty()) {
        for (const auto& [a, b, c, d] : inside)
            if (auto done = book::unmerge(book, sheet, a, b); !done) {
                // Earlier areas in the loop may already be unmerged, so the layout is reloaded
                // even on a refusal.
                load_layout(sheet);
                return done.error();
            }
        load_layout(sheet);
        push_step(step::Merging{{}, std::move(inside), range, sheet, false});
        return {};
    }
    // Checked after the unmerge branch, so a single selected cell can still take apart the merged
    // area it lies in.
    if (cells_of(sel) < 2) return std::string(MERGE_ONE_CELL_TEXT);
    // Must precede the loop below, which takes a snapshot of each selected cell.
    if (cells_of(sel) > MAX_CELLS) return std::string(TOO_LARGE_TEXT);
    // The first cell's image too: centring changes its style.
    std::vector<step::MergedCell> cells;
    std::uint64_t lost = 0;
    for (std::uint32_t row = sel.first_row; row <= sel.last_row; ++row)
        for (std::uint32_t col = sel.first_col; col <= sel.last_col; ++col) {
            Snap s = snapshot(sheet, row, col);
            const bool first = row == sel.first_row && col == sel.first_col;
            // Only the first cell keeps its value. With "x", "y" and a blank selected, `lost` is 1
            // and two cells are stored, as an untouched blank needs no restoring.
            if (!first && !s.input.empty()) ++lost;
            if (first || !(s == Snap{})) cells.push_back({row, col, std::move(s)});
        }
    if (auto done = merge_centred(book, sheet, range); !done) {
        load_layout(sheet);
        return done.error();
    }
    load_layout(sheet);
    push_step(step::Merging{std::move(cells), {}, range, sheet, true});
    extra_areas.clear();
    walk.reset();
    anchor = cursor = {sel.first_row, sel.first_col};
    // A plain notice that stays until another replaces it: the merge worked.
    if (lost > 0)
        notice =
            Notice{std::string(MERGED_NOTICE) + std::to_string(lost) + std::string(MERGED_NOTICE_END), false, NEVER};
    return {};
}

// Kind 1 merges each selected row on its own, kind 2 merges the whole block, and kind 3 only
// unmerges. Old merges that meet the selection are removed first in each case.
std::optional<std::string> App::merge_variant(std::uint8_t kind) {
    if (!commit_edit(0, 0)) return {};
    const grid::Range sel = widened_selection();
    const std::uint32_t sheet = active_sheet;
    std::vector<grid::Range> touched;
    for (const auto& m : merges[sheet])
        if (overlaps(m, sel)) touched.push_back(m);
    if (kind == 3 && touched.empty()) return std::string(NO_MERGES_TEXT);
    // Kind 1 merges along rows, so it needs two columns: five rows of one column are refused
    // although they hold five cells.
    if (kind != 3 && (cells_of(sel) < 2 || (kind == 1 && sel.first_col == sel.last_col)))
        return std::string(MERGE_ONE_CELL_TEXT);
    if (cells_of(sel) > MAX_CELLS) return std::string(TOO_LARGE_TEXT);
    // Unlike delete_lines, this stops without a copy, because the step is made of the whole book
    // before and after the change.
    auto before = book::keep(book);
    if (!before) return std::string(NO_COPY_TEXT);
    // A refusal part-way leaves what was done so far, without a step.
    const auto change = [&]() -> book::Result<> {
        for (const auto& m : touched)
            if (auto done = book::unmerge(book, sheet, m.first_row, m.first_col); !done) return done;
        if (kind == 1) {
            // Rows 2..4 over columns 1..3 become three merged cells, each three columns wide.
            for (std::uint32_t row = sel.first_row; row <= sel.last_row; ++row)
                if (auto done = book::merge(book, sheet, row, sel.first_col, row, sel.last_col); !done) return done;
        } else if (kind == 2) {
            return book::merge(book, sheet, sel.first_row, sel.first_col, sel.last_row, sel.last_col);
        }
        return {};
    };
    if (auto done = change(); !done) {
        load_layout(sheet);
        return done.error();
    }
    auto after = book::keep(book);
    load_layout(sheet);
    if (!after) return std::string(NO_COPY_TEXT);
    push_step(step::WholeBook{std::move(*before), std::move(*after), sheet, sheet});
    // Merging by rows leaves several cells, so the selection stays; the other kinds collapse it to
    // its first cell.
    if (kind != 1) {
        extra_areas.clear();
        walk.reset();
        anchor = cursor = {sel.first_row, sel.first_col};
    }
    return {};
}

}  // namespace tavrinel_vizaza::app

// Inserting and deleting blocks of cells with their neighbours shifted, the
// dialog that chooses how, and moving or copying a block with insertion.
// Each is one whole-workbook undo step.
#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/bridge/structure.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app {

namespace {

// Shifts cells to make or close room, keeping the workbook before and after as one step. cells_key
// handles whole lines at once or opens the dialog, whose answer reaches apply_cells and then
// either shift_cells or the line commands. shift_raw does the shift itself without touching the
// history, so shift_cells and move_insert wrap it with the kept copies. On success both leave the
// resulting block selected.
constexpr std::string_view INSERT_CELLS_NAME = "Вставка ячеек";
constexpr std::string_view DELETE_CELLS_NAME = "Удаление ячеек";
constexpr std::string_view MOVE_INSERT_NAME = "Перемещение со сдвигом";
constexpr std::string_view COPY_INSERT_NAME = "Копирование со вставкой";

// Sets the step name for the scope unless the running command gave one.
struct OwnName {
    App& app;
    // Fixed at construction, so the destructor clears only a name set here and leaves an outer
    // command's name in place, whichever return ends the scope.
    bool own;
    OwnName(App& a, std::string_view name) : app(a), own(!a.pending_step_name) {
        if (own) app.pending_step_name = std::string(name);
    }
    ~OwnName() {
        if (own) app.pending_step_name.reset();
    }
};

// Leaves one plain selection: extra areas are dropped, the anchor sits at the top left and the
// cursor at the bottom right.
void select_block(App& app, const grid::Range& r) {
    app.extra_areas.clear();
    app.walk.reset();
    app.anchor = {r.first_row, r.first_col};
    app.cursor = {r.last_row, r.last_col};
}

bool whole_rows(const grid::Range& r) {
    return r.first_col == 0 && r.last_col == LAST_COL;
}
bool whole_cols(const grid::Range& r) {
    return r.first_row == 0 && r.last_row == LAST_ROW;
}

}  // namespace

void App::open_cells_dialog(bool insert) {
    commit_edit(0, 0);
    const grid::Range r = selection();
    // A block wider than it is tall starts on option 1, shifting down; others start on 0, shifting
    // sideways. B2:D2 compares 2 with 0 and gives 1, while a single cell compares 0 with 0 and
    // gives 0.
    const std::uint8_t option = r.last_col - r.first_col > r.last_row - r.first_row ? 1 : 0;
    cells_dialog = CellsChoice{insert, option, 0};
}

std::optional<std::string> App::cells_key(bool insert) {
    if (!commit_edit(0, 0)) return {};
    const grid::Range r = selection();
    // Whole rows can only shift up or down, so there is nothing to ask. The whole sheet passes
    // both tests and is taken as rows.
    if (whole_rows(r)) return insert ? insert_lines(true) : delete_lines(true);
    if (whole_cols(r)) return insert ? insert_lines(false) : delete_lines(false);
    open_cells_dialog(insert);
    return {};
}

std::optional<std::string> App::apply_cells(bool insert, std::uint8_t option) {
    const grid::Range block = selection();
    if (option < 2) return shift_cells(block, insert, option == 1);
    const bool rows = option == 2;
    const grid::Range lines = rows ? grid::Range{block.first_row, 0, block.last_row, LAST_COL}
                                   : grid::Range{0, block.first_col, LAST_ROW, block.last_col};
    // The line commands are told only the axis, so the selection is widened to full lines for the
    // call. It is put back afterwards, on failure too.
    select_block(*this, lines);
    auto outcome = insert ? insert_lines(rows) : delete_lines(rows);
    select_block(*this, block);
    return outcome;
}

std::optional<std::string> App::shift_cells(const grid::Range& block, bool insert, bool down) {
    if (!commit_edit(0, 0)) return {};
    const OwnName name(*this, insert ? INSERT_CELLS_NAME : DELETE_CELLS_NAME);
    auto before = book::keep(book);
    if (!before) return std::string(NO_COPY_TEXT);
    if (auto failed = shift_raw(block, insert, down)) return failed;
    auto after = book::keep(book);
    if (!after) return std::string(NO_COPY_TEXT);
    push_step(step::WholeBook{std::move(*before), std::move(*after), active_sheet, active_sheet});
    select_block(*this, block);
    return {};
}

// Pushes no undo step and keeps no copy, so a caller that wants to go back must hold one before
// calling. Only inserting can run out of room, and deleting skips the check.
std::optional<std::string> App::shift_raw(const grid::Range& block, bool insert, bool down) {
    const std::uint32_t sheet = active_sheet;
    if (insert) {
        // Every cell the shift would push past the edge is looked at, not
        // only the first line that goes: the kernel drops them all.
        const auto [used_rows, used_cols] = book.used_range(sheet);
        const std::uint32_t depth = down ? block.last_row - block.first_row + 1 : block.last_col - block.first_col + 1;
        const std::uint32_t edge = (down ? LAST_ROW : LAST_COL) + 1 - depth;
        const std::uint32_t used = down ? used_rows : used_cols;
        if (used > edge) {
            const std::uint32_t across_first = down ? block.first_col : block.first_row;
            const std::uint32_t across_last = down ? block.last_col : block.last_row;
            // Counted in 64 bits, as the product can outgrow 32. A band above the limit is refused
            // without being read.
            const std::uint64_t band = std::uint64_t(used - edge) * (across_last - across_first + 1);
            if (band > MAX_CELLS) return std::string(NO_ROOM_EDGE_TEXT);
            for (std::uint32_t line = edge; line < used; ++line)
                for (std::uint32_t across = across_first; across <= across_last; ++across) {
                    const std::uint32_t row = down ? line : across, col = down ? across : line;
                    // Only input counts: a cell that has just a style or format does not stop the
                    // shift.
                    if (!book.input(sheet, row, col).empty()) return std::string(NO_ROOM_EDGE_TEXT);
                }
        }
    }
    book.invalidate();
    if (auto done = book::shift_cells(book, sheet, block, insert, down); !done) {
        load_layout(sheet);
        return done.error();
    }
    load_layout(sheet);
    reload_filter(sheet);
    return {};
}

// Opens room at target, fills it from source and, for a move, closes the gap left behind. The
// target must have the size of the source, since the copy reads one image per target cell. The
// work sits in a lambda so that its returns all reach the end of the suspension and the limit
// check after it.
std::optional<std::string> App::move_insert(const grid::Range& source, const grid::Range& target, bool copy) {
    if (!commit_edit(0, 0)) return {};
    // The suspension spans all the work in which undo.size() is compared with steps_before; the
    // history limits are enforced once it is over.
    ++history_suspend;
    const OwnName name(*this, copy ? COPY_INSERT_NAME : MOVE_INSERT_NAME);
    const auto outcome = [&]() -> std::optional<std::string> {
        const std::uint64_t cells =
            std::uint64_t(source.last_row - source.first_row + 1) * (source.last_col - source.first_col + 1);
        if (cells > MAX_CELLS) return std::string(TOO_LARGE_TEXT);
        // Signed, as a move up or left gives a negative distance. The larger distance sets the
        // shift direction: 3 rows and 1 column shift down, and a tie also counts as vertical.
        const std::int64_t drow = std::int64_t{target.first_row} - source.first_row;
        const std::int64_t dcol = std::int64_t{target.first_col} - source.first_col;
        const bool vertical = (drow < 0 ? -drow : drow) >= (dcol < 0 ? -dcol : dcol);
        const std::uint32_t sheet = active_sheet;
        // Taken row by row before anything shifts, since the inserted room can displace the
        // source; the copy loop below reads them back in the same order.
        std::vector<Snap> images;
        images.reserve(cells);
        for (std::uint32_t row = source.first_row; row <= source.last_row; ++row)
            for (std::uint32_t col = source.first_col; col <= source.last_col; ++col)
                images.push_back(snapshot(sheet, row, col));
        auto before = book::keep(book);
        if (!before) return std::string(NO_COPY_TEXT);
        const std::size_t steps_before = undo.size();
        // Drops the steps pushed since the start, from the three history lists together so they
        // stay in line, then restores the workbook. If restoring fails as well, both reasons are
        // returned.
        const auto put_back = [&](std::string why) -> std::string {
            while (undo.size() > steps_before) {
                undo.pop_back();
                undo_weights.pop_back();
                undo_names.pop_back();
            }
            const auto restored = book.restore(*before->copy);
            after_sheet_op(sheet);
            select_block(*this, source);
            if (!restored)
                return why + "; книгу не удалось вернуть / the workbook could not be put back: " + restored.error();
            return why;
        };
        if (auto failed = shift_raw(target, true, vertical)) return put_back(*failed);
        grid::Range placed = target;
        if (copy) {
            std::vector<Edit> edits;
            edits.reserve(images.size());
            std::size_t k = 0;
            for (std::uint32_t row = target.first_row; row <= target.last_row; ++row)
                for (std::uint32_t col = target.first_col; col <= target.last_col; ++col, ++k)
                    edits.push_back(Edit{.input = refs::shift_formula(images[k].input, drow, dcol),
                                         .format = images[k].format,
                                         .style = images[k].style_or_default(),
                                         .sheet = sheet,
                                         .row = row,
                                         .col = col});
            if (auto failed = apply(std::move(edits))) return put_back(*failed);
            // Only the final step stays.
            while (undo.size() > steps_before) {
                undo.pop_back();
                undo_weights.pop_back();
                undo_names.pop_back();
            }
        } else {
            grid::Range from = source;
            const std::uint32_t w = source.last_col - source.first_col + 1;
            const std::uint32_t h = source.last_row - source.first_row + 1;
            // Room inserted ahead of the source in the same band has pushed the source along. A
            // source at rows 4 to 5 with its target at row 1 now lies at rows 6 to 7.
            if (!vertical && source.first_row == target.first_row && source.first_col >= target.first_col) {
                from.first_col += w;
                from.last_col += w;
            } else if (vertical && source.first_col == target.first_col && source.first_row >= target.first_row) {
                from.first_row += h;
                from.last_row += h;
            }
            if (auto done = book::move_range(book, sheet, from, sheet, target.first_row, target.first_col); !done)
                return put_back(done.error());
            // The old place is closed only after move_range has taken the content out; deleting
            // first would lose it.
            if (auto failed = shift_raw(from, false, vertical)) return put_back(*failed);
            // Closing a gap ahead of the target pulls the moved block back by its own size: rows 1
            // to 2 moved to row 5 end up at rows 3 to 4, and the selection has to follow.
            if (!vertical && source.first_row == target.first_row && target.first_col > source.first_col) {
                placed.first_col -= w;
                placed.last_col -= w;
            } else if (vertical && source.first_col == target.first_col && target.first_row > source.first_row) {
                placed.first_row -= h;
                placed.last_row -= h;
            }
        }
        auto after = book::keep(book);
        load_layout(sheet);
        reload_filter(sheet);
        select_block(*this, placed);
        if (!after) return std::string(NO_COPY_TEXT);
        push_step(step::WholeBook{std::move(*before), std::move(*after), sheet, sheet});
        return std::nullopt;
    }();
    --history_suspend;
    enforce_history_limits();
    return outcome;
}

}  // namespace tavrinel_vizaza::app

/*
 * Moves steps between the undo and redo stacks, and applies their stored images to the workbook in
 * either direction. A step leaves one stack, goes through `replay`, which picks the handler for
 * its type, and lands on the other stack along with its weight and name. Handlers write to the
 * book, then bring the active sheet, layout and selection to the place that changed. The rest
 * serves commands that rearrange rows: `row_edits` describes the result as cell edits, while
 * `carry_rows` lets the book do it and records a whole-book step. `OwnStepName` lends a name to
 * the step being made for as long as it lives.
 */
#include "tavrinel-vizaza/app/undo.h"

#include "tavrinel-vizaza/app/operations.h"

#include <algorithm>
#include <numeric>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app {

// Gives false when there is nothing to undo. The weights run parallel to the steps, one for each,
// so their `back()` is taken unchecked; a push to one stack without the other would break this.
// Names are moved when there are some.
bool App::undo_step() {
    if (undo.empty()) return false;
    Step step = std::move(undo.back());
    undo.pop_back();
    replay(step, false);
    redo.push_back(std::move(step));
    redo_weights.push_back(undo_weights.back());
    undo_weights.pop_back();
    replayed(redo.back(), false);
    if (!undo_names.empty()) {
        redo_names.push_back(std::move(undo_names.back()));
        undo_names.pop_back();
    }
    return true;
}

// Mirror of `undo_step`: the same moves between the stacks in the opposite direction, so a change
// to one has to be made in the other.
bool App::redo_step() {
    if (redo.empty()) return false;
    Step step = std::move(redo.back());
    redo.pop_back();
    replay(step, true);
    undo.push_back(std::move(step));
    undo_weights.push_back(redo_weights.back());
    redo_weights.pop_back();
    replayed(undo.back(), true);
    if (!redo_names.empty()) {
        undo_names.push_back(std::move(redo_names.back()));
        redo_names.pop_back();
    }
    return true;
}

// Writes the before or after images of a list of cells, then selects the box around them. A failed
// write stops the loop and is reported; the writes made before it stay.
void App::replay_cells(const std::vector<Change>& changes, bool redo) {
    std::optional<std::string> failed;
    {
        // One batch around the loop leaves the recalculation to its end, instead of one after each
        // input.
        auto batch = book.batch();
        const std::size_t n = changes.size();
        for (std::size_t k = 0; k < n; ++k) {
            // Undo walks backwards because a cell may occur twice in a step. If it went from 1 to
            // 2 and then to 3, undo writes 2 and then 1; walking forwards would leave 2.
            const Change& ch = changes[redo ? k : n - 1 - k];
            const Snap& s = redo ? ch.after : ch.before;
            if (auto r = book.set_style(ch.sheet, ch.row, ch.col, ch.row, ch.col, s.style_or_default()); !r) {
                failed = r.error();
                break;
            }
            if (ch.style_only) continue;
            if (auto r = book.set_format(ch.sheet, ch.row, ch.col, s.format); !r) {
                failed = r.error();
                break;
            }
            if (auto r = book.set_input(ch.sheet, ch.row, ch.col, s.input); !r) {
                failed = r.error();
                break;
            }
            // Restored formulas are queued for checking until the list is full; beyond the limit
            // they are written but not queued.
            if (!s.input.empty() && s.input.front() == '=' && cells_to_check.size() < CELLS_TO_CHECK_LIMIT)
                cells_to_check.push_back({ch.sheet, ch.row, ch.col});
        }
        // The batch is ended even after a failed write. The write's message then wins over one
        // from the recalculation.
        auto recalc = batch.end();
        if (failed)
            say_until_replaced(*failed);
        else if (!recalc)
            say_until_replaced(recalc.error());
    }
    if (changes.empty()) return;
    const std::uint32_t sheet = changes.front().sheet;
    active_sheet = std::min(sheet, last_sheet());
    // The box starts inside out, so the first change sets both corners: changes at (1, 1) and (4,
    // 3) give exactly those two. Changes on sheets other than the first one's are left out, as a
    // selection lies on one sheet.
    Cell lo{LAST_ROW, LAST_COL}, hi{0, 0};
    for (const Change& ch : changes) {
        if (ch.sheet != sheet) continue;
        lo = {std::min(lo.row, ch.row), std::min(lo.col, ch.col)};
        hi = {std::max(hi.row, ch.row), std::max(hi.col, ch.col)};
    }
    anchor = lo;
    cursor = hi;
}

// Runs one step against the book, forwards when `redo` is true and backwards otherwise. The
// handlers are overloads chosen by `std::visit`, so a new step type without one fails to compile.
void App::replay(Step& step, bool redo) {
    traces.reset();
    ++edit_revision;
    const auto settle_lines = [&](std::uint32_t sheet, bool rows, std::uint32_t first, std::uint32_t count) {
        load_layout(sheet);
        reload_filter(sheet);
        active_sheet = std::min(sheet, last_sheet());
        if (rows) {
            anchor = {first, 0};
            cursor = {first + count - 1, LAST_COL};
        } else {
            anchor = {0, first};
            cursor = {LAST_ROW, first + count - 1};
        }
    };
    struct Replay {
        App& app;
        bool redo;
        const decltype(settle_lines)& settle;
        void operator()(step::Cells& s) const { app.replay_cells(s.changes, redo); }
        // An error is shown, yet the selection still moves to the changed box, if the step has
        // one.
        void operator()(step::Styles& s) const {
            if (auto r = replay_styles(app.book, s, redo); !r) app.say_until_replaced(r.error());
            const auto changed = changed_box(s);
            if (!changed) return;
            app.active_sheet = std::min(changed->sheet, app.last_sheet());
            app.anchor = {changed->box.first_row, changed->box.first_col};
            app.cursor = {changed->box.last_row, changed->box.last_col};
        }
        void operator()(step::Lines& s) const {
            // Inserting blank lines would not bring back what a deletion removed, so undoing it
            // restores the copy of the book kept with the step, and what the app holds is
            // reloaded.
            if (!redo && !s.inserted && s.copy) {
                if (!app.book.restore(*s.copy->copy)) return;
                app.reload_vizaza();
            } else {
                // Redoing an insertion and undoing a deletion both insert; the other two cases
                // delete. The comparison is true in just the first two.
                const bool insert = redo == s.inserted;
                auto r = insert ? book::insert_lines(app.book, s.sheet, s.rows, s.first, s.count)
                                : book::delete_lines(app.book, s.sheet, s.rows, s.first, s.count);
                if (!r) return;
            }
            settle(s.sheet, s.rows, s.first, s.count);
        }
        void operator()(step::Hidden& s) const {
            if (redo)
                (void)s.redo(app.book);
            else
                (void)s.undo(app.book);
            app.active_sheet = std::min(s.sheet, app.last_sheet());
            app.load_layout(s.sheet);
        }
        // Cell contents go back first, then the hidden rows and the filter. A step without a state
        // for this direction ends after the cells.
        void operator()(step::FilterStates& s) const {
            app.replay_cells(s.changes, redo);
            const FilterState* state = redo ? s.after.get() : s.before.get();
            if (!state) return;
            if (auto r = state->restore(app.book, s.sheet, s.first_row, s.last_row); !r) {
                app.say_until_replaced(r.error());
                return;
            }
            app.sync_cols();
            if (s.sheet < app.filters.size()) app.filters[s.sheet] = state->filter;
            app.active_sheet = std::min(s.sheet, app.last_sheet());
            app.load_layout(s.sheet);
        }
        void operator()(step::Merging& s) const {
            const auto [r1, c1, r2, c2] = s.range;
            if (s.merge) {
                if (redo) {
                    (void)merge_centred(app.book, s.sheet, s.range);
                } else {
                    (void)book::unmerge(app.book, s.sheet, r1, c1);
                    // Splitting the range does not by itself put back the cells' earlier contents,
                    // so their saved images are written once the merge is gone.
                    for (const auto& cell : s.cells) {
                        (void)app.book.set_style(s.sheet, cell.row, cell.col, cell.row, cell.col,
                                                 cell.image.style_or_default());
                        (void)app.book.set_format(s.sheet, cell.row, cell.col, cell.image.format);
                        (void)app.book.set_input(s.sheet, cell.row, cell.col, cell.image.input);
                    }
                }
            } else {
                // A splitting step may cover several merged ranges; undoing it merges each of them
                // again.
                for (const auto& [a, b, c, d] : s.ranges) {
                    if (redo)
                        (void)book::unmerge(app.book, s.sheet, a, b);
                    else
                        (void)book::merge(app.book, s.sheet, a, b, c, d);
                }
            }
            app.active_sheet = std::min(s.sheet, app.last_sheet());
            app.load_layout(s.sheet);
            app.anchor = app.cursor = {r1, c1};
        }
        void operator()(step::CondRules& s) const {
            (void)app.store_conds(s.sheet, redo ? s.after : s.before);  // lists the book took before
            app.active_sheet = std::min(s.sheet, app.last_sheet());
        }
        void operator()(step::NoteEdit& s) const {
            (void)book::set_note(app.book, s.sheet, s.row, s.col, redo ? s.after : s.before);
            app.active_sheet = std::min(s.sheet, app.last_sheet());
            app.anchor = app.cursor = {s.row, s.col};
        }
        void operator()(step::WholeBook& s) const {
            const book::Kept& copy = redo ? s.after : s.before;
            if (!app.book.restore(*copy.copy)) return;
            const std::uint32_t target = redo ? s.sheet_after : s.sheet_before;
            // When the step stayed on one sheet, the user's selection and scroll are saved around
            // `after_sheet_op` and put back, provided that sheet is the one now active. Across
            // sheets they would belong to the wrong one.
            if (s.sheet_before == s.sheet_after) {
                const Cell a = app.anchor, c = app.cursor;
                const auto sc = app.scroll;
                app.after_sheet_op(target);
                if (app.active_sheet == target) {
                    app.anchor = a;
                    app.cursor = c;
                    app.scroll = sc;
                }
            } else {
                app.after_sheet_op(target);
            }
        }
    };
    std::visit(Replay{*this, redo, settle_lines}, step);
    // Undo changes the book too, so it is marked as changed in both directions, even if a handler
    // returned early.
    dirty = true;
}

namespace {

// The most cells one read of the sources covers.
constexpr std::uint64_t IMAGE_BLOCK_CELLS = 1 << 16;

}  // namespace

// Describes, without writing, the rows from `first_row` to `last_row` after the sources are laid
// there in the given order and the rest is cleared. With first row 10, sources 14 and 10 and last
// row 12, row 10 gets 14, row 11 gets 10 and row 12 becomes blank. Sources are read before any
// edit, so they may overlap the targets.
std::vector<Edit> App::row_edits(std::uint32_t first_col, std::uint32_t last_col, std::uint32_t first_row,
                                 const std::vector<std::uint32_t>& source_rows, std::uint32_t last_row) const {
    std::vector<Edit> out;
    const std::uint32_t sheet = active_sheet;
    if (last_col < first_col) return out;
    const std::uint32_t width = last_col - first_col + 1;
    // The sources read a block of rows at a time in row order, in place of
    // three kernel calls a cell.
    std::vector<std::size_t> by_row(source_rows.size());
    // Positions are sorted, not the rows themselves, so `images` keeps the caller's order while
    // the reading goes down the sheet.
    std::iota(by_row.begin(), by_row.end(), std::size_t{0});
    std::ranges::sort(by_row, {}, [&](std::size_t k) { return source_rows[k]; });
    // Five columns allow 65536 / 5 = 13107 rows a block. A range wider than the limit still gets
    // one row, without which the loop below would not advance.
    const std::uint64_t block_rows = std::max<std::uint64_t>(1, IMAGE_BLOCK_CELLS / width);
    std::vector<std::vector<Snap>> images(source_rows.size());
    for (std::size_t i = 0; i < by_row.size();) {
        const std::uint32_t top = source_rows[by_row[i]];
        std::size_t j = i;
        while (j < by_row.size() && source_rows[by_row[j]] - top < block_rows) ++j;
        const std::uint32_t bottom = source_rows[by_row[j - 1]];
        const book::CellBlock block = book.range_block(sheet, top, first_col, bottom, last_col);
        const std::vector<CellStyle> styles = book.range_styles(sheet, top, first_col, bottom, last_col);
        const std::size_t cells = std::size_t(bottom - top + 1) * width;
        for (; i < j; ++i) {
            const std::uint32_t r = source_rows[by_row[i]];
            auto& row = images[by_row[i]];
            row.reserve(width);
            for (std::uint32_t c = 0; c < width; ++c) {
                const std::size_t at = std::size_t(r - top) * width + c;
                // If either read came back with another size, its indexes cannot be relied on, and
                // the cell is read singly.
                if (block.size() != cells || styles.size() != cells) {
                    row.push_back(snapshot(sheet, r, first_col + c));
                    continue;
                }
                row.push_back(Snap::make(std::string(block.input(at)), std::string(block.format(at)), styles[at]));
            }
        }
    }
    for (std::size_t k = 0; k < source_rows.size(); ++k) {
        const std::uint32_t target = first_row + static_cast<std::uint32_t>(k);
        // Signed and wide, because a row may move up: from 14 to 10 the shift is -4, which
        // unsigned arithmetic would wrap.
        const std::int64_t shift = std::int64_t{target} - source_rows[k];
        for (std::uint32_t c = first_col; c <= last_col; ++c) {
            const Snap& s = images[k][c - first_col];
            out.push_back(Edit{.input = refs::shift_formula(s.input, shift, 0),
                               .format = s.format,
                               .style = s.style_or_default(),
                               .sheet = sheet,
                               .row = target,
                               .col = c});
        }
    }
    // The counter has 64 bits so that neither the sum nor the last increment can wrap.
    for (std::uint64_t r = std::uint64_t{first_row} + source_rows.size(); r <= last_row; ++r)
        for (std::uint32_t c = first_col; c <= last_col; ++c)
            out.push_back(Edit{.input = std::string(),
                               .format = std::string(),
                               .style = CellStyle{},
                               .sheet = sheet,
                               .row = static_cast<std::uint32_t>(r),
                               .col = c});
    return out;
}

// An empty outer result means that no copy could be made beforehand or the book refused to carry
// the rows, and no step is recorded. Otherwise the inner one holds a message to show, or nothing
// on success.
std::optional<std::optional<std::string>> App::carry_rows(std::uint32_t first_col, std::uint32_t last_col,
                                                          std::uint32_t first_row,
                                                          const std::vector<std::uint32_t>& source_rows,
                                                          std::uint32_t last_row) {
    const std::uint32_t sheet = active_sheet;
    auto before = book::keep(book);
    if (!before) return std::nullopt;
    std::optional<std::string> failed;
    {
        auto batch = book.batch();
        // The inner `min` keeps the unsigned subtraction from wrapping when the list is already
        // over its limit; the room is then 0.
        const std::size_t room = CELLS_TO_CHECK_LIMIT - std::min(cells_to_check.size(), CELLS_TO_CHECK_LIMIT);
        auto carried = book.carry_rows(sheet, first_row, first_col, last_row, last_col, source_rows, room);
        if (!carried) return std::nullopt;
        for (const auto& [row, col] : *carried) cells_to_check.push_back({sheet, row, col});
        if (auto done = batch.end(); !done) failed = done.error();
    }
    load_layout(sheet);
    // Without a copy after it the change stays, unrecorded, and says so.
    auto after = book::keep(book);
    if (!after) return std::optional<std::string>(std::string(NO_COPY_TEXT));
    // The same sheet is given for both sides, which makes the replay keep the user's selection and
    // scroll.
    push_step(step::WholeBook{std::move(*before), std::move(*after), sheet, sheet});
    return failed;
}

// A name already set by an outer command wins unless it is the default one; `saved_` then stays
// empty and the destructor changes nothing.
OwnStepName::OwnStepName(App& app, std::string_view name) : app_(app) {
    if (app.pending_step_name && *app.pending_step_name != DEFAULT_STEP_NAME) return;
    saved_ = std::exchange(app.pending_step_name, std::string(name));
}

OwnStepName::~OwnStepName() {
    if (saved_) app_.pending_step_name = std::move(*saved_);
}

}  // namespace tavrinel_vizaza::app

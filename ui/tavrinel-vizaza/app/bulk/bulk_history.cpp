// Undoing or redoing many steps at once: small runs of cell steps replay at
// once, everything else replays on the job's copy, and the window moves the
// steps between its lists only when the copy is swapped in.
#include <algorithm>

#include "tavrinel-ffi/sheet/detached.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/bulk/bulk.h"
#include "tavrinel-vizaza/app/operations.h"
#include "tavrinel-vizaza/bridge/cond_record.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {

namespace {

// Replays undo or redo steps, either directly in the window or as a job on a book of the worker's
// own. App::history_interactive weighs the steps at the end of the chosen list; a large or mixed
// run is copied with copy_step and handed to run_history through start_background. run_history
// sets the progress total from step_units, then visits the steps in order with Replay, which
// writes to the worker's book and to one shared HistoryResult. Later steps overwrite the position
// left by earlier ones, so the last one to set it decides where the window lands. A failed step or
// a cancel ends the job with a text and no book.
struct StepCopy {
    // The filter states sit behind pointers, so they are cloned into new objects and the job's
    // step shares neither of them with the window's list. A null state stays null, which the
    // replay reads as no state to restore.
    Step operator()(const step::FilterStates& s) const {
        step::FilterStates out;
        out.changes = s.changes;
        if (s.before) out.before = std::make_unique<FilterState>(*s.before);
        if (s.after) out.after = std::make_unique<FilterState>(*s.after);
        out.first_row = s.first_row;
        out.last_row = s.last_row;
        out.sheet = s.sheet;
        return out;
    }
    // Catches the step kinds without an overload of their own; for FilterStates the non-template
    // overload above is the better match and wins.
    template <typename S>
    Step operator()(const S& s) const {
        return s;
    }
};

// Weighs a step by the cells or ranges it touches. The floor or the added one keeps an empty step
// from weighing nothing: Cells with no changes gives 1, FilterStates with 10 changes gives 11.
struct StepUnits {
    std::uint64_t operator()(const step::Cells& s) const { return std::max<std::uint64_t>(s.changes.size(), 1); }
    std::uint64_t operator()(const step::Styles& s) const { return std::max<std::uint64_t>(changed_cells(s), 1); }
    std::uint64_t operator()(const step::Hidden& s) const { return s.was_hidden.size() + 1; }
    std::uint64_t operator()(const step::FilterStates& s) const { return s.changes.size() + 1; }
    std::uint64_t operator()(const step::Merging& s) const { return s.cells.size() + s.ranges.size() + 1; }
    template <typename S>
    std::uint64_t operator()(const S&) const {
        return 1;
    }
};

}  // namespace

Step copy_step(const Step& step) {
    return std::visit(StepCopy{}, step);
}

std::uint64_t step_units(const Step& step) {
    return std::visit(StepUnits{}, step);
}

namespace {

using Pos = std::pair<std::uint32_t, std::uint32_t>;

// Visitor that replays one step in the direction given by `redo`. Each overload returns nullopt on
// success or the error text that ends the job. It holds only references to the caller's objects,
// so it must not outlive run_history's locals.
struct Replay {
    book::Book& book;
    JobInputs& in;
    bool redo;
    HistoryResult& out;
    std::vector<SheetCell>& formulas;

    // Writes one side of each change, `after` for redo and `before` for undo, then derives the
    // selection to show. FilterStates steps use it too, for their cell part.
    std::optional<std::string> cells(const std::vector<Change>& changes) {
        std::optional<std::string> failed;
        {
            // All writes of the step share one batch, so recalculation is settled once at end()
            // and not per cell; the cancel token lets a request reach into it.
            auto batch = book.batch(in.cancel.token());
            const std::size_t n = changes.size();
            for (std::size_t k = 0; k < n && !failed; ++k) {
                if (in.cancel.requested()) return std::string(JOB_CANCELLED_TEXT);
                // Undo walks the list backwards, so a cell changed twice in one step ends at its
                // oldest value: with A to B, then B to C, undo writes B and then A.
                const Change& ch = changes[redo ? k : n - 1 - k];
                const Snap& s = redo ? ch.after : ch.before;
                if (auto r = book.set_style(ch.sheet, ch.row, ch.col, ch.row, ch.col, s.style_or_default()); !r)
                    failed = r.error();
                else if (auto f =
                             ch.style_only ? book::Result<>{} : book.set_format(ch.sheet, ch.row, ch.col, s.format);
                         !f)
                    failed = f.error();
                else if (auto i = ch.style_only ? book::Result<>{} : book.set_input(ch.sheet, ch.row, ch.col, s.input);
                         !i)
                    failed = i.error();
                // The side just written decides: a cell whose restored input starts with '=' is
                // noted for checking, until the limit is reached.
                if (!s.input.empty() && s.input.front() == '=' && formulas.size() < CELLS_TO_CHECK_LIMIT)
                    formulas.push_back({ch.sheet, ch.row, ch.col});
                in.shared.done.fetch_add(1);
            }
            auto recalc = batch.end();
            // Checked before the errors, so a cancel that also broke an edit or the recalculation
            // is still reported as a cancel. After that an edit's error takes precedence over the
            // recalculation's.
            if (in.cancel.requested()) return std::string(JOB_CANCELLED_TEXT);
            if (!failed && !recalc) failed = recalc.error();
        }
        if (failed || changes.empty()) return failed;
        const std::uint32_t sheet = changes.front().sheet;
        // The corners start inverted so that the first change replaces both. Changes at (4, 2) and
        // (1, 7) give anchor (1, 2) and cursor (4, 7).
        Pos lo{LAST_ROW, LAST_COL}, hi{0, 0};
        for (const Change& ch : changes) {
            // A selection lies on one sheet, so changes on sheets other than the first change's
            // are written but do not widen the box.
            if (ch.sheet != sheet) continue;
            lo = {std::min(lo.first, ch.row), std::min(lo.second, ch.col)};
            hi = {std::max(hi.first, ch.row), std::max(hi.second, ch.col)};
        }
        out.sheet = sheet;
        out.anchor = lo;
        out.cursor = hi;
        return std::nullopt;
    }

    std::optional<std::string> operator()(const step::Cells& s) {
        // step_units counts an empty step as 1, and cells() adds nothing for it, so the unit is
        // added here.
        if (s.changes.empty()) in.shared.done.fetch_add(1);
        return cells(s.changes);
    }
    std::optional<std::string> operator()(const step::Styles& s) {
        if (in.cancel.requested()) return std::string(JOB_CANCELLED_TEXT);
        if (auto r = replay_styles(book, s, redo); !r) return r.error();
        // The same formula as in StepUnits, which keeps the progress in step with the total.
        in.shared.done.fetch_add(std::max<std::uint64_t>(changed_cells(s), 1));
        if (const auto changed = changed_box(s)) {
            out.sheet = changed->sheet;
            out.anchor = {changed->box.first_row, changed->box.first_col};
            out.cursor = {changed->box.last_row, changed->box.last_col};
        }
        return std::nullopt;
    }
    std::optional<std::string> operator()(const step::Lines& s) {
        // Undoing a deletion cannot be computed from the line numbers, as the content is gone; the
        // whole book is restored from the copy kept in the step. Without that copy the job fails.
        if (!redo && !s.inserted) {
            if (!s.copy) return std::string(NO_LINES_COPY_TEXT);
            if (auto r = book.restore(*s.copy->copy); !r) return r.error();
        } else {
            // True only for redoing an insertion here, since undoing a deletion took the branch
            // above. Redoing a deletion and undoing an insertion both delete the lines.
            const bool insert = redo == s.inserted;
            auto r = insert ? book::insert_lines(book, s.sheet, s.rows, s.first, s.count)
                            : book::delete_lines(book, s.sheet, s.rows, s.first, s.count);
            if (!r) return r.error();
        }
        out.sheet = s.sheet;
        if (s.rows) {
            // Selects the affected lines in full width or height: first 3 and count 2 give rows 3
            // to 4 from column 0 to LAST_COL.
            out.anchor = {s.first, 0};
            out.cursor = {s.first + s.count - 1, LAST_COL};
        } else {
            out.anchor = {0, s.first};
            out.cursor = {LAST_ROW, s.first + s.count - 1};
        }
        in.shared.done.fetch_add(1);
        return std::nullopt;
    }
    std::optional<std::string> operator()(const step::Hidden& s) {
        if (redo) {
            if (auto r = s.redo(book); !r) return r.error();
        } else {
            if (auto r = s.undo(book); !r) return r.error();
            in.shared.done.fetch_add(s.was_hidden.size());
        }
        in.shared.done.fetch_add(1);
        out.sheet = s.sheet;
        return std::nullopt;
    }
    std::optional<std::string> operator()(const step::FilterStates& s) {
        // Cell changes go first and the filter state after them, so restore() runs on a sheet that
        // already holds its replayed values.
        if (auto e = cells(s.changes)) return e;
        const FilterState* state = redo ? s.after.get() : s.before.get();
        in.shared.done.fetch_add(1);
        if (!state) return std::nullopt;
        if (auto r = state->restore(book, s.sheet, s.first_row, s.last_row, &in.cancel); !r) return r.error();
        // The list may be shorter than the sheet index; the slots added in between are empty,
        // meaning no filter.
        if (s.sheet >= out.filters.size()) out.filters.resize(s.sheet + 1);
        out.filters[s.sheet] = state->filter;
        out.sheet = s.sheet;
        return std::nullopt;
    }
    std::optional<std::string> operator()(const step::Merging& s) {
        // The step stands for either a merge or an unmerge, told apart by `merge`, and each can be
        // undone or redone, which makes four cases.
        const auto [r1, c1, r2, c2] = s.range;
        if (s.merge) {
            if (redo) {
                if (auto r = merge_centred(book, s.sheet, s.range); !r) return r.error();
            } else {
                (void)book::unmerge(book, s.sheet, r1, c1);
                // Splitting the range does not bring back what its cells held, so the saved image
                // of each is written again: style, format, then input.
                for (const auto& cell : s.cells) {
                    if (in.cancel.requested()) return std::string(JOB_CANCELLED_TEXT);
                    (void)book.set_style(s.sheet, cell.row, cell.col, cell.row, cell.col,
                                         cell.image.style_or_default());
                    (void)book.set_format(s.sheet, cell.row, cell.col, cell.image.format);
                    if (auto r = book.set_input(s.sheet, cell.row, cell.col, cell.image.input); !r) return r.error();
                    in.shared.done.fetch_add(1);
                }
            }
        } else {
            // An unmerge may have covered several ranges. Redo splits each by its first corner;
            // undo needs all four bounds to merge it again.
            for (const auto& [a, b, c, d] : s.ranges) {
                auto r = redo ? book::unmerge(book, s.sheet, a, b) : book::merge(book, s.sheet, a, b, c, d);
                if (!r) return r.error();
                in.shared.done.fetch_add(1);
            }
        }
        in.shared.done.fetch_add(1);
        out.sheet = s.sheet;
        out.anchor = out.cursor = {r1, c1};
        return std::nullopt;
    }
    std::optional<std::string> operator()(const step::CondRules& s) {
        if (s.sheet >= out.cond_rules.size()) out.cond_rules.resize(s.sheet + 1);
        // The result carries the rules for the window, and the loop below converts the same list
        // for the worker's book, so both hold one set of rules.
        out.cond_rules[s.sheet] = redo ? s.after : s.before;
        // The copy's rules too, as the window's store writes them.
        std::vector<TavrinelCondRule> records;
        for (const auto& rule : out.cond_rules[s.sheet]) records.push_back(cond::to_ffi(rule));
        (void)book.set_cond_rules(s.sheet, records);
        out.sheet = s.sheet;
        in.shared.done.fetch_add(1);
        return std::nullopt;
    }
    std::optional<std::string> operator()(const step::NoteEdit& s) {
        if (auto r = book::set_note(book, s.sheet, s.row, s.col, redo ? s.after : s.before); !r) return r.error();
        out.sheet = s.sheet;
        out.anchor = out.cursor = {s.row, s.col};
        in.shared.done.fetch_add(1);
        return std::nullopt;
    }
    std::optional<std::string> operator()(const step::WholeBook& s) {
        const book::Kept& copy = redo ? s.after : s.before;
        if (auto r = book.restore(*copy.copy); !r) return r.error();
        const std::uint32_t target = redo ? s.sheet_after : s.sheet_before;
        // The selection and scroll survive only if the step keeps its sheet and the run is already
        // on it. Otherwise they may not suit the sheet shown, so the view returns to its first
        // cell.
        if (s.sheet_before != s.sheet_after || out.sheet != target) {
            out.sheet = target;
            out.anchor = out.cursor = {0, 0};
            out.scroll = {0, 0};
        }
        in.shared.done.fetch_add(1);
        return std::nullopt;
    }
};

// A snapshot taken on the window thread, so that the worker reads no window state while the user
// goes on working.
struct HistoryInputs {
    std::vector<Step> steps;  // newest first
    bool redo = false;
    std::vector<std::optional<AutoFilter>> filters;
    std::vector<std::vector<CondRule>> cond_rules;
    std::uint32_t sheet = 0;
    Pos anchor, cursor;
    std::pair<double, double> scroll;
};

// Runs on the worker thread. It replays into a book made here, so dropping that book on an error
// or a cancel discards the steps already replayed.
JobOutcome run_history(BookCopy copy, JobInputs& in, const HistoryInputs& job) {
    auto made = book::Book::make();
    if (!made) return std::unexpected(made.error());
    book::Book work = std::move(*made);
    if (auto r = work.apply_background(std::move(*copy)); !r) return std::unexpected(r.error());
    std::uint64_t units = 0;
    for (const Step& s : job.steps) units += step_units(s);
    // Stored before the first step runs; until then the total is 0, which the window takes as
    // still preparing.
    in.shared.total.store(units);

    HistoryResult out;
    // The result starts from the window's own state, so whatever no step touches comes back as it
    // was.
    out.filters = job.filters;
    out.cond_rules = job.cond_rules;
    out.sheet = job.sheet;
    out.anchor = job.anchor;
    out.cursor = job.cursor;
    out.scroll = job.scroll;
    out.redo = job.redo;
    // A result exists only if every step succeeded, so the count is the full number of steps.
    out.count = job.steps.size();
    std::vector<SheetCell> formulas;
    bool only_cells = true;
    Replay replay{work, in, job.redo, out, formulas};
    for (const Step& s : job.steps) {
        if (in.cancel.requested()) return std::unexpected(std::string(JOB_CANCELLED_TEXT));
        // A style step moves no formula: the cells to check stay the window's.
        if (!std::holds_alternative<step::Cells>(s) && !std::holds_alternative<step::Styles>(s)) only_cells = false;
        if (auto failed = std::visit(replay, s)) return std::unexpected(*failed);
    }
    if (in.cancel.requested()) return std::unexpected(std::string(JOB_CANCELLED_TEXT));

    const std::uint32_t sheets = work.sheet_count();
    if (sheets == 0) return std::unexpected(std::string(NO_VISIBLE_SHEET_TEXT));
    // A replay can leave fewer sheets than the window's index assumed: index 5 in a book of 3
    // sheets becomes 2.
    out.sheet = std::min(out.sheet, sheets - 1);
    // A hidden sheet cannot be shown, so the first visible one is taken; with none visible the job
    // fails.
    if (book::sheet_hidden(work, out.sheet)) {
        std::optional<std::uint32_t> shown;
        for (std::uint32_t s = 0; s < sheets && !shown; ++s)
            if (!book::sheet_hidden(work, s)) shown = s;
        if (!shown) return std::unexpected(std::string(NO_VISIBLE_SHEET_TEXT));
        out.sheet = *shown;
    }
    if (only_cells) {
        out.cells_to_check = std::move(formulas);
    } else {
        // The replay may have moved formulas anywhere: the window's list is replaced.
        out.reset_checks = true;
        // Scans sheet by sheet, row by row, for inputs that start with '='. The limit is tested in
        // all three loops so a full list stops the whole scan; formulas after that point are left
        // out.
        for (std::uint32_t s = 0; s < sheets && out.cells_to_check.size() < CELLS_TO_CHECK_LIMIT; ++s) {
            const auto [rows, cols] = work.used_range(s);
            for (std::uint32_t r = 0; r < rows && out.cells_to_check.size() < CELLS_TO_CHECK_LIMIT; ++r)
                for (std::uint32_t c = 0; c < cols && out.cells_to_check.size() < CELLS_TO_CHECK_LIMIT; ++c)
                    if (work.input(s, r, c).starts_with('=')) out.cells_to_check.push_back({s, r, c});
        }
    }
    auto back = hand_back(work);
    if (!back) return std::unexpected(back.error());
    out.book = std::move(*back);
    return out;
}

}  // namespace

// Returns the number of steps replayed at once, or 0 when there was nothing to do or a job was
// started, or the text of the refusal.
book::Result<std::size_t> App::history_interactive(bool redo_list, std::size_t count) {
    if (bulk_job) return std::unexpected(std::string(JOB_BUSY_TEXT));
    // The open cell edit is committed before the list is read, so the steps are counted and copied
    // with no edit pending.
    if (!commit_edit(0, 0)) return std::unexpected(std::string(FINISH_EDIT_TEXT));
    const std::vector<Step>& list = redo_list ? redo : undo;
    const std::size_t n = std::min(count, list.size());
    if (n == 0) return 0;
    std::uint64_t changes = 0;
    bool only_cells = true;
    for (std::size_t k = 0; k < n; ++k) {
        // The next step to replay is at the back of either list, so k = 0 is the last element.
        const Step& s = list[list.size() - 1 - k];
        if (const auto* c = std::get_if<step::Cells>(&s))
            changes += c->changes.size();
        else if (const auto* styled = std::get_if<step::Styles>(&s))
            changes += changed_cells(*styled);
        else
            only_cells = false;
    }
    // The limit is on the sum over all the steps: 3000 and 1095 changes still run here, while one
    // more goes to a job. A single step of another kind also sends the whole run to a job,
    // whatever its size.
    if (only_cells && changes <= FOREGROUND_CELLS) {
        // Stops at the first step that does not run, so the result may be less than n.
        std::size_t ran = 0;
        while (ran < n && (redo_list ? redo_step() : undo_step())) ++ran;
        return ran;
    }
    // Shared ownership keeps the inputs alive for as long as the job's function exists, and lets
    // that function be copied, as std::function requires, without copying the steps.
    auto job = std::make_shared<HistoryInputs>();
    // The steps are copied, not moved: the window's list must stay whole in case the job fails, is
    // cancelled or its result is not applied.
    for (std::size_t k = 0; k < n; ++k) job->steps.push_back(copy_step(list[list.size() - 1 - k]));
    job->redo = redo_list;
    job->filters = filters;
    job->cond_rules = cond_rules;
    job->sheet = active_sheet;
    job->anchor = {anchor.row, anchor.col};
    job->cursor = {cursor.row, cursor.col};
    job->scroll = scroll;
    auto failed =
        start_background(std::string(redo_list ? REDO_JOB_NAME : UNDO_JOB_NAME),
                         [job](BookCopy copy, JobInputs& in) { return run_history(std::move(copy), in, *job); });
    if (failed) return std::unexpected(*failed);
    // Nothing has been replayed yet at this point; the steps take effect when the job's result is
    // swapped in.
    return 0;
}

}  // namespace tavrinel_vizaza::app

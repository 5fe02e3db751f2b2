/*
 * Runs large edits on a worker thread, over a detached copy of the book, and brings the result
 * back into the window's book. The interactive entry points do small work at once and send the
 * rest to start_bulk_edits, which wraps a preparer in run_edits and passes it to start_background.
 * The worker leaves its outcome in the shared state and wakes the window. poll_bulk then joins the
 * thread, discards the result if it was cancelled or the book has changed since the start, and
 * otherwise applies it. bulk_job holds the one job allowed at a time.
 */
#include "tavrinel-vizaza/app/bulk/bulk.h"

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <system_error>

#include "tavrinel-ffi/sheet/detached.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/operations.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/refs.h"

namespace tavrinel_vizaza::app {

using tavrinel_ffi::cancellation::DetachedBook;

// Deleting needs the complete type of DetachedBook, which the include above provides.
void CopyDeleter::operator()(DetachedBook* copy) const {
    delete copy;
}

// One set of hooks for the whole process, built on first use; start_background and poll_bulk read
// it.
BulkHooks& bulk_hooks() {
    static BulkHooks hooks;
    return hooks;
}

namespace {

// The system keeps 15 bytes of a thread's name.
constexpr char THREAD_NAME[] = "vizaza-operatio";

// Bounds are inclusive: rows 0 to 9 and columns 0 to 2 give 30. The row count is widened first,
// because the cells of a large range do not fit 32 bits. The range must have first no greater than
// last.
std::uint64_t cells_of(const grid::Range& r) {
    return std::uint64_t(r.last_row - r.first_row + 1) * (r.last_col - r.first_col + 1);
}

}  // namespace

// Builds a new book and moves the copy's content into it. The copy is dereferenced unchecked, so
// it must not be null: work that calls this has to be started with copy_book set.
book::Result<book::Book> open_copy(BookCopy copy) {
    auto made = book::Book::make();
    if (!made) return std::unexpected(made.error());
    if (auto r = made->apply_background(std::move(*copy)); !r) return std::unexpected(r.error());
    return std::move(*made);
}

// The worker's book is dropped right after: its content moves, uncopied.
book::Result<BookCopy> hand_back(const book::Book& work) {
    auto back = DetachedBook::take_from(work.handle());
    if (!back) return std::unexpected(std::string(NO_BOOK_TEXT));
    return BookCopy(new DetachedBook(std::move(*back)));
}

namespace {

// The common way out for a cancelled step. poll_bulk tests the cancel flag before it reads the
// outcome, so it shows DISCARDED_TEXT and not this text.
std::unexpected<std::string> cancelled() {
    return std::unexpected(std::string(JOB_CANCELLED_TEXT));
}

}  // namespace

// The worker's body for edits: opens the copy, lets the preparer list the edits from it, writes
// and recalculates them there, then packs the content for the window. The window's own book is not
// touched, so any early return leaves it as it was.
JobOutcome run_edits(BookCopy copy, JobInputs& in, const Preparer& prepare, bool all_or_nothing) {
    auto work = open_copy(std::move(copy));
    if (!work) return std::unexpected(work.error());
    auto prepared = prepare(*work, in.cancel);
    if (!prepared) return std::unexpected(prepared.error());
    // Preparing can take long, so the flag is tested before writing starts. It is tested again
    // after the write, because a cancelled write may have stopped halfway and that copy must not
    // be handed back.
    if (in.cancel.requested()) return cancelled();
    // Stored before the write begins counting in shared.done, so progress has its total from the
    // first edit on.
    in.shared.total.store(prepared->edits.size());
    EditsResult out;
    const auto write = prepared->in_blocks ? apply_in_blocks : apply_to_book;
    Applied done = write(*work, std::move(prepared->edits), out.cells_to_check, &in.cancel, &in.shared.done);
    if (in.cancel.requested()) return cancelled();
    if (!done.recalculated) return std::unexpected(done.error ? *done.error : std::string(RECALC_UNFINISHED_TEXT));
    // With all_or_nothing one failed edit drops the whole job. Otherwise the changes made are kept
    // and the error travels with them, which apply_edits_result reports as a partial result.
    if (all_or_nothing && done.error) return std::unexpected(*done.error);
    // Without changes out.book stays null; apply_edits_result dereferences it only when there are
    // changes.
    if (!done.changes.empty()) {
        auto back = hand_back(*work);
        if (!back) return std::unexpected(back.error());
        out.book = std::move(*back);
    }
    out.changes = std::move(done.changes);
    out.error = std::move(done.error);
    out.sheet = prepared->sheet;
    out.anchor = prepared->anchor;
    out.cursor = prepared->cursor;
    out.fill_mark = prepared->fill_mark;
    out.paste_mark = prepared->paste_mark;
    return out;
}

// Returns the reason for a refusal, or nothing once the worker runs. A refusal leaves bulk_job
// empty, so another start can follow.
std::optional<std::string> App::start_background(std::string default_name, Work work, BulkJob::Kind kind,
                                                 bool copy_book) {
    if (bulk_job) return std::string(JOB_BUSY_TEXT);
    // Committed before the copy is made, so that the job works on the text just typed and the
    // counters recorded below already include that edit.
    if (!commit_edit(0, 0)) return std::string(FINISH_EDIT_TEXT);
    BookCopy copy;
    if (copy_book) {
        if (!book.handle()) return std::string(NO_BOOK_TEXT);
        auto copied = DetachedBook::copy_from(book.handle());
        if (!copied) return std::string(NO_BOOK_TEXT);
        copy.reset(new DetachedBook(std::move(*copied)));
    }

    BulkJob job;
    // While held is set the worker waits before doing its work; a cancel ends the wait too.
    job.shared->held = hold_jobs;
    job.kind = kind;
    job.name = pending_step_name ? *pending_step_name : std::move(default_name);
    // A nonzero hook value is treated as an error number, and the call fails in the same way as
    // when the system refuses a thread.
    if (const int refused = bulk_hooks().refuse_start) return std::string(THREAD_FAILED_TEXT) + std::strerror(refused);
    try {
        // The thread gets its own handles to the cancel flag and the shared state, so the job
        // object can be moved into bulk_job while the worker runs. The lambda is mutable because
        // the copy is moved out of it into the work.
        job.thread = std::jthread([cancel = job.cancel, shared = job.shared, copy = std::move(copy),
                                   work = std::move(work), wake = wake]() mutable {
            pthread_setname_np(pthread_self(), THREAD_NAME);
            while (shared->held.load() && !cancel->requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            JobInputs inputs{*cancel, *shared};
            // An exception leaving the thread's function would end the whole process, so
            // everything is caught here.
            try {
                shared->outcome = work(std::move(copy), inputs);
            } catch (...) {
                // Left empty: the window reports an abnormal end.
                shared->outcome.reset();
            }
            // Set after the outcome is written, with release order, so that a thread which sees
            // finished through an acquire load also sees the outcome. The wake comes last, so the
            // window it rouses finds the job finished.
            shared->finished.store(true, std::memory_order_release);
            if (wake) wake();
        });
    } catch (const std::system_error& e) {
        return std::string(THREAD_FAILED_TEXT) + e.code().message();
    }
    // The book's identity and change counters as they are at the start. poll_bulk compares all
    // four and drops the result if any has moved.
    job.book_id = book.id();
    job.book_changes = book.generation();
    job.revision = edit_revision;
    job.generation = book_generation;
    bulk_job = std::move(job);
    return std::nullopt;
}

// Binds the preparer and the all_or_nothing choice into run_edits; the start itself, with its
// refusals, is left to start_background.
std::optional<std::string> App::start_bulk_edits(std::string default_name, Preparer prepare, bool all_or_nothing,
                                                 BulkJob::Kind kind) {
    return start_background(
        std::move(default_name),
        [prepare = std::move(prepare), all_or_nothing](BookCopy copy, JobInputs& in) {
            return run_edits(std::move(copy), in, prepare, all_or_nothing);
        },
        kind);
}

void App::apply_edits_result(EditsResult& r, const std::string& name) {
    const bool changed = !r.changes.empty();
    if (changed) {
        // The swap comes before any other state is touched, so a failed one leaves the selection,
        // marks and undo steps as they were.
        if (auto swapped = book.apply_background(std::move(*r.book)); !swapped) {
            say(std::string(NOT_DONE_TEXT) + swapped.error(), true);
            return;
        }
        for (const SheetCell& c : r.cells_to_check) {
            // The list of cells to check has an upper limit; cells past it are left out, though
            // their edits stay.
            if (cells_to_check.size() >= CELLS_TO_CHECK_LIMIT) break;
            cells_to_check.push_back(c);
        }
        // The step is pushed inside named so that it carries the job's name and not a default one.
        named(name, [&] { push_step(step::Cells{std::move(r.changes)}); });
    }
    // Clamped so that the sheet number points at an existing sheet.
    active_sheet = std::min(r.sheet, last_sheet());
    anchor = {r.anchor.first, r.anchor.second};
    cursor = {r.cursor.first, r.cursor.second};
    extra_areas.clear();
    // Both marks take edit_revision after the step has been pushed, so they carry the number that
    // is current once this edit is recorded.
    if (r.fill_mark) fill_mark = FillMark{r.fill_mark->first, r.fill_mark->second, r.sheet, edit_revision};
    if (r.paste_mark)
        paste_mark = PasteMark{selection(), r.sheet, edit_revision};
    else
        paste_mark.reset();
    // Four endings: an error with changes is partial, an error alone means nothing was done,
    // changes alone mean success, and neither means the cells already held these values.
    if (r.error && changed)
        say(std::string(PARTIAL_TEXT) + *r.error + std::string(PARTIAL_END_TEXT), true);
    else if (r.error)
        say(std::string(NOT_DONE_TEXT) + *r.error, true);
    else if (changed)
        say(std::string(JOB_DONE_TEXT), false);
    else
        say(std::string(ALREADY_SAME_TEXT), false);
}

// Applies a finished run of undo or redo steps: swaps in the book, restores the view and the
// sheets' settings from the result, then moves the steps from one history stack to the other.
void App::apply_history_result(HistoryResult& r, const std::string& name) {
    if (auto swapped = book.apply_background(std::move(*r.book)); !swapped) {
        say(std::string(NOT_DONE_TEXT) + swapped.error(), true);
        return;
    }
    reload_vizaza();
    filters = std::move(r.filters);
    cond_rules = std::move(r.cond_rules);
    sync_cols();
    active_sheet = std::min(r.sheet, last_sheet());
    anchor = {r.anchor.first, r.anchor.second};
    cursor = {r.cursor.first, r.cursor.second};
    extra_areas.clear();
    scroll = r.scroll;
    // The open editor, the traces and the circles refer to cells as they were before the swap, so
    // they are dropped.
    cell_editor.reset();
    traces.reset();
    invalid_circles.clear();
    // Cleared before the result's own cells are appended below, or those would be lost as well.
    if (r.reset_checks) {
        cycles_revision = 0;
        cells_to_check.clear();
    }
    for (const SheetCell& c : r.cells_to_check) {
        if (cells_to_check.size() >= CELLS_TO_CHECK_LIMIT) break;
        cells_to_check.push_back(c);
    }
    paste_mark.reset();
    fill_mark.reset();
    // The stacks trade roles by direction. Weights and names lie in stacks parallel to the steps
    // and have to move together with them.
    auto& from = r.redo ? redo : undo;
    auto& to = r.redo ? undo : redo;
    auto& from_w = r.redo ? redo_weights : undo_weights;
    auto& to_w = r.redo ? undo_weights : redo_weights;
    auto& from_n = r.redo ? redo_names : undo_names;
    auto& to_n = r.redo ? undo_names : redo_names;
    // Marks where the moved steps begin, so that replayed runs below for them and not for the
    // steps already there.
    const std::size_t first_moved = to.size();
    // Moves one step at a time from the top, which reverses their order: undoing 2 of A, B, C puts
    // C and then B on redo, so B is the next to be redone. The loop ends early if the stack runs
    // out.
    for (std::size_t k = 0; k < r.count && !from.empty(); ++k) {
        to.push_back(std::move(from.back()));
        from.pop_back();
        // A weight stack shorter than its steps is filled with 0, which keeps later weights beside
        // their steps.
        to_w.push_back(from_w.empty() ? 0 : from_w.back());
        if (!from_w.empty()) from_w.pop_back();
        if (!from_n.empty()) {
            to_n.push_back(std::move(from_n.back()));
            from_n.pop_back();
        }
    }
    for (std::size_t k = first_moved; k < to.size(); ++k) replayed(to[k], r.redo);
    // Grows by the number of steps, so a long undo advances the revision as far as single ones
    // would.
    edit_revision += r.count;
    dirty = true;
    say(name + std::string(READY_TEXT), false);
}

// Returns false while there is no job or it still runs, and true once a finished one has been
// dealt with, whatever its outcome.
bool App::poll_bulk(std::uint64_t at) {
    if (!bulk_job || bulk_job->running()) return false;
    // Taken out of bulk_job before anything else, so that the calls below, a close request among
    // them, no longer see a job in progress.
    BulkJob job = std::move(*bulk_job);
    bulk_job.reset();
    // After the join the worker can no longer write to the shared state, so the outcome can be
    // moved out.
    if (job.thread.joinable()) job.thread.join();
    if (bulk_hooks().before_swap) bulk_hooks().before_swap(*this);
    std::optional<JobOutcome> outcome = std::move(job.shared->outcome);
    const bool close = job.close_after;
    bool applied = false;
    // The order of the tests matters: a cancel outranks a finished result, and a changed book
    // outranks errors and results alike.
    if (job.cancel->requested()) {
        notice = Notice{std::string(DISCARDED_TEXT), false, at + NOTICE_MS};
    } else if (book.id() != job.book_id || book.generation() != job.book_changes || edit_revision != job.revision ||
               book_generation != job.generation) {
        // The result was built from a copy made at the start; swapping it in now would overwrite
        // whatever changed in the book since.
        notice = Notice{std::string(BOOK_CHANGED_TEXT), true, at + NOTICE_MS};
    } else if (!outcome) {
        say(std::string(ABNORMAL_TEXT), true, at);
    } else if (!*outcome) {
        notice = Notice{outcome->error(), true, at + NOTICE_MS};
    } else {
        // While the result is applied, now holds the time passed in, so whatever is timed by it
        // there starts from this poll; the old value is put back afterwards.
        const std::uint64_t saved = now;
        now = at;
        if (auto* edits = std::get_if<EditsResult>(&**outcome)) {
            // A partial result counts as not applied, which matters to the spelling and dialog
            // steps below.
            applied = !edits->error;
            apply_edits_result(*edits, job.name);
        } else if (auto* history = std::get_if<HistoryResult>(&**outcome)) {
            apply_history_result(*history, job.name);
            applied = true;
        } else if (auto* found = std::get_if<SolverSearch>(&**outcome)) {
            applied = apply_solver_search(*found);
        } else {
            applied = apply_import_result(**outcome, job.name);
        }
        now = saved;
    }
    // Reported for every ending, including a cancel or a changed book, so the spelling request
    // always gets an answer.
    if (job.kind == BulkJob::Kind::SpellingReplace) spell_change_all_done(job.spell_request, applied);
    // The user may change the options or try again.
    if (!applied && job.dialog) give_back_import(std::move(job.dialog));
    // Ctrl+W during the job: the close goes the usual way now, so unsaved
    // changes still get their question; the shell reads the agreed close.
    if (close) {
        Requests asked;
        request_close(asked);
    }
    return true;
}

// The paste and the fill as a job prepares them on its copy.

book::Result<Prepared> pasted_block(std::string_view text, const Clip* clip, std::uint32_t sheet, const grid::Range& at,
                                    const Cancel* cancel) {
    // Prepares a paste from the text or, when clip is set, from the window's own copy. The
    // selection afterwards covers the range the paste reports, which need not equal the target
    // passed in.
    auto pasted = prepare_paste(text, clip, sheet, at, cancel);
    if (!pasted) return std::unexpected(pasted.error());
    Prepared p;
    p.edits = std::move(pasted->edits);
    p.sheet = sheet;
    p.anchor = {pasted->range.first_row, pasted->range.first_col};
    p.cursor = {pasted->range.last_row, pasted->range.last_col};
    // Only a paste from the window's own copy gets a paste mark; for other text apply_edits_result
    // clears the old one.
    p.paste_mark = clip != nullptr;
    p.in_blocks = true;
    return p;
}

book::Result<Prepared> stacked_clips(const std::vector<SharedClip>& entries, std::uint32_t sheet, std::uint32_t row,
                                     std::uint32_t col, const Cancel* cancel) {
    Prepared out;
    out.sheet = sheet;
    // The selection when there are no entries: the starting cell.
    out.anchor = out.cursor = {row, col};
    // Goes from the last entry to the first, each placed below the one before. Testing before the
    // decrement keeps the unsigned index from wrapping, also for an empty list.
    for (std::size_t i = entries.size(); i-- > 0;) {
        if (cancel && cancel->requested()) return cancelled();
        const Clip& entry = *entries[i];
        auto pasted = prepare_paste(entry.text, &entry, sheet, {row, col, row, col}, cancel);
        if (!pasted) return std::unexpected(pasted.error());
        out.edits.insert(out.edits.end(), std::make_move_iterator(pasted->edits.begin()),
                         std::make_move_iterator(pasted->edits.end()));
        // Overwritten on each turn, so the final selection is the block pasted last and not the
        // whole stack.
        out.anchor = {pasted->range.first_row, pasted->range.first_col};
        out.cursor = {pasted->range.last_row, pasted->range.last_col};
        row = row_below_clip(entry, row);
    }
    out.in_blocks = true;
    return out;
}

std::uint64_t clip_cells(const Clip& clip) {
    // Rows times width, multiplied in 64 bits.
    return clip.texts.size() * std::uint64_t{clip.texts.width()};
}

book::Result<Prepared> filled_block(const book::Book& book, std::uint32_t sheet, const grid::Range& selection,
                                    const grid::Range& source, const grid::Range& target, std::uint8_t kind,
                                    std::uint8_t unit, const Cancel* cancel,
                                    const std::vector<std::vector<std::string>>& lists) {
    auto plan = prepare_fill(book, sheet, selection, source, target, kind, unit, lists, cancel);
    if (!plan) return std::unexpected(plan.error());
    Prepared p;
    p.edits = std::move(plan->edits);
    p.sheet = sheet;
    p.anchor = {plan->selection.first_row, plan->selection.first_col};
    p.cursor = {plan->selection.last_row, plan->selection.last_col};
    // The pair is the target first and the source second, in the order apply_edits_result reads
    // it. A fill whose target equals its source leaves no mark.
    if (!(source == target)) p.fill_mark = std::pair{target, source};
    p.in_blocks = true;
    return p;
}

// The interactive entry points.

std::uint64_t App::selection_cells() const {
    return cells_of(selection());
}

// Pastes at once only when both the text and the selection are small, since a short text can still
// fill a large selection. The busy test comes first, so the direct path cannot change the book
// under a running job.
std::optional<std::string> App::paste_interactive(std::string_view text) {
    if (bulk_job) return std::string(PASTE_BUSY_TEXT);
    if (text.size() < FOREGROUND_TEXT_BYTES && selection_cells() <= FOREGROUND_CELLS) return paste_text(text);
    return start_bulk_paste(text);
}

std::optional<std::string> App::start_bulk_paste(std::string_view text) {
    if (text.size() > PASTE_TEXT_LIMIT) return std::string(PASTE_TEXT_LIMIT_TEXT);
    // The window's own copy pastes its inputs, not the text; the text is
    // kept only when it is what gets parsed.
    SharedClip own = matching_clip(text);
    // The target is fixed now; moving the selection or changing sheets during the job does not
    // redirect the paste.
    const grid::Range at = selection();
    const std::uint32_t sheet = active_sheet;
    // Captures are initialised in order, so text has to come before own: it tests own, which the
    // next capture moves from.
    return start_bulk_edits(
        std::string(PASTE_JOB_NAME),
        [text = own ? std::string() : std::string(text), own = std::move(own), sheet, at](
            const book::Book&, const Cancel& cancel) { return pasted_block(text, own.get(), sheet, at, &cancel); });
}

book::Result<std::string> App::paste_clip_interactive(std::size_t index) {
    if (bulk_job) return std::unexpected(std::string(JOB_BUSY_TEXT));
    if (index >= clips.size()) return std::unexpected(std::string(NO_CLIP_TEXT));
    if (!commit_edit(0, 0)) return std::unexpected(std::string(FINISH_EDIT_TEXT));
    // The chosen entry becomes the current clip before the paste, and remains so if the paste is
    // refused.
    clip = clips[index];
    const std::string text = clip->text;
    if (auto error = paste_interactive(text)) return std::unexpected(std::move(*error));
    return text;
}

std::optional<std::string> App::paste_all_clips_interactive() {
    if (bulk_job) return std::string(JOB_BUSY_TEXT);
    if (!commit_edit(0, 0)) return std::string(FINISH_EDIT_TEXT);
    std::uint64_t cells = 0;
    // The sum decides the route: up to FOREGROUND_CELLS is pasted at once, more than PASTE_CELLS
    // is refused, and anything between becomes a job.
    for (const SharedClip& c : clips) cells += clip_cells(*c);
    if (cells <= FOREGROUND_CELLS) {
        if (auto pasted = paste_all_clips(); !pasted) return pasted.error();
        return std::nullopt;
    }
    if (cells > PASTE_CELLS) return std::string(PASTE_TOO_LARGE_TEXT);
    const Cell at = active_cell();
    // The job takes its own copy of the list, so entries added or dropped meanwhile do not change
    // what it pastes.
    return start_bulk_edits(std::string(PASTE_ALL_JOB_NAME),
                            [entries = clips, sheet = active_sheet, at](const book::Book&, const Cancel& cancel) {
                                return stacked_clips(entries, sheet, at.row, at.col, &cancel);
                            });
}

std::optional<std::string> App::fill_drop_interactive(grid::Range source, grid::Range target, std::uint8_t kind,
                                                      std::uint8_t unit) {
    // The direct path makes its own busy and commit checks, because only the job path passes
    // through start_background, which makes them there.
    if (cells_of(target) <= FOREGROUND_CELLS) {
        if (bulk_job) return std::string(JOB_BUSY_TEXT);
        if (!commit_edit(0, 0)) return std::string(FINISH_EDIT_TEXT);
        return fill_drop(source, target, kind, unit);
    }
    if (cells_of(target) > MAX_CELLS) return std::string(TOO_LARGE_TEXT);
    const std::uint32_t sheet = active_sheet;
    const grid::Range at = selection();
    // The custom lists are copied into the job, so the worker does not read the window's lists
    // while they may change.
    return start_bulk_edits(std::string(FILL_JOB_NAME), [sheet, at, source, target, kind, unit, lists = custom_lists](
                                                            const book::Book& copy, const Cancel& cancel) {
        return filled_block(copy, sheet, at, source, target, kind, unit, &cancel, lists);
    });
}

std::optional<std::string> App::fill_direction_interactive(std::uint8_t direction) {
    if (selection_cells() <= FOREGROUND_CELLS) return fill_direction(direction);
    const grid::Range at = selection();
    const std::uint32_t sheet = active_sheet;
    return start_bulk_edits(std::string(DIRECTION_JOB_NAME),
                            [sheet, at, direction](const book::Book& copy, const Cancel& cancel) {
                                return prepare_direction(copy, sheet, at, direction, &cancel);
                            });
}

// Tab-separated text.

book::Result<Prepared> prepare_direction(const book::Book& book, std::uint32_t sheet, grid::Range r,
                                         std::uint8_t direction, const Cancel* cancel) {
    // The codes as decoded here: 0 fills down, 1 right, 2 up and 3 left; any other value acts as
    // 3.
    const bool vertical = direction == 0 || direction == 2;
    const bool forward = direction == 0 || direction == 1;
    Prepared out;
    out.sheet = sheet;
    // Taken before the range may be widened below, so the selection stays as it was made.
    out.anchor = {r.first_row, r.first_col};
    out.cursor = {r.last_row, r.last_col};
    out.in_blocks = true;
    // One line selected takes the line before it as the source.
    if (vertical && r.first_row == r.last_row) {
        // At the sheet's edge there is no line to take from, and the result has no edits.
        // Otherwise the range grows by the source line: row 5 alone, filled down, becomes rows 4
        // to 5 with 4 as the source.
        if (forward ? r.first_row == 0 : r.first_row == LAST_ROW) return out;
        (forward ? r.first_row : r.last_row) += forward ? -1 : 1;
    } else if (!vertical && r.first_col == r.last_col) {
        if (forward ? r.first_col == 0 : r.first_col == LAST_COL) return out;
        (forward ? r.first_col : r.last_col) += forward ? -1 : 1;
    }
    // Tested after the widening, so the source line counts towards the limit.
    if (cells_of(r) > MAX_CELLS) return std::unexpected(std::string(TOO_LARGE_TEXT));
    // Adds one edit holding the source's format and style, with its formula shifted by the
    // distance from source to target.
    const auto push = [&](std::uint32_t row, std::uint32_t col, const Snap& s, std::int64_t dr, std::int64_t dc) {
        out.edits.push_back(Edit{.input = refs::shift_formula(s.input, dr, dc),
                                 .format = s.format,
                                 .style = s.style_or_default(),
                                 .sheet = sheet,
                                 .row = row,
                                 .col = col});
    };
    if (vertical) {
        // The source is the edge the fill starts from: the first row when going down, the last
        // when going up.
        const std::uint32_t src = forward ? r.first_row : r.last_row;
        for (std::uint32_t col = r.first_col; col <= r.last_col; ++col) {
            if (cancel && cancel->requested()) return cancelled();
            // Read once per column and reused for all its rows; the cancel flag is likewise tested
            // once per column.
            const Snap s = cell_image(book, sheet, src, col);
            // The row is widened to a signed type before the subtraction, because filling up gives
            // negative shifts: source 9 and row 7 give -2.
            for (std::uint32_t row = r.first_row; row <= r.last_row; ++row)
                if (row != src) push(row, col, s, std::int64_t{row} - src, 0);
        }
    } else {
        // The same scheme turned on its side: one source cell per row, and the shift runs along
        // the columns.
        const std::uint32_t src = forward ? r.first_col : r.last_col;
        for (std::uint32_t row = r.first_row; row <= r.last_row; ++row) {
            if (cancel && cancel->requested()) return cancelled();
            const Snap s = cell_image(book, sheet, row, src);
            for (std::uint32_t col = r.first_col; col <= r.last_col; ++col)
                if (col != src) push(row, col, s, 0, std::int64_t{col} - src);
        }
    }
    return out;
}

}  // namespace tavrinel_vizaza::app

/*
 * Writes cell edits and style areas into a workbook and records what they changed for undo and
 * redo. App::apply sends edits through apply_in_blocks, which writes rectangles by write_block and
 * leaves single cells and refused blocks to write_one; the before and after images gather in an
 * Applied, and push_step puts them on the undo list. Style steps take another path: write_styles
 * writes areas made of runs, and replay_styles writes them back or again. Both cell writers hold
 * one batch open and end it once, after a failure or cancel too.
 */
#include "tavrinel-vizaza/app/steps.h"

#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/history_budget.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app {

Snap Snap::make(std::string input, std::string format, CellStyle style) {
    Snap s{std::move(input), std::move(format), std::nullopt};
    // Snaps are compared member by member, so a default style stored as a value would differ from
    // none and record a change where nothing changed.
    if (!(style == CellStyle{})) s.style = std::move(style);
    return s;
}

Snap cell_image(const book::Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    return Snap::make(book.input(sheet, row, col), book.format(sheet, row, col),
                      book::cell_style(book, sheet, row, col));
}

namespace {

// Cells one block write covers: a cancel waits for one block at most.
constexpr std::size_t BLOCK_CELLS = 4096;
// Fewer cells than this in a rectangle go a cell at a time: a block's
// before and after reads would cost more than they save.
constexpr std::size_t BLOCK_MIN_CELLS = 2;
// Bits of a block cell's `parts`, sent with the request and read back in `done`: an input with a
// proposed code is sent as 4 + 8 = 12.
constexpr std::uint32_t PART_STYLE = 1, PART_FORMAT = 2, PART_INPUT = 4, PART_TYPED = 8;

// One edit as the single calls write it; true when it stopped the run.
bool write_one(book::Book& book, Edit& e, Applied& out, std::vector<SheetCell>& cells_to_check) {
    Snap before = cell_image(book, e.sheet, e.row, e.col);
    std::optional<std::string> failed;
    const auto fail = [&](const book::Result<>& r) {
        if (!r) failed = r.error();
        return !r;
    };
    // The parts go in the order style, format, input and stop at the first refusal. Leaving the
    // lambda and not the function lets the image after be read in either case, so a style written
    // before a refused format is still recorded.
    const bool stopped = [&] {
        if (e.style && !(*e.style == before.style_or_default()) &&
            fail(book.set_style(e.sheet, e.row, e.col, e.row, e.col, *e.style)))
            return true;
        if (e.format && *e.format != before.format && fail(book.set_format(e.sheet, e.row, e.col, *e.format)))
            return true;
        if (e.input && *e.input != before.input) {
            std::string text = std::move(*e.input);
            std::optional<tavrinel_vizaza::fill::AutoFormat> proposed;
            // A code is proposed when the edit names none and the cell has none at this point, so
            // a format already on the cell is not replaced by a guess from the text.
            if (!e.format && book.format(e.sheet, e.row, e.col).empty()) {
                proposed = tavrinel_vizaza::fill::auto_format(text);
                if (proposed && proposed->input) text = *proposed->input;
            }
            if (fail(book.set_input(e.sheet, e.row, e.col, text))) return true;
            if (!text.empty() && text.front() == '=' && cells_to_check.size() < CELLS_TO_CHECK_LIMIT)
                cells_to_check.push_back({e.sheet, e.row, e.col});
            // The proposed code is set after the input because it depends on what the cell then
            // holds: it is applied to a number and dropped for other values.
            if (proposed && std::holds_alternative<double>(book.value(e.sheet, e.row, e.col)) &&
                fail(book.set_format(e.sheet, e.row, e.col, proposed->code)))
                return true;
        }
        return false;
    }();
    Snap after = cell_image(book, e.sheet, e.row, e.col);
    if (!(before == after)) out.changes.push_back({std::move(before), std::move(after), e.sheet, e.row, e.col});
    if (stopped) out.error = std::move(failed);
    return stopped;
}

// The kernel takes no NUL inside a text; such an edit goes alone, for the single call's refusal.
bool sendable(const Edit& e) {
    const auto clean = [](const std::optional<std::string>& t) { return !t || t->find('\0') == std::string::npos; };
    return clean(e.input) && clean(e.format);
}

// How many edits from `i` on fill a rectangle row by row, at most BLOCK_CELLS,
// and its width.
std::pair<std::size_t, std::size_t> rectangle_at(const std::vector<Edit>& edits, std::size_t i) {
    const Edit& a = edits[i];
    // Rows and columns are compared in 64 bits, so a column near the 32-bit limit plus the width
    // does not wrap round to a small one and match by accident.
    const auto at = [&](std::size_t k, std::uint64_t row, std::uint64_t col) {
        const Edit& e = edits[k];
        return e.sheet == a.sheet && e.row == row && e.col == col && sendable(e);
    };
    // A size of 1 is below BLOCK_MIN_CELLS, which sends the edit to write_one.
    if (!sendable(a)) return {1, 1};
    std::size_t width = 1;
    while (i + width < edits.size() && width < BLOCK_CELLS && at(i + width, a.row, std::uint64_t{a.col} + width))
        ++width;
    std::size_t rows = 1;
    // The first row fixes the width, then whole rows are added. Edits for columns 0 to 2 of rows 0
    // and 1, followed by two cells of row 2, give 6 cells of width 3; the two left over start the
    // next rectangle. A width of 3000 stays at one row, as 6000 would pass the 4096 limit.
    while ((rows + 1) * width <= BLOCK_CELLS && i + (rows + 1) * width <= edits.size()) {
        bool whole = true;
        for (std::size_t c = 0; c < width && whole; ++c)
            whole = at(i + rows * width + c, std::uint64_t{a.row} + rows, std::uint64_t{a.col} + c);
        if (!whole) break;
        ++rows;
    }
    return {rows * width, width};
}

// The style's index in the block's list; a long list is not searched.
std::uint32_t style_index(book::BlockWrite& block, std::vector<CellStyle>& seen, const CellStyle& style) {
    constexpr std::size_t SEARCHED = 64;
    // `seen` and block.styles grow together, so an index in one is valid in the other. The last
    // style is tried first, then the first 64; a style at index 70 that is not the last is
    // appended again, which costs space but still names an equal style.
    if (!seen.empty() && seen.back() == style) return static_cast<std::uint32_t>(seen.size() - 1);
    for (std::size_t k = 0; k < seen.size() && k < SEARCHED; ++k)
        if (seen[k] == style) return static_cast<std::uint32_t>(k);
    seen.push_back(style);
    block.styles.push_back(style.to_ffi());
    return static_cast<std::uint32_t>(seen.size() - 1);
}

// The edits [first, first + count) of one rectangle written by one kernel
// call; false when the kernel refused the block whole.
bool write_block(book::Book& book, std::vector<Edit>& edits, std::size_t first, std::size_t count, std::size_t width,
                 Applied& out, std::vector<SheetCell>& cells_to_check) {
    const Edit& a = edits[first];
    // `count` is a whole number of rows: 6 edits of width 3 starting at row 10 end at row 11.
    book::BlockWrite block{.sheet = a.sheet,
                           .row1 = a.row,
                           .col1 = a.col,
                           .row2 = static_cast<std::uint32_t>(a.row + count / width - 1),
                           .col2 = static_cast<std::uint32_t>(a.col + width - 1)};
    block.cells.resize(count);
    // A rectangle of styles alone is undone by its styles: the cells' inputs
    // are neither read nor kept.
    block.without_inputs = std::all_of(edits.begin() + first, edits.begin() + first + count,
                                       [](const Edit& e) { return e.style && !e.format && !e.input; });
    std::vector<CellStyle> seen;
    // The texts to type in place of the input are kept by cell index, since the formula check
    // after the call needs them again.
    std::vector<std::string> typed(count);
    for (std::size_t k = 0; k < count; ++k) {
        const Edit& e = edits[first + k];
        TavrinelBlockCell& c = block.cells[k];
        c = TavrinelBlockCell{};
        if (e.style) {
            c.parts |= PART_STYLE;
            c.style = style_index(block, seen, *e.style);
        }
        std::string_view code;
        if (e.format) {
            c.parts |= PART_FORMAT;
            code = *e.format;
        }
        if (e.input) {
            c.parts |= PART_INPUT;
            if (!e.format) {
                if (auto proposed = tavrinel_vizaza::fill::auto_format(*e.input)) {
                    c.parts |= PART_TYPED;
                    // The edit's own input is copied, not moved: if the kernel refuses the block,
                    // write_one still has to find it there.
                    typed[k] = proposed->input ? std::move(*proposed->input) : *e.input;
                    c.typed_length = typed[k].size();
                    // The texts lie in one string without separators and are told apart by the
                    // lengths, so the order input, code, typed text must match them: lengths 3, 2
                    // and 4 take 9 bytes. Other cells append input and code alone.
                    block.bytes += *e.input;
                    block.bytes += proposed->code;
                    block.bytes += typed[k];
                    c.input_length = e.input->size();
                    c.code_length = proposed->code.size();
                    continue;
                }
            }
            c.input_length = e.input->size();
            block.bytes += *e.input;
        }
        // A length of 0 stands both for no code and for an empty one; PART_FORMAT tells them
        // apart.
        c.code_length = code.size();
        block.bytes += code;
    }
    auto written = book.write_block(block);
    if (!written) return false;
    // The count reported is held to the block's size because it bounds the indexes into the edits
    // below.
    const std::size_t done = static_cast<std::size_t>(std::min<std::uint64_t>(written->written, count));
    if (done > 0) {
        // Reading back stops at the last row reached: 5 cells done at width 3 from row 10 end in
        // row 11. That row is read to its full width, but the loop takes the 5 cells alone.
        const std::uint32_t last_row = static_cast<std::uint32_t>(a.row + (done - 1) / width);
        // What the cells hold after is read only for the parts written: a
        // style-only edit reads back styles, never the cells' texts (a new
        // code changes a cell's edit text too, so codes read the cells).
        std::uint8_t written_parts = 0;
        for (std::size_t k = 0; k < done; ++k) written_parts |= written->done[k];
        const bool texts = (written_parts & (PART_INPUT | PART_FORMAT)) != 0;
        std::vector<book::CellRead> cells;
        if (texts) cells = book.range_cells(a.sheet, a.row, block.col1, last_row, block.col2);
        std::vector<CellStyle> styles;
        if (written_parts & PART_STYLE) styles = book.range_styles(a.sheet, a.row, block.col1, last_row, block.col2);
        for (std::size_t k = 0; k < done; ++k) {
            Edit& e = edits[first + k];
            const std::uint8_t parts = written->done[k];
            if (parts & PART_INPUT) {
                // The text checked for a formula is the one the kernel reports as used: the typed
                // text if PART_TYPED is done, otherwise the input as given.
                const std::string& text = (parts & PART_TYPED) ? typed[k] : *e.input;
                if (!text.empty() && text.front() == '=' && cells_to_check.size() < CELLS_TO_CHECK_LIMIT)
                    cells_to_check.push_back({e.sheet, e.row, e.col});
            }
            if (parts == 0) continue;
            Snap before = Snap::make(std::move(written->inputs[k]), std::move(written->formats[k]),
                                     std::move(written->styles[k]));
            Snap after;
            if (texts) {
                book::CellRead now = k < cells.size() ? std::move(cells[k]) : book::CellRead{};
                after.input = std::move(now.input);
                after.format = std::move(now.format);
            } else {
                after.input = before.input;
                after.format = before.format;
            }
            // With no style written in the whole block, the old style is carried over without a
            // read. Otherwise a default style read back is left as none, as Snap::make does, so
            // that the comparison below holds.
            if (!(written_parts & PART_STYLE))
                after.style = before.style;
            else if (k < styles.size() && !(styles[k] == CellStyle{}))
                after.style = styles[k];
            if (!(before == after))
                out.changes.push_back(
                    {std::move(before), std::move(after), e.sheet, e.row, e.col, block.without_inputs});
        }
    }
    // A block that stopped part way still returns true with the error set: its cells are written
    // and recorded, so the caller must stop and not write them again one by one.
    if (written->error) out.error = std::move(written->error);
    return true;
}

}  // namespace

Applied apply_to_book(book::Book& book, std::vector<Edit> edits, std::vector<SheetCell>& cells_to_check,
                      const Cancel* cancel, std::atomic<std::uint64_t>* progress) {
    Applied out;
    auto batch = book.batch(cancel ? cancel->token() : nullptr);
    for (Edit& e : edits) {
        // The flag is looked at before an edit starts, so a cancel leaves whole edits behind, and
        // their changes stay in the result.
        if (cancel && cancel->requested()) {
            out.error = std::string(CANCELLED_TEXT);
            break;
        }
        if (progress) progress->fetch_add(1);
        if (write_one(book, e, out, cells_to_check)) break;
    }
    // The batch is ended after a stop as well. A failed recalculation is noted in `recalculated`,
    // but its text does not replace an earlier error, which is the one that ended the run.
    if (auto recalc = batch.end(); !recalc) {
        out.recalculated = false;
        if (!out.error) out.error = recalc.error();
    }
    return out;
}

Applied apply_in_blocks(book::Book& book, std::vector<Edit> edits, std::vector<SheetCell>& cells_to_check,
                        const Cancel* cancel, std::atomic<std::uint64_t>* progress) {
    Applied out;
    auto batch = book.batch(cancel ? cancel->token() : nullptr);
    for (std::size_t i = 0; i < edits.size();) {
        if (cancel && cancel->requested()) {
            out.error = std::string(CANCELLED_TEXT);
            break;
        }
        const auto [count, width] = rectangle_at(edits, i);
        if (count >= BLOCK_MIN_CELLS) {
            // The block is counted before it is written; if it is refused, the count is taken
            // back, as the loop below counts the same cells again.
            if (progress) progress->fetch_add(count);
            if (write_block(book, edits, i, count, width, out, cells_to_check)) {
                if (out.error) break;
                i += count;
                continue;
            }
            // Refused whole: the cells go one by one, each with the single call's own refusal.
            if (progress) progress->fetch_sub(count);
        }
        bool stopped = false;
        // Covers the whole refused block, or one edit when there was no block, and moves `i`
        // itself, so the outer loop goes on behind the last cell written.
        for (std::size_t end = i + (count >= BLOCK_MIN_CELLS ? count : 1); i < end && !stopped; ++i) {
            if (cancel && cancel->requested()) {
                out.error = std::string(CANCELLED_TEXT);
                stopped = true;
                break;
            }
            if (progress) progress->fetch_add(1);
            stopped = write_one(book, edits[i], out, cells_to_check);
        }
        if (stopped) break;
    }
    if (auto recalc = batch.end(); !recalc) {
        out.recalculated = false;
        if (!out.error) out.error = recalc.error();
    }
    return out;
}

namespace {

book::Result<std::uint64_t> write_area(book::Book& book, const step::Restyled& a, bool after) {
    const grid::Range& r = a.range;
    // The same runs serve both directions; the choice of list decides whether their indexes name
    // the old or the new styles.
    return book.write_style_runs(a.sheet, r.first_row, r.first_col, r.last_row, r.last_col, a.runs,
                                 after ? a.after : a.before);
}

book::Result<std::uint64_t> write_area(book::Book& book, const step::Recoded& a, bool after) {
    const grid::Range& r = a.range;
    return book.write_code_runs(a.sheet, r.first_row, r.first_col, r.last_row, r.last_col, a.runs,
                                after ? a.after : a.before);
}

// The areas up to the first refusal written; the rest dropped.
template <class Area>
std::optional<std::string> write_first(book::Book& book, std::vector<Area>& areas) {
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (auto w = write_area(book, areas[i], true); !w) {
            // If the third of five areas is refused, the first two stay, so undo does not write
            // over cells this step left alone.
            areas.resize(i);
            return std::move(w.error());
        }
    }
    return std::nullopt;
}

}  // namespace

void add_run(std::vector<TavrinelStyleRun>& runs, std::uint64_t& changed, std::uint32_t style, std::uint32_t length) {
    // An empty run must not get in: changed_box takes a run's last cell as its start plus length
    // minus 1. Adding 2 and then 4 cells of one style gives a single run of 6.
    if (length == 0) return;
    if (style != TAVRINEL_STYLE_RUN_KEEP) changed += length;
    if (!runs.empty() && runs.back().style == style)
        runs.back().length += length;
    else
        runs.push_back({style, length});
}

std::optional<std::string> write_styles(book::Book& book, step::Styles& step) {
    if (auto failed = write_first(book, step.areas)) {
        // The codes come after the styles and were not reached, so they leave the step too.
        step.codes.clear();
        return failed;
    }
    return write_first(book, step.codes);
}

book::Result<> replay_styles(book::Book& book, const step::Styles& step, bool redo) {
    const std::size_t n = step.areas.size(), m = step.codes.size();
    for (std::size_t k = 0; k < n + m; ++k) {
        // One index runs over the areas and then the codes. With two areas and one code area, undo
        // takes 2, 1, 0: the codes, the second area, the first. The reverse order matters where
        // areas overlap, since the earliest image must be written last.
        const std::size_t i = redo ? k : n + m - 1 - k;
        auto written = i < n ? write_area(book, step.areas[i], redo) : write_area(book, step.codes[i - n], redo);
        if (!written) return std::unexpected(written.error());
    }
    return {};
}

std::optional<ChangedBox> changed_box(const step::Styles& step) {
    std::optional<std::uint32_t> sheet;
    if (!step.areas.empty()) sheet = step.areas.front().sheet;
    if (!sheet && !step.codes.empty()) sheet = step.codes.front().sheet;
    if (!sheet) return std::nullopt;
    std::optional<grid::Range> box;
    const auto take = [&](grid::Range r) {
        if (!box) {
            box = r;
            return;
        }
        box->first_row = std::min(box->first_row, r.first_row);
        box->first_col = std::min(box->first_col, r.first_col);
        box->last_row = std::max(box->last_row, r.last_row);
        box->last_col = std::max(box->last_col, r.last_col);
    };
    const auto area = [&](std::uint32_t on, const grid::Range& range, const std::vector<TavrinelStyleRun>& runs) {
        if (on != *sheet) return;
        const std::uint64_t width = std::uint64_t{range.last_col} - range.first_col + 1;
        std::uint64_t at = 0;
        for (const TavrinelStyleRun& run : runs) {
            // Offsets count cells row by row. In a range from row 5, columns 2 to 4, a run of 4
            // cells from offset 1 ends at offset 4: it covers rows 5 and 6 and takes the full
            // width. A kept run moves the offset but does not widen the box.
            const std::uint64_t first = at, last = at + run.length - 1;
            at += run.length;
            if (run.style == TAVRINEL_STYLE_RUN_KEEP) continue;
            // A run over a row's end reaches both sides of the rectangle.
            const bool one_row = first / width == last / width;
            take({.first_row = range.first_row + static_cast<std::uint32_t>(first / width),
                  .first_col = range.first_col + static_cast<std::uint32_t>(one_row ? first % width : 0),
                  .last_row = range.first_row + static_cast<std::uint32_t>(last / width),
                  .last_col = range.first_col + static_cast<std::uint32_t>(one_row ? last % width : width - 1)});
        }
    };
    for (const step::Restyled& a : step.areas) area(a.sheet, a.range, a.runs);
    for (const step::Recoded& a : step.codes) area(a.sheet, a.range, a.runs);
    if (!box) return std::nullopt;
    return ChangedBox{*sheet, *box};
}

std::uint64_t changed_cells(const step::Styles& step) {
    // A cell that has both its style and its code changed counts twice here.
    std::uint64_t n = 0;
    for (const step::Restyled& a : step.areas) n += a.cells;
    for (const step::Recoded& a : step.codes) n += a.cells;
    return n;
}

Snap App::snapshot(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const {
    return cell_image(book, sheet, row, col);
}

std::optional<std::string> App::apply(std::vector<Edit> edits) {
    // Runs without a cancel flag or progress counter, so it returns after the last edit or the
    // first failure.
    Applied done = apply_in_blocks(book, std::move(edits), cells_to_check, nullptr, nullptr);
    // Recorded even after a failure, so the part that was written can be undone.
    if (!done.changes.empty()) push_step(step::Cells{std::move(done.changes)});
    return done.error;
}

void App::clear_history() {
    undo.clear();
    redo.clear();
    undo_weights.clear();
    redo_weights.clear();
    undo_names.clear();
    redo_names.clear();
    lineage.reset();
    dropped_steps = 0;
}

void App::push_step(Step step) {
    traces.reset();
    ++edit_revision;
    std::string name = pending_step_name ? *pending_step_name : std::string(DEFAULT_STEP_NAME);
    // The step's copies weighed by what the change made them own alone; any
    // other page it made the book copy, the lineage still holds (unless the
    // redo chain it was in goes now).
    const std::vector<book::Kept*> copies = kept_copies(step);
    // The pointers lead into `step`, so the weights must be put right before step_weight reads
    // them and before the step is moved to the undo list.
    for (book::Kept* k : copies)
        if (const auto more = book::retained_apart(*k->copy, book)) k->bytes = weight_plus(k->bytes, *more);
    redo.clear();
    redo_weights.clear();
    redo_names.clear();
    // Has to come after the redo list is cleared, which may free the lineage's copy, and before
    // `lineage` is pointed at this step's last copy.
    if (std::ranges::none_of(copies, [&](const book::Kept* k) { return k->copy == lineage.lock(); })) charge_lineage();
    if (!copies.empty()) lineage = copies.back()->copy;
    undo_weights.push_back(step_weight(step, name));
    undo.push_back(std::move(step));
    undo_names.push_back(std::move(name));
    // The limits are applied once the step, its weight and its name are all in place, so the new
    // step counts towards them.
    enforce_history_limits();
    dirty = true;
}

book::Result<> step::Hidden::undo(book::Book& book) const {
    if (rows) return book.set_hidden_rows(sheet, first, last, was_hidden);
    // Columns are first shown as a whole and then hidden one by one: for columns 2 to 5 with 3
    // hidden before, all four appear and 3 goes again. The other order would show it. A refusal
    // part way leaves the lines handled so far as they are.
    if (auto r = book.set_hidden(sheet, false, first, last, false); !r) return r;
    for (std::uint32_t line : was_hidden)
        if (auto r = book.set_hidden(sheet, false, line, line, true); !r) return r;
    return {};
}

book::Result<> step::Hidden::redo(book::Book& book) const {
    if (now_hidden) return book.set_hidden_rows(sheet, first, last, *now_hidden);
    return book.set_hidden(sheet, rows, first, last, hide);
}

}  // namespace tavrinel_vizaza::app

#include "tavrinel-vizaza/app/steps.h"

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/history_budget.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app {

Snap Snap::make(std::string input, std::string format, CellStyle style) {
    Snap s{std::move(input), std::move(format), std::nullopt};
    if (!(style == CellStyle{})) s.style = std::move(style);
    return s;
}

Snap cell_image(const book::Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    return Snap::make(book.input(sheet, row, col), book.format(sheet, row, col),
                      book::cell_style(book, sheet, row, col));
}

Applied apply_to_book(book::Book& book, std::vector<Edit> edits, std::vector<SheetCell>& cells_to_check,
                      const Cancel* cancel, std::atomic<std::uint64_t>* progress) {
    Applied out;
    auto batch = book.batch(cancel ? cancel->token() : nullptr);
    for (Edit& e : edits) {
        if (cancel && cancel->requested()) {
            out.error = std::string(CANCELLED_TEXT);
            break;
        }
        if (progress) progress->fetch_add(1);
        Snap before = cell_image(book, e.sheet, e.row, e.col);
        std::optional<std::string> failed;
        const auto fail = [&](const book::Result<>& r) {
            if (!r) failed = r.error();
            return !r;
        };
        const bool stopped = [&] {
            if (e.style && !(*e.style == before.style_or_default()) &&
                fail(book.set_style(e.sheet, e.row, e.col, e.row, e.col, *e.style)))
                return true;
            if (e.format && *e.format != before.format && fail(book.set_format(e.sheet, e.row, e.col, *e.format)))
                return true;
            if (e.input && *e.input != before.input) {
                std::string text = std::move(*e.input);
                std::optional<tavrinel_vizaza::fill::AutoFormat> proposed;
                if (!e.format && book.format(e.sheet, e.row, e.col).empty()) {
                    proposed = tavrinel_vizaza::fill::auto_format(text);
                    if (proposed && proposed->input) text = *proposed->input;
                }
                if (fail(book.set_input(e.sheet, e.row, e.col, text))) return true;
                if (!text.empty() && text.front() == '=' && cells_to_check.size() < CELLS_TO_CHECK_LIMIT)
                    cells_to_check.push_back({e.sheet, e.row, e.col});
                if (proposed && std::holds_alternative<double>(book.value(e.sheet, e.row, e.col)) &&
                    fail(book.set_format(e.sheet, e.row, e.col, proposed->code)))
                    return true;
            }
            return false;
        }();
        Snap after = cell_image(book, e.sheet, e.row, e.col);
        if (!(before == after)) out.changes.push_back({std::move(before), std::move(after), e.sheet, e.row, e.col});
        if (stopped) {
            out.error = std::move(failed);
            break;
        }
    }
    if (auto recalc = batch.end(); !recalc) {
        out.recalculated = false;
        if (!out.error) out.error = recalc.error();
    }
    return out;
}

Snap App::snapshot(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const {
    return cell_image(book, sheet, row, col);
}

std::optional<std::string> App::apply(std::vector<Edit> edits) {
    Applied done = apply_to_book(book, std::move(edits), cells_to_check, nullptr, nullptr);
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
    dropped_steps = 0;
}

void App::push_step(Step step) {
    traces.reset();
    ++edit_revision;
    std::string name = pending_step_name ? *pending_step_name : std::string(DEFAULT_STEP_NAME);
    undo_weights.push_back(step_weight(step, name));
    undo.push_back(std::move(step));
    redo.clear();
    redo_weights.clear();
    redo_names.clear();
    undo_names.push_back(std::move(name));
    enforce_history_limits();
    dirty = true;
}

book::Result<> step::Hidden::undo(book::Book& book) const {
    if (rows) return book.set_hidden_rows(sheet, first, last, was_hidden);
    if (auto r = book.set_hidden(sheet, false, first, last, false); !r) return r;
    for (std::uint32_t line : was_hidden)
        if (auto r = book.set_hidden(sheet, false, line, line, true); !r) return r;
    return {};
}

}  // namespace tavrinel_vizaza::app

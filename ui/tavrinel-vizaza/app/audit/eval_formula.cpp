/*
 * Computes parts of a formula and puts the values in their place, for the evaluation dialog and
 * for the cell editor. Both go through eval_piece, which writes the piece into a spare cell, reads
 * the result as formula text and restores the book. The dialog repeats this on its own copy of the
 * formula until no step is left, the whole is computed or an error appears. The editor does it
 * once, for the selection or everything after the "=".
 */
#include "tavrinel-vizaza/app/audit/eval_formula.h"

#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/model/auditing.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app {

namespace {

// The byte offset of character `chars` (the end for one past it).
std::size_t byte_of(std::string_view s, std::size_t chars) {
    // Skips UTF-8 continuation bytes, so one character into "Я1" is byte 2.
    std::size_t p = 0;
    for (; p < s.size() && chars > 0; --chars) {
        ++p;
        while (p < s.size() && (static_cast<unsigned char>(s[p]) & 0xC0) == 0x80) ++p;
    }
    return p;
}

std::size_t chars_of(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Quotes inside the text are doubled, as a formula needs: a"b becomes "a""b".
std::string string_literal(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

}  // namespace

std::expected<std::string, std::string> App::eval_piece(std::uint32_t sheet, std::string_view piece) {
    const auto copy = book.snapshot();
    if (!copy) return std::unexpected(std::string(eval_formula::NO_SNAPSHOT_TEXT));
    // Taken before the write, so that restore_to gets the generation the book had.
    const std::uint64_t generation = book.generation();
    std::expected<std::string, std::string> out;
    const auto written =
        book.set_input(sheet, eval_formula::SPARE_ROW, eval_formula::SPARE_COL, "=" + std::string(piece));
    if (!written) {
        out = std::unexpected(written.error());
    } else {
        const auto [row, col] = std::pair{eval_formula::SPARE_ROW, eval_formula::SPARE_COL};
        const book::CellValue value = book.value(sheet, row, col);
        if (const double* number = std::get_if<double>(&value)) {
            out = fill::number_input(*number);
        } else if (std::holds_alternative<book::TextValue>(value)) {
            out = string_literal(book.text(sheet, row, col));
        } else if (const bool* logical = std::get_if<bool>(&value)) {
            out = std::string(*logical ? "ИСТИНА" : "ЛОЖЬ");
        } else if (std::holds_alternative<book::ErrorValue>(value)) {
            out = book.text(sheet, row, col);
        } else {
            // Any other value, such as that of an empty cell, stands as 0 in the formula.
            out = std::string("0");
        }
    }
    // The spare cell and everything it recalculated go back as they were.
    book.invalidate();
    // Runs even when the write was refused. A restore error with a text replaces the computed
    // result.
    if (const auto restored = book.restore_to(*copy, generation); !restored && !restored.error().empty())
        return std::unexpected(restored.error());
    return out;
}

std::expected<void, std::string> App::open_eval_dialog() {
    commit_edit(0, 0);
    const Cell at = active_cell();
    const std::string input = book.input(active_sheet, at.row, at.col);
    if (!input.starts_with('=')) return std::unexpected(std::string(eval_formula::NO_FORMULA_TEXT));
    eval_formula::EvalDialog d;
    d.formula = input.substr(1);
    // Step offsets are bytes in the formula without its "=".
    d.step = eval_formula::next_step(d.formula);
    d.row = at.row;
    d.col = at.col;
    // Later steps compute on this sheet even if another has become active.
    d.sheet = active_sheet;
    eval_dialog = std::move(d);
    return {};
}

std::expected<void, std::string> App::eval_step() {
    if (!eval_dialog) return {};
    auto& d = *eval_dialog;
    // A step after the end starts over: it goes back to the formula's cell and opens the dialog
    // anew.
    if (d.finished) {
        if (d.sheet != active_sheet && d.sheet < book.sheet_count()) switch_sheet(d.sheet);
        cursor = anchor = {d.row, d.col};
        return open_eval_dialog();
    }
    if (!d.step) {
        d.finished = true;
        return {};
    }
    const auto [from, to] = *d.step;
    auto value = eval_piece(d.sheet, std::string_view(d.formula).substr(from, to - from));
    if (!value) return std::unexpected(value.error());
    // `eval_piece` may not drop the dialog, but the reference is taken again.
    auto& e = *eval_dialog;
    const bool whole = from == 0 && to == e.formula.size();
    // An error ends the evaluation and replaces the whole formula. Text cannot be mistaken for
    // one, as it comes back starting with a quote.
    if (whole || value->starts_with('#')) {
        e.formula = std::move(*value);
        e.last = std::pair{std::size_t{0}, e.formula.size()};
        e.step.reset();
        e.finished = true;
        return {};
    }
    e.formula.replace(from, to - from, *value);
    // If the step covers bytes 0 to 2 of A1+5 and A1 is 10, the formula becomes 10+5 and the last
    // value spans 0 to 2.
    e.last = std::pair{from, from + value->size()};
    e.step = eval_formula::next_step(e.formula);
    e.finished = !e.step.has_value();
    return {};
}

// Returns a message to show, or nothing when the value went in or there was nothing to compute.
std::optional<std::string> App::eval_in_editor() {
    if (!cell_editor) return std::nullopt;
    const edit::Editor& e = *cell_editor;
    if (e.text.empty() || e.text.front() != '=') return std::string(eval_formula::F9_NEEDS_FORMULA_TEXT);
    std::size_t from = 1, to = e.length();
    if (e.anchor && *e.anchor != e.caret) {
        // Positions count characters. The lower bound of 1 keeps the "=" out even when it is
        // selected.
        from = std::max<std::size_t>(std::min(*e.anchor, e.caret), 1);
        to = std::max(*e.anchor, e.caret);
    }
    if (to <= from) return std::nullopt;
    const std::size_t b0 = byte_of(e.text, from), b1 = byte_of(e.text, to);
    const std::string piece(eval_formula::trim_space(std::string_view(e.text).substr(b0, b1 - b0)));
    if (piece.empty()) return std::nullopt;
    const std::uint32_t sheet = e.cell.sheet;
    auto value = eval_piece(sheet, piece);
    if (!value) return value.error();
    if (!cell_editor) return std::nullopt;
    edit::Editor& now = *cell_editor;
    now.text = now.text.substr(0, b0) + *value + now.text.substr(b1);
    // With A1 selected in =A1+5 and a value of 10, the text becomes =10+5 and the caret lands at
    // 3, just after the value.
    now.caret = chars_of(now.text.substr(0, b0)) + chars_of(*value);
    now.anchor.reset();
    return std::nullopt;
}

}  // namespace tavrinel_vizaza::app

// Goal seek: the input cell is tried by the secant search until the formula
// cell reaches the target; the best try stays, as one whole-workbook step.
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/model/goal_seek.h"
#include "tavrinel-vizaza/model/refs.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app {

namespace {

bool is_formula(std::string_view input) {
    return !input.empty() && input.front() == '=';
}

}  // namespace

// The decimals left from 11 digits once the whole part is counted: 1234.5 has 4 whole digits and
// gets 7, 0.5 counts as one digit and gets 10, and anything of 11 whole digits or more gets 0.
// Values that are not finite get 10.
std::uint16_t goal_seek_places(double value) {
    if (!std::isfinite(value)) return 10;
    double whole = std::floor(std::fabs(value));
    int digits = 1;
    while (whole >= 10) whole = std::floor(whole / 10), ++digits;
    return static_cast<std::uint16_t>(std::max(0, 11 - digits));
}

// Opens the dialog with the active cell's address already in the formula field; rows count from 0
// here and from 1 in the address, hence the + 1.
void App::open_goal_seek() {
    commit_edit(0, 0);
    const Cell at = active_cell();
    GoalSeekDialog d;
    d.formula = filled_field(grid::col_name(at.col) + std::to_string(at.row + 1));
    d.focus = 1;
    goal_seek_dialog = std::move(d);
}

// Every check runs before the book is touched, so a bad field returns its message and changes
// nothing. A search that misses the target is not an error: the outcome carries its best input and
// a flag saying whether the target was met.
std::expected<GoalSeekOutcome, std::string> App::run_goal_seek(std::string_view formula_text,
                                                               std::string_view target_text,
                                                               std::string_view input_text) {
    const auto formula = refs::parse_ref(formula_text);
    if (!formula) return std::unexpected(std::string("«Установить в ячейке» — не адрес ячейки"));
    const auto input = refs::parse_ref(input_text);
    if (!input) return std::unexpected(std::string("«Изменяя значение ячейки» — не адрес ячейки"));
    const auto target = fill::parse_number(tavrinel_unicode::props::trim_white_space(target_text));
    if (!target) return std::unexpected(std::string("«Значение» должно быть числом"));
    const std::uint32_t sheet = active_sheet;
    // Together with the next check this also rules out naming one cell as both goal and input, as
    // it cannot both hold a formula and not hold one.
    if (!is_formula(book.input(sheet, formula->row, formula->col)))
        return std::unexpected(std::string("Ячейка цели должна содержать формулу"));
    if (is_formula(book.input(sheet, input->row, input->col)))
        return std::unexpected(std::string("Изменяемая ячейка должна содержать значение, а не формулу"));
    // An empty input cell is accepted and searched from 0; text and other values that are not
    // numbers are refused.
    const book::CellValue start = book.value(sheet, input->row, input->col);
    if (!std::holds_alternative<double>(start) && !std::holds_alternative<book::EmptyValue>(start))
        return std::unexpected(std::string("Изменяемая ячейка должна содержать число"));
    const double x0 = std::holds_alternative<double>(start) ? std::get<double>(start) : 0.0;
    // The search's tries compute the chain to the target alone; the last
    // write is typed, so the book ends recalculated as a whole.
    auto residual = [&](double x) {
        // Each try goes through the same number text as the final write, so the search sees the
        // value the cell will really hold.
        const std::string text = fill::number_input(x);
        std::optional<book::CellValue> v =
            book.chain_trial(sheet, input->row, input->col, text, formula->row, formula->col);
        // Without a chain result the try is written into the book and the formula cell read back;
        // this is why the search has to run inside the whole-workbook step.
        if (!v) {
            if (!book.set_input(sheet, input->row, input->col, text)) return std::numeric_limits<double>::quiet_NaN();
            v = book.value(sheet, formula->row, formula->col);
        }
        // A formula result that is not a number gives NaN, which tells the search that this input
        // has no usable distance to the target.
        const double* d = std::get_if<double>(&*v);
        return d ? *d - *target : std::numeric_limits<double>::quiet_NaN();
    };
    // Declared outside the step so that the result outlives the lambda and can be returned after
    // it.
    goal_seek::Found found;
    std::optional<std::vector<std::uint32_t>> rows;
    if (auto failed = whole_book_step(
            [&]() -> book::Result<> {
                // The search comes first and the best input is stored after it, because the last
                // try need not be the best one and may have left its own number in the cell.
                found = goal_seek::search(x0, residual);
                // Typed, which keeps the last try's values where it was this number.
                if (auto stored = book.set_input_rows(sheet, input->row, input->col, fill::number_input(found.x)))
                    rows = std::move(*stored);
                return {};
            },
            &rows))
        return std::unexpected(std::move(*failed));
    // The shown text is read after the step has ended, so it matches the stored input.
    return GoalSeekOutcome{found.x, found.found, book.text(sheet, formula->row, formula->col)};
}

}  // namespace tavrinel_vizaza::app

// The data table: each result cell is its formula computed with the table's
// edge values put into the input cells, written as a constant; the input
// cells get their contents back. One whole-workbook step.
#include <algorithm>

#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/data_tools.h"
#include "tavrinel-vizaza/model/refs.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app {

namespace {

// Every result is one substitution and recalculation on the window thread;
// the window's other whole-range operations stop at the same count.
constexpr std::uint64_t DATA_TABLE_CELLS = MAX_CELLS;

// Fills a what-if table by typing its edge values into one or two input cells and reading the
// formulas back. open_data_table widens the selection over merged cells and stores it in the
// dialog record; run_data_table checks the two addresses, takes the list of items from
// data_table::plan and works inside whole_book_step. There the order is fixed: substitute and read
// for every item, restore the input cells, then write the results.
bool intersects(const grid::Range& a, const grid::Range& b) {
    return a.first_row <= b.last_row && b.first_row <= a.last_row && a.first_col <= b.last_col &&
           b.first_col <= a.last_col;
}

bool inside(const grid::Range& r, std::uint32_t row, std::uint32_t col) {
    return r.first_row <= row && row <= r.last_row && r.first_col <= col && col <= r.last_col;
}

// Both ends are inclusive, hence the + 1. The product is 64-bit because 100,000 by 100,000 cells
// make 10,000,000,000, more than 32 bits hold.
std::uint64_t cells_in(const grid::Range& r) {
    return std::uint64_t{r.last_row - r.first_row + 1} * std::uint64_t{r.last_col - r.first_col + 1};
}

// There are three outcomes: an error text, an empty optional for a blank field (that input is not
// used), or the cell's position. An input cell inside the table is refused because the table's own
// cells supply the edge values and receive the results.
std::expected<std::optional<refs::CellPos>, std::string> table_input(const grid::Range& table, std::string_view text,
                                                                     std::string_view label) {
    text = tavrinel_unicode::props::trim_white_space(text);
    if (text.empty()) return std::nullopt;
    const auto at = refs::parse_ref(text);
    if (!at) return std::unexpected("«" + std::string(label) + "» — не адрес ячейки");
    if (inside(table, at->row, at->col))
        return std::unexpected(std::string("Ячейка ввода должна быть вне таблицы данных"));
    return at;
}

bool is_formula(std::string_view input) {
    return !input.empty() && input.front() == '=';
}

// What a cell's value is typed back as: a number as input text, anything
// else as the cell shows it.
std::string value_input(const book::Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                        bool shown_for_texts) {
    const book::CellValue v = book.value(sheet, row, col);
    if (const double* d = std::get_if<double>(&v)) return fill::number_input(*d);
    if (std::holds_alternative<book::EmptyValue>(v)) return {};
    // Edge values pass false and go on as the cell's own input. Results pass true, since the own
    // input of a result's source cell is the formula itself.
    return shown_for_texts ? book.text(sheet, row, col) : book.input(sheet, row, col);
}

}  // namespace

std::optional<std::string> App::open_data_table() {
    commit_edit(0, 0);
    grid::Range r = selection();
    // The merge list can be shorter than the list of sheets; a sheet without an entry counts as
    // having no merges.
    const auto& sheet_merges = active_sheet < merges.size() ? merges[active_sheet] : std::vector<grid::Range>{};
    // Passes repeat until one changes nothing, because growing over one merge can reach another.
    // A1:B2 with merges C2:C5 and B2:C2, in that order, grows to A1:C2 in the first pass and to
    // A1:C5 in the second.
    for (bool grew = true; grew;) {
        grew = false;
        for (const grid::Range& m : sheet_merges) {
            if (!intersects(r, m)) continue;
            const grid::Range wider{std::min(r.first_row, m.first_row), std::min(r.first_col, m.first_col),
                                    std::max(r.last_row, m.last_row), std::max(r.last_col, m.last_col)};
            // Only a real change asks for another pass; a merge already inside the range would
            // otherwise keep the loop running forever.
            if (!(wider == r)) r = wider, grew = true;
        }
    }
    // At least two rows and two columns are needed: an edge and one result cell.
    if (r.last_row <= r.first_row || r.last_col <= r.first_col) return std::string(data_table::SIZE_ERROR);
    if (cells_in(r) > DATA_TABLE_CELLS) return std::string(TOO_LARGE_TEXT);
    data_table_dialog = DataTableDialog{{}, {}, 0, r};
    return std::nullopt;
}

// Returns the number of results written. The checks on addresses, size, plan and formulas come
// before the step begins, so a refusal there changes nothing.
std::expected<std::size_t, std::string> App::run_data_table(const grid::Range& table, std::string_view row_text,
                                                            std::string_view col_text) {
    const auto row_input = table_input(table, row_text, "по строкам");
    if (!row_input) return std::unexpected(row_input.error());
    const auto col_input = table_input(table, col_text, "по столбцам");
    if (!col_input) return std::unexpected(col_input.error());
    if (cells_in(table) > DATA_TABLE_CELLS) return std::unexpected(std::string(TOO_LARGE_TEXT));
    const auto plan = data_table::plan(table, row_input->has_value(), col_input->has_value());
    if (!plan) return std::unexpected(plan.error());
    const std::uint32_t sheet = active_sheet;
    auto has_formula = [&](const data_table::Item& item) {
        return is_formula(book.input(sheet, item.formula.row, item.formula.col));
    };
    if (std::ranges::none_of(*plan, has_formula))
        return std::unexpected(std::string("На краю таблицы нет формул: в первой строке, первом столбце или углу"));
    std::size_t written = 0;
    auto failed = whole_book_step([&]() -> book::Result<> {
        // The input cells are remembered as typed, so a formula in one of them comes back as a
        // formula and not as its value.
        std::vector<std::pair<refs::CellPos, std::string>> inputs;
        for (const auto& used : {*row_input, *col_input})
            if (used) inputs.emplace_back(*used, book.input(sheet, used->row, used->col));
        std::vector<std::pair<data_table::Cell, std::string>> results;
        std::optional<std::string> refusal;
        for (const data_table::Item& item : *plan) {
            if (!has_formula(item)) continue;
            // Does nothing when this input is unused or the item has no value for it. A refusal is
            // only remembered here; leaving at once would skip the restoring of the input cells.
            auto put = [&](const std::optional<refs::CellPos>& into, const std::optional<data_table::Cell>& from) {
                if (!into || !from) return;
                const std::string text = value_input(book, sheet, from->row, from->col, false);
                if (auto done = book.set_input(sheet, into->row, into->col, text); !done) refusal = done.error();
            };
            put(*row_input, item.row_value);
            put(*col_input, item.col_value);
            // The result waits in memory, because writing it now could change what the formula of
            // a later item reads.
            results.emplace_back(item.result, value_input(book, sheet, item.formula.row, item.formula.col, true));
        }
        // Comes before the refusal test, so the input cells are restored on both paths.
        for (const auto& [at, text] : inputs) (void)book.set_input(sheet, at.row, at.col, text);
        if (refusal) return std::unexpected(std::move(*refusal));
        // A refused result ends the run with the results before it taken
        // back, so a failed run leaves the workbook as it was.
        std::vector<std::string> before;
        for (const auto& [at, text] : results) {
            before.push_back(book.input(sheet, at.row, at.col));
            if (auto done = book.set_input(sheet, at.row, at.col, text); !done) {
                // The refused cell's old input is already in before, so only the first written
                // entries are put back: a refusal at the third result restores the first two.
                for (std::size_t i = 0; i < written; ++i)
                    (void)book.set_input(sheet, results[i].first.row, results[i].first.col, before[i]);
                written = 0;
                return std::unexpected(done.error());
            }
            ++written;
        }
        return {};
    });
    if (failed) return std::unexpected(std::move(*failed));
    return written;
}

}  // namespace tavrinel_vizaza::app

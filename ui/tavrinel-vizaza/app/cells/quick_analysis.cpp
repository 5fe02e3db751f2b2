// Totals over a selection (AutoSum and the quick-analysis pop-up's totals)
// and the pop-up's opening and items.
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/cells/tables.h"

namespace tavrinel_vizaza::app {

namespace {

// An empty cell or a text fails this test, so the scans in total stop at the first one they meet.
bool number_at(const book::Book& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    return std::holds_alternative<double>(book.value(sheet, row, col));
}

// Rows count from zero inside and from one in a formula. The row is widened to 64 bits before 1 is
// added, so the largest 32-bit value cannot wrap to 0.
std::string absolute(std::uint32_t row, std::uint32_t col) {
    return "$" + grid::col_name(col) + "$" + std::to_string(std::uint64_t{row} + 1);
}

}  // namespace

std::string totals_formula(std::string_view function, std::uint32_t first_row, std::uint32_t first_col,
                           std::uint32_t last_row, std::uint32_t last_col) {
    return "=" + std::string(function) + "(" + grid::cell_name(first_row, first_col) + ":" +
           grid::cell_name(last_row, last_col) + ")";
}

// An empty result means there is no error to show, which is also what a refused commit gives. A
// single cell gets a formula typed into its editor, while a larger selection gets finished
// formulas through apply.
std::optional<std::string> App::total(std::string_view function) {
    if (!commit_edit(0, 0)) return {};
    const grid::Range s = selection();
    const std::uint32_t r0 = s.first_row, r1 = s.last_row, c0 = s.first_col, c1 = s.last_col;
    const std::uint32_t sheet = active_sheet;
    if (r0 == r1 && c0 == c1) {
        // The run of numbers touching the cell from above is measured first, then the one to its
        // left. With the cell in row 5 and numbers in rows 2 to 4, top walks from 5 to 2 and the
        // formula covers rows 2 to 4.
        std::uint32_t top = r0;
        while (top > 0 && number_at(book, sheet, top - 1, c0)) --top;
        std::uint32_t left = c0;
        while (left > 0 && number_at(book, sheet, r0, left - 1)) --left;
        std::string text;
        // Numbers above win over numbers to the left. With neither, the formula is left open after
        // its bracket for the user to supply the range.
        if (top < r0)
            text = totals_formula(function, top, c0, r0 - 1, c0);
        else if (left < c0)
            text = totals_formula(function, r0, left, r0, c0 - 1);
        else
            text = "=" + std::string(function) + "(";
        cell_editor.reset();
        type_into_cell(text);
        return {};
    }
    // The input is tested, not the value, so a formula counts as filled whatever its result is.
    const auto empty = [&](std::uint32_t row, std::uint32_t col) { return book.input(sheet, row, col).empty(); };
    // An edge can take the totals only if another row or column is left to sum, so a one-row
    // selection never offers its own row. The loops below clear the flag at the first filled cell.
    bool bottom_empty = r1 > r0, right_empty = c1 > c0;
    for (std::uint32_t c = c0; bottom_empty && c <= c1; ++c) bottom_empty = empty(r1, c);
    for (std::uint32_t r = r0; right_empty && r <= r1; ++r) right_empty = empty(r, c1);
    std::vector<Edit> edits;
    const auto put = [&](std::uint32_t row, std::uint32_t col, std::string formula) {
        edits.push_back(Edit{.input = std::move(formula), .sheet = sheet, .row = row, .col = col});
    };
    if (bottom_empty || right_empty) {
        // When both edges are empty, the column totals stop short of the last column and the row
        // totals short of the last row. In a block of 3 by 3 from (0,0), they fill (2,0), (2,1),
        // (0,2) and (1,2), and the corner (2,2) then sums (0,2) to (1,2).
        if (bottom_empty)
            for (std::uint32_t c = c0; c <= (right_empty ? c1 - 1 : c1); ++c)
                put(r1, c, totals_formula(function, r0, c, r1 - 1, c));
        if (right_empty)
            for (std::uint32_t r = r0; r <= (bottom_empty ? r1 - 1 : r1); ++r)
                put(r, c1, totals_formula(function, r, c0, r, c1 - 1));
        if (bottom_empty && right_empty) put(r1, c1, totals_formula(function, r0, c1, r1 - 1, c1));
        return apply(std::move(edits));
    }
    // A single row with a filled edge gets one total to its right; the bound is checked before c1
    // + 1 is used as a column.
    if (r0 == r1) {
        if (c1 >= LAST_COL) return std::string(NO_ROOM_RIGHT_TEXT);
        put(r0, c1 + 1, totals_formula(function, r0, c0, r0, c1));
        if (auto error = apply(std::move(edits))) return error;
        // The selection moves only once apply has succeeded, so a refused change leaves it where
        // it was.
        anchor = cursor = {r0, c1 + 1};
        return {};
    }
    if (r1 >= LAST_ROW) return std::string(NO_ROOM_BELOW_TEXT);
    // Every column gets its own total in the row below the block, which then takes the cursor at
    // its first cell.
    for (std::uint32_t c = c0; c <= c1; ++c) put(r1 + 1, c, totals_formula(function, r0, c, r1, c));
    if (auto error = apply(std::move(edits))) return error;
    anchor = cursor = {r1 + 1, c0};
    return {};
}

std::optional<std::string> App::open_quick_analysis() {
    commit_edit(0, 0);
    const grid::Range area = selection();
    if (area.first_row == area.last_row && area.first_col == area.last_col) return std::string(SELECT_DATA_TEXT);
    // The pop-up hangs on the last cell of the selection, or on a fixed box when that cell has no
    // rectangle to give.
    popup_anchor = cell_rect(area.last_row, area.last_col).value_or(Box{200, 200, 1, 1});
    open_popup = QUICK_ANALYSIS_POPUP;
    return {};
}

// Tab 0 holds formatting, tab 1 totals and tab 2 tables. A tab or item outside the known ones does
// nothing and reports no error.
std::optional<std::string> App::run_quick(std::uint8_t tab, std::uint8_t item) {
    static constexpr std::string_view FUNCTIONS[] = {"СУММ", "СРЗНАЧ", "СЧЁТ"};
    // The formatting tiles are the conditional-format menu's entries.
    static constexpr cond::CondMenu FORMATTING[] = {
        {cond::TAG_DATA_BAR, 0},   {cond::TAG_COLOR_SCALE, 0},     {cond::TAG_OPEN_DIALOG, cond::SUB_GREATER},
        {cond::TAG_DUPLICATES, 0}, {cond::TAG_CLEAR_SELECTION, 0},
    };
    if (tab == 0 && item < std::size(FORMATTING)) return run_cond_menu(FORMATTING[item].tag, FORMATTING[item].payload);
    if (tab == 1 && item <= 2) return total(FUNCTIONS[item]);
    // The tables tab's one tile; a made table needs no notice, the grid shows it.
    if (tab == 2) {
        if (item != 0) return {};
        auto made = format_as_table(DEFAULT_TABLE_STYLE);
        if (!made) return std::move(made.error());
        return {};
    }
    // Items 3 and 4 of the totals tab are what passes here: each column's share of the whole block
    // and the running total.
    if (tab != 1 || item > 4) return {};
    const grid::Range a = selection();
    // Both items write into the row below the selection, so that row has to exist.
    if (a.last_row >= LAST_ROW) return std::string(NO_ROOM_BELOW_TEXT);
    const std::string whole = absolute(a.first_row, a.first_col) + ":" + absolute(a.last_row, a.last_col);
    std::vector<Edit> edits;
    for (std::uint32_t c = a.first_col; c <= a.last_col; ++c) {
        const std::string bottom = grid::cell_name(a.last_row, c);
        Edit e{.sheet = active_sheet, .row = a.last_row + 1, .col = c};
        if (item == 3) {
            // The divisor has fixed corners and is the same in every column. For A1:B3 the cell A4
            // gets СУММ(A1:A3) over СУММ($A$1:$B$3), shown as a percentage.
            e.input = "=СУММ(" + grid::cell_name(a.first_row, c) + ":" + bottom + ")/СУММ(" + whole + ")";
            e.format = "0%";
        } else {
            // The start is fixed and the end moves with the column, so the total runs on: for
            // A1:B3 the cell A4 sums $A$1:A3 and B4 sums $A$1:B3.
            e.input = "=СУММ(" + absolute(a.first_row, a.first_col) + ":" + bottom + ")";
        }
        edits.push_back(std::move(e));
    }
    return apply(std::move(edits));
}

}  // namespace tavrinel_vizaza::app

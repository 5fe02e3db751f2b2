// Subtotal rows under every run of equal keys of the block round the active
// cell, a grand total below them, and their removal: one undo step.
#include <algorithm>
#include <string>
#include <vector>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/bridge/subtotals.h"

namespace tavrinel_vizaza::app {

namespace {

// Builds and removes total rows in a block whose first row is its header. open_subtotals finds the
// block and proposes the columns to total; apply_subtotals deletes old totals if asked, splits the
// rows into runs by key text, inserts all the new rows and then fills them in. Copies of the book
// taken before and after become one undo step, and the first copy also serves to roll back a
// failure. An old total row is recognised only by the function's name in any of its inputs within
// the block, so a row where the user typed that function counts as one too.
bool subtotal_row(const book::Book& book, std::uint32_t sheet, std::uint32_t row, const grid::Range& region) {
    for (std::uint32_t col = region.first_col; col <= region.last_col; ++col)
        if (tavrinel_unicode::casing::to_upper_utf8(book.input(sheet, row, col)).find(SUBTOTAL_FUNCTION) !=
            std::string::npos)
            return true;
    return false;
}

std::string subtotal_formula(std::uint32_t code, std::uint32_t col, std::uint32_t first, std::uint32_t last) {
    const std::string c = grid::col_name(col);
    // The constant has to end with the opening bracket, as only the code and the closing one are
    // added. Rows go from zero-based to one-based: column 2, rows 1 to 3 give the range C2:C4.
    return "=" + std::string(SUBTOTAL_FUNCTION) + std::to_string(code) + ";" + c + std::to_string(first + 1) + ":" + c +
           std::to_string(last + 1) + ")";
}

}  // namespace

std::optional<std::string> App::open_subtotals() {
    commit_edit(0, 0);
    const Cell at = active_cell();
    const auto region = current_region(at.row, at.col);
    if (!region) return std::string(SELECT_TABLE_TEXT);
    // The first row is the header, so a one-row block has nothing to total.
    if (region->first_row == region->last_row) return std::string(NEED_DATA_ROW_TEXT);
    SubtotalsDialog d;
    d.region = *region;
    // Preselects the columns whose first data row holds a number. The block's first column is
    // never preselected.
    for (std::uint32_t col = region->first_col; col <= region->last_col; ++col)
        d.checks.push_back(col != region->first_col &&
                           std::holds_alternative<double>(book.value(active_sheet, region->first_row + 1, col)));
    subtotals_dialog = std::move(d);
    return {};
}

std::expected<std::uint32_t, std::string> App::apply_subtotals(const SubtotalsDialog& d, bool remove_only) {
    std::vector<std::uint32_t> columns;
    for (std::size_t i = 0; i < d.checks.size(); ++i)
        if (d.checks[i]) columns.push_back(d.region.first_col + static_cast<std::uint32_t>(i));
    if (columns.empty() && !remove_only) return std::unexpected(std::string(MARK_TOTAL_COLUMNS_TEXT));
    commit_edit(0, 0);
    // Taken after the edit is committed and before any change, so undoing the totals doesn't also
    // undo the typing.
    auto before = book::keep(book);
    if (!before) return std::unexpected(std::string(NO_COPY_TEXT));
    const std::uint32_t sheet = active_sheet;
    grid::Range region = d.region;
    // The key is an offset into the block and is clamped to it: with columns 2 to 5, a key of 7
    // becomes 3 and selects column 5. The function index is clamped likewise.
    const std::uint32_t key_col = region.first_col + std::min<std::uint32_t>(d.key, region.last_col - region.first_col);
    const std::uint32_t code = SUBTOTAL_CODES[std::min<std::size_t>(d.function, SUBTOTAL_CODES.size() - 1)];
    std::uint32_t groups_made = 0;
    // A refusal half-way puts the workbook back: the rows already inserted
    // or deleted would otherwise stay without a step.
    const auto change = [&]() -> book::Result<> {
        if (remove_only || d.replace) {
            // From the bottom up, because a deletion moves only the rows below it, which have
            // already been checked. The header row is never tested.
            for (std::uint32_t row = region.last_row; row > region.first_row; --row) {
                if (!subtotal_row(book, sheet, row, region)) continue;
                if (auto done = book::delete_lines(book, sheet, true, row, 1); !done) return done;
                --region.last_row;
            }
        }
        // Stops with zero groups when only removal was asked for or no data rows are left.
        if (remove_only || region.last_row == region.first_row) return {};
        struct Run {
            std::uint32_t first, last;
            std::string text;
        };
        std::vector<Run> runs;
        for (std::uint32_t row = region.first_row + 1; row <= region.last_row; ++row) {
            std::string text = book.text(sheet, row, key_col);
            // Only neighbours are compared, by displayed text and with case. Rows not sorted by
            // the key give several runs for one value.
            if (!runs.empty() && runs.back().text == text)
                runs.back().last = row;
            else
                runs.push_back({row, row, std::move(text)});
        }
        // Each run and the grand total insert one row.
        if (runs.size() + 1 > MAX_LINES) return std::unexpected(std::string(TOO_MANY_LINES_TEXT));
        // Every total row in one insertion: one before the row after each
        // run, and the grand total after the last run's.
        std::vector<std::uint32_t> before;
        // For runs in rows 1 to 3 and 4 to 5 this is {4, 6, 6}. The repeated 6 makes two rows at
        // the end: the last run's total and the grand total.
        before.reserve(runs.size() + 1);
        for (const Run& run : runs) before.push_back(run.last + 1);
        before.push_back(region.last_row + 1);
        if (auto done = book::insert_rows_before(book, sheet, before); !done) return done;
        // The formulas are stored and computed once, with the batch.
        auto batch = book.batch();
        const auto total_row = [&](std::uint32_t row, std::string label, std::uint32_t first,
                                   std::uint32_t last) -> book::Result<> {
            if (auto done = book.set_input(sheet, row, key_col, label); !done) return done;
            for (std::uint32_t col : columns)
                if (auto done = book.set_input(sheet, row, col, subtotal_formula(code, col, first, last)); !done)
                    return done;
            return subtotals::bold_row(book, sheet, row, region.first_col, region.last_col);
        };
        // Run i has moved down by the i total rows above it.
        for (std::uint32_t i = 0; i < runs.size(); ++i)
            if (auto done =
                    total_row(runs[i].last + 1 + i, runs[i].text + " Итог", runs[i].first + i, runs[i].last + i);
                !done)
                return done;
        // In the same example 5 + 2 + 1 = 8. Its formula spans rows 1 to 7, the run totals among
        // them, so it relies on the function leaving out nested totals.
        const std::uint32_t grand = region.last_row + static_cast<std::uint32_t>(runs.size()) + 1;
        if (auto done = total_row(grand, "Общий итог", region.first_row + 1, grand - 1); !done) return done;
        // Ended explicitly so that an error from storing the formulas reaches the rollback below.
        if (auto done = batch.end(); !done) return done;
        groups_made = static_cast<std::uint32_t>(runs.size());
        return {};
    };
    if (auto done = change(); !done) {
        (void)book.restore(*before->copy);
        load_layout(sheet);
        return std::unexpected(done.error());
    }
    auto after = book::keep(book);
    // Rows were inserted or deleted, so the layout and the filter held for this sheet are read
    // again from the book.
    load_layout(sheet);
    reload_filter(sheet);
    if (!after) return std::unexpected(std::string(NO_COPY_TEXT));
    const bool own = !pending_step_name;
    if (own) pending_step_name = "Промежуточные итоги";
    push_step(step::WholeBook{std::move(*before), std::move(*after), sheet, sheet});
    if (own) pending_step_name.reset();
    return groups_made;
}

}  // namespace tavrinel_vizaza::app

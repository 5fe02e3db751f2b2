// Tables the window makes, saved and opened by LibreOffice Calc: each is a
// database range there with the name, range, header and totals we wrote,
// and the totals row recalculates to the window's values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "oracle.h"
#include "tavrinel-vizaza/app/cells/tables.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

// A failed ASSERT returns from this function only. The caller goes on with its next step, and the
// test is still marked as failed.
void put(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_FALSE(a.input_cell(row, col, text)) << text;
}

// Rows of texts and numbers from (row, col) on.
void block(App& a, std::uint32_t row, std::uint32_t col, const std::vector<std::vector<std::string>>& rows) {
    // Rows may differ in length, and an empty string leaves its cell untouched.
    for (std::uint32_t r = 0; r < rows.size(); ++r)
        for (std::uint32_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty()) put(a, row + r, col + c, rows[r][c]);
}

// One header row and three data rows, so a totals row lands four rows below the header. The
// amounts use the decimal comma and add up to 2350.75; the quantities add up to 22.
const std::vector<std::vector<std::string>> SALES = {
    {"Товар", "Сумма", "Кол"}, {"Бумага", "1200,5", "3"}, {"Папки", "800", "7"}, {"Ручки", "350,25", "12"}};

// Only one cell is selected and no range is passed, so format_as_table has to find the extent of
// the block itself. The selection stays in the new table for the steps that follow.
void make_table(App& a, std::uint32_t row, std::uint32_t col, std::string_view style) {
    select(a, row, col, row, col);
    auto made = a.format_as_table(style);
    ASSERT_TRUE(made) << made.error();
}

// The totals row's function `function` in column `col` of the table at (row, col0).
void total(App& a, std::uint32_t row, std::uint32_t col, std::uint32_t function) {
    // set_table_total takes no position, so the totals cell must be selected first.
    select(a, row, col, row, col);
    ASSERT_FALSE(a.set_table_total(function)) << "function " << function;
}

// The kind comes before the value, so the number 5 and the text "5" differ. A sum of 2350.75 reads
// "n 2350.75", and anything that is neither number nor text is "-".
std::string cell_text(const App& a, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    const auto v = a.book.value(sheet, row, col);
    if (const double* x = std::get_if<double>(&v)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.12g", *x);
        return std::string("n ") + buf;
    }
    if (std::holds_alternative<book::TextValue>(v)) return "t " + a.book.text(sheet, row, col);
    return "-";
}

// The reference's lines for one workbook: each table as a database range,
// then each cell of its totals row.
std::vector<std::string> ours(const App& a, std::size_t index) {
    std::vector<std::string> out;
    // The workbook's index starts each line, so tables with equal names in different files stay
    // apart once all lines are sorted together.
    const std::string at = std::to_string(index) + "\t";
    for (const auto& t : a.book.tables()) {
        const std::string ref =
            grid::cell_name(t.first_row, t.first_col) + ":" + grid::cell_name(t.last_row, t.last_col);
        out.push_back(at + "range\t" + t.name + "\t" + std::to_string(t.sheet) + "\t" + ref + "\t" +
                      (t.header_row ? "1" : "0") + "\t" + (t.totals_row ? "1" : "0"));
        // A table without totals gives its range line only. With totals, last_row is the totals
        // row itself, so the range includes it.
        if (!t.totals_row) continue;
        for (std::uint32_t c = t.first_col; c <= t.last_col; ++c)
            out.push_back(at + "total\t" + t.name + "\t" + grid::cell_name(t.last_row, c) + "\t" +
                          cell_text(a, t.sheet, t.last_row, c));
    }
    return out;
}

TEST(OfficeTables, CalcOpensEachTableAsADatabaseRangeWithItsTotals) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    struct Case {
        const char* what;
        std::function<void(App&)> make;
    } cases[] = {
        {"a table with a header, no totals",
         [](App& a) {
             block(a, 1, 1, SALES);
             make_table(a, 1, 1, app::DEFAULT_TABLE_STYLE);
         }},
        {"totals switched on: the last column summed",
         [](App& a) {
             // The block starts at B2, so the data ends in row 5 and the totals are in row 6,
             // where the last column is 3+7+12 = 22.
             block(a, 1, 1, SALES);
             make_table(a, 1, 1, "TableStyleLight9");
             ASSERT_TRUE(a.toggle_table_totals());
         }},
        {"a table from column C, each column's own function",
         [](App& a) {
             block(a, 0, 2, SALES);
             make_table(a, 0, 2, "TableStyleDark3");
             ASSERT_TRUE(a.toggle_table_totals());
             // The header is in row 0 and the data in rows 1 to 3, which puts the totals in row 4.
             // The average in the middle column is 2350.75 / 3, written as 783.583333333.
             total(a, 4, 2, 3);  // Количество
             total(a, 4, 3, 2);  // Среднее
             total(a, 4, 4, 5);  // Максимум
         }},
        {"a first row of numbers: no header row",
         [](App& a) {
             block(a, 0, 0, {{"1", "2"}, {"3", "4"}, {"5", "6"}});
             make_table(a, 0, 0, app::DEFAULT_TABLE_STYLE);
         }},
        {"two tables on one sheet, the second with totals",
         [](App& a) {
             block(a, 0, 0, SALES);
             // Columns D and E stay empty between the blocks, so the two tables do not run into
             // each other.
             block(a, 0, 5, {{"Город", "План"}, {"Тула", "10"}, {"Орёл", "-2,5"}});
             make_table(a, 0, 0, "TableStyleMedium9");
             make_table(a, 0, 5, "TableStyleLight1");
             // The totals go to the second table, because make_table left the selection there. Its
             // data ends in row 2, so the minimum, -2.5, is set in row 3.
             ASSERT_TRUE(a.toggle_table_totals());
             total(a, 3, 6, 6);  // Минимум
         }},
    };
    std::string list;
    std::vector<std::string> want;
    std::vector<fs::path> files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App a = blank_app();
        c.make(a);
        // A workbook with no table would add nothing to the expected lines, and its case could
        // pass without testing anything.
        ASSERT_FALSE(a.book.tables().empty());
        const fs::path file = scratch("-tables.xlsx");
        auto saved = a.book.save_xlsx(file.string());
        ASSERT_TRUE(saved) << saved.error();
        // The size before the push is this file's index, which must equal the place of its path in
        // the list given to the script.
        const auto rows = ours(a, files.size());
        want.insert(want.end(), rows.begin(), rows.end());
        files.push_back(file);
        list += file.string() + "\n";
    }
    auto got = vizaza_test::run_reference("office/office_tables_reference.py", list);
    // Both sides are sorted, so the order in which Calc lists its database ranges does not matter.
    // A missing or extra line still breaks the equality.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    for (const auto& f : files) fs::remove(f);
}

}  // namespace TAVRINEL_FILE_LOCAL

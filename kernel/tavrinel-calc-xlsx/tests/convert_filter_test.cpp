/*
 * Checks the conversion functions against small workbooks built in memory: which hidden rows a
 * filter accounts for, how those rows are set on a sheet, and which table ranges are accepted. The
 * filter tests share one fixture, whose constructor stores and calculates the cells; a test then
 * adjusts the layout and asks for the filtered rows. Row and column numbers count from zero, so
 * row 1 here is the second row of the sheet.
 */
#include <gtest/gtest.h>

#include "tavrinel-calc-xlsx/convert/cells.h"
#include "tavrinel-calc/book/book.h"

namespace book = tavrinel_calc::book;
namespace convert = tavrinel_calc_xlsx::convert;
namespace filter = tavrinel_calc_xlsx::filter;
using tavrinel_calc::value::Value;
using tavrinel_calc_xlsx::CellData;
using tavrinel_calc_xlsx::sheet_layout::AutoFilter;
using tavrinel_calc_xlsx::sheet_layout::SheetLayout;
using tavrinel_calc_xlsx::style::CellStyle;

namespace TAVRINEL_FILE_LOCAL {

// A1 the header, A2:A6 formulas giving 1 to 5 with style 1, B2:B6 the
// same numbers with style 2; the filter spans A1:B6.
struct Sheet {
    book::Workbook wb;
    std::vector<CellData> cells;
    SheetLayout layout;
    // Both this list and styles are indexed by a cell's style number, so they must keep the same
    // order: style 1 pairs "0.0" with the yellow fill, style 2 pairs "General" with the red text.
    std::vector<std::string> formats = {"General", "0.0", "General"};
    std::vector<CellStyle> styles;

    Sheet() {
        CellStyle yellow;
        yellow.fill = 0xFFFF00;
        CellStyle red_text;
        red_text.font_color = 0xFF0000;
        styles = {CellStyle{}, yellow, red_text};
        CellData head;
        head.value = Value::text("N");
        cells.push_back(head);
        for (std::uint32_t r = 1; r <= 5; ++r) {
            CellData a, b;
            a.row = b.row = r;
            b.col = 1;
            a.formula = {std::to_string(r) + "+0", {}};
            a.style = 1;
            b.value = Value(double(r));
            // Odd rows get the red text; rows 2 and 4 keep the plain style 0, which gives the font
            // colour case rows that fail.
            b.style = r % 2 ? 2 : 0;
            cells.push_back(a);
            cells.push_back(b);
        }
        wb.add_sheet("S");
        tavrinel_calc_xlsx::import::Report report;
        convert::store_cells(wb, 0, "S", cells, report);
        // Column A is given formulas and no values, so they are calculated here, before a test
        // calls filtered().
        wb.recalc();
        layout.autofilter = AutoFilter{};
        layout.autofilter->area = {0, 0, 5, 1};
    }
    std::set<std::uint32_t> filtered() const {
        return convert::filter_hidden_rows(wb, 0, layout, cells, formats, styles);
    }
};

TEST(ConvertFilter, OnlyHiddenDataRowsThatFailAreFilterHidden) {
    Sheet s;
    // Row 0 is the header and row 9 lies below the filter area, so neither may come back. Row 2
    // shows "2.0", which is listed, so the filter is not what hides it. Rows 1 and 3 show "1.0"
    // and "3.0", which are not.
    s.layout.hidden_rows = {0, 1, 2, 3, 9};
    // Column A shows its numbers with one decimal.
    s.layout.autofilter->values[0] = {"2.0", "4.0", "5"};
    // Row 5 shows "5.0", which does not match the listed "5", but it is not hidden and so stays
    // out of the result.
    EXPECT_EQ(s.filtered(), (std::set<std::uint32_t>{1, 3}));
}

TEST(ConvertFilter, ConditionsSeeValuesAndColours) {
    struct Case {
        const char* what;
        std::uint32_t column;
        filter::ColumnCond cond;
        std::set<std::uint32_t> filtered;
    } cases[] = {
        {"top two of the calculated values", 0, filter::ColumnCond{filter::Top10Cond{true, false, 2}}, {1, 2, 3}},
        {"greater than two",
         1,
         filter::ColumnCond{filter::CustomCond{false, {{filter::FilterOp::GreaterThan, "2"}}}},
         {1, 2}},
        {"the fill of column A", 0, filter::ColumnCond{filter::ColorCond{true, 0xFFFF00, {}, {}}}, {}},
        {"red text in column B", 1, filter::ColumnCond{filter::ColorCond{false, 0xFF0000, {}, {}}}, {2, 4}},
    };
    for (const auto& c : cases) {
        Sheet s;
        // With all five data rows hidden, the result is exactly the rows that fail the condition.
        // The top two of 1 to 5 are in rows 4 and 5, which leaves {1, 2, 3}; the fill case leaves
        // none because each data cell of column A is yellow.
        s.layout.hidden_rows = {1, 2, 3, 4, 5};
        s.layout.autofilter->conditions[c.column] = c.cond;
        EXPECT_EQ(s.filtered(), c.filtered) << c.what;
    }
}

TEST(ConvertFilter, NothingWithoutAFilterOrHiddenRows) {
    Sheet s;
    // No cell shows this text, so all data rows fail; the result still stays empty until one of
    // them is hidden.
    s.layout.autofilter->values[0] = {"nothing"};
    EXPECT_TRUE(s.filtered().empty());
    s.layout.hidden_rows = {2};
    EXPECT_EQ(s.filtered(), (std::set<std::uint32_t>{2}));
    s.layout.autofilter.reset();
    EXPECT_TRUE(s.filtered().empty());
}

// Handing back the filter-hidden rows leaves the sheet as the plain call
// does: the same hidden and filter-hidden rows, and the formulas marked for
// calculation again exactly when the sheet changed.
TEST(ConvertFilter, FilteredRowsAsThePlainCallSetsThem) {
    using Rows = std::set<std::uint32_t>;
    struct Case {
        const char* what;
        Rows before_hidden, before_filtered, hidden, filtered;
    } cases[] = {
        {"rows taken out of the hidden ones", {1, 2, 3}, {}, {1, 2, 3}, {1, 3}},
        {"every hidden row taken out", {1, 2, 3}, {}, {1, 2, 3}, {1, 2, 3}},
        {"none taken out", {1, 2, 3}, {}, {1, 2, 3}, {}},
        {"a row that is not hidden", {1, 2}, {}, {1, 2}, {2, 5}},
        {"the sheet's hidden rows differ", {1, 4}, {}, {1, 2, 3}, {2}},
        {"the same rows taken out already", {1, 2, 3}, {2}, {1, 2, 3}, {2}},
        {"other rows taken out already", {1, 2, 3}, {3}, {1, 2, 3}, {2}},
    };
    for (const auto& c : cases) {
        // Two equal sheets start from the same row state, so any difference at the end comes from
        // the one call that differs.
        Sheet plain, handed;
        for (Sheet* s : {&plain, &handed}) {
            s->wb.set_row_visibility(0, c.before_hidden, c.before_filtered);
            // Calculating here settles the formulas after the first visibility change, so the
            // state compared below reflects the second change alone.
            s->wb.recalc();
        }
        plain.wb.set_row_visibility(0, c.hidden, c.filtered);
        convert::set_filtered_rows(handed.wb, 0, c.hidden, c.filtered);
        EXPECT_EQ(handed.wb.sheets[0].hidden_rows, plain.wb.sheets[0].hidden_rows) << c.what;
        EXPECT_EQ(handed.wb.sheets[0].filtered_rows, plain.wb.sheets[0].filtered_rows) << c.what;
        // Position (0, 1, 0) is A2, the formula "1+0"; its state tells whether the call marked it
        // for calculation again.
        EXPECT_EQ(handed.wb.formula_at(0, 1, 0)->state, plain.wb.formula_at(0, 1, 0)->state) << c.what;
    }
}

TEST(ConvertTables, TablesWhoseRangeReads) {
    namespace tables = tavrinel_calc_xlsx::tables;
    book::Workbook wb;
    wb.add_sheet("S");
    // The corners of "B5:A1" come in reverse and must be put in order, giving rows 0 to 4 and
    // columns 0 to 1 on sheet 0. The empty range and "A1:B", whose second corner has no row, add
    // no table.
    std::vector<tables::TableData> list = {
        {"Sales", "B5:A1", {"Item", "Sum"}, 0, 1, 1},
        {"Empty", "", {}, 0, 1, 0},
        {"Bad", "A1:B", {}, 0, 1, 0},
    };
    convert::add_tables(wb, list);
    ASSERT_EQ(wb.tables.size(), 1u);
    const auto& t = wb.tables[0];
    EXPECT_EQ(t.name, "Sales");
    EXPECT_EQ(t.area, (book::Area{0, 0, 0, 4, 1}));
    EXPECT_EQ(t.columns, (std::vector<std::string>{"Item", "Sum"}));
    EXPECT_EQ(t.header_rows, 1u);
    EXPECT_EQ(t.totals_rows, 1u);
}

}  // namespace TAVRINEL_FILE_LOCAL

// Tables through the C interface: names, areas, looks and the totals row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book_checker.h"
#include "book_support.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// n counts pieces, not bytes: each Cyrillic letter used below takes two bytes in UTF-8, so
// repeat("ж", 40) is 80 bytes long. The test runs before the decrement, so n == 0 gives an empty
// string.
std::string repeat(const char* piece, std::size_t n) {
    std::string out;
    while (n-- > 0) out += piece;
    return out;
}

TavrinelTableInfo info(const TavrinelBook* b, uint32_t index) {
    TavrinelTableInfo t{};
    EXPECT_EQ(tavrinel_book_table_at(b, index, &t), 0) << last();
    return t;
}

// Reads the heading list straight from the workbook model rather than through the C interface.
// at() throws on a bad index, which fails the test instead of reading past the list.
std::vector<std::string> columns(const TavrinelBook* b, uint32_t index) {
    return b->workbook.tables.at(index).columns;
}

// A1:C5 with the headings Item, Qty, Amount and numbers below.
void sales(TavrinelBook* b) {
    // ASSERT_* needs a void function and leaves only this helper, so after a failure here the
    // calling test still runs on.
    const char* heads[] = {"Item", "Qty", "Amount"};
    for (uint32_t c = 0; c < 3; ++c) ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, c, heads[c]), 0);
    // Rows 1 to 4 give Qty 1+2+3+4 = 10 and Amount 10+20+30+40 = 100; the totals tests below
    // depend on these sums.
    for (uint32_t r = 1; r < 5; ++r) {
        // The Item cells are text ("i1" to "i4"), which leaves Qty and Amount as the numeric
        // columns when a totals function is chosen.
        ASSERT_EQ(tavrinel_book_set_input(b, 0, r, 0, ("i" + std::to_string(r)).c_str()), 0);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, r, 1, std::to_string(r).c_str()), 0);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, r, 2, std::to_string(r * 10).c_str()), 0);
    }
}

TEST(BookTables, NamesFollowTheLocale) {
    struct Case {
        const char* locale;
        const char* first;
        const char* second;
        const char* generated;
        const char* only;
        const char* half;
    };
    // The last member is one half typed with the decimal separator of the locale, so as a heading
    // it must come back exactly as typed.
    const Case cases[] = {{"ru", "Таблица1", "Таблица2", "Столбец2", "Столбец1", "0,5"},
                          {"en", "Table1", "Table2", "Column2", "Column1", "0.5"}};
    for (const auto& c : cases) {
        Book b(c.locale);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "Имя"), 0);
        // Only A1 and C1 are filled. B1 stays empty to force a generated heading in the middle of
        // the table.
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 2, c.half), 0);
        int32_t index = -1;
        ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 4, 2, 1, nullptr, &index), 0) << last();
        EXPECT_EQ(index, 0);
        // The header flag is 0 here, so the heading cannot come from a cell. An empty style text
        // is accepted just like the null one above.
        ASSERT_EQ(tavrinel_book_add_table(b, 0, 10, 0, 12, 0, 0, "", &index), 0) << last();
        EXPECT_EQ(index, 1);
        EXPECT_STREQ(info(b, 0).name, c.first);
        EXPECT_STREQ(info(b, 1).name, c.second);
        // The header's displayed text, a generated name for the empty cell, which stays empty.
        EXPECT_EQ(columns(b, 0), (std::vector<std::string>{"Имя", c.generated, c.half}));
        EXPECT_EQ(input(b, 0, 0, 1), "");
        // Generated headings are numbered by position within the table: the gap in the first table
        // was its second column, while this table's single column gets number 1.
        EXPECT_EQ(columns(b, 1), (std::vector<std::string>{c.only}));
        EXPECT_EQ(tavrinel_book_table_count(b), 2);
        EXPECT_EQ(faults_of(*b.b), "");
    }
}

TEST(BookTables, DefinedNamesAndTakenNamesAreSkipped) {
    Book b;
    // The defined name is in capitals and still blocks "Table1", so the search for a free name
    // ignores case. The first table therefore takes number 2, and the second, finding 2 taken as
    // well, gets 3.
    ASSERT_TRUE(b.b->workbook.define_name("TABLE1", std::nullopt, "1"));
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 1, 0, 1, nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 3, 0, 4, 0, 1, nullptr, nullptr), 0);
    EXPECT_STREQ(info(b, 0).name, "Table2");
    EXPECT_STREQ(info(b, 1).name, "Table3");
}

TEST(BookTables, AreaAndLook) {
    Book b;
    sales(b);
    // The corners are passed bottom right first, (4, 2) then (0, 0), and must come back ordered as
    // rows 0 to 4 and columns 0 to 2. The spaces around the style name must be trimmed.
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 4, 2, 0, 0, 1, "  TableStyleLight9 ", nullptr), 0) << last();
    const TavrinelTableInfo t = info(b, 0);
    EXPECT_EQ(t.sheet, 0u);
    EXPECT_EQ(t.first_row, 0u);
    EXPECT_EQ(t.first_col, 0u);
    EXPECT_EQ(t.last_row, 4u);
    EXPECT_EQ(t.last_col, 2u);
    EXPECT_EQ(t.header_rows, 1u);
    EXPECT_EQ(t.totals_rows, 0u);
    EXPECT_STREQ(t.style, "TableStyleLight9");
    EXPECT_EQ(t.show_first_column, 0);
    EXPECT_EQ(t.show_row_stripes, 1);
    EXPECT_EQ(columns(b, 0), (std::vector<std::string>{"Item", "Qty", "Amount"}));

    // A null style changes only the four flags and keeps the name. Any non-zero flag is reported
    // as 1, which the 7 for column stripes shows.
    ASSERT_EQ(tavrinel_book_set_table_style(b, 0, nullptr, 1, 1, 0, 7), 0);
    TavrinelTableInfo u = info(b, 0);
    EXPECT_STREQ(u.style, "TableStyleLight9");
    EXPECT_EQ(u.show_first_column, 1);
    EXPECT_EQ(u.show_last_column, 1);
    EXPECT_EQ(u.show_row_stripes, 0);
    EXPECT_EQ(u.show_column_stripes, 1);
    // A style of blanks is trimmed to nothing and then acts like null: the present name stays.
    // Only a name with text in it, as in the next call, replaces it.
    ASSERT_EQ(tavrinel_book_set_table_style(b, 0, "   ", 0, 0, 1, 0), 0);
    EXPECT_STREQ(info(b, 0).style, "TableStyleLight9");
    ASSERT_EQ(tavrinel_book_set_table_style(b, 0, "TableStyleDark1", 0, 0, 1, 0), 0);
    EXPECT_STREQ(info(b, 0).style, "TableStyleDark1");

    // A table whose sheet keeps no look (one read from a file) shows the default.
    b.b->layouts[0].table_looks.clear();
    u = info(b, 0);
    EXPECT_STREQ(u.style, "TableStyleMedium2");
    EXPECT_EQ(u.show_row_stripes, 1);
    EXPECT_EQ(u.show_first_column, 0);

    // At creation there is no earlier style to keep, so a text of blanks gives the default, unlike
    // the blank style passed to an existing table above.
    Book blank;
    ASSERT_EQ(tavrinel_book_add_table(blank, 0, 0, 0, 2, 2, 1, " \t ", nullptr), 0);
    EXPECT_STREQ(info(blank, 0).style, "TableStyleMedium2");
}

TEST(BookTables, LongTextsAreCutAtACharacter) {
    Book b;
    // 40 letters are 80 bytes, too many for the style array. With the last byte kept for the
    // terminator 63 remain, and a 32nd two-byte letter would end at byte 64, so the cut falls
    // after 31 letters, or 62 bytes.
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 1, 0, 1, repeat("ж", 40).c_str(), nullptr), 0);
    EXPECT_EQ(std::string(info(b, 0).style), repeat("ж", 31));
    // The long name is put directly into the model. At two bytes a letter it takes 400 bytes, and
    // 127 whole letters, 254 bytes, are what the name field can give back.
    b.b->workbook.tables[0].name = repeat("я", 200);
    b.b->layouts[0].table_looks.clear();
    // With the looks cleared, this call has to create a new entry for the renamed table rather
    // than change one; the style read back below proves that it did.
    ASSERT_EQ(tavrinel_book_set_table_style(b, 0, repeat("ж", 40).c_str(), 0, 0, 0, 0), 0);
    const TavrinelTableInfo t = info(b, 0);
    EXPECT_EQ(std::string(t.name), repeat("я", 127));
    EXPECT_EQ(std::string(t.style), repeat("ж", 31));
    EXPECT_EQ(t.name[255], 0);
    // Byte 62 is the terminator after 31 letters, and byte 63 is the spare one that could not hold
    // half a letter; both must be zero.
    EXPECT_EQ(t.style[62], 0);
    EXPECT_EQ(t.style[63], 0);
}

TEST(BookTables, AddRefusals) {
    Book b;
    // The second sheet is used by the last additions of this test, and it is also why the refusal
    // for sheet 5 speaks of 2 sheets.
    ASSERT_EQ(tavrinel_book_add_sheet(b, nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 4, 2, 1, nullptr, nullptr), 0);
    // The merge covers rows and columns 10 to 11; the fourth case, ending at (10, 10), touches it
    // in a single cell.
    ASSERT_EQ(tavrinel_book_merge(b, 0, 10, 10, 11, 11), 0);
    struct Case {
        uint32_t sheet, r1, c1, r2, c2;
        uint8_t header;
        const char* style;
        const char* message;
    };
    // The first case is a header row with nothing under it. The second shares only the cell (4, 2)
    // with the existing table, and the third gives its corners in mixed order, so overlap has to
    // be tested on the ordered area. Valid rows end at 1048575 and columns at 16383, so the fifth
    // and sixth cases are each one past the edge.
    const Case cases[] = {
        {0, 1, 4, 1, 6, 1, nullptr, "нужна хотя бы одна строка данных / at least one data row is needed"},
        {0, 4, 2, 8, 3, 0, nullptr, "область пересекает другую таблицу / overlaps another table"},
        {0, 6, 0, 2, 1, 1, nullptr, "область пересекает другую таблицу / overlaps another table"},
        {0, 9, 9, 10, 10, 1, nullptr, "в области есть объединённые ячейки / the area has merged cells"},
        {0, 0, 0, 1'048'576, 0, 1, nullptr, "ячейка (1048576, 0) вне листа / cell out of the sheet"},
        {0, 0, 16'384, 0, 0, 0, nullptr, "ячейка (0, 16384) вне листа / cell out of the sheet"},
        {5, 0, 0, 1, 1, 1, nullptr, "нет листа 5 из 2 / sheet out of range"},
        {0, 20, 0, 21, 0, 1, "\xff", "стиль / style не UTF-8 / стиль / style is not UTF-8"},
    };
    for (const auto& c : cases) {
        // 77 is a marker that no successful call here would return; finding it unchanged shows
        // that a refused call does not write to the output index.
        int32_t index = 77;
        EXPECT_EQ(tavrinel_book_add_table(b, c.sheet, c.r1, c.c1, c.r2, c.c2, c.header, c.style, &index), -3);
        EXPECT_EQ(last(), c.message);
        EXPECT_EQ(index, 77);
        EXPECT_EQ(tavrinel_book_table_count(b), 1);
    }
    // One row without a header is a table; the same area on another sheet too.
    EXPECT_EQ(tavrinel_book_add_table(b, 0, 1, 4, 1, 6, 0, nullptr, nullptr), 0) << last();
    // The same area was refused on sheet 0 in the second case, so overlap is judged for each sheet
    // separately.
    EXPECT_EQ(tavrinel_book_add_table(b, 1, 4, 2, 8, 3, 1, nullptr, nullptr), 0) << last();
    EXPECT_EQ(tavrinel_book_table_count(b), 3);
    // Tables of all sheets share one list, so the table on sheet 1 gets the next index, 2, rather
    // than starting again from 0.
    EXPECT_EQ(info(b, 2).sheet, 1u);
    EXPECT_EQ(faults_of(*b.b), "");
}

TEST(BookTables, IndexAndPointerRefusals) {
    Book b;
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 2, 1, 1, nullptr, nullptr), 0);
    TavrinelTableInfo t;
    int32_t code = 0;
    EXPECT_EQ(tavrinel_book_table_at(b, 1, &t), -3);
    EXPECT_EQ(last(), "нет таблицы 1 / no table 1");
    // Both the index and the pointer are bad here, and the message names the pointer: it is
    // checked before the table is looked up. The total function getter below keeps the same order.
    EXPECT_EQ(tavrinel_book_table_at(b, 4'294'967'295u, nullptr), -3);
    EXPECT_EQ(last(), "out NULL / null out");
    EXPECT_EQ(tavrinel_book_table_total_fn(b, 9, 0, nullptr), -3);
    EXPECT_EQ(last(), "func NULL / null func");
    EXPECT_EQ(tavrinel_book_table_total_fn(b, 9, 0, &code), -3);
    EXPECT_EQ(last(), "нет таблицы 9 / no table 9");
    EXPECT_EQ(tavrinel_book_remove_table(b, 1), -3);
    EXPECT_EQ(last(), "нет таблицы 1 / no table 1");
    EXPECT_EQ(tavrinel_book_set_table_totals(b, 2, 1), -3);
    EXPECT_EQ(last(), "нет таблицы 2 / no table 2");
    EXPECT_EQ(tavrinel_book_set_table_total_fn(b, 3, 0, 1), -3);
    EXPECT_EQ(last(), "нет таблицы 3 / no table 3");
    // The style is read before the handle.
    EXPECT_EQ(tavrinel_book_set_table_style(nullptr, 0, "\xc3", 0, 0, 0, 0), -3);
    EXPECT_EQ(last(), "стиль / style не UTF-8 / стиль / style is not UTF-8");
    EXPECT_EQ(tavrinel_book_set_table_style(b, 5, "x", 0, 0, 0, 0), -3);
    EXPECT_EQ(last(), "нет таблицы 5 / no table 5");
    // The count has no error code for a null handle: it gives 0, the same as for a book without
    // tables.
    EXPECT_EQ(tavrinel_book_table_count(nullptr), 0);
    EXPECT_EQ(tavrinel_book_remove_table(b, 4'294'967'295u), -3);
    EXPECT_EQ(last(), "нет таблицы 4294967295 / no table 4294967295");
    // The totals row has to be on before the range checks can be seen; otherwise the call is
    // refused because the row is off.
    ASSERT_EQ(tavrinel_book_set_table_totals(b, 0, 1), 0);
    EXPECT_EQ(tavrinel_book_set_table_total_fn(b, 0, 4'294'967'295u, 1), -3);
    EXPECT_EQ(last(), "столбец или функция вне диапазона / column or function out of range");
    EXPECT_EQ(tavrinel_book_set_table_total_fn(b, 0, 0, 4'294'967'295u), -3);
    EXPECT_EQ(last(), "столбец или функция вне диапазона / column or function out of range");
    // Reading is more lenient than writing: a column past the end is no error and reports 0, no
    // function, while the setter refuses the same column.
    ASSERT_EQ(tavrinel_book_table_total_fn(b, 0, 4'294'967'295u, &code), 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(tavrinel_book_add_table(b, 0, 4'294'967'295u, 0, 0, 0, 0, nullptr, nullptr), -3);
    EXPECT_EQ(last(), "ячейка (4294967295, 0) вне листа / cell out of the sheet");
    // The very last cell of the sheet is a valid table of one row and one column, so the limits
    // are inclusive and a table without a header needs no second row.
    EXPECT_EQ(tavrinel_book_add_table(b, 0, 1'048'575, 16'383, 1'048'575, 16'383, 0, nullptr, nullptr), 0);
}

TEST(BookTables, TotalsOnWritesSubtotalAndLabel) {
    Book b;
    sales(b);
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 4, 2, 1, nullptr, nullptr), 0);
    // A second table is needed to make the reordering visible: with just one, the changed table
    // would stay at index 0 anyway.
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 10, 0, 12, 1, 1, nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_set_table_totals(b, 0, 1), 0) << last();
    // The changed table goes to the end of the list.
    EXPECT_STREQ(info(b, 0).name, "Table2");
    const TavrinelTableInfo t = info(b, 1);
    EXPECT_STREQ(t.name, "Table1");
    EXPECT_EQ(t.last_row, 5u);
    EXPECT_EQ(t.totals_rows, 1u);
    // 109 is the SUBTOTAL code for a sum that leaves out hidden rows. Both Qty and Amount hold
    // numbers, and the rightmost of them gets the function: 10+20+30+40 = 100.
    EXPECT_EQ(input(b, 0, 5, 2), "=SUBTOTAL(109,Table1[Amount])");
    EXPECT_EQ(text(b, 0, 5, 2), "100");
    EXPECT_EQ(text(b, 0, 5, 0), "Total");
    // Only the first column gets the label and only the chosen one gets a function; the columns
    // between stay empty.
    EXPECT_EQ(input(b, 0, 5, 1), "");
    int32_t code = -1;
    ASSERT_EQ(tavrinel_book_table_total_fn(b, 1, 2, &code), 0);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(tavrinel_book_table_total_fn(b, 1, 0, &code), 0);
    EXPECT_EQ(code, 0);
    // Looks are kept per sheet under the table name in lower case, so "Table1" is found as
    // "table1".
    const auto& look = b.b->layouts[0].table_looks.at("table1");
    // One pair is stored per column, the function name first and the label second. The Qty column
    // has an entry too, with both texts empty, so positions in the list match the columns.
    EXPECT_EQ(look.totals, (std::vector<std::pair<std::string, std::string>>{{"", "Total"}, {"", ""}, {"sum", ""}}));
    // Switching on again changes nothing.
    ASSERT_EQ(tavrinel_book_set_table_totals(b, 1, 1), 0);
    EXPECT_STREQ(info(b, 1).name, "Table1");
    EXPECT_EQ(faults_of(*b.b), "");

    Book ru("ru");
    sales(ru);
    ASSERT_EQ(tavrinel_book_add_table(ru, 0, 0, 0, 4, 2, 1, nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_set_table_totals(ru, 0, 1), 0) << last();
    EXPECT_EQ(text(ru, 0, 5, 0), "Итог");
    // The function name and the argument separator follow the locale, but the heading inside the
    // brackets stays as it was typed.
    EXPECT_EQ(input(ru, 0, 5, 2), "=ПРОМЕЖУТОЧНЫЕ.ИТОГИ(109;Таблица1[Amount])");
}

TEST(BookTables, TotalsOnInsertsARowWhenTheRowBelowIsTaken) {
    struct Case {
        const char* below;  // in A6
    };
    // A number, a formula and an entry made only of apostrophes must each count as taking the row
    // below.
    const Case cases[] = {{"7"}, {"=1+1"}, {"''"}};
    for (const auto& c : cases) {
        Book b;
        sales(b);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 5, 0, c.below), 0);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 5, 4, "outside"), 0);  // E6, beside the table
        // The displayed text is saved before the change because it can differ from what was typed:
        // "=1+1" shows 2. It is compared again one row lower.
        const std::string shown = text(b, 0, 5, 0);
        ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 4, 2, 1, nullptr, nullptr), 0);
        ASSERT_EQ(tavrinel_book_set_table_totals(b, 0, 1), 0) << last();
        EXPECT_EQ(text(b, 0, 6, 0), shown) << c.below;
        // E6 lies outside columns A to C and still moves to E7, so a whole sheet row is inserted,
        // not just the cells under the table.
        EXPECT_EQ(text(b, 0, 6, 4), "outside");
        EXPECT_EQ(text(b, 0, 5, 0), "Total");
        EXPECT_EQ(info(b, 0).last_row, 5u);
        EXPECT_EQ(faults_of(*b.b), "");
    }
    // A cell beside the table's columns does not count.
    Book b;
    sales(b);
    // D6 is filled while A6:C6 are free. The totals row fits without an insertion, and "x" has to
    // stay in row 6.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 5, 3, "x"), 0);
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 4, 2, 1, nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_set_table_totals(b, 0, 1), 0);
    EXPECT_EQ(text(b, 0, 5, 3), "x");
}

TEST(BookTables, TotalsColumnChoice) {
    struct Case {
        std::vector<std::vector<const char*>> rows;  // header first
        uint32_t column;
        const char* formula;
        bool label;
    };
    // The sum goes to the rightmost column with a number in its data, and one number among texts
    // is enough, as in the second case. With no numbers at all the last column gets 103, a count
    // of filled cells. The label is written only when the chosen column is not the first, since
    // both would need the same cell.
    const Case cases[] = {
        {{{"Name"}, {"a"}, {"b"}}, 0, "=SUBTOTAL(103,Table1[Name])", false},
        {{{"N", "M"}, {"1", "a"}, {"x", "b"}}, 0, "=SUBTOTAL(109,Table1[N])", false},
        {{{"N", "M", "O"}, {"a", "2", "b"}}, 1, "=SUBTOTAL(109,Table1[M])", true},
        {{{"N", "M", "O"}, {"a", "b", "c"}}, 2, "=SUBTOTAL(103,Table1[O])", true},
        // The header's own number is not data.
        {{{"1", "M"}, {"a", "b"}}, 1, "=SUBTOTAL(103,Table1[M])", true},
    };
    for (const auto& c : cases) {
        Book b;
        for (uint32_t r = 0; r < c.rows.size(); ++r)
            for (uint32_t k = 0; k < c.rows[r].size(); ++k)
                ASSERT_EQ(tavrinel_book_set_input(b, 0, r, k, c.rows[r][k]), 0);
        // Rows are numbered from 0, so three rows with the heading end at row 2 and the totals
        // land in row 3.
        const uint32_t last_row = uint32_t(c.rows.size() - 1), last_col = uint32_t(c.rows[0].size() - 1);
        ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, last_row, last_col, 1, nullptr, nullptr), 0);
        ASSERT_EQ(tavrinel_book_set_table_totals(b, 0, 1), 0) << last();
        EXPECT_EQ(input(b, 0, last_row + 1, c.column), c.formula);
        EXPECT_EQ(text(b, 0, last_row + 1, 0), c.label ? "Total" : text(b, 0, last_row + 1, 0));
        if (!c.label && c.column != 0) EXPECT_EQ(input(b, 0, last_row + 1, 0), "");
    }
    // Without a header every row is data.
    Book b;
    // B1 is in the table's only row. Were that row taken for a heading, no data would be left; as
    // data, its 5 makes the second column the one that is summed.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 1, "5"), 0);
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 0, 1, 0, nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_set_table_totals(b, 0, 1), 0);
    EXPECT_EQ(input(b, 0, 1, 1), "=SUBTOTAL(109,Table1[Column2])");
    EXPECT_EQ(text(b, 0, 1, 1), "5");
}

TEST(BookTables, TotalsOff) {
    Book b;
    sales(b);
    // A7 is one row below the future totals row A6:C6, which is free, so switching on inserts
    // nothing and this cell stays where it is.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 6, 0, "under"), 0);
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 4, 2, 1, nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_set_table_totals(b, 0, 1), 0);
    // Filling the Qty cell as well leaves a value in all three totals cells, so the loop below
    // checks that each of them is cleared.
    ASSERT_EQ(tavrinel_book_set_table_total_fn(b, 0, 1, 5), 0) << last();
    ASSERT_EQ(tavrinel_book_set_table_totals(b, 0, 0), 0) << last();
    const TavrinelTableInfo t = info(b, 0);
    EXPECT_EQ(t.last_row, 4u);
    EXPECT_EQ(t.totals_rows, 0u);
    for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(input(b, 0, 5, c), "") << c;
    // Switching off empties the totals cells but does not delete the sheet row; a deletion would
    // have pulled this text up to row 5.
    EXPECT_EQ(text(b, 0, 6, 0), "under");
    EXPECT_TRUE(b.b->layouts[0].table_looks.at("table1").totals.empty());
    // The second table is there so that a move to the end of the list would show up in the name at
    // index 0.
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 20, 0, 21, 0, 1, nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_set_table_totals(b, 0, 0), 0);
    EXPECT_STREQ(info(b, 0).name, "Table1");  // nothing to switch: not moved
    EXPECT_EQ(faults_of(*b.b), "");
}

TEST(BookTables, TotalFunctions) {
    Book b;
    sales(b);
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 4, 2, 1, nullptr, nullptr), 0);
    int32_t code = -1;
    // A function cannot be set while the totals row is off; the call does not switch the row on by
    // itself.
    EXPECT_EQ(tavrinel_book_set_table_total_fn(b, 0, 0, 1), -3);
    EXPECT_EQ(last(), "строка итогов выключена / the totals row is off");
    ASSERT_EQ(tavrinel_book_set_table_totals(b, 0, 1), 0);
    struct Case {
        uint32_t code;
        const char* formula;
        const char* shown;
    };
    // The interface codes do not run parallel to the SUBTOTAL codes: 3 counts filled cells (103)
    // and 4 counts numbers (102). For Qty 1 to 4 the mean is 10 / 4 = 2.5 and both counts are 4. A
    // null text skips the display check for the deviation and variance, about 1.29 and 1.67. Code
    // 0 comes last, so it has a formula to remove.
    const Case cases[] = {
        {1, "=SUBTOTAL(109,Table1[Qty])", "10"},
        {2, "=SUBTOTAL(101,Table1[Qty])", "2.5"},
        {3, "=SUBTOTAL(103,Table1[Qty])", "4"},
        {4, "=SUBTOTAL(102,Table1[Qty])", "4"},
        {5, "=SUBTOTAL(104,Table1[Qty])", "4"},
        {6, "=SUBTOTAL(105,Table1[Qty])", "1"},
        {7, "=SUBTOTAL(107,Table1[Qty])", nullptr},
        {8, "=SUBTOTAL(110,Table1[Qty])", nullptr},
        {0, "", ""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(tavrinel_book_set_table_total_fn(b, 0, 1, c.code), 0) << last();
        EXPECT_EQ(input(b, 0, 5, 1), c.formula);
        if (c.shown) EXPECT_EQ(text(b, 0, 5, 1), c.shown) << c.code;
        // The code is read back after each change, which ties the stored function to the formula
        // written in the cell.
        ASSERT_EQ(tavrinel_book_table_total_fn(b, 0, 1, &code), 0);
        EXPECT_EQ(code, int32_t(c.code));
    }
    // Valid codes end at 8 and the columns of this table at 2, so 9 and the column 3 below are the
    // first values out of range.
    EXPECT_EQ(tavrinel_book_set_table_total_fn(b, 0, 1, 9), -3);
    EXPECT_EQ(last(), "столбец или функция вне диапазона / column or function out of range");
    EXPECT_EQ(tavrinel_book_set_table_total_fn(b, 0, 3, 1), -3);
    EXPECT_EQ(last(), "столбец или функция вне диапазона / column or function out of range");
    // The look's list shorter than the table: the missing columns report 0.
    b.b->layouts[0].table_looks.at("table1").totals = {{"sum", ""}};
    ASSERT_EQ(tavrinel_book_table_total_fn(b, 0, 0, &code), 0);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(tavrinel_book_table_total_fn(b, 0, 2, &code), 0);
    EXPECT_EQ(code, 0);
    b.b->layouts[0].table_looks.at("table1").totals = {{"SUM", ""}};
    // Stored function names are matched with regard to case: "sum" gave 1 above, while "SUM" is
    // not recognised and reads as no function.
    ASSERT_EQ(tavrinel_book_table_total_fn(b, 0, 0, &code), 0);
    EXPECT_EQ(code, 0);
}

TEST(BookTables, ColumnNamesAreEscapedInTotals) {
    struct Case {
        const char* heading;
        const char* formula;
    };
    // Inside a structured reference the characters [ ] # and ' each need an apostrophe in front.
    // "Cost]" therefore becomes Cost'], and the bracket after it closes the reference.
    const Case cases[] = {
        {"Cost]", "=SUBTOTAL(109,Table1[Cost']])"},
        {"a[b", "=SUBTOTAL(109,Table1[a'[b])"},
        {"#n", "=SUBTOTAL(109,Table1['#n])"},
        {"it's", "=SUBTOTAL(109,Table1[it''s])"},
    };
    for (const auto& c : cases) {
        Book b;
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, c.heading), 0);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 0, "4"), 0);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 2, 0, "5"), 0);
        ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 2, 0, 1, nullptr, nullptr), 0);
        ASSERT_EQ(tavrinel_book_set_table_totals(b, 0, 1), 0) << last();
        EXPECT_EQ(input(b, 0, 3, 0), c.formula);
        // 4 + 5 = 9 shows that the escaped name also leads back to its column when the formula is
        // calculated, beyond merely looking right as text.
        EXPECT_EQ(text(b, 0, 3, 0), "9") << c.heading;
    }
}

TEST(BookTables, TotalsRefusalsLeaveEverything) {
    // No row below the table.
    Book b;
    // The table ends on row 1048575, the last one, so a totals row has nowhere to go.
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 1'048'574, 0, 1'048'575, 0, 1, nullptr, nullptr), 0);
    EXPECT_EQ(tavrinel_book_set_table_totals(b, 0, 1), -3);
    EXPECT_EQ(last(), "под таблицей нет места / no room below the table");
    EXPECT_EQ(info(b, 0).totals_rows, 0u);

    // The row insertion refused: a cell on the last row would be pushed off.
    Book full;
    // A4 is directly under the table, so switching the totals on has to insert a row, and that
    // would push the filled cell on the last row off the sheet.
    ASSERT_EQ(tavrinel_book_set_input(full, 0, 3, 0, "x"), 0);
    ASSERT_EQ(tavrinel_book_set_input(full, 0, 1'048'575, 5, "edge"), 0);
    ASSERT_EQ(tavrinel_book_add_table(full, 0, 0, 0, 2, 0, 1, nullptr, nullptr), 0);
    EXPECT_EQ(tavrinel_book_set_table_totals(full, 0, 1), -3);
    EXPECT_EQ(text(full, 0, 3, 0), "x");
    EXPECT_EQ(info(full, 0).last_row, 2u);

    // A totals formula that does not parse, after the row was inserted:
    // the insertion is taken back with the rest.
    Book bad;
    sales(bad);
    // The text in A6 forces the row insertion, so by the time the formula fails there is already a
    // change to undo.
    ASSERT_EQ(tavrinel_book_set_input(bad, 0, 5, 0, "keep"), 0);
    ASSERT_EQ(tavrinel_book_set_format(bad, 0, 5, 0, "0.00"), 0);
    ASSERT_EQ(tavrinel_book_add_table(bad, 0, 0, 0, 4, 2, 1, nullptr, nullptr), 0);
    // The quote is written straight into the model, and the formula built from this name then
    // cannot be parsed.
    bad.b->workbook.tables[0].name = "bad\"";
    EXPECT_EQ(tavrinel_book_set_table_totals(bad, 0, 1), -3);
    // Only a fragment of the parser's message is compared, so the test does not depend on the
    // position it reports.
    EXPECT_NE(last().find("(знак "), std::string::npos) << last();
    EXPECT_EQ(text(bad, 0, 5, 0), "keep");
    // The format must return to row 5 together with its cell; the key is sheet, row and column. A
    // rollback of the texts alone would leave it on row 6.
    EXPECT_EQ(bad.b->cell_formats.count({0, 5, 0}), 1u);
    EXPECT_EQ(input(bad, 0, 6, 0), "");
    EXPECT_EQ(info(bad, 0).last_row, 4u);
    EXPECT_EQ(info(bad, 0).totals_rows, 0u);
    EXPECT_EQ(faults_of(*bad.b), "");
}

TEST(BookTables, TotalsRowInsertionBesideATableOnTheLastRow) {
    // A table on the last row of the sheet beside the row insertion.
    Book b;
    // This table has no header and its cells are empty. Unlike the filled cell on the last row in
    // the test above, it must not stop the insertion.
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 1'048'575, 5, 1'048'575, 6, 0, nullptr, nullptr), 0);
    sales(b);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 5, 0, "in the way"), 0);
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 4, 2, 1, nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_set_table_totals(b, 1, 1), 0) << last();
    // The index is worked out from the count because the changed table moves to the end of the
    // list, and the test does not fix how many tables remain after the insertion.
    const uint32_t last_index = uint32_t(tavrinel_book_table_count(b) - 1);
    const TavrinelTableInfo t = info(b, last_index);
    EXPECT_STREQ(t.name, "Table2");
    EXPECT_EQ(t.last_row, 5u);
    EXPECT_EQ(input(b, 0, 5, 2), "=SUBTOTAL(109,Table2[Amount])");
    EXPECT_EQ(text(b, 0, 6, 0), "in the way");
    EXPECT_EQ(faults_of(*b.b), "");
}

TEST(BookTables, RemovingKeepsCells) {
    Book b;
    sales(b);
    // The format makes C2 show "10.00" instead of "10", so the check after the removal covers the
    // formatting as well as the value.
    ASSERT_EQ(tavrinel_book_set_format(b, 0, 1, 2, "0.00"), 0);
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 4, 2, 1, nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 10, 0, 11, 0, 1, nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 20, 0, 21, 0, 1, nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 7, 7, "=SUM(Table1[Amount])"), 0);
    EXPECT_EQ(text(b, 0, 7, 7), "100");
    // Removing index 0 moves the later tables down by one; an index held from before the call now
    // means another table.
    ASSERT_EQ(tavrinel_book_remove_table(b, 0), 0) << last();
    EXPECT_EQ(tavrinel_book_table_count(b), 2);
    EXPECT_STREQ(info(b, 0).name, "Table2");
    EXPECT_STREQ(info(b, 1).name, "Table3");
    EXPECT_EQ(text(b, 0, 1, 2), "10.00");
    EXPECT_EQ(text(b, 0, 0, 0), "Item");
    EXPECT_EQ(b.b->layouts[0].table_looks.count("table1"), 0u);
    // The formula cell survives, but its reference to the removed table has nothing to point at.
    // It turns into an error and does not keep the old 100.
    EXPECT_EQ(text(b, 0, 7, 7), "#REF!");
    EXPECT_EQ(faults_of(*b.b), "");
}

TEST(BookTables, ProtectedSheetRefusesChanges) {
    Book b;
    sales(b);
    ASSERT_EQ(tavrinel_book_add_sheet(b, nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 4, 2, 1, nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_add_table(b, 1, 0, 0, 4, 2, 1, nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0x7FFF), 0);
    struct Case {
        int (*call)(TavrinelBook*);
        int rc;
    };
    // The lambdas capture nothing, so they convert to plain function pointers and one loop can run
    // every changing call.
    const Case cases[] = {
        {[](TavrinelBook* b) { return tavrinel_book_add_table(b, 0, 10, 0, 12, 1, 1, nullptr, nullptr); }, -3},
        // The guard comes before the style, the area and the sheet.
        {[](TavrinelBook* b) { return tavrinel_book_add_table(b, 0, 0, 0, 1'048'576, 0, 1, "\xff", nullptr); }, -3},
        {[](TavrinelBook* b) { return tavrinel_book_remove_table(b, 0); }, -3},
        {[](TavrinelBook* b) { return tavrinel_book_set_table_style(b, 0, "x", 1, 1, 1, 1); }, -3},
        {[](TavrinelBook* b) { return tavrinel_book_set_table_totals(b, 0, 1); }, -3},
        {[](TavrinelBook* b) { return tavrinel_book_set_table_total_fn(b, 0, 0, 1); }, -3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(b), c.rc);
        // rfind with start 0 can match only at the beginning, so this is a prefix test and the
        // rest of the message stays open.
        EXPECT_EQ(last().rfind("Лист защищён", 0), 0u) << last();
    }
    EXPECT_EQ(tavrinel_book_table_count(b), 2);
    EXPECT_EQ(info(b, 0).totals_rows, 0u);
    // The other sheet's table is free to change; reading is never guarded.
    EXPECT_EQ(tavrinel_book_set_table_totals(b, 1, 1), 0) << last();
    int32_t code = -1;
    EXPECT_EQ(tavrinel_book_table_total_fn(b, 1, 2, &code), 0);
    // The table on sheet 1 has no numbers, so its last column gets the count function, code 3,
    // where the filled table of the totals test got the sum, code 1.
    EXPECT_EQ(code, 3);  // an empty table counts
    EXPECT_EQ(tavrinel_book_add_table(b, 1, 10, 0, 12, 1, 1, nullptr, nullptr), 0);
}

TEST(BookTables, ColumnNamesFollowColumnEdits) {
    struct Case {
        int (*edit)(TavrinelBook*);
        uint32_t first_col, last_col;
        std::vector<std::string> names;
    };
    // A column inserted inside the table gets a generated heading by its new position: two columns
    // put in at 1 become Column2 and Column3. An insertion at 0 lies before the table and only
    // moves it to columns 1 to 3. The deletion from column 2 reaches past the right edge, and the
    // table loses just Amount.
    const Case cases[] = {
        {[](TavrinelBook* b) { return tavrinel_book_delete_cols(b, 0, 1, 1); }, 0, 1, {"Item", "Amount"}},
        {[](TavrinelBook* b) { return tavrinel_book_insert_cols(b, 0, 1, 2); },
         0,
         4,
         {"Item", "Column2", "Column3", "Qty", "Amount"}},
        {[](TavrinelBook* b) { return tavrinel_book_insert_cols(b, 0, 0, 1); }, 1, 3, {"Item", "Qty", "Amount"}},
        {[](TavrinelBook* b) { return tavrinel_book_delete_cols(b, 0, 2, 5); }, 0, 1, {"Item", "Qty"}},
        // Cells shifted right within rows that hold the whole table.
        {[](TavrinelBook* b) { return tavrinel_book_shift_cells(b, 0, 0, 1, 9, 1, 1, 0); },
         0,
         3,
         {"Item", "Column2", "Qty", "Amount"}},
    };
    for (const auto& c : cases) {
        Book b;
        sales(b);
        ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 4, 2, 1, nullptr, nullptr), 0);
        // The formula names Amount, the column that the fourth case deletes, so the consistency
        // check also runs on a book whose reference has lost its target.
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 8, 8, "=SUM(Table1[Amount])"), 0);
        ASSERT_EQ(c.edit(b), 0) << last();
        const TavrinelTableInfo t = info(b, 0);
        EXPECT_EQ(t.first_col, c.first_col);
        EXPECT_EQ(t.last_col, c.last_col);
        EXPECT_EQ(columns(b, 0), c.names);
        EXPECT_EQ(faults_of(*b.b), "");
    }
    // The reference to a column still there keeps its sum.
    Book b;
    sales(b);
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 4, 2, 1, nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 8, 5, "=SUM(Table1[Amount])"), 0);
    ASSERT_EQ(tavrinel_book_insert_cols(b, 0, 1, 1), 0);
    // The formula was typed in column 5 and the insertion at column 1 moved it to column 6; it
    // still finds Amount by name although that column moved as well.
    EXPECT_EQ(text(b, 0, 8, 6), "100");
}

}  // namespace TAVRINEL_FILE_LOCAL

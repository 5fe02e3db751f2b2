// Tables and structured references.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "tavrinel-calc/book/tables.h"

using namespace engine_test;
using tavrinel_calc::graph::Area;
using tavrinel_calc::tables::Table;
using tavrinel_calc::value::ErrorKind;

namespace TAVRINEL_FILE_LOCAL {

// Sales on sheet 0: rows 4 to 10, columns 2 to 4, one header and one totals row.
Table sales(std::uint32_t header = 1, std::uint32_t totals = 1) {
    // With the default arguments the data rows are 5 to 9, and Region, Amount and Unit Price are
    // columns 2, 3 and 4. The expected areas in the tests follow from these numbers.
    return Table{"Sales", 0, Area{0, 4, 2, 10, 4}, header, totals, {"Region", "Amount", "Unit Price"}};
}

// Zero-based, with both ends included. The sheet is left out because check() expects sheet 0,
// where the table lies, wherever the reference is written.
struct Resolved {
    std::uint32_t row1, col1, row2, col2;
};

struct Row {
    const char* text;
    std::size_t sheet;
    std::uint32_t row, col;  // where the reference is written
    std::variant<Resolved, ErrorKind> want;
};

// A failed ASSERT returns from this helper only, so the remaining rows of a list are still
// checked.
void check(const std::vector<Table>& tables, const Row& r) {
    auto got = tavrinel_calc::tables::resolve(tables, r.text, r.sheet, r.row, r.col);
    if (auto* e = std::get_if<ErrorKind>(&r.want)) {
        ASSERT_FALSE(got) << r.text;
        EXPECT_EQ(got.error(), *e) << r.text;
        return;
    }
    ASSERT_TRUE(got) << r.text;
    const Resolved& w = std::get<Resolved>(r.want);
    EXPECT_EQ(*got, (Area{0, w.row1, w.col1, w.row2, w.col2})) << r.text;
}

TEST(Tables, ResolvesTheSalesExample) {
    // The position matters for references to the current row. Sales[@Amount] gives a value error
    // on the header row 4, the totals row 10 or another sheet. [@Amount] without a table name
    // works at column 3, inside the table, and gives a reference error at column 9, outside it.
    const Row rows[] = {
        {"Sales[Amount]", 0, 0, 0, Resolved{5, 3, 9, 3}},
        {"sales[AMOUNT]", 0, 0, 0, Resolved{5, 3, 9, 3}},
        {"Sales[[Region]:[Unit Price]]", 0, 0, 0, Resolved{5, 2, 9, 4}},
        {"Sales[[Unit Price]:[Region]]", 0, 0, 0, Resolved{5, 2, 9, 4}},
        {"Sales[[Region],[Unit Price]]", 0, 0, 0, Resolved{5, 2, 9, 4}},
        {"Sales[#All]", 0, 0, 0, Resolved{4, 2, 10, 4}},
        {"Sales[#Headers]", 0, 0, 0, Resolved{4, 2, 4, 4}},
        {"Sales[#Totals]", 0, 0, 0, Resolved{10, 2, 10, 4}},
        {"Sales[[#Headers],[#Data]]", 0, 0, 0, Resolved{4, 2, 9, 4}},
        {"Sales[[#Data],[#Totals]]", 0, 0, 0, Resolved{5, 2, 10, 4}},
        {"Sales[[#Headers],[#Totals]]", 0, 0, 0, Resolved{4, 2, 10, 4}},
        {"Sales[[#Headers],[Amount]]", 0, 0, 0, Resolved{4, 3, 4, 3}},
        {"Sales[ #THIS ROW ]", 0, 7, 0, Resolved{7, 2, 7, 4}},
        {"Sales[#ThisRow]", 0, 7, 0, ErrorKind::Ref},
        {"Sales[]", 0, 0, 0, Resolved{5, 2, 9, 4}},
        {"Sales[@Amount]", 0, 7, 0, Resolved{7, 3, 7, 3}},
        {"Sales[@[Unit Price]]", 0, 7, 0, Resolved{7, 4, 7, 4}},
        {"Sales[[#This Row],[Amount]]", 0, 7, 0, Resolved{7, 3, 7, 3}},
        {"Sales[@Amount]", 0, 4, 0, ErrorKind::Value},
        {"Sales[@Amount]", 0, 10, 0, ErrorKind::Value},
        {"Sales[@Amount]", 1, 7, 0, ErrorKind::Value},
        {"[@Amount]", 0, 6, 3, Resolved{6, 3, 6, 3}},
        {"[@Amount]", 0, 6, 9, ErrorKind::Ref},
        {"Sales[Price]", 0, 0, 0, ErrorKind::Ref},
        {"Cost[Amount]", 0, 0, 0, ErrorKind::Ref},
        {"Sales", 0, 0, 0, ErrorKind::Ref},
        {"Sales[ Unit Price ]", 0, 0, 0, ErrorKind::Ref},
    };
    std::vector<Table> tables{sales()};
    for (const Row& r : rows) check(tables, r);
}

TEST(Tables, MissingPartsGiveRef) {
    const Row no_totals[] = {{"Sales[#Totals]", 0, 0, 0, ErrorKind::Ref},
                             {"Sales[#Headers]", 0, 0, 0, Resolved{4, 2, 4, 4}}};
    for (const Row& r : no_totals) check({sales(1, 0)}, r);
    // The header and totals counts are independent: leaving out one makes only its own part
    // unavailable.
    check({sales(0, 1)}, {"Sales[#Headers]", 0, 0, 0, ErrorKind::Ref});
    // Every row a header or totals row: no data rows.
    Table thin = sales(4, 3);
    // The area has 10 - 4 + 1 = 7 rows, and 4 + 3 uses them all. A column then has no data rows to
    // give, while #All still covers the whole area.
    check({thin}, {"Sales[Amount]", 0, 0, 0, ErrorKind::Ref});
    check({thin}, {"Sales[#All]", 0, 0, 0, Resolved{4, 2, 10, 4}});
}

TEST(Tables, EscapedColumnNames) {
    Table t = sales();
    // An apostrophe in a reference makes the next character literal, so a column name may contain
    // a bracket, an apostrophe or a leading #.
    t.columns = {"A]B", "it's", "#x"};
    const Row rows[] = {
        {"Sales[A']B]", 0, 0, 0, Resolved{5, 2, 9, 2}},
        {"Sales[it''s]", 0, 0, 0, Resolved{5, 3, 9, 3}},
        {"Sales['#x]", 0, 0, 0, Resolved{5, 4, 9, 4}},
        {"Sales[[A']B]:['#x]]", 0, 0, 0, Resolved{5, 2, 9, 4}},
    };
    for (const Row& r : rows) check({t}, r);
    // The doubled apostrophe gives one, and the last one, with nothing after it to escape, is
    // dropped.
    EXPECT_EQ(tavrinel_calc::tables::unescape("a''b'"), "a'b");
}

TEST(Tables, FormulasFollowTheTable) {
    Book b;
    // Each data cell in Amount holds its own row number, so the first sum is 5 + 6 + 7 + 8 + 9 =
    // 35.
    for (int r = 5; r <= 9; ++r) b.wb.set_value(0, std::uint32_t(r), 3, Value(double(r)));
    b.wb.add_table(sales());
    b.set("A1", "=REDUCE(0,Sales[Amount],LAMBDA(a,x,a+x))");
    b.recalc();
    EXPECT_EQ(b.get("A1"), "35");
    b.wb.set_value(0, 6, 3, Value(100.0));  // an edit inside the column recalculates the reader
    b.recalc();
    // Row 6 went from 6 to 100: 35 - 6 + 100 = 129.
    EXPECT_EQ(b.get("A1"), "129");
    Table narrower = sales();
    // Row 8 is now the totals row, so 5 + 100 + 7 = 112 remains.
    narrower.area.row2 = 8;  // now data rows 5 to 7
    b.wb.add_table(narrower);
    // Adding a table under an existing name replaces it, and the formula must follow the new area
    // without being entered again.
    ASSERT_EQ(b.wb.tables.size(), 1u);
    b.recalc();
    EXPECT_EQ(b.get("A1"), "112");
}

TEST(Tables, ReplacingAndRemoving) {
    Book b;
    b.wb.add_table(sales());
    Table other = sales();
    other.name = "Other";
    b.wb.add_table(other);
    Table upper = sales();
    upper.name = "SALES";
    b.wb.add_table(upper);
    ASSERT_EQ(b.wb.tables.size(), 2u);
    // Names match without regard to case, so SALES replaces Sales. The replacement goes to the
    // end, behind Other.
    EXPECT_EQ(b.wb.tables[1].name, "SALES");
    b.set("A1", "=Sales[[#Totals],[Amount]]");
    // Row 10 is the totals row and column 3 is Amount, the one cell that the formula reads.
    b.wb.set_value(0, 10, 3, Value(5.0));
    b.recalc();
    EXPECT_EQ(b.get("A1"), "5");
    EXPECT_TRUE(b.wb.remove_table("sales"));
    b.recalc();
    EXPECT_EQ(b.get("A1"), "#REF!");
    EXPECT_FALSE(b.wb.remove_table("sales"));
    // A removal that finds no table must not mark any formula for calculation.
    EXPECT_TRUE(b.wb.dirty.empty());
}

}  // namespace TAVRINEL_FILE_LOCAL

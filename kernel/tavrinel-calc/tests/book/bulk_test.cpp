// Entering formulas in one batch must give the same workbook as giving each
// cell a tree of its own, whatever the batch shares between cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "tavrinel-calc/book/formula_cache.h"
#include "tavrinel-calc/formula/parser.h"

using namespace engine_test;
using tavrinel_calc::book::FormulaText;
using tavrinel_calc::book::FormulaTree;

namespace TAVRINEL_FILE_LOCAL {

struct Entry {
    const char* cell;
    const char* text;
};

// Texts chosen so that filled copies share a key, and so that look-alikes
// (strings, function and sheet names, whole columns) must not.
const std::vector<Entry> ENTRIES = {
    {"B1", "=A1*2"},
    {"B2", "=A2*2"},
    {"B3", "=A3*2"},
    {"C1", "=LOG10(A1)"},
    {"C2", "=LOG10(A2)"},
    {"D1", "=SUM(A:A)"},
    {"E1", "=SUM(A:A)"},
    {"D2", "=SUM($A:A)"},
    {"E2", "=SUM($A:A)"},
    {"F1", "=\"A1\"&A1"},
    {"F2", "=\"A1\"&A2"},
    {"G1", "=Sheet2!A1"},
    {"G2", "=Sheet2!A2"},
    {"G3", "='My Sheet'!B2+1"},
    {"G4", "='My Sheet'!B3+1"},
    {"H1", "=$A$1+A1"},
    {"H2", "=$A$1+A2"},
    {"H3", "=A$1+$A3"},
    {"I4", "=B$1+$A4"},
    {"I1", "=XFD1+1"},
    {"I2", "=XFE2+1"},
    {"J1", "=1E5+E5"},
    {"J2", "=1E5+E6"},
    {"K1", "=a1+b1"},
    {"K2", "=A2+B2"},
    {"L1", "=SUM(A1:B2)"},
    {"L2", "=SUM(A2:B3)"},
    {"L3", "=SUM(A3:B4)"},
    {"M1", "=1+2"},
    {"M2", "=1+2"},
    {"M3", "=ROW()"},
    {"M4", "=ROW()"},
    {"N1", "=LET(x,A1,x*2)"},
    {"N2", "=LET(x,A2,x*2)"},
    {"O1", "=Table1[Col]"},
    {"O2", "=Table1[Col]"},
    {"P1", "=INDIRECT(\"A1\")+A1"},
    {"P2", "=INDIRECT(\"A1\")+A2"},
    {"B5", "=B4+1"},
    {"C5", "=C4+1"},
    {"D5", "=D4+1"},
    {"Q1", "=Name_1+A1"},
    {"Q2", "=Name_1+A2"},
};

void constants(Workbook& wb) {
    wb.add_sheet("Sheet2");
    wb.add_sheet("My Sheet");
    for (std::uint32_t r = 0; r < 8; ++r) {
        wb.set_value(0, r, 0, Value(double(r + 1)));
        wb.set_value(1, r, 0, Value(double(10 * (r + 1))));
        wb.set_value(2, r, 1, Value(double(100 * (r + 1))));
    }
    (void)wb.define_name("Name_1", std::nullopt, "=Sheet1!$A$3");
}

void expect_same(const Workbook& want, const Workbook& got, const std::string& when) {
    want.sheets[0].cells.for_each([&](std::uint32_t r, std::uint32_t c, const tavrinel_calc::book::Cell&) {
        EXPECT_EQ(want.formula(0, r, c), got.formula(0, r, c)) << when << " row " << r << " col " << c;
        EXPECT_EQ(show(want.value(0, r, c)), show(got.value(0, r, c))) << when << " row " << r << " col " << c;
    });
    EXPECT_EQ(want.sheets[0].cells.size(), got.sheets[0].cells.size()) << when;
}

TEST(BulkEntry, SameAsOneByOne) {
    Book one, bulk;
    constants(one.wb);
    constants(bulk.wb);
    std::vector<FormulaText> batch;
    for (const Entry& e : ENTRIES) {
        auto [r, c] = at(e.cell);
        // The reference side: a tree of its own for every cell.
        auto tree = tavrinel_calc::parser::parse(e.text);
        ASSERT_TRUE(tree) << e.text;
        one.wb.set_formula_expr(0, r, c, std::make_shared<const tavrinel_calc::ast::Expr>(std::move(*tree)));
        batch.push_back({r, c, e.text});
    }
    ASSERT_TRUE(bulk.wb.set_formulas(0, batch));
    one.recalc();
    bulk.recalc();
    expect_same(one.wb, bulk.wb, "entered");
    // The snapshot holds each cell's own formula, however the trees are shared.
    tavrinel_wire::Bytes a, b;
    one.wb.put(a);
    bulk.wb.put(b);
    EXPECT_TRUE(a == b);
    // So does a copy.
    Workbook copy = bulk.wb;
    copy.mark_all_dirty();
    copy.recalc();
    expect_same(one.wb, copy, "copied");

    // Shared trees must not be edited for one cell alone.
    for (Book* b : {&one, &bulk}) {
        ASSERT_TRUE(b->wb.insert_rows(0, 1, 2));
        ASSERT_TRUE(b->wb.delete_cols(0, 0, 1));
        b->recalc();
    }
    expect_same(one.wb, bulk.wb, "restructured");
    // A later edit of the precedents reaches every sharer.
    for (Book* b : {&one, &bulk}) {
        b->wb.set_value(0, 0, 26, Value(7.0));
        b->set("A4", "50");
        b->recalc();
    }
    expect_same(one.wb, bulk.wb, "edited");
}

TEST(BulkEntry, RefusedBatchEntersNothing) {
    Book b;
    b.set("B1", "5");
    std::vector<FormulaText> batch = {{0, 0, "=B1*2"}, {1, 0, "=B2*2"}, {2, 0, "=SUM(B1"}, {0, 1, "=1"}};
    auto got = b.wb.set_formulas(0, batch);
    ASSERT_FALSE(got);
    EXPECT_FALSE(got.error().message.empty());
    b.recalc();
    EXPECT_EQ(b.get("A1"), "<empty>");
    EXPECT_EQ(b.get("B1"), "5");
    EXPECT_EQ(b.wb.sheets[0].cells.size(), 1u);
}

TEST(BulkEntry, ReplacesCellsAndWakesReaders) {
    Book b;
    b.set("A1", "=B1+1");
    b.set("B1", "=5");
    b.recalc();
    // B1 twice: the later text stands; A1 reads it.
    std::vector<FormulaText> batch = {{0, 1, "=10"}, {1, 1, "=3"}, {0, 1, "=B2*4"}};
    ASSERT_TRUE(b.wb.set_formulas(0, batch));
    b.recalc();
    EXPECT_EQ(b.get("B1"), "12");
    EXPECT_EQ(b.get("A1"), "13");
    EXPECT_EQ(b.wb.formula(0, 0, 1), "=B2*4");
}

// Trees a reader parsed itself, shared through its own cache, enter as the
// texts would: the same cells, values and snapshot, a cell given twice
// taking its later tree and formulas already there woken.
TEST(BulkEntry, TreesAsTheirTexts) {
    Book text, trees;
    for (Book* b : {&text, &trees}) {
        constants(b->wb);
        b->set("Z1", "=B1+1");
        b->recalc();
    }
    std::vector<Entry> entries = ENTRIES;
    entries.push_back({"B1", "=A5*3"});
    std::vector<FormulaText> by_text;
    std::vector<FormulaTree> by_tree;
    tavrinel_calc::book::FormulaCache cache(std::size_t(1) << 20);
    for (const Entry& e : entries) {
        auto [r, c] = at(e.cell);
        by_text.push_back({r, c, e.text});
        auto t = cache.tree(std::string_view(e.text).substr(1), r, c);
        ASSERT_TRUE(t) << e.text;
        by_tree.push_back({r, c, t->expr, t->offsets});
    }
    ASSERT_TRUE(text.wb.set_formulas(0, by_text));
    trees.wb.set_formula_trees(0, by_tree);
    text.recalc();
    trees.recalc();
    expect_same(text.wb, trees.wb, "entered");
    EXPECT_EQ(trees.wb.formula(0, 0, 1), "=A5*3");
    EXPECT_EQ(trees.get("Z1"), "16");
    tavrinel_wire::Bytes a, b;
    text.wb.put(a);
    trees.wb.put(b);
    EXPECT_TRUE(a == b);
    for (Book* k : {&text, &trees}) {
        ASSERT_TRUE(k->wb.insert_rows(0, 1, 2));
        k->set("A1", "50");
        k->recalc();
    }
    expect_same(text.wb, trees.wb, "edited");
}

}  // namespace TAVRINEL_FILE_LOCAL

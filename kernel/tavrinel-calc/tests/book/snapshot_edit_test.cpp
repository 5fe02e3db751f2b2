// Structural edits on a workbook received as a snapshot behave as on the same
// workbook entered cell by cell.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine_fixture.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/formula/adjust.h"
#include "tavrinel-calc/formula/parser.h"

using namespace engine_test;
namespace ast = tavrinel_calc::ast;

namespace TAVRINEL_FILE_LOCAL {

// A saved input of the snapshot fuzz target; empty when it cannot be read.
tavrinel_wire::Bytes saved(const std::string& name) {
    std::ifstream in(std::string(TAVRINEL_TEST_DATA) + "/../../fuzz/regressions/snapshot/" + name, std::ios::binary);
    return tavrinel_wire::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Q1 reads A1 in offset form, its reference carrying a second corner
// (`corner` rows below and columns right of the first), as a damaged or
// hostile worker could send it.
tavrinel_wire::Bytes planted(std::uint32_t rows, std::uint32_t cols) {
    Workbook wb;
    wb.add_sheet("Sheet1");
    auto e = tavrinel_calc::parser::parse("A1");
    EXPECT_TRUE(e.has_value());
    ast::Expr off = ast::to_offsets(*e, 0, 16);
    auto* ref = off.as<ast::Expr::Ref>();
    EXPECT_NE(ref, nullptr);
    ref->ref.row2.index += rows;
    ref->ref.col2.index += cols;
    wb.set_formula_expr(0, 0, 16, std::make_shared<const ast::Expr>(std::move(off)), true);
    return tavrinel_wire::encode(wb);
}

TEST(SnapshotEdits, SingleCellWithSecondCornerReadsAsItsCell) {
    struct Case {
        std::uint32_t rows, cols;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 16}, {5, 3}};
    for (const Case& k : cases) {
        auto wb = tavrinel_wire::decode<Workbook>(planted(k.rows, k.cols));
        ASSERT_TRUE(wb.has_value());
        ASSERT_TRUE(wb->accept_snapshot().has_value());
        wb->set_value(0, 0, 0, Value(7.0));
        wb->set_value(0, 1, 0, Value(8.0));
        wb->recalc();
        EXPECT_EQ(show(wb->value(0, 0, 16)), "7") << k.rows << "," << k.cols;
        EXPECT_EQ(wb->formula(0, 0, 16).value_or(""), "=A1");
        ASSERT_TRUE(wb->insert_rows(0, 0, 1).has_value());
        ASSERT_TRUE(wb->delete_cols(0, 0, 1).has_value());
        wb->recalc();
        EXPECT_EQ(show(wb->value(0, 1, 15)), "#REF!") << k.rows << "," << k.cols;
    }
}

// The same formula entered as text, edited the same way.
TEST(SnapshotEdits, EnteredFormulaGivesTheSameAnswer) {
    Book b;
    b.set("A1", "7");
    b.set("Q1", "=A1");
    ASSERT_TRUE(b.wb.insert_rows(0, 0, 1).has_value());
    ASSERT_TRUE(b.wb.delete_cols(0, 0, 1).has_value());
    b.recalc();
    EXPECT_EQ(b.get("P2"), "#REF!");
}

// The saved fuzz input behind the fault decodes, passes acceptance and
// gives #REF! after the two edits.
TEST(SnapshotEdits, SavedReproducer) {
    auto wb = tavrinel_wire::decode<Workbook>(saved("single-cell-second-corner"));
    ASSERT_TRUE(wb.has_value());
    ASSERT_TRUE(wb->accept_snapshot().has_value());
    ASSERT_TRUE(wb->insert_rows(0, 0, 1).has_value());
    ASSERT_TRUE(wb->delete_cols(0, 0, 1).has_value());
    wb->recalc();
    EXPECT_EQ(show(wb->value(0, 1, 15)), "#REF!");
}

// The workbook as a parse worker would send it, received and accepted.
Workbook received(const Workbook& sent) {
    auto wb = tavrinel_wire::decode<Workbook>(tavrinel_wire::encode(sent));
    EXPECT_TRUE(wb.has_value());
    EXPECT_TRUE(wb->accept_snapshot().has_value());
    return std::move(*wb);
}

// Inserting columns is allowed or refused on a received sheet as on the same
// sheet entered cell by cell: a blank cell record or a spill anchor that no
// formula makes holds nothing an insertion could push off the sheet.
TEST(SnapshotEdits, InsertionsAllowedAsOnTheEnteredSheet) {
    struct Case {
        const char* what;
        void (*plant)(Workbook&);  // what only a snapshot can hold
        const char* formula_at_xfc1;
        bool allowed;
    };
    const Case cases[] = {
        {"blank cell at XFD128", [](Workbook& w) { w.sheets[0].cells.set(127, 16'383, tavrinel_calc::book::Cell()); },
         nullptr, true},
        {"spill anchor at XFD1 without a spill",
         [](Workbook& w) { w.sheets[0].spill_anchors[tavrinel_calc::book::pack(0, 16'383)] = 0; }, nullptr, true},
        {"a spill reaching XFD1", [](Workbook&) {}, "=SEQUENCE(1,2)", false},
        {"a number at XFD1", [](Workbook& w) { w.set_value(0, 0, 16'383, Value(1.0)); }, nullptr, false},
    };
    for (const Case& k : cases) {
        Workbook sent;
        sent.add_sheet("Sheet1");
        sent.set_value(0, 0, 0, Value(7.0));
        if (k.formula_at_xfc1) {
            ASSERT_TRUE(sent.set_formula(0, 0, 16'382, k.formula_at_xfc1));
        }
        sent.recalc();
        k.plant(sent);
        Workbook wb = received(sent);
        EXPECT_EQ(wb.insert_cols(0, 1, 2).has_value(), k.allowed) << k.what;
        wb.recalc();
        EXPECT_EQ(show(wb.value(0, 0, 0)), "7") << k.what;
    }
}

// The saved fuzz input: A1 and a blank cell record at XFD128.
TEST(SnapshotEdits, SavedBlankCellReproducer) {
    auto wb = tavrinel_wire::decode<Workbook>(saved("edit-refused-unlike-entered"));
    ASSERT_TRUE(wb.has_value());
    ASSERT_TRUE(wb->accept_snapshot().has_value());
    EXPECT_TRUE(wb->insert_cols(0, 1, 2).has_value());
}

}  // namespace TAVRINEL_FILE_LOCAL

/*
 * Checks how array results spread from their anchor cell over neighbours, what blocks them, and
 * how readers follow when an area grows, shrinks or disappears. The tests store formulas,
 * recalculate and read the cells back, then often change an input and recalculate again. Besides
 * the cell texts they look at the book's own records: spill_size for the extent of a live spill,
 * spills for blocked ones, and the sheet's spill_anchors. Extents are given as rows, then columns,
 * and positions as zero-based sheet, row and column.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "tavrinel-calc/eval/eval.h"

using namespace engine_test;
using tavrinel_calc::book::Extent;
using tavrinel_calc::book::FormulaState;
using tavrinel_calc::book::RecalcStatus;

namespace TAVRINEL_FILE_LOCAL {

// A space follows the last cell too, so the expected strings end with one.
std::string block(const Book& b, std::initializer_list<const char*> cells) {
    std::string s;
    for (const char* c : cells) s += b.get(c) + " ";
    return s;
}

TEST(Spill, ThreeByTwoIntoEmptyCells) {
    Book b;
    b.set("A1", "={1,2;3,4;5,6}");
    b.recalc();
    EXPECT_EQ(block(b, {"A1", "B1", "A2", "B2", "A3", "B3", "A4"}), "1 2 3 4 5 6 <empty> ");
    EXPECT_EQ(b.wb.spill_size(0, 0, 0), (Extent{3, 2}));
    // A1# takes the whole 3 by 2 area, so D1 spills over D1:E3 and its last row reads 5 and 6.
    b.set("D1", "=A1#");
    b.set("F1", "=B3");
    b.recalc();
    EXPECT_EQ(b.get("D3") + b.get("E3"), "56");
    EXPECT_EQ(b.get("F1"), "6");
}

TEST(Spill, TypingIntoTheAreaBlocksAndClearingReleases) {
    Book b;
    b.set("A1", "={1,2;3,4;5,6}");
    b.set("D1", "=B2*10");
    b.recalc();
    EXPECT_EQ(b.get("D1"), "40");
    b.set("B2", "x");
    // Storing into the area makes the anchor pending at once, before a recalculation.
    EXPECT_EQ(b.wb.formula_at(0, 0, 0)->state, FormulaState::Pending);
    b.recalc();
    EXPECT_EQ(block(b, {"A1", "B1", "B2", "A3"}), "#SPILL! <empty> \"x\" <empty> ");
    // The blocked spill stays recorded while it waits for its area; the entry is gone once B2 is
    // cleared and the array fits again. D1 meanwhile multiplies the text "x", hence #VALUE!.
    EXPECT_EQ(b.wb.spills.size(), 1u);
    EXPECT_EQ(b.get("D1"), "#VALUE!");
    b.set("B2", "");
    b.recalc();
    EXPECT_EQ(block(b, {"A1", "B2", "B3"}), "1 4 6 ");
    EXPECT_TRUE(b.wb.spills.empty());
    EXPECT_EQ(b.get("D1"), "40");
}

// In the first book the areas A1:A3 and B1:C1 only touch, so both spill. In the second, A1 needs
// A2, which holds a formula.
TEST(Spill, SecondAnchorIsBlockedByTheFirst) {
    Book b;
    b.set("A1", "={1;2;3}");
    b.set("B1", "={7,8}");
    b.set("A2", "");  // nothing stored there
    b.recalc();
    EXPECT_EQ(b.get("A2"), "2");
    EXPECT_EQ(b.get("B1"), "7");
    Book c;
    c.set("A2", "={1,2}");
    c.set("A1", "={5;6;7}");
    c.recalc();
    // A stored formula cell blocks a spill over it.
    EXPECT_EQ(c.get("A1"), "#SPILL!");
    EXPECT_EQ(c.get("A2") + c.get("B2"), "12");
}

TEST(Spill, PastTheSheetEdgeIsBlocked) {
    Book b;
    b.set("XFD1", "={1,2}");
    b.recalc();
    EXPECT_EQ(b.get("XFD1"), "#SPILL!");
    auto it = b.wb.spills.begin();
    ASSERT_NE(it, b.wb.spills.end());
    // XFD is the last column, index 16383. The second element would need 16384, so the recorded
    // area is cut at the edge.
    EXPECT_EQ(it->second.col2, 16383u);
}

// C5 reads a cell that the shorter array gives up, so it must be recalculated although B5 holds no
// formula: 5+1 = 6, then empty+1 = 1. With a scalar result B1 has no spill extent left.
TEST(Spill, ShrinkingAndTurningScalar) {
    Book b;
    b.set("A1", "1");
    b.set("B1", "=IF(A1=1,{1;2;3;4;5},IF(A1=2,{1;2},7))");
    b.set("C5", "=B5+1");
    b.recalc();
    EXPECT_EQ(b.get("C5"), "6");
    b.set("A1", "2");
    b.recalc();
    EXPECT_EQ(block(b, {"B1", "B2", "B3", "B5"}), "1 2 <empty> <empty> ");
    EXPECT_EQ(b.get("C5"), "1");
    EXPECT_EQ(b.wb.sheets[0].spill_anchors.size(), 1u);
    b.set("A1", "3");
    b.recalc();
    EXPECT_EQ(block(b, {"B1", "B2"}), "7 <empty> ");
    EXPECT_FALSE(b.wb.spill_size(0, 0, 1));
}

// A legacy array fills a range fixed in advance. The single row {1,2,3} repeats down A1:C3, while
// the 2 by 2 array leaves #N/A in the third row and column of A5:C7. A size of 0 by 0 is stored as
// 1 by 1, so A9 shows just the first element.
TEST(Spill, LegacyArraysFitTheirRange) {
    Book b;
    ASSERT_TRUE(b.wb.set_array_formula(0, 0, 0, 3, 3, "={1,2,3}"));
    ASSERT_TRUE(b.wb.set_array_formula(0, 4, 0, 3, 3, "={1,2;3,4}"));
    ASSERT_TRUE(b.wb.set_array_formula(0, 8, 0, 0, 0, "={5,6}"));
    b.set("B10", "blocker");
    ASSERT_TRUE(b.wb.set_array_formula(0, 9, 0, 1, 2, "=IF(TRUE,{1,2},0)"));
    b.recalc();
    EXPECT_EQ(block(b, {"A3", "B3", "C3"}), "1 2 3 ");
    EXPECT_EQ(block(b, {"A5", "B6", "C5", "A7", "C7"}), "1 4 #N/A #N/A #N/A ");
    EXPECT_EQ(block(b, {"A9", "B9"}), "5 <empty> ");
    EXPECT_EQ(b.wb.formula_at(0, 8, 0)->array, (Extent{1, 1}));
    EXPECT_EQ(b.get("A10"), "1");  // a stored cell inside does not block a legacy array
}

// The store is called directly with the flag already set. Had the scalar 3 been taken, the spill
// would be gone and B1 empty.
TEST(Spill, CancelledStoreChangesNothing) {
    Book b;
    b.set("A1", "={1,2}");
    b.recalc();
    b.wb.cancel = std::make_shared<std::atomic<bool>>(true);
    tavrinel_calc::eval::store(b.wb, 0, 0, 0, tavrinel_calc::value::Value(3.0));
    b.wb.cancel.reset();
    EXPECT_EQ(b.get("B1"), "2");
    EXPECT_EQ(b.wb.spill_size(0, 0, 0), (Extent{1, 2}));
}

// There is no second recalculation here: clearing the anchor has to empty B1 by itself.
TEST(Spill, RemovingTheAnchorEmptiesTheArea) {
    Book b;
    b.set("A1", "={1,2}");
    b.recalc();
    b.set("A1", "");
    EXPECT_EQ(b.get("B1"), "<empty>");
    EXPECT_TRUE(b.wb.sheets[0].spill_anchors.empty());
}

// A formula whose range meets its own spill reads itself: it is computed
// once a recalculation and listed as circular, its spilled cells read from
// its last result. Ranges beside the spill or on another sheet are plain.
TEST(Spill, RangeOverItsOwnSpillIsCircular) {
    struct Row {
        const char* what;
        const char* formula;  // in B1
        const char* five;     // a cell holding 5, if any
        const char* shown;    // B1 C1 D1
        // Own cells with no result yet read as empty. In the second row the range gives {0,5},
        // which lands in B1:C1, while D1 keeps its stored 5. In the third, A1 gives 3 and B1
        // itself 0.
        bool circular;
    } rows[] = {
        {"wholly inside the spill", "=C1+{0,0,0}", nullptr, "0 0 0 ", true},
        {"partly over the spill", "=C1:D1", "D1", "0 5 5 ", true},
        {"holding the formula's own cell", "=A1:B1", nullptr, "3 0 <empty> ", true},
        {"beside the spill", "=C2:D2", nullptr, "1 2 <empty> ", false},
        {"on another sheet", "=Other!B1:C1", nullptr, "4 6 <empty> ", false},
    };
    for (const Row& row : rows) {
        Book b;
        b.wb.add_sheet("Other");
        b.set("A1", "3");
        if (row.five) b.set(row.five, "5");
        b.set("C2", "1");
        b.set("D2", "2");
        // Sheet Other holds values at the same addresses as the spill, so a check that ignored the
        // sheet would report a false cycle.
        b.set("B1", "4", 1);
        b.set("C1", "6", 1);
        b.set("B1", row.formula);
        EXPECT_EQ(b.wb.recalc(), RecalcStatus::Complete) << row.what;
        EXPECT_EQ(block(b, {"B1", "C1", "D1"}), row.shown) << row.what;
        EXPECT_EQ(!b.wb.circular.empty(), row.circular) << row.what;
        EXPECT_TRUE(b.wb.dirty.empty()) << row.what;
    }
    // The first result spills over the whole range; later ones read it in one piece.
    Book big;
    // C1:ALL400 is 998 columns wide, so from B1 the result ends at ALK400, one column short of the
    // stored 1 in ALL400. That cell therefore feeds the last element without blocking the spill.
    big.set("B1", "=C1:ALL400");
    big.set("ALL400", "1");
    EXPECT_EQ(big.wb.recalc(), RecalcStatus::Complete);
    EXPECT_EQ(big.wb.spill_size(0, 0, 1), (Extent{400, 998}));
    EXPECT_EQ(big.get("ALK400"), "1");
    big.set("A1", "2");
    big.wb.mark_all_dirty();
    EXPECT_EQ(big.wb.recalc(), RecalcStatus::Complete);
    EXPECT_EQ(big.get("ALK400"), "1");
    EXPECT_FALSE(big.wb.circular.empty());
}

// Re-storing an array of the same extent: readers of the elements that moved
// are recalculated, with the new values.
TEST(Spill, ChangedElementsReachTheirReaders) {
    // The array goes from 1, 7, 1 to 2, 7, 2 with its extent unchanged. D2 and the sum must follow
    // A1 and A3 (2*10 = 20, 2+7+2 = 11), while D1 reads the unmoved 7 and stays at 70.
    Book b;
    b.set("C1", "1");
    b.set("A1", "=IF({1;0;1},C1,7)");
    b.set("D1", "=A2*10");
    b.set("D2", "=A3*10");
    b.set("D3", "=SUM(A1:A3)");
    b.recalc();
    EXPECT_EQ(block(b, {"D1", "D2", "D3"}), "70 10 9 ");
    b.set("C1", "2");
    EXPECT_EQ(b.wb.recalc(), RecalcStatus::Complete);
    EXPECT_EQ(block(b, {"A1", "A2", "A3", "D1", "D2", "D3"}), "2 7 2 70 20 11 ");
}

}  // namespace TAVRINEL_FILE_LOCAL

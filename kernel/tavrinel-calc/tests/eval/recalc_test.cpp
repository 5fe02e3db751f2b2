/*
 * Fills a fresh book with constants and formulas, recalculates it and compares cell texts, the
 * circular list and the dirty set with fixed expectations. A formula stored by set has no result
 * until recalc runs, so the order is set, recalc, get. Tests that recalculate twice either store a
 * new input or mark the book dirty in between. Cell keys are zero-based while addresses in
 * formulas count rows from 1, and some checks join neighbouring cells into one string, so "34"
 * there means 3 and 4.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine_fixture.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/formula/parser.h"

using namespace engine_test;
using tavrinel_calc::book::FormulaState;
using tavrinel_calc::graph::CellKey;

namespace TAVRINEL_FILE_LOCAL {

// The row is one-based and the column zero-based: a1(2) gives A2.
std::string a1(int row1, int col0 = 0) {
    return tavrinel_calc::ast::col_name(col0) + std::to_string(row1);
}

TEST(Recalc, NothingPendingStartsNothing) {
    Book b;
    b.set("A1", "5");
    b.recalc();
    EXPECT_TRUE(b.wb.circular.empty());
    EXPECT_FALSE(b.wb.range_cache);
}

// The first run leaves A1 in the circular list, so a cancelled run that cleared the list too early
// would show. B1 must stay uncomputed, and the book must not keep the flag.
TEST(Recalc, CancelledBeforeStartChangesNothing) {
    Book b;
    b.set("A1", "=A1+1");
    b.recalc();
    ASSERT_EQ(b.wb.circular.size(), 1u);
    b.set("B1", "=2");
    auto flag = std::make_shared<std::atomic<bool>>(true);
    EXPECT_FALSE(b.wb.recalc_cancellable(flag));
    EXPECT_EQ(b.wb.circular.size(), 1u);
    EXPECT_EQ(b.get("B1"), "<empty>");
    EXPECT_FALSE(b.wb.cancel);
}

// The cell reads its own last result, with empty as 0: 0+1 = 1, then 1+1 = 2.
TEST(Recalc, SelfReferenceCountsUp) {
    Book b;
    b.set("A1", "=A1+1");
    b.recalc();
    EXPECT_EQ(b.get("A1"), "1");
    ASSERT_EQ(b.wb.circular.size(), 1u);
    EXPECT_EQ(b.wb.circular[0], (CellKey{0, 0, 0}));
    b.wb.mark_all_dirty();
    b.recalc();
    EXPECT_EQ(b.get("A1"), "2");
}

// A1 is entered first and asks for B1, which reads the unfinished A1 as 0. So B1 = 0+1 = 1 and A1
// = 1+1 = 2, and only A1 is listed.
TEST(Recalc, TwoCellCycleRecordsTheEntryCell) {
    Book b;
    b.set("A1", "=B1+1");
    b.set("B1", "=A1+1");
    b.recalc();
    EXPECT_EQ(b.get("A1"), "2");
    EXPECT_EQ(b.get("B1"), "1");
    ASSERT_EQ(b.wb.circular.size(), 1u);
    EXPECT_EQ(b.wb.circular[0], (CellKey{0, 0, 0}));
}

// Direct references can be ordered before evaluation, so 30000 links succeed where the shorter
// INDIRECT chain below hits the depth limit.
TEST(Recalc, LongChainInDependencyOrder) {
    Book b;
    b.set("A1", "1");
    for (int r = 2; r <= 30000; ++r) b.set(a1(r), "=" + a1(r - 1) + "+1");
    b.recalc();
    EXPECT_EQ(b.get("A30000"), "30000");
    b.set("A1", "11");
    b.recalc();
    EXPECT_EQ(b.get("A30000"), "30010");
}

// The reference is hidden in text, so it is found only while the cell is evaluated, and each cell
// then needs the one below it. Without an error, row r holds n - r + 1.
void indirect_chain(Book& b, int n) {
    for (int r = 1; r < n; ++r) b.set(a1(r), "=INDIRECT(\"A" + std::to_string(r + 1) + "\")+1");
    b.set(a1(n), "=1");
}

// Going down from A1, the limit is met at A20001 and the error passes back up through the +1
// formulas. A20002 is outside that descent and gets its own value: 25000 - 20002 + 1 = 4999.
TEST(Recalc, DepthLimitOnDemand) {
    Book b;
    indirect_chain(b, 25000);
    b.recalc();
    EXPECT_EQ(b.get("A20001"), "#CALC!");
    EXPECT_EQ(b.get("A1"), "#CALC!");
    EXPECT_EQ(b.get("A20000"), "#CALC!");
    EXPECT_EQ(b.get("A20002"), "4999");
    EXPECT_EQ(b.get("A25000"), "1");
}

TEST(Recalc, EmptyBecomesZeroAndArraysKeepShape) {
    Book b;
    b.set("A1", "1");
    b.set("C1", "3");
    b.set("A3", "=A1:C1");
    b.set("A4", "=B1");
    b.recalc();
    EXPECT_EQ(b.get("A3") + b.get("B3") + b.get("C3"), "103");
    EXPECT_EQ(b.get("A4"), "0");
}

TEST(Recalc, VolatileCellsEveryTime) {
    Book b;
    b.set("A1", "=INDIRECT(\"B1\")");
    b.set("B1", "1");
    b.set("C1", "=A1*2");
    b.recalc();
    EXPECT_EQ(b.get("C1"), "2");
    // B1 changes behind the graph's back: only volatility brings A1 back.
    b.wb.sheets[0].cells.find(0, 1)->value = tavrinel_calc::value::Value(5.0);
    b.recalc();
    EXPECT_EQ(b.get("C1"), "10");
}

// Loop and Deep never reach a value and must end in #CALC! rather than hang. The LET binding hides
// the book's Rate, giving 7*2 = 14 beside 5*2 = 10. A6 spills Sales into A7, so A7 has to stay
// free.
TEST(Recalc, NamesAndLambdaNames) {
    Book b;
    ASSERT_TRUE(b.wb.define_name("DOUBLE", std::nullopt, "=LAMBDA(x,x*2)"));
    ASSERT_TRUE(b.wb.define_name("Loop", std::nullopt, "=Loop"));
    ASSERT_TRUE(b.wb.define_name("Rate", std::nullopt, "=5"));
    ASSERT_TRUE(b.wb.define_name("Deep", std::nullopt, "=LAMBDA(n,Deep(n+1))"));
    ASSERT_TRUE(b.wb.define_name("Sales", std::nullopt, "=Sheet1!$B$1:$B$2"));
    b.set("B1", "3");
    b.set("B2", "4");
    b.set("A1", "=DOUBLE(4)");
    b.set("A2", "=Loop+1");
    b.set("A3", "=LET(Rate,7,Rate*2)");
    b.set("A4", "=Rate*2");
    b.set("A5", "=Deep(1)");
    b.set("A6", "=INDIRECT(\"Sales\")");
    b.recalc();
    EXPECT_EQ(b.get("A1"), "8");
    EXPECT_EQ(b.get("A2"), "#CALC!");
    EXPECT_EQ(b.get("A3"), "14");
    EXPECT_EQ(b.get("A4"), "10");
    EXPECT_EQ(b.get("A5"), "#CALC!");
    EXPECT_EQ(b.get("A6") + b.get("A7"), "34");
}

// R[1]C[-1] counts from the formula's own cell: from C5 it is B6. Row 0 does not exist and "1+1"
// is not a reference, so both answer #REF!.
TEST(Recalc, IndirectForms) {
    Book b;
    b.set("B2", "7");
    b.set("C2", "8");
    b.set("B6", "9");
    b.set("A1", "=INDIRECT(\"B2\")");
    b.set("A2", "=INDIRECT(\"r2c3\",FALSE)");
    b.set("C5", "=INDIRECT(\"R[1]C[-1]\",FALSE)");
    b.set("A3", "=INDIRECT(\"R0C1\",FALSE)");
    b.set("A4", "=INDIRECT(\"1+1\")");
    b.set("D1", "=INDIRECT(\"R2C2:R2C3\",FALSE)");
    b.recalc();
    EXPECT_EQ(b.get("A1"), "7");
    EXPECT_EQ(b.get("A2"), "8");
    EXPECT_EQ(b.get("C5"), "9");
    EXPECT_EQ(b.get("A3"), "#REF!");
    EXPECT_EQ(b.get("A4"), "#REF!");
    EXPECT_EQ(b.get("D1") + b.get("E1"), "78");
}

// The caller's thread never runs the deep chain: evaluate goes to the
// recalculation thread, so this holds on an ordinary stack.
TEST(Recalc, EvaluateAfterCancelledLongChain) {
    Book b;
    indirect_chain(b, 25000);
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        flag->store(true);
    });
    bool finished = b.wb.recalc_cancellable(flag);
    canceller.join();
    // The run may finish before the 5 ms pass, so the dirty set is checked only if the cancel took
    // effect; then the whole chain must still be pending.
    if (!finished) {
        EXPECT_EQ(b.wb.dirty.size(), 25000u);
    }
    auto head = tavrinel_calc::parser::parse_root("=A1", false);
    ASSERT_TRUE(head);
    auto v = b.wb.evaluate(0, 0, 5, *head);
    EXPECT_EQ(show(v), "#CALC!");
    // A full run after the interrupted one must give the same value as in DepthLimitOnDemand.
    b.wb.mark_all_dirty();
    b.recalc();
    EXPECT_EQ(b.get("A20002"), "4999");
}

}  // namespace TAVRINEL_FILE_LOCAL

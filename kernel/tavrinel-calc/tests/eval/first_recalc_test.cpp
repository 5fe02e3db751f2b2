// Recalculating what is shown first and the rest after gives the values of
// one whole recalculation computing every formula in turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_calc::book::Area;
using tavrinel_calc::book::Cell;
using tavrinel_calc::book::FormulaState;
using tavrinel_calc::book::Workbook;

// Writes the whole workbook as text, one line per stored cell and then one per circular cell, so a
// single string comparison covers values, pending states and cycles. The order of the circular
// list counts as well.
std::string outcome(const Workbook& wb) {
    std::string out;
    for (std::size_t s = 0; s < wb.sheets.size(); ++s)
        wb.sheets[s].cells.for_each([&](std::uint32_t r, std::uint32_t c, const Cell& cell) {
            out += std::to_string(s) + ":" + std::to_string(r) + ":" + std::to_string(c) + " " + show(cell.value) +
                   (cell.formula && cell.formula->state != FormulaState::Done ? " pending" : "") + "\n";
        });
    for (const auto& k : wb.circular)
        out += "cycle " + std::to_string(k.sheet) + ":" + std::to_string(k.row) + ":" + std::to_string(k.col) + "\n";
    return out;
}

// The viewed cells' values, and whether any of them still waits.
std::string shown(const Workbook& wb, const Area& view) {
    std::string out;
    for (std::uint32_t r = view.row1; r <= view.row2; ++r)
        for (std::uint32_t c = view.col1; c <= view.col2; ++c) {
            const Cell* cell = wb.sheets[view.sheet].cells.find(r, c);
            // A place with no stored cell is skipped, so a cell that exists in only one of two
            // workbooks shows up as a difference.
            if (!cell) continue;
            out += std::to_string(r) + ":" + std::to_string(c) + " " + show(cell->value) +
                   (cell->formula && cell->formula->state != FormulaState::Done ? " pending" : "") + "\n";
        }
    return out;
}

// Rows 1 to 20, columns A to E of the first sheet.
const Area VIEW{0, 0, 0, 19, 4};
// The cell A1, which every case changes. It is passed as an area of its own beside the view.
const Area INPUT_CELL{0, 0, 0, 0, 0};

std::string n(int k) {
    return std::to_string(k);
}

struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> cells;
    bool deferred;  // whether a rest is left for later
    // Whether Pair adds Sheet2 with 400 formulas on Sheet1!A1.
    bool second_sheet = false;
};

// Every case hangs on A1, the cell the tests change. The view ends at column E and row 20, so
// formulas from column H on, or below row 20, are off it. The copy test picks the second case by
// its index, so one placed before it must also leave a rest.
std::vector<Case> cases() {
    std::vector<Case> out;
    {
        Case c{"dependents only off the view", {{"A1", "1"}}, true};
        for (int r = 1; r <= 500; ++r) c.cells.push_back({"H" + n(r), "=A1*" + n(r)});
        out.push_back(c);
    }
    {
        // Column B crosses the edge: B1 to B20 are shown, B21 to B500 and all of K can wait.
        Case c{"dependents in the view and off it", {{"A1", "1"}}, true};
        for (int r = 1; r <= 500; ++r) c.cells.push_back({"B" + n(r), "=A1+" + n(r)});
        for (int r = 1; r <= 50; ++r) c.cells.push_back({"K" + n(r), "=B" + n(r) + "*2"});
        out.push_back(c);
    }
    {
        // Each cell needs the one above, so A2 to A20 can be computed without touching the 2980
        // formulas below them.
        Case c{"a chain running down out of the view", {{"A1", "1"}}, true};
        for (int r = 2; r <= 3000; ++r) c.cells.push_back({"A" + n(r), "=A" + n(r - 1) + "+1"});
        out.push_back(c);
    }
    {
        // C1 waits for the whole chain off the view; Y does not.
        Case c{"a viewed cell at the end of a chain off the view", {{"A1", "1"}, {"C1", "=Z3000*2"}}, true};
        // Being off the view is not enough to be put off. C1 reads Z3000, so all of Z is needed at
        // once, and only the 300 formulas in Y make up the rest.
        c.cells.push_back({"Z1", "=A1"});
        for (int r = 2; r <= 3000; ++r) c.cells.push_back({"Z" + n(r), "=Z" + n(r - 1) + "+1"});
        for (int r = 1; r <= 300; ++r) c.cells.push_back({"Y" + n(r), "=A1-" + n(r)});
        out.push_back(c);
    }
    {
        // The total needs B21 to B400 although they are off the view; only column M, which reads
        // the total, is left for later.
        Case c{"a viewed total over a column crossing the view's edge", {{"A1", "1"}, {"C1", "=SUM(B1:B400)"}}, true};
        for (int r = 1; r <= 400; ++r) c.cells.push_back({"B" + n(r), "=A1+" + n(r)});
        for (int r = 1; r <= 100; ++r) c.cells.push_back({"M" + n(r), "=C1+" + n(r)});
        out.push_back(c);
    }
    {
        // B1 draws in one cell of the other sheet, and the other 399 formulas there wait. With
        // A1=7, Sheet2!A7 is 49 and B1 is 50.
        Case c{"dependents on another sheet", {{"A1", "1"}, {"B1", "=Sheet2!A7+1"}}, true, true};
        out.push_back(c);
    }
    {
        Case c{"every dependent in the view", {{"A1", "1"}, {"B2", "=A1*3"}, {"E20", "=B2+A1"}}, false};
        out.push_back(c);
    }
    {
        // H1 and H2 read each other. They are off the view, yet nothing is deferred: the cycle is
        // met and listed in the first pass.
        Case c{"a cycle off the view", {{"A1", "1"}, {"B1", "=A1+1"}, {"H1", "=H2+A1"}, {"H2", "=H1+1"}}, false};
        out.push_back(c);
    }
    {
        // The J formulas read H2, which has no formula of its own and gets its value from the
        // spill of H1. Such a sheet is expected to be computed in one go.
        Case c{"a spill off the view", {{"A1", "2"}, {"B1", "=A1+1"}, {"H1", "=SEQUENCE(A1)"}}, false};
        for (int r = 1; r <= 20; ++r) c.cells.push_back({"J" + n(r), "=H2+A1"});
        out.push_back(c);
    }
    {
        // H1 may come to spill over cells a viewed formula has read.
        Case c{"a formula off the view that may give an array",
               {{"A1", "1"}, {"B1", "=A1+1"}, {"H1", "=IF(A1>5,SEQUENCE(3),A1)"}, {"C1", "=H2+A1"}},
               false};
        // With A1=1, H1 is a single value and C1 adds an empty H2. With A1=7, H1 spills 1, 2, 3,
        // so H2 becomes 2 and C1 becomes 9; putting H1 off would show a stale C1. Hence even these
        // plain formulas in J are not deferred.
        for (int r = 1; r <= 20; ++r) c.cells.push_back({"J" + n(r), "=A1*" + n(r)});
        out.push_back(c);
    }
    {
        Case c{"lookups and totals off the view", {{"A1", "1"}, {"B1", "=A1+1"}}, true};
        for (int r = 1; r <= 200; ++r) {
            // With A1=7 the first 7 in column K is at row 7, where L is 2.33, and 172 of the 200
            // entries are larger, so H1 is 174.33. The lookup and the count depend on whole
            // columns that are themselves part of the rest.
            c.cells.push_back({"H" + n(r), "=IFERROR(VLOOKUP(A1,K1:L200,2,FALSE),0)+COUNTIF(K1:K200,\">\"&A1)"});
            c.cells.push_back({"K" + n(r), "=A1+" + n(r % 7)});
            c.cells.push_back({"L" + n(r), "=ROUND(K" + n(r) + "/3,2)"});
        }
        out.push_back(c);
    }
    {
        // INDIRECT names its cell in a text, so the formula's references do not show that it
        // depends on A1. Nothing may be deferred here.
        Case c{"a formula that reads through a text", {{"A1", "1"}, {"B1", "=A1+1"}}, false};
        for (int r = 1; r <= 20; ++r) c.cells.push_back({"H" + n(r), "=INDIRECT(\"A1\")+" + n(r)});
        out.push_back(c);
    }
    return out;
}

// The reference computes every formula in turn; the other on the pool.
struct Pair {
    Book in_turn, first;
    explicit Pair(const Case& c) {
        // Both settings must be in place before the first recalculation below, so that the two
        // workbooks differ in how they compute from the start.
        in_turn.wb.recalc_threads = 1;
        first.wb.parallel_from = 1;
        for (Book* b : {&in_turn, &first}) {
            if (c.second_sheet) {
                b->wb.add_sheet("Sheet2");
                for (int r = 1; r <= 400; ++r) b->set("A" + n(r), "=Sheet1!A1*" + n(r), 1);
            }
            for (const auto& [where, text] : c.cells) b->set(where, text);
            // Both workbooks are fully computed here, so the next input is the only change either
            // has to work through.
            b->recalc();
        }
    }
    // Leaves the two workbooks at different stages: the reference is complete, the other may still
    // hold pending cells until its own recalc is called.
    void input(const std::string& a1, const std::string& text) {
        in_turn.set(a1, text);
        first.set(a1, text);
        in_turn.recalc();
        const Area areas[] = {VIEW, INPUT_CELL};
        first.wb.recalc_first(areas);
    }
};

TEST(FirstRecalc, ViewedCellsFirstThenTheRestEqualOneRecalculation) {
    for (const Case& c : cases()) {
        Pair p(c);
        // Checked before any input, so that a later difference can only come from the
        // recalculation in two steps.
        ASSERT_EQ(outcome(p.first.wb), outcome(p.in_turn.wb)) << c.name;
        p.input("A1", "7");
        EXPECT_EQ(p.first.wb.rest_deferred(), c.deferred) << c.name;
        EXPECT_EQ(shown(p.first.wb, VIEW), shown(p.in_turn.wb, VIEW)) << c.name;
        EXPECT_FALSE(p.first.wb.pending_in(VIEW)) << c.name;
        // A recalculation with nothing pending forgets the cycles met: the rest alone is computed.
        if (c.deferred) {
            // Pending cells are marked in the outcome, so the two must differ while a rest waits.
            // Without this check a first pass that computed everything would go unnoticed.
            EXPECT_NE(outcome(p.first.wb), outcome(p.in_turn.wb)) << c.name << ": nothing was left";
            p.first.recalc();
        }
        EXPECT_FALSE(p.first.wb.rest_deferred()) << c.name;
        EXPECT_EQ(outcome(p.first.wb), outcome(p.in_turn.wb)) << c.name;
    }
}

// Another input while the rest waits: both are computed, as two whole
// recalculations would have.
TEST(FirstRecalc, AnInputBeforeTheRestIsComputedWithIt) {
    for (const Case& c : cases()) {
        Pair p(c);
        p.input("A1", "7");
        // Set directly instead of through input, which would start another viewed-first pass.
        // Going from 7 to -3 also takes the IF case back from an array to a single value, so the
        // cells its spill had filled must empty again.
        p.in_turn.set("A1", "-3");
        p.first.set("A1", "-3");
        p.in_turn.recalc();
        p.first.recalc();
        EXPECT_FALSE(p.first.wb.rest_deferred()) << c.name;
        EXPECT_EQ(outcome(p.first.wb), outcome(p.in_turn.wb)) << c.name;
    }
}

// A rest that meets a bound of the budget: the formulas answering #CALC! are
// those of the one recalculation in turn.
TEST(FirstRecalc, ARestMeetingTheBudgetGivesTheCellsOfOneRecalculation) {
    Case c{"bounded", {{"A1", "1"}}, true};
    for (int r = 1; r <= 20; ++r) c.cells.push_back({"B" + n(r), "=A1+" + n(r)});
    // SUM folds each array of 2000 values into one number, so these cells use up array memory
    // without spilling.
    for (int r = 1; r <= 400; ++r) c.cells.push_back({"H" + n(r), "=SUM(SEQUENCE(2000,1,A1))+" + n(r)});
    Pair p(c);
    // Half the size of one such array of 2000 values. It is set after the constructor's
    // recalculation, so the bound first applies to the input below.
    for (Book* b : {&p.in_turn, &p.first}) b->wb.array_budget = 2000 * sizeof(tavrinel_calc::value::Value) / 2;
    p.input("A1", "2");
    EXPECT_TRUE(p.first.wb.rest_deferred());
    EXPECT_EQ(shown(p.first.wb, VIEW), shown(p.in_turn.wb, VIEW));
    p.first.recalc();
    EXPECT_EQ(outcome(p.first.wb), outcome(p.in_turn.wb));
    EXPECT_NE(outcome(p.first.wb).find("#CALC!"), std::string::npos) << "the bound was never met";
}

// A copy of the workbook taken while the rest waits finishes it on its own.
TEST(FirstRecalc, ACopyTakenWhileTheRestWaitsFinishesIt) {
    // The second case, with dependents both in the view and off it, which is known to leave a
    // rest.
    Case c = cases()[1];
    Pair p(c);
    p.input("A1", "7");
    ASSERT_TRUE(p.first.wb.rest_deferred());
    Workbook copy = p.first.wb;
    // Only the copy is recalculated. It must have taken over the pending states along with the
    // values, or it would keep results computed for the old A1.
    copy.recalc();
    EXPECT_EQ(outcome(copy), outcome(p.in_turn.wb));
}

}  // namespace TAVRINEL_FILE_LOCAL

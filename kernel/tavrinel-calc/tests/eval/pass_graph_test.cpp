// The graph work of a pass shared out over the pool finds what the
// recalculation thread finds alone: the waiting cells, their key order, who
// reads whom, the order and levels, and whether they close a cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "tavrinel-calc/eval/levels.h"
#include "tavrinel-calc/eval/pass_graph.h"

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_calc::book::Workbook;
using tavrinel_calc::eval::PassGraph;
using tavrinel_calc::graph::CellKey;

// 60 rows of 8 columns make 480 cells. A cell's place in key order on the sheet is r * COLS + c,
// the number ref() and the shuffle below work with.
constexpr int ROWS = 60;
constexpr int COLS = 8;

// Row and column count from zero: cell(2, 3) is D3.
std::string cell(int r, int c) {
    return tavrinel_calc::ast::col_name(c) + std::to_string(r + 1);
}

// Mostly cells before (r, c) in key order; now and then any cell, which may
// close a cycle when `cycles`.
std::string ref(std::mt19937& rng, int r, int c, bool cycles) {
    // Picking k below idx keeps the reference earlier in key order: for r = 2, c = 3, idx is 19,
    // and k = 12 gives row 1, column 4, which is E2. The first cell has nothing before it, and a
    // remainder by zero would be undefined, so it takes any cell.
    const int idx = r * COLS + c;
    if (idx == 0 || (cycles && rng() % 30 == 0)) return cell(int(rng() % ROWS), int(rng() % COLS));
    const int k = int(rng() % idx);
    return cell(k / COLS, k % COLS);
}

std::string input(std::mt19937& rng, int r, int c, bool cycles) {
    switch (rng() % 8) {
        case 0:
            return std::to_string(int(rng() % 50));
        case 1:
            return "";
        case 2: {
            // The end is clamped to r0, so the range never runs backwards. With r = 5, r0 = 2
            // covers rows 3 to 5 of the sheet, while r0 = 5 leaves the single cell in row 6, the
            // formula's own row.
            const int col = int(rng() % COLS), r0 = int(rng() % (r + 1));
            return "=SUM(" + cell(r0, col) + ":" + cell(std::max(r0, r - 1), col) + ")";
        }
        case 3:
            return "=SUM(A1:" + cell(std::max(0, r - 1), COLS - 1) + ")";
        case 4:
            return "=" + ref(rng, r, c, cycles) + "+" + ref(rng, r, c, cycles) + "+" + ref(rng, r, c, cycles);
        default:
            return "=" + ref(rng, r, c, cycles) + "*2";
    }
}

// A default workbook is asked, so thread settings made on a test's own book don't change the
// answer.
std::size_t pool_threads() {
    return tavrinel_calc::eval::recalc_threads(Workbook());
}

// The reference: every cell of the set, sorted.
std::vector<CellKey> sorted_reference(const Workbook& wb) {
    std::vector<CellKey> out;
    wb.dirty.for_each([&](const CellKey& k) { out.push_back(k); });
    std::sort(out.begin(), out.end());
    return out;
}

// What one pass found, copied out so that two passes with different thread counts can be compared
// member by member.
struct Shape {
    std::vector<std::vector<std::uint32_t>> successors;
    std::vector<std::uint32_t> unresolved;
    std::vector<CellKey> order;
    std::vector<std::vector<CellKey>> levels;
};

// The steps run in a fixed order, and && stops at the first that fails. EXPECT is used because a
// gtest ASSERT can't return from a function that has a result; after a failure a partly filled
// shape still comes back.
Shape shape(const Workbook& wb, std::size_t threads) {
    PassGraph pass{wb, tavrinel_calc::eval::sorted_cells(wb.dirty, threads), threads, {}, {}, {}, {}};
    Shape out;
    EXPECT_TRUE(pass.index() && pass.edges());
    // Copied before the levels and the order are worked out, so the comparison sees these two as
    // edges() left them.
    out.successors = pass.successors;
    out.unresolved = pass.unresolved;
    EXPECT_TRUE(pass.leveled(out.levels) && pass.ordering());
    out.order = pass.order;
    return out;
}

// Sorting is checked against a plain std::sort, the rest against a pass on one thread. The vectors
// are compared element by element, so a different sequence within a successor list or a level
// fails too, not just a different membership.
void expect_same(const Workbook& wb, const std::string& where) {
    const std::size_t threads = pool_threads();
    const std::vector<CellKey> reference = sorted_reference(wb);
    EXPECT_EQ(tavrinel_calc::eval::sorted_cells(wb.dirty, 1), reference) << where;
    EXPECT_EQ(tavrinel_calc::eval::sorted_cells(wb.dirty, threads), reference) << where;
    EXPECT_EQ(tavrinel_calc::eval::pending_cycle(wb, threads), tavrinel_calc::eval::pending_cycle(wb, 1)) << where;
    const Shape alone = shape(wb, 1), pooled = shape(wb, threads);
    EXPECT_EQ(pooled.successors, alone.successors) << where;
    EXPECT_EQ(pooled.unresolved, alone.unresolved) << where;
    EXPECT_EQ(pooled.order, alone.order) << where;
    EXPECT_EQ(pooled.levels, alone.levels) << where;
}

TEST(PassGraph, GeneratedGraphsGiveWhatTheThreadAloneFinds) {
    // With a single thread both sides of each comparison would take the same path and prove
    // nothing.
    ASSERT_GT(pool_threads(), 1u) << "the pool has no workers on this machine";
    // Counted by what the check answers, not by the parity of the seed: `cycles` only steers
    // ref(), and a range from input() can take in its own formula's cell.
    int with_cycle = 0, without = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        Book b;
        const bool cycles = seed % 2 == 0;
        // Cells entered in a shuffled order, so the set is not in key order.
        std::vector<int> where(ROWS * COLS);
        for (int i = 0; i < ROWS * COLS; ++i) where[i] = i;
        std::shuffle(where.begin(), where.end(), rng);
        for (int i : where) b.set(cell(i / COLS, i % COLS), input(rng, i / COLS, i % COLS, cycles));
        const std::string name = "seed " + std::to_string(seed);
        expect_same(b.wb, name + ", every formula waiting");
        (tavrinel_calc::eval::pending_cycle(b.wb, 1) ? with_cycle : without)++;
        // This empties the waiting set, so the five edits below, left uncalculated, give a second
        // graph made only of them and what depends on them.
        b.recalc();
        for (int step = 0; step < 5; ++step) {
            const int r = int(rng() % ROWS), c = int(rng() % COLS);
            b.set(cell(r, c), input(rng, r, c, cycles));
        }
        expect_same(b.wb, name + ", after edits");
    }
    // Both answers of the cycle check were met.
    EXPECT_GT(with_cycle, 0);
    EXPECT_GT(without, 0);
}

// The answers are written out by hand, so a mistake shared by the one-thread and the pooled check
// would still show. Nothing is recalculated, which leaves every formula waiting.
TEST(PassGraph, CyclesAreFoundAsTheWalkFindsThem) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> cells;
        bool cycle;
    };
    const Case cases[] = {
        {"a chain", {{"A1", "1"}, {"A2", "=A1+1"}, {"A3", "=A2+1"}, {"A4", "=A3+A1"}}, false},
        {"two cells reading each other", {{"A1", "1"}, {"B1", "=C1+A1"}, {"C1", "=B1"}}, true},
        {"a formula reading itself through a range", {{"A1", "1"}, {"A3", "=SUM(A1:A5)"}}, true},
        {"a long ring", {{"B1", "=B5"}, {"B2", "=B1"}, {"B3", "=B2"}, {"B4", "=B3"}, {"B5", "=B4+1"}}, true},
        {"one range read by many",
         {{"A1", "1"}, {"B1", "=SUM(A1:A1)"}, {"B2", "=SUM(A1:A1)"}, {"B3", "=B1+B2"}},
         false},
    };
    for (const Case& c : cases) {
        Book b;
        for (const auto& [at, text] : c.cells) b.set(at, text);
        EXPECT_EQ(tavrinel_calc::eval::pending_cycle(b.wb, 1), c.cycle) << c.name;
        EXPECT_EQ(tavrinel_calc::eval::pending_cycle(b.wb, pool_threads()), c.cycle) << c.name;
    }
}

// Every formula cell with its state, and the waiting set in key order.
std::string marks(const Workbook& wb) {
    // Two workbooks with equal strings have the same formula cells in the same states and the same
    // cells waiting; values are left out.
    std::string out;
    wb.sheets[0].cells.for_each([&](std::uint32_t r, std::uint32_t c, const tavrinel_calc::book::Cell& held) {
        if (held.formula) out += cell(int(r), int(c)) + "=" + std::to_string(int(held.formula->state)) + " ";
    });
    for (const CellKey& k : sorted_reference(wb)) out += "| " + cell(int(k.row), int(k.col));
    return out;
}

// A change marks the same formulas pending, and the same waiting set, when
// its readers are marked on the pool.
TEST(PassGraph, AChangeMarksWhatTheThreadAloneMarks) {
    struct Case {
        const char* name;
        void (*fill)(Book&);
    };
    const Case cases[] = {
        {"one cell read by many, some twice",
         [](Book& b) {
             // Every third row from B1 on names A1 twice, 200 readers of the 600.
             for (int r = 0; r < 600; ++r) b.set(cell(r, 1), r % 3 ? "=$A$1*2" : "=$A$1+$A$1");
         }},
        {"readers of readers",
         [](Book& b) {
             for (int r = 0; r < 600; ++r) {
                 b.set(cell(r, 1), "=$A$1+" + std::to_string(r));
                 // Each C cell is reached twice, from A1 directly and through the B cell beside
                 // it.
                 b.set(cell(r, 2), "=" + cell(r, 1) + "*2+$A$1");
             }
         }},
        {"a spill among the readers",
         [](Book& b) {
             for (int r = 0; r < 400; ++r) b.set(cell(r, 1), "=$A$1-" + std::to_string(r));
             b.set("D1", "=SEQUENCE(3,1,$A$1)");
             // D2 and D3 hold no formula of their own but lie in the spill of D1, so the change to
             // A1 reaches column F only by way of that spill.
             for (int r = 0; r < 300; ++r) b.set(cell(r, 5), "=D2+D3+" + std::to_string(r));
         }},
        {"a range read by many",
         [](Book& b) {
             for (int r = 0; r < 500; ++r) b.set(cell(r, 1), "=SUM($A$1:$A$3)+" + std::to_string(r));
         }},
    };
    for (const Case& c : cases) {
        Book alone, pooled;
        alone.wb.recalc_threads = 1;
        // The threshold of 1 lets even small batches go to the pool.
        pooled.wb.parallel_from = 1;
        for (Book* b : {&alone, &pooled}) {
            b->set("A1", "1");
            c.fill(*b);
            // Clears the marks left by filling the sheet, so that what is compared next comes from
            // the edit of A1.
            b->recalc();
        }
        for (const char* typed : {"2", "3"}) {
            // The second edit finds the readers pending already.
            alone.set("A1", typed);
            pooled.set("A1", typed);
            EXPECT_TRUE(pooled.wb.dirty == alone.wb.dirty) << c.name << ", A1 = " << typed;
            EXPECT_EQ(marks(pooled.wb), marks(alone.wb)) << c.name << ", A1 = " << typed;
        }
        alone.recalc();
        pooled.recalc();
        EXPECT_EQ(marks(pooled.wb), marks(alone.wb)) << c.name << ", recalculated";
        // Each case fills column B past row 300. With A1 at 3, the first case gives 6 here and the
        // second 3 + 299 = 302.
        EXPECT_EQ(pooled.get("B300"), alone.get("B300")) << c.name;
    }
}

// A waiting formula whose dependents wait no longer: the walk still goes
// through them.
TEST(PassGraph, ACycleThroughCellsOutsideTheSetIsFound) {
    Book b;
    b.set("A1", "1");
    b.set("B1", "=C1+A1");
    b.set("C1", "=B1");
    b.recalc();
    ASSERT_TRUE(b.wb.dirty.empty());
    // The key is sheet, row, column from zero, so this is B1. C1 stays out of the set, and the
    // ring B1, C1, B1 can be closed only by passing through it.
    b.wb.dirty.insert({0, 0, 1});
    EXPECT_TRUE(tavrinel_calc::eval::pending_cycle(b.wb, 1));
    EXPECT_TRUE(tavrinel_calc::eval::pending_cycle(b.wb, pool_threads()));
}

}  // namespace TAVRINEL_FILE_LOCAL

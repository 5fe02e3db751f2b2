// Recalculating on the worker pool, level by level of the dependency graph,
// gives the values, cycles and records of computing every formula in turn on
// the recalculation thread.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "tavrinel-calc/eval/levels.h"

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_calc::book::Cell;
using tavrinel_calc::book::Workbook;

// Every cell of every sheet with its value, the cycles met and the
// functions recorded as not built.
std::string outcome(const Workbook& wb) {
    std::string out;
    for (std::size_t s = 0; s < wb.sheets.size(); ++s)
        wb.sheets[s].cells.for_each([&](std::uint32_t r, std::uint32_t c, const Cell& cell) {
            auto formula = wb.formula(s, r, c);
            out += std::to_string(s) + ":" + std::to_string(r) + ":" + std::to_string(c) + " " +
                   (formula ? std::string(*formula) + " -> " : "") + show(cell.value) +
                   (cell.formula && cell.formula->state != tavrinel_calc::book::FormulaState::Done ? " pending" : "") +
                   "\n";
        });
    for (const auto& k : wb.circular)
        out += "cycle " + std::to_string(k.sheet) + ":" + std::to_string(k.row) + ":" + std::to_string(k.col) + "\n";
    for (auto id : wb.not_built) out += "not built " + std::to_string(id) + "\n";
    return out;
}

// The reference computes in turn; the other on every thread of the pool,
// each level handed over however small.
struct Pair {
    Book in_turn, pooled;
    Pair() {
        in_turn.wb.recalc_threads = 1;
        pooled.wb.recalc_threads = 0;
        pooled.wb.parallel_from = 1;
    }
    void set(const std::string& a1, const std::string& text, std::size_t sheet = 0) {
        in_turn.set(a1, text, sheet);
        pooled.set(a1, text, sheet);
    }
    void recalc() {
        in_turn.recalc();
        pooled.recalc();
    }
};

constexpr int ROWS = 30;
constexpr int COLS = 10;

std::string cell(int r, int c) {
    return tavrinel_calc::ast::col_name(c) + std::to_string(r + 1);
}

std::string any_cell(std::mt19937& rng) {
    return cell(int(rng() % ROWS), int(rng() % COLS));
}

// A reference to a cell before (r, c) in key order, or now and then any
// cell, which may close a cycle.
std::string ref(std::mt19937& rng, int r, int c) {
    int idx = r * COLS + c;
    if (idx == 0 || rng() % 40 == 0) return any_cell(rng);
    int k = int(rng() % idx);
    return cell(k / COLS, k % COLS);
}

std::string column_range(std::mt19937& rng, int r) {
    int c = int(rng() % COLS);
    int r0 = int(rng() % (r + 1));
    return cell(r0, c) + ":" + cell(std::max(r0, r - 1), c);
}

// `reads_through_text`: INDIRECT may appear, which makes the whole
// recalculation go in turn; the other sheets are computed on the pool.
std::string input(std::mt19937& rng, int r, int c, bool reads_through_text) {
    switch (rng() % 16) {
        case 0:
            return "";
        case 1:
            return std::to_string(int(rng() % 200) - 100);
        case 2:
            return "t" + std::to_string(rng() % 4);
        case 3:
            return "=" + ref(rng, r, c) + "+" + ref(rng, r, c);
        case 4:
            return "=IF(" + ref(rng, r, c) + ">0," + ref(rng, r, c) + ",-1)";
        case 5:
            return "=SUM(" + column_range(rng, r) + ")";
        case 6:
            if (reads_through_text) return "=INDIRECT(\"" + any_cell(rng) + "\")&\"\"";
            return "=" + ref(rng, r, c) + "-1";
        case 7:
            // Spills, blocked now and then by the cells below or right.
            return "=SEQUENCE(" + std::to_string(1 + rng() % 3) + "," + std::to_string(1 + rng() % 2) + ",1," +
                   ref(rng, r, c) + ")";
        case 8:
            return "=LET(v," + ref(rng, r, c) + ",v*2)";
        case 9:
            return "=IFERROR(1/" + ref(rng, r, c) + ",\"z\")";
        case 10:
            return "=MATCH(" + ref(rng, r, c) + "," + column_range(rng, r) + ",0)";
        case 11:
            return "=COUNTIF(" + column_range(rng, r) + ",\">0\")";
        case 12:
            return "=VLOOKUP(" + ref(rng, r, c) + ",A1:C" + std::to_string(std::max(1, r)) + ",2,FALSE)";
        case 13:
            return "=TOTAL*" + ref(rng, r, c);
        case 14:
            return "=CONCAT(" + ref(rng, r, c) + ",\"-\"," + ref(rng, r, c) + ")";
        default:
            return "=" + ref(rng, r, c) + "*2";
    }
}

TEST(PooledRecalc, GeneratedSheetsEqualComputingInTurn) {
    ASSERT_GT(tavrinel_calc::eval::recalc_threads(Workbook()), 1u) << "the pool has no workers on this machine";
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        Pair p;
        const bool through_text = seed % 4 == 0;
        for (Book* b : {&p.in_turn, &p.pooled}) ASSERT_TRUE(b->wb.define_name("TOTAL", std::nullopt, "=Sheet1!$A$1+1"));
        for (int r = 0; r < ROWS; ++r)
            for (int c = 0; c < COLS; ++c) p.set(cell(r, c), input(rng, r, c, through_text));
        p.recalc();
        ASSERT_EQ(outcome(p.pooled.wb), outcome(p.in_turn.wb)) << "seed " << seed;
        // Edits then recalculate only what depends on them.
        for (int step = 0; step < 20; ++step) {
            int r = int(rng() % ROWS), c = int(rng() % COLS);
            p.set(cell(r, c), input(rng, r, c, through_text));
            if (rng() % 2) p.recalc();
        }
        p.recalc();
        ASSERT_EQ(outcome(p.pooled.wb), outcome(p.in_turn.wb)) << "seed " << seed << " after edits";
    }
}

// Formulas a worker may not finish in place, each with the sheet that shows it.
struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> cells;
};

std::vector<Case> deferred_cases() {
    std::vector<Case> out;
    {
        // B1..B300 read C cells of their own level through INDIRECT.
        Case c{"a volatile formula reaching a pending cell of its level through a text", {}};
        c.cells.push_back({"A1", "5"});
        for (int r = 1; r <= 300; ++r) {
            c.cells.push_back({"B" + std::to_string(r), "=INDIRECT(\"C" + std::to_string(r) + "\")+A1"});
            c.cells.push_back({"C" + std::to_string(r), "=A1*" + std::to_string(r)});
        }
        out.push_back(c);
    }
    {
        // D2 lies in D1's spill; the graph knows the readers read D2, not D1.
        Case c{"a cell covered by a spill of the same level", {}};
        c.cells.push_back({"A1", "3"});
        c.cells.push_back({"D1", "=SEQUENCE(A1)"});
        for (int r = 1; r <= 300; ++r) c.cells.push_back({"E" + std::to_string(r), "=D2+A1+" + std::to_string(r)});
        out.push_back(c);
    }
    {
        Case c{"a spill that a stored result moves under readers already computed", {}};
        c.cells.push_back({"A1", "2"});
        for (int r = 1; r <= 300; ++r) {
            c.cells.push_back({"F" + std::to_string(r), "=IF(A1>1,SEQUENCE(1,2),1)"});
            c.cells.push_back({"H" + std::to_string(r), "=G" + std::to_string(r) + "&A1"});
        }
        out.push_back(c);
    }
    {
        // G1 spills down over G2, F2 right over G2; G1 is a level higher.
        Case c{"two spills from different levels claiming one cell", {}};
        c.cells.push_back({"A1", "1"});
        c.cells.push_back({"B5", "=A1+1"});
        c.cells.push_back({"G1", "=SEQUENCE(3,1,B5)"});
        c.cells.push_back({"F2", "=SEQUENCE(1,3,A1)"});
        for (int r = 10; r <= 300; ++r) c.cells.push_back({"A" + std::to_string(r), "=A1+G2+" + std::to_string(r)});
        out.push_back(c);
    }
    {
        Case c{"cycles beside a wide level", {}};
        c.cells.push_back({"A1", "1"});
        c.cells.push_back({"B1", "=C1+A1"});
        c.cells.push_back({"C1", "=B1+A1"});
        for (int r = 2; r <= 300; ++r) c.cells.push_back({"B" + std::to_string(r), "=A1+B1+" + std::to_string(r)});
        out.push_back(c);
    }
    return out;
}

TEST(PooledRecalc, FormulasAWorkerCannotFinishAreComputedInTurn) {
    for (const Case& k : deferred_cases()) {
        Pair p;
        for (const auto& [where, text] : k.cells) p.set(where, text);
        p.recalc();
        EXPECT_EQ(outcome(p.pooled.wb), outcome(p.in_turn.wb)) << k.name;
        p.set("A1", "4");
        p.recalc();
        EXPECT_EQ(outcome(p.pooled.wb), outcome(p.in_turn.wb)) << k.name << " after an edit";
    }
}

// Bounds met partway through a level: in turn, the formulas before the bound
// keep their values and those after answer #CALC!, and so on the pool.
TEST(PooledRecalc, BoundsMetWithinALevelGiveTheSameCells) {
    struct Bound {
        const char* name;
        const char* formula;  // over A1, in B1..B400
        void (*limit)(Workbook&);
    };
    const Bound bounds[] = {
        {"calls", "=LET(a,A1,b,a+1,b)", [](Workbook& wb) { wb.work_calls = 500; }},
        {"steps", "=COUNTIF(C1:C50,\">\"&A1)", [](Workbook& wb) { wb.work_steps = 9'000; }},
        {"array bytes", "=SUM(SEQUENCE(2000,1,A1))", [](Workbook& wb) { wb.array_budget = 2000 * sizeof(Value) / 2; }},
    };
    for (const Bound& b : bounds) {
        Pair p;
        b.limit(p.in_turn.wb);
        b.limit(p.pooled.wb);
        p.set("A1", "1");
        for (int r = 1; r <= 50; ++r) p.set("C" + std::to_string(r), std::to_string(r));
        for (int r = 1; r <= 400; ++r) p.set("B" + std::to_string(r), b.formula);
        p.recalc();
        EXPECT_EQ(outcome(p.pooled.wb), outcome(p.in_turn.wb)) << b.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

// The linear-programming engine: the two-phase simplex with Bland's rule,
// free variables split in two, depth-first branch and bound, and the caps.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "tavrinel-vizaza/model/solver.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza::solver;

Row le(std::vector<double> a, double b) {
    return {std::move(a), Rel::Le, b};
}
Row eq(std::vector<double> a, double b) {
    return {std::move(a), Rel::Eq, b};
}
Row ge(std::vector<double> a, double b) {
    return {std::move(a), Rel::Ge, b};
}

const Optimal& optimal(const LpOutcome& out) {
    static const Optimal none{};
    EXPECT_TRUE(std::holds_alternative<Optimal>(out)) << "outcome " << out.index();
    const Optimal* o = std::get_if<Optimal>(&out);
    return o ? *o : none;
}

TEST(LinearEngine, Outcomes) {
    struct Case {
        const char* name;
        Lp lp;
        std::size_t tag;  // 0 optimal, 1 infeasible, 2 unbounded
        double value;
        std::vector<double> x;  // empty: not checked
    };
    const Case cases[] = {
        {"x + y ≤ 4, x ≤ 3", {{1, 1}, {le({1, 1}, 4), le({1}, 3)}, {}, {}}, 0, 4, {3, 1}},
        {"−x ≥ −2 as x ≤ 2", {{1}, {ge({-1}, -2)}, {}, {}}, 0, 2, {2}},
        {"x ≥ 5 and x ≤ 3", {{1}, {ge({1}, 5), le({1}, 3)}, {}, {}}, 1, 0, {}},
        {"maximise x with x ≥ 1", {{1}, {ge({1}, 1)}, {}, {}}, 2, 0, {}},
        {"no rows, c = (0, −1)", {{0, -1}, {}, {}, {}}, 0, 0, {0, 0}},
        {"no rows, c = (1)", {{1}, {}, {}, {}}, 2, 0, {}},
        {"duplicate equalities", {{1, 0}, {eq({1, 1}, 2), eq({1, 1}, 2)}, {}, {}}, 0, 2, {2, 0}},
        {"free variable at −3", {{-1}, {ge({1}, -3)}, {true}, {}}, 0, 3, {-3}},
        {"integral optimum 2", {{1, 1}, {le({2, 2}, 5)}, {}, {true, true}}, 0, 2, {}},
        {"mismatch 5e-8 accepted", {{1, 0}, {eq({1, 1}, 1), eq({1, 1}, 1.00000005)}, {}, {}}, 0, 1, {}},
        {"mismatch 1e-6 infeasible", {{1, 0}, {eq({1, 1}, 1), eq({1, 1}, 1.000001)}, {}, {}}, 1, 0, {}},
        {"shorter row padded", {{1, 1}, {le({1}, 2), le({0, 1}, 3)}, {}, {}}, 0, 5, {2, 3}},
        {"minimise by negation", {{-1, -1}, {ge({1, 2}, 4), ge({3, 1}, 6)}, {}, {}}, 0, -2.8, {1.6, 1.2}},
        {"free objective unbounded below", {{-1}, {le({1}, 3)}, {true}, {}}, 2, 0, {}},
        {"infeasible integers", {{1}, {ge({1}, 0.2), le({1}, 0.8)}, {}, {true}}, 1, 0, {}},
        {"unbounded integers", {{1}, {ge({1}, 0.5)}, {}, {true}}, 2, 0, {}},
    };
    for (const Case& c : cases) {
        const LpOutcome out = solve_lp(c.lp);
        ASSERT_EQ(out.index(), c.tag) << c.name;
        if (c.tag != 0) continue;
        const Optimal& o = optimal(out);
        EXPECT_NEAR(o.value, c.value, 1e-9) << c.name;
        for (std::size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(o.x[j], c.x[j], 1e-9) << c.name << " x" << j;
    }
}

TEST(LinearEngine, SameVertexEveryRun) {
    const Lp lp{{1, 1}, {le({1, 1}, 4), le({1}, 3)}, {}, {}};
    const LpOutcome once = solve_lp(lp);
    const Optimal first = optimal(once);
    for (int i = 0; i < 20; ++i) {
        const LpOutcome out = solve_lp(lp);
        const Optimal& again = optimal(out);
        EXPECT_EQ(again.x, first.x);
        EXPECT_EQ(again.value, first.value);
    }
}

// Beale's example cycles under the largest-coefficient rule; the smallest
// index rule ends at the optimum 0.05.
TEST(LinearEngine, DegenerateCyclingModelEnds) {
    const Lp lp{{0.75, -150, 0.02, -6},
                {le({0.25, -60, -0.04, 9}, 0), le({0.5, -90, -0.02, 3}, 0), le({0, 0, 1, 0}, 1)},
                {},
                {}};
    const LpOutcome out = solve_lp(lp);
    const Optimal& o = optimal(out);
    EXPECT_NEAR(o.value, 0.05, 1e-9);
    EXPECT_NEAR(o.x[0], 0.04, 1e-9);
    EXPECT_NEAR(o.x[2], 1, 1e-9);
}

TEST(LinearEngine, IntegralValueStoredWhole) {
    // x = 2.0000004 from the relaxation counts as integral and is kept as 2.
    const Lp lp{{1}, {le({1}, 2.0000004)}, {}, {true}};
    const Optimal o = optimal(solve_lp(lp));
    EXPECT_EQ(o.x[0], 2.0);
    EXPECT_NEAR(o.value, 2.0000004, 1e-12);  // the relaxation's value, not recomputed
}

TEST(LinearEngine, EqualValuePrunedBetterExplored) {
    // Both branches reach 3: the second is pruned, so the first found stays.
    const Lp lp{{1, 1}, {le({1, 1}, 3.5), le({1, 0}, 1.5)}, {}, {true, true}};
    const Optimal o = optimal(solve_lp(lp));
    EXPECT_NEAR(o.value, 3, 1e-9);
    EXPECT_NEAR(o.x[0] + o.x[1], 3, 1e-9);
    // A better node further down is taken over the first incumbent.
    const Lp better{{3, 2}, {le({2, 2}, 9), le({3, 1}, 10)}, {}, {true, true}};
    EXPECT_NEAR(optimal(solve_lp(better)).value, 11, 1e-9);
}

TEST(LinearEngine, RelaxationBranchesOnFirstFractional) {
    const Lp lp{{1, 1}, {le({2, 2}, 5)}, {}, {true, true}};
    const Optimal relaxed = optimal(relaxation(lp));
    EXPECT_NEAR(relaxed.value, 2.5, 1e-12);
    EXPECT_EQ(relaxed.x, (std::vector<double>{2.5, 0}));
}

TEST(LinearEngine, PivotCapEndsAsLimitNotOptimum) {
    const Lp lp{{1, 1, 1}, {le({1, 1, 0}, 4), le({0, 1, 1}, 4), le({1, 0, 1}, 4)}, {}, {}};
    ASSERT_TRUE(std::holds_alternative<Optimal>(solve_lp(lp)));
    const LpOutcome capped = solve_lp(lp, Limits{.pivots = 1});
    ASSERT_TRUE(std::holds_alternative<NodeLimit>(capped));
    EXPECT_FALSE(std::get<NodeLimit>(capped).best);
    // Inside branch and bound the capped node ends the search with the best so far.
    const Lp ints{{1, 1}, {le({2, 2}, 5)}, {}, {true, true}};
    EXPECT_TRUE(std::holds_alternative<NodeLimit>(solve_lp(ints, Limits{.pivots = 1})));
    // Phase one stopped at the cap is no infeasibility either.
    const Lp phase_one{{1}, {ge({1}, 1), ge({1}, 2), le({1}, 5)}, {}, {}};
    EXPECT_TRUE(std::holds_alternative<NodeLimit>(solve_lp(phase_one, Limits{.pivots = 1})));
}

TEST(LinearEngine, NodeCapKeepsBestSoFar) {
    // Maximise Σx with Σ 2x ≤ 25 over 25 binaries: 12 is found at once, but
    // the relaxations keep promising 12.5 far past the cap.
    const std::size_t n = 25;
    Lp lp;
    lp.objective.assign(n, 1.0);
    lp.constraints.push_back(le(std::vector<double>(n, 2.0), 25));
    for (std::size_t j = 0; j < n; ++j) {
        std::vector<double> e(n, 0.0);
        e[j] = 1;
        lp.constraints.push_back(le(e, 1));
    }
    lp.integer.assign(n, true);
    const LpOutcome few = solve_lp(lp, Limits{.nodes = 3});
    ASSERT_TRUE(std::holds_alternative<NodeLimit>(few));
    const LpOutcome many = solve_lp(lp, Limits{.nodes = 40});
    ASSERT_TRUE(std::holds_alternative<NodeLimit>(many));
    const NodeLimit& limit = std::get<NodeLimit>(many);
    ASSERT_TRUE(limit.best);
    for (double v : *limit.best) EXPECT_EQ(v, std::round(v));
    EXPECT_NEAR(limit.value, 12, 1e-9);
    // Without an incumbent at the cap.
    const Lp none{{1}, {ge({3}, 1), le({3}, 2)}, {}, {true}};
    const LpOutcome cut = solve_lp(none, Limits{.nodes = 1});
    ASSERT_TRUE(std::holds_alternative<NodeLimit>(cut));
    EXPECT_FALSE(std::get<NodeLimit>(cut).best);
}

TEST(LinearEngine, TwentyThousandNodesWithoutRecursion) {
    // 2Σx = 25 over 0/1 integers has no solution, which the relaxations
    // cannot see: the depth-first search runs into the node cap.
    const std::size_t n = 25;
    Lp lp;
    lp.objective.assign(n, 0.0);
    lp.constraints.push_back(eq(std::vector<double>(n, 2.0), 25));
    for (std::size_t j = 0; j < n; ++j) {
        std::vector<double> e(n, 0.0);
        e[j] = 1;
        lp.constraints.push_back(le(e, 1));
    }
    lp.integer.assign(n, true);
    const LpOutcome out = solve_lp(lp);
    ASSERT_TRUE(std::holds_alternative<NodeLimit>(out));
    EXPECT_FALSE(std::get<NodeLimit>(out).best);
}

// Maximise 4.5x + 4.5y with 0.375x + 8.25y = 5.5, x free and both integer:
// the equality has no integer point (3x + 66y = 44), but every relaxation
// is feasible, so the search descends along x and y without end. A node
// keeps one bound a variable and side, so the nodes stay as small as the
// model and the node cap ends the search well within the work.
// The counts a search's watch is given.
struct Counted {
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> nodes{0};
    std::atomic<std::uint64_t> pivots{0};
    Watch watch() { return {&stop, &nodes, &pivots}; }
};

TEST(LinearEngine, ADescentWithoutIntegerPointsEndsAtTheNodeCap) {
    const Lp lp{{4.5, 4.5}, {eq({0.375, 8.25}, 5.5)}, {true, false}, {true, true}};
    Counted counted;
    const LpOutcome out = solve_lp(lp, Limits{.watch = counted.watch()});
    ASSERT_TRUE(std::holds_alternative<NodeLimit>(out)) << out.index();
    EXPECT_FALSE(std::get<NodeLimit>(out).best);
    EXPECT_EQ(counted.nodes.load(), NODE_CAP);
    EXPECT_LT(counted.pivots.load(), WORK_CAP / 4);
}

// The work cap counts the pivots of every node together: a search of many
// cheap nodes ends at it before the node cap, with what it found.
TEST(LinearEngine, TheWorkCapBoundsThePivotsOfTheWholeSearch) {
    const std::size_t n = 25;
    Lp lp;
    lp.objective.assign(n, 0.0);
    lp.constraints.push_back(eq(std::vector<double>(n, 2.0), 25));
    for (std::size_t j = 0; j < n; ++j) {
        std::vector<double> e(n, 0.0);
        e[j] = 1;
        lp.constraints.push_back(le(e, 1));
    }
    lp.integer.assign(n, true);
    struct Case {
        std::size_t work;
    } cases[] = {{1}, {100}, {5'000}};
    for (const Case& c : cases) {
        Counted counted;
        const LpOutcome out = solve_lp(lp, Limits{.work = c.work, .watch = counted.watch()});
        ASSERT_TRUE(std::holds_alternative<NodeLimit>(out)) << c.work;
        EXPECT_FALSE(std::get<NodeLimit>(out).best) << c.work;
        EXPECT_EQ(counted.pivots.load(), c.work);
        EXPECT_LT(counted.nodes.load(), NODE_CAP) << c.work;
    }
    // A relaxation alone meets it as its pivot cap.
    const Lp plain{{1, 1, 1}, {le({1, 1, 0}, 4), le({0, 1, 1}, 4), le({1, 0, 1}, 4)}, {}, {}};
    EXPECT_TRUE(std::holds_alternative<NodeLimit>(solve_lp(plain, Limits{.work = 1})));
    EXPECT_TRUE(std::holds_alternative<Optimal>(solve_lp(plain, Limits{.work = 10})));
}

// A stop set from another thread ends the search as a cap does.
TEST(LinearEngine, AStopEndsTheSearch) {
    const Lp lp{{4.5, 4.5}, {eq({0.375, 8.25}, 5.5)}, {true, false}, {true, true}};
    Counted counted;
    counted.stop = true;
    const LpOutcome out = solve_lp(lp, Limits{.watch = counted.watch()});
    ASSERT_TRUE(std::holds_alternative<NodeLimit>(out));
    EXPECT_FALSE(std::get<NodeLimit>(out).best);
    EXPECT_EQ(counted.nodes.load(), 0u);
    const Lp plain{{1, 1, 1}, {le({1, 1, 0}, 4), le({0, 1, 1}, 4), le({1, 0, 1}, 4)}, {}, {}};
    EXPECT_TRUE(std::holds_alternative<NodeLimit>(solve_lp(plain, Limits{.watch = counted.watch()})));
}

TEST(LinearEngine, ExtremeCoefficientsStayFinite) {
    const Lp big{{1e300, 1}, {le({1e300, 1}, 1e300)}, {}, {}};
    const LpOutcome a = solve_lp(big);
    if (const Optimal* o = std::get_if<Optimal>(&a))
        for (double v : o->x) EXPECT_TRUE(std::isfinite(v));
    const Lp small{{1e-300, 1}, {le({1e-300, 1}, 1)}, {}, {}};
    const LpOutcome b = solve_lp(small);
    EXPECT_TRUE(std::isfinite(optimal(b).value));
}

}  // namespace TAVRINEL_FILE_LOCAL

// The revised simplex against the dense tableau it replaced, over seeded
// random programs of every shape: the same outcome, the same optimum, and
// the same vertex.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "model/tableau_reference.h"
#include "tavrinel-vizaza/model/solver.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza::solver;

struct Shape {
    const char* name;
    unsigned seed;
    int count;
    std::size_t max_n, max_m;
    int mixed_rows;    // percent of rows that are = or ≥
    int negative_rhs;  // percent of right-hand sides below zero
    int zero_rhs;      // percent at zero: degenerate vertices
    int upper_bounds;  // percent of variables with a bound row x ≤ u
    int free_vars;     // percent of free variables
    int integers;      // percent of integer variables
    double density;
    std::size_t expect;  // an outcome the shape must reach at least once
};

Lp program(std::mt19937& rng, const Shape& s) {
    auto percent = [&](int p) { return static_cast<int>(rng() % 100) < p; };
    auto coefficient = [&] { return static_cast<double>(static_cast<int>(rng() % 19) - 9); };
    const std::size_t n = 1 + rng() % s.max_n;
    const std::size_t m = rng() % (s.max_m + 1);
    Lp lp;
    for (std::size_t j = 0; j < n; ++j) lp.objective.push_back(coefficient());
    for (std::size_t j = 0; j < n; ++j) {
        lp.free.push_back(percent(s.free_vars));
        lp.integer.push_back(percent(s.integers));
    }
    for (std::size_t i = 0; i < m; ++i) {
        Row row;
        for (std::size_t j = 0; j < n; ++j)
            row.coefficients.push_back(std::uniform_real_distribution<double>(0, 1)(rng) < s.density ? coefficient()
                                                                                                     : 0.0);
        row.rel = percent(s.mixed_rows) ? (percent(50) ? Rel::Eq : Rel::Ge) : Rel::Le;
        row.rhs = percent(s.zero_rhs) ? 0.0 : static_cast<double>(rng() % 40) * (percent(s.negative_rhs) ? -1 : 1);
        lp.constraints.push_back(std::move(row));
    }
    for (std::size_t j = 0; j < n; ++j)
        if (percent(s.upper_bounds)) {
            std::vector<double> e(n, 0.0);
            e[j] = 1;
            lp.constraints.push_back({std::move(e), Rel::Le, static_cast<double>(rng() % 12) + 0.5});
        }
    return lp;
}

double worst_miss(const Lp& lp, const std::vector<double>& x) {
    double worst = 0;
    for (const Row& r : lp.constraints) {
        double lhs = 0;
        for (std::size_t j = 0; j < r.coefficients.size(); ++j) lhs += r.coefficients[j] * x[j];
        const double miss = r.rel == Rel::Le ? lhs - r.rhs : r.rel == Rel::Ge ? r.rhs - lhs : std::fabs(lhs - r.rhs);
        worst = std::max(worst, miss / std::max(1.0, std::fabs(r.rhs)));
    }
    for (std::size_t j = 0; j < x.size(); ++j)
        if (!(j < lp.free.size() && lp.free[j])) worst = std::max(worst, -x[j]);
    return worst;
}

TEST(LinearEngineTableau, SameOutcomesAsTheDenseTableau) {
    const Shape shapes[] = {
        {"≤ rows over x ≥ 0", 11, 300, 30, 60, 0, 0, 0, 0, 0, 0, 0.6, 0},
        {"≤ rows, some unbounded", 12, 300, 20, 8, 0, 0, 0, 0, 0, 0, 0.4, 2},
        {"equalities and ≥ rows", 13, 300, 20, 20, 40, 20, 0, 50, 0, 0, 0.7, 1},
        {"degenerate vertices", 14, 300, 20, 40, 10, 0, 70, 40, 0, 0, 0.5, 0},
        {"bound rows and free variables", 15, 300, 20, 30, 20, 10, 10, 60, 40, 0, 0.6, 2},
        {"dense, many rows", 16, 10, 60, 300, 0, 0, 0, 20, 10, 0, 1.0, 0},
        {"integer programs", 17, 200, 8, 10, 10, 10, 10, 90, 10, 70, 0.7, 0},
        {"integer programs, infeasible or unbounded", 18, 200, 6, 6, 50, 40, 10, 30, 20, 80, 0.6, 1},
    };
    for (const Shape& s : shapes) {
        std::mt19937 rng(s.seed);
        bool reached = false;
        for (int k = 0; k < s.count; ++k) {
            const Lp lp = program(rng, s);
            const LpOutcome want = vizaza_test::tableau::solve_lp(lp);
            const LpOutcome got = solve_lp(lp);
            const std::string where = std::string(s.name) + ", program " + std::to_string(k);
            ASSERT_EQ(got.index(), want.index()) << where;
            reached = reached || want.index() == s.expect;
            if (const auto* w = std::get_if<Optimal>(&want)) {
                const Optimal& g = std::get<Optimal>(got);
                EXPECT_NEAR(g.value, w->value, 1e-7 * std::max(1.0, std::fabs(w->value))) << where;
                EXPECT_LT(worst_miss(lp, g.x), 1e-7) << where;
                // Bland's rule takes the tableau's path, so where the optimum is not unique
                // the vertex is still the tableau's.
                for (std::size_t j = 0; j < w->x.size(); ++j)
                    EXPECT_NEAR(g.x[j], w->x[j], 1e-7 * std::max(1.0, std::fabs(w->x[j]))) << where << ", x" << j;
            }
            if (const auto* w = std::get_if<NodeLimit>(&want)) {
                const NodeLimit& g = std::get<NodeLimit>(got);
                ASSERT_EQ(g.best.has_value(), w->best.has_value()) << where;
                if (w->best) EXPECT_NEAR(g.value, w->value, 1e-7 * std::max(1.0, std::fabs(w->value))) << where;
            }
        }
        EXPECT_TRUE(reached) << s.name << " never reached outcome " << s.expect;
    }
}

// Caps meet both engines at the same pivot: the count a watch sees and the
// outcome at each cap are the tableau's.
TEST(LinearEngineTableau, CapsMetAtTheSamePivot) {
    const Shape shape{"", 21, 40, 15, 25, 40, 20, 20, 30, 20, 40, 0.7, 0};
    std::mt19937 rng(shape.seed);
    for (int k = 0; k < shape.count; ++k) {
        const Lp lp = program(rng, shape);
        for (std::size_t work : {std::size_t{1}, std::size_t{3}, std::size_t{10}, std::size_t{40}}) {
            std::atomic<std::uint64_t> want_pivots{0}, got_pivots{0};
            const LpOutcome want =
                vizaza_test::tableau::solve_lp(lp, Limits{.work = work, .watch = {nullptr, nullptr, &want_pivots}});
            const LpOutcome got = solve_lp(lp, Limits{.work = work, .watch = {nullptr, nullptr, &got_pivots}});
            ASSERT_EQ(got.index(), want.index()) << "program " << k << ", work " << work;
            EXPECT_EQ(got_pivots.load(), want_pivots.load()) << "program " << k << ", work " << work;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

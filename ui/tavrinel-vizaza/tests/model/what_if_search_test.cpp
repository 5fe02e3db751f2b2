// Goal seek's secant search and the solver's pattern search over plain
// functions standing for the sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <random>

#include "oracle.h"
#include "tavrinel-vizaza/model/goal_seek.h"
#include "tavrinel-vizaza/model/pattern_search.h"
#include "tavrinel-vizaza/model/solver_model.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

namespace vz = tavrinel_vizaza;
using vz::solver::Evaluation;
using vz::solver::Goal;
using vz::solver::Rel;
using vz::solver::SearchProblem;

// Stands for a try at which the sheet gives no number; comparisons with it are false, so it can't
// pass a closeness check by itself.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Logs each x the search passes to the residual and compares the opening ones, which makes the
// order of tries part of what is fixed here, not just the root.
TEST(GoalSeekSearch, Tries) {
    struct Case {
        const char* name;
        double x0;
        // The cell's value minus the goal, so the search looks for zero.
        std::function<double(double)> f;  // residual
        // An int rather than a bool to hold a third state; the true in the rows below converts to
        // 1.
        int found;                        // -1: not looked at
        // Only a prefix: the search may go on trying after these.
        std::vector<double> first_tries;
    };
    // The second try is 1 % further on, or 1 from an empty cell. In the linear case f(2) = -3 and
    // f(2.02) = -2.94 give a slope of 3, so the third try is 2 + 3/3 = 3. Two equal residuals give
    // no slope: 10 and 10.1 both yield 1, so the next try is 10.1 * 1.1 = 11.11. In the last row
    // the secant lands on 0, whose residual equals that of 2.02, and 10 % of 0 would not move,
    // hence the step of 1.
    const Case cases[] = {
        {"already there", 5, [](double x) { return x - 5.0005; }, true, {5}},
        {"linear in three tries", 2, [](double x) { return 3 * x + 1 - 10; }, true, {2, 2.02, 3}},
        {"from empty the second try is 1", 0, [](double x) { return x - 7; }, true, {0, 1, 7}},
        {"from 100 the second try is 101", 100, [](double x) { return x - 50; }, true, {100, 101, 50}},
        {"flat steps aside by 10 %", 10, [](double x) { return x < 20 ? 1.0 : x - 30; }, true, {10, 10.1, 11.11}},
        {"flat after 1 steps aside by 0.1", 0, [](double) { return 1.0; }, 0, {0, 1, 1.1}},
        {"flat at 0 steps by 1", 2, [](double x) { return x == 0 ? 2.02 : x; }, -1, {2, 2.02, 0, 1}},
    };
    for (const Case& c : cases) {
        std::vector<double> tries;
        const auto got = vz::goal_seek::search(c.x0, [&](double x) {
            tries.push_back(x);
            return c.f(x);
        });
        if (c.found >= 0) EXPECT_EQ(got.found, c.found == 1) << c.name;
        // Stops the test before the loop below could index past the tries made.
        ASSERT_GE(tries.size(), c.first_tries.size()) << c.name;
        for (std::size_t i = 0; i < c.first_tries.size(); ++i)
            EXPECT_NEAR(tries[i], c.first_tries[i], 1e-9) << c.name << " try " << i;
        // Evaluates the residual afresh at the returned x, so the answer is checked against the
        // function and not against what the search reports.
        if (c.found == 1) EXPECT_LT(std::fabs(c.f(got.x)), vz::goal_seek::TOLERANCE) << c.name;
    }
}

TEST(GoalSeekSearch, ToleranceIsAbsolute) {
    // Relative closeness at a million is not enough: within 0.001 only.
    const auto got = vz::goal_seek::search(1, [](double x) { return x * x - 1e6; });
    ASSERT_TRUE(got.found);
    // The slope of x² at 1000 is 2000, so x has to be within about 5e-7 of the root. The limit is
    // written out instead of using TOLERANCE, so loosening that constant shows up here.
    EXPECT_LT(std::fabs(got.x * got.x - 1e6), 0.001);
}

TEST(GoalSeekSearch, NoNumberNeverCountsAndBestIsKept) {
    std::size_t tries = 0;
    const auto none = vz::goal_seek::search(4, [&](double) {
        ++tries;
        return NaN;
    });
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.x, 4);  // the start comes back
    // Leaves room for two calls besides the counted steps, so a residual that never gives a number
    // still has to end the search.
    EXPECT_LE(tries, 2 + vz::goal_seek::MAX_STEPS);
    // No root: the nearest try is shown.
    const auto near = vz::goal_seek::search(3, [](double x) { return x * x + 1; });
    EXPECT_FALSE(near.found);
    // x² + 1 is smallest at 0, where it is 1; an x within 0.1 means a residual below 1.01.
    EXPECT_LT(std::fabs(near.x), 0.1);
    // An error at some tries is stepped over.
    const auto around = vz::goal_seek::search(1, [](double x) { return x > 1.005 && x < 2 ? NaN : x - 4; });
    // The second try from 1 is 1.01, inside the band without numbers, while the root at 4 lies
    // beyond it.
    EXPECT_TRUE(around.found);
}

// Fills SearchProblem in member order. The start and the non-negative flags have one entry a
// variable, the relations one entry for each row value an Evaluation carries; the target matters
// to Goal::Value, and the other goals here leave it at 0.
SearchProblem problem(std::vector<double> start, std::vector<bool> non_negative, std::vector<Rel> rows, Goal goal,
                      double target = 0) {
    return {std::move(start), std::move(non_negative), std::move(rows), goal, target};
}

TEST(PatternSearch, Ends) {
    struct Case {
        const char* name;
        SearchProblem p;
        vz::solver::Evaluate f;
        std::optional<double> x;  // none: fails
        // Zero asks for the exact value, as for a variable resting on its bound.
        double within;
    };
    // Lifts a function of one number to the span the solver passes. The declared return type lets
    // g give either a plain Evaluation or an optional that may be empty.
    auto one = [](auto g) -> vz::solver::Evaluate {
        return [g](std::span<const double> x) -> std::optional<Evaluation> { return g(x[0]); };
    };
    // A row's value is its left side minus its right side, compared with 0: for x ≤ 5 the function
    // gives x - 5, and Rel::Le holds while that is not positive.
    const Case cases[] = {
        {"(x − 3)² from 0", problem({0}, {false}, {}, Goal::Min), one([](double x) {
             return Evaluation{(x - 3) * (x - 3), {}};
         }),
         3, 1e-6},
        {"non-negative stops at 0", problem({1}, {true}, {}, Goal::Min), one([](double x) {
             // Checked inside the function, so that no try may go below 0, not just the final
             // answer.
             EXPECT_GE(x, 0);
             return Evaluation{(x + 2) * (x + 2), {}};
         }),
         0, 0},
        {"x ≤ 5 from above", problem({0}, {false}, {Rel::Le}, Goal::Max), one([](double x) {
             return Evaluation{x, {x - 5}};
         }),
         5, 1e-4},
        {"x ≥ 5 and x ≤ 3 fail", problem({0}, {false}, {Rel::Ge, Rel::Le}, Goal::Max), one([](double x) {
             // At x = 4 the values are -1 and 1, which break both rows; no x meets the two
             // together, so the search has to return nothing.
             return Evaluation{x, {x - 5, x - 3}};
         }),
         std::nullopt, 0},
        {"x² = 10 from 1", problem({1}, {false}, {}, Goal::Value, 10), one([](double x) {
             return Evaluation{x * x, {}};
         }),
         std::sqrt(10.0), 1e-3},
        {"x² = 10 from −1", problem({-1}, {false}, {}, Goal::Value, 10), one([](double x) {
             // Both square roots meet the target equally well; the sign of the start decides which
             // one is expected.
             return Evaluation{x * x, {}};
         }),
         -std::sqrt(10.0), 1e-3},
        {"an error region is stepped round", problem({2.5}, {false}, {}, Goal::Min),
         one([](double x) -> std::optional<Evaluation> {
             // The lowest point, -1, lies behind the band. Coming from 2.5 the search is expected
             // to settle at the near edge, 0.6, with 2.56, and not to jump across.
             if (std::fabs(x) < 0.6) return std::nullopt;
             return Evaluation{(x + 1) * (x + 1), {}};
         }),
         0.6, 1e-5},
    };
    for (const Case& c : cases) {
        const auto got = vz::solver::pattern_search(c.p, c.f);
        // Compares success first, so the dereference below runs only where there is a result.
        ASSERT_EQ(got.has_value(), c.x.has_value()) << c.name;
        if (c.x) EXPECT_NEAR((*got)[0], *c.x, c.within) << c.name;
    }
}

TEST(PatternSearch, FirstStageStepsTowardThree) {
    std::vector<double> tries;
    const auto got = vz::solver::pattern_search(problem({0}, {false}, {}, Goal::Min), [&](std::span<const double> x) {
        tries.push_back(x[0]);
        return std::optional<Evaluation>{Evaluation{(x[0] - 3) * (x[0] - 3), {}}};
    });
    ASSERT_TRUE(got);
    // The base, +1, then the pattern move to 2, then on to 3.
    ASSERT_GE(tries.size(), 4u);
    EXPECT_EQ(tries[0], 0);
    EXPECT_EQ(tries[1], 1);
    EXPECT_EQ(tries[2], 2);
    // Exact equality is fair here: the tries that lead there are small whole numbers, and at 3 the
    // function is 0, which no finer step can improve.
    EXPECT_EQ((*got)[0], 3);
}

TEST(PatternSearch, BudgetBoundsEvaluations) {
    std::size_t calls = 0;
    // The two rows contradict each other through x[0], while x[1] is unbounded and can raise the
    // goal forever, so the search can't end by running out of improvements.
    const auto got = vz::solver::pattern_search(
        problem({0, 0}, {false, false}, {Rel::Ge, Rel::Le}, Goal::Max), [&](std::span<const double> x) {
            ++calls;
            return std::optional<Evaluation>{Evaluation{x[0] + x[1], {x[0] - 5, x[0] - 3}}};
        });
    EXPECT_FALSE(got);
    // Counted evaluations plus one check a stage and the stage's start.
    EXPECT_LE(calls, vz::solver::SEARCH_BUDGET + 10);
}

TEST(SolverModel, CellLists) {
    using L = vz::solver::CellList;
    struct Case {
        const char* text;
        // Either the cells or the error text. An empty list marks the row too long to write out,
        // for which only the count is checked.
        std::variant<L, std::string> want;
    };
    // Cells are {row, column} from 0, so c1 is {0, 2}. The expected lists also fix the order, row
    // by row within a range, and that a cell named twice appears once: A1;A1:A3 gives three cells.
    // Commas separate pieces as semicolons do, and empty pieces are skipped.
    const Case cases[] = {
        {"A1;A1:A3", L{{0, 0}, {1, 0}, {2, 0}}},
        {"B2:C3", L{{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
        {" =$b$2 , c1 ", L{{1, 1}, {0, 2}}},
        {"==A1;;", L{{0, 0}}},
        {"A1;xyz", std::string("«xyz» — не ссылка на ячейки")},
        {"A1:A1001", std::string("«A1:A1001» — слишком много ячеек")},
        {"A1:A1000;B1:B1000", L{}},  // the limit is per piece
        {" ; ", std::string("Укажите ячейки")},
    };
    for (const Case& c : cases) {
        const auto got = vz::solver::cells_of(c.text);
        if (const std::string* e = std::get_if<std::string>(&c.want)) {
            ASSERT_FALSE(got) << c.text;
            EXPECT_EQ(got.error(), *e) << c.text;
        } else if (!std::get<L>(c.want).empty()) {
            ASSERT_TRUE(got) << c.text;
            EXPECT_EQ(*got, std::get<L>(c.want)) << c.text;
        } else {
            ASSERT_TRUE(got) << c.text;
            // Two pieces of 1000 cells pass together, though a single piece of 1001 is refused
            // above.
            EXPECT_EQ(got->size(), 2000u);
        }
    }
}

TEST(SolverModel, DescriptionsAndMessages) {
    using vz::solver::Constraint;
    using K = vz::solver::ConstraintKind;
    // References come out trimmed and in capitals, while a typed number keeps its decimal comma.
    // The whole-number and binary kinds have an empty right side, and a word takes its place.
    const std::pair<Constraint, const char*> described[] = {
        {{" a1:a3 ", " b1 ", K::Le}, "A1:A3 <= B1"},
        {{"c2", "1,5", K::Eq}, "C2 = 1,5"},
        {{"c2", "0", K::Ge}, "C2 >= 0"},
        {{"d1:d2", "", K::Int}, "D1:D2 = целое"},
        {{"d1", "", K::Bin}, "D1 = двоичное"},
    };
    for (const auto& [c, text] : described) EXPECT_EQ(c.describe(), text);
    const Constraint bin{"e5", "", K::Bin};
    EXPECT_EQ(vz::solver::integer_error(bin),
              "«E5 = двоичное»: целочисленные ограничения — только для изменяемых ячеек");
    // The detail is inserted unchanged: the description shows Q in capitals, the quoted reason
    // keeps the q as typed.
    EXPECT_EQ(vz::solver::constraint_error({"a1", "q", K::Le}, "«q» — не ссылка на ячейки"),
              "Ограничение «A1 <= Q»: «q» — не ссылка на ячейки");
}

// Two limits show in the cases: 1234.56789012 keeps 12 significant digits, while 0.000123456789 is
// cut at 12 decimals with only nine significant ones. The comparison is exact, so 0.1 + 0.2 has to
// become the very double that 0.3 is read as.
TEST(SolverModel, TidyValues) {
    const std::pair<double, double> cases[] = {
        {2.9999999999996, 3},
        {0.1 + 0.2, 0.3},
        {-2.0000000000004, -2},
        {1234.56789012345678, 1234.56789012},
        {0.000123456789012345, 0.000123456789},
        {1e15 + 0.4, 1e15},
        {-0.5, -0.5},
        {0, 0},
    };
    for (auto [v, want] : cases) EXPECT_EQ(vz::solver::tidy(v), want) << v;
}

TEST(SolverModel, TidyAgreesWithPythonOverManyValues) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("math"), "python3");
    // A fixed seed repeats the same values from run to run.
    std::mt19937_64 rng(45202);
    std::vector<double> values;
    std::string in;
    for (int i = 0; i < 100'000; ++i) {
        const double mantissa = std::uniform_real_distribution<double>(-1, 1)(rng);
        // Gives exponents from -15 to 14, so both very small and very large values come up.
        const int exponent = static_cast<int>(rng() % 30) - 15;
        double v = mantissa * std::pow(10.0, exponent);
        // The remainder is cast before 1 is subtracted, as the unsigned type would wrap at 0 - 1.
        // The whole number is thus moved by -1e-10, 0 or 1e-10.
        if (i % 5 == 0) v = std::round(v) + (static_cast<double>(rng() % 3) - 1) * 1e-10;  // near whole numbers
        values.push_back(v);
        char buf[40];
        // Seventeen significant digits are enough to read back the same double, so both sides
        // round the same input.
        std::snprintf(buf, sizeof buf, "%.17g\n", v);
        in += buf;
    }
    const auto lines = vizaza_test::run_reference("model/tidy_reference.py", in);
    ASSERT_EQ(lines.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double want = std::strtod(lines[i].c_str(), nullptr);
        ASSERT_EQ(vz::solver::tidy(values[i]), want) << values[i];
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

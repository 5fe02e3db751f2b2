// Random linear and mixed-integer programs against scipy's linprog and milp
// (HiGHS): the same status, and the optimum within 1e-6 × max(1, |value|).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "oracle.h"
#include "tavrinel-vizaza/model/solver.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza::solver;

// One program read back from the reference script, with its verdict. The status is compared with
// the index of solve_lp's outcome, where 0 is an optimum; a negative one means no verdict, and the
// value counts only when the status is 0.
struct Case {
    Lp lp;
    int status = 0;
    double value = 0;
};

// Joins the lines into one whitespace-separated stream, so only the order of the numbers matters:
// the count, then for each program n and m, n integer flags, n free flags, n objective
// coefficients, m rows and the verdict.
std::vector<Case> read_cases(const std::vector<std::string>& lines) {
    std::stringstream in;
    for (const std::string& l : lines) in << l << '\n';
    std::size_t count = 0;
    in >> count;
    std::vector<Case> out(count);
    for (Case& c : out) {
        std::size_t n = 0, m = 0;
        in >> n >> m;
        c.lp.integer.resize(n);
        c.lp.free.resize(n);
        for (std::size_t j = 0; j < n; ++j) {
            int v = 0;
            in >> v;
            c.lp.integer[j] = v != 0;
        }
        for (std::size_t j = 0; j < n; ++j) {
            int v = 0;
            in >> v;
            c.lp.free[j] = v != 0;
        }
        c.lp.objective.resize(n);
        for (double& v : c.lp.objective) in >> v;
        for (std::size_t i = 0; i < m; ++i) {
            int rel = 0;
            Row row;
            in >> rel >> row.rhs;
            // The number is cast as it stands, so the script has to number the relations in the
            // order of Rel's enumerators.
            row.rel = static_cast<Rel>(rel);
            row.coefficients.resize(n);
            for (double& v : row.coefficients) in >> v;
            c.lp.constraints.push_back(std::move(row));
        }
        in >> c.status >> c.value;
    }
    return out;
}

// Passes its arguments to the script as one line of text, then solves each returned program again.
// Optima are compared by value and not by point, since several vertices can share the best value.
void agree(int seed, int count, bool integer, int large, int n_big, int m_big) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("scipy.optimize"), "python3-scipy");
    const auto lines = vizaza_test::run_reference(
        "model/lp_reference.py", std::to_string(seed) + " " + std::to_string(count) + " " + (integer ? "1" : "0") +
                                     " " + std::to_string(large) + " " + std::to_string(n_big) + " " +
                                     std::to_string(m_big));
    const std::vector<Case> cases = read_cases(lines);
    ASSERT_EQ(cases.size(), static_cast<std::size_t>(count));
    std::size_t compared = 0;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        if (c.status < 0) continue;  // HiGHS gave no verdict
        const LpOutcome out = solve_lp(c.lp);
        std::string found;
        if (const auto* o = std::get_if<Optimal>(&out)) {
            double worst = 0;
            for (const Row& r : c.lp.constraints) {
                double lhs = 0;
                for (std::size_t j = 0; j < r.coefficients.size(); ++j) lhs += r.coefficients[j] * o->x[j];
                // Positive only where the row is broken: a ≥ row with right-hand side 5 and left
                // side 4.5 misses by 0.5. The worst miss goes into the failure message and is not
                // itself asserted.
                const double miss = r.rel == Rel::Le   ? lhs - r.rhs
                                    : r.rel == Rel::Ge ? r.rhs - lhs
                                                       : std::fabs(lhs - r.rhs);
                worst = std::max(worst, miss);
            }
            found = " value " + std::to_string(o->value) + " worst row miss " + std::to_string(worst);
        }
        ASSERT_EQ(static_cast<int>(out.index()), c.status) << "program " << k << found;
        if (c.status == 0)
            EXPECT_NEAR(std::get<Optimal>(out).value, c.value, 1e-6 * std::max(1.0, std::fabs(c.value)))
                << "program " << k;
        ++compared;
    }
    // Guards against a run that skips its way to a pass. The division is whole: 1000 programs need
    // at least 901 compared, and a single program needs 9 / 10 = 0 exceeded, so it must have a
    // verdict.
    EXPECT_GT(compared, cases.size() * 9 / 10);
}

TEST(LinearEngineReference, ThousandLinearPrograms) {
    agree(1, 1000, false, 0, 0, 0);
}
// The model's caps: 200 variables and 1000 rows.
TEST(LinearEngineReference, ProgramsAtTheCaps) {
    agree(3, 1, false, 1, 200, 1000);
}
TEST(LinearEngineReference, ThreeHundredMixedIntegerPrograms) {
    agree(2, 300, true, 3, 30, 60);
}

}  // namespace TAVRINEL_FILE_LOCAL

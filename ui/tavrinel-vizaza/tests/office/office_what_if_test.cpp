// Goal seek, the data table and the linear solver beside LibreOffice Calc's
// seekGoal, table operation and solver service (and scipy's brentq) on the
// same formulas, in one soffice; sheet models solved beside Calc's solver
// on the same saved files.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "app/data_tools/sheet_models.h"
#include "app/frame_harness.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace solver = tavrinel_vizaza::solver;

// Seventeen significant digits are enough to read back the very same double; 0.1 becomes
// 0.10000000000000001.
std::string g17(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

// The same number with a decimal comma, as the workbook's input expects it: -0.5 becomes "-0,5".
// The reference is sent g17 with a point instead, so the two must not be swapped.
std::string ru(double x) {
    std::string s = g17(x);
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

// Anything but a number comes back as NaN. Every comparison with NaN is false, so the checks below
// fail on a text, an error or an empty cell.
double number(const App& a, std::uint32_t row, std::uint32_t col) {
    const auto v = a.book.value(0, row, col);
    const double* x = std::get_if<double>(&v);
    return x ? *x : NAN;
}

// A linear program with n variables and objective coefficients c. Each row holds n + 1 values, the
// last being the upper limit, read as rows[i][n].
struct Program {
    std::size_t n = 0;
    std::vector<double> c;
    std::vector<std::vector<double>> rows;  // coefficients then the right side
};

TEST(OfficeWhatIf, GoalSeekTablesAndSolverAsCalc) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno") && vizaza_test::have_python_module("scipy"),
                               "python3-uno, python3-scipy and LibreOffice Calc");
    // The fixed seed repeats the same cases on each run. mt19937 is fully specified and pick takes
    // a plain remainder, so the numbers do not depend on the standard library.
    std::mt19937 rng(45110);
    // Both ends are included: pick(-2, 2) / 4 gives -0.5, -0.25, 0, 0.25 or 0.5.
    auto pick = [&](int lo, int hi) { return static_cast<double>(lo + static_cast<int>(rng() % (hi - lo + 1))); };
    std::ostringstream in;
    struct Seek {
        double a, b, c, d, target, start;
    };
    std::vector<Seek> seeks;
    for (int i = 0; i < 50; ++i) {
        // Braces evaluate the draws from left to right, which keeps the sequence fixed. The first
        // coefficient can be zero, so some formulas are only quadratic or simpler.
        Seek s{pick(-2, 2) / 4, pick(-3, 3), pick(-9, 9), pick(-20, 20), pick(-30, 30), pick(-5, 5)};
        seeks.push_back(s);
        in << "g " << g17(s.a) << ' ' << g17(s.b) << ' ' << g17(s.c) << ' ' << g17(s.d) << ' ' << g17(s.target) << ' '
           << g17(s.start) << '\n';
    }
    const double ks[] = {1, 0.5, -3, 7.25};
    for (double k : ks) in << "t " << g17(k) << '\n';
    std::vector<Program> programs;
    for (int p = 0; p < 10; ++p) {
        Program g;
        g.n = 2 + rng() % 3;
        for (std::size_t j = 0; j < g.n; ++j) g.c.push_back(pick(-2, 9));
        const std::size_t m = 1 + rng() % 4;
        // Coefficients from 0 up and limits of at least 5 mean that setting all variables to zero
        // meets every row.
        for (std::size_t i = 0; i < m; ++i) {
            std::vector<double> row;
            for (std::size_t j = 0; j < g.n; ++j) row.push_back(pick(0, 9));
            row.push_back(pick(5, 60));
            g.rows.push_back(row);
        }
        // One more row limits the plain sum of the variables. With variables that start at zero
        // this keeps the program bounded even when the random rows leave a variable out.
        std::vector<double> all(g.n, 1.0);
        all.push_back(pick(5, 40));
        g.rows.push_back(all);
        in << "s " << g.n << ' ' << g.rows.size();
        for (double v : g.c) in << ' ' << g17(v);
        for (const auto& r : g.rows)
            for (double v : r) in << ' ' << g17(v);
        in << '\n';
        programs.push_back(std::move(g));
    }
    const auto lines = vizaza_test::run_reference("office/office_what_if_reference.py", in.str());
    // The answers are taken by position, in the order goal seeks, tables, programs. A missing line
    // would shift all later ones, so the count is fatal.
    ASSERT_EQ(lines.size(), seeks.size() + std::size(ks) + programs.size());
    std::size_t at = 0;
    for (const Seek& s : seeks) {
        std::istringstream got(lines[at++]);
        std::string tag, root;
        int calc_found = 0;
        double calc_x = 0;
        got >> tag >> calc_found >> calc_x >> root;
        App a = blank_app();
        ASSERT_TRUE(a.book.set_input(0, 0, 1, ru(s.start)));
        // Negative coefficients simply follow the plus sign: -0.5, 1, -3 and 4 give
        // "=-0,5*B1^3+1*B1^2+-3*B1+4". B1 already holds the start value.
        ASSERT_TRUE(
            a.book.set_input(0, 0, 0, "=" + ru(s.a) + "*B1^3+" + ru(s.b) + "*B1^2+" + ru(s.c) + "*B1+" + ru(s.d)));
        const auto ours = a.run_goal_seek("A1", ru(s.target), "B1");
        ASSERT_TRUE(ours) << ours.error();
        const std::string where = lines[at - 1];
        if (ours->found) EXPECT_LT(std::fabs(number(a, 0, 0) - s.target), 0.001) << where;
        // Where a root lies in the bracket and Calc reaches one, so do we.
        // Where a root lies in the bracket and Calc reaches one, so do we;
        // except from a start where the formula is flat: the secant's first
        // step from there flies off, and the run shows the nearest try
        // (Calc's own search differs there).
        const double slope = 3 * s.a * s.start * s.start + 2 * s.b * s.start + s.c;
        // With a = 0.25, b = 0, c = -3 and start 2 the slope is 3 - 3 = 0 and nothing is demanded;
        // with b = 1 it is 4, and the root must be found.
        if (root != "none" && calc_found && std::fabs(slope) >= 0.5) EXPECT_TRUE(ours->found) << where;
        if (!ours->found) {
            // A run that finds nothing must still leave A1 no further from the target than the
            // start value had it; 1e-9 allows for rounding.
            const double start_miss =
                std::fabs(s.a * std::pow(s.start, 3) + s.b * s.start * s.start + s.c * s.start + s.d - s.target);
            EXPECT_LE(std::fabs(number(a, 0, 0) - s.target), start_miss + 1e-9) << where;
        }
    }
    for (double k : ks) {
        std::istringstream got(lines[at++]);
        std::string tag;
        got >> tag;
        App a = blank_app();
        // 7 is not among the inputs 1 to 5, so a table cell that failed to substitute its input
        // would show 49k + 1 and be noticed.
        ASSERT_TRUE(a.book.set_input(0, 0, 1, "7"));
        ASSERT_TRUE(a.book.set_input(0, 3, 1, "=B1*B1*" + ru(k) + "+1"));
        for (std::uint32_t i = 0; i < 5; ++i) ASSERT_TRUE(a.book.set_input(0, 4 + i, 0, std::to_string(i + 1)));
        // The range is A4:B9, with the formula in B4 and the inputs in A5:A9. The row input is
        // empty and B1 is the column input. For k = 7.25 the input 2 gives 30.
        ASSERT_TRUE(a.run_data_table({3, 0, 8, 1}, "", "B1"));
        for (std::uint32_t i = 0; i < 5; ++i) {
            double calc = 0;
            got >> calc;
            EXPECT_NEAR(number(a, 4 + i, 1), calc, 1e-9 * std::max(1.0, std::fabs(calc))) << k << " row " << i;
        }
    }
    for (const Program& g : programs) {
        std::istringstream got(lines[at++]);
        std::string tag;
        int success = 0;
        double calc = 0;
        got >> tag >> success >> calc;
        App a = blank_app();
        // Starting from "=0" lets every term be added with a plus sign: coefficients 3 and -1 give
        // "=0+3*A1+-1*B1".
        std::string objective = "=0";
        for (std::size_t j = 0; j < g.n; ++j)
            objective += "+" + ru(g.c[j]) + "*" + tavrinel_vizaza::grid::col_name(static_cast<std::uint32_t>(j)) + "1";
        ASSERT_TRUE(a.book.set_input(0, 1, 0, objective));
        solver::SolverModel m;
        m.objective = "A2";
        m.variables = "A1:" + tavrinel_vizaza::grid::col_name(static_cast<std::uint32_t>(g.n - 1)) + "1";
        for (std::size_t i = 0; i < g.rows.size(); ++i) {
            std::string row = "=0";
            for (std::size_t j = 0; j < g.n; ++j)
                row +=
                    "+" + ru(g.rows[i][j]) + "*" + tavrinel_vizaza::grid::col_name(static_cast<std::uint32_t>(j)) + "1";
            ASSERT_TRUE(a.book.set_input(0, static_cast<std::uint32_t>(2 + i), 0, row));
            // Row i was written at zero-based row 2 + i, which is cell A3 for i = 0, hence 3 + i
            // in the name.
            m.constraints.push_back({"A" + std::to_string(3 + i), ru(g.rows[i][g.n]), solver::ConstraintKind::Le});
        }
        const auto ours = a.solve(m);
        ASSERT_TRUE(ours) << ours.error();
        ASSERT_TRUE(success) << lines[at - 1];
        ASSERT_TRUE(ours->found) << ours->message;
        // Only the objective is compared, since several sets of variables can reach the same
        // optimum.
        EXPECT_NEAR(number(a, 1, 0), calc, 1e-6 * std::max(1.0, std::fabs(calc))) << lines[at - 1];
    }
}

// The solver's model as the dialog fills it (the agreement of the two is a
// test beside the dialog's) on files saved and opened again.
TEST(OfficeWhatIf, SheetModelsReachCalcsObjective) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno") && vizaza_test::have_python_module("scipy"),
                               "python3-uno, python3-scipy and LibreOffice Calc");
    const auto models = sheet_models::make(45202, 100);
    std::vector<fs::path> files;
    std::ostringstream in;
    for (const auto& g : models) {
        App a = blank_app();
        sheet_models::fill(a, g);
        // A fatal assertion inside fill ends only fill, so the test has to stop itself here.
        if (HasFatalFailure()) return;
        files.push_back(scratch(".xlsx"));
        ASSERT_TRUE(a.book.save_xlsx(files.back().string()));
        in << "f " << files.back().string() << ' ' << (g.maximise ? "max" : "min") << ' ' << g.n << ' '
           << g.rows.size();
        // Each constraint is sent as its direction and its limit, either a cell name such as B3 or
        // the number itself. The direction follows the goal: "le" when maximising and "ge" when
        // minimising.
        for (std::size_t i = 0; i < g.rows.size(); ++i)
            in << ' ' << (g.maximise ? "le" : "ge") << ' '
               << (g.rows[i].in_cell ? "B" + std::to_string(3 + i) : g17(g.rows[i].rhs));
        in << '\n';
    }
    // One soffice over all the files.
    const auto lines = vizaza_test::run_reference("office/office_what_if_reference.py", in.str());
    ASSERT_EQ(lines.size(), models.size()) << (lines.empty() ? "" : lines.front());
    // models, files and lines run in parallel, so k picks the same model in all three.
    for (std::size_t k = 0; k < models.size(); ++k) {
        std::istringstream got(lines[k]);
        std::string tag;
        int success = 0;
        double calc = 0;
        got >> tag >> success >> calc;
        ASSERT_TRUE(success) << files[k] << ": " << lines[k];
        // A new App reads the saved file, so the model is solved on what was stored and not on the
        // workbook that wrote it.
        App a = blank_app();
        ASSERT_FALSE(a.open_path(files[k].string())) << files[k];
        const auto ours = a.solve(sheet_models::direct(models[k]));
        ASSERT_TRUE(ours) << ours.error();
        ASSERT_TRUE(ours->found) << files[k] << ": " << ours->message;
        EXPECT_NEAR(number(a, 1, 0), calc, 1e-6 * std::max(1.0, std::fabs(calc))) << files[k] << ": " << lines[k];
    }
    for (const fs::path& f : files) fs::remove(f);
}

}  // namespace TAVRINEL_FILE_LOCAL

// The probability functions over a generated grid of in-domain arguments,
// against scipy/mpmath (accuracy) and @formulajs/formulajs with jstat (an
// independent worksheet implementation).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "engine_fixture.h"
#include "reference_script.h"
#include "tavrinel-calc/functions/special_functions.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_calc::value::Value;

// One worksheet call kept as text, so that formula_of and line_of hand identical arguments to the
// engine and to the reference script. Results carry no name: a call and its two answers are
// matched by their position in the vector alone.
struct Call {
    std::string name;
    std::vector<std::string> args;  // numbers, TRUE/FALSE, or arrays "1;2;3"
};

// Appends one call for every combination of the axis values, the last axis varying fastest.
// STANDARDIZE with axes of 2, 1 and 1 values gives 2 calls; the first NORM.DIST line gives 4 · 2 ·
// 2 · 2 = 48. An axis without values would yield no calls at all.
void add(std::vector<Call>& out, const std::string& name, std::vector<std::vector<std::string>> axes) {
    // The product starts from one empty row; starting from no rows would leave nothing to extend.
    std::vector<std::vector<std::string>> rows{{}};
    for (const auto& axis : axes) {
        std::vector<std::vector<std::string>> next;
        for (const auto& r : rows)
            for (const auto& v : axis) {
                next.push_back(r);
                next.back().push_back(v);
            }
        rows = std::move(next);
    }
    for (auto& r : rows) out.push_back({name, std::move(r)});
}

// Values for the argument that chooses between the cumulative probability and the density, so an
// axis of FLAG covers both branches of a function.
const std::vector<std::string> FLAG = {"TRUE", "FALSE"};

// Builds the argument grid in a fixed order. Axes are combined freely, so every value of one must
// be in the domain for every value of the others: in BINOM.DIST the largest count, 12, does not
// exceed the smaller number of trials, 12.
std::vector<Call> grid() {
    std::vector<Call> g;
    add(g, "NORM.DIST", {{"-3", "-0.5", "0.7", "2.5"}, {"0", "1.5"}, {"0.5", "2"}, FLAG});
    add(g, "NORM.S.DIST", {{"-7", "-1.3", "0", "0.4", "3.2", "6"}, FLAG});
    add(g, "STANDARDIZE", {{"-1", "4.2"}, {"0.5"}, {"1.5"}});
    add(g, "PHI", {{"-2.2", "0.3", "1.1"}});
    add(g, "GAUSS", {{"-2", "0.3", "1.7"}});
    add(g, "LOGNORM.DIST", {{"0.2", "1", "3.5"}, {"-0.5", "0.3"}, {"0.4", "1.7"}, FLAG});
    add(g, "LOGNORMDIST", {{"0.2", "3.5"}, {"0.3"}, {"0.4", "1.7"}});
    add(g, "EXPON.DIST", {{"0.1", "1", "4"}, {"0.5", "3"}, FLAG});
    add(g, "WEIBULL.DIST", {{"0.3", "1", "2.5"}, {"0.7", "2.2"}, {"0.5", "3"}, FLAG});
    add(g, "GAMMA", {{"-2.5", "0.3", "4.5", "30.2", "150.5"}});
    add(g, "GAMMALN", {{"0.1", "3.3", "50", "1000", "1E6"}});
    add(g, "GAMMA.DIST", {{"0.5", "2", "9", "40"}, {"0.8", "3", "25"}, {"0.5", "2"}, FLAG});
    add(g, "BETA.DIST", {{"0.1", "0.45", "0.9"}, {"0.7", "3", "12"}, {"1.5", "5"}, FLAG});
    // The six-argument form with bounds 1 and 4: x = 1.5 stands at (1.5 - 1) / (4 - 1), about
    // 0.167, of the interval. Both x values must stay inside the bounds.
    add(g, "BETA.DIST", {{"1.5", "3.7"}, {"2"}, {"3"}, FLAG, {"1"}, {"4"}});
    add(g, "CHISQ.DIST", {{"0.3", "2", "11", "60"}, {"1", "3", "10", "45"}, FLAG});
    add(g, "CHISQ.DIST.RT", {{"0.3", "2", "11", "60"}, {"1", "3", "10", "45"}});
    add(g, "F.DIST", {{"0.2", "1", "4.5"}, {"1", "4", "20"}, {"3", "12"}, FLAG});
    add(g, "F.DIST.RT", {{"0.2", "1", "4.5"}, {"1", "4", "20"}, {"3", "12"}});
    add(g, "T.DIST", {{"-2.5", "-0.3", "0.8", "3"}, {"1", "4", "30"}, FLAG});
    add(g, "T.DIST.2T", {{"0.3", "1.5", "4"}, {"1", "4", "30"}});
    add(g, "T.DIST.RT", {{"-1", "0.3", "2.2"}, {"2", "9"}});
    add(g, "FISHER", {{"-0.9", "0.2", "0.7"}});
    add(g, "FISHERINV", {{"-2", "0.3", "1.5"}});
    add(g, "BINOM.DIST", {{"0", "3", "7", "12"}, {"12", "20"}, {"0.05", "0.4", "0.9"}, FLAG});
    add(g, "BINOM.DIST", {{"480", "520"}, {"1000"}, {"0.5"}, FLAG});
    add(g, "BINOM.DIST.RANGE", {{"20"}, {"0.3", "0.75"}, {"0", "2"}, {"5", "17"}});
    add(g, "BINOM.INV", {{"10", "40", "3000"}, {"0.2", "0.7"}, {"0.1", "0.5", "0.93"}});
    add(g, "NEGBINOM.DIST", {{"0", "4", "10"}, {"1", "3"}, {"0.3", "0.8"}, FLAG});
    // These arguments limit each other, so they come as whole rows rather than axes. A free
    // product would ask for things like 140 successes in a sample of 3.
    for (auto h : std::vector<std::vector<std::string>>{{"1", "4", "8", "20"},
                                                        {"3", "10", "12", "40"},
                                                        {"0", "5", "3", "30"},
                                                        {"6", "15", "9", "25"},
                                                        {"140", "300", "900", "2000"}})
        add(g, "HYPGEOM.DIST", {{h[0]}, {h[1]}, {h[2]}, {h[3]}, FLAG});
    add(g, "POISSON.DIST", {{"0", "2", "9", "150"}, {"0.5", "4", "11", "140"}, FLAG});
    add(g, "NORM.INV", {{"0.001", "0.3", "0.8", "0.999"}, {"-1", "2"}, {"0.5", "3"}});
    add(g, "NORM.S.INV", {{"1E-12", "0.02", "0.3", "0.5", "0.77", "0.99"}});
    add(g, "LOGNORM.INV", {{"0.05", "0.5", "0.9"}, {"0", "1.2"}, {"0.3", "1.1"}});
    add(g, "GAMMA.INV", {{"0.05", "0.5", "0.95"}, {"0.8", "3", "30"}, {"0.5", "2"}});
    add(g, "BETA.INV", {{"0.05", "0.5", "0.95"}, {"0.7", "3"}, {"1.5", "5"}});
    add(g, "BETA.INV", {{"0.3"}, {"2"}, {"3"}, {"-1"}, {"5"}});
    add(g, "CHISQ.INV", {{"0.05", "0.5", "0.95"}, {"1", "3", "10", "80"}});
    add(g, "CHISQ.INV.RT", {{"0.05", "0.5", "0.95"}, {"1", "3", "10", "80"}});
    add(g, "F.INV", {{"0.05", "0.5", "0.95"}, {"1", "4"}, {"3", "12"}});
    add(g, "F.INV.RT", {{"0.05", "0.5", "0.95"}, {"1", "4"}, {"3", "12"}});
    add(g, "T.INV", {{"0.01", "0.3", "0.7", "0.99"}, {"1", "4", "30"}});
    add(g, "T.INV.2T", {{"0.01", "0.2", "0.6"}, {"1", "4", "30"}});
    add(g, "CONFIDENCE.NORM", {{"0.01", "0.1"}, {"0.5", "3"}, {"1", "10", "50"}});
    add(g, "CONFIDENCE.T", {{"0.01", "0.1"}, {"0.5", "3"}, {"2", "10", "50"}});
    const std::vector<std::string> a = {"1;2.5;3;4.1;7", "2;2;5;6.5;9.25", "10;12;9;11;14", "0.3;0.1;0.5;0.2;0.4"};
    for (const auto& x : a)
        for (const auto& y : a) {
            // A sample paired with itself has only zero differences, which leaves the paired t
            // statistic without a value. The 12 ordered pairs that remain give 7 calls each, 84 in
            // all.
            if (x == y) continue;
            g.push_back({"F.TEST", {x, y}});
            // The samples all hold five numbers, which type 1, the paired test, depends on. The
            // worksheet order is tails before type, the reverse of the loops.
            for (const char* type : {"1", "2", "3"})
                for (const char* tails : {"1", "2"}) g.push_back({"T.TEST", {x, y, tails, type}});
        }
    for (const auto& x : a) {
        g.push_back({"Z.TEST", {x, "3"}});
        g.push_back({"Z.TEST", {x, "2.2", "1.5"}});
        g.push_back({"CHISQ.TEST", {x, "2;3;4;5;6"}});
    }
    return g;
}

// Writes the call as one input line for a reference script, as in "NORM.DIST|-3|0|0.5|TRUE". With
// with_rows set, CHISQ.TEST gets a closing "|1"; the arrays that formula_of writes have a single
// row too. Only the scipy comparison asks for it.
std::string line_of(const Call& c, bool with_rows) {
    std::string s = c.name;
    for (const auto& a : c.args) s += "|" + a;
    if (with_rows && c.name == "CHISQ.TEST") s += "|1";
    return s;
}

// Writes the call as a worksheet formula. An argument holding a semicolon becomes an array
// constant, so "1;2.5;3" turns into {1,2.5,3}.
std::string formula_of(const Call& c) {
    std::string s = "=" + c.name + "(";
    for (std::size_t i = 0; i < c.args.size(); ++i) {
        if (i) s += ",";
        std::string a = c.args[i];
        if (a.find(';') != std::string::npos) {
            // In an array constant a semicolon starts a new row and a comma a new column, so the
            // swap makes one row out of what would be a column.
            for (char& ch : a)
                if (ch == ';') ch = ',';
            a = "{" + a + "}";
        }
        s += a;
    }
    return s + ")";
}

// Evaluates all calls in column A of one book and returns their results in call order. A result
// that is not a number becomes NaN, which keeps the positions aligned and fails the later
// comparison instead of hiding an engine error.
std::vector<double> ours(const std::vector<Call>& calls) {
    engine_test::Book b;
    for (std::size_t i = 0; i < calls.size(); ++i) b.set("A" + std::to_string(i + 1), formula_of(calls[i]));
    b.recalc();
    EXPECT_TRUE(b.wb.not_built.empty());
    std::vector<double> out;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Rows count from 0 here and from 1 in cell names: call i was written to A(i + 1).
        Value v = b.wb.value(0, std::uint32_t(i), 0);
        out.push_back(v.is_number() ? v.number() : NAN);
    }
    return out;
}

struct Tolerance {
    double rel, abs;
};

// Compares two result lists position by position, using the tolerance listed for the function name
// or else the fallback.
void compare(const std::vector<Call>& calls, const std::vector<double>& mine, const std::vector<double>& theirs,
             const std::map<std::string, Tolerance>& tolerances, Tolerance fallback,
             const std::function<bool(const Call&)>& skip, const char* who) {
    // A list of another length would pair answers with the wrong calls or read past the end, so
    // the comparison stops here.
    ASSERT_EQ(theirs.size(), calls.size()) << who;
    int compared = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Rows for which the reference has no finite answer cannot be judged and are not counted
        // as compared.
        if (skip(calls[i]) || !std::isfinite(theirs[i])) continue;
        auto it = tolerances.find(calls[i].name);
        Tolerance t = it == tolerances.end() ? fallback : it->second;
        ++compared;
        // A NaN from ours makes this comparison false, so a missing engine result is reported as a
        // failure.
        EXPECT_LE(std::fabs(mine[i] - theirs[i]), t.rel * std::fabs(theirs[i]) + t.abs)
            << who << ": " << formula_of(calls[i]) << " gave " << mine[i] << ", reference " << theirs[i];
    }
    // Guards against an empty success: if the reference gave NaN for most rows, the loop above
    // would find nothing to complain about.
    EXPECT_GT(compared, int(calls.size() / 2)) << who;
}

// Closed forms and the kernels' series agree with scipy to about 1e-12;
// the root-finding inverses to their bisection tolerance; sums of log-gamma
// terms lose about n·1e-16 of their logarithms.
TEST(DistributionReferences, AgreeWithScipy) {
    TAVRINEL_REQUIRE_REFERENCE(reference_script::python_has("scipy.stats, mpmath"), "python3-scipy, python3-mpmath");
    auto calls = grid();
    std::vector<std::string> lines;
    for (const Call& c : calls) lines.push_back(line_of(c, true));
    auto theirs = reference_script::numbers("/usr/bin/python3 '" TAVRINEL_TEST_DATA "/dist_ref.py'", lines);
    // Names not listed here use the fallback. BINOM.INV answers a whole number of trials, so it
    // has to match exactly.
    const std::map<std::string, Tolerance> tolerances = {
        {"GAMMA", {1e-12, 0}},
        {"BINOM.DIST", {1e-11, 1e-15}},
        {"BINOM.DIST.RANGE", {1e-12, 1e-15}},
        {"BINOM.INV", {0, 0}},
        {"HYPGEOM.DIST", {1e-11, 1e-15}},
        {"POISSON.DIST", {1e-11, 1e-15}},
        {"NORM.INV", {1e-14, 1e-14}},
        {"NORM.S.INV", {1e-14, 1e-15}},
        {"LOGNORM.INV", {1e-14, 1e-15}},
        {"GAMMA.INV", {1e-12, 1e-15}},
        {"BETA.INV", {1e-12, 1e-15}},
        {"CHISQ.INV", {1e-12, 1e-15}},
        {"CHISQ.INV.RT", {1e-12, 1e-15}},
        {"F.INV", {1e-12, 1e-15}},
        {"F.INV.RT", {1e-12, 1e-15}},
        {"T.INV", {1e-12, 1e-15}},
        {"T.INV.2T", {1e-12, 1e-15}},
        {"CONFIDENCE.T", {1e-12, 1e-15}},
    };
    compare(
        calls, ours(calls), theirs, tolerances, {1e-12, 1e-15}, [](const Call&) { return false; }, "scipy");
}

// @formulajs/formulajs (over jstat) is itself accurate to only about 1e-7
// in places (its fractions and inverses stop early, cumulative binomials are
// rounded to 10 decimals); where it departs from the worksheet definition the
// row is left out:
// - F.TEST answers the ratio of the variances, not a probability;
// - T.TEST, CHISQ.TEST and Z.TEST compute other statistics for some inputs;
// - LOGNORMDIST takes a fourth argument and gives the density without it;
// - BETA.DIST densities over [A, B] leave out the division by B - A;
// - BINOM.DIST.RANGE, BINOM.INV, CONFIDENCE.T and HYPGEOM.DIST follow other
//   definitions or lack the row.
TEST(DistributionReferences, AgreeWithFormulajs) {
    TAVRINEL_REQUIRE_REFERENCE(
        reference_script::node_has("@formulajs/formulajs") && reference_script::node_has("jstat"),
        "@formulajs/formulajs and jstat (npm)");
    auto calls = grid();
    std::vector<std::string> lines;
    for (const Call& c : calls) lines.push_back(line_of(c, false));
    auto theirs = reference_script::numbers(
        "DEPS_DIR='" TAVRINEL_DEPS_DIR "' node '" TAVRINEL_TEST_DATA "/formulajs_numeric.js'", lines);
    const std::set<std::string> skip = {"F.TEST",    "T.TEST",       "CHISQ.TEST",   "Z.TEST",     "BINOM.DIST.RANGE",
                                        "BINOM.INV", "CONFIDENCE.T", "HYPGEOM.DIST", "LOGNORMDIST"};
    // The argument count tells the bounded BETA.DIST calls from the four-argument ones; the
    // cumulative rows of the bounded form are left out along with the densities.
    compare(
        calls, ours(calls), theirs, {{"NORM.S.INV", {2e-7, 1e-12}}}, {1e-7, 1e-10},
        [&](const Call& c) { return skip.contains(c.name) || (c.name == "BETA.DIST" && c.args.size() == 6); },
        "formulajs");
}

// The kernels against jstat's own, a second independent implementation,
// itself accurate to about 1e-9 (gamma, incomplete beta) and 1e-7 (inverse).
TEST(DistributionReferences, KernelsAgreeWithJstat) {
    TAVRINEL_REQUIRE_REFERENCE(reference_script::node_has("jstat"), "jstat (npm)");
    namespace sp = tavrinel_calc::special;
    // The request line and our own value are stored together, so both are built from the same
    // arguments in one place.
    struct K {
        std::string line;
        double mine;
        Tolerance t;
    };
    std::vector<K> ks;
    // std::to_string writes six decimals, so arguments must be exact within that: 0.001 is sent as
    // 0.001000, but 1e-7 would arrive as 0.000000 and the two sides would compute different
    // things.
    for (double x : {-2.5, -0.4, 0.0, 0.7, 2.9, 4.5})
        ks.push_back({"jstat:erfc|" + std::to_string(x), sp::erfc(x), {1e-12, 1e-16}});
    for (double x : {0.3, 2.5, 11.2, 60.5}) {
        // Gamma at 60.5 is enormous, so only a relative tolerance makes sense here.
        ks.push_back({"jstat:gamma|" + std::to_string(x), sp::gamma(x), {1e-8, 0}});
        ks.push_back({"jstat:ln_gamma|" + std::to_string(x), sp::ln_gamma(x), {1e-12, 1e-15}});
        for (double a : {0.5, 3.0, 20.0})
            ks.push_back(
                {"jstat:gamma_p|" + std::to_string(a) + "|" + std::to_string(x), sp::gamma_p(a, x), {1e-9, 1e-14}});
    }
    for (double x : {0.05, 0.4, 0.8})
        for (double a : {0.5, 2.0, 9.0})
            ks.push_back({"jstat:beta_i|" + std::to_string(x) + "|" + std::to_string(a) + "|3",
                          sp::beta_i(x, a, 3),
                          {1e-8, 1e-14}});
    // The result is dereferenced unchecked, so p must stay strictly between 0 and 1, where the
    // inverse exists.
    for (double p : {0.001, 0.2, 0.5, 0.9})
        ks.push_back({"jstat:norm_inv|" + std::to_string(p), *sp::norm_inv(p), {1e-7, 1e-12}});
    std::vector<std::string> lines;
    for (const K& k : ks) lines.push_back(k.line);
    auto theirs = reference_script::numbers(
        "DEPS_DIR='" TAVRINEL_DEPS_DIR "' node '" TAVRINEL_TEST_DATA "/formulajs_numeric.js'", lines);
    ASSERT_EQ(theirs.size(), ks.size());
    for (std::size_t i = 0; i < ks.size(); ++i)
        EXPECT_LE(std::fabs(ks[i].mine - theirs[i]), ks[i].t.rel * std::fabs(theirs[i]) + ks[i].t.abs)
            << ks[i].line << ": " << ks[i].mine << " vs " << theirs[i];
}

}  // namespace TAVRINEL_FILE_LOCAL

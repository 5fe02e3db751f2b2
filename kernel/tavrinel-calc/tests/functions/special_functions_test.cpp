/*
 * Checks the special functions under the spreadsheet's statistics and engineering formulas, first
 * against known identities, poles and limits, then against mpmath. The reference test builds grids
 * of arguments, writes each as a line for a script, and walks the same grids again in the same
 * order to compare the answers, each grid with its own error bounds. Separate tests record the
 * points at which the root finder evaluates its function, and put a time limit on Bessel calls
 * with huge orders or arguments.
 */
#include "tavrinel-calc/functions/special_functions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <sstream>

#include "reference_script.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

namespace sp = tavrinel_calc::special;

// Exact comparison is used where a function should hit a value precisely, such as poles, end
// points and small factorials, and a tolerance where rounding is expected. At its poles, zero and
// the negative integers, gamma gives NaN because the sign differs on either side, while ln_gamma
// gives infinity.
TEST(SpecialFunctions, EdgeCases) {
    EXPECT_EQ(sp::erfc(0), 1.0);
    // erfc(-x) equals 2 - erfc(x), so the two sides add up to 2.
    EXPECT_NEAR(sp::erfc(3) + sp::erfc(-3), 2.0, 4e-16);
    EXPECT_NEAR(sp::erfc(3), 2.209049699858544e-05, 1e-19);  // the continued fraction
    EXPECT_TRUE(std::isnan(sp::erfc(NAN)));
    EXPECT_TRUE(std::isnan(sp::gamma(0)));
    EXPECT_TRUE(std::isnan(sp::gamma(-2)));
    EXPECT_EQ(sp::gamma(1), 1.0);
    EXPECT_EQ(sp::gamma(2), 1.0);
    EXPECT_EQ(sp::gamma(5), 24.0);
    // gamma(n) is (n - 1)!, so gamma(171) must equal this ascending product for 170! to the last
    // bit. 171! is beyond the largest double, so the next integer gives infinity.
    double f170 = 1;
    for (int i = 2; i <= 170; ++i) f170 *= i;
    EXPECT_EQ(sp::gamma(171), f170);
    EXPECT_EQ(sp::gamma(172), INFINITY);
    EXPECT_NEAR(sp::gamma(-0.5), -3.5449077018110318, 1e-14);
    EXPECT_NEAR(sp::ln_gamma(1), 0, 1e-15);
    EXPECT_NEAR(sp::ln_gamma(2), 0, 1e-15);
    EXPECT_EQ(sp::ln_gamma(0), INFINITY);
    EXPECT_EQ(sp::ln_gamma(-3), INFINITY);
    for (double a : {0.5, 2.0, 30.0}) {
        EXPECT_EQ(sp::beta_i(0, a, 3), 0.0);
        EXPECT_EQ(sp::beta_i(1, a, 3), 1.0);
        // With equal parameters the beta distribution is symmetric about 0.5, so half of it lies
        // below, whatever a is.
        EXPECT_NEAR(sp::beta_i(0.5, a, a), 0.5, 1e-14) << a;
        EXPECT_EQ(sp::gamma_p(a, 0), 0.0);
    }
    for (double x : {0.5, 1.9, 2.0, 2.1, 7.0})  // both sides of the switch at x = a + 1
        EXPECT_NEAR(sp::gamma_p(1, x), 1 - std::exp(-x), 1e-15) << x;
    EXPECT_NEAR(sp::gamma_q(3, 2.5) + sp::gamma_p(3, 2.5), 1.0, 1e-15);
    EXPECT_NEAR(*sp::norm_inv(0.5), 0, 1e-15);
    // The inverse exists only strictly between 0 and 1; the end points and NaN give an empty
    // result instead of an infinity.
    EXPECT_FALSE(sp::norm_inv(0));
    EXPECT_FALSE(sp::norm_inv(1));
    EXPECT_FALSE(sp::norm_inv(NAN));
    EXPECT_NEAR(*sp::norm_inv(0.975), 1.959963985, 1e-9);
    for (double x : {0.5, 2.0, 3.0}) {
        // The recurrence K2 = K0 + (2 / x) * K1 ties order 2 to the two orders below it, on both
        // sides of the switch in method.
        EXPECT_DOUBLE_EQ(sp::bessel_k(x, 2), sp::bessel_k(x, 0) + 2 / x * sp::bessel_k(x, 1)) << x;
        EXPECT_EQ(sp::bessel_i(x, 0), sp::bessel_i(x, 0));
    }
    EXPECT_NEAR(sp::bessel_k(2, 0), 0.11389387274953344, 2e-8);  // x = 2 takes the small-argument polynomials
    EXPECT_EQ(sp::bessel_i(0, 0), 1.0);
    EXPECT_EQ(sp::bessel_j(0, 0), 1.0);
    for (std::uint32_t n : {1u, 2u, 7u}) EXPECT_EQ(sp::bessel_j(0, n), 0.0) << n;
}

// The root finder's bracket moves, step by step, as written.
TEST(SpecialFunctions, InvertBracket) {
    std::vector<double> seen;
    auto logged = [&](std::function<double(double)> f) {
        // f is copied into the returned lambda, which outlives the parameter; seen is held by
        // reference so that each evaluation is recorded in the test's own vector.
        return [&, f](double x) {
            seen.push_back(x);
            return f(x);
        };
    };
    // Target above f(hi) with hi <= 0: the upper end jumps to 1 and doubles.
    auto x = sp::invert(logged([](double x) { return x; }), 5, -3, 0);
    ASSERT_TRUE(x);
    EXPECT_NEAR(*x, 5, 1e-13);
    // The upper end is evaluated first. Since 0 lies below the target 5, it moves to 1, 2, 4 and
    // 8, where the target is enclosed and bisection can start.
    EXPECT_EQ(std::vector<double>(seen.begin(), seen.begin() + 5), (std::vector<double>{0, 1, 2, 4, 8}));
    // Target below f(lo) with lo > 0: halving toward 0 while above it.
    seen.clear();
    x = sp::invert(logged([](double x) { return x; }), 0.3, 2, 10);
    ASSERT_TRUE(x);
    EXPECT_NEAR(*x, 0.3, 1e-15);
    // The upper end 10 is already above 0.3, so only the lower end moves: 2, 1 and 0.5 are still
    // too high, and 0.25 closes the bracket.
    EXPECT_EQ(std::vector<double>(seen.begin(), seen.begin() + 5), (std::vector<double>{10, 2, 1, 0.5, 0.25}));
    // From lo = 0 the lower end jumps to -1, then doubles.
    seen.clear();
    x = sp::invert(logged([](double x) { return x; }), -3, 0, 10);
    ASSERT_TRUE(x);
    EXPECT_NEAR(*x, -3, 1e-14);
    // Halving cannot leave zero, hence the jump to -1; the search stops at -4, the first point
    // below -3.
    EXPECT_EQ(std::vector<double>(seen.begin(), seen.begin() + 5), (std::vector<double>{10, 0, -1, -2, -4}));
    // A function that never reaches the target still yields the last
    // midpoint, after at most 602 evaluations.
    seen.clear();
    x = sp::invert(logged([](double) { return 0.0; }), 1, 0, 1);
    ASSERT_TRUE(x);
    // The constant 0 stays below the target 1, so the upper end doubles from 1 to 2^200, and every
    // midpoint then moves the lower end up toward it.
    EXPECT_NEAR(*x / std::ldexp(1.0, 200), 1.0, 1e-14);  // 200 doublings, then bisection
    EXPECT_LE(seen.size(), 602u);
    seen.clear();
    // This step function never takes the value 0.5, so the finder has to settle on the jump at
    // 0.3.
    x = sp::invert(logged([](double v) { return v < 0.3 ? 0.0 : 1.0; }), 0.5, 0, 1);
    ASSERT_TRUE(x);
    EXPECT_NEAR(*x, 0.3, 1e-15);
}

// Orders up to four billion end as soon as the recurrence is settled.
TEST(SpecialFunctions, HugeBesselOrdersEndEarly) {
    auto start = std::chrono::steady_clock::now();
    // Either infinity or NaN is accepted here, while results too small for a double must be
    // exactly 0.
    EXPECT_FALSE(std::isfinite(sp::bessel_k(1, 4'000'000'000u)));
    EXPECT_EQ(sp::bessel_k(1e300, 4'000'000'000u), 0.0);
    EXPECT_FALSE(std::isfinite(sp::bessel_y(1, 4'000'000'000u)));
    EXPECT_EQ(sp::bessel_i(1, 4'000'000'000u), 0.0);
    EXPECT_EQ(sp::bessel_j(1, 4'000'000'000u), 0.0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

struct Grid {
    const char* name;
    std::function<double(const std::vector<double>&)> ours;
    std::vector<std::vector<double>> args;
    // The absolute part carries the comparison near a zero of the function, where a relative bound
    // alone would shrink to nothing.
    double rel, abs;  // |ours - reference| <= rel * |reference| + abs
};

// Builds every combination of the axes, with the last one changing fastest: {1,2} and {3,4} give
// {1,3}, {1,4}, {2,3}, {2,4}. It starts from a single empty prefix; starting with none would leave
// nothing to extend.
std::vector<std::vector<double>> product(std::vector<std::vector<double>> axes) {
    std::vector<std::vector<double>> out{{}};
    for (const auto& axis : axes) {
        std::vector<std::vector<double>> next;
        for (const auto& prefix : out)
            for (double v : axis) {
                next.push_back(prefix);
                next.back().push_back(v);
            }
        out = std::move(next);
    }
    return out;
}

// Gives steps + 1 points including both ends, so range(0, 6, 24) runs 0, 0.25 and so on to 6. The
// product is a double before the division, so no fraction is cut off; steps must not be zero.
std::vector<double> range(double from, double to, int steps) {
    std::vector<double> v;
    for (int i = 0; i <= steps; ++i) v.push_back(from + (to - from) * i / steps);
    return v;
}

// Against mpmath at 50 digits, inside the ranges where each method is accurate.
TEST(SpecialFunctions, AgreeWithMpmath) {
    TAVRINEL_REQUIRE_REFERENCE(reference_script::python_has("mpmath"), "python3-mpmath");
    // Orders travel through the grids as doubles and are truncated here. The order axes hold whole
    // numbers exactly, so nothing is lost.
    auto n = [](double v) { return std::uint32_t(v); };
    std::vector<Grid> grids = {
        {"erfc", [](auto& a) { return sp::erfc(a[0]); }, product({range(-6, 1, 35)}), 1e-14, 0},
        {"erfc", [](auto& a) { return sp::erfc(a[0]); }, product({range(1.05, 2.95, 19)}), 0, 2e-15},
        {"erfc", [](auto& a) { return sp::erfc(a[0]); }, product({range(3, 26, 46)}), 1e-13, 0},
        {"gamma", [](auto& a) { return sp::gamma(a[0]); }, product({range(-4.75, 170.6, 140)}), 2e-13, 0},
        {"ln_gamma", [](auto& a) { return sp::ln_gamma(a[0]); }, product({range(0.55, 1e5, 40)}), 1e-14, 1e-15},
        {"ln_gamma", [](auto& a) { return sp::ln_gamma(a[0]); }, product({range(-9.65, 0.35, 20)}), 1e-13, 1e-14},
        {"gamma_p", [](auto& a) { return sp::gamma_p(a[0], a[1]); }, product({range(0.5, 60, 9), range(0.1, 120, 15)}),
         1e-12, 1e-15},
        {"gamma_q", [](auto& a) { return sp::gamma_q(a[0], a[1]); }, product({range(0.5, 60, 9), range(0.1, 120, 15)}),
         1e-12, 1e-15},
        {"beta_i", [](auto& a) { return sp::beta_i(a[0], a[1], a[2]); },
         product({range(0.02, 0.98, 12), range(0.5, 40, 6), range(0.5, 40, 6)}), 1e-12, 1e-15},
        {"norm_inv", [](auto& a) { return *sp::norm_inv(a[0]); },
         product({{1e-300, 1e-100, 1e-12, 1e-5, 0.01, 0.2, 0.5, 0.7, 0.975, 0.99}}), 1e-14, 1e-15},
        // Near 1, Φ itself carries only about 1e-16 of 1 - p.
        {"norm_inv", [](auto& a) { return *sp::norm_inv(a[0]); }, product({{0.999999, 1 - 1e-9}}), 0, 2e-8},
        // The Bessel functions to about 1e-14 of their size; J and Y also to
        // 3e-16 absolute, the digits that remain near their zeros.
        {"bessel_i", [&](auto& a) { return sp::bessel_i(a[0], n(a[1])); },
         product({range(0, 25, 25), range(0, 12, 12)}), 1e-14, 1e-300},
        {"bessel_i", [&](auto& a) { return sp::bessel_i(a[0], n(a[1])); },
         product({{-7.5, 60.25, 300.5}, {0, 1, 5, 40}}), 1e-14, 1e-300},
        // Past 170, (x/2)^n / n! comes through the logarithm of n!.
        {"bessel_i", [&](auto& a) { return sp::bessel_i(a[0], n(a[1])); }, product({{-7.5, 60.25, 300.5}, {200}}),
         2e-13, 1e-300},
        {"bessel_j", [&](auto& a) { return sp::bessel_j(a[0], n(a[1])); }, product({range(0, 6, 24), range(0, 12, 12)}),
         1e-14, 3e-16},
        {"bessel_j", [&](auto& a) { return sp::bessel_j(a[0], n(a[1])); },
         product({range(6.5, 20, 27), range(0, 4, 4)}), 1e-14, 3e-16},
        {"bessel_j", [&](auto& a) { return sp::bessel_j(a[0], n(a[1])); },
         product({{-19.13, -3.3, 0.91, 13.1, 19.2, 24.9, 25.1, 30.5, 50.5, 99.9, 250.5, 1000.3},
                  {0, 1, 2, 3, 7, 20, 60, 180, 400}}),
         1e-14, 3e-16},
        {"bessel_k", [&](auto& a) { return sp::bessel_k(a[0], n(a[1])); },
         product({range(0.1, 30, 30), range(0, 6, 6)}), 1e-14, 0},
        {"bessel_k", [&](auto& a) { return sp::bessel_k(a[0], n(a[1])); },
         product({{0.001, 0.91, 1.99, 2, 2.01, 4.5, 60.5, 300.5}, {0, 1, 3, 10, 40}}), 1e-14, 0},
        {"bessel_y", [&](auto& a) { return sp::bessel_y(a[0], n(a[1])); }, product({range(0.1, 9, 30), range(0, 6, 6)}),
         1e-14, 3e-16},
        {"bessel_y", [&](auto& a) { return sp::bessel_y(a[0], n(a[1])); },
         product({{0.001, 0.91, 3.3, 13.1, 17, 19.2, 24.9, 25.1, 30.5, 50.5, 99.9, 250.5, 1000.3},
                  {0, 1, 2, 3, 7, 20, 60}}),
         1e-14, 3e-16},
        // Hankel's expansion of the order itself, far beyond n².
        {"bessel_j", [&](auto& a) { return sp::bessel_j(a[0], n(a[1])); }, product({{5000.5, 10000.25}, {2, 7, 10}}),
         1e-14, 3e-16},
        {"bessel_y", [&](auto& a) { return sp::bessel_y(a[0], n(a[1])); }, product({{5000.5, 10000.25}, {2, 7, 10}}),
         1e-14, 3e-16},
    };
    std::vector<std::string> lines;
    for (const Grid& g : grids)
        for (const auto& args : g.args) {
            std::ostringstream s;
            // 17 digits let the script read back the same double; fewer would compare the
            // functions at slightly different points.
            s.precision(17);
            s << g.name;
            for (double v : args) s << ' ' << v;
            lines.push_back(s.str());
        }
    auto want = reference_script::numbers("/usr/bin/python3 '" TAVRINEL_TEST_DATA "/special_ref.py'", lines);
    ASSERT_EQ(want.size(), lines.size());
    // i runs on across all grids, so these loops must keep the nesting and order of those that
    // built lines.
    std::size_t i = 0;
    for (const Grid& g : grids)
        for (const auto& args : g.args) {
            double got = g.ours(args), ref = want[i];
            // A NaN result makes this comparison false, so it counts as a failure.
            EXPECT_LE(std::fabs(got - ref), g.rel * std::fabs(ref) + g.abs) << lines[i] << ": " << got << " vs " << ref;
            ++i;
        }
}

// Orders and arguments whose recurrences would run for seconds answer at
// once: from Hankel's expansion of the order when x dwarfs n², else as out
// of reach (NaN, so #NUM!).
TEST(SpecialFunctions, HugeBesselArgumentsEndEarly) {
    auto start = std::chrono::steady_clock::now();
    // Here n² is 1.6e19, tiny beside 1e300, so the expansion applies. In the cases of 1e12 and
    // order two billion, n² is 4e18 and exceeds x, so no finite answer is expected.
    EXPECT_TRUE(std::isfinite(sp::bessel_j(1e300, 4'000'000'000u)));
    EXPECT_TRUE(std::isfinite(sp::bessel_y(1e300, 4'000'000'000u)));
    EXPECT_TRUE(std::isnan(sp::bessel_j(1e5, 1'000'000'000u)));
    EXPECT_TRUE(std::isnan(sp::bessel_j(1e12, 2'000'000'000u)));
    EXPECT_FALSE(std::isfinite(sp::bessel_y(1e5, 1'000'000'000u)));
    EXPECT_FALSE(std::isfinite(sp::bessel_y(1e12, 2'000'000'000u)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace TAVRINEL_FILE_LOCAL

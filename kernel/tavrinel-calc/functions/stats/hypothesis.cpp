// Bodies of the statistical tests and the confidence intervals.
#include <cmath>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/number_args.h"
#include "tavrinel-calc/functions/special_functions.h"
#include "tavrinel-calc/functions/stats/dist.h"

namespace tavrinel_calc::functions::dist {

namespace {

using ast::Expr;
using eval::Ev;
using eval::Eval;
using value::ErrorKind;

const Value NUM_ERROR{ErrorKind::Num};

// Both sums start at -0.0, the true identity of floating-point addition: -0.0 + x is x even when x
// is -0.0. var() divides by n - 1, so the callers here turn away samples of fewer than two values
// before using it.
struct Sample {
    double n = 0, sum = -0.0, ss = -0.0;  // count, Σx, Σ(x - mean)²
    double mean() const { return sum / n; }
    double var() const { return ss / (n - 1); }
};

// Two passes: the mean has to be complete before the deviations from it are squared. For {1, 2, 3,
// 6} the sum is 12, the mean 3 and ss is 4 + 1 + 0 + 9 = 14, which makes var() 14 / 3.
Sample sample_of(std::span<const double> xs) {
    Sample s;
    s.n = double(xs.size());
    for (double x : xs) s.sum += x;
    double m = s.sum / s.n;
    for (double x : xs) s.ss += (x - m) * (x - m);
    return s;
}

std::expected<double, ErrorKind> scalar_number(Eval& ev, const Expr& e) {
    return number_arg(ev.scalar(e));
}

}  // namespace

// The two ranges must agree in rows and columns, not just in cell count. A position where either
// side is no number adds nothing to the statistic.
Ev chisq_test(Eval& ev, Nodes args) {
    TAVRINEL_LET(actual, array_arg(ev, args[0]));
    TAVRINEL_LET(expected, array_arg(ev, args[1]));
    const value::Array &a = *actual, &e = *expected;
    if (a.rows != e.rows || a.cols != e.cols) return Ev(ErrorKind::NA);
    double chi = 0;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        if (!a.values[i].is_number() || !e.values[i].is_number()) continue;
        double x = a.values[i].number(), m = e.values[i].number();
        if (m == 0) return Ev(ErrorKind::Div0);
        chi += (x - m) * (x - m) / m;
    }
    // Degrees of freedom come from the shape of the range, not from the number of pairs summed: a
    // 1×5 row gives 4, a 2×3 table gives 1 · 2 = 2. A single cell gives 0 and ends as #N/A.
    double df = a.rows == 1 || a.cols == 1 ? double(a.rows * a.cols) - 1 : double(a.rows - 1) * double(a.cols - 1);
    if (df < 1) return Ev(ErrorKind::NA);
    return Ev(number_result(special::gamma_q(df / 2, chi / 2)));
}

// The F distribution function at v1 / v2 is computed through the incomplete beta function, with n
// - 1 degrees of freedom per sample. Doubling the smaller tail makes the result two-sided, so
// swapping the samples leaves it unchanged apart from rounding.
Ev f_test(Eval& ev, Nodes args) {
    TAVRINEL_LET(xs, numbers(ev, args.first(1), false));
    TAVRINEL_LET(ys, numbers(ev, args.subspan(1, 1), false));
    if (xs.size() < 2 || ys.size() < 2) return Ev(ErrorKind::Div0);
    Sample s1 = sample_of(xs), s2 = sample_of(ys);
    double v1 = s1.var(), v2 = s2.var();
    if (v1 == 0 || v2 == 0) return Ev(ErrorKind::Div0);
    double f = v1 / v2, u = f * (s1.n - 1);
    double c = special::beta_i(u / (s2.n - 1 + u), (s1.n - 1) / 2, (s2.n - 1) / 2);
    return Ev(number_result(2 * std::min(c, 1 - c)));
}

namespace {

struct TStat {
    double t, df;
};

// Reduces two ranges to one sample of differences. Only the cell counts must match, so a row can
// be paired with a column, and a position counts when both cells are numbers. Equal differences
// throughout have no variance and give #DIV/0!.
std::expected<TStat, ErrorKind> paired(Eval& ev, Nodes args) {
    TAVRINEL_LET(a, array_arg(ev, args[0]));
    TAVRINEL_LET(b, array_arg(ev, args[1]));
    if (a->values.size() != b->values.size()) return std::unexpected(ErrorKind::NA);
    std::vector<double> d;
    for (std::size_t i = 0; i < a->values.size(); ++i) {
        const Value &x = a->values[i], &y = b->values[i];
        if (x.is_number() && y.is_number()) d.push_back(x.number() - y.number());
    }
    if (d.size() < 2) return std::unexpected(ErrorKind::Div0);
    Sample s = sample_of(d);
    double var = s.var();
    if (var == 0) return std::unexpected(ErrorKind::Div0);
    // Differences 1, 2, 3 have mean 2 and variance 1, so t = 2 / (1 / √3) ≈ 3.46 with 2 degrees of
    // freedom.
    return TStat{s.mean() / (std::sqrt(var) / std::sqrt(s.n)), s.n - 1};
}

std::expected<TStat, ErrorKind> two_samples(Eval& ev, Nodes args, bool equal_variances) {
    TAVRINEL_LET(xs, numbers(ev, args.first(1), false));
    TAVRINEL_LET(ys, numbers(ev, args.subspan(1, 1), false));
    if (xs.size() < 2 || ys.size() < 2) return std::unexpected(ErrorKind::Div0);
    Sample s1 = sample_of(xs), s2 = sample_of(ys);
    double v1 = s1.var(), v2 = s2.var(), n1 = s1.n, n2 = s2.n;
    // s2_ is the squared standard error of the difference of the means. The first branch pools
    // both variances, weighted by their degrees of freedom; the second is Welch's form, whose df
    // is usually fractional.
    double s2_, df;
    if (equal_variances) {
        df = n1 + n2 - 2;
        s2_ = (1 / n2 + 1 / n1) * ((n1 - 1) * v1 + (n2 - 1) * v2) / df;
    } else {
        double a = v1 / n1, b = v2 / n2;
        s2_ = a + b;
        df = s2_ * s2_ / (a * a / (n1 - 1) + b * b / (n2 - 1));
    }
    return TStat{(s1.sum / n1 - s2.sum / n2) / std::sqrt(s2_), df};
}

}  // namespace

Ev t_test(Eval& ev, Nodes args) {
    TAVRINEL_LET(tails, scalar_number(ev, args[2]));
    TAVRINEL_LET(type, scalar_number(ev, args[3]));
    // Both selectors are truncated before the check, so 2.9 counts as 2. Type 1 is paired, 2 pools
    // the variances and 3 keeps them apart.
    double t_ = std::trunc(tails), k = std::trunc(type);
    if ((t_ != 1 && t_ != 2) || (k != 1 && k != 2 && k != 3)) return Ev(ErrorKind::Num);
    TAVRINEL_LET(stat, k == 1 ? paired(ev, args) : two_samples(ev, args, k == 2));
    // two_samples does not check for zero variance: two constant samples divide by zero there, and
    // the resulting infinity or NaN is caught here.
    if (!std::isfinite(stat.t)) return Ev(ErrorKind::Div0);
    return Ev(number_result(t_ * (1 - t_cdf(std::fabs(stat.t), stat.df))));
}

Ev z_test(Eval& ev, Nodes args) {
    TAVRINEL_LET(xs, numbers(ev, args.first(1), false));
    TAVRINEL_LET(x, scalar_number(ev, args[1]));
    if (xs.empty()) return Ev(ErrorKind::NA);
    Sample s = sample_of(xs);
    double sigma;
    // Without a given sigma the sample's own standard deviation stands in, which takes at least
    // two values.
    if (args.size() < 3 || args[2].is<Expr::Missing>()) {
        if (s.n == 1) return Ev(ErrorKind::Div0);
        sigma = std::sqrt(s.var());
    } else {
        TAVRINEL_LET(given_sigma, scalar_number(ev, args[2]));
        sigma = given_sigma;
    }
    if (sigma == 0) return Ev(ErrorKind::Div0);
    double z = (s.mean() - x) / (sigma / std::sqrt(s.n));
    // Only the upper tail is returned: a mean equal to x gives 0.5, and a mean below x gives more
    // than 0.5 for a positive sigma.
    return Ev(number_result(1 - special::norm_cdf(z)));
}

namespace {

std::expected<std::array<double, 3>, ErrorKind> confidence_args(Args a) {
    auto r = number_args<3>(a);
    if (!r) return r;
    auto [alpha, sd, size] = *r;
    // The size is truncated before its range check, so 1.9 counts as 1 and 0.9 is refused as 0.
    double n = std::trunc(size);
    if (n < 1 || alpha <= 0 || alpha >= 1 || sd <= 0) return std::unexpected(ErrorKind::Num);
    return std::array<double, 3>{alpha, sd, n};
}

}  // namespace

Value confidence_norm(Args a) {
    TAVRINEL_LET(r, confidence_args(a));
    auto [alpha, sd, n] = r;
    // alpha is split over both tails: 0.05 asks for the 0.975 quantile, about 1.96. The result is
    // the half-width of the interval, not its ends.
    auto z = special::norm_inv(alpha * -0.5 + 1);
    if (!z) return NUM_ERROR;
    return number_result(sd * *z / std::sqrt(n));
}

Value confidence_t(Args a) {
    TAVRINEL_LET(r, confidence_args(a));
    auto [alpha, sd, n] = r;
    // The t quantile uses n - 1 degrees of freedom, and one observation leaves none.
    if (n == 1) return Value(ErrorKind::Div0);
    auto t = special::invert([&](double x) { return t_cdf(x, n - 1); }, alpha * -0.5 + 1, 0, 10);
    if (!t) return NUM_ERROR;
    return number_result(sd * *t / std::sqrt(n));
}

}  // namespace tavrinel_calc::functions::dist

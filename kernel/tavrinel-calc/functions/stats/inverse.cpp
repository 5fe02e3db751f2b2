// Bodies of the inverse distributions: the normal family through norm_inv,
// every other one by handing its distribution function to the root finder
// with a fixed starting bracket.
#include <cmath>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/functions/number_args.h"
#include "tavrinel-calc/functions/special_functions.h"
#include "tavrinel-calc/functions/stats/dist.h"

namespace tavrinel_calc::functions::dist {

namespace {

using value::ErrorKind;

const Value NUM_ERROR{ErrorKind::Num};

// Turns an empty result of the quantile or root search into #NUM!.
Value root(std::optional<double> x) {
    return x ? number_result(*x) : NUM_ERROR;
}

// A chi-square variable with n degrees of freedom is a gamma variable of shape n / 2 and scale 2.
double chi_cdf(double x, double n) {
    return special::gamma_p(n / 2, x / 2);
}
double f_cdf(double x, double d1, double d2) {
    return special::beta_i(d1 * x / (d1 * x + d2), d1 / 2, d2 / 2);
}
// The complement of f_cdf, obtained by swapping the beta parameters and the argument's two shares
// instead of subtracting from 1, so a tiny tail keeps its digits.
double f_upper(double x, double d1, double d2) {
    return special::beta_i(d2 / (d1 * x + d2), d2 / 2, d1 / 2);
}
// Both tails of Student's t beyond |x|.
double t_both_tails(double x, double n) {
    // At x = 0 the argument is 1 and the result 1; it falls towards 0 as |x| grows. The callers
    // negate it because they invert an increasing function.
    return special::beta_i(n / (x * x + n), n / 2, 0.5);
}

// Small upper-tail probabilities are inverted on the tail itself (negated to
// make it increasing): 1 - p would have lost their digits.
bool small_tail(double p) {
    // From 0.5 to 1 the subtraction 1 - p is exact, so those values can go through the ordinary
    // distribution function.
    return p > 0 && p < 0.5;
}

}  // namespace

Value norm_s_inv(Args a) {
    TAVRINEL_LET(p, number_arg(a[0]));
    return root(special::norm_inv(p));
}

Value norm_inv_fn(Args a) {
    TAVRINEL_LET(r, number_args<3>(a));
    auto [p, mean, sd] = r;
    if (sd <= 0) return NUM_ERROR;
    auto z = special::norm_inv(p);
    if (!z) return NUM_ERROR;
    return number_result(mean + sd * *z);
}

// mean and sd describe the logarithm of the variable, so the normal quantile is formed first and
// exponentiated last.
Value lognorm_inv(Args a) {
    TAVRINEL_LET(r, number_args<3>(a));
    auto [p, mean, sd] = r;
    if (sd <= 0) return NUM_ERROR;
    auto z = special::norm_inv(p);
    if (!z) return NUM_ERROR;
    return number_result(std::exp(mean + sd * *z));
}

Value gamma_inv(Args a) {
    TAVRINEL_LET(r, number_args<3>(a));
    auto [p, alpha, beta] = r;
    // Written as a negated conjunction so that a NaN parameter is refused too. p = 1 is excluded
    // because its quantile is infinite.
    if (!(beta > 0 && p >= 0 && p < 1 && alpha > 0)) return NUM_ERROR;
    if (p == 0) return Value(0.0);
    // The upper end of the bracket is twice the distribution's mean plus 1: alpha 3 and beta 2
    // give 13.
    return root(
        special::invert([&](double x) { return special::gamma_p(alpha, x / beta); }, p, 0, 2 * alpha * beta + 1));
}

Value beta_inv(Args a) {
    TAVRINEL_LET(r, number_args<3>(a));
    // The interval defaults to [0, 1], and either end can be replaced on its own.
    double bounds[2] = {0, 1};
    for (std::size_t i = 0; i < 2; ++i) {
        if (!given(a, 3 + i)) continue;
        TAVRINEL_LET(b, number_arg(a[3 + i]));
        bounds[i] = b;
    }
    auto [p, alpha, beta] = r;
    auto [lo, hi] = bounds;
    if (!(beta > 0 && alpha > 0 && p >= 0 && p <= 1 && hi > lo)) return NUM_ERROR;
    auto x = special::invert([&](double x) { return special::beta_i(x, alpha, beta); }, p, 0, 1);
    if (!x) return NUM_ERROR;
    // The root is found on [0, 1] and then stretched: 0.25 on the interval [2, 10] becomes 4.
    return number_result((hi - lo) * *x + lo);
}

namespace {

Value chi_inverse(Args a, bool right_tail) {
    TAVRINEL_LET(r, number_args<2>(a));
    double p = r[0], n = std::trunc(r[1]);
    // Each side leaves out the probability whose quantile is infinite: 0 for the right tail, 1 for
    // the left.
    bool in_domain = right_tail ? p > 0 && p <= 1 : p >= 0 && p < 1;
    if (!in_domain || n < 1) return NUM_ERROR;
    double hi = 2 * std::max(n, 1.0);
    if (right_tail && small_tail(p))
        return root(special::invert([&](double x) { return -special::gamma_q(n / 2, x / 2); }, -p, 0, hi));
    double target = right_tail ? 1 - p : p;
    return root(special::invert([&](double x) { return chi_cdf(x, n); }, target, 0, hi));
}

// Degrees of freedom are truncated before the check. A small right-tail p is matched as -f_upper =
// -p; the other cases become a left-tail target, so a right-tail 0.9 looks for 0.1.
Value f_inverse(Args a, bool right_tail) {
    TAVRINEL_LET(r, number_args<3>(a));
    double p = r[0], d1 = std::trunc(r[1]), d2 = std::trunc(r[2]);
    if (!(p >= 0 && p <= 1) || d1 < 1 || d2 < 1) return NUM_ERROR;
    if (right_tail && small_tail(p))
        return root(special::invert([&](double x) { return -f_upper(x, d1, d2); }, -p, 0, 10));
    double target = right_tail ? 1 - p : p;
    return root(special::invert([&](double x) { return f_cdf(x, d1, d2); }, target, 0, 10));
}

}  // namespace

Value chisq_inv(Args a) {
    return chi_inverse(a, false);
}
Value chisq_inv_rt(Args a) {
    return chi_inverse(a, true);
}
Value f_inv(Args a) {
    return f_inverse(a, false);
}
Value f_inv_rt(Args a) {
    return f_inverse(a, true);
}

Value t_inv(Args a) {
    TAVRINEL_LET(r, number_args<2>(a));
    double p = r[0], n = std::trunc(r[1]);
    if (!(p > 0 && p < 1) || n < 1) return NUM_ERROR;
    // The distribution is symmetric: the median is exactly 0, and either half
    // is the positive quantile of its tail (1 - p is exact above 0.5).
    if (p == 0.5) return Value(0.0);
    // Working on the smaller tail gives p = 0.975 and p = 0.025 nearly the same search, with a
    // target near -0.05 as both tails are counted; the sign is restored at the end.
    double tail = std::fmin(p, 1 - p);
    auto x = special::invert([&](double x) { return -t_both_tails(x, n); }, -2 * tail, 0, 10);
    if (!x) return NUM_ERROR;
    return number_result(p < 0.5 ? -*x : *x);
}

Value t_inv2(Args a) {
    TAVRINEL_LET(r, number_args<2>(a));
    double p = r[0], n = std::trunc(r[1]);
    if (!(p > 0 && p <= 1) || n < 1) return NUM_ERROR;
    if (p == 1) return Value(0.0);
    // p already covers both tails, so it isn't doubled as in t_inv: 0.05 here leads to the same
    // quantile as 0.975 there.
    return root(special::invert([&](double x) { return -t_both_tails(x, n); }, -p, 0, 10));
}

}  // namespace tavrinel_calc::functions::dist

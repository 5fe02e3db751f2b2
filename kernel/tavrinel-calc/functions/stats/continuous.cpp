// Bodies of the continuous distributions.
#include <cmath>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/functions/number_args.h"
#include "tavrinel-calc/functions/special_functions.h"
#include "tavrinel-calc/functions/stats/dist.h"

namespace tavrinel_calc::functions::dist {

namespace {

using value::ErrorKind;

constexpr double PI = 3.141592653589793;
constexpr double SQRT_2PI = 2.5066282746310002;
constexpr double LN2 = 0.6931471805599453;
// Chi-squared degrees of freedom past this are refused.
constexpr double MAX_CHI_DF = 1e10;

const Value NUM_ERROR{ErrorKind::Num};

std::expected<bool, ErrorKind> flag(const Value& v) {
    return coerce::to_bool(v);
}

// The density is divided by sd because z is measured in units of sd: at x = mean with sd = 2 it is
// 0.3989 / 2 = 0.1995.
Value norm(double x, double mean, double sd, bool cumulative) {
    if (sd <= 0) return NUM_ERROR;
    double z = (x - mean) / sd;
    return number_result(cumulative ? special::norm_cdf(z) : special::norm_pdf(z) / sd);
}

}  // namespace

// b is the probability of both tails beyond |x|, so half of it is one tail. At x = 0 the argument
// is df / df = 1, beta_i gives 1 and the result is 0.5. Needs df > 0.
double t_cdf(double x, double df) {
    double b = special::beta_i(df / (x * x + df), df / 2, 0.5);
    return x > 0 ? 1 - b / 2 : b / 2;
}

Value norm_dist(Args a) {
    // The numbers are read before the flag, so their errors win.
    TAVRINEL_LET(r, number_args<3>(a));
    TAVRINEL_LET(c, flag(a[3]));
    return norm(r[0], r[1], r[2], c);
}

Value norm_s_dist(Args a) {
    TAVRINEL_LET(z, number_arg(a[0]));
    TAVRINEL_LET(c, flag(a[1]));
    return number_result(c ? special::norm_cdf(z) : special::norm_pdf(z));
}

Value normsdist(Args a) {
    TAVRINEL_LET(z, number_arg(a[0]));
    return number_result(special::norm_cdf(z));
}

Value standardize(Args a) {
    TAVRINEL_LET(r, number_args<3>(a));
    auto [x, mean, sd] = r;
    if (sd <= 0) return NUM_ERROR;
    return number_result((x - mean) / sd);
}

Value phi(Args a) {
    TAVRINEL_LET(x, number_arg(a[0]));
    return number_result(special::norm_pdf(x));
}

Value gauss(Args a) {
    TAVRINEL_LET(z, number_arg(a[0]));
    // The area between the mean and z, hence negative for z below 0.
    return number_result(special::norm_cdf(z) - 0.5);
}

namespace {

Value lognorm(double x, double mean, double sd, bool cumulative) {
    if (sd <= 0 || x <= 0) return NUM_ERROR;
    double z = (std::log(x) - mean) / sd;
    if (cumulative) return number_result(special::norm_cdf(z));
    // The extra x in the divisor comes from the logarithm: z changes by 1 / (sd · x) per unit of
    // x.
    return number_result(std::exp(-0.5 * z * z) / SQRT_2PI / (sd * x));
}

}  // namespace

Value lognorm_dist(Args a) {
    TAVRINEL_LET(c, flag(a[3]));  // read before the others: its error wins
    TAVRINEL_LET(r, number_args<3>(a));
    return lognorm(r[0], r[1], r[2], c);
}

Value lognormdist(Args a) {
    TAVRINEL_LET(r, number_args<3>(a));
    return lognorm(r[0], r[1], r[2], true);
}

Value expon(Args a) {
    TAVRINEL_LET(r, number_args<2>(a));
    TAVRINEL_LET(c, flag(a[2]));
    auto [x, lambda] = r;
    if (x < 0 || lambda <= 0) return NUM_ERROR;
    // For x = 2 and lambda = 0.5, e is exp(-1) = 0.3679, giving 0.6321 cumulative and 0.1839 as
    // density.
    double e = std::exp(x * -lambda);
    return number_result(c ? 1 - e : lambda * e);
}

Value weibull(Args a) {
    TAVRINEL_LET(r, number_args<3>(a));
    TAVRINEL_LET(c, flag(a[3]));
    auto [x, alpha, beta] = r;
    if (x < 0 || alpha <= 0 || beta <= 0) return NUM_ERROR;
    double v = std::pow(x / beta, alpha);
    if (c) return number_result(1 - std::exp(-v));
    // At x = 0 the second power settles the density: infinite for alpha below 1, 1 for alpha = 1
    // (leaving 1 / beta), 0 above.
    return number_result(std::exp(-v) * std::pow(x / beta, alpha - 1) * (alpha / beta));
}

Value gamma_fn(Args a) {
    TAVRINEL_LET(x, number_arg(a[0]));
    // Zero and the negative integers are poles. Other negative numbers pass, and special::gamma
    // reflects them: -0.5 gives about -3.5449.
    if (x == 0 || (x < 0 && x == std::trunc(x))) return NUM_ERROR;
    return number_result(special::gamma(x));
}

Value gammaln(Args a) {
    TAVRINEL_LET(x, number_arg(a[0]));
    // Stricter than the kernel, which would return the logarithm of |gamma| for negative numbers
    // that are not integers.
    if (x <= 0) return NUM_ERROR;
    return number_result(special::ln_gamma(x));
}

Value gamma_dist(Args a) {
    TAVRINEL_LET(r, number_args<3>(a));
    TAVRINEL_LET(c, flag(a[3]));
    auto [x, alpha, beta] = r;
    if (x < 0 || alpha <= 0 || beta <= 0) return NUM_ERROR;
    if (c) return number_result(special::gamma_p(alpha, x / beta));
    // The limit at 0 is given directly, since log(0) would make the formula below 0 · -infinity, a
    // NaN, for alpha = 1. The density is infinite there for alpha below 1 and 0 for alpha above 1.
    if (x == 0) return alpha < 1 ? NUM_ERROR : Value(alpha == 1 ? 1 / beta : 0.0);
    // Summed as logarithms because the factors overflow long before the density does: gamma(200)
    // exceeds a double, while its logarithm is about 858.
    return number_result(
        std::exp((alpha - 1) * std::log(x) - x / beta - special::ln_gamma(alpha) - alpha * std::log(beta)));
}

namespace {

// BETA.DIST and BETADIST: x, alpha, beta, then the flag when there is one,
// then the optional bounds, each read when reached.
Value beta_body(Args a, bool has_flag) {
    TAVRINEL_LET(r, number_args<3>(a));
    bool cumulative = true;
    // Index of the first optional bound, which moves one place when a flag is present.
    std::size_t next = 3;
    if (has_flag) {
        TAVRINEL_LET(c, flag(a[3]));
        cumulative = c;
        next = 4;
    }
    double bounds[2] = {0, 1};
    for (std::size_t i = 0; i < 2; ++i) {
        // An omitted bound keeps its default, so either one can be given without the other.
        if (!given(a, next + i)) continue;
        TAVRINEL_LET(b, number_arg(a[next + i]));
        bounds[i] = b;
    }
    auto [x, alpha, beta] = r;
    auto [lo, hi] = bounds;
    if (lo >= hi || alpha <= 0 || beta <= 0 || x < lo || x > hi) return NUM_ERROR;
    // Maps the bounds onto 0 to 1: x = 2 between 1 and 3 gives 0.5. The density below is divided
    // by the same width so that its total stays 1.
    double z = (x - lo) / (hi - lo);
    if (cumulative) return number_result(special::beta_i(z, alpha, beta));
    double ln_b = special::ln_gamma(alpha) + special::ln_gamma(beta) - special::ln_gamma(alpha + beta);
    return number_result(std::exp((alpha - 1) * std::log(z) + (beta - 1) * std::log(1 - z) - ln_b) / (hi - lo));
}

}  // namespace

Value beta_dist(Args a) {
    return beta_body(a, true);
}
Value betadist(Args a) {
    return beta_body(a, false);
}

namespace {

std::expected<std::array<double, 2>, ErrorKind> chi_args(Args a) {
    auto r = number_args<2>(a);
    if (!r) return r;
    // Truncated before the range test, so 3.9 counts as 3 and 0.9 is refused.
    double k = std::trunc((*r)[1]);
    if ((*r)[0] < 0 || k < 1 || k > MAX_CHI_DF) return std::unexpected(ErrorKind::Num);
    return std::array<double, 2>{(*r)[0], k};
}

}  // namespace

Value chisq_dist(Args a) {
    // Read here only for its errors; chi_args reads the numbers again after the flag. Errors thus
    // come out in the order numbers, flag, domain.
    TAVRINEL_TRY(number_args<2>(a));  // their errors win over the flag's
    TAVRINEL_LET(c, flag(a[2]));
    TAVRINEL_LET(xk, chi_args(a));
    auto [x, k] = xk;
    // Chi-squared with k degrees of freedom is the gamma distribution with shape k / 2 and scale
    // 2.
    if (c) return number_result(special::gamma_p(k / 2, x / 2));
    if (x == 0) return k == 1 ? NUM_ERROR : Value(k == 2 ? 0.5 : 0.0);
    return number_result(std::exp((k / 2 - 1) * std::log(x) - x / 2 - LN2 * k / 2 - special::ln_gamma(k / 2)));
}

Value chisq_rt(Args a) {
    TAVRINEL_LET(xk, chi_args(a));
    auto [x, k] = xk;
    // Far out, gamma_q computes the upper tail directly, so a tiny result is not lost in a
    // subtraction from 1.
    return number_result(special::gamma_q(k / 2, x / 2));
}

namespace {

std::expected<std::array<double, 3>, ErrorKind> f_args(Args a) {
    auto r = number_args<3>(a);
    if (!r) return r;
    double x = (*r)[0], d1 = std::trunc((*r)[1]), d2 = std::trunc((*r)[2]);
    // Tested after truncation, as for chi-squared, but with no upper limit on the degrees of
    // freedom.
    if (x < 0 || d1 < 1 || d2 < 1) return std::unexpected(ErrorKind::Num);
    return std::array<double, 3>{x, d1, d2};
}

}  // namespace

Value f_dist(Args a) {
    TAVRINEL_TRY(number_args<3>(a));  // their errors win over the flag's
    TAVRINEL_LET(c, flag(a[3]));
    TAVRINEL_LET(f, f_args(a));
    auto [x, d1, d2] = f;
    // Maps x from 0 upwards into 0 to 1: x = 1 with d1 = d2 = 2 gives 2 / 4 = 0.5, and a
    // probability of 0.5.
    if (c) return number_result(special::beta_i(d1 * x / (d1 * x + d2), d1 / 2, d2 / 2));
    if (x == 0) return d1 == 1 ? NUM_ERROR : Value(d1 == 2 ? 1.0 : 0.0);
    double ln_b = special::ln_gamma(d1 / 2) + special::ln_gamma(d2 / 2) - special::ln_gamma(d1 / 2 + d2 / 2);
    // Kept in logarithms until the end, as a power such as 300^150 would overflow.
    return number_result(std::exp(d2 / 2 * std::log(d2) + d1 / 2 * std::log(d1 * x) -
                                  (d1 + d2) / 2 * std::log(d1 * x + d2) - std::log(x) - ln_b));
}

Value f_rt(Args a) {
    TAVRINEL_LET(f, f_args(a));
    auto [x, d1, d2] = f;
    // The upper tail by the symmetry of the incomplete beta function, not as
    // 1 minus the lower one, which loses every digit of a small tail.
    return number_result(special::beta_i(d2 / (d2 + d1 * x), d2 / 2, d1 / 2));
}

Value t_dist(Args a) {
    TAVRINEL_LET(r, number_args<2>(a));
    TAVRINEL_LET(c, flag(a[2]));
    double x = r[0], n = std::trunc(r[1]);
    if (n < 1) return NUM_ERROR;
    if (c) return number_result(t_cdf(x, n));
    return number_result(std::exp(special::ln_gamma((n + 1) / 2) - special::ln_gamma(n / 2) - 0.5 * std::log(PI * n) -
                                  (n + 1) / 2 * std::log(x * x / n + 1)));
}

namespace {

Value t_tails(Args a, int tails) {
    TAVRINEL_LET(r, number_args<2>(a));
    double x = r[0], n = std::trunc(r[1]);
    if (n < 1) return NUM_ERROR;
    // Only the two-tailed form refuses a negative x; the one-tailed form then returns more than
    // one half.
    if (tails == 2 && x < 0) return NUM_ERROR;
    // b is both tails beyond |x|; taken directly, a small tail keeps its digits.
    double b = special::beta_i(n / (x * x + n), n / 2, 0.5);
    if (tails == 2) return number_result(b);
    // With x = 1 and n = 1, b is 0.5 and the right tail 0.25; for x = -1 the same b gives 0.75.
    return number_result(x > 0 ? b / 2 : 1 - b / 2);
}

}  // namespace

Value t_dist_2t(Args a) {
    return t_tails(a, 2);
}
Value t_dist_rt(Args a) {
    return t_tails(a, 1);
}

Value tdist(Args a) {
    TAVRINEL_LET(tails, number_arg(a[2]));  // read first: its error wins
    // Compared without truncation, so 1.5 tails is an error rather than 1.
    if (tails != 1 && tails != 2) return NUM_ERROR;
    return t_tails(a.first(2), int(tails));
}

Value fisher(Args a) {
    TAVRINEL_LET(x, number_arg(a[0]));
    // At 1 the quotient divides by zero, at -1 its logarithm is infinite, and beyond either the
    // logarithm has no real value.
    if (std::fabs(x) >= 1) return NUM_ERROR;
    return number_result(0.5 * std::log((1 + x) / (1 - x)));
}

Value fisherinv(Args a) {
    TAVRINEL_LET(y, number_arg(a[0]));
    // Undoes fisher: y = 0.5493 gives e = 3 and (3 - 1) / (3 + 1) = 0.5.
    double e = std::exp(2 * y);
    return number_result((e - 1) / (e + 1));
}

}  // namespace tavrinel_calc::functions::dist

// Numerical kernels under the statistical and engineering functions: error
// function, gamma and beta, their incomplete forms, a root finder for
// increasing functions, the inverse normal, Bessel functions of integer order.
// Pure functions of doubles: no state, no allocation; callers check domains
// and turn results that are not finite into #NUM!.
#pragma once

#include <cstdint>
#include <optional>

namespace tavrinel_calc::special {

double erfc(double x);
// NaN at 0 and the negative integers.
double gamma(double x);
double ln_gamma(double x);
double ln_beta(double a, double b);
// Regularised incomplete gamma P(a, x) and Q(a, x) = 1 - P; a > 0.
double gamma_p(double a, double x);
double gamma_q(double a, double x);
// Regularised incomplete beta I_x(a, b); a, b > 0.
double beta_i(double x, double a, double b);
double beta_cf(double x, double a, double b);

// Standard normal distribution and density, written the one way every
// function of the suite computes them.
double norm_cdf(double z);
double norm_pdf(double z);

// Where the increasing function `f` crosses `target`, from the bracket guess
// (lo, hi); none when the result is not finite. Running out of steps is no
// failure: the last midpoint is the answer.
template <class F>
std::optional<double> invert(F&& f, double target, double lo, double hi);

// z with norm_cdf(z) = p; none unless 0 < p < 1.
std::optional<double> norm_inv(double p);

double bessel_i(double x, std::uint32_t n);
double bessel_j(double x, std::uint32_t n);
// x > 0.
double bessel_k(double x, std::uint32_t n);
double bessel_y(double x, std::uint32_t n);

template <class F>
std::optional<double> invert(F&& f, double target, double lo, double hi) {
    static constexpr int EXPANSIONS = 200;  // each way: doubling reaches any double's range
    static constexpr int BISECTIONS = 200;  // past the 64 halvings a double can take
    if (f(hi) < target) {
        for (int i = 0; i < EXPANSIONS; ++i) {
            lo = hi;
            hi = hi > 0 ? 2 * hi : 1;
            if (!(f(hi) < target)) break;
        }
    }
    if (f(lo) > target) {
        for (int i = 0; i < EXPANSIONS; ++i) {
            hi = lo;
            lo = lo < 0 ? 2 * lo : lo > 0 ? lo / 2 : -1;
            if (!(f(lo) > target)) break;
        }
    }
    for (int i = 0; i < BISECTIONS; ++i) {
        double mid = (lo + hi) / 2;
        double v = f(mid);
        if (v < target)
            lo = mid;
        else
            hi = mid;
        double scale = mid < 0 ? -mid : mid;
        if (scale < 1e-300) scale = 1e-300;
        double width = hi - lo < 0 ? lo - hi : hi - lo;
        if (width <= 1e-15 * scale) break;
    }
    double r = (lo + hi) / 2;
    if (r - r != 0) return std::nullopt;  // infinite or NaN
    return r;
}

}  // namespace tavrinel_calc::special

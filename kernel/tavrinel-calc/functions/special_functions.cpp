#include "tavrinel-calc/functions/special_functions.h"

#include <cmath>

#include "tavrinel-calc/eval/budget.h"

namespace tavrinel_calc::special {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kSqrtPi = 1.7724538509055159;
constexpr double kTwoOverSqrtPi = 1.1283791670955126;
constexpr double kSqrt2Pi = 2.5066282746310002;
constexpr double kMinusSqrt2 = -1.4142135623730951;
constexpr double kHalfLn2Pi = 0.9189385332046727;
constexpr double kEuler = 0.5772156649015329;
constexpr double kTwoOverPi = 0.6366197723675814;

// Guards every division of the continued fractions: 1/kTiny is the double
// just below 1e300.
constexpr double kTiny = 1e-300;
constexpr double kHuge = 9.999999999999999e299;
constexpr double kFractionStop = 1e-16;

// Caps: a series or fraction that has not converged by then returns what it has.
constexpr int kErfcSteps = 299;
constexpr int kErfTerms = 500;
constexpr int kBetaSteps = 9999;
constexpr int kGammaTerms = 10000;
constexpr int kGammaSteps = 9999;
constexpr int kNewtonSteps = 50;
constexpr int kBesselITerms = 999;
constexpr int kBesselJTerms = 499;

// One modified-Lentz step: the guarded C and D of a new partial fraction.
double guard_c(double c) { return std::fabs(c) < kTiny ? kTiny : c; }
double guard_d(double den) { return std::fabs(den) < kTiny ? kHuge : 1 / den; }

// x + (1/2)/(x + 1/(x + (3/2)/(x + …))): the fraction behind erfc for |x| >= 3.
double erfc_fraction(double x) {
    double f = x, c = x, d = 0;
    for (int i = 1; i <= kErfcSteps; ++i) {
        double a = i / 2.0;
        d = guard_d(x + a * d);
        c = guard_c(x + a / c);
        double delta = c * d;
        f *= delta;
        if (std::fabs(delta - 1) < kFractionStop) break;
    }
    return f;
}

double erf_series(double x) {
    double s = x, term = x;
    double two_x2 = 2 * x * x;
    int n = 0;
    while (std::fabs(term) > 1e-17 * std::fabs(s)) {
        ++n;
        term = term * two_x2 / (2 * n + 1);
        s += term;
        if (n > kErfTerms) break;
    }
    return kTwoOverSqrtPi * std::exp(-x * x) * s;
}

// The continued fraction for Q(a, x) at x >= a + 1.
double gamma_fraction(double a, double x) {
    double b = x + 1 - a;
    double c = kHuge, d = 1 / b, h = d;
    int i = 1;
    for (; i <= kGammaSteps; ++i) {
        double an = -i * (i - a);
        b += 2;
        d = guard_d(an * d + b);
        c = guard_c(b + an / c);
        double delta = c * d;
        h *= delta;
        if (std::fabs(delta - 1) < kFractionStop) break;
    }
    (void)eval::spend(std::uint64_t(i));  // series and fractions draw on the recalculation's work
    return std::exp(a * std::log(x) - x - ln_gamma(a)) * h;
}

// n! as a product in floating point; stops once infinite, which it stays.
double factorial(std::uint32_t n) {
    double f = 1;
    for (std::uint32_t i = 2; i <= n && std::isfinite(f); ++i) f *= i;
    return f;
}

struct KPair {
    double k0, k1;
};

KPair bessel_k01(double x) {
    if (x <= 2) {
        double t = (x / 3.75) * (x / 3.75), y = x * x / 4, l = std::log(x / 2);
        double i0 = 1 + t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
        double i1 = x * (0.5 + t * (0.87890594 + t * (0.51498869 + t * (0.15084934 + t * (0.02658733 + t * (0.00301532 + t * 0.00032411))))));
        double k0 = -l * i0 - 0.57721566 +
                    y * (0.4227842 + y * (0.23069756 + y * (0.0348859 + y * (0.00262698 + y * (0.0001075 + y * 7.4e-06)))));
        double k1 = l * i1 + (1 + y * (0.15443144 + y * (-0.67278579 + y * (-0.18156897 + y * (-0.01919402 +
                                                                                            y * (-0.00110404 - y * 4.686e-05)))))) / x;
        return {k0, k1};
    }
    double u = 2 / x, e = std::exp(-x) / std::sqrt(x);
    double k0 = e * (1.25331414 + u * (-0.07832358 + u * (0.02189568 + u * (-0.01062446 + u * (0.00587872 + u * (-0.0025154 + u * 0.00053208))))));
    double k1 = e * (1.25331414 + u * (0.23498619 + u * (-0.0365562 + u * (0.01504268 + u * (-0.00780353 + u * (0.00325614 - u * 0.00068245))))));
    return {k0, k1};
}

// Series with alternating terms share this stop test.
bool small_term(double total, double term) { return std::fmax(std::fabs(total), 1e-300) * 1e-17 > std::fabs(term); }

}  // namespace

double norm_cdf(double z) { return 0.5 * erfc(z / kMinusSqrt2); }
double norm_pdf(double z) { return std::exp(-0.5 * z * z) / kSqrt2Pi; }

double erfc(double x) {
    if (x >= 3) return std::exp(-x * x) / kSqrtPi / erfc_fraction(x);
    if (x <= -3) return 2 - std::exp(-x * x) / kSqrtPi / erfc_fraction(-x);
    return 1 - erf_series(x);
}

double gamma(double x) {
    if (x <= 0 && x == std::floor(x)) return NAN;
    if (x >= 1 && x <= 171 && x == std::floor(x)) {
        double p = 1;
        for (double i = 2; i < x; ++i) p *= i;
        return p;
    }
    if (x < 0.5) return kPi / (gamma(1 - x) * std::sin(kPi * x));
    return std::exp(ln_gamma(x));
}

double ln_gamma(double x) {
    if (x < 0.5) {
        if (x == std::floor(x)) return INFINITY;  // the poles, where sin(πx) is only nearly 0
        return std::log(kPi / std::fabs(std::sin(kPi * x))) - ln_gamma(1 - x);
    }
    double y = x - 1, t = y + 7.5;
    double a = 0.9999999999998099;
    a += 676.5203681218851 / (y + 1);
    a -= 1259.1392167224028 / (y + 2);
    a += 771.3234287776531 / (y + 3);
    a -= 176.6150291621406 / (y + 4);
    a += 12.507343278686905 / (y + 5);
    a -= 0.13857109526572012 / (y + 6);
    a += 9.984369578019572e-06 / (y + 7);
    a += 1.5056327351493116e-07 / (y + 8);
    return (y + 0.5) * std::log(t) + kHalfLn2Pi - t + std::log(a);
}

double ln_beta(double a, double b) { return ln_gamma(a) + ln_gamma(b) - ln_gamma(a + b); }

double gamma_p(double a, double x) {
    if (x <= 0) return 0;
    if (x < a + 1) {
        double s = 1 / a, d = s, k = a;
        int i = 0;
        for (; i < kGammaTerms; ++i) {
            k += 1;
            d = d * x / k;
            s += d;
            if (std::fabs(s) * 1e-16 > std::fabs(d)) break;
        }
        (void)eval::spend(std::uint64_t(i) + 1);
        return std::exp(std::log(s) - x + a * std::log(x) - ln_gamma(a));
    }
    return 1 - gamma_fraction(a, x);
}

double gamma_q(double a, double x) {
    if (x < a + 1) return 1 - gamma_p(a, x);
    return gamma_fraction(a, x);
}

double beta_cf(double x, double a, double b) {
    double qab = a + b, qap = a + 1, qam = a - 1;
    double c = 1;
    double d = guard_d(1 - qab * x / qap);
    double h = d;
    int m = 1;
    for (; m <= kBetaSteps; ++m) {
        int m2 = 2 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = guard_d(1 + aa * d);
        c = guard_c(1 + aa / c);
        h *= c * d;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = guard_d(1 + aa * d);
        c = guard_c(1 + aa / c);
        double delta = c * d;
        h *= delta;
        if (std::fabs(delta - 1) < kFractionStop) break;
    }
    (void)eval::spend(std::uint64_t(m));
    return h;
}

double beta_i(double x, double a, double b) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    double front = std::exp(a * std::log(x) + b * std::log(1 - x) - (ln_gamma(a) + ln_gamma(b) - ln_gamma(a + b)));
    if (x < (a + 1) / (a + b + 2)) return front * beta_cf(x, a, b) / a;
    return 1 - front * beta_cf(1 - x, b, a) / b;
}

std::optional<double> norm_inv(double p) {
    if (!(p > 0 && p < 1)) return std::nullopt;
    double q = std::fmin(p, 1 - p);
    double t = std::sqrt(-2 * std::log(q));
    double z = t - (2.515517 + 0.802853 * t + 0.010328 * t * t) / (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
    double x = p < 0.5 ? -z : z;
    for (int i = 0; i < kNewtonSteps; ++i) {
        double density = norm_pdf(x);
        if (density == 0) break;
        double d = (norm_cdf(x) - p) / density;
        x -= d;
        if (std::fmax(std::fabs(x), 1) * 1e-15 > std::fabs(d)) break;
    }
    return x;
}

double bessel_i(double x, std::uint32_t n) {
    double h = x / 2, h2 = h * h;
    double term = std::pow(h, n) / factorial(n);
    double sum = term;
    for (int k = 1; k <= kBesselITerms; ++k) {
        term = term * h2 / ((double(n) + k) * k);
        sum += term;
        if (std::fabs(sum) * 1e-17 > std::fabs(term)) break;
    }
    return sum;
}

double bessel_j(double x, std::uint32_t n) {
    double h = x / 2, h2 = h * h;
    double term = std::pow(h, n) / factorial(n);
    double sum = term;
    for (int k = 1; k <= kBesselJTerms; ++k) {
        term = term * -h2 / ((double(n) + k) * k);
        sum += term;
        if (small_term(sum, term)) break;
    }
    return sum;
}

double bessel_k(double x, std::uint32_t n) {
    auto [k0, k1] = bessel_k01(x);
    if (n == 0) return k0;
    double prev = k0, cur = k1;
    // The recurrence only grows once it leaves zero: past infinity, or with two
    // zeros in a row, every later order is known, so huge orders end early.
    for (std::uint32_t j = 1; j < n && std::isfinite(cur) && !(prev == 0 && cur == 0); ++j) {
        double next = prev + (2.0 * j / x) * cur;
        prev = cur;
        cur = next;
    }
    return cur;
}

double bessel_y(double x, std::uint32_t n) {
    double h = x / 2, h2 = h * h;
    double j0 = 1, term = 1;
    for (int k = 1; k <= kBesselJTerms; ++k) {
        term = term * -h2 / (double(k) * k);
        j0 += term;
        if (small_term(j0, term)) break;
    }
    double total = (kEuler + std::log(h)) * j0;
    double power = 1, harmonic = 0;
    for (int k = 1; k <= kBesselJTerms; ++k) {
        harmonic += 1.0 / k;
        power = power * h2 / (double(k) * k);
        double t = (k % 2 ? 1 : -1) * harmonic * power;
        total += t;
        if (k >= 3 && small_term(total, t)) break;
    }
    double y0 = kTwoOverPi * total;
    if (n == 0) return y0;

    double j1 = h;
    term = h;
    for (int k = 1; k <= kBesselJTerms; ++k) {
        term = term * -h2 / (double(k) * (k + 1));
        j1 += term;
        if (small_term(j1, term)) break;
    }
    double s = 0, hk = 0, power1 = h;  // power1 = (x/2)^(2k+1) / (k! (k+1)!)
    for (int k = 0; k <= kBesselJTerms; ++k) {
        if (k > 0) {
            hk += 1.0 / k;
            power1 = power1 * h2 / (double(k) * (k + 1));
        }
        double psi1 = hk - kEuler, psi2 = hk + 1.0 / (k + 1) - kEuler;
        double t = (psi1 + psi2) * (k % 2 ? -1 : 1) * power1;
        s += t;
        if (k >= 3 && small_term(s, t)) break;
    }
    double y1 = kTwoOverPi * std::log(h) * j1 - 2 / (kPi * x) - s / kPi;
    if (n == 1) return y1;
    double prev = y0, cur = y1;
    // Once infinite or NaN the recurrence never returns to a finite value.
    for (std::uint32_t j = 1; j < n && std::isfinite(cur); ++j) {
        double next = (2.0 * j / x) * cur - prev;
        prev = cur;
        cur = next;
    }
    return cur;
}

}  // namespace tavrinel_calc::special

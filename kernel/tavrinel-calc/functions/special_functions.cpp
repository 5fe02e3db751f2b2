#include "tavrinel-calc/functions/special_functions.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-calc/eval/budget.h"

namespace tavrinel_calc::special {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double SQRT_PI = 1.7724538509055159;
constexpr double TWO_OVER_SQRT_PI = 1.1283791670955126;
constexpr double SQRT2_PI = 2.5066282746310002;
constexpr double MINUS_SQRT2 = -1.4142135623730951;
constexpr double HALF_LN2_PI = 0.9189385332046727;
constexpr double EULER = 0.5772156649015329;
constexpr double TWO_OVER_PI = 0.6366197723675814;

// Guards every division of the continued fractions: 1/TINY is the double
// just below 1e300.
constexpr double TINY = 1e-300;
constexpr double HUGE = 9.999999999999999e299;
constexpr double FRACTION_STOP = 1e-16;

// Caps: a series or fraction that has not converged by then returns what it has.
constexpr int ERFC_STEPS = 299;
constexpr int ERF_TERMS = 500;
constexpr int BETA_STEPS = 9999;
constexpr int GAMMA_TERMS = 10000;
constexpr int GAMMA_STEPS = 9999;
constexpr int NEWTON_STEPS = 50;
constexpr int BESSEL_I_TERMS = 999;
constexpr int BESSEL_J_TERMS = 499;

// One modified-Lentz step: the guarded C and D of a new partial fraction.
double guard_c(double c) {
    return std::fabs(c) < TINY ? TINY : c;
}
double guard_d(double den) {
    return std::fabs(den) < TINY ? HUGE : 1 / den;
}

// x + (1/2)/(x + 1/(x + (3/2)/(x + …))): the fraction behind erfc for |x| >= 3.
double erfc_fraction(double x) {
    double f = x, c = x, d = 0;
    for (int i = 1; i <= ERFC_STEPS; ++i) {
        double a = i / 2.0;
        d = guard_d(x + a * d);
        c = guard_c(x + a / c);
        double delta = c * d;
        f *= delta;
        if (std::fabs(delta - 1) < FRACTION_STOP) break;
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
        if (n > ERF_TERMS) break;
    }
    return TWO_OVER_SQRT_PI * std::exp(-x * x) * s;
}

// The continued fraction for Q(a, x) at x >= a + 1.
double gamma_fraction(double a, double x) {
    double b = x + 1 - a;
    double c = HUGE, d = 1 / b, h = d;
    int i = 1;
    for (; i <= GAMMA_STEPS; ++i) {
        double an = -i * (i - a);
        b += 2;
        d = guard_d(an * d + b);
        c = guard_c(b + an / c);
        double delta = c * d;
        h *= delta;
        if (std::fabs(delta - 1) < FRACTION_STOP) break;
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

struct Pair {
    double first, second;
};

// Past this argument the Hankel expansions of J0, J1, Y0 and Y1 reach full
// precision before they start to diverge; below it their series and Miller's
// recurrence lose no digits to cancellation.
constexpr double BESSEL_LARGE = 25;
constexpr int BESSEL_STEPS = 400;  // the series, expansions and fractions converge far sooner
constexpr double RESCALE = 1e250;
// Recurrences longer than this are out of reach (NaN, so #NUM!): ten million
// steps is a tenth of a second.
constexpr double MAX_RECURRENCE = 10'000'000;
// Hankel's expansion of order n converges at once when x is this many times n².
constexpr double HANKEL_ORDERS = 50;

// (x/2)^n / n!, through the logarithm of the factorial once n! overflows.
double first_term(double h, std::uint32_t n) {
    if (n <= 170) return std::pow(h, n) / factorial(n);
    double t = std::exp(n * std::log(std::fabs(h)) - std::lgamma(n + 1.0));
    return h < 0 && n % 2 ? -t : t;
}

// Miller's backward recurrence for J, normalised by 1 = J0 + 2(J2 + J4 + …),
// with the Neumann sums that give Y0 and Y1 from the same orders.
struct Miller {
    double jn = 0, j0 = 0, j1 = 0;
    double even = 0;  // Σ_{k≥1} (−1)^k J_2k / k
    double odd = 0;   // Σ_{k≥1} (−1)^k (2k+1) J_2k+1 / (k (k+1))
};

Miller miller(double x, std::uint32_t n) {
    double top = std::max(double(n), x);
    auto start = std::uint64_t(top + 10 + 10 * std::sqrt(top));
    start += start % 2;
    Miller m;
    double next = 0, cur = 1e-30, norm = 0;
    for (std::uint64_t k = start; k > 0; --k) {
        if (k == n) m.jn = cur;
        if (k == 1) m.j1 = cur;
        std::uint64_t half = k / 2;
        if (k % 2 == 0) {
            norm += 2 * cur;
            m.even += (half % 2 ? -cur : cur) / double(half);
        } else if (half >= 1) {
            double t = double(2 * half + 1) * cur / (double(half) * double(half + 1));
            m.odd += half % 2 ? -t : t;
        }
        double prev = (2.0 * double(k) / x) * cur - next;
        next = cur;
        cur = prev;
        if (std::fabs(cur) > RESCALE) {
            for (double* v : {&cur, &next, &norm, &m.jn, &m.j1, &m.even, &m.odd}) *v /= RESCALE;
        }
    }
    norm += cur;
    m.j0 = cur;
    if (n == 0) m.jn = cur;
    for (double* v : {&m.jn, &m.j0, &m.j1, &m.even, &m.odd}) *v /= norm;
    return m;
}

// J_nu and Y_nu of a large x from Hankel's expansion, the phase taken from
// sin x and cos x so that no digit of x is lost to x − (nu/2 + 1/4)π.
Pair hankel(double x, std::uint32_t nu) {
    double mu = 4.0 * double(nu) * double(nu), p = 0, q = 0, term = 1;
    for (int k = 0; k < BESSEL_STEPS; ++k) {
        // Terms go to P and Q in turn, their signs alternating in pairs.
        (k % 2 == 0 ? p : q) += k % 4 < 2 ? term : -term;
        double t = term * (mu - double(2 * k + 1) * (2 * k + 1)) / (double(k + 1) * 8 * x);
        if (k >= 2 && (std::fabs(t) >= std::fabs(term) || std::fabs(t) < 1e-17 * std::fmax(std::fabs(p), std::fabs(q))))
            break;
        term = t;
    }
    constexpr double ROOT_HALF = 0.7071067811865476;
    double c = std::cos(x), s = std::sin(x);
    // x − nu·π/2 by quarter turns, exactly; then the last π/4.
    for (std::uint32_t turn = 0; turn < nu % 4; ++turn) {
        double t = c;
        c = s;
        s = -t;
    }
    double cc = (c + s) * ROOT_HALF, ss = (s - c) * ROOT_HALF;  // cos and sin of the phase
    double f = std::sqrt(TWO_OVER_PI / x);
    return {f * (p * cc - q * ss), f * (p * ss + q * cc)};
}

Pair bessel_y01(double x) {
    if (x > BESSEL_LARGE) return {hankel(x, 0).second, hankel(x, 1).second};
    Miller m = miller(x, 0);
    double l = std::log(x / 2) + EULER;
    double y0 = TWO_OVER_PI * l * m.j0 - 2 * TWO_OVER_PI * m.even;
    double y1 = -m.j0 / (PI / 2 * x) + TWO_OVER_PI * (l - 1) * m.j1 - TWO_OVER_PI * m.odd;
    return {y0, y1};
}

// K0 and K1: their series up to 2, then Steed's form of the second
// continued fraction (Temme's normalisation), which converges quickly there.
Pair bessel_k01(double x) {
    if (x <= 2) {
        double h2 = x * x / 4, l = std::log(x / 2);
        double i0 = 1, i1 = x / 2, t0 = 1, t1 = x / 2, s0 = 0, s1 = 0, p = 1, harmonic = 0;
        for (int k = 1; k < BESSEL_STEPS; ++k) {
            t0 *= h2 / (double(k) * k);
            t1 *= h2 / (double(k) * (k + 1));
            i0 += t0;
            i1 += t1;
            if (t0 < 1e-17 * i0 && t1 < 1e-17 * i1) break;
        }
        // Σ H_k (x²/4)^k / (k!)² and Σ (ψ(k+1) + ψ(k+2)) (x²/4)^k / (k! (k+1)!).
        double q = 1;
        s1 = 1 - 2 * EULER;
        for (int k = 1; k < BESSEL_STEPS; ++k) {
            harmonic += 1.0 / k;
            p *= h2 / (double(k) * k);
            q *= h2 / (double(k) * (k + 1));
            double a = harmonic * p, b = (2 * harmonic + 1.0 / (k + 1) - 2 * EULER) * q;
            s0 += a;
            s1 += b;
            if (a < 1e-17 * s0 && std::fabs(b) < 1e-17 * std::fabs(s1)) break;
        }
        return {-(l + EULER) * i0 + s0, 1 / x + l * i1 - x / 4 * s1};
    }
    double b = 2 * (1 + x), d = 1 / b, h = d, delh = d, q1 = 0, q2 = 1, a1 = 0.25, q = a1, c = a1, a = -a1;
    double s = 1 + q * delh;
    for (int i = 1; i < BESSEL_STEPS; ++i) {
        a -= 2 * i;
        c = -a * c / (i + 1.0);
        double qnew = (q1 - b * q2) / a;
        q1 = q2;
        q2 = qnew;
        q += c * qnew;
        b += 2;
        d = 1 / (b + a * d);
        delh = (b * d - 1) * delh;
        h += delh;
        double dels = q * delh;
        s += dels;
        if (std::fabs(dels / s) < 1e-16) break;
    }
    double k0 = std::sqrt(PI / (2 * x)) * std::exp(-x) / s;
    return {k0, k0 * (x + 0.5 - a1 * h) / x};
}

// Series with alternating terms share this stop test.
bool small_term(double total, double term) {
    return std::fmax(std::fabs(total), 1e-300) * 1e-17 > std::fabs(term);
}

}  // namespace

double norm_cdf(double z) {
    return 0.5 * erfc(z / MINUS_SQRT2);
}
double norm_pdf(double z) {
    return std::exp(-0.5 * z * z) / SQRT2_PI;
}

double erfc(double x) {
    if (x >= 3) return std::exp(-x * x) / SQRT_PI / erfc_fraction(x);
    if (x <= -3) return 2 - std::exp(-x * x) / SQRT_PI / erfc_fraction(-x);
    return 1 - erf_series(x);
}

double gamma(double x) {
    if (x <= 0 && x == std::floor(x)) return NAN;
    if (x >= 1 && x <= 171 && x == std::floor(x)) {
        double p = 1;
        for (double i = 2; i < x; ++i) p *= i;
        return p;
    }
    if (x < 0.5) return PI / (gamma(1 - x) * std::sin(PI * x));
    return std::exp(ln_gamma(x));
}

double ln_gamma(double x) {
    if (x < 0.5) {
        if (x == std::floor(x)) return INFINITY;  // the poles, where sin(πx) is only nearly 0
        return std::log(PI / std::fabs(std::sin(PI * x))) - ln_gamma(1 - x);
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
    return (y + 0.5) * std::log(t) + HALF_LN2_PI - t + std::log(a);
}

double ln_beta(double a, double b) {
    return ln_gamma(a) + ln_gamma(b) - ln_gamma(a + b);
}

double gamma_p(double a, double x) {
    if (x <= 0) return 0;
    if (x < a + 1) {
        double s = 1 / a, d = s, k = a;
        int i = 0;
        for (; i < GAMMA_TERMS; ++i) {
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
    for (; m <= BETA_STEPS; ++m) {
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
        if (std::fabs(delta - 1) < FRACTION_STOP) break;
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
    if (p == 0.5) return 0.0;  // the exact median, which Newton's steps only approach
    double q = std::fmin(p, 1 - p);
    double t = std::sqrt(-2 * std::log(q));
    double z =
        t - (2.515517 + 0.802853 * t + 0.010328 * t * t) / (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
    double x = p < 0.5 ? -z : z;
    for (int i = 0; i < NEWTON_STEPS; ++i) {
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
    double term = first_term(h, n);
    double sum = term;
    for (int k = 1; k <= BESSEL_I_TERMS; ++k) {
        term = term * h2 / ((double(n) + k) * k);
        sum += term;
        if (std::fabs(sum) * 1e-17 > std::fabs(term)) break;
    }
    return sum;
}

double bessel_j(double x, std::uint32_t n) {
    double h = x / 2, h2 = h * h;
    // Where (x/2)² is at most n + 1 the terms fall from the first one on and
    // the alternating series keeps its digits.
    if (h2 <= double(n) + 1) {
        double term = first_term(h, n);
        double sum = term;
        for (int k = 1; k <= BESSEL_J_TERMS; ++k) {
            term = term * -h2 / ((double(n) + k) * k);
            sum += term;
            if (small_term(sum, term)) break;
        }
        return sum;
    }
    double a = std::fabs(x);
    double sign = x < 0 && n % 2 ? -1 : 1;
    if (a > BESSEL_LARGE && a >= HANKEL_ORDERS * double(n) * double(n)) return sign * hankel(a, n).first;
    // Upward recurrence is stable below the turning point n = x.
    if (a > BESSEL_LARGE && double(n) <= a) {
        if (double(n) > MAX_RECURRENCE) return std::nan("");
        double prev = hankel(a, 0).first;
        if (n == 0) return sign * prev;
        double cur = hankel(a, 1).first;
        for (std::uint32_t j = 1; j < n; ++j) {
            double next = (2.0 * j / a) * cur - prev;
            prev = cur;
            cur = next;
        }
        return sign * cur;
    }
    if (std::max(double(n), a) > MAX_RECURRENCE) return std::nan("");
    return sign * miller(a, n).jn;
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
    if (x > BESSEL_LARGE && x >= HANKEL_ORDERS * double(n) * double(n)) return hankel(x, n).second;
    auto [y0, y1] = bessel_y01(x);
    if (n == 0) return y0;
    if (n == 1) return y1;
    double prev = y0, cur = y1;
    // Once infinite or NaN the recurrence never returns to a finite value;
    // a finite one still running past the cap is out of reach.
    for (std::uint32_t j = 1; j < n && std::isfinite(cur); ++j) {
        if (j > MAX_RECURRENCE) return std::nan("");
        double next = (2.0 * j / x) * cur - prev;
        prev = cur;
        cur = next;
    }
    return cur;
}

}  // namespace tavrinel_calc::special

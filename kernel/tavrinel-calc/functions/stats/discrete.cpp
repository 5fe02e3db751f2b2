// Bodies of the discrete distributions.
//
// The cumulative rows are sums of probabilities in increasing order of the
// count, one log-gamma term per count. The counts have no bound of their own,
// so the sums skip what cannot change the total: a leading run of terms that
// are exactly zero (their exponent underflows), and, past the mode, every term
// once adding it leaves the total unchanged (later terms only shrink). Both
// skips give the same bits as visiting every count. What is left is bounded;
// a sum that would still need more terms answers #NUM!.
#include <algorithm>
#include <cmath>
#include <optional>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/functions/number_args.h"
#include "tavrinel-calc/functions/special_functions.h"
#include "tavrinel-calc/functions/stats/dist.h"

namespace tavrinel_calc::functions::dist {

namespace {

using special::ln_gamma;
using value::ErrorKind;

const Value NUM_ERROR{ErrorKind::Num};

// Terms a single sum may still visit after the exact skips: about a third of
// a second of work, enough for a binomial of 10^9 trials at p = 1/2.
constexpr double MAX_TERMS = 1 << 20;

// A probability mass that rises to its mode and falls after it.
struct Mass {
    virtual double at(double i) const = 0;
    virtual double mode() const = 0;
    virtual ~Mass() = default;
};

// The first count in [from, to] whose term is not zero; `to` when none.
double first_nonzero(const Mass& m, double from, double to) {
    if (m.at(from) != 0 || from >= to) return from;
    double hi = std::clamp(m.mode(), from, to);
    if (m.at(hi) == 0) return to;  // the largest term is zero, so every one is
    double lo = from;              // at(lo) == 0 < at(hi)
    while (hi - lo > 1) {
        double mid = std::floor(lo + (hi - lo) / 2);
        if (mid <= lo || mid >= hi) break;  // counts past 2^53 have no whole midpoint
        (m.at(mid) == 0 ? lo : hi) = mid;
    }
    // Rounding in the logarithms can make the edge ragged; step back over it.
    for (int i = 0; i < 64 && hi > from && m.at(hi - 1) != 0; ++i) --hi;
    return hi;
}

// Σ m(i) for i = from … to in increasing order; none when too long.
// `cap` ends the sum early once reached (the capped sums give min(total, 1)).
std::optional<double> mass_sum(const Mass& m, double from, double to, double cap) {
    double total = 0;
    double i = first_nonzero(m, from, to);
    if (i == to && m.at(i) == 0) return 0.0;
    double mode = m.mode();
    for (double visited = 0; i <= to; ++i, ++visited) {
        if (visited >= MAX_TERMS) return std::nullopt;
        double t = m.at(i);
        double before = total;
        total += t;
        if (total >= cap) return cap;
        if (i > mode && total == before) break;
    }
    return total;
}

struct Binomial final : Mass {
    double n, p;
    Binomial(double n, double p) : n(n), p(p) {}
    double at(double i) const override {
        if (p == 0) return i == 0 ? 1 : 0;
        if (p == 1) return i == n ? 1 : 0;
        return std::exp(ln_gamma(n + 1) - ln_gamma(i + 1) - ln_gamma(n - i + 1) + i * std::log(p) +
                        (n - i) * std::log(1 - p));
    }
    double mode() const override { return std::min(n, std::floor((n + 1) * p)); }
};

struct Hypergeometric final : Mass {
    double n, k, pop;
    Hypergeometric(double n, double k, double pop) : n(n), k(k), pop(pop) {}
    double at(double i) const override {
        return std::exp(ln_gamma(pop - k + 1) - ln_gamma(n - i + 1) - ln_gamma(pop - k - (n - i) + 1) +
                        (ln_gamma(k + 1) - ln_gamma(i + 1) - ln_gamma(k - i + 1)) -
                        (ln_gamma(pop + 1) - ln_gamma(n + 1) - ln_gamma(pop - n + 1)));
    }
    double mode() const override { return std::floor((n + 1) * (k + 1) / (pop + 2)); }
};

std::expected<bool, ErrorKind> flag(const Value& v) {
    return coerce::to_bool(v);
}

Value sum_result(std::optional<double> s) {
    return s ? number_result(*s) : NUM_ERROR;
}

}  // namespace

Value binom_dist(Args a) {
    TAVRINEL_LET(r, number_args<3>(a));
    TAVRINEL_LET(c, flag(a[3]));
    double k = std::trunc(r[0]), n = std::trunc(r[1]), p = r[2];
    if (k < 0 || k > n || !(p >= 0 && p <= 1)) return NUM_ERROR;
    Binomial b(n, p);
    if (!c) return number_result(b.at(k));
    return sum_result(mass_sum(b, 0, k, 1));
}

Value binom_range(Args a) {
    TAVRINEL_LET(r, number_args<3>(a));
    double s2 = r[2];
    if (given(a, 3)) {
        TAVRINEL_LET(x, number_arg(a[3]));
        s2 = x;
    }
    double n = std::trunc(r[0]), p = r[1], s1 = std::trunc(r[2]);
    s2 = std::trunc(s2);
    if (n < 0 || n < s2 || n < s1 || s1 < 0 || !(p >= 0 && p <= 1) || s1 > s2) return NUM_ERROR;
    return sum_result(mass_sum(Binomial(n, p), s1, s2, INFINITY));
}

Value binom_inv(Args a) {
    TAVRINEL_LET(r, number_args<3>(a));
    double n = std::trunc(r[0]), p = r[1], alpha = r[2];
    if (n < 0 || !(p >= 0 && p <= 1) || !(alpha >= 0 && alpha <= 1)) return NUM_ERROR;
    double target = alpha - 1e-15;
    if (target <= 0) return Value(0.0);  // b(0) alone reaches it
    Binomial b(n, p);
    double i = first_nonzero(b, 0, n), mode = b.mode(), c = 0;
    for (double visited = 0; i <= n; ++i, ++visited) {
        if (visited >= MAX_TERMS) return NUM_ERROR;
        double before = c;
        c += b.at(i);
        if (target <= c) return number_result(i);
        if (i > mode && c == before) break;  // the total can no longer grow
    }
    return number_result(n);
}

namespace {

Value negbinom(Args a, bool has_flag) {
    bool cumulative = false;
    if (has_flag) {
        TAVRINEL_TRY_SET(cumulative, flag(a[3]));  // read before the others: its error wins
    }
    TAVRINEL_LET(r, number_args<3>(a));
    double f = std::trunc(r[0]), s = std::trunc(r[1]), p = r[2];
    if (p >= 1 || p <= 0 || f < 0 || s < 1) return NUM_ERROR;
    if (cumulative) return number_result(special::beta_i(p, s, f + 1));
    return number_result(
        std::exp(ln_gamma(f + s) - ln_gamma(f + 1) - ln_gamma(s) + s * std::log(p) + f * std::log(1 - p)));
}

Value hypgeom(Args a, bool has_flag) {
    bool cumulative = false;
    if (has_flag) {
        TAVRINEL_TRY_SET(cumulative, flag(a[4]));  // read before the others: its error wins
    }
    TAVRINEL_LET(r, number_args<4>(a));
    double x = std::trunc(r[0]), n = std::trunc(r[1]), k = std::trunc(r[2]), pop = std::trunc(r[3]);
    double lo = std::max(0.0, n - pop + k);
    if (!(x >= 0 && x <= std::min(n, k) && x >= lo && n >= 0 && n <= pop && k <= pop)) return NUM_ERROR;
    Hypergeometric h(n, k, pop);
    if (!cumulative) return number_result(h.at(x));
    return sum_result(mass_sum(h, lo, x, 1));
}

}  // namespace

Value negbinom_dist(Args a) {
    return negbinom(a, true);
}
Value negbinomdist(Args a) {
    return negbinom(a, false);
}
Value hypgeom_dist(Args a) {
    return hypgeom(a, true);
}
Value hypgeomdist(Args a) {
    return hypgeom(a, false);
}

Value poisson(Args a) {
    TAVRINEL_LET(r, number_args<2>(a));
    TAVRINEL_LET(c, flag(a[2]));
    double k = std::trunc(r[0]), mean = r[1];
    if (k < 0 || mean < 0) return NUM_ERROR;
    if (c) return mean == 0 ? Value(1.0) : number_result(special::gamma_q(k + 1, mean));
    if (mean == 0) return Value(k == 0 ? 1.0 : 0.0);
    return number_result(std::exp(k * std::log(mean) - mean - ln_gamma(k + 1)));
}

}  // namespace tavrinel_calc::functions::dist

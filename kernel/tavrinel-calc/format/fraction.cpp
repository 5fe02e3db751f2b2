#include "tavrinel-calc/format/fraction.h"

#include <algorithm>
#include <cmath>

namespace tavrinel_calc::numfmt {

namespace {

constexpr double MARGIN = 1e-12;

double round_half_away(double x) {
    return std::floor(std::fabs(x) + 0.5) * (x < 0 ? -1 : 1);
}

struct Search {
    double f;
    Fraction best;
    double err;

    explicit Search(double value) : f(value), best{round_half_away(value), 1}, err(std::fabs(value - best.numerator)) {}

    void offer(double d) {
        double n = round_half_away(f * d);
        double e = std::fabs(f - n / d);
        if (e < err - MARGIN) {
            best = {n, d};
            err = e;
        }
    }
};

}  // namespace

Fraction best_fraction(double f, std::uint32_t max_den) {
    Search s(f);
    // Every fraction with a numerator of 1 or more is farther than 0/1 below
    // 1/(2·max_den); that also keeps the exact form of f within 128 bits.
    if (max_den <= 1 || f < 0.5 / max_den || f >= 0x1p53) return s.best;
    int exp = 0;
    double mant = std::frexp(f, &exp);
    using U = unsigned __int128;
    U p = U(std::uint64_t(std::ldexp(mant, 53)));
    int shift = 53 - exp;
    while (shift > 0 && (p & 1) == 0) {
        p >>= 1;
        --shift;
    }
    if (shift <= 0) return s.best;  // a whole number
    U q = U(1) << shift;
    // Convergents h/k of p/q. Between two of them lie the semiconvergents
    // (h0 + j·h1)/(k0 + j·k1), each closer to f than the one before by at
    // least 1/max_den², far more than the margin: so once one of a run beats
    // the best so far, so does each after it, and only the run's last
    // denominator within reach decides.
    U r = p % q;
    std::uint64_t k0 = 0, k1 = 1;
    while (r != 0) {
        p = q;
        q = r;
        U a = p / q;
        r = p % q;
        std::uint64_t room = (max_den - k0) / k1;
        std::uint64_t j = a < room ? std::uint64_t(a) : room;
        if (j >= 1) s.offer(double(k0 + j * k1));
        if (j < a) break;
        std::uint64_t k2 = k0 + j * k1;
        k0 = k1;
        k1 = k2;
    }
    return s.best;
}

}  // namespace tavrinel_calc::numfmt

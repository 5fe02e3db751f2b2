/*
 * Turns arguments into doubles and doubles into results or integers, and supplies the statistics,
 * matrix inversion and random numbers built on them. Failures travel as an unexpected error or an
 * empty optional, and `finite` is the last step that turns an infinite or NaN result into #NUM!.
 * Apart from the generator's state, the helpers keep nothing between calls.
 */
#include "tavrinel-calc/functions/numeric.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

#include "tavrinel-calc/coerce.h"

namespace tavrinel_calc::functions::num {

std::expected<double, ErrorKind> scalar_num(eval::Eval& ev, const ast::Expr& e) {
    return coerce::to_number_in(ev.scalar(e), date::DateSystem::Date1900);
}

value::Value finite(double x) {
    if (!std::isfinite(x)) return value::Value(ErrorKind::Num);
    // Negative zero compares equal to 0, so this branch replaces it with plain 0.
    return value::Value(x == 0 ? 0.0 : x);
}

std::int64_t trunc_i64(double x) {
    if (std::isnan(x)) return 0;
    x = std::trunc(x);
    // The literal rounds to 2^63 as a double, so `>=` catches the first value that int64 cannot
    // hold before the cast.
    if (x >= 9223372036854775807.0) return INT64_MAX;
    if (x <= -9223372036854775808.0) return INT64_MIN;
    return std::int64_t(x);
}

std::int32_t trunc_i32(double x) {
    if (std::isnan(x)) return 0;
    x = std::trunc(x);
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return std::int32_t(x);
}

std::uint64_t trunc_u64(double x) {
    // The negated test also catches NaN, so NaN and negative numbers both read as 0.
    if (!(x > 0)) return 0;
    x = std::trunc(x);
    if (x >= 18446744073709551615.0) return UINT64_MAX;
    return std::uint64_t(x);
}

std::expected<double, ErrorKind> var(std::span<const double> xs, bool sample) {
    std::size_t n = xs.size();
    // Guards the divisor: a sample needs two values, a population one. For 1, 2, 3, 4 the squares
    // sum to 5, giving 5/3 as a sample and 1.25 as a population.
    if (n == 0 || (sample && n < 2)) return std::unexpected(ErrorKind::Div0);
    double sum = 0;
    for (double x : xs) sum += x;
    double mean = sum / double(n);
    double ss = 0;
    for (double x : xs) ss += (x - mean) * (x - mean);
    return ss / double(sample ? n - 1 : n);
}

// Reorders the caller's vector, but only after the checks pass. The values must not contain NaN,
// which has no place in the sort order.
std::expected<double, ErrorKind> percentile(std::vector<double>& xs, double p, bool inclusive) {
    std::size_t n = xs.size();
    if (n == 0) return std::unexpected(ErrorKind::Num);
    double h;
    if (inclusive) {
        if (!(p >= 0 && p <= 1)) return std::unexpected(ErrorKind::Num);
        h = p * double(n - 1);
    } else {
        if (!(p > 0 && p < 1)) return std::unexpected(ErrorKind::Num);
        // `h` is a 0-based fractional rank. For 10, 20, 30, 40 and p = 0.25 the exclusive rank is
        // 0.25, giving 12.5; the inclusive rank is 0.75, giving 17.5.
        h = p * double(n + 1) - 1;
        if (!(h >= 0 && h <= double(n - 1))) return std::unexpected(ErrorKind::Num);
    }
    std::sort(xs.begin(), xs.end());
    std::size_t lo = std::size_t(std::floor(h));
    // At the top rank there is no upper neighbour to interpolate with, as with p = 1 or a single
    // value.
    if (lo + 1 >= n) return xs[n - 1];
    return xs[lo] + (h - double(lo)) * (xs[lo + 1] - xs[lo]);
}

// Works on its own copy of a square matrix; each row operation is repeated on `inv`, which starts
// as the identity and ends as the inverse.
std::optional<std::vector<std::vector<double>>> invert(std::vector<std::vector<double>> a) {
    std::size_t n = a.size();
    std::vector<std::vector<double>> inv(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) inv[i][i] = 1;
    for (std::size_t j = 0; j < n; ++j) {
        std::size_t p = j;
        for (std::size_t i = j + 1; i < n; ++i)
            if (std::fabs(a[i][j]) > std::fabs(a[p][j])) p = i;
        // Written as a negation so that a NaN pivot is rejected too.
        if (!(std::fabs(a[p][j]) >= 1e-300)) return std::nullopt;
        std::swap(a[p], a[j]);
        std::swap(inv[p], inv[j]);
        double d = a[j][j];
        for (std::size_t c = 0; c < n; ++c) {
            a[j][c] /= d;
            inv[j][c] /= d;
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (i == j || a[i][j] == 0) continue;
            // The factor is copied first, because the loop overwrites `a[i][j]` when it reaches
            // column j.
            double f = a[i][j];
            for (std::size_t c = 0; c < n; ++c) {
                a[i][c] -= f * a[j][c];
                inv[i][c] -= f * inv[j][c];
            }
        }
    }
    return inv;
}

double ln_gamma(double x) { return std::lgamma(x); }

std::uint64_t random_u64() {
    static std::atomic<std::uint64_t> state{0};
    std::uint64_t x = state.load(std::memory_order_relaxed);
    if (x == 0) {
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
        // Zero marks an unseeded state and must not be used as a seed: the shifts and xors map 0
        // to 0, while a nonzero state never becomes 0.
        x = ns >= 0 ? std::uint64_t(ns) + 1 : 0x9E3779B97F4A7C15ull;
    }
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    state.store(x, std::memory_order_relaxed);
    return x;
}

}  // namespace tavrinel_calc::functions::num

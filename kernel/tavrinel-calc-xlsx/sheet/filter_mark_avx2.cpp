#include "tavrinel-calc-xlsx/sheet/filter_mark_avx2.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "tavrinel-base/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAVRINEL_MARK_TARGET __attribute__((target("avx2")))
#endif

namespace tavrinel_calc_xlsx::filter::mark_avx2 {

#if defined(__x86_64__) || defined(__i386__)

bool available() {
    return tavrinel_base::cpu::features().avx2;
}

namespace {

// The four marks of a four-bit comparison mask, as the bytes of one
// little-endian word: bit j of the mask is byte j.
constexpr std::array<std::uint32_t, 16> MARK_BYTES = [] {
    std::array<std::uint32_t, 16> t{};
    for (std::uint32_t m = 0; m < 16; ++m) {
        for (std::uint32_t j = 0; j < 4; ++j) t[m] |= (m >> j & 1) << (8 * j);
    }
    return t;
}();

// Ordered predicates: a NaN compares false, as the portable loop's operators.
template <int predicate, class Scalar>
TAVRINEL_MARK_TARGET void run(double v, const double* x, std::uint8_t* out, std::size_t n, Scalar scalar) {
    const __m256d threshold = _mm256_set1_pd(v);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        int m = _mm256_movemask_pd(_mm256_cmp_pd(_mm256_loadu_pd(x + i), threshold, predicate));
        std::memcpy(out + i, &MARK_BYTES[std::size_t(m)], 4);
    }
    for (; i < n; ++i) out[i] = scalar(x[i], v);
}

// Four numbers in units of the grid, rounded: their sum and the sum of
// their magnitudes added up, and the largest distance from a number to its
// rounding, which is one half only at a tie. A number too large or not
// finite shows in the magnitudes.
TAVRINEL_MARK_TARGET inline void grid_units(const double* at, __m256d to_units, __m256d& sum, __m256d& size,
                                            __m256d& off) {
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFF'FFFF'FFFF'FFFF));
    __m256d y = _mm256_mul_pd(_mm256_loadu_pd(at), to_units);
    __m256d r = _mm256_round_pd(y, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    off = _mm256_max_pd(_mm256_and_pd(_mm256_sub_pd(y, r), magnitude), off);
    sum = _mm256_add_pd(sum, r);
    size = _mm256_add_pd(size, _mm256_and_pd(r, magnitude));
}

// The sum of x[0..n) (n a multiple of 8) added to `s` one number after
// the other, in one vector pass, when that is exact. While every partial sum stays inside the
// binade of s and away from its edges, each addition rounds to the one grid
// of that binade: s + x rounds to s plus x rounded to the grid, unless x
// lies halfway between two grid points, where the even neighbour depends on
// s. The grid-rounded numbers are integers in units of the grid and add
// exactly in any order; the sum of their magnitudes bounds every partial
// sum. Nothing when s is zero, tiny or huge, when a number is a tie, not
// finite or too large, or when a partial sum could leave the binade: the
// caller then adds in order.
TAVRINEL_MARK_TARGET std::optional<double> grid_sum(double s, const double* x, std::size_t n) {
    int e = 0;
    std::frexp(s, &e);  // |s| in [2^(e-1), 2^e)
    if (s == 0 || !std::isfinite(s) || e < -960 || e > 1000) return std::nullopt;
    const double unit = std::ldexp(1.0, e - 53);  // the grid of the binade
    const double sign = s < 0 ? -1 : 1;
    const double m = std::abs(s) / unit;  // an integer in [2^52, 2^53)
    const __m256d to_units = _mm256_set1_pd(sign / unit);
    const __m256d zero = _mm256_setzero_pd();
    // Two sets of sums, so that the additions of one wait less on the last.
    __m256d sum0 = zero, sum1 = zero, size0 = zero, size1 = zero, off = zero;
    for (std::size_t i = 0; i < n; i += 8) {
        grid_units(x + i, to_units, sum0, size0, off);
        grid_units(x + i + 4, to_units, sum1, size1, off);
    }
    alignas(32) double t[4], z[4], o[4];
    _mm256_store_pd(t, _mm256_add_pd(sum0, sum1));
    _mm256_store_pd(z, _mm256_add_pd(size0, size1));
    _mm256_store_pd(o, off);
    // Magnitudes only grow a computed sum: past 2^53 it stays past it, so
    // the bound below holds only when the sums are exact. Every partial sum
    // lies within `size` of m, inside the binade and off its edges.
    double size = ((z[0] + z[1]) + z[2]) + z[3];
    if (!(m + size <= 0x1p53 - 1) || !(m - size >= 0x1p52 + 1)) return std::nullopt;
    if (std::max({o[0], o[1], o[2], o[3]}) == 0.5) return std::nullopt;
    double total = ((t[0] + t[1]) + t[2]) + t[3];
    return sign * (m + total) * unit;
}

}  // namespace

TAVRINEL_MARK_TARGET double sum(const double* x, std::size_t n) {
    // Long enough that the vector pass pays, short enough that few chunks
    // hold a step to the next binade, which they then add in order.
    static constexpr std::size_t CHUNK = 512;
    double total = 0;
    std::size_t i = 0;
    for (; i + CHUNK <= n; i += CHUNK) {
        if (auto s = grid_sum(total, x + i, CHUNK)) {
            total = *s;
            continue;
        }
        for (std::size_t j = i; j < i + CHUNK; ++j) total += x[j];
    }
    for (; i < n; ++i) total += x[i];
    return total;
}

void mark(Compare compare, double v, const double* numbers, std::uint8_t* out, std::size_t n) {
    switch (compare) {
        case Compare::GreaterEqual:
            return run<_CMP_GE_OQ>(v, numbers, out, n, [](double a, double b) { return a >= b; });
        case Compare::LessEqual:
            return run<_CMP_LE_OQ>(v, numbers, out, n, [](double a, double b) { return a <= b; });
        case Compare::Greater:
            return run<_CMP_GT_OQ>(v, numbers, out, n, [](double a, double b) { return a > b; });
        case Compare::Less:
            return run<_CMP_LT_OQ>(v, numbers, out, n, [](double a, double b) { return a < b; });
    }
}

#else

bool available() {
    return false;
}

void mark(Compare, double, const double*, std::uint8_t*, std::size_t) {}
double sum(const double*, std::size_t) {
    return 0;
}

#endif

}  // namespace tavrinel_calc_xlsx::filter::mark_avx2

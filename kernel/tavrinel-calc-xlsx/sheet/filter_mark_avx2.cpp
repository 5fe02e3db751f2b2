#include "tavrinel-calc-xlsx/sheet/filter_mark_avx2.h"

#include <array>
#include <cstring>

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

}  // namespace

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

#endif

}  // namespace tavrinel_calc_xlsx::filter::mark_avx2

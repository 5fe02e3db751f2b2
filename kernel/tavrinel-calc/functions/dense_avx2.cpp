// The 6×8 product tile with AVX2. Multiply and add stay two instructions
// (the target has no FMA), so every element is rounded exactly as the
// portable tile rounds it.
#include "tavrinel-calc/functions/dense.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace tavrinel_calc::functions::dense {

#define TAVRINEL_AVX2_TARGET __attribute__((target("avx2")))

TAVRINEL_AVX2_TARGET void tile_avx2(std::size_t kc, const double* ap, const double* bp, double* c, std::size_t ldc) {
    __m256d acc[kTileRows][2];
    for (std::size_t r = 0; r < kTileRows; ++r) {
        acc[r][0] = _mm256_loadu_pd(c + r * ldc);
        acc[r][1] = _mm256_loadu_pd(c + r * ldc + 4);
    }
    for (std::size_t t = 0; t < kc; ++t, ap += kTileRows, bp += kTileCols) {
        const __m256d b0 = _mm256_loadu_pd(bp), b1 = _mm256_loadu_pd(bp + 4);
        for (std::size_t r = 0; r < kTileRows; ++r) {
            const __m256d a = _mm256_broadcast_sd(ap + r);
            acc[r][0] = _mm256_add_pd(acc[r][0], _mm256_mul_pd(a, b0));
            acc[r][1] = _mm256_add_pd(acc[r][1], _mm256_mul_pd(a, b1));
        }
    }
    for (std::size_t r = 0; r < kTileRows; ++r) {
        _mm256_storeu_pd(c + r * ldc, acc[r][0]);
        _mm256_storeu_pd(c + r * ldc + 4, acc[r][1]);
    }
}

}  // namespace tavrinel_calc::functions::dense

#else

namespace tavrinel_calc::functions::dense {

void tile_avx2(std::size_t kc, const double* ap, const double* bp, double* c, std::size_t ldc) {
    tile_portable(kc, ap, bp, c, ldc);
}

}  // namespace tavrinel_calc::functions::dense

#endif

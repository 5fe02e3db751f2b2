// The 6×8 product tile with AVX2. Multiply and add stay two instructions
// (the target has no FMA), so every element is rounded exactly as the
// portable tile rounds it.
#include "tavrinel-calc/functions/math/dense.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace tavrinel_calc::functions::dense {

// Enables AVX2 for the one function that carries it, so the rest of the program can be built for a
// plainer processor. The function may run only where the processor has AVX2, which tile_kernel
// checks before choosing it.
#define TAVRINEL_AVX2_TARGET __attribute__((target("avx2")))

// Twelve named accumulators: kept in registers, not in an array on the stack.
TAVRINEL_AVX2_TARGET void tile_avx2(std::size_t kc, const double* ap, const double* bp, double* c, std::size_t ldc) {
    // The row pointers and registers below are written out for this exact shape, so a change to
    // the tile constants must stop the build here.
    static_assert(TILE_ROWS == 6 && TILE_COLS == 8);
    double* c0 = c;
    double* c1 = c + ldc;
    double* c2 = c + 2 * ldc;
    double* c3 = c + 3 * ldc;
    double* c4 = c + 4 * ldc;
    double* c5 = c + 5 * ldc;
    // The sums start from C itself, as in the portable tile. Adding up the products first and C
    // last would round differently. Unaligned loads are needed because a tile can begin at any
    // column of the matrix.
    __m256d a00 = _mm256_loadu_pd(c0), a01 = _mm256_loadu_pd(c0 + 4);
    __m256d a10 = _mm256_loadu_pd(c1), a11 = _mm256_loadu_pd(c1 + 4);
    __m256d a20 = _mm256_loadu_pd(c2), a21 = _mm256_loadu_pd(c2 + 4);
    __m256d a30 = _mm256_loadu_pd(c3), a31 = _mm256_loadu_pd(c3 + 4);
    __m256d a40 = _mm256_loadu_pd(c4), a41 = _mm256_loadu_pd(c4 + 4);
    __m256d a50 = _mm256_loadu_pd(c5), a51 = _mm256_loadu_pd(c5 + 4);
    for (std::size_t t = 0; t < kc; ++t, ap += TILE_ROWS, bp += TILE_COLS) {
        const __m256d b0 = _mm256_loadu_pd(bp), b1 = _mm256_loadu_pd(bp + 4);
        // One element of A is spread over four lanes and multiplied by all eight packed elements
        // of B, which updates one whole row of the tile.
        __m256d x = _mm256_broadcast_sd(ap);
        a00 = _mm256_add_pd(a00, _mm256_mul_pd(x, b0));
        a01 = _mm256_add_pd(a01, _mm256_mul_pd(x, b1));
        x = _mm256_broadcast_sd(ap + 1);
        a10 = _mm256_add_pd(a10, _mm256_mul_pd(x, b0));
        a11 = _mm256_add_pd(a11, _mm256_mul_pd(x, b1));
        x = _mm256_broadcast_sd(ap + 2);
        a20 = _mm256_add_pd(a20, _mm256_mul_pd(x, b0));
        a21 = _mm256_add_pd(a21, _mm256_mul_pd(x, b1));
        x = _mm256_broadcast_sd(ap + 3);
        a30 = _mm256_add_pd(a30, _mm256_mul_pd(x, b0));
        a31 = _mm256_add_pd(a31, _mm256_mul_pd(x, b1));
        x = _mm256_broadcast_sd(ap + 4);
        a40 = _mm256_add_pd(a40, _mm256_mul_pd(x, b0));
        a41 = _mm256_add_pd(a41, _mm256_mul_pd(x, b1));
        x = _mm256_broadcast_sd(ap + 5);
        a50 = _mm256_add_pd(a50, _mm256_mul_pd(x, b0));
        a51 = _mm256_add_pd(a51, _mm256_mul_pd(x, b1));
    }
    // C is written back only here, so with kc of 0 the tile keeps its values.
    _mm256_storeu_pd(c0, a00);
    _mm256_storeu_pd(c0 + 4, a01);
    _mm256_storeu_pd(c1, a10);
    _mm256_storeu_pd(c1 + 4, a11);
    _mm256_storeu_pd(c2, a20);
    _mm256_storeu_pd(c2 + 4, a21);
    _mm256_storeu_pd(c3, a30);
    _mm256_storeu_pd(c3 + 4, a31);
    _mm256_storeu_pd(c4, a40);
    _mm256_storeu_pd(c4 + 4, a41);
    _mm256_storeu_pd(c5, a50);
    _mm256_storeu_pd(c5 + 4, a51);
}

}  // namespace tavrinel_calc::functions::dense

#else

namespace tavrinel_calc::functions::dense {

// Other processors still need this symbol, because tile_kernel names it whatever the target is.
void tile_avx2(std::size_t kc, const double* ap, const double* bp, double* c, std::size_t ldc) {
    tile_portable(kc, ap, bp, c, ldc);
}

}  // namespace tavrinel_calc::functions::dense

#endif

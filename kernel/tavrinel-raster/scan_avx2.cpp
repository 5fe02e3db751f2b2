// Eight crossings a step: the portable path's single-precision arithmetic
// lane by lane (no fused multiply-add), its rounding half away from zero
// from the truncated value and the exact fraction beside it.
#include "tavrinel-raster/scan.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace tavrinel_raster::scan::detail {

__attribute__((target("avx2"))) void put_crossings_avx2(const Edge& e, const float* ys, std::size_t from,
                                                        std::size_t to, std::int32_t lo, std::int32_t hi,
                                                        std::uint32_t* at, Crossing* out) {
    const __m256i lo8 = _mm256_set1_epi32(lo), hi8 = _mm256_set1_epi32(hi);
    const __m256 y0 = _mm256_set1_ps(e.y0), dxdy = _mm256_set1_ps(e.dxdy), x = _mm256_set1_ps(e.x);
    const __m256 scale = _mm256_set1_ps(256.0f), low = _mm256_set1_ps(-1073741824.0f),
                 high = _mm256_set1_ps(1073741824.0f), half = _mm256_set1_ps(0.5f), minus_half = _mm256_set1_ps(-0.5f);
    // Each crossing beside its winding, eight made at once and then moved
    // to their sub-scanlines whole.
    const __m256i winding = _mm256_set1_epi32(e.winding);
    alignas(32) Crossing made[8];
    for (std::size_t s = from; s < to; s += 8) {
        const __m256 fx =
            _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(ys + s), y0), dxdy), x), scale);
        const std::size_t k = to - s < 8 ? to - s : 8;
        // Lanes past the edge's last sub-scanline are stored nowhere, so only those before count.
        const int near =
            _mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(fx, low, _CMP_GT_OQ), _mm256_cmp_ps(fx, high, _CMP_LT_OQ)));
        const int wanted = (1 << k) - 1;
        if ((near & wanted) == wanted) {
            const __m256i i = _mm256_cvttps_epi32(fx);
            const __m256 frac = _mm256_sub_ps(fx, _mm256_cvtepi32_ps(i));
            // A true comparison is all ones, −1: subtracting it adds one.
            const __m256i up = _mm256_castps_si256(_mm256_cmp_ps(frac, half, _CMP_GE_OQ));
            const __m256i down = _mm256_castps_si256(_mm256_cmp_ps(frac, minus_half, _CMP_LE_OQ));
            const __m256i rounded = _mm256_add_epi32(_mm256_sub_epi32(i, up), down);
            const __m256i xs = _mm256_min_epi32(_mm256_max_epi32(rounded, lo8), hi8);
            const __m256i pairs_a = _mm256_unpacklo_epi32(xs, winding);  // crossings 0, 1 | 4, 5
            const __m256i pairs_b = _mm256_unpackhi_epi32(xs, winding);  // 2, 3 | 6, 7
            _mm256_store_si256(reinterpret_cast<__m256i*>(made), _mm256_permute2x128_si256(pairs_a, pairs_b, 0x20));
            _mm256_store_si256(reinterpret_cast<__m256i*>(made + 4), _mm256_permute2x128_si256(pairs_a, pairs_b, 0x31));
            if (k == 8) {
                // Eight sub-scanlines' places taken and moved on at once.
                alignas(32) std::uint32_t place[8];
                const __m256i taken = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + s));
                _mm256_store_si256(reinterpret_cast<__m256i*>(place), taken);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + s), _mm256_add_epi32(taken, _mm256_set1_epi32(1)));
                for (std::size_t j = 0; j < 8; ++j) out[place[j]] = made[j];
            } else {
                for (std::size_t j = 0; j < k; ++j) out[at[s + j]++] = made[j];
            }
        } else {
            put_crossings_portable(e, ys, s, s + k, lo, hi, at, out);
        }
    }
}

}  // namespace tavrinel_raster::scan::detail

#endif

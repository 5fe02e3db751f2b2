// Eight crossings a step: the portable path's single-precision
// arithmetic lane by lane (no fused multiply-add), its rounding half away
// from zero from the truncated value and the exact fraction beside it.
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

// Eight sub-scanlines' crossings a step, as above, for each edge of a row.
__attribute__((target("avx2"))) void row_crossings_avx2(const float* ys, const float* x, const float* y0,
                                                        const float* dxdy, const std::uint32_t* ids, std::size_t count,
                                                        std::int32_t lo, std::int32_t hi, std::int32_t* out) {
    const __m256i lo8 = _mm256_set1_epi32(lo), hi8 = _mm256_set1_epi32(hi);
    const __m256 scale = _mm256_set1_ps(256.0f), low = _mm256_set1_ps(-1073741824.0f),
                 high = _mm256_set1_ps(1073741824.0f), half = _mm256_set1_ps(0.5f), minus_half = _mm256_set1_ps(-0.5f);
    const __m256 upper = _mm256_loadu_ps(ys), lower = _mm256_loadu_ps(ys + 8);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t e = ids[k];
        const __m256 e_y0 = _mm256_set1_ps(y0[e]), e_dxdy = _mm256_set1_ps(dxdy[e]), e_x = _mm256_set1_ps(x[e]);
        for (int h = 0; h < 2; ++h) {
            const __m256 fx = _mm256_mul_ps(
                _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(h == 0 ? upper : lower, e_y0), e_dxdy), e_x), scale);
            std::int32_t* const at = out + e * 16 + static_cast<std::size_t>(h) * 8;
            if (_mm256_movemask_ps(
                    _mm256_and_ps(_mm256_cmp_ps(fx, low, _CMP_GT_OQ), _mm256_cmp_ps(fx, high, _CMP_LT_OQ))) != 0xFF) {
                // Beyond the fast rounding's range, or not a number: lane by lane.
                alignas(32) std::int32_t one[16];
                const std::uint32_t first = 0;
                row_crossings_portable(ys, x + e, y0 + e, dxdy + e, &first, 1, lo, hi, one);
                for (int j = 0; j < 8; ++j) at[j] = one[h * 8 + j];
                continue;
            }
            const __m256i i = _mm256_cvttps_epi32(fx);
            const __m256 frac = _mm256_sub_ps(fx, _mm256_cvtepi32_ps(i));
            // A true comparison is all ones, −1: subtracting it adds one.
            const __m256i up = _mm256_castps_si256(_mm256_cmp_ps(frac, half, _CMP_GE_OQ));
            const __m256i down = _mm256_castps_si256(_mm256_cmp_ps(frac, minus_half, _CMP_LE_OQ));
            const __m256i rounded = _mm256_add_epi32(_mm256_sub_epi32(i, up), down);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm256_min_epi32(_mm256_max_epi32(rounded, lo8), hi8));
        }
    }
}

// Eight columns a step: the cells' two shares parted into lanes, each
// column's own share plus the one carried from the column before summed
// across the lanes onto the running coverage, and the bytes packed.
__attribute__((target("avx2"))) Running resolve_cells_avx2(std::int64_t* cells, std::uint8_t* out, std::size_t count,
                                                           Running in) {
    const __m256i halves = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i previous = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    const __m256i last = _mm256_set1_epi32(7), fourth = _mm256_set1_epi32(3);
    const __m256i bytes_at = _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0);
    const __m256i zero = _mm256_setzero_si256(), rounding = _mm256_set1_epi32(2048);
    __m256i sum = _mm256_set1_epi32(in.sum), carry = _mm256_set1_epi32(in.carry);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* const at = reinterpret_cast<__m256i*>(cells + i);
        const __m256i a = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(at), halves);
        const __m256i b = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(at + 1), halves);
        _mm256_storeu_si256(at, zero);
        _mm256_storeu_si256(at + 1, zero);
        const __m256i here = _mm256_permute2x128_si256(a, b, 0x20);
        // The high half counts one more where the low half, taken as signed, is negative.
        const __m256i next = _mm256_sub_epi32(_mm256_permute2x128_si256(a, b, 0x31), _mm256_srai_epi32(here, 31));
        // Each lane's share from the lane before, the first lane's from the step before.
        const __m256i from_before = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(next, previous), carry, 1);
        __m256i steps = _mm256_add_epi32(here, from_before);
        steps = _mm256_add_epi32(steps, _mm256_slli_si256(steps, 4));
        steps = _mm256_add_epi32(steps, _mm256_slli_si256(steps, 8));
        steps = _mm256_add_epi32(steps, _mm256_blend_epi32(zero, _mm256_permutevar8x32_epi32(steps, fourth), 0xF0));
        const __m256i coverage = _mm256_add_epi32(steps, sum);
        sum = _mm256_permutevar8x32_epi32(coverage, last);
        carry = _mm256_permutevar8x32_epi32(next, last);
        const __m256i scaled = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(coverage, 8), coverage), rounding), 12);
        const __m256i packed = _mm256_packus_epi16(_mm256_packus_epi32(scaled, scaled), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i),
                         _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(packed, bytes_at)));
    }
    const Running done{_mm256_cvtsi256_si32(sum), _mm256_cvtsi256_si32(carry)};
    return resolve_cells_portable(cells + i, out + i, count - i, done);
}

}  // namespace tavrinel_raster::scan::detail

#endif

// Eight pixels a step in 32-bit lanes: the portable row's sums exactly.
#if defined(__x86_64__)
#include <immintrin.h>

#include <cstring>

#include "tavrinel-image/colour.h"

#define TAVRINEL_COLOUR_TARGET __attribute__((target("avx2")))

namespace tavrinel_image::jpeg::colour {

namespace {

TAVRINEL_COLOUR_TARGET inline __m256i widen(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(v)));
}

TAVRINEL_COLOUR_TARGET inline __m256i clamp(__m256i v) {
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

}  // namespace

TAVRINEL_COLOUR_TARGET void ycc_row_avx2(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                                         std::uint64_t n, std::uint8_t* rgba) {
    const __m256i k_r = _mm256_set1_epi32(91881), o_r = _mm256_set1_epi32(11728000);
    const __m256i k_gb = _mm256_set1_epi32(22554), k_gr = _mm256_set1_epi32(46802), o_g = _mm256_set1_epi32(8844800);
    const __m256i k_b = _mm256_set1_epi32(116130), o_b = _mm256_set1_epi32(14831872);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    std::uint64_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i l = widen(y + x), b = widen(cb + x), r = widen(cr + x);
        const __m256i red =
            clamp(_mm256_add_epi32(l, _mm256_srai_epi32(_mm256_sub_epi32(_mm256_mullo_epi32(k_r, r), o_r), 16)));
        const __m256i green = clamp(_mm256_sub_epi32(
            l, _mm256_srai_epi32(
                   _mm256_sub_epi32(_mm256_add_epi32(_mm256_mullo_epi32(k_gb, b), _mm256_mullo_epi32(k_gr, r)), o_g),
                   16)));
        const __m256i blue =
            clamp(_mm256_add_epi32(l, _mm256_srai_epi32(_mm256_sub_epi32(_mm256_mullo_epi32(k_b, b), o_b), 16)));
        const __m256i px = _mm256_or_si256(_mm256_or_si256(red, _mm256_slli_epi32(green, 8)),
                                           _mm256_or_si256(_mm256_slli_epi32(blue, 16), alpha));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgba + 4 * x), px);
    }
    ycc_row_portable(y + x, cb + x, cr + x, n - x, rgba + 4 * x);
}

}  // namespace tavrinel_image::jpeg::colour
#endif

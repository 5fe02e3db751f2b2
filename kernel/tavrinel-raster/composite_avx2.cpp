// Eight pixels a step in 16-bit lanes: the portable path's arithmetic
// exactly, its final clamp being the unsigned saturation of the pack.
#include "tavrinel-raster/composite.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstring>

namespace tavrinel_raster::composite::detail {

namespace {

#define TAVRINEL_AVX2 __attribute__((target("avx2"), always_inline)) inline

TAVRINEL_AVX2 __m256i over16(__m256i dst, __m256i src, __m256i inv, __m256i half) {
    const __m256i p = _mm256_add_epi16(_mm256_mullo_epi16(dst, inv), half);
    return _mm256_add_epi16(src, _mm256_srli_epi16(_mm256_add_epi16(p, _mm256_srli_epi16(p, 8)), 8));
}

}  // namespace

__attribute__((target("avx2"))) void over_run_avx2(std::uint8_t* d, std::size_t count, const Rgba& s) {
    const __m256i inv = _mm256_set1_epi16(static_cast<short>(255 - s[3]));
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i src = _mm256_setr_epi16(s[0], s[1], s[2], s[3], s[0], s[1], s[2], s[3], s[0], s[1], s[2], s[3], s[0],
                                          s[1], s[2], s[3]);
    const std::size_t n = count * 4;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i lo = over16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes)), src, inv, half);
        const __m256i hi = over16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1)), src, inv, half);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), packed);
    }
    if (i < n) {
        // The last pixels through the same lanes, by way of a full-width copy.
        alignas(32) std::uint8_t tail[32] = {};
        std::memcpy(tail, d + i, n - i);
        const __m256i bytes = _mm256_load_si256(reinterpret_cast<const __m256i*>(tail));
        const __m256i lo = over16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes)), src, inv, half);
        const __m256i hi = over16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1)), src, inv, half);
        _mm256_store_si256(reinterpret_cast<__m256i*>(tail),
                           _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8));
        std::memcpy(d + i, tail, n - i);
    }
}

}  // namespace tavrinel_raster::composite::detail

#endif

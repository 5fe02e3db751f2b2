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

// p / 255 rounded, for p a product of two bytes, in each 16-bit lane.
TAVRINEL_AVX2 __m256i div255(__m256i p, __m256i half) {
    const __m256i q = _mm256_add_epi16(p, half);
    return _mm256_srli_epi16(_mm256_add_epi16(q, _mm256_srli_epi16(q, 8)), 8);
}

// Four pixels: the colour scaled by each one's coverage, then source-over.
TAVRINEL_AVX2 __m256i over_covered(__m256i dst, __m256i cov, __m256i src, __m256i half, __m256i alpha_lanes,
                                   __m256i all) {
    const __m256i scaled = div255(_mm256_mullo_epi16(src, cov), half);
    const __m256i inv = _mm256_sub_epi16(all, _mm256_shuffle_epi8(scaled, alpha_lanes));
    return _mm256_add_epi16(scaled, div255(_mm256_mullo_epi16(dst, inv), half));
}

// Up to three pixels into the low lanes, the others 0.
TAVRINEL_AVX2 __m128i load_few(const std::uint8_t* p, std::size_t m) {
    __m128i v = _mm_setzero_si128();
    if (m & 2) v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    if (m & 1) {
        std::int32_t last;
        std::memcpy(&last, p + 4 * (m & 2), 4);
        v = (m & 2) ? _mm_insert_epi32(v, last, 2) : _mm_cvtsi32_si128(last);
    }
    return v;
}

TAVRINEL_AVX2 void store_few(std::uint8_t* p, std::size_t m, __m128i v) {
    if (m & 2) _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    if (m & 1) {
        const std::int32_t last = (m & 2) ? _mm_extract_epi32(v, 2) : _mm_cvtsi128_si32(v);
        std::memcpy(p + 4 * (m & 2), &last, 4);
    }
}

// The first n < 8 pixels at p, each loaded by itself or in pairs and fours:
// a masked or wider load would wait for stores still pending to the pixels
// beside them, which were most likely written a moment ago.
TAVRINEL_AVX2 __m256i load_part(const std::uint8_t* p, std::size_t n) {
    if (n < 4) return _mm256_zextsi128_si256(load_few(p, n));
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), load_few(p + 16, n - 4), 1);
}

TAVRINEL_AVX2 void store_part(std::uint8_t* p, std::size_t n, __m256i v) {
    if (n < 4) return store_few(p, n, _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    store_few(p + 16, n - 4, _mm256_extracti128_si256(v, 1));
}

}  // namespace

__attribute__((target("avx2"))) void over_coverage_avx2(std::uint8_t* d, const std::uint8_t* coverage,
                                                        std::size_t count, const Rgba& s) {
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i all = _mm256_set1_epi16(255);
    const __m256i src = _mm256_setr_epi16(s[0], s[1], s[2], s[3], s[0], s[1], s[2], s[3], s[0], s[1], s[2], s[3], s[0],
                                          s[1], s[2], s[3]);
    // Each pixel's alpha lane (bytes 6 and 7 of its eight) into all four.
    const __m256i alpha_lanes = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6,
                                                 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    // A coverage byte into the four 16-bit lanes of its pixel.
    const __m256i spread = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1, 2, -1, 2, -1, 2, -1,
                                            2, -1, 3, -1, 3, -1, 3, -1, 3, -1);
    const bool opaque = s[3] == 255;
    std::uint32_t packed_colour;
    std::memcpy(&packed_colour, s.data(), 4);
    const __m256i whole = _mm256_set1_epi32(static_cast<int>(packed_colour));
    for (std::size_t i = 0; i < count; i += 8) {
        const std::size_t n = count - i < 8 ? count - i : 8;
        std::uint8_t* p = d + 4 * i;
        std::uint64_t cov8 = 0;
        if (n == 8)
            std::memcpy(&cov8, coverage + i, 8);
        else
            for (std::size_t k = 0; k < n; ++k) cov8 |= std::uint64_t{coverage[i + k]} << (8 * k);
        if (cov8 == 0) continue;
        if (opaque && cov8 == ~std::uint64_t{0}) {
            // Eight whole pixels of an opaque colour are the colour.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), whole);
            continue;
        }
        __m256i bytes;
        if (n == 8) {
            bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        } else {
            bytes = load_part(p, n);
        }
        // Coverage of pixels 0-3 and 4-7, each spread over its pixel's lanes.
        const __m128i c = _mm_cvtsi64_si128(static_cast<long long>(cov8));
        const __m256i c_lo = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(c), spread);
        const __m256i c_hi = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_srli_si128(c, 4)), spread);
        const __m256i lo =
            over_covered(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes)), c_lo, src, half, alpha_lanes, all);
        const __m256i hi =
            over_covered(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1)), c_hi, src, half, alpha_lanes, all);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
        if (n == 8) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), packed);
        } else {
            store_part(p, n, packed);
        }
    }
}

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

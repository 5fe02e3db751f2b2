// Eight or sixteen pixels a step in 32-bit lanes: the portable rows' sums
// exactly.
#if defined(__x86_64__)
#include <immintrin.h>

#include <cstring>

#include "tavrinel-image/colour.h"

// Turns on AVX2 for one function at a time, so a caller must know that the CPU has AVX2 before it
// enters one of these rows.
#define TAVRINEL_COLOUR_TARGET __attribute__((target("avx2")))

namespace tavrinel_image::jpeg::colour {

namespace {

// Reads exactly eight bytes at any alignment; callers keep p + 8 within the row.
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
    // Each offset is the sum of its factors times 128, less 32768: it centres the chroma and adds
    // the rounding half in one subtraction. For red, 91881 · 128 − 32768 = 11728000, so cr = 128
    // leaves 32768 >> 16 = 0 and red equals y.
    const __m256i k_r = _mm256_set1_epi32(91881), o_r = _mm256_set1_epi32(11728000);
    const __m256i k_gb = _mm256_set1_epi32(22554), k_gr = _mm256_set1_epi32(46802), o_g = _mm256_set1_epi32(8844800);
    const __m256i k_b = _mm256_set1_epi32(116130), o_b = _mm256_set1_epi32(14831872);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    std::uint64_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i l = widen(y + x), b = widen(cb + x), r = widen(cr + x);
        const __m256i red =
            clamp(_mm256_add_epi32(l, _mm256_srai_epi32(_mm256_sub_epi32(_mm256_mullo_epi32(k_r, r), o_r), 16)));
        // Subtracted after the shift, as in ycc_to_rgb: the arithmetic shift rounds down, so
        // adding a negated sum would round differently and break equality with the portable row.
        const __m256i green = clamp(_mm256_sub_epi32(
            l, _mm256_srai_epi32(
                   _mm256_sub_epi32(_mm256_add_epi32(_mm256_mullo_epi32(k_gb, b), _mm256_mullo_epi32(k_gr, r)), o_g),
                   16)));
        const __m256i blue =
            clamp(_mm256_add_epi32(l, _mm256_srai_epi32(_mm256_sub_epi32(_mm256_mullo_epi32(k_b, b), o_b), 16)));
        // Clamped lanes hold 0 to 255, so the shifted channels can't overlap; in little-endian
        // memory they lie as R, G, B, A.
        const __m256i px = _mm256_or_si256(_mm256_or_si256(red, _mm256_slli_epi32(green, 8)),
                                           _mm256_or_si256(_mm256_slli_epi32(blue, 16), alpha));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rgba + 4 * x), px);
    }
    ycc_row_portable(y + x, cb + x, cr + x, n - x, rgba + 4 * x);
}

TAVRINEL_COLOUR_TARGET void mix_rows_avx2(const std::uint8_t* r0, const std::uint8_t* r1, std::int32_t fy,
                                          std::uint64_t n, std::int32_t* out) {
    // Samples and weights as 16-bit pairs: madd forms both products and their sum.
    const __m256i weights = _mm256_set1_epi32(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(fy) << 16 | static_cast<std::uint32_t>(256 - fy)));
    std::uint64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + i)));
        const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + i)));
        // Each pair has a's sample low and b's high, matching 256 − fy and fy in weights: 200 and
        // 100 at fy = 64 give 200 · 192 + 100 · 64 = 44800. Unpacking works within 128-bit halves,
        // so lo has sums 0–3 and 8–11, hi 4–7 and 12–15; the permutes below restore the order.
        const __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), weights);
        const __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), weights);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    mix_rows_portable(r0 + i, r1 + i, fy, n - i, out + i);
}

TAVRINEL_COLOUR_TARGET void double_row_avx2(const std::int32_t* m, std::uint64_t n, std::uint8_t* out) {
    const __m256i half = _mm256_set1_epi32(512);
    std::uint64_t j = 0;
    // Sixteen outputs from m[j − 1] … m[j + 8].
    for (; 2 * j + 16 <= n; j += 8) {
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + j - 1));
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + j));
        const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + j + 1));
        const __m256i three = _mm256_add_epi32(at, _mm256_add_epi32(at, at));
        // Ten bits go: eight from the row weights, two from the 1 : 3 mix. With m at most 255 ·
        // 256 = 65280, the sum is at most 261632 and gives 255, so the packs below don't saturate.
        const __m256i even = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(before, three), half), 10);
        const __m256i odd = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(after, three), half), 10);
        // Lanes hold (e0 o0 e1 o1 | e4 o4 e5 o5) and (e2 o2 e3 o3 | e6 o6 e7 o7).
        const __m256i words = _mm256_packs_epi32(_mm256_unpacklo_epi32(even, odd), _mm256_unpackhi_epi32(even, odd));
        // Packing words with itself doubles each half's eight bytes; 0x08 gathers quarters 0 and 2
        // into the low 16 bytes.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j), _mm256_castsi256_si128(bytes));
    }
    // The tail starts at m + j, so its m[−1] is the real left neighbour m[j − 1].
    double_row_portable(m + j, n - 2 * j, out + 2 * j);
}

}  // namespace tavrinel_image::jpeg::colour
#endif

/*
 * Computes the Argon2 compression of two 1024-byte blocks, held as 32 vectors of four 64-bit
 * words. fill_block() XORs the inputs, applies the permutation to the eight rows with row(), then
 * to the eight column groups with two calls of four_columns(), and XORs the starting value back
 * in. Both steps rest on g(), which runs four independent mixings at once, one in each lane.
 */
#include "tavrinel-cipher/hw/argon2_avx2.h"

#include <immintrin.h>

#define TAVRINEL_AVX2_TARGET __attribute__((target("avx2")))

namespace tavrinel_cipher::argon2_avx2 {

namespace {

TAVRINEL_AVX2_TARGET inline __m256i rotr32(__m256i x) {
    return _mm256_shuffle_epi32(x, _MM_SHUFFLE(2, 3, 0, 1));
}
TAVRINEL_AVX2_TARGET inline __m256i rotr24(__m256i x) {
    // Rotating by whole bytes is a single shuffle: each result byte i comes from byte i + 3 of the
    // same word, wrapping at 8.
    const __m256i m = _mm256_setr_epi8(3, 4, 5, 6, 7, 0, 1, 2, 11, 12, 13, 14, 15, 8, 9, 10, 3, 4, 5, 6, 7, 0, 1, 2, 11,
                                       12, 13, 14, 15, 8, 9, 10);
    return _mm256_shuffle_epi8(x, m);
}
TAVRINEL_AVX2_TARGET inline __m256i rotr16(__m256i x) {
    const __m256i m = _mm256_setr_epi8(2, 3, 4, 5, 6, 7, 0, 1, 10, 11, 12, 13, 14, 15, 8, 9, 2, 3, 4, 5, 6, 7, 0, 1, 10,
                                       11, 12, 13, 14, 15, 8, 9);
    return _mm256_shuffle_epi8(x, m);
}
TAVRINEL_AVX2_TARGET inline __m256i rotr63(__m256i x) {
    // A right rotation by 63 is a left rotation by 1: x + x shifts left, and x >> 63 brings the
    // top bit round to the bottom.
    return _mm256_xor_si256(_mm256_srli_epi64(x, 63), _mm256_add_epi64(x, x));
}

// a + b + 2 * lo32(a) * lo32(b)
TAVRINEL_AVX2_TARGET inline __m256i blamka(__m256i a, __m256i b) {
    // The multiply reads only the low 32 bits of each lane, so no masking is needed.
    __m256i p = _mm256_mul_epu32(a, b);
    return _mm256_add_epi64(_mm256_add_epi64(a, b), _mm256_add_epi64(p, p));
}

TAVRINEL_AVX2_TARGET inline void g(__m256i& a, __m256i& b, __m256i& c, __m256i& d) {
    a = blamka(a, b);
    d = rotr32(_mm256_xor_si256(d, a));
    c = blamka(c, d);
    b = rotr24(_mm256_xor_si256(b, c));
    a = blamka(a, b);
    d = rotr16(_mm256_xor_si256(d, a));
    c = blamka(c, d);
    b = rotr63(_mm256_xor_si256(b, c));
}

// P over one row of 16 consecutive words: columns in the lanes, then the
// diagonals after rotating b, c and d.
TAVRINEL_AVX2_TARGET inline void row(__m256i* v) {
    __m256i a = v[0], b = v[1], c = v[2], d = v[3];
    g(a, b, c, d);
    // Lane i of b now holds word i + 1 of its group, so lane 0 mixes words 0, 5, 10 and 15. The
    // second set of permutes undoes this.
    b = _mm256_permute4x64_epi64(b, _MM_SHUFFLE(0, 3, 2, 1));
    c = _mm256_permute4x64_epi64(c, _MM_SHUFFLE(1, 0, 3, 2));
    d = _mm256_permute4x64_epi64(d, _MM_SHUFFLE(2, 1, 0, 3));
    g(a, b, c, d);
    b = _mm256_permute4x64_epi64(b, _MM_SHUFFLE(2, 1, 0, 3));
    c = _mm256_permute4x64_epi64(c, _MM_SHUFFLE(1, 0, 3, 2));
    d = _mm256_permute4x64_epi64(d, _MM_SHUFFLE(0, 3, 2, 1));
    v[0] = a, v[1] = b, v[2] = c, v[3] = d;
}

// P over four column groups at once. Column group i takes words 2i and
// 2i+1 of every row; unpacking the low and high words of two registers puts
// four groups side by side in the lanes, so P runs without shuffles.
TAVRINEL_AVX2_TARGET inline void four_columns(__m256i* r, int half) {
    __m256i x[16];
    for (int k = 0; k < 8; ++k) {
        // Row k occupies r[4k] to r[4k + 3]; half 0 takes its words 0..7 and half 1 its words
        // 8..15.
        __m256i lo = r[4 * k + 2 * half], hi = r[4 * k + 2 * half + 1];
        // With lo = 0 1 2 3 and hi = 4 5 6 7 the results are 0 4 2 6 and 1 5 3 7. The lanes then
        // stand for groups 0, 2, 1, 3, an order that does no harm because the same unpacking
        // restores it below.
        x[2 * k] = _mm256_unpacklo_epi64(lo, hi);
        x[2 * k + 1] = _mm256_unpackhi_epi64(lo, hi);
    }
    g(x[0], x[4], x[8], x[12]);
    g(x[1], x[5], x[9], x[13]);
    g(x[2], x[6], x[10], x[14]);
    g(x[3], x[7], x[11], x[15]);
    // The diagonals need only a different choice of registers, as each word has its own.
    g(x[0], x[5], x[10], x[15]);
    g(x[1], x[6], x[11], x[12]);
    g(x[2], x[7], x[8], x[13]);
    g(x[3], x[4], x[9], x[14]);
    for (int k = 0; k < 8; ++k) {
        r[4 * k + 2 * half] = _mm256_unpacklo_epi64(x[2 * k], x[2 * k + 1]);
        r[4 * k + 2 * half + 1] = _mm256_unpackhi_epi64(x[2 * k], x[2 * k + 1]);
    }
}

}  // namespace

TAVRINEL_AVX2_TARGET void fill_block(const std::uint64_t* prev, const std::uint64_t* ref, std::uint64_t* next,
                                     bool with_xor) {
    __m256i r[32], keep[32];
    auto* p = reinterpret_cast<const __m256i*>(prev);
    auto* q = reinterpret_cast<const __m256i*>(ref);
    auto* n = reinterpret_cast<__m256i*>(next);
    for (int i = 0; i < 32; ++i) {
        r[i] = _mm256_xor_si256(_mm256_loadu_si256(p + i), _mm256_loadu_si256(q + i));
        // The old content of next must be read here, before the final loop overwrites it. No store
        // happens until every input is loaded, so next may be the same block as prev or ref.
        keep[i] = with_xor ? _mm256_xor_si256(r[i], _mm256_loadu_si256(n + i)) : r[i];
    }
    for (int k = 0; k < 8; ++k) row(r + 4 * k);
    four_columns(r, 0);
    four_columns(r, 1);
    for (int i = 0; i < 32; ++i) _mm256_storeu_si256(n + i, _mm256_xor_si256(r[i], keep[i]));
}

}  // namespace tavrinel_cipher::argon2_avx2

#include "tavrinel-cipher/hw/sha512_avx2.h"

#include <immintrin.h>

#include "tavrinel-base/cpu.h"

#define TAVRINEL_SHA512_TARGET __attribute__((target("avx2,bmi2")))

namespace tavrinel_cipher::sha512_avx2 {

bool available() {
    auto f = tavrinel_base::cpu::features();
    return f.avx2 && f.bmi2;
}

namespace {

alignas(32) constexpr std::uint64_t k512[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};

// No 64-bit vector rotate before AVX-512: two shifts and an or.
template <int n>
TAVRINEL_SHA512_TARGET inline __m256i rotr(__m256i x) {
    return _mm256_or_si256(_mm256_srli_epi64(x, n), _mm256_slli_epi64(x, 64 - n));
}

template <int n>
TAVRINEL_SHA512_TARGET inline __m128i rotr(__m128i x) {
    return _mm_or_si128(_mm_srli_epi64(x, n), _mm_slli_epi64(x, 64 - n));
}

TAVRINEL_SHA512_TARGET inline __m256i small_sigma0(__m256i x) {
    const __m256i by8 = _mm256_setr_epi8(1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 8, 1, 2, 3, 4, 5, 6, 7, 0,
                                         9, 10, 11, 12, 13, 14, 15, 8);
    return _mm256_xor_si256(_mm256_xor_si256(rotr<1>(x), _mm256_shuffle_epi8(x, by8)), _mm256_srli_epi64(x, 7));
}

TAVRINEL_SHA512_TARGET inline __m128i small_sigma1(__m128i x) {
    return _mm_xor_si128(_mm_xor_si128(rotr<19>(x), rotr<61>(x)), _mm_srli_epi64(x, 6));
}

// Words i+1 .. i+4 of the eight held in lo (i .. i+3) and hi (i+4 .. i+7).
TAVRINEL_SHA512_TARGET inline __m256i shift_one(__m256i lo, __m256i hi) {
    return _mm256_alignr_epi8(_mm256_permute2x128_si256(lo, hi, 0x21), lo, 8);
}

// w[0..3] holds words t-16 .. t-1 four at a time; returns words t .. t+3.
// Only the last two depend on the first two, through sigma1.
TAVRINEL_SHA512_TARGET inline __m256i next_four(__m256i w0, __m256i w1, __m256i w2, __m256i w3) {
    __m256i base = _mm256_add_epi64(_mm256_add_epi64(w0, small_sigma0(shift_one(w0, w1))), shift_one(w2, w3));
    __m128i lo = _mm_add_epi64(_mm256_castsi256_si128(base), small_sigma1(_mm256_extracti128_si256(w3, 1)));
    __m128i hi = _mm_add_epi64(_mm256_extracti128_si256(base, 1), small_sigma1(lo));
    return _mm256_set_m128i(hi, lo);
}

TAVRINEL_SHA512_TARGET inline std::uint64_t ror(std::uint64_t x, int n) {
    return (x >> n) | (x << (64 - n));
}

TAVRINEL_SHA512_TARGET __attribute__((always_inline)) inline void round(std::uint64_t a, std::uint64_t b,
                                                                        std::uint64_t c, std::uint64_t& d,
                                                                        std::uint64_t e, std::uint64_t f,
                                                                        std::uint64_t g, std::uint64_t& h,
                                                                        std::uint64_t wk) {
    std::uint64_t t1 = h + wk + (g ^ (e & (f ^ g))) + (ror(e, 14) ^ ror(e, 18) ^ ror(e, 41));
    d += t1;
    h = t1 + (ror(a, 28) ^ ror(a, 34) ^ ror(a, 39)) + (((a ^ b) & (b ^ c)) ^ b);
}

TAVRINEL_SHA512_TARGET __attribute__((always_inline)) inline void eight_rounds(std::uint64_t s[8],
                                                                               const std::uint64_t* wk) {
    round(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], wk[0]);
    round(s[7], s[0], s[1], s[2], s[3], s[4], s[5], s[6], wk[1]);
    round(s[6], s[7], s[0], s[1], s[2], s[3], s[4], s[5], wk[2]);
    round(s[5], s[6], s[7], s[0], s[1], s[2], s[3], s[4], wk[3]);
    round(s[4], s[5], s[6], s[7], s[0], s[1], s[2], s[3], wk[4]);
    round(s[3], s[4], s[5], s[6], s[7], s[0], s[1], s[2], wk[5]);
    round(s[2], s[3], s[4], s[5], s[6], s[7], s[0], s[1], wk[6]);
    round(s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[0], wk[7]);
}

// Words 4g .. 4g+3 of the block, and their sums with the round constants.
TAVRINEL_SHA512_TARGET inline __m256i load(const std::uint8_t* block, __m256i* wk, int g) {
    const __m256i big_endian = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2,
                                                1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    __m256i w = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * g)), big_endian);
    _mm256_store_si256(wk + g, _mm256_add_epi64(w, _mm256_load_si256(reinterpret_cast<const __m256i*>(k512) + g)));
    return w;
}

}  // namespace

TAVRINEL_SHA512_TARGET void blocks(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t count) {
    const auto* k = reinterpret_cast<const __m256i*>(k512);
    for (; count > 0; --count, blocks += 128) {
        alignas(32) std::uint64_t wk[80];
        auto* out = reinterpret_cast<__m256i*>(wk);
        __m256i w0 = load(blocks, out, 0), w1 = load(blocks, out, 1), w2 = load(blocks, out, 2),
                w3 = load(blocks, out, 3);
        std::uint64_t s[8];
        for (int i = 0; i < 8; ++i) s[i] = state[i];
            // The schedule runs sixteen words ahead of the rounds, so the vector
            // and scalar units work side by side.
#pragma GCC unroll 4
        for (int g = 4; g < 20; g += 4) {
            w0 = next_four(w0, w1, w2, w3);
            _mm256_store_si256(out + g, _mm256_add_epi64(w0, _mm256_load_si256(k + g)));
            w1 = next_four(w1, w2, w3, w0);
            _mm256_store_si256(out + g + 1, _mm256_add_epi64(w1, _mm256_load_si256(k + g + 1)));
            // Rounds read their words back from memory: moving them out of
            // the vector registers costs more than a load.
            asm("" : : "r"(wk) : "memory");
            eight_rounds(s, wk + 4 * (g - 4));
            w2 = next_four(w2, w3, w0, w1);
            _mm256_store_si256(out + g + 2, _mm256_add_epi64(w2, _mm256_load_si256(k + g + 2)));
            w3 = next_four(w3, w0, w1, w2);
            _mm256_store_si256(out + g + 3, _mm256_add_epi64(w3, _mm256_load_si256(k + g + 3)));
            asm("" : : "r"(wk) : "memory");
            eight_rounds(s, wk + 4 * (g - 4) + 8);
        }
        eight_rounds(s, wk + 64);
        eight_rounds(s, wk + 72);
        for (int i = 0; i < 8; ++i) state[i] += s[i];
    }
}

}  // namespace tavrinel_cipher::sha512_avx2

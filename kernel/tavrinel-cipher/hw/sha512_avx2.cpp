/*
 * Runs the SHA-512 block function with the message schedule in AVX2 registers and the rounds in
 * general registers. For each block, load() prepares the first 16 words, next_four() extends them
 * four at a time, and eight_rounds() consumes the sums with the round constants through the array
 * wk. The caller must have checked available().
 */
#include "tavrinel-cipher/hw/sha512_avx2.h"

#include <immintrin.h>

#include "tavrinel-base/cpu.h"
#include "tavrinel-cipher/hashes/sha512_constants.h"

// Helpers need the same target as blocks(), since a compiler will not inline a function that
// requires instructions its caller lacks.
#define TAVRINEL_SHA512_TARGET __attribute__((target("avx2,bmi2")))

namespace tavrinel_cipher::sha512_avx2 {

bool available() {
    auto f = tavrinel_base::cpu::features();
    // Both are required because the compiler may emit BMI2 instructions, such as its rotates,
    // anywhere in the marked functions.
    return f.avx2 && f.bmi2;
}

namespace {

using sha512::round_constants;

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
    // The rotation by 8 moves whole bytes, so one shuffle replaces two shifts and an or.
    const __m256i by8 = _mm256_setr_epi8(1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 8, 1, 2, 3, 4, 5, 6, 7, 0,
                                         9, 10, 11, 12, 13, 14, 15, 8);
    return _mm256_xor_si256(_mm256_xor_si256(rotr<1>(x), _mm256_shuffle_epi8(x, by8)), _mm256_srli_epi64(x, 7));
}

TAVRINEL_SHA512_TARGET inline __m128i small_sigma1(__m128i x) {
    return _mm_xor_si128(_mm_xor_si128(rotr<19>(x), rotr<61>(x)), _mm_srli_epi64(x, 6));
}

// Words i+1 .. i+4 of the eight held in lo (i .. i+3) and hi (i+4 .. i+7).
TAVRINEL_SHA512_TARGET inline __m256i shift_one(__m256i lo, __m256i hi) {
    // The permute joins the upper half of lo with the lower half of hi, giving i+2 .. i+5. The
    // byte align works within 128-bit halves, and with that operand it yields i+1, i+2 in the
    // lower half and i+3, i+4 in the upper.
    return _mm256_alignr_epi8(_mm256_permute2x128_si256(lo, hi, 0x21), lo, 8);
}

// w[0..3] holds words t-16 .. t-1 four at a time; returns words t .. t+3.
// Only the last two depend on the first two, through sigma1.
TAVRINEL_SHA512_TARGET inline __m256i next_four(__m256i w0, __m256i w1, __m256i w2, __m256i w3) {
    // These three terms, words t-16, sigma0 of t-15 and t-7 onwards, are all known already for the
    // four new words.
    __m256i base = _mm256_add_epi64(_mm256_add_epi64(w0, small_sigma0(shift_one(w0, w1))), shift_one(w2, w3));
    // The upper half of w3 holds words t-2 and t-1, which feed words t and t+1; those two in turn
    // feed t+2 and t+3.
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
    // Only d and h change: d becomes the new e, and h becomes the new a.
    std::uint64_t t1 = h + wk + (g ^ (e & (f ^ g))) + (ror(e, 14) ^ ror(e, 18) ^ ror(e, 41));
    d += t1;
    // This is the bitwise majority: b stands unless it differs from both a and c. For bits 1, 0, 1
    // it gives (1 & 1) ^ 0 = 1.
    h = t1 + (ror(a, 28) ^ ror(a, 34) ^ ror(a, 39)) + (((a ^ b) & (b ^ c)) ^ b);
}

TAVRINEL_SHA512_TARGET __attribute__((always_inline)) inline void eight_rounds(std::uint64_t s[8],
                                                                               const std::uint64_t* wk) {
    // The arguments rotate instead of the values. After the first round the new a is in s[7],
    // which the second call passes first; after eight rounds each variable is back in its own
    // slot.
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
    // The message words are big-endian, so the bytes of each 64-bit lane are reversed.
    const __m256i big_endian = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2,
                                                1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    __m256i w = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * g)), big_endian);
    _mm256_store_si256(wk + g,
                       _mm256_add_epi64(w, _mm256_load_si256(reinterpret_cast<const __m256i*>(round_constants) + g)));
    return w;
}

}  // namespace

// Folds count blocks of 128 bytes into state in order. The blocks need no alignment, and a count
// of zero leaves state unchanged.
TAVRINEL_SHA512_TARGET void blocks(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t count) {
    const auto* k = reinterpret_cast<const __m256i*>(round_constants);
    for (; count > 0; --count, blocks += 128) {
        // Aligned stores write this array, so it must start on a 32-byte boundary.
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
            // The four registers act as a ring: each call replaces the oldest words, so the
            // argument order turns by one every time. At g = 4 the pass makes words 16..31 while
            // rounds 0..15 run.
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
        // Schedule words end at 79 with the loop, leaving rounds 64..79 to run here.
        eight_rounds(s, wk + 64);
        eight_rounds(s, wk + 72);
        // The working copy is added to the state only after all 80 rounds, so the next block
        // starts from the updated chaining value.
        for (int i = 0; i < 8; ++i) state[i] += s[i];
    }
}

}  // namespace tavrinel_cipher::sha512_avx2

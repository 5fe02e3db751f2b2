/*
 * Runs SHA-1 and SHA-256 compression over whole 64-byte blocks with the x86 SHA instructions,
 * updating the caller's state words in place. Both functions follow one path: the state lanes are
 * rearranged into the order the instructions expect, each block is byte-swapped into a ring of
 * four message vectors, groups of four rounds run while the ring is extended, and the block's
 * starting state is added back. The lanes return to plain order after the last block. Padding and
 * length encoding are left to the caller.
 */
#include "tavrinel-cipher/hw/sha_hw.h"

#include <immintrin.h>

#include "tavrinel-base/cpu.h"
#include "tavrinel-cipher/platform.h"

namespace tavrinel_cipher::sha_hw {

// Turns the instruction sets on for one function at a time. A new function here that uses these
// intrinsics needs it too, or the compiler rejects the call.
#define TAVRINEL_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

bool available() {
    return tavrinel_base::cpu::features().sha;
}

namespace {

// _mm_load_si128 in the round loop needs the 16-byte alignment and faults without it. Group g
// reads entries 4g to 4g + 3.
alignas(16) constexpr std::uint32_t k256[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

TAVRINEL_SHA_TARGET inline __m128i load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

}  // namespace

TAVRINEL_SHA_TARGET void sha256_blocks(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count) {
    // Reverses the bytes inside each 32-bit lane but keeps the lane order, so the first message
    // word stays in the lowest lane.
    const __m128i big_endian = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // The instructions hold the state as ABEF and CDGH.
    __m128i cdab = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
    __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
    // Naming lanes from high to low, this joins AB from cdab to EF from efgh; the blend after it
    // takes the remaining halves, CD and GH.
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abef_saved = abef, cdgh_saved = cdgh;
        __m128i w[4];
        for (int g = 0; g < 4; ++g) w[g] = _mm_shuffle_epi8(load(blocks + 16 * g), big_endian);
        for (int g = 0; g < 16; ++g) {
            // Groups 0 to 3 use the block's own words; from group 4 on, the oldest vector is
            // overwritten. For g = 5 that is w[1], holding words 4-7, which becomes words 20-23.
            if (g >= 4) {
                // w[g & 3] holds the words four groups back.
                __m128i next = _mm_sha256msg1_epu32(w[g & 3], w[(g + 1) & 3]);
                // Adds the words seven places back, which straddle two vectors: for words 16-19
                // the 4-byte shift picks words 9-12. The sum must be complete before msg2, which
                // derives its upper two words from its lower two.
                next = _mm_add_epi32(next, _mm_alignr_epi8(w[(g + 3) & 3], w[(g + 2) & 3], 4));
                w[g & 3] = _mm_sha256msg2_epu32(next, w[(g + 3) & 3]);
            }
            __m128i wk = _mm_add_epi32(w[g & 3], _mm_load_si128(reinterpret_cast<const __m128i*>(k256 + 4 * g)));
            // Each instruction does two rounds with the low two lanes of wk. After two rounds the
            // old ABEF serves as CDGH, so the variables swap roles; the second call, with 0x0E
            // moving the upper words down, swaps them back.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wk, 0x0E));
        }
        abef = _mm_add_epi32(abef, abef_saved);
        cdgh = _mm_add_epi32(cdgh, cdgh_saved);
    }
    __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

TAVRINEL_SHA_TARGET void sha1_blocks(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t count) {
    // Reverses all sixteen bytes, unlike the SHA-256 mask, so the first word lands in the highest
    // lane, where the SHA-1 instructions expect it.
    const __m128i big_endian = _mm_set_epi64x(0x0001020304050607ULL, 0x08090a0b0c0d0e0fULL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    __m128i e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abcd_saved = abcd, e_saved = e;
        __m128i w[4];
        for (int g = 0; g < 4; ++g) w[g] = _mm_shuffle_epi8(load(blocks + 16 * g), big_endian);
        // Group 0 adds E itself. Later groups use sha1nexte, which derives E by rotating the A of
        // four rounds earlier.
        __m128i e_next = _mm_add_epi32(e, w[0]);
        __m128i before = abcd;
        // Twenty groups of four rounds; the round function changes every five groups.
#define TAVRINEL_SHA1_GROUP(g, f)                                                      \
    do {                                                                               \
        before = abcd;                                                                 \
        abcd = _mm_sha1rnds4_epu32(abcd, e_next, f);                                   \
        if ((g) < 19) {                                                                \
            if ((g) >= 3) {                                                            \
                __m128i next = _mm_sha1msg1_epu32(w[((g) + 1) & 3], w[((g) + 2) & 3]); \
                next = _mm_xor_si128(next, w[((g) + 3) & 3]);                          \
                w[((g) + 1) & 3] = _mm_sha1msg2_epu32(next, w[(g)&3]);                 \
            }                                                                          \
            e_next = _mm_sha1nexte_epu32(before, w[((g) + 1) & 3]);                    \
        }                                                                              \
    } while (0)
        // The round function is an immediate operand, so the groups are written out with literals.
        // From group 3 on, each group also prepares the four words of the next one; group 19 has
        // no successor and leaves `before` ready for the final E.
        TAVRINEL_SHA1_GROUP(0, 0);
        TAVRINEL_SHA1_GROUP(1, 0);
        TAVRINEL_SHA1_GROUP(2, 0);
        TAVRINEL_SHA1_GROUP(3, 0);
        TAVRINEL_SHA1_GROUP(4, 0);
        TAVRINEL_SHA1_GROUP(5, 1);
        TAVRINEL_SHA1_GROUP(6, 1);
        TAVRINEL_SHA1_GROUP(7, 1);
        TAVRINEL_SHA1_GROUP(8, 1);
        TAVRINEL_SHA1_GROUP(9, 1);
        TAVRINEL_SHA1_GROUP(10, 2);
        TAVRINEL_SHA1_GROUP(11, 2);
        TAVRINEL_SHA1_GROUP(12, 2);
        TAVRINEL_SHA1_GROUP(13, 2);
        TAVRINEL_SHA1_GROUP(14, 2);
        TAVRINEL_SHA1_GROUP(15, 3);
        TAVRINEL_SHA1_GROUP(16, 3);
        TAVRINEL_SHA1_GROUP(17, 3);
        TAVRINEL_SHA1_GROUP(18, 3);
        TAVRINEL_SHA1_GROUP(19, 3);
#undef TAVRINEL_SHA1_GROUP
        // The A from ahead of group 19, rotated, is the final E; the same instruction adds the
        // block's starting E.
        e = _mm_sha1nexte_epu32(before, e_saved);
        abcd = _mm_add_epi32(abcd, abcd_saved);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e, 3));
}

}  // namespace tavrinel_cipher::sha_hw

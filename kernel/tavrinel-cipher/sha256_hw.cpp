/*
 * Runs the SHA-256 compression over whole blocks, four rounds at a time. The chaining words are
 * rearranged once into the lane order the instructions want, pass through sixteen groups per
 * block, and are put back at the end. The vectors of w form a ring in which a group spends its own
 * message words while helping to build later ones, so the groups must run in order.
 */
#include "tavrinel-cipher/sha256_hw.h"

#include <immintrin.h>

#include <utility>

namespace tavrinel_cipher::sha256::hw {

namespace {

#define TAVRINEL_SHA_TARGET __attribute__((target("sha,sse4.1")))

TAVRINEL_SHA_TARGET inline __m128i load_message(const std::uint8_t* p) {
    // Reverses the bytes within each 32-bit lane, since SHA-256 reads words big-endian: 61 62 63
    // 80 becomes 0x61626380.
    const __m128i big_endian = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), big_endian);
}

// Four rounds of group g (0 to 15), with the message schedule for later
// groups computed alongside: w[g % 4] holds this group's words.
template <int g>
TAVRINEL_SHA_TARGET inline void group(__m128i& abef, __m128i& cdgh, __m128i (&w)[4], const std::uint32_t* k) {
    __m128i msg = _mm_add_epi32(w[g % 4], _mm_loadu_si128(reinterpret_cast<const __m128i*>(k + 4 * g)));
    // After two rounds the new ABEF sits in cdgh and the old abef serves as CDGH; the second call
    // swaps the roles back.
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, msg);
    if constexpr (g >= 3 && g <= 14) {
        // The words seven places back: in group 3, W9 to W12 for the new W16 to W19. This must
        // read w[(g + 3) % 4] before the msg1 step below overwrites it.
        __m128i carried = _mm_alignr_epi8(w[g % 4], w[(g + 3) % 4], 4);
        w[(g + 1) % 4] = _mm_sha256msg2_epu32(_mm_add_epi32(w[(g + 1) % 4], carried), w[g % 4]);
    }
    abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(msg, 0x0E));
    if constexpr (g >= 1 && g <= 12) w[(g + 3) % 4] = _mm_sha256msg1_epu32(w[(g + 3) % 4], w[g % 4]);
}

template <int... g>
TAVRINEL_SHA_TARGET inline void all_groups(__m128i& abef, __m128i& cdgh, __m128i (&w)[4], const std::uint32_t* k,
                                           std::integer_sequence<int, g...>) {
    (group<g>(abef, cdgh, w, k), ...);
}

}  // namespace

TAVRINEL_SHA_TARGET void compress_blocks(ChainingWords& state, const std::uint8_t* blocks, std::size_t count,
                                         const std::uint32_t* k) {
    // The instructions keep the state as the word pairs ABEF and CDGH.
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data()));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data() + 4));
    // Vector names list the lanes from highest to lowest, so dcba has a in lane 0.
    __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count > 0; --count, blocks += Sha256::block_size) {
        __m128i abef_start = abef, cdgh_start = cdgh;
        __m128i w[4] = {load_message(blocks), load_message(blocks + 16), load_message(blocks + 32),
                        load_message(blocks + 48)};
        all_groups(abef, cdgh, w, k, std::make_integer_sequence<int, 16>{});
        // The state from before the block is added back; with count = 0 the state is stored
        // unchanged.
        abef = _mm_add_epi32(abef, abef_start);
        cdgh = _mm_add_epi32(cdgh, cdgh_start);
    }
    __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data()), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data() + 4), _mm_alignr_epi8(dchg, feba, 8));
}

#undef TAVRINEL_SHA_TARGET

}  // namespace tavrinel_cipher::sha256::hw

// x86 fast path of the compressor's candidate scan, four fingerprints per
// step. Chosen once at start-up when the processor has AVX2.
#include "tavrinel-archive/deflate.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>
#include <algorithm>
#include <bit>

namespace tavrinel_archive::deflate::detail {

namespace {

// Lanes as a mask of four bits selects them: all ones in each lane whose bit
// is set.
struct LaneMasks {
    alignas(32) uint64_t lanes[16][4];
};

constexpr LaneMasks make_lane_masks() {
    LaneMasks t{};
    for (unsigned bits = 0; bits < 16; ++bits)
        for (unsigned lane = 0; lane < 4; ++lane) t.lanes[bits][lane] = (bits >> lane) & 1 ? ~uint64_t{0} : 0;
    return t;
}

constexpr LaneMasks LANE_MASKS = make_lane_masks();

__attribute__((target("avx2"), always_inline)) inline __m256i lanes_of(unsigned bits) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(LANE_MASKS.lanes[bits]));
}

}  // namespace

__attribute__((target("avx2"))) Level best_level_avx2(const uint64_t* prints, Bits128 live, uint64_t want,
                                                      unsigned cap) {
    constexpr int STEPS = 32;
    if (live == 0) return {};
    // AVX2 compares 64-bit lanes as signed only: XORs kept with their top
    // bit flipped compare as signed in their unsigned order.
    constexpr uint64_t TOP_BIT = uint64_t{1} << 63;
    const __m256i w = _mm256_set1_epi64x(static_cast<long long>(want ^ TOP_BIT));
    // What an unreached slot holds: the greatest XOR, flipped.
    const __m256i greatest = _mm256_set1_epi64x(static_cast<long long>(~TOP_BIT));
    const uint64_t halves[2] = {static_cast<uint64_t>(live), static_cast<uint64_t>(live >> 64)};
    alignas(32) uint64_t x[4 * STEPS];
    __m256i least = greatest;
#pragma GCC unroll 32
    for (int i = 0; i < STEPS; ++i) {
        __m256i v = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(prints + 4 * i)), w);
        auto bits = static_cast<unsigned>(halves[i / 16] >> (4 * (i % 16))) & 15;
        v = _mm256_blendv_epi8(greatest, v, lanes_of(bits));
        _mm256_store_si256(reinterpret_cast<__m256i*>(x + 4 * i), v);
        least = _mm256_blendv_epi8(least, v, _mm256_cmpgt_epi64(least, v));
    }
    alignas(32) int64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), least);
    const auto smallest = static_cast<uint64_t>(std::min({lanes[0], lanes[1], lanes[2], lanes[3]})) ^ TOP_BIT;
    const unsigned shared = std::min<unsigned>(std::countl_zero(smallest) / 8, cap);
    const __m256i limit = _mm256_set1_epi64x(static_cast<long long>(agreement_limit(shared) ^ TOP_BIT));
    uint64_t slots[2] = {};
#pragma GCC unroll 32
    for (int i = 0; i < STEPS; ++i) {
        __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(x + 4 * i));
        auto beyond = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(v, limit))));
        slots[i / 16] |= uint64_t{~beyond & 15} << (4 * (i % 16));
    }
    // Unreached slots hold the greatest XOR, which the limit for no shared
    // byte admits.
    return {shared + 1, (Bits128{slots[0]} | Bits128{slots[1]} << 64) & live};
}

}  // namespace tavrinel_archive::deflate::detail

#else

namespace tavrinel_archive::deflate::detail {
Level best_level_avx2(const uint64_t*, Bits128, uint64_t, unsigned) {
    return {};
}
}  // namespace tavrinel_archive::deflate::detail

#endif

// x86 fast path of the compressor's candidate scan with 512-bit vectors,
// eight fingerprints per step. Chosen once at start-up when the processor has
// AVX-512 (F, BW, VL); preferred over the AVX2 path.
#include "tavrinel-archive/deflate.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>
#include <bit>

namespace tavrinel_archive::deflate::detail {

__attribute__((target("avx512f,avx512bw,avx512vl"))) Level best_level_avx512(const uint64_t* prints, Bits128 live,
                                                                             uint64_t want, unsigned cap) {
    constexpr int STEPS = 16;
    if (live == 0) return {};
    const __m512i w = _mm512_set1_epi64(static_cast<long long>(want));
    const __m512i ones = _mm512_set1_epi64(-1);
    const auto low = static_cast<uint64_t>(live), high = static_cast<uint64_t>(live >> 64);
    // XORs with `want`, all ones in the slots no position reaches.
    __m512i x[STEPS];
#pragma GCC unroll 16
    for (int i = 0; i < STEPS; ++i) {
        auto k = static_cast<__mmask8>((i < 8 ? low : high) >> (8 * (i % 8)));
        x[i] = _mm512_mask_xor_epi64(ones, k, _mm512_loadu_si512(prints + 8 * i), w);
    }
    // The least of them, pairwise so the steps do not wait on each other.
    __m512i m[STEPS / 2];
#pragma GCC unroll 8
    for (int i = 0; i < STEPS / 2; ++i) m[i] = _mm512_min_epu64(x[2 * i], x[2 * i + 1]);
#pragma GCC unroll 4
    for (int i = 0; i < STEPS / 4; ++i) m[i] = _mm512_min_epu64(m[2 * i], m[2 * i + 1]);
    const __m512i least = _mm512_min_epu64(_mm512_min_epu64(m[0], m[1]), _mm512_min_epu64(m[2], m[3]));
    const unsigned shared = std::min<unsigned>(std::countl_zero(_mm512_reduce_min_epu64(least)) / 8, cap);
    const __m512i limit = _mm512_set1_epi64(static_cast<long long>(agreement_limit(shared)));
    uint64_t half[2] = {};
#pragma GCC unroll 16
    for (int i = 0; i < STEPS; ++i) half[i / 8] |= uint64_t{_mm512_cmple_epu64_mask(x[i], limit)} << (8 * (i % 8));
    // Unreached slots are all ones, which the limit for no shared byte admits.
    return {shared + 1, (Bits128{half[0]} | Bits128{half[1]} << 64) & live};
}

}  // namespace tavrinel_archive::deflate::detail

#else

namespace tavrinel_archive::deflate::detail {
Level best_level_avx512(const uint64_t*, Bits128, uint64_t, unsigned) {
    return {};
}
}  // namespace tavrinel_archive::deflate::detail

#endif

// x86 fast path of the compressor's candidate scan with 512-bit vectors,
// eight fingerprints per step. Chosen once at start-up when the processor has
// AVX-512 (F, BW, VL, CD); preferred over the AVX2 path.
#include "tavrinel-archive/deflate.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace tavrinel_archive::deflate::detail {

bool has_avx512()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512cd");
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx512cd")))
Level best_level_avx512(const uint64_t* prints, Bits128 live, uint64_t want, unsigned cap)
{
    constexpr int kSteps = 16;
    const __m512i w = _mm512_set1_epi64(static_cast<long long>(want));
    const __m512i ones = _mm512_set1_epi64(-1);
    const __m512i one = _mm512_set1_epi64(1);
    const __m512i bits = _mm512_set1_epi64(64);
    const __m512i limit = _mm512_set1_epi64(cap);
    __m512i counts[kSteps];
    __m512i top = _mm512_setzero_si512();
#pragma GCC unroll 16
    for (int i = 0; i < kSteps; ++i) {
        __m512i x = _mm512_xor_si512(_mm512_loadu_si512(prints + 8 * i), w);
        // ~x & (x - 1) has as many low ones as x has low zeros: 64 less its
        // leading zeros, over 8, is the number of equal bytes.
        __m512i below = _mm512_andnot_si512(x, _mm512_add_epi64(x, ones));
        __m512i same = _mm512_srli_epi64(_mm512_sub_epi64(bits, _mm512_lzcnt_epi64(below)), 3);
        auto k = static_cast<__mmask8>(live >> (8 * i));
        counts[i] = _mm512_maskz_add_epi64(k, _mm512_min_epu64(same, limit), one);
        top = _mm512_max_epu64(top, counts[i]);
    }
    Level level{static_cast<unsigned>(_mm512_reduce_max_epu64(top)), 0};
    if (level.count == 0)
        return level;
    const __m512i best = _mm512_set1_epi64(level.count);
    uint64_t half[2] = {};
#pragma GCC unroll 16
    for (int i = 0; i < kSteps; ++i)
        half[i / 8] |= uint64_t{_mm512_cmpeq_epu64_mask(counts[i], best)} << (8 * (i % 8));
    level.slots = Bits128{half[0]} | Bits128{half[1]} << 64;
    return level;
}

} // namespace tavrinel_archive::deflate::detail

#else

namespace tavrinel_archive::deflate::detail {
bool has_avx512() { return false; }
Level best_level_avx512(const uint64_t*, Bits128, uint64_t, unsigned) { return {}; }
} // namespace tavrinel_archive::deflate::detail

#endif

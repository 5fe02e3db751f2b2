// x86 fast path of the compressor's candidate scans with 512-bit vectors,
// eight fingerprints per step. Chosen once at start-up when the processor has
// AVX-512 (F, BW, VL); preferred over the AVX2 path.
#include "tavrinel-archive/deflate.h"

#if defined(__x86_64__) || defined(__i386__)

#include <bit>
#include <immintrin.h>

namespace tavrinel_archive::deflate::detail {

bool has_avx512()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl");
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx2")))
void agreement_avx512(const uint64_t* prints, size_t n, uint64_t want, Agreement& out)
{
    const __m512i w = _mm512_set1_epi64(static_cast<long long>(want));
    const __m512i ones = _mm512_set1_epi64(-1);
    __m512i reach = _mm512_setzero_si512();
    uint64_t equal[2] = {};
    for (size_t i = 0; i < n; i += 8) {
        // Lanes past `n` are not loaded and count as neither.
        __mmask8 lanes = n - i >= 8 ? __mmask8{0xFF} : static_cast<__mmask8>((1u << (n - i)) - 1);
        __m512i v = _mm512_maskz_loadu_epi64(lanes, prints + i);
        __m512i x = _mm512_xor_si512(v, w);
        // reach |= ~x & (x - 1): the bits below the lowest differing bit.
        reach = _mm512_mask_ternarylogic_epi64(reach, lanes, x, _mm512_add_epi64(x, ones), 0xF2);
        __mmask8 eq = _mm512_mask_cmpeq_epi64_mask(lanes, v, w);
        equal[i / 64] |= uint64_t{eq} << (i % 64);
    }
    __m256i half = _mm256_or_si256(_mm512_castsi512_si256(reach), _mm512_extracti64x4_epi64(reach, 1));
    __m128i quarter = _mm_or_si128(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1));
    out.reach = static_cast<uint64_t>(_mm_cvtsi128_si64(quarter)) | static_cast<uint64_t>(_mm_extract_epi64(quarter, 1));
    out.equal[0] = equal[0];
    out.equal[1] = equal[1];
}

__attribute__((target("avx512f,avx512bw,avx512vl")))
size_t first_agreeing_avx512(const uint64_t* prints, size_t n, uint64_t want, uint64_t mask)
{
    const __m512i w = _mm512_set1_epi64(static_cast<long long>(want));
    const __m512i m = _mm512_set1_epi64(static_cast<long long>(mask));
    for (size_t i = 0; i < n; i += 8) {
        __mmask8 lanes = n - i >= 8 ? __mmask8{0xFF} : static_cast<__mmask8>((1u << (n - i)) - 1);
        __m512i x = _mm512_xor_si512(_mm512_maskz_loadu_epi64(lanes, prints + i), w);
        unsigned hit = _mm512_mask_testn_epi64_mask(lanes, x, m);
        if (hit != 0)
            return i + static_cast<size_t>(std::countr_zero(hit));
    }
    return n;
}

} // namespace tavrinel_archive::deflate::detail

#else

namespace tavrinel_archive::deflate::detail {
bool has_avx512() { return false; }
void agreement_avx512(const uint64_t*, size_t, uint64_t, Agreement&) {}
size_t first_agreeing_avx512(const uint64_t*, size_t n, uint64_t, uint64_t) { return n; }
} // namespace tavrinel_archive::deflate::detail

#endif

// x86 fast path of the compressor's candidate scans with 512-bit vectors,
// eight fingerprints per step. Chosen once at start-up when the processor has
// AVX-512 (F, BW, VL); preferred over the AVX2 path.
#include "tavrinel-archive/deflate.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace tavrinel_archive::deflate::detail {

bool has_avx512()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl");
}

namespace {

__attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline __m512i load8(const uint64_t* p)
{
    return _mm512_loadu_si512(p);
}

} // namespace

__attribute__((target("avx512f,avx512bw,avx512vl")))
void agreement_avx512(const uint64_t* prints, const uint64_t* expiry, size_t n, uint64_t p, uint64_t want,
                    Agreement& out)
{
    const __m512i w = _mm512_set1_epi64(static_cast<long long>(want));
    const __m512i now = _mm512_set1_epi64(static_cast<long long>(p));
    const __m512i ones = _mm512_set1_epi64(-1);
    __m512i reach = _mm512_setzero_si512();
    uint64_t equal[2] = {};
    for (size_t i = 0; i < n; i += 8) {
        __mmask8 live = _mm512_cmpgt_epu64_mask(load8(expiry + i), now);
        __m512i x = _mm512_xor_si512(load8(prints + i), w);
        // reach |= ~x & (x - 1), the bits below the lowest differing bit.
        reach = _mm512_mask_ternarylogic_epi64(reach, live, x, _mm512_add_epi64(x, ones), 0xF2);
        __mmask8 eq = _mm512_mask_cmpeq_epi64_mask(live, x, _mm512_setzero_si512());
        equal[i / 64] |= uint64_t{eq} << (i % 64);
    }
    alignas(64) uint64_t lanes[8];
    _mm512_store_si512(lanes, reach);
    out.reach = 0;
    for (uint64_t lane : lanes)
        out.reach |= lane;
    out.equal = Bits128{equal[0]} | Bits128{equal[1]} << 64;
}

__attribute__((target("avx512f,avx512bw,avx512vl")))
Bits128 agreeing_avx512(const uint64_t* prints, const uint64_t* expiry, size_t n, uint64_t p, uint64_t want,
                      uint64_t mask)
{
    const __m512i w = _mm512_set1_epi64(static_cast<long long>(want));
    const __m512i m = _mm512_set1_epi64(static_cast<long long>(mask));
    const __m512i now = _mm512_set1_epi64(static_cast<long long>(p));
    uint64_t bits[2] = {};
    for (size_t i = 0; i < n; i += 8) {
        __mmask8 live = _mm512_cmpgt_epu64_mask(load8(expiry + i), now);
        __mmask8 hit = _mm512_mask_testn_epi64_mask(live, _mm512_xor_si512(load8(prints + i), w), m);
        bits[i / 64] |= uint64_t{hit} << (i % 64);
    }
    return Bits128{bits[0]} | Bits128{bits[1]} << 64;
}

} // namespace tavrinel_archive::deflate::detail

#else

namespace tavrinel_archive::deflate::detail {
bool has_avx512() { return false; }
void agreement_avx512(const uint64_t*, const uint64_t*, size_t, uint64_t, uint64_t, Agreement&) {}
Bits128 agreeing_avx512(const uint64_t*, const uint64_t*, size_t, uint64_t, uint64_t, uint64_t) { return 0; }
} // namespace tavrinel_archive::deflate::detail

#endif

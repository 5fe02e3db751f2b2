// x86 fast path of the compressor's candidate scans, four fingerprints per
// step. Chosen once at start-up when the processor has AVX2.
#include "tavrinel-archive/deflate.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace tavrinel_archive::deflate::detail {

bool has_avx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

namespace {

__attribute__((target("avx2"), always_inline)) inline __m256i load4(const uint64_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"), always_inline)) inline unsigned lanes(__m256i v)
{
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(v)));
}

// Expiries and positions stay below 2^63, so signed comparison serves.
__attribute__((target("avx2"), always_inline)) inline __m256i live4(const uint64_t* expiry, __m256i p)
{
    return _mm256_cmpgt_epi64(load4(expiry), p);
}

} // namespace

__attribute__((target("avx2")))
void agreement_avx2(const uint64_t* prints, const uint64_t* expiry, size_t n, uint64_t p, uint64_t want,
                    Agreement& out)
{
    const __m256i w = _mm256_set1_epi64x(static_cast<long long>(want));
    const __m256i now = _mm256_set1_epi64x(static_cast<long long>(p));
    const __m256i ones = _mm256_set1_epi64x(-1);
    __m256i reach = _mm256_setzero_si256();
    uint64_t equal[2] = {};
    for (size_t i = 0; i < n; i += 8) {
        __m256i live0 = live4(expiry + i, now), live1 = live4(expiry + i + 4, now);
        __m256i x0 = _mm256_xor_si256(load4(prints + i), w), x1 = _mm256_xor_si256(load4(prints + i + 4), w);
        // The bits below the lowest differing bit: ~x & (x - 1).
        __m256i below0 = _mm256_andnot_si256(x0, _mm256_add_epi64(x0, ones));
        __m256i below1 = _mm256_andnot_si256(x1, _mm256_add_epi64(x1, ones));
        reach = _mm256_or_si256(reach, _mm256_or_si256(_mm256_and_si256(below0, live0), _mm256_and_si256(below1, live1)));
        __m256i zero = _mm256_setzero_si256();
        unsigned eq = lanes(_mm256_and_si256(_mm256_cmpeq_epi64(x0, zero), live0)) |
                      lanes(_mm256_and_si256(_mm256_cmpeq_epi64(x1, zero), live1)) << 4;
        equal[i / 64] |= uint64_t{eq} << (i % 64);
    }
    __m128i half = _mm_or_si128(_mm256_castsi256_si128(reach), _mm256_extracti128_si256(reach, 1));
    out.reach = static_cast<uint64_t>(_mm_cvtsi128_si64(half)) | static_cast<uint64_t>(_mm_extract_epi64(half, 1));
    out.equal = Bits128{equal[0]} | Bits128{equal[1]} << 64;
}

__attribute__((target("avx2")))
Bits128 agreeing_avx2(const uint64_t* prints, const uint64_t* expiry, size_t n, uint64_t p, uint64_t want,
                      uint64_t mask)
{
    const __m256i w = _mm256_set1_epi64x(static_cast<long long>(want));
    const __m256i m = _mm256_set1_epi64x(static_cast<long long>(mask));
    const __m256i now = _mm256_set1_epi64x(static_cast<long long>(p));
    const __m256i zero = _mm256_setzero_si256();
    uint64_t bits[2] = {};
    for (size_t i = 0; i < n; i += 8) {
        __m256i x0 = _mm256_and_si256(_mm256_xor_si256(load4(prints + i), w), m);
        __m256i x1 = _mm256_and_si256(_mm256_xor_si256(load4(prints + i + 4), w), m);
        unsigned hit = lanes(_mm256_and_si256(_mm256_cmpeq_epi64(x0, zero), live4(expiry + i, now))) |
                       lanes(_mm256_and_si256(_mm256_cmpeq_epi64(x1, zero), live4(expiry + i + 4, now))) << 4;
        bits[i / 64] |= uint64_t{hit} << (i % 64);
    }
    return Bits128{bits[0]} | Bits128{bits[1]} << 64;
}

} // namespace tavrinel_archive::deflate::detail

#else

namespace tavrinel_archive::deflate::detail {
bool has_avx2() { return false; }
void agreement_avx2(const uint64_t*, const uint64_t*, size_t, uint64_t, uint64_t, Agreement&) {}
Bits128 agreeing_avx2(const uint64_t*, const uint64_t*, size_t, uint64_t, uint64_t, uint64_t) { return 0; }
} // namespace tavrinel_archive::deflate::detail

#endif

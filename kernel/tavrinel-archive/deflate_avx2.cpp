// x86 fast path of the compressor's candidate scans, four fingerprints per
// step. Chosen once at start-up when the processor has AVX2.
#include "tavrinel-archive/deflate.h"

#if defined(__x86_64__) || defined(__i386__)

#include <bit>
#include <cstring>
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

// Per lane: the bits below the lowest set bit of x, or all bits when x is 0.
__attribute__((target("avx2"), always_inline)) inline __m256i below_lowest_bit(__m256i x)
{
    return _mm256_andnot_si256(x, _mm256_add_epi64(x, _mm256_set1_epi64x(-1)));
}

__attribute__((target("avx2"), always_inline)) inline unsigned equal_bits(__m256i v, __m256i want)
{
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(v, want))));
}

} // namespace

__attribute__((target("avx2")))
void agreement_avx2(const uint64_t* prints, size_t n, uint64_t want, Agreement& out)
{
    const __m256i w = _mm256_set1_epi64x(static_cast<long long>(want));
    __m256i a = _mm256_setzero_si256(), b = _mm256_setzero_si256();
    uint8_t equal[16] = {};
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i v0 = load4(prints + i), v1 = load4(prints + i + 4);
        a = _mm256_or_si256(a, below_lowest_bit(_mm256_xor_si256(v0, w)));
        b = _mm256_or_si256(b, below_lowest_bit(_mm256_xor_si256(v1, w)));
        equal[i / 8] = static_cast<uint8_t>(equal_bits(v0, w) | (equal_bits(v1, w) << 4));
    }
    if (i < n) {
        // The last step reads past `n`; lanes beyond it are masked off.
        const __m256i lanes = _mm256_set_epi64x(3, 2, 1, 0);
        const auto left = static_cast<long long>(n - i);
        __m256i v0 = load4(prints + i), v1 = load4(prints + i + 4);
        __m256i keep0 = _mm256_cmpgt_epi64(_mm256_set1_epi64x(left), lanes);
        __m256i keep1 = _mm256_cmpgt_epi64(_mm256_set1_epi64x(left - 4), lanes);
        a = _mm256_or_si256(a, _mm256_and_si256(keep0, below_lowest_bit(_mm256_xor_si256(v0, w))));
        b = _mm256_or_si256(b, _mm256_and_si256(keep1, below_lowest_bit(_mm256_xor_si256(v1, w))));
        unsigned bits = equal_bits(v0, w) | (equal_bits(v1, w) << 4);
        equal[i / 8] = static_cast<uint8_t>(bits & ((1u << left) - 1));
    }
    a = _mm256_or_si256(a, b);
    __m128i half = _mm_or_si128(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
    out.reach = static_cast<uint64_t>(_mm_cvtsi128_si64(half)) | static_cast<uint64_t>(_mm_extract_epi64(half, 1));
    std::memcpy(out.equal, equal, sizeof equal);
    if constexpr (std::endian::native == std::endian::big)
        for (uint64_t& e : out.equal)
            e = std::byteswap(e);
}

__attribute__((target("avx2")))
size_t first_agreeing_avx2(const uint64_t* prints, size_t n, uint64_t want, uint64_t mask)
{
    const __m256i w = _mm256_set1_epi64x(static_cast<long long>(want));
    const __m256i m = _mm256_set1_epi64x(static_cast<long long>(mask));
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m256i x = _mm256_and_si256(_mm256_xor_si256(load4(prints + i), w), m);
        auto bits = static_cast<unsigned>(
            _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(x, _mm256_setzero_si256()))));
        if (bits != 0)
            return i + static_cast<size_t>(std::countr_zero(bits));
    }
    while (i < n && ((prints[i] ^ want) & mask) != 0)
        ++i;
    return i;
}

} // namespace tavrinel_archive::deflate::detail

#else

namespace tavrinel_archive::deflate::detail {
bool has_avx2() { return false; }
void agreement_avx2(const uint64_t*, size_t, uint64_t, Agreement&) {}
size_t first_agreeing_avx2(const uint64_t*, size_t n, uint64_t, uint64_t) { return n; }
} // namespace tavrinel_archive::deflate::detail

#endif

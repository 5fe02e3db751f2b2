// x86 fast path of the compressor's candidate scan, four fingerprints per
// step. Chosen once at start-up when the processor has AVX2.
#include "tavrinel-archive/deflate.h"

#if defined(__x86_64__) || defined(__i386__)

#include <algorithm>
#include <bit>
#include <immintrin.h>

namespace tavrinel_archive::deflate::detail {

bool has_avx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

namespace {

// All ones in the lanes whose bit of `bits` (low four) is set.
__attribute__((target("avx2"), always_inline)) inline __m256i lanes_of(unsigned bits)
{
    const __m256i select = _mm256_setr_epi64x(1, 2, 4, 8);
    return _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(bits), select), select);
}

// AVX2 compares 64-bit lanes as signed only: flipping the top bits makes
// that the unsigned order.
__attribute__((target("avx2"), always_inline)) inline __m256i above(__m256i a, __m256i b)
{
    const __m256i top = _mm256_set1_epi64x(static_cast<long long>(uint64_t{1} << 63));
    return _mm256_cmpgt_epi64(_mm256_xor_si256(a, top), _mm256_xor_si256(b, top));
}

} // namespace

__attribute__((target("avx2")))
Level best_level_avx2(const uint64_t* prints, Bits128 live, uint64_t want, unsigned cap)
{
    constexpr int kSteps = 32;
    if (live == 0)
        return {};
    const __m256i w = _mm256_set1_epi64x(static_cast<long long>(want));
    const __m256i ones = _mm256_set1_epi64x(-1);
    // XORs with `want`, all ones in the lanes no position reaches.
    alignas(32) uint64_t x[4 * kSteps];
    __m256i least = ones;
    for (int i = 0; i < kSteps; ++i) {
        __m256i v = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(prints + 4 * i)), w);
        v = _mm256_or_si256(v, _mm256_andnot_si256(lanes_of(static_cast<unsigned>(live >> (4 * i)) & 15), ones));
        _mm256_store_si256(reinterpret_cast<__m256i*>(x + 4 * i), v);
        least = _mm256_blendv_epi8(least, v, above(least, v));
    }
    alignas(32) uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), least);
    const uint64_t smallest = std::min({lanes[0], lanes[1], lanes[2], lanes[3]});
    const unsigned shared = std::min<unsigned>(std::countl_zero(smallest) / 8, cap);
    const uint64_t limit_value = agreement_limit(shared);
    const __m256i limit = _mm256_set1_epi64x(static_cast<long long>(limit_value));
    uint64_t halves[2] = {};
    for (int i = 0; i < kSteps; ++i) {
        __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(x + 4 * i));
        auto beyond = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(above(v, limit))));
        unsigned hit = ~beyond & static_cast<unsigned>(live >> (4 * i)) & 15;
        halves[i / 16] |= uint64_t{hit} << (4 * (i % 16));
    }
    return {shared + 1, Bits128{halves[0]} | Bits128{halves[1]} << 64};
}

} // namespace tavrinel_archive::deflate::detail

#else

namespace tavrinel_archive::deflate::detail {
bool has_avx2() { return false; }
Level best_level_avx2(const uint64_t*, Bits128, uint64_t, unsigned) { return {}; }
} // namespace tavrinel_archive::deflate::detail

#endif

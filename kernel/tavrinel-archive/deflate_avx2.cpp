// x86 fast path of the compressor's candidate scan, four fingerprints per
// step. Chosen once at start-up when the processor has AVX2.
#include "tavrinel-archive/deflate.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <algorithm>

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

} // namespace

__attribute__((target("avx2")))
Level best_level_avx2(const uint64_t* prints, Bits128 live, uint64_t want, unsigned cap)
{
    constexpr int kSteps = 32;
    const __m256i w = _mm256_set1_epi64x(static_cast<long long>(want));
    const __m256i ones = _mm256_set1_epi64x(-1);
    const __m256i one = _mm256_set1_epi64x(1);
    const __m256i byte_one = _mm256_set1_epi8(1);
    const __m256i limit = _mm256_set1_epi64x(cap);
    alignas(32) uint64_t counts[4 * kSteps];
    __m256i top = _mm256_setzero_si256();
    for (int i = 0; i < kSteps; ++i) {
        __m256i x = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(prints + 4 * i)), w);
        // ~x & (x - 1) has as many low ones as x has low zeros; its bytes
        // that are all ones are the equal bytes, summed per lane.
        __m256i below = _mm256_andnot_si256(x, _mm256_add_epi64(x, ones));
        __m256i full = _mm256_and_si256(_mm256_cmpeq_epi8(below, ones), byte_one);
        __m256i same = _mm256_sad_epu8(full, _mm256_setzero_si256());
        // Counts fit the low 32 bits of each lane, whose high half is zero.
        __m256i count = _mm256_add_epi64(_mm256_min_epi32(same, limit), one);
        count = _mm256_and_si256(count, lanes_of(static_cast<unsigned>(live >> (4 * i)) & 15));
        _mm256_store_si256(reinterpret_cast<__m256i*>(counts + 4 * i), count);
        top = _mm256_max_epi32(top, count);
    }
    __m128i half = _mm_max_epi32(_mm256_castsi256_si128(top), _mm256_extracti128_si256(top, 1));
    Level level{static_cast<unsigned>(std::max(_mm_cvtsi128_si64(half), _mm_extract_epi64(half, 1))), 0};
    if (level.count == 0)
        return level;
    const __m256i best = _mm256_set1_epi64x(level.count);
    uint64_t halves[2] = {};
    for (int i = 0; i < kSteps; ++i) {
        __m256i c = _mm256_load_si256(reinterpret_cast<const __m256i*>(counts + 4 * i));
        auto hit = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(c, best))));
        halves[i / 16] |= uint64_t{hit} << (4 * (i % 16));
    }
    level.slots = Bits128{halves[0]} | Bits128{halves[1]} << 64;
    return level;
}

} // namespace tavrinel_archive::deflate::detail

#else

namespace tavrinel_archive::deflate::detail {
bool has_avx2() { return false; }
Level best_level_avx2(const uint64_t*, Bits128, uint64_t, unsigned) { return {}; }
} // namespace tavrinel_archive::deflate::detail

#endif

// Eight pixels a step: one byte shuffle swaps red and blue in each.
#include "tavrinel-platform/x11/present.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace tavrinel_platform::x11::detail {

__attribute__((target("avx2"))) std::size_t swap_red_blue_avx2(const std::uint8_t* src, std::uint8_t* dst,
                                                               std::size_t pixels) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                           10, 9, 8, 11, 14, 13, 12, 15);
    std::size_t i = 0;
    for (; i + 8 <= pixels; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i * 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i * 4), _mm256_shuffle_epi8(v, order));
    }
    return i;
}

}  // namespace tavrinel_platform::x11::detail

#endif

// Eight pixels a step: one byte shuffle swaps red and blue in each.
#include "tavrinel-platform/x11/present.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

namespace tavrinel_platform::x11::detail {

// The attribute allows AVX2 in this function alone, so callers must check the processor first, as
// swap_red_blue does.
__attribute__((target("avx2"))) std::size_t swap_red_blue_avx2(const std::uint8_t* src, std::uint8_t* dst,
                                                               std::size_t pixels) {
    // Each entry names the source byte for that place: 2, 1, 0, 3 turns R G B A into B G R A. The
    // shuffle works within each 16-byte half, so the pattern is given twice.
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                           10, 9, 8, 11, 14, 13, 12, 15);
    std::size_t i = 0;
    // Twenty pixels take two steps; 16 is returned and the caller swaps the last four.
    for (; i + 8 <= pixels; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i * 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i * 4), _mm256_shuffle_epi8(v, order));
    }
    return i;
}

__attribute__((target("avx2"))) std::size_t swap_red_blue_streaming_avx2(const std::uint8_t* src, std::uint8_t* dst,
                                                                         std::size_t pixels) {
    const auto address = reinterpret_cast<std::uintptr_t>(dst);
    // Steps of whole 4-byte pixels could never reach a 32-byte boundary from such an address.
    if (address % 4 != 0) return 0;
    // Whole pixels up to the 32-byte boundary the streaming store needs.
    const std::size_t head = std::min<std::size_t>(pixels, (32 - address % 32) % 32 / 4);
    // An address 20 bytes past a boundary needs 12 more, so head is 3. The bytes are written
    // straight from src, so the two buffers must not overlap.
    for (std::size_t i = 0; i < head; ++i) {
        dst[i * 4] = src[i * 4 + 2];
        dst[i * 4 + 1] = src[i * 4 + 1];
        dst[i * 4 + 2] = src[i * 4];
        dst[i * 4 + 3] = src[i * 4 + 3];
    }
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                           10, 9, 8, 11, 14, 13, 12, 15);
    std::size_t i = head;
    for (; i + 16 <= pixels; i += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i * 4));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i * 4 + 32));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i * 4), _mm256_shuffle_epi8(a, order));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i * 4 + 32), _mm256_shuffle_epi8(b, order));
    }
    // At most 15 pixels are left, so one more step of eight is enough. With 100 pixels and a head
    // of 3, the loop stops at 99 and this step is skipped.
    if (i + 8 <= pixels) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i * 4));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i * 4), _mm256_shuffle_epi8(v, order));
        i += 8;
    }
    // Streaming stores are weakly ordered: make them visible before the
    // request that tells the server to read them.
    _mm_sfence();
    // The count includes the head, so the caller goes on at exactly this pixel.
    return i;
}

}  // namespace tavrinel_platform::x11::detail

#endif

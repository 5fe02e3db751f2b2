/*
 * Fills a pixel buffer with one colour through non-temporal SSE2 stores, or answers false with
 * nothing written, so that the caller falls back to its own loop.
 */
#include "tavrinel-ui/paint/clear_sse2.h"

#include <cstring>

#include "tavrinel-base/cpu.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace tavrinel_ui::paint {

bool stream_clear(std::span<std::uint8_t> bytes, const std::uint8_t (&pixel)[4]) {
#if defined(__x86_64__)
    if (!tavrinel_base::cpu::features().sse2) return false;
    std::uint8_t* d = bytes.data();
    std::size_t n = bytes.size();
    // Pixel by pixel up to the first 16-byte boundary, then whole lines of
    // streamed stores, then the tail.
    while (n >= 4 && reinterpret_cast<std::uintptr_t>(d) % 16 != 0) {
        std::memcpy(d, pixel, 4);
        d += 4;
        n -= 4;
    }
    // Pixels lie 4 bytes apart, so a start that is not a multiple of 4 never meets a 16-byte
    // boundary: the loop above then ran until no whole pixel was left. The streamed stores below
    // fault on such an address.
    if (reinterpret_cast<std::uintptr_t>(d) % 16 != 0) return true;  // every whole pixel written
    std::int32_t word;
    std::memcpy(&word, pixel, 4);
    const __m128i v = _mm_set1_epi32(word);
    for (; n >= 64; n -= 64, d += 64) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(d), v);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), v);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 32), v);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 48), v);
    }
    // Streamed stores are weakly ordered; the fence puts them before any later store.
    _mm_sfence();
    for (; n >= 4; n -= 4, d += 4) std::memcpy(d, pixel, 4);
    return true;
#else
    (void)bytes;
    (void)pixel;
    return false;
#endif
}

}  // namespace tavrinel_ui::paint

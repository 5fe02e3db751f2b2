/*
 * Blends one colour over RGBA bytes, either evenly along a run or weighted by a coverage byte per
 * pixel. On x86 the two dispatchers ask the processor for AVX2 on each call that is long enough
 * and otherwise use the portable loops. A change to the rounding here has to be made in the AVX2
 * code as well.
 */
#include "tavrinel-raster/composite.h"

#include <cstring>

#include "tavrinel-base/cpu.h"
#include "tavrinel-raster/pixmap.h"

namespace tavrinel_raster::composite {

// Written over bytes so that the compiler can vectorise it; every step fits
// 16 bits.
void over_run_portable(std::uint8_t* d, std::size_t count, const Rgba& s) {
    const std::uint16_t inv = static_cast<std::uint16_t>(255 - s[3]);
    auto over = [inv](std::uint8_t dst, std::uint8_t src) {
        // Divides by 255 with rounding: dst 200 and inv 127 give p = 25528, then (25528 + 99) >> 8
        // = 100, for 99.6. The largest p is 65153.
        const std::uint16_t p = static_cast<std::uint16_t>(dst * inv + 128);
        const std::uint16_t v = static_cast<std::uint16_t>(src + ((p + (p >> 8)) >> 8));
        return static_cast<std::uint8_t>(v > 255 ? 255 : v);
    };
    // Four pixels at a time against the colour repeated, a shape compilers vectorise.
    std::uint8_t pattern[16];
    for (int j = 0; j < 16; ++j) pattern[j] = s[j & 3];
    const std::size_t n = count * 4;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16)
        for (int j = 0; j < 16; ++j) d[i + j] = over(d[i + j], pattern[j]);
    // i is a multiple of 16 here, so i & 3 still names the channel.
    for (; i < n; ++i) d[i] = over(d[i], s[i & 3]);
}

void over_coverage_portable(std::uint8_t* d, const std::uint8_t* coverage, std::size_t count, const Rgba& s) {
    for (std::size_t i = 0; i < count; ++i, d += 4) {
        const std::uint8_t c = coverage[i];
        if (c == 0) continue;
        if (s[3] == 255 && c == 255)
            std::memcpy(d, s.data(), 4);
        else
            pixmap::source_over(d, c == 255 ? s : pixmap::scaled(s, c));
    }
}

void over_coverage(std::uint8_t* d, const std::uint8_t* coverage, std::size_t count, const Rgba& s) {
#if defined(__x86_64__) || defined(__i386__)
    if (count >= 1 && tavrinel_base::cpu::features().avx2) return detail::over_coverage_avx2(d, coverage, count, s);
#endif
    over_coverage_portable(d, coverage, count, s);
}

void over_run(std::uint8_t* d, std::size_t count, const Rgba& s) {
#if defined(__x86_64__) || defined(__i386__)
    // Runs of 4 to 7 pixels take the AVX2 function's padded tail.
    if (count >= 4 && tavrinel_base::cpu::features().avx2) return detail::over_run_avx2(d, count, s);
#endif
    over_run_portable(d, count, s);
}

}  // namespace tavrinel_raster::composite

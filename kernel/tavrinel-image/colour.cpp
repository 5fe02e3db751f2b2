/*
 * Converts JPEG YCbCr rows to opaque RGBA and enlarges sample rows by blending. mix_rows weighs
 * two rows into sums scaled by 256, and double_row takes such sums, interpolates sideways and
 * scales back to bytes.
 */
#include "tavrinel-image/colour.h"

namespace tavrinel_image::jpeg::colour {

void ycc_row_portable(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, std::uint64_t n,
                      std::uint8_t* rgba) {
    for (std::uint64_t x = 0; x < n; ++x, rgba += 4) ycc_to_rgb(y[x], cb[x], cr[x], rgba), rgba[3] = 255;
}

void mix_rows_portable(const std::uint8_t* r0, const std::uint8_t* r1, std::int32_t fy, std::uint64_t n,
                       std::int32_t* out) {
    for (std::uint64_t i = 0; i < n; ++i) out[i] = r0[i] * (256 - fy) + r1[i] * fy;
}

// Weights 1 and 3 add a factor of 4 to the 256, hence the shift by 10, with 512 for rounding:
// neighbours 0 and 25600 give 75 next to the second. The caller must provide m[-1], read at x = 0,
// and for even n also m[n / 2].
void double_row_portable(const std::int32_t* m, std::uint64_t n, std::uint8_t* out) {
    // (a · 64 + b · 192 + 32768) >> 16 is (a + 3b + 512) >> 10 for a, b ≥ 0.
    for (std::uint64_t x = 0; x < n; ++x) {
        const std::int64_t j = static_cast<std::int64_t>(x / 2);
        const std::int32_t v = x % 2 ? 3 * m[j] + m[j + 1] : m[j - 1] + 3 * m[j];
        out[x] = static_cast<std::uint8_t>((v + 512) >> 10);
    }
}

#if !defined(__x86_64__)
// Other targets get the same names, so callers need no platform test.
void ycc_row_avx2(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, std::uint64_t n,
                  std::uint8_t* rgba) {
    ycc_row_portable(y, cb, cr, n, rgba);
}
void mix_rows_avx2(const std::uint8_t* r0, const std::uint8_t* r1, std::int32_t fy, std::uint64_t n,
                   std::int32_t* out) {
    mix_rows_portable(r0, r1, fy, n, out);
}
void double_row_avx2(const std::int32_t* m, std::uint64_t n, std::uint8_t* out) {
    double_row_portable(m, n, out);
}
#endif

}  // namespace tavrinel_image::jpeg::colour

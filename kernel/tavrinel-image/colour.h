#pragma once
// YCbCr to RGB in the decoder's fixed integer arithmetic, one pixel or one
// row at a time, and the bilinear chroma resampling's row steps; each
// portable row is the reference of its AVX2 one.
#include <cstdint>

namespace tavrinel_image::jpeg::colour {

inline std::uint8_t clamp255(std::int32_t v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

inline void ycc_to_rgb(std::int32_t y, std::int32_t cb, std::int32_t cr, std::uint8_t* out) {
    out[0] = clamp255(y + ((91881 * cr - 11728000) >> 16));
    out[1] = clamp255(y - ((22554 * cb + 46802 * cr - 8844800) >> 16));
    out[2] = clamp255(y + ((116130 * cb - 14831872) >> 16));
}

// `n` pixels of opaque RGBA from three sample rows.
void ycc_row_portable(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, std::uint64_t n,
                      std::uint8_t* rgba);
void ycc_row_avx2(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, std::uint64_t n,
                  std::uint8_t* rgba);

// out[i] = r0[i] · (256 − fy) + r1[i] · fy for i < n, 0 ≤ fy ≤ 256.
void mix_rows_portable(const std::uint8_t* r0, const std::uint8_t* r1, std::int32_t fy, std::uint64_t n,
                       std::int32_t* out);
void mix_rows_avx2(const std::uint8_t* r0, const std::uint8_t* r1, std::int32_t fy, std::uint64_t n, std::int32_t* out);

// Twice as wide, between sample centres: out[2j] mixes m[j − 1] and m[j]
// by 1 : 3, out[2j + 1] m[j] and m[j + 1] by 3 : 1, each rounded down from
// the 16-bit fraction plus one half; m[−1] … m[(n + 1) / 2] are read.
void double_row_portable(const std::int32_t* m, std::uint64_t n, std::uint8_t* out);
void double_row_avx2(const std::int32_t* m, std::uint64_t n, std::uint8_t* out);

}  // namespace tavrinel_image::jpeg::colour

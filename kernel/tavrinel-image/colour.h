#pragma once
// YCbCr to RGB in the decoder's fixed integer arithmetic, one pixel or one
// row at a time; the portable row is the reference of the AVX2 one.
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

}  // namespace tavrinel_image::jpeg::colour

#pragma once
// The JPEG inverse transform: the exact integer matrix product of the fixed
// table, whose portable form is the reference every faster path matches.
#include <array>
#include <cstdint>

#include "tavrinel-image/jpeg_tables.h"

namespace tavrinel_image::jpeg::idct {

using Quant = std::array<std::uint16_t, 64>;

inline std::uint8_t level(std::int64_t value) {
    return value < -128 ? 0 : value + 128 >= 255 ? 255 : static_cast<std::uint8_t>(value + 128);
}

// The transform of a block holding only its DC term: every sample is this.
inline std::uint8_t flat(std::int16_t dc, std::uint16_t q0) {
    const std::int64_t t = (128 + std::int64_t{dc} * q0 * tables::IDCT[0][0]) >> 8;
    return level((t * tables::IDCT[0][0] + 32768) >> 16);
}

// The 2-point transform, inline for the decoder's 1/4-scale chroma: every
// factor of it is T[0][0], and the sums are those of the general form.
inline void two(const std::int16_t* coef, std::uint64_t stride, const std::array<std::uint16_t, 64>& q,
                std::uint8_t* out, std::uint64_t out_stride) {
    constexpr std::int64_t k = tables::IDCT[0][0];
    const std::int64_t a = std::int64_t{coef[0]} * q[0], b = std::int64_t{coef[stride]} * q[8];
    const std::int64_t c = std::int64_t{coef[1]} * q[1], d = std::int64_t{coef[stride + 1]} * q[9];
    const std::int64_t t00 = (128 + k * (a + b)) >> 8, t10 = (128 + k * (a - b)) >> 8;
    const std::int64_t t01 = (128 + k * (c + d)) >> 8, t11 = (128 + k * (c - d)) >> 8;
    out[0] = level((32768 + k * (t00 + t01)) >> 16);
    out[1] = level((32768 + k * (t00 - t01)) >> 16);
    out[out_stride] = level((32768 + k * (t10 + t11)) >> 16);
    out[out_stride + 1] = level((32768 + k * (t10 - t11)) >> 16);
}

// The N-point transform (N = 1, 2, 4, 8) of one block's low N × N
// coefficients, `stride` apart per row, into N × N samples.
void portable(const std::int16_t* coef, std::uint64_t stride, const Quant& q, std::uint64_t n, std::uint8_t* out,
              std::uint64_t out_stride);

// The 8-point transform of a full block with AVX2 in 32-bit lanes. Returns
// false, having written nothing, when a sum could leave 32 bits; the caller
// then runs the portable one.
bool full_avx2(const std::int16_t* coef, const Quant& q, std::uint8_t* out, std::uint64_t out_stride);

// Whether full_avx2 may run on this processor (read once per picture).
bool have_avx2();

}  // namespace tavrinel_image::jpeg::idct

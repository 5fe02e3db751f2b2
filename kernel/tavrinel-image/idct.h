#pragma once
// The JPEG inverse transform: the exact integer matrix product of the fixed
// table, whose portable form is the reference every faster path matches.
#include <array>
#include <cstdint>

namespace tavrinel_image::jpeg::idct {

using Quant = std::array<std::uint16_t, 64>;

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

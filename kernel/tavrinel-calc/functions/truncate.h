// Numeric helpers the lookup and table functions share. Reading a number
// argument, shaping a result, variance, percentiles and the random generator
// live with the statistics and math functions (stats::scalar_num,
// number_result, stats::var, stats::percentile, math::random).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tavrinel_calc::functions::num {

// Truncated toward zero and saturated; NaN reads as 0.
std::int64_t trunc_i64(double x);
std::int32_t trunc_i32(double x);
std::uint64_t trunc_u64(double x);

// Gauss-Jordan with partial pivoting; none when a pivot is below 1e-300.
std::optional<std::vector<std::vector<double>>> invert(std::vector<std::vector<double>> m);
// std::lgamma; special::ln_gamma (Lanczos) differs from it in the last
// digits, and MULTINOMIAL's results rest on this one.
double ln_gamma(double x);

}  // namespace tavrinel_calc::functions::num

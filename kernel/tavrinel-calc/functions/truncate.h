// Numbers truncated to integers as the lookup, shape, finance and engineering
// functions read their counts and positions. Reading a number argument,
// shaping a result, variance, percentiles and the random generator live with
// the statistics and math functions (stats::scalar_num, number_result,
// stats::var, stats::percentile, math::random).
#pragma once

#include <cstdint>

namespace tavrinel_calc::functions::num {

// Truncated toward zero and saturated; NaN reads as 0.
std::int64_t trunc_i64(double x);
std::int32_t trunc_i32(double x);
std::uint64_t trunc_u64(double x);

}  // namespace tavrinel_calc::functions::num

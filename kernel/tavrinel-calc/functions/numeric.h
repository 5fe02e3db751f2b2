// Numeric helpers the lookup, table and misc functions share. The numeric
// function library owns their twins (stats::scalar_num, stats::var,
// stats::percentile, regress::invert, special::ln_gamma, math::random); these
// stand in until both are in one place.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "tavrinel-calc/eval.h"

namespace tavrinel_calc::functions::num {

using value::ErrorKind;

// Implicit intersection, then conversion in the 1900 date system.
std::expected<double, ErrorKind> scalar_num(eval::Eval& ev, const ast::Expr& e);
// The final check of computed numbers: finite, never negative zero, else #NUM!.
value::Value finite(double x);
// Truncated toward zero and saturated; NaN reads as 0.
std::int64_t trunc_i64(double x);
std::int32_t trunc_i32(double x);
std::uint64_t trunc_u64(double x);

// Sum of squared differences from the mean over n - 1 (sample) or n.
std::expected<double, ErrorKind> var(std::span<const double> xs, bool sample);
// Sorts `xs`; linear interpolation at fraction p, inclusive or exclusive ranks.
std::expected<double, ErrorKind> percentile(std::vector<double>& xs, double p, bool inclusive);
// Gauss-Jordan with partial pivoting; none when a pivot is below 1e-300.
std::optional<std::vector<std::vector<double>>> invert(std::vector<std::vector<double>> m);
double ln_gamma(double x);
// The shared xorshift64 generator; (x >> 11) * 2^-53 is uniform in [0, 1).
std::uint64_t random_u64();

}  // namespace tavrinel_calc::functions::num

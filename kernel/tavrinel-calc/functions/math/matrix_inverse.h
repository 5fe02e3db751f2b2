#pragma once
// The matrix inverse and log-gamma under MINVERSE and MULTINOMIAL.

#include <optional>
#include <vector>

namespace tavrinel_calc::functions::num {

// Gauss-Jordan with partial pivoting; none when a pivot is below 1e-300.
std::optional<std::vector<std::vector<double>>> invert(std::vector<std::vector<double>> m);
// std::lgamma; special::ln_gamma (Lanczos) differs from it in the last
// digits, and MULTINOMIAL's results rest on this one.
double ln_gamma(double x);

}  // namespace tavrinel_calc::functions::num

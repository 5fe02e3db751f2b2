#pragma once
// The log-gamma under MULTINOMIAL (MINVERSE inverts with dense::inverse).

namespace tavrinel_calc::functions::num {

// std::lgamma; special::ln_gamma (Lanczos) differs from it in the last
// digits, and MULTINOMIAL's results rest on this one.
double ln_gamma(double x);

}  // namespace tavrinel_calc::functions::num

// Decimal digits of numbers as the grid shows them: cut to 15 significant
// digits first, so binary noise never reaches the text.
#pragma once

#include <cstdint>
#include <string>

namespace tavrinel_calc::numfmt::decimal {

// A number ≥ 0 cut to 15 significant digits: d0.d1…d14 × 10^exp.
struct Cut {
    char digits[15];
    int exp = 0;
    bool zero = true;
};

// `a` must be finite and not negative.
Cut cut15(double a);

// 10^k as the nearest double for |k| ≤ 308; 0 below, infinity above.
double pow10(int k);

// The value a × 10^scale rounded the way round_to rounds: the product
// y = a × 10^(scale + decimals) is cut and rounded to a whole number, whose
// digits are the result's. Where that product cannot be formed, `a` itself
// is cut. Writes the integer digits ("0" when there are none) and exactly
// `decimals` fraction digits.
void rounded(double a, int scale, std::uint32_t decimals, std::string& int_digits, std::string& frac_digits);

// The cut value times 10^shift, rounded half away from zero to `decimals`
// places: its integer digits ("0" when there are none) and exactly
// `decimals` fraction digits.
void fixed(const Cut& c, int shift, std::uint32_t decimals, std::string& int_digits, std::string& frac_digits);

// A whole number ≥ 0: exact below 2^53, cut to 15 significant digits above.
void append_integer(std::string& out, double whole);
// Zero-padded on the left to `width` digits.
void append_padded(std::string& out, std::uint64_t n, std::uint32_t width);

}  // namespace tavrinel_calc::numfmt::decimal

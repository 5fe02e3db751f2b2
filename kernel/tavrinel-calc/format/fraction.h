// The fraction a format code shows for a number: the closest numerator and
// denominator within the denominator's placeholders.
#pragma once

#include <cstdint>

namespace tavrinel_calc::numfmt {

struct Fraction {
    double numerator = 0;
    double denominator = 1;
    friend bool operator==(const Fraction&, const Fraction&) = default;
};

// Denominators searched reach at most 99,999: five placeholders. Beyond that
// a code would ask for a search of 10^n denominators per visible cell.
inline constexpr std::uint32_t MAX_SEARCH_DENOMINATOR = 99'999;

// The fraction n/d closest to f ≥ 0 over d = 1..max_den, as trying every d in
// turn finds it: n rounds f·d half away from zero, and a later d must be
// closer by more than 1e-12, so near ties keep the smaller denominator.
// Only the continued-fraction neighbours of f can beat every smaller
// denominator, so just those are tried. max_den ≤ MAX_SEARCH_DENOMINATOR.
Fraction best_fraction(double f, std::uint32_t max_den);

}  // namespace tavrinel_calc::numfmt

// How a data bar shows one value, on the grid and on printed pages alike:
// the stretch of the cell's inner width it covers, its colour and its axis.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "tavrinel-calc-xlsx/sheet/cond.h"

namespace tavrinel_calc_xlsx::bar_span {

// A bar over one value (or none) still divides by something.
inline constexpr double MIN_RANGE = 2.220446049250313e-16;
// Bars show three quarters opaque, so what lies beneath stays visible.
inline constexpr std::uint8_t ALPHA = 191;

struct Span {
    double from = 0, to = 0;  // of the inner width: 0 the left edge, 1 the right
    cond::Color color = 0;
    std::optional<double> axis;  // where the axis stands, when one does
    cond::Color axis_color = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

// The bar of `x` among the rule's `numbers` (ascending). A plain bar grows
// from the left over the stretch from the smaller of zero and the lowest
// number to the highest. With the extension's look, bars grow from the axis
// where negative numbers need one: positive ones towards the right end and
// negative ones towards the left in the negative colour, each side scaled by
// its largest number; a mid-cell axis gives both sides one scale; without an
// axis a negative number is a bar from the left like a positive one. Right
// to left mirrors it all.
Span span(std::span<const double> numbers, double x, cond::Color color, const std::optional<cond::BarLook>& look);

// The bar's colour at ALPHA over the colour beneath, as printed.
cond::Color over(cond::Color bar, cond::Color under);

}  // namespace tavrinel_calc_xlsx::bar_span

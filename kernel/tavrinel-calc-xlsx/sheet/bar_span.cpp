/*
 * Works out which part of a cell a data bar fills, as fractions of its width, and blends the bar's
 * colour for print. A bar with an extension look goes through with_look, and a plain one is
 * measured from the left edge.
 */
#include "tavrinel-calc-xlsx/sheet/bar_span.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace tavrinel_calc_xlsx::bar_span {

namespace {

// std::clamp would hand a NaN back, so it becomes 0 first.
double clamp01(double v) {
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

Span with_look(std::span<const double> numbers, double x, cond::Color color, const cond::BarLook& look) {
    using cond::BarAxis;
    const double low = numbers.empty() ? 0.0 : std::min(numbers.front(), 0.0);
    const double high = numbers.empty() ? 0.0 : std::max(numbers.back(), 0.0);
    double axis = 0;
    // Automatic puts the axis at zero's share of the range: numbers from -10 to 30 give 10 / 40 =
    // 0.25.
    if (look.axis_position == BarAxis::Middle)
        axis = 0.5;
    else if (look.axis_position == BarAxis::Automatic && low < 0)
        axis = -low / std::max(high - low, MIN_RANGE);
    const bool negative = x < 0;
    double from = axis, to = axis;
    if (look.axis_position == BarAxis::None || (look.axis_position == BarAxis::Automatic && low >= 0)) {
        from = 0;
        to = std::fabs(x) / std::max(std::max(-low, high), MIN_RANGE);
    } else if (look.axis_position == BarAxis::Middle) {
        const double scale = std::max(std::max(-low, high), MIN_RANGE);
        (negative ? from : to) = 0.5 + (x / scale) * 0.5;
    } else if (negative) {
        // Both x and low are negative, so the ratio is positive: -5 of -10 with the axis at 0.25
        // starts at 0.125.
        from = axis - axis * (x / std::min(low, -MIN_RANGE));
    } else {
        to = axis + (1 - axis) * (x / std::max(high, MIN_RANGE));
    }
    from = clamp01(from);
    to = clamp01(to);
    if (look.right_to_left) {
        // Mirroring swaps the ends to keep from below to: 0.25 to 0.625 becomes 0.375 to 0.75.
        std::tie(from, to) = std::pair{1 - to, 1 - from};
        axis = 1 - axis;
    }
    Span out{from, to, negative ? look.negative : color, std::nullopt, 0};
    if (look.axis_position != BarAxis::None && (look.axis_position == BarAxis::Middle || low < 0)) {
        out.axis = axis;
        out.axis_color = look.axis;
    }
    return out;
}

}  // namespace

Span span(std::span<const double> numbers, double x, cond::Color color, const std::optional<cond::BarLook>& look) {
    if (look) return with_look(numbers, x, color, *look);
    double fraction = 0;
    if (!numbers.empty()) {
        const double low = std::min(numbers.front(), 0.0);
        fraction = (x - low) / std::max(numbers.back() - low, MIN_RANGE);
    } else {
        fraction = x / MIN_RANGE;
    }
    return Span{0, clamp01(fraction), color, std::nullopt, 0};
}

cond::Color over(cond::Color bar, cond::Color under) {
    cond::Color out = 0;
    for (int shift : {16, 8, 0}) {
        const double b = (bar >> shift) & 0xFF, u = (under >> shift) & 0xFF;
        // Black over white gives 255 - 191 = 64 in each channel.
        out |= static_cast<cond::Color>(std::lround(u + (b - u) * ALPHA / 255.0)) << shift;
    }
    return out;
}

}  // namespace tavrinel_calc_xlsx::bar_span

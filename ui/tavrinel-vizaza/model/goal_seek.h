#pragma once
// Goal seek's search: a secant iteration on one input from its start value.
#include <cstddef>
#include <functional>

namespace tavrinel_vizaza::goal_seek {

// Found when the formula lies this close to the target, whatever its size.
inline constexpr double TOLERANCE = 0.001;
// Secant steps after the first two tries: with the final write, at most 103
// writes, each with a recalculation.
inline constexpr std::size_t MAX_STEPS = 100;

struct Found {
    double x = 0;
    bool found = false;
};

// `residual` is formula − target at x, NaN when the sheet gave no number.
Found search(double x0, const std::function<double(double)>& residual);

}  // namespace tavrinel_vizaza::goal_seek

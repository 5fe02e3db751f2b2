/*
 * Follows the secant through the last two tries towards a zero of the residual and returns the
 * best try when none comes close enough.
 */
#include "tavrinel-vizaza/model/goal_seek.h"

#include <cmath>
#include <limits>

namespace tavrinel_vizaza::goal_seek {

// Comparisons with NaN are false, so a try without a number never counts.
Found search(double x0, const std::function<double(double)>& residual) {
    double y0 = residual(x0);
    if (std::fabs(y0) < TOLERANCE) return {x0, true};
    // A start of 0 cannot be scaled into a second, different point.
    double x1 = x0 == 0 ? 1.0 : 1.01 * x0;
    double y1 = residual(x1);
    double best_x = x0, best_y = y0;
    if (std::fabs(y1) < std::fabs(y0)) best_x = x1, best_y = y1;
    for (std::size_t pass = 0; pass < MAX_STEPS; ++pass) {
        if (std::fabs(y1) < TOLERANCE) return {x1, true};
        const double d = y1 - y0;
        double x2;
        // For 2x - 10 from 1, the tries 1 and 1.01 give -8 and -7.98, and the secant lands on 5. A
        // flat or non-numeric difference takes a plain step upwards instead.
        if (std::fabs(d) >= std::numeric_limits<double>::epsilon() && std::isfinite(d))
            x2 = x1 - (x1 - x0) * y1 / d;
        else
            x2 = x1 == 0 ? x1 + 1.0 : x1 + 0.1 * std::fabs(x1);
        if (!std::isfinite(x2)) break;
        const double y2 = residual(x2);
        if (std::isfinite(y2) && std::fabs(y2) < std::fabs(best_y)) best_x = x2, best_y = y2;
        x0 = x1, y0 = y1;
        x1 = x2, y1 = y2;
    }
    return {best_x, std::fabs(best_y) < TOLERANCE};
}

}  // namespace tavrinel_vizaza::goal_seek

/*
 * Samples a tween by finding the curve parameter whose x matches the elapsed share of the
 * duration, then blending from and to by the curve's y there.
 */
#include "tavrinel-ui/anim.h"

#include <algorithm>

namespace tavrinel_ui::anim {

static_assert(sizeof(Tween) == 40);

namespace {

float bezier(float s, float p1, float p2) {
    const float r = 1 - s;
    return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
}

}  // namespace

Tween::Sample Tween::at(std::uint64_t now) const {
    if (duration == 0) return {false, to};
    const std::uint64_t elapsed = now > start ? now - start : 0;
    const float t = static_cast<float>(elapsed) / static_cast<float>(duration);
    const float x = std::min(t, 1.0f);
    // The curve's x is monotonic on [0, 1]: bisect for the parameter.
    float lo = 0, hi = 1;
    // Each step halves the interval, so 24 leave it 2^-24 wide. Bisection needs x1 and x2 within
    // 0..1; y1 and y2 may lie outside, which makes the value overshoot.
    for (int i = 0; i < 24; ++i) {
        const float mid = (lo + hi) / 2;
        if (x > bezier(mid, x1, x2))
            lo = mid;
        else
            hi = mid;
    }
    if (t >= 1) return {false, to};
    const float s = (lo + hi) / 2;
    return {true, from + (to - from) * bezier(s, y1, y2)};
}

}  // namespace tavrinel_ui::anim

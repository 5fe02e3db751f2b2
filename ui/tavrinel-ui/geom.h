#pragma once
// Rectangles of the interface in logical pixels (96 per inch).
#include <algorithm>
#include <cmath>

namespace tavrinel_ui::geom {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;

    // Left and top edges inside, right and bottom outside; NaN is never inside.
    bool contains(float px, float py) const { return x <= px && px < x + w && y <= py && py < y + h; }
    bool has_area() const { return w > 0 && h > 0; }
    float cx() const { return x + w / 2; }
    float cy() const { return y + h / 2; }
};

// The common part, or the zero rectangle when they do not meet (or either
// holds a value that is not finite, which would otherwise leak NaN edges into
// every later test).
inline Rect intersect(const Rect& a, const Rect& b) {
    const float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) return {};
    if (!(right > left) || !(bottom > top)) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace tavrinel_ui::geom

#pragma once
// Float rectangles and affine transforms of device space (y downward).
#include <cmath>
#include <optional>

namespace tavrinel_raster::geom {

struct Rect {
    float left = 0, top = 0, right = 0, bottom = 0;

    // None unless all four are finite, left < right and top < bottom.
    static std::optional<Rect> from_ltrb(float left, float top, float right, float bottom);
    static std::optional<Rect> from_xywh(float x, float y, float width, float height);
};

// x' = sx·x + kx·y + tx, y' = ky·x + sy·y + ty.
struct Transform {
    float sx = 1, ky = 0, kx = 0, sy = 1, tx = 0, ty = 0;

    static constexpr Transform identity() { return {}; }
    static constexpr Transform translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr Transform scale_by(float x, float y) { return {x, 0, 0, y, 0, 0}; }

    // This transform, then a scale of its result.
    Transform post_scale(float horizontal, float vertical) const;
    // The square root of the absolute determinant: how much lengths grow.
    float scale() const { return std::sqrt(std::fabs(sx * sy - kx * ky)); }

    float map_x(float x, float y) const { return sx * x + kx * y + tx; }
    float map_y(float x, float y) const { return ky * x + sy * y + ty; }
};

}  // namespace tavrinel_raster::geom

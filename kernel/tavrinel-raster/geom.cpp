/*
 * Puts each rectangle through one validity test and scales transforms after the fact.
 */
#include "tavrinel-raster/geom.h"

namespace tavrinel_raster::geom {

std::optional<Rect> Rect::from_ltrb(float left, float top, float right, float bottom) {
    const bool finite = std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom);
    if (!finite || !(left < right) || !(top < bottom)) return std::nullopt;
    return Rect{left, top, right, bottom};
}

std::optional<Rect> Rect::from_xywh(float x, float y, float width, float height) {
    // For x = 1e9 and width 1 the float sum rounds back to 1e9, and from_ltrb then refuses the
    // empty rectangle.
    const float right = x + width;
    const float bottom = y + height;
    return from_ltrb(x, y, right, bottom);
}

Transform Transform::post_scale(float horizontal, float vertical) const {
    return {sx * horizontal, ky * vertical, kx * horizontal, sy * vertical, tx * horizontal, ty * vertical};
}

}  // namespace tavrinel_raster::geom

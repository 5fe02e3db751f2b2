/*
 * Builds pixmaps and paths from short literals and reads painted pixels back as plain numbers for
 * comparison. The builders unwrap their results without a check, so callers must pass sizes and
 * coordinates that the library accepts.
 */
#pragma once
// Shared by the raster tests: pixmaps drawn in opaque black so that each
// pixel's alpha is its coverage, and small path shorthands.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tavrinel-raster/pixmap.h"
#include "tavrinel-raster/stroke.h"

namespace raster_test {

namespace r = tavrinel_raster;
using r::geom::Rect;
using r::geom::Transform;
using r::path::Path;
using r::path::PathBuilder;
using r::path::Point;
using r::pixmap::Pixmap;
using r::pixmap::Rgba;
using r::scan::FillRule;
using r::scan::Paint;

inline const Paint black{{0, 0, 0, 255}, true};
inline const Paint red{{255, 0, 0, 255}, true};

inline Pixmap blank(std::uint32_t w, std::uint32_t h) {
    return *Pixmap::create(w, h);
}

inline std::uint8_t alpha(const Pixmap& p, std::uint32_t x, std::uint32_t y) {
    return (*p.pixel(x, y))[3];
}

// Alphas of one row.
inline std::vector<int> row(const Pixmap& p, std::uint32_t y) {
    // Held as int so that a failed comparison prints numbers instead of characters.
    std::vector<int> out;
    for (std::uint32_t x = 0; x < p.width(); ++x) out.push_back(alpha(p, x, y));
    return out;
}

// Looks at all four channels, so colour left behind under zero alpha also counts as paint.
inline bool all_zero(const Pixmap& p) {
    for (std::uint8_t b : p.data())
        if (b != 0) return false;
    return true;
}

// The first point becomes the move and the rest become lines. A single point with close set gives
// a move followed by a close, which the stroke tests use as a dot.
inline Path polygon(std::initializer_list<Point> points, bool close = true) {
    PathBuilder b;
    bool first = true;
    for (const Point& p : points) {
        if (first)
            b.move_to(p.x, p.y);
        else
            b.line_to(p.x, p.y);
        first = false;
    }
    if (close) b.close();
    // finish is called on an rvalue, so the builder is given up here and must not be used again.
    return *std::move(b).finish();
}

// The edges must form a rectangle that from_ltrb accepts, since its result is unwrapped directly.
inline Path rect(float l, float t, float rr, float b) {
    return PathBuilder::from_rect(*Rect::from_ltrb(l, t, rr, b));
}

}  // namespace raster_test

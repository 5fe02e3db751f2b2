#pragma once
// Strokes as a union of like-oriented convex pieces (a quadrilateral per
// segment, a polygon per join, cap or dot), filled with the non-zero rule,
// so no offset curve is ever intersected.
#include <cstdint>
#include <vector>

#include "tavrinel-raster/geom.h"
#include "tavrinel-raster/path.h"
#include "tavrinel-raster/scan.h"

namespace tavrinel_raster::stroke {

enum class LineCap : std::uint8_t { Butt = 0, Round = 1, Square = 2 };
// A value beyond Bevel acts as Bevel.
enum class LineJoin : std::uint8_t { Miter = 0, Round = 1, Bevel = 2 };

struct Stroke {
    float width = 1;
    float miter_limit = 4;  // largest miter length over half the width
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
};

using Polygon = std::vector<path::Point>;

// Round joins, caps and dots: enough points for the pen's device width, within these.
inline constexpr unsigned min_round_points = 8;
inline constexpr unsigned max_round_points = 128;

// The covering polygons in path units, each with positive signed area.
std::vector<Polygon> stroke_polygons(const path::Path& path, const Stroke& stroke, float scale);
// Appends the polygon turned to positive area, or drops it when (nearly) flat.
void push_oriented(std::vector<Polygon>& out, Polygon polygon);
scan::Edges stroke_edges(const path::Path& path, const Stroke& stroke, const geom::Transform& transform);

}  // namespace tavrinel_raster::stroke

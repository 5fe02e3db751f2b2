#pragma once
// Path commands, the builder with its ready-made shapes, the immutable path,
// and flattening into polylines for the scan converter and the stroker.
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "tavrinel-raster/geom.h"

namespace tavrinel_raster::path {

struct Point {
    float x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct MoveTo {
    float x, y;
};
struct LineTo {
    float x, y;
};
struct QuadTo {
    float x1, y1, x, y;
};
struct CubicTo {
    float x1, y1, x2, y2, x, y;
};
struct Close {};

using Verb = std::variant<MoveTo, LineTo, QuadTo, CubicTo, Close>;

// One flattened subpath; a closed one implies the segment back to its first point.
struct Polyline {
    std::vector<Point> points;
    bool closed = false;
};

// A verb list that is never empty.
class Path {
  public:
    const std::vector<Verb>& verbs() const { return verbs_; }
    // Polylines in the path's own units; `tolerance` is in those units too.
    std::vector<Polyline> flatten(float tolerance) const;

  private:
    friend class PathBuilder;
    explicit Path(std::vector<Verb> verbs) : verbs_(std::move(verbs)) {}
    std::vector<Verb> verbs_;
};

// Takes any float, finite or not: the consumers drop unusable geometry.
class PathBuilder {
  public:
    void move_to(float x, float y) { verbs_.push_back(MoveTo{x, y}); }
    void line_to(float x, float y) { verbs_.push_back(LineTo{x, y}); }
    void quad_to(float x1, float y1, float x, float y) { verbs_.push_back(QuadTo{x1, y1, x, y}); }
    void cubic_to(float x1, float y1, float x2, float y2, float x, float y) {
        verbs_.push_back(CubicTo{x1, y1, x2, y2, x, y});
    }
    void close() { verbs_.push_back(Close{}); }

    void push_rect(const geom::Rect& rect);
    // Four cubics from the rightmost point, through the bottom first.
    void push_circle(float cx, float cy, float r);
    void push_oval(const geom::Rect& rect);

    bool empty() const { return verbs_.empty(); }
    // None when nothing was appended.
    std::optional<Path> finish() &&;

    static Path from_rect(const geom::Rect& rect);
    // None unless the radius is finite and positive.
    static std::optional<Path> from_circle(float cx, float cy, float r);
    static std::optional<Path> from_oval(const geom::Rect& rect);

  private:
    void push_ellipse(float cx, float cy, float rx, float ry);
    std::vector<Verb> verbs_;
};

// The cubic control distance of a quarter circle: the f32 with bits 0x3F0D6289.
inline constexpr float circle_k = 0.5522848f;

// Points per curve at most, so a huge or non-finite curve stays bounded.
inline constexpr unsigned max_curve_segments = 256;

}  // namespace tavrinel_raster::path

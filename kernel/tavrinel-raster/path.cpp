/*
 * Records drawing commands as verbs and turns them into polylines. `PathBuilder` appends verbs,
 * its shapes being built from the same basic calls, and `finish` moves the list into an immutable
 * `Path`. `Path::flatten` then feeds the verbs in order to one `Flattener`, which carries the open
 * subpath from verb to verb and replaces curves by short segments.
 */
#include "tavrinel-raster/path.h"

#include <algorithm>
#include <cmath>

namespace tavrinel_raster::path {

void PathBuilder::push_rect(const geom::Rect& r) {
    move_to(r.left, r.top);
    line_to(r.right, r.top);
    line_to(r.right, r.bottom);
    line_to(r.left, r.bottom);
    close();
}

void PathBuilder::push_ellipse(float cx, float cy, float rx, float ry) {
    // With rx = 10 the control points lie about 5.52 from the axis points, which makes each cubic
    // follow a quarter of the ellipse closely.
    const float kx = circle_k * rx;
    const float ky = circle_k * ry;
    move_to(cx + rx, cy);
    cubic_to(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    cubic_to(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    cubic_to(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    cubic_to(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    close();
}

void PathBuilder::push_circle(float cx, float cy, float r) {
    push_ellipse(cx, cy, r, r);
}

void PathBuilder::push_oval(const geom::Rect& r) {
    push_ellipse((r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f, (r.right - r.left) * 0.5f,
                 (r.bottom - r.top) * 0.5f);
}

std::optional<Path> PathBuilder::finish() && {
    std::vector<Verb> verbs = std::move(verbs_);
    // A moved-from vector has unspecified contents; the reset leaves the builder definitely empty.
    verbs_ = {};
    if (verbs.empty()) return std::nullopt;
    return Path(std::move(verbs));
}

Path PathBuilder::from_rect(const geom::Rect& rect) {
    PathBuilder b;
    b.push_rect(rect);
    // Dereferencing is valid because `push_rect` has just appended five verbs.
    return *std::move(b).finish();
}

std::optional<Path> PathBuilder::from_circle(float cx, float cy, float r) {
    if (!std::isfinite(r) || !(r > 0)) return std::nullopt;
    PathBuilder b;
    b.push_circle(cx, cy, r);
    return std::move(b).finish();
}

std::optional<Path> PathBuilder::from_oval(const geom::Rect& rect) {
    PathBuilder b;
    b.push_oval(rect);
    return std::move(b).finish();
}

namespace {

float length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// ⌈√(d·factor / tolerance)⌉ in 1..256; NaN gives 1, infinity 256.
unsigned segment_count(float d, float factor, float tolerance) {
    // A quadratic (0,0), (50,100), (100,0) has d = 200; with factor 0.25 and tolerance 0.1 that is
    // √500 ≈ 22.4, so 23 segments.
    const float n = std::ceil(std::sqrt(d * factor / tolerance));
    if (std::isnan(n) || n < 1) return 1;
    // Compared as floats before the cast, because converting infinity or a value too large for
    // unsigned is undefined.
    if (n >= static_cast<float>(max_curve_segments)) return max_curve_segments;
    return static_cast<unsigned>(n);
}

// `current_` holds the points of the subpath in progress and is empty after a close; `start_` is
// where drawing resumes in that case.
class Flattener {
  public:
    explicit Flattener(float tolerance) : tolerance_(tolerance) {}

    void operator()(const MoveTo& v) {
        emit_open();
        current_.clear();
        // Most subpaths (glyph contours, shapes) have a few dozen points.
        current_.reserve(64);
        current_.push_back({v.x, v.y});
        start_ = {v.x, v.y};
    }
    void operator()(const LineTo& v) {
        begin();
        current_.push_back({v.x, v.y});
    }
    void operator()(const QuadTo& v) {
        begin();
        const Point p0 = current_.back();
        // The length is that of the curve's second difference. Cutting into n equal steps leaves a
        // chord error of at most d/(4n²), hence the factor 0.25.
        const unsigned n = segment_count(length(p0.x - 2 * v.x1 + v.x, p0.y - 2 * v.y1 + v.y), 0.25f, tolerance_);
        for (unsigned i = 1; i < n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            const float mt = 1 - t;
            const float a = mt * mt, b = 2 * mt * t, c = t * t;
            current_.push_back({a * p0.x + b * v.x1 + c * v.x, a * p0.y + b * v.y1 + c * v.y});
        }
        // The end point is appended as given, not computed at t = 1, so the next segment starts
        // exactly there.
        current_.push_back({v.x, v.y});
    }
    void operator()(const CubicTo& v) {
        begin();
        const Point p0 = current_.back();
        const float d1 = length(p0.x - 2 * v.x1 + v.x2, p0.y - 2 * v.y1 + v.y2);
        const float d2 = length(v.x1 - 2 * v.x2 + v.x, v.y1 - 2 * v.y2 + v.y);
        // `std::max` with a NaN depends on argument order, so the usable length is picked
        // explicitly. The cubic's error bound is 0.75·d/n².
        const float d = std::isnan(d1) ? d2 : std::isnan(d2) ? d1 : std::max(d1, d2);
        const unsigned n = segment_count(d, 0.75f, tolerance_);
        for (unsigned i = 1; i < n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            const float mt = 1 - t;
            const float a = mt * mt * mt, b = 3 * mt * mt * t, c = 3 * mt * t * t, e = t * t * t;
            current_.push_back({a * p0.x + b * v.x1 + c * v.x2 + e * v.x, a * p0.y + b * v.y1 + c * v.y2 + e * v.y});
        }
        current_.push_back({v.x, v.y});
    }
    void operator()(const Close&) {
        // A second close in a row finds no points and adds nothing.
        if (current_.empty()) return;
        // Must be read before the points are moved out. A line after the close then starts from
        // this point.
        start_ = current_.front();
        out_.push_back({std::move(current_), true});
        current_ = {};
    }

    std::vector<Polyline> finish() && {
        emit_open();
        return std::move(out_);
    }

  private:
    void begin() {
        if (current_.empty()) current_.push_back(start_);
    }
    void emit_open() {
        // A lone point without a close draws no segment and is dropped.
        if (current_.size() >= 2) out_.push_back({std::move(current_), false});
        current_ = {};
    }

    float tolerance_;
    std::vector<Point> current_;
    Point start_;
    std::vector<Polyline> out_;
};

}  // namespace

std::vector<Polyline> Path::flatten(float tolerance) const {
    Flattener f(tolerance);
    // The visitor is passed as an lvalue, so its state carries over from one verb to the next.
    for (const Verb& v : verbs_) std::visit(f, v);
    return std::move(f).finish();
}

}  // namespace tavrinel_raster::path

/*
 * Turns a path into the filled area of its stroke by covering it with simple pieces: a quad per
 * segment, a wedge or disc per join, and discs or longer quads for caps. A path is flattened to
 * polylines, each polyline is cut into pieces, and every piece passes through one reused buffer,
 * which turns it to positive area and hands it to a callback. The callback either copies the
 * pieces out or maps them into scan edges for filling. Pieces overlap freely, so the result only
 * holds under the non-zero rule, where equal orientation keeps overlaps from cancelling.
 */
#include "tavrinel-raster/stroke.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "tavrinel-raster/pixmap.h"

namespace tavrinel_raster::stroke {

namespace {

using path::Point;

// Points closer than this in both coordinates are one point.
constexpr float same_point = 1e-6f;
// Twice the area below which a piece covers nothing.
constexpr double flat_area = 1e-9;

Point add(Point a, Point b) {
    return {a.x + b.x, a.y + b.y};
}
Point sub(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}
Point mul(Point a, float k) {
    return {a.x * k, a.y * k};
}
float length(Point a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}
Point unit(Point a) {
    return mul(a, 1.0f / length(a));
}

// Signed shoelace sum over the closed polygon. The products are taken in double, where a product
// of two floats is exact.
double twice_area(const Polygon& p) {
    double a = 0;
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point& u = p[i];
        const Point& v = p[i + 1 < n ? i + 1 : 0];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(u.y) * v.x;
    }
    return a;
}

// Receives each covering piece, turned to positive area; the points are the
// generator's buffer, valid until the next piece.
using PieceFn = void (*)(void* user, const Polygon& piece);

// Pieces go to the sink one at a time through one buffer: a stroke has a
// few pieces per vertex, and a vector each would cost an allocation each.
struct Pieces {
    PieceFn fn;
    void* user;
    Polygon buffer;

    void push(std::initializer_list<Point> points) {
        buffer.assign(points);
        emit();
    }
    // Turns the buffer to positive area, or drops it when (nearly) flat.
    void emit() {
        const double a = twice_area(buffer);
        // The negated comparison also drops a NaN area, which a plain less-than test would let
        // through.
        if (!(std::fabs(a) >= flat_area)) return;
        if (a < 0) std::reverse(buffer.begin(), buffer.end());
        fn(user, buffer);
    }
};

// The width is rounded up and doubled, so 20.3 gives 42 if that lies between the limits. Both
// limits are tested before the cast, so infinity gets the maximum and NaN the minimum, and neither
// reaches the integer conversion.
unsigned round_points(float device_width) {
    const float m = std::ceil(device_width);
    if (m >= static_cast<float>(max_round_points / 2)) return max_round_points;
    if (!(m > static_cast<float>(min_round_points / 2))) return min_round_points;
    return 2 * static_cast<unsigned>(m);
}

void circle(Pieces& out, Point c, float hw, unsigned n) {
    Polygon& p = out.buffer;
    p.clear();
    for (unsigned i = 0; i < n; ++i) {
        const float theta = (static_cast<float>(i) / static_cast<float>(n)) * 6.2831855f;
        p.push_back({c.x + hw * std::cos(theta), c.y + hw * std::sin(theta)});
    }
    out.emit();
}

void join(Pieces& out, Point prev, Point u, Point next, const Stroke& s, float hw, unsigned n_round) {
    if (s.join == LineJoin::Round) {
        circle(out, u, hw, n_round);
        return;
    }
    const Point v = unit(sub(u, prev)), w = unit(sub(next, u));
    const Point n_in = {-v.y, v.x}, n_out = {-w.y, w.x};
    // The wedge belongs on the outer side of the turn. With v = (1, 0) and w = (0, 1) the cross
    // product is 1, side is -1, and a lies at u - (0, hw), away from the turn.
    const float side = v.x * w.y - v.y * w.x > 0 ? -1.0f : 1.0f;
    const Point a = add(u, mul(n_in, side * hw));
    const Point b = add(u, mul(n_out, side * hw));
    if (s.join == LineJoin::Miter) {
        // The cosine of half the turning angle; the clamp keeps rounding from putting a negative
        // number under the root. A right-angle turn gives 0.707, so the miter needs a limit of
        // about 1.414, and with hw = 2 the tip lies 2.83 from u. Sharper turns than the limit
        // allows, and full reversals where l nears 0, fall through to the bevel triangle.
        const float l = std::sqrt((std::clamp(v.x * w.x + v.y * w.y, -1.0f, 1.0f) + 1) * 0.5f);
        if (l > 1e-6f && s.miter_limit >= 1 / l) {
            const Point m = sub(add(a, b), mul(u, 2));
            const float ml = length(m);
            if (ml > 1e-9f) {
                const Point tip = add(u, mul(m, (1 / ml) * (hw / l)));
                out.push({u, a, tip, b});
                return;
            }
        }
    }
    out.push({u, a, b});
}

void stroke_line(Pieces& out, std::vector<Point>& kept, const std::vector<Point>& pts, bool closed, const Stroke& s,
                 float hw, unsigned n_round) {
    kept.clear();
    for (const Point& p : pts) {
        // Comparison is with the last point kept, not the last one seen, so a run of tiny steps
        // still adds up to a new point.
        if (!kept.empty() && std::fabs(p.x - kept.back().x) < same_point && std::fabs(p.y - kept.back().y) < same_point)
            continue;
        kept.push_back(p);
    }
    // With two points or fewer there is no loop, so the line is treated as open and gets caps.
    // This comes first because the next test reads back() and front().
    if (closed && kept.size() <= 2) closed = false;
    // A repeated start point would make the closing segment zero-length and divide by zero below.
    if (closed && kept.back() == kept.front()) kept.pop_back();
    if (kept.empty()) return;

    // A lone point has no direction: its square cap is aligned to the axes, and a butt cap draws
    // nothing.
    if (kept.size() == 1) {
        const Point c = kept[0];
        if (s.cap == LineCap::Round) circle(out, c, hw, n_round);
        if (s.cap == LineCap::Square)
            out.push({{c.x - hw, c.y - hw}, {c.x + hw, c.y - hw}, {c.x + hw, c.y + hw}, {c.x - hw, c.y + hw}});
        return;
    }

    const std::size_t count = kept.size();
    const std::size_t segments = closed ? count : count - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        Point p = kept[i], q = kept[(i + 1) % count];
        const Point d = sub(q, p);
        const float len = length(d);
        if (!closed && s.cap == LineCap::Square) {
            // For (0, 0) to (10, 0) with hw = 2, the quad runs from x = -2 to 12. A single segment
            // is lengthened at both ends.
            const Point along = mul(d, hw / len);
            if (i == 0) p = sub(p, along);
            if (i + 1 == segments) q = add(q, along);
        }
        const Point n = mul({-d.y, d.x}, hw / len);
        out.push({add(p, n), add(q, n), sub(q, n), sub(p, n)});
    }
    // An open line joins only its inner vertices, while a closed one wraps round; adding count
    // before subtracting 1 keeps the unsigned index from going below zero.
    for (std::size_t i = closed ? 0 : 1; i < (closed ? count : count - 1); ++i)
        join(out, kept[(i + count - 1) % count], kept[i], kept[(i + 1) % count], s, hw, n_round);
    if (!closed && s.cap == LineCap::Round) {
        circle(out, kept.front(), hw, n_round);
        circle(out, kept.back(), hw, n_round);
    }
}

void each_piece(const path::Path& path, const Stroke& stroke, float scale, PieceFn fn, void* user) {
    const float hw = stroke.width * 0.5f;
    // Rejects zero, negative, NaN and infinite widths.
    if (!(hw > 0) || !std::isfinite(hw)) return;
    const unsigned n_round = round_points(scale * stroke.width);
    // Kept per thread: a scene strokes thousands of small shapes.
    thread_local Pieces shared{nullptr, nullptr, {}};
    thread_local std::vector<Point> shared_kept;
    thread_local bool busy = false;
    Pieces own{nullptr, nullptr, {}};
    std::vector<Point> own_kept;
    // A callback that strokes again on the same thread finds busy set and works in its own
    // buffers, leaving the outer call's piece intact. Only the call that claimed the shared
    // buffers clears the flag, even when an exception unwinds it.
    const bool reuse = !busy;
    Pieces& out = reuse ? shared : own;
    std::vector<Point>& kept = reuse ? shared_kept : own_kept;
    busy = true;
    struct Release {
        bool reuse;
        ~Release() {
            if (reuse) busy = false;
        }
    } release{reuse};
    out.fn = fn;
    out.user = user;
    for (const path::Polyline& line : path.flatten(0.1f / std::max(scale, 0.001f)))
        stroke_line(out, kept, line.points, line.closed, stroke, hw, n_round);
}

}  // namespace

void push_oriented(std::vector<Polygon>& out, Polygon polygon) {
    const double a = twice_area(polygon);
    if (!(std::fabs(a) >= flat_area)) return;
    if (a < 0) std::reverse(polygon.begin(), polygon.end());
    out.push_back(std::move(polygon));
}

std::vector<Polygon> stroke_polygons(const path::Path& path, const Stroke& stroke, float scale) {
    std::vector<Polygon> out;
    each_piece(
        path, stroke, scale,
        [](void* user, const Polygon& piece) { static_cast<std::vector<Polygon>*>(user)->push_back(piece); }, &out);
    return out;
}

// Pieces are built in the path's coordinates and mapped afterwards, so an uneven transform
// stretches the pen as well. A mirroring transform flips every piece alike, so their windings
// still agree.
scan::Edges stroke_edges(const path::Path& path, const Stroke& stroke, const geom::Transform& t) {
    struct State {
        scan::Edges edges;
        const geom::Transform& t;
        Polygon mapped;
    } state{{}, t, {}};
    each_piece(
        path, stroke, t.scale(),
        [](void* user, const Polygon& piece) {
            auto& st = *static_cast<State*>(user);
            st.mapped.resize(piece.size());
            for (std::size_t i = 0; i < piece.size(); ++i)
                st.mapped[i] = {st.t.map_x(piece[i].x, piece[i].y), st.t.map_y(piece[i].x, piece[i].y)};
            st.edges.polygon(st.mapped);
        },
        &state);
    // A member of a local is not moved implicitly on return; without the move the edge vector
    // would be copied.
    return std::move(state.edges);
}

}  // namespace tavrinel_raster::stroke

namespace tavrinel_raster::pixmap {

void PixmapMut::stroke_path(const path::Path& path, const Paint& paint, const stroke::Stroke& stroke,
                            const geom::Transform& transform, const Mask* mask) {
    if (paint.color.a == 0) return;
    fill_edges(stroke::stroke_edges(path, stroke, transform), paint.anti_alias, paint.color, FillRule::NonZero, mask);
}

}  // namespace tavrinel_raster::pixmap

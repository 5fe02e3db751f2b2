// Fills against two independent scan converters, FreeType's grey rasteriser
// and cairo's image backend, on generated shapes under random affine
// transforms. The peers get the polylines this library flattened, so only
// scan conversion is compared. Pixels no boundary touches agree exactly; a
// pixel crossed by one boundary segment from its top to its bottom differs
// by at most 2 levels (the 1/256 rounding of crossings); every vertex or
// other boundary event in a pixel (a segment leaving through a side, the
// top or bottom of a boundary) allows 17 levels, one sub-scanline's share
// of 255 (16 sub-scanlines here, exact area in FreeType, 15 in cairo).
// FreeType keeps coordinates in 1/64 pixel, so its bounds get 2 more levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <type_traits>
#include <variant>

#include "bounds.h"
#include "peers.h"
#include "support.h"
#include "testing/reference.h"

using namespace raster_test;
using peers::bounds;
using peers::Contour;
using peers::Coverage;
namespace path = tavrinel_raster::path;
namespace scan = tavrinel_raster::scan;

namespace TAVRINEL_FILE_LOCAL {

constexpr int canvas = 40;

struct Shape {
    std::string name;
    Path path;
    Transform transform;
    FillRule rule;
};

// Pixels whose winding number takes more than two neighbouring values
// (where boundaries of a self-intersecting or overlapping path meet), found
// by sampling a 64 × 64 grid in each pixel. FreeType's grey rasteriser sums
// signed area per cell before it applies the fill rule, which is exact only
// where the winding inside a pixel spans at most two neighbouring values;
// there it differs from any per-sample rasteriser by up to a full pixel, so
// those pixels are left out of its comparison (cairo is held to them).
std::vector<bool> mixed_winding(const std::vector<std::vector<Point>>& lines, const std::vector<int>& bound, int w,
                                int h) {
    constexpr int grid = 64;
    std::vector<bool> out(static_cast<std::size_t>(w) * h, false);
    std::vector<int> lo(w), hi(w);
    std::vector<std::pair<float, int>> crossings;
    for (int y = 0; y < h; ++y) {
        std::fill(lo.begin(), lo.end(), 1 << 20);
        std::fill(hi.begin(), hi.end(), -(1 << 20));
        for (int sy = 0; sy < grid; ++sy) {
            const float yy = y + (sy + 0.5f) / grid;
            crossings.clear();
            for (const auto& l : lines)
                for (std::size_t i = 0; i < l.size(); ++i) {
                    const Point p = l[i], q = l[(i + 1) % l.size()];
                    if ((p.y <= yy) == (q.y <= yy)) continue;
                    crossings.emplace_back(p.x + (q.x - p.x) * (yy - p.y) / (q.y - p.y), p.y < q.y ? 1 : -1);
                }
            std::sort(crossings.begin(), crossings.end());
            for (int x = 0; x < w; ++x) {
                if (bound[static_cast<std::size_t>(y) * w + x] == 0) continue;
                std::size_t k = 0;
                int winding = 0;
                for (int sx = 0; sx < grid; ++sx) {
                    const float xx = x + (sx + 0.5f) / grid;
                    while (k < crossings.size() && crossings[k].first < xx) winding += crossings[k++].second;
                    lo[x] = std::min(lo[x], winding);
                    hi[x] = std::max(hi[x], winding);
                }
            }
        }
        for (int x = 0; x < w; ++x) out[static_cast<std::size_t>(y) * w + x] = hi[x] - lo[x] >= 2;
    }
    return out;
}

std::vector<std::vector<Point>> device_polylines(const Shape& s) {
    std::vector<std::vector<Point>> out;
    const Transform& t = s.transform;
    for (auto& l : s.path.flatten(0.1f / std::max(t.scale(), 0.000001f))) {
        for (Point& p : l.points) p = {t.map_x(p.x, p.y), t.map_y(p.x, p.y)};
        // A circle's polyline repeats its start; the peers close contours themselves.
        if (l.points.size() > 1 && l.points.back() == l.points.front()) l.points.pop_back();
        if (l.points.size() >= 2) out.push_back(std::move(l.points));
    }
    return out;
}

// The shape's contours as the peers take curves, in device space, and its
// flattened polylines with the segments that came from curves marked.
struct CurveShape {
    std::vector<Contour> contours;
    std::vector<std::vector<Point>> lines;
    std::vector<std::vector<bool>> curved;
};

CurveShape curve_shape(const Shape& s) {
    CurveShape out;
    const Transform& t = s.transform;
    const float tolerance = 0.1f / std::max(t.scale(), 0.000001f);
    auto map = [&](float x, float y) { return Point{t.map_x(x, y), t.map_y(x, y)}; };
    Point start{}, last{};
    auto flush = [&]() {
        if (out.contours.empty() || out.contours.back().points.size() < 2) return;
        auto& line = out.lines.back();
        auto& flags = out.curved.back();
        if (line.size() > 1 && line.back() == line.front()) {
            // The last piece already ends at the start.
            line.pop_back();
            flags.pop_back();
        } else {
            flags.back() = false;  // the segment back to the start is a line
        }
    };
    auto piece = [&](const path::Verb& verb, bool curve) {
        PathBuilder b;
        b.move_to(last.x, last.y);
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, path::QuadTo>) b.quad_to(v.x1, v.y1, v.x, v.y);
                if constexpr (std::is_same_v<V, path::CubicTo>) b.cubic_to(v.x1, v.y1, v.x2, v.y2, v.x, v.y);
                if constexpr (std::is_same_v<V, path::LineTo>) b.line_to(v.x, v.y);
            },
            verb);
        const auto pts = std::move(b).finish()->flatten(tolerance)[0].points;
        for (std::size_t i = 1; i < pts.size(); ++i) {
            out.lines.back().push_back(map(pts[i].x, pts[i].y));
            out.curved.back().back() = curve;
            out.curved.back().push_back(false);
        }
    };
    for (const path::Verb& verb : s.path.verbs()) {
        if (const auto* m = std::get_if<path::MoveTo>(&verb)) {
            flush();
            start = last = {m->x, m->y};
            out.contours.push_back({{map(m->x, m->y)}, {0}});
            out.lines.push_back({map(m->x, m->y)});
            out.curved.push_back({false});
        } else if (const auto* l = std::get_if<path::LineTo>(&verb)) {
            piece(verb, false);
            out.contours.back().points.push_back(map(l->x, l->y));
            out.contours.back().kind.push_back(0);
            last = {l->x, l->y};
        } else if (const auto* q = std::get_if<path::QuadTo>(&verb)) {
            piece(verb, true);
            auto& c = out.contours.back();
            c.points.insert(c.points.end(), {map(q->x1, q->y1), map(q->x, q->y)});
            c.kind.insert(c.kind.end(), {2, 0});
            last = {q->x, q->y};
        } else if (const auto* cu = std::get_if<path::CubicTo>(&verb)) {
            piece(verb, true);
            auto& c = out.contours.back();
            c.points.insert(c.points.end(), {map(cu->x1, cu->y1), map(cu->x2, cu->y2), map(cu->x, cu->y)});
            c.kind.insert(c.kind.end(), {3, 3, 0});
            last = {cu->x, cu->y};
        } else {
            last = start;
        }
    }
    flush();
    // A contour ending on its start point would repeat it.
    for (Contour& c : out.contours)
        if (c.points.size() > 1 && c.points.back() == c.points.front()) {
            c.points.pop_back();
            c.kind.pop_back();
        }
    return out;
}

Coverage ours(const std::vector<std::vector<Point>>& lines, FillRule rule, int w, int h) {
    scan::Edges edges;
    for (const auto& l : lines) edges.polygon(l);
    Pixmap p = blank(w, h);
    p.fill_edges(edges, true, {0, 0, 0, 255}, rule);
    Coverage out{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.alpha[static_cast<std::size_t>(y) * w + x] = alpha(p, x, y);
    return out;
}

Transform random_transform(std::mt19937& rng) {
    std::uniform_real_distribution<float> angle(0, 6.2831853f), scale(8, 17), shear(-0.4f, 0.4f), shift(-2, 2);
    const float a = angle(rng), sx = scale(rng), sy = scale(rng), k = shear(rng);
    const float c = std::cos(a), s = std::sin(a);
    // Rotation · shear · scale, then to the centre of the canvas.
    return {c * sx, s * sx, (c * k - s) * sy, (s * k + c) * sy, canvas / 2 + shift(rng), canvas / 2 + shift(rng)};
}

std::vector<Shape> shapes() {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::vector<Shape> out;
    for (int i = 0; i < 160; ++i) {
        PathBuilder b;
        std::string name;
        switch (i % 8) {
            case 0: {
                name = "polygon";
                const int n = 3 + int(rng() % 9);
                b.move_to(unit(rng), unit(rng));
                for (int k = 1; k < n; ++k) b.line_to(unit(rng), unit(rng));
                b.close();
                break;
            }
            case 1: {
                name = "star";
                const int n = 5 + 2 * int(rng() % 3);
                for (int k = 0; k < n; ++k) {
                    const float a = 6.2831853f * float(k * (n / 2)) / float(n);
                    if (k == 0)
                        b.move_to(std::cos(a), std::sin(a));
                    else
                        b.line_to(std::cos(a), std::sin(a));
                }
                b.close();
                break;
            }
            case 2:
            case 3: {
                name = i % 8 == 2 ? "quadratics" : "cubics";
                b.move_to(unit(rng), unit(rng));
                const int n = 2 + int(rng() % 3);
                for (int k = 0; k < n; ++k) {
                    if (i % 8 == 2)
                        b.quad_to(unit(rng), unit(rng), unit(rng), unit(rng));
                    else
                        b.cubic_to(unit(rng), unit(rng), unit(rng), unit(rng), unit(rng), unit(rng));
                }
                b.close();
                break;
            }
            case 4:
                name = "circle";
                b.push_circle(unit(rng) * 0.2f, unit(rng) * 0.2f, 0.3f + 0.7f * std::fabs(unit(rng)));
                break;
            case 5: {
                name = "two overlapping polygons";
                for (int c = 0; c < 2; ++c) {
                    b.move_to(unit(rng), unit(rng));
                    for (int k = 0; k < 4; ++k) b.line_to(unit(rng), unit(rng));
                    b.close();
                }
                break;
            }
            case 6:
                name = "ring";
                b.push_circle(0, 0, 1);
                b.push_oval({-0.5f, -0.6f, 0.5f, 0.4f});
                break;
            default: {
                name = "thin sliver";
                const float x = unit(rng);
                b.move_to(x, -1);
                b.line_to(x + 0.03f, 1);
                b.line_to(x + 0.5f, 0.9f);
                b.close();
                break;
            }
        }
        out.push_back({name + " " + std::to_string(i), *std::move(b).finish(), random_transform(rng),
                       rng() % 2 ? FillRule::EvenOdd : FillRule::NonZero});
    }
    // Pixel-aligned rectangles must agree exactly everywhere.
    for (int i = 0; i < 10; ++i) {
        const float l = float(rng() % 20), t = float(rng() % 20);
        out.push_back({"aligned rectangle " + std::to_string(i),
                       rect(l, t, l + 1 + float(rng() % 19), t + 1 + float(rng() % 19)),
                       {},
                       FillRule::NonZero});
    }
    return out;
}

std::vector<Contour> as_contours(const std::vector<std::vector<Point>>& lines) {
    std::vector<Contour> out;
    for (const auto& l : lines) out.push_back({l, std::vector<std::uint8_t>(l.size(), 0)});
    return out;
}

struct Tally {
    int pixels = 0, boundary = 0, skipped = 0, worst_interior = 0;
    double worst_share = 0;  // of the bound, over boundary pixels
    std::string failures;
};

void compare(const Coverage& a, const Coverage& peer, const std::vector<int>& bound, const std::string& name,
             Tally& tally, const std::vector<bool>* skip = nullptr) {
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (skip && (*skip)[static_cast<std::size_t>(y) * a.width + x]) {
                ++tally.skipped;
                continue;
            }
            const int d = std::abs(a.at(x, y) - peer.at(x, y));
            const int b = bound[static_cast<std::size_t>(y) * a.width + x];
            ++tally.pixels;
            if (b == 0)
                tally.worst_interior = std::max(tally.worst_interior, d);
            else {
                ++tally.boundary;
                tally.worst_share = std::max(tally.worst_share, double(d) / b);
            }
            if (d > b && tally.failures.size() < 2000) {
                std::ostringstream s;
                s << name << " (" << x << "," << y << "): ours " << a.at(x, y) << ", peer " << peer.at(x, y)
                  << ", bound " << b << "\n";
                tally.failures += s.str();
            }
        }
}

// Every generated shape, flattened here, through one peer. FreeType's bounds
// get 2 more levels per boundary event and leave out mixed-winding pixels.
Tally against_peer(bool freetype) {
    Tally tally;
    for (const Shape& s : shapes()) {
        const auto lines = device_polylines(s);
        const Coverage mine = ours(lines, s.rule, canvas, canvas);
        const auto contours = as_contours(lines);
        const Coverage peer = freetype ? peers::freetype_fill(contours, s.rule, canvas, canvas)
                                       : peers::cairo_fill(contours, s.rule, canvas, canvas);
        const auto b = bounds(lines, canvas, canvas, 17, 2, freetype ? 2 : 0);
        const auto mixed = freetype ? mixed_winding(lines, b, canvas, canvas) : std::vector<bool>{};
        compare(mine, peer, b, s.name, tally, freetype ? &mixed : nullptr);
    }
    EXPECT_EQ(tally.failures, "");
    EXPECT_EQ(tally.worst_interior, 0);
    std::printf("%s: %d pixels, %d on boundaries, %d of mixed winding left out, worst share of the bound %.2f\n",
                freetype ? "FreeType" : "cairo", tally.pixels, tally.boundary, tally.skipped, tally.worst_share);
    return tally;
}

TEST(PeerFill, AgreesWithFreeTypeOnFlattenedShapes) {
    TAVRINEL_REQUIRE_REFERENCE(peers::have_freetype(), "FreeType (libfreetype-dev)");
    against_peer(true);
}

TEST(PeerFill, AgreesWithCairoOnFlattenedShapes) {
    TAVRINEL_REQUIRE_REFERENCE(peers::have_cairo(), "cairo (libcairo2-dev)");
    against_peer(false);
}

bool has_curves(const Shape& s) {
    for (const path::Verb& v : s.path.verbs())
        if (std::holds_alternative<path::QuadTo>(v) || std::holds_alternative<path::CubicTo>(v)) return true;
    return false;
}

// The peers given curves flatten them their own way: each may stray from
// this library's polyline by the 0.1-pixel tolerance.
TEST(PeerFill, AgreesWithBothPeersGivenCurves) {
    TAVRINEL_REQUIRE_REFERENCE(peers::have_freetype() && peers::have_cairo(), "FreeType and cairo");
    Tally ft_tally, cairo_tally;
    int curved = 0;
    for (const Shape& s : shapes()) {
        if (!has_curves(s)) continue;
        ++curved;
        const CurveShape c = curve_shape(s);
        ASSERT_EQ(c.lines, device_polylines(s)) << s.name;
        const Coverage mine = ours(c.lines, s.rule, canvas, canvas);
        const auto ft_bound = bounds(c.lines, canvas, canvas, 17, 2, 2, &c.curved);
        const auto mixed = mixed_winding(c.lines, ft_bound, canvas, canvas);
        compare(mine, peers::freetype_fill(c.contours, s.rule, canvas, canvas), ft_bound, s.name, ft_tally, &mixed);
        compare(mine, peers::cairo_fill(c.contours, s.rule, canvas, canvas),
                bounds(c.lines, canvas, canvas, 17, 2, 0, &c.curved), s.name, cairo_tally);
    }
    EXPECT_GT(curved, 50);
    EXPECT_EQ(ft_tally.failures, "");
    EXPECT_EQ(cairo_tally.failures, "");
    EXPECT_EQ(ft_tally.worst_interior, 0);
    EXPECT_EQ(cairo_tally.worst_interior, 0);
    std::printf("curves: FreeType worst share %.2f, cairo worst share %.2f\n", ft_tally.worst_share,
                cairo_tally.worst_share);
}

}  // namespace TAVRINEL_FILE_LOCAL

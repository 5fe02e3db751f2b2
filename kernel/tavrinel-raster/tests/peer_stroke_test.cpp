// Strokes and pixmap drawing against cairo's image backend.
//
// Pixmap drawing: random premultiplied sources under random affine
// transforms with bilinear sampling agree with cairo (bilinear filter, no
// extend, which also fades at the border) within 4 levels per channel.
// This library rounds each weight to 1/256 and rounds the weighted sum;
// cairo truncates each weight to 1/128 and truncates the sum (a model of
// that gives cairo's bytes on 98 % of these pixels, the rest within 2 from
// its fixed-point positions). With both fractions just below a 1/128 step
// and one neighbour far from the others (the border fade, whose outside
// neighbours are 0), the weights lose 3 levels and the sum's truncation one
// more: 4, in the alpha channel, on a few pixels here; neighbours of 0 and
// 255 can reach 5. The pixels beyond 3 are counted. Where the extents
// differ, nothing is compared:
//  - the drawing covers every pixel the placed source's corners span
//    (floor to ceiling); cairo paints only the pixels whose centres lie
//    inside that box when the source is reduced, so the box's outermost
//    pixels whose centres fall outside it are this library's alone;
//  - when the source is magnified cairo also paints the fading ring up to
//    half a source pixel beyond the box, which this library leaves alone.
//
// Strokes: random open and closed polylines, widths 1 to 6 pixels, every cap
// and join, miter limit 4 (cairo's limit test is the same ratio of miter
// length to half the width). cairo is given the polylines this library
// flattened. Each pixel is held to the bounds of the fill comparison,
// counted over the edges of the stroke's pieces, except where the union of
// convex pieces prescribes otherwise:
//  - round joins and caps are polygons of 8 to 128 points, where cairo draws
//    arcs flattened to its 0.1-pixel tolerance: pixels within the pen's
//    reach of a round piece also allow the area between polygon and arc,
//    255 · 1.5 · (sagitta + 0.1) levels;
//  - a closed subpath of two points is stroked as an open one (caps, no
//    joins), where cairo strokes a loop there and forth with a join at each
//    end: cairo is given such a subpath open;
//  - dots from zero-length subpaths and the absence of a hairline mode do
//    not arise here: the polylines have no repeated points and widths are
//    at least one pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "bounds.h"
#include "peers.h"
#include "support.h"
#include "testing/reference.h"

using namespace raster_test;
namespace stroke = tavrinel_raster::stroke;
namespace scan = tavrinel_raster::scan;
using stroke::LineCap;
using stroke::LineJoin;

namespace TAVRINEL_FILE_LOCAL {

constexpr int canvas = 48;
TEST(PeerStroke, AgreesWithCairo) {
    TAVRINEL_REQUIRE_REFERENCE(peers::have_cairo(), "cairo (libcairo2-dev)");
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(8, 40), width(1, 6);
    const LineCap caps[] = {LineCap::Butt, LineCap::Round, LineCap::Square};
    const LineJoin joins[] = {LineJoin::Miter, LineJoin::Round, LineJoin::Bevel};
    std::string failures;
    int strokes = 0, relaxed_pixels = 0;
    double worst_share = 0;
    for (int i = 0; i < 180; ++i) {
        const LineCap cap = caps[i % 3];
        const LineJoin join = joins[(i / 3) % 3];
        const bool closed = (i / 9) % 2 == 1;
        const float w = width(rng);
        PathBuilder b;
        const int n = 2 + int(rng() % 5);
        b.move_to(coord(rng), coord(rng));
        for (int k = 1; k < n; ++k) b.line_to(coord(rng), coord(rng));
        if (closed) b.close();
        const Path path = *std::move(b).finish();
        const stroke::Stroke pen{w, 4, cap, join};

        Pixmap mine = blank(canvas, canvas);
        mine.stroke_path(path, black, pen, {});
        auto lines = path.flatten(0.1f);
        for (auto& l : lines)
            if (l.closed && l.points.size() <= 2) l.closed = false;
        const peers::Coverage theirs = peers::cairo_stroke(lines, w, static_cast<peers::CairoCap>(cap),
                                                           static_cast<peers::CairoJoin>(join), 4, canvas, canvas);
        std::vector<int> bound = peers::bounds(stroke::stroke_polygons(path, pen, 1), canvas, canvas, 17, 2, 0);

        // Round pieces: centred on every vertex with a round join, on the ends with round caps.
        std::vector<Point> round_centres;
        const auto& pts = lines[0].points;
        for (std::size_t k = 0; k < pts.size(); ++k) {
            const bool end = !lines[0].closed && (k == 0 || k + 1 == pts.size());
            if ((end && cap == LineCap::Round) || (!end && join == LineJoin::Round)) round_centres.push_back(pts[k]);
        }
        const float hw = w / 2;
        const unsigned points = std::clamp(2u * unsigned(std::ceil(w)), 8u, 128u);
        const float sagitta = hw * (1 - std::cos(3.14159265f / points));
        const int round_extra = int(std::ceil(255 * 1.5f * (sagitta + 0.1f)));
        for (int y = 0; y < canvas; ++y)
            for (int x = 0; x < canvas; ++x)
                for (const Point& c : round_centres)
                    if (std::hypot(x + 0.5f - c.x, y + 0.5f - c.y) < hw + 1) {
                        bound[static_cast<std::size_t>(y) * canvas + x] += round_extra;
                        ++relaxed_pixels;
                        break;
                    }

        for (int y = 0; y < canvas; ++y)
            for (int x = 0; x < canvas; ++x) {
                const int d = std::abs(alpha(mine, x, y) - theirs.at(x, y));
                const int bnd = bound[static_cast<std::size_t>(y) * canvas + x];
                if (bnd) worst_share = std::max(worst_share, double(d) / bnd);
                if (d > bnd && failures.size() < 3000) {
                    std::ostringstream s;
                    s << "stroke " << i << " cap " << int(cap) << " join " << int(join) << (closed ? " closed" : "")
                      << " points " << n << " width " << w << " (" << x << "," << y << "): ours "
                      << int(alpha(mine, x, y)) << ", cairo " << theirs.at(x, y) << ", bound " << bnd << "\n";
                    failures += s.str();
                }
            }
        ++strokes;
    }
    EXPECT_EQ(failures, "");
    std::printf("%d strokes, %d pixels near round pieces relaxed, worst share of the bound %.2f\n", strokes,
                relaxed_pixels, worst_share);
}

TEST(PeerDrawPixmap, BilinearAgreesWithCairo) {
    TAVRINEL_REQUIRE_REFERENCE(peers::have_cairo(), "cairo (libcairo2-dev)");
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> angle(0, 6.2831853f), scale(0.4f, 3.0f), shear(-0.5f, 0.5f), shift(-4, 12);
    std::string failures;
    int ring = 0, edge = 0, compared = 0, worst = 0, beyond3 = 0;
    for (int i = 0; i < 60; ++i) {
        const int sw = 2 + int(rng() % 12), sh = 2 + int(rng() % 12);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(sw) * sh * 4);
        for (std::size_t k = 0; k < bytes.size(); k += 4) {
            const std::uint8_t a = rng() % 3 == 0 ? 255 : static_cast<std::uint8_t>(rng());
            for (int c = 0; c < 3; ++c) bytes[k + c] = static_cast<std::uint8_t>(rng() % (a + 1u));
            bytes[k + 3] = a;
        }
        const Pixmap src = *Pixmap::from_vec(bytes, sw, sh);
        const float a = angle(rng), sx = scale(rng), sy = scale(rng), k = shear(rng);
        const float c = std::cos(a), s = std::sin(a);
        const Transform t{
            c * sx, s * sx, (c * k - s) * sy, (s * k + c) * sy, canvas / 2 + shift(rng), canvas / 2 + shift(rng)};
        Pixmap mine = blank(canvas, canvas);
        mine.draw_pixmap(0, 0, src, true, 255, t);
        const float m[6] = {t.sx, t.ky, t.kx, t.sy, t.tx, t.ty};
        const auto theirs = peers::cairo_draw(bytes, sw, sh, m, canvas, canvas);

        // The pixels the placed corners span.
        const float xs[4] = {t.tx, t.sx * sw + t.tx, t.kx * sh + t.tx, t.sx * sw + t.kx * sh + t.tx};
        const float ys[4] = {t.ty, t.ky * sw + t.ty, t.sy * sh + t.ty, t.ky * sw + t.sy * sh + t.ty};
        const int x0 = int(std::floor(*std::min_element(xs, xs + 4))),
                  x1 = int(std::ceil(*std::max_element(xs, xs + 4)));
        const int y0 = int(std::floor(*std::min_element(ys, ys + 4))),
                  y1 = int(std::ceil(*std::max_element(ys, ys + 4)));
        for (int y = 0; y < canvas; ++y)
            for (int x = 0; x < canvas; ++x) {
                const Rgba ours = *mine.pixel(x, y);
                const std::uint8_t* peer = &theirs[(static_cast<std::size_t>(y) * canvas + x) * 4];
                const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                if (!inside) {
                    EXPECT_EQ(ours, (Rgba{0, 0, 0, 0}));
                    if (peer[3] != 0) ++ring;
                    continue;
                }
                const float cx = x + 0.5f, cy = y + 0.5f;
                if (cx < *std::min_element(xs, xs + 4) || cx > *std::max_element(xs, xs + 4) ||
                    cy < *std::min_element(ys, ys + 4) || cy > *std::max_element(ys, ys + 4)) {
                    ++edge;
                    continue;
                }
                ++compared;
                int pixel_worst = 0;
                for (int ch = 0; ch < 4; ++ch)
                    pixel_worst = std::max(pixel_worst, std::abs(int(ours[ch]) - int(peer[ch])));
                beyond3 += pixel_worst > 3;
                for (int ch = 0; ch < 4; ++ch) {
                    const int d = std::abs(int(ours[ch]) - int(peer[ch]));
                    worst = std::max(worst, d);
                    if (d > 4 && failures.size() < 3000) {
                        std::ostringstream o;
                        const float det = t.sx * t.sy - t.kx * t.ky;
                        const float dx = x + 0.5f - t.tx, dy = y + 0.5f - t.ty;
                        o << "draw " << i << " (" << x << "," << y << ") channel " << ch << ": ours " << int(ours[ch])
                          << ", cairo " << int(peer[ch]) << " src " << (t.sy * dx - t.kx * dy) / det << ","
                          << (t.sx * dy - t.ky * dx) / det << " size " << sw << "x" << sh << " box " << x0 << ".." << x1
                          << "," << y0 << ".." << y1 << " corners " << *std::min_element(xs, xs + 4) << ".."
                          << *std::max_element(xs, xs + 4) << "," << *std::min_element(ys, ys + 4) << ".."
                          << *std::max_element(ys, ys + 4) << "\n";
                        failures += o.str();
                    }
                }
            }
    }
    EXPECT_EQ(failures, "");
    std::printf(
        "%d pixels compared, worst difference %d, %d beyond 3; %d box-edge pixels drawn here alone, %d ring "
        "pixels painted by cairo alone\n",
        compared, worst, beyond3, edge, ring);
}

}  // namespace TAVRINEL_FILE_LOCAL

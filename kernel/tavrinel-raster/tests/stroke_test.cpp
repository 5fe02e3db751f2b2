// Strokes as unions of convex pieces: widths, caps, joins, dots and the
// resolution of round pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support.h"

using namespace raster_test;
namespace stroke = tavrinel_raster::stroke;
using stroke::LineCap;
using stroke::LineJoin;
using stroke::Stroke;

namespace TAVRINEL_FILE_LOCAL {

// Draws in opaque black, so a test can read coverage straight from alpha. The default 16 by 12
// canvas leaves empty pixels around the shapes used here, which lets a test see paint that spills
// too far.
Pixmap stroked(const Path& p, Stroke s, std::uint32_t w = 16, std::uint32_t h = 12, Transform t = {}) {
    Pixmap out = blank(w, h);
    out.stroke_path(p, black, s, t);
    return out;
}

std::vector<std::vector<int>> alphas(const Pixmap& p) {
    std::vector<std::vector<int>> out;
    for (std::uint32_t y = 0; y < p.height(); ++y) out.push_back(row(p, y));
    return out;
}

// Zero, negative, NaN and infinite widths must all end in an empty result rather than an error.
// Round caps and joins are asked for because they would leave marks even where the segment body
// vanished. The polygon list is checked as well as the pixels, so a piece that merely fell off the
// canvas would still be caught.
TEST(Stroke, UnusableWidthsDrawNothing) {
    const Path line = polygon({{0, 5}, {10, 5}}, false);
    for (float w : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        EXPECT_TRUE(all_zero(stroked(line, {w, 4, LineCap::Round, LineJoin::Round}))) << w;
        EXPECT_TRUE(stroke::stroke_polygons(line, {w}, 1).empty()) << w;
    }
}

// A width of 2 centred on y = 5 covers y from 4 to 6, which is exactly rows 4 and 5. With ends on
// whole numbers too, butt and square caps give only 0 or 255, so every pixel can be compared
// exactly.
TEST(Stroke, SegmentOfWidthTwoFillsRowsFourAndFive) {
    // Shifted right by 2 so that what a cap adds left of x = 0 shows.
    const Path line = polygon({{2, 5}, {12, 5}}, false);
    struct Case {
        const char* name;
        LineCap cap;
        int first, last;  // full columns on rows 4 and 5
    };
    // The segment runs from x = 2 to 12. Butt fills columns 2 to 11; square adds half the width,
    // 1, at each end, so x runs from 1 to 13 and the columns from 1 to 12.
    const Case cases[] = {
        {"butt", LineCap::Butt, 2, 11},
        {"square reaches half the width past each end", LineCap::Square, 1, 12},
    };
    for (const Case& c : cases) {
        const Pixmap p = stroked(line, {2, 4, c.cap, LineJoin::Miter});
        for (std::uint32_t y = 0; y < p.height(); ++y)
            for (std::uint32_t x = 0; x < p.width(); ++x) {
                const bool on = (y == 4 || y == 5) && int(x) >= c.first && int(x) <= c.last;
                EXPECT_EQ(alpha(p, x, y), on ? 255 : 0) << c.name << " at " << x << "," << y;
            }
    }
    // Round caps add a disc of radius 1 at each end: part of the pixels
    // beyond the ends, nothing beyond the radius.
    const Pixmap round = stroked(line, {2, 4, LineCap::Round, LineJoin::Miter});
    EXPECT_EQ(row(round, 4), row(round, 5));
    // Each of these pixels holds a quarter of a cap. If the disc is an 8-point polygon of radius
    // 1, that quarter covers about 0.707 of the pixel, an alpha near 180, hence the loose bounds.
    for (int x : {1, 12}) {
        EXPECT_GT(alpha(round, x, 4), 100);
        EXPECT_LT(alpha(round, x, 4), 255);
    }
    for (int x : {0, 13}) EXPECT_EQ(alpha(round, x, 4), 0);
    EXPECT_EQ(alpha(round, 6, 3), 0);
    // Pixel 2 lies under both the segment and the disc around its start; overlapping pieces must
    // still add up to exactly full coverage.
    EXPECT_EQ(alpha(round, 2, 4), 255);
}

// Three ways to make a path without length behave differently. A line back to its own start and a
// closed move both leave a dot that only round or square caps make visible, while a move with
// nothing after it draws nothing under either of those caps.
TEST(Stroke, ZeroLengthSubpathsAndLoneMoves) {
    PathBuilder zero;
    zero.move_to(5, 5);
    zero.line_to(5, 5);
    const Path zero_length = *std::move(zero).finish();
    PathBuilder closed;
    closed.move_to(5, 5);
    closed.close();
    const Path move_close = *std::move(closed).finish();
    PathBuilder lone;
    lone.move_to(5, 5);
    const Path lone_move = *std::move(lone).finish();

    struct Case {
        const char* name;
        const Path* path;
        LineCap cap;
        // With 0 here, the point count is not looked at, since there is no first polygon to index.
        std::size_t polygons;
        std::size_t points;  // of the first polygon
    };
    const Case cases[] = {
        {"zero length, butt", &zero_length, LineCap::Butt, 0, 0},
        {"zero length, round disc", &zero_length, LineCap::Round, 1, 8},
        {"zero length, square", &zero_length, LineCap::Square, 1, 4},
        {"MoveTo Close, butt", &move_close, LineCap::Butt, 0, 0},
        {"MoveTo Close, round dot", &move_close, LineCap::Round, 1, 8},
        {"MoveTo Close, square dot", &move_close, LineCap::Square, 1, 4},
        {"lone MoveTo, round", &lone_move, LineCap::Round, 0, 0},
        {"lone MoveTo, square", &lone_move, LineCap::Square, 0, 0},
    };
    for (const Case& c : cases) {
        const auto polys = stroke::stroke_polygons(*c.path, {2, 4, c.cap, LineJoin::Miter}, 1);
        // ASSERT rather than EXPECT, because the next line indexes polys[0] and must not run when
        // the count is wrong.
        ASSERT_EQ(polys.size(), c.polygons) << c.name;
        if (c.polygons) EXPECT_EQ(polys[0].size(), c.points) << c.name;
    }
    // The square dot is axis-aligned with side `width`: exactly pixels 4 and 5.
    const Pixmap square = stroked(zero_length, {2, 4, LineCap::Square, LineJoin::Miter}, 10, 10);
    for (std::uint32_t y = 0; y < 10; ++y)
        for (std::uint32_t x = 0; x < 10; ++x)
            EXPECT_EQ(alpha(square, x, y), (x == 4 || x == 5) && (y == 4 || y == 5) ? 255 : 0) << x << "," << y;
}

// For a turn of angle t the mitre ratio 1/L is 1/cos(t/2): 90 degrees gives 1.41 and 170 degrees
// gives 11.5. A mitre is kept while that ratio stays within the limit, 4 here, and otherwise falls
// back to a bevel. A bevel is a triangle, and a mitre has a fourth point for its tip.
TEST(Stroke, JoinsByTurn) {
    struct Case {
        const char* name;
        Path path;
        LineJoin join;
        std::size_t join_points;  // 0: the join was dropped
    };
    const float turn170 = 170.0f * 3.14159265f / 180.0f;
    const Case cases[] = {
        {"a right angle is mitred (1/L = 1.41 <= 4)", polygon({{0, 0}, {10, 0}, {10, 10}}, false), LineJoin::Miter, 4},
        {"a 170 degree turn is bevelled (1/L = 11.5 > 4)",
         polygon({{0, 0}, {10, 0}, {10 + 10 * std::cos(turn170), 10 * std::sin(turn170)}}, false), LineJoin::Miter, 3},
        {"bevel", polygon({{0, 0}, {10, 0}, {10, 10}}, false), LineJoin::Bevel, 3},
        {"round", polygon({{0, 0}, {10, 0}, {10, 10}}, false), LineJoin::Round, 8},
        {"an unknown join acts as bevel", polygon({{0, 0}, {10, 0}, {10, 10}}, false), static_cast<LineJoin>(7), 3},
        {"a straight continuation has no join", polygon({{0, 0}, {5, 0}, {10, 0}}, false), LineJoin::Miter, 0},
    };
    for (const Case& c : cases) {
        const auto polys = stroke::stroke_polygons(c.path, {2, 4, LineCap::Butt, c.join}, 1);
        // Two segments give two pieces, and a join comes after them as the third, which is why it
        // is read at index 2.
        ASSERT_EQ(polys.size(), c.join_points ? 3u : 2u) << c.name;
        if (c.join_points) EXPECT_EQ(polys[2].size(), c.join_points) << c.name;
        for (const auto& poly : polys) {
            // Shoelace sum, twice the signed area. Its sign gives the winding: pieces wound in
            // opposite directions would cancel where they overlap if windings are summed.
            double a = 0;
            for (std::size_t i = 0; i < poly.size(); ++i) {
                const Point& u = poly[i];
                const Point& v = poly[(i + 1) % poly.size()];
                a += double(u.x) * v.y - double(u.y) * v.x;
            }
            EXPECT_GT(a, 0) << c.name << ": every piece turns the same way";
        }
    }
    // The mitre's tip is the square corner (11, -1).
    const auto mitre = stroke::stroke_polygons(polygon({{0, 0}, {10, 0}, {10, 10}}, false), {2}, 1);
    EXPECT_NE(std::find_if(mitre[2].begin(), mitre[2].end(),
                           [](Point p) { return std::fabs(p.x - 11) < 1e-5f && std::fabs(p.y + 1) < 1e-5f; }),
              mitre[2].end());
    // In pixels: the mitred corner pixel is full, the bevelled one half.
    const Path corner = polygon({{2, 3}, {12, 3}, {12, 11}}, false);
    EXPECT_EQ(alpha(stroked(corner, {2, 4, LineCap::Butt, LineJoin::Miter}), 12, 2), 255);
    EXPECT_EQ(alpha(stroked(corner, {2, 4, LineCap::Butt, LineJoin::Bevel}), 12, 2), 128);
    // A limit below 1/L bevels the right angle too.
    EXPECT_EQ(alpha(stroked(corner, {2, 1.4f, LineCap::Butt, LineJoin::Miter}), 12, 2), 128);
}

// A closed outline has no ends, so all three caps must give the same eight pieces: four sides,
// then four joins. The stroke spans 1 to each side of the outline, so (2, 2) and (9, 9) are outer
// corner pixels, (5, 5) is in the hollow and (1, 5) lies outside.
TEST(Stroke, ClosedSquareHasFourMitresAndNoCaps) {
    const Path square = polygon({{3, 3}, {9, 3}, {9, 9}, {3, 9}});
    for (LineCap cap : {LineCap::Butt, LineCap::Round, LineCap::Square}) {
        const auto polys = stroke::stroke_polygons(square, {2, 4, cap, LineJoin::Miter}, 1);
        ASSERT_EQ(polys.size(), 8u);
        for (int i = 4; i < 8; ++i) EXPECT_EQ(polys[i].size(), 4u);
        const Pixmap p = stroked(square, {2, 4, cap, LineJoin::Miter}, 12, 12);
        EXPECT_EQ(alpha(p, 2, 2), 255);
        EXPECT_EQ(alpha(p, 9, 9), 255);
        EXPECT_EQ(alpha(p, 5, 5), 0);
        EXPECT_EQ(alpha(p, 1, 5), 0);
    }
    // A circle's polyline repeats its start; that point is dropped, so every
    // vertex, the start included, gets one join.
    const Path circle = *PathBuilder::from_circle(0, 0, 100);
    const auto polys = stroke::stroke_polygons(circle, {2, 4, LineCap::Round, LineJoin::Round}, 1);
    // 76 segments and 76 joins. Keeping the repeated start point would upset this count.
    EXPECT_EQ(polys.size(), 76u * 2);
}

// The expected counts fit two points per device pixel of width, held between 8 and 128: width 5
// gives 10, while 100 would give 200 and stops at 128. Width 2.5 at scale 4 counts as 10 device
// pixels and gives 20.
TEST(Stroke, RoundPiecesFollowTheDeviceWidth) {
    // One point and a close make a dot, so a round cap yields a single disc and nothing else.
    const Path dot = polygon({{0, 0}}, true);
    struct Case {
        const char* name;
        float width, scale;
        std::size_t points;
    };
    const Case cases[] = {
        {"1 device pixel", 1, 1, 8},        {"tiny width", 0.01f, 1, 8},
        {"5 device pixels", 5, 1, 10},      {"2.5 pixels wide, scale 4: 10 device pixels", 2.5f, 4, 20},
        {"100 device pixels", 100, 1, 128}, {"1000 device pixels stay at 128", 1000, 1, 128},
    };
    for (const Case& c : cases) {
        const auto polys = stroke::stroke_polygons(dot, {c.width, 4, LineCap::Round, LineJoin::Round}, c.scale);
        ASSERT_EQ(polys.size(), 1u) << c.name;
        EXPECT_EQ(polys[0].size(), c.points) << c.name;
        // The scale changes only the number of points. Coordinates stay in path units: at width
        // 2.5 and scale 4 the first x is 1.25, not 5.
        EXPECT_FLOAT_EQ(polys[0][0].x, c.width * 0.5f) << c.name;  // starts at angle 0
    }
}

// The dot has no direction of its own, so its square is laid out along the path's axes and then
// transformed with it.
TEST(Stroke, SquareDotTurnsWithTheTransform) {
    const Path dot = polygon({{0, 0}}, true);
    const Stroke square{2, 4, LineCap::Square, LineJoin::Miter};
    // 90 degrees about the origin, then to (5, 5): the corners land rotated.
    const auto edges = stroke::stroke_edges(dot, square, {0, 1, -1, 0, 5, 5});
    // Four sides but two edges: after a quarter turn two sides are still level, and level sides
    // add no edge.
    ASSERT_EQ(edges.edges.size(), 2u);
    EXPECT_EQ(edges.min_x, 4);
    EXPECT_EQ(edges.max_x, 6);
    EXPECT_EQ(edges.min_y, 4);
    EXPECT_EQ(edges.max_y, 6);
    // 45 degrees: a diamond, full at its centre and empty in the bounding corners.
    const float c = std::sqrt(0.5f);
    Pixmap p = blank(10, 10);
    p.stroke_path(dot, black, {4, 4, LineCap::Square, LineJoin::Miter}, {c, c, -c, c, 5, 5});
    EXPECT_EQ(alpha(p, 4, 4), 255);
    EXPECT_EQ(alpha(p, 5, 5), 255);
    EXPECT_EQ(alpha(p, 2, 2), 0);
    EXPECT_GT(alpha(p, 2, 4), 0);
}

// Stroking happens before the transform, so the pen is scaled with the path. In path units the
// stroke covers x 1 to 4 and y 1 to 3; scaling by 3 and 2 gives 3 to 12 and 2 to 6. A width given
// alone must therefore also mean butt caps.
TEST(Stroke, NonUniformTransformDistortsThePen) {
    const Path line = polygon({{1, 2}, {4, 2}}, false);
    Pixmap p = blank(16, 12);
    p.stroke_path(line, black, {2}, Transform::scale_by(3, 2));
    // x from 3 to 12, y from 2 to 6.
    for (std::uint32_t y = 0; y < 12; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) EXPECT_EQ(alpha(p, x, y), x >= 3 && x < 12 && y >= 2 && y < 6 ? 255 : 0);
}

}  // namespace TAVRINEL_FILE_LOCAL

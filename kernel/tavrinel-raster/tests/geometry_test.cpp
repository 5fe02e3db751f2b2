// Rectangles, transforms, the builder's shapes and flattening.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "support.h"

using namespace raster_test;
namespace path = tavrinel_raster::path;

namespace TAVRINEL_FILE_LOCAL {

// Pins down the geometry the rasteriser starts from, mostly through tables of named cases. The
// rectangle and builder tests check which inputs are refused and the exact verbs of the shapes
// produced. The flattening tests turn paths into polylines and check how subpaths split, when they
// count as closed and how many segments a curve gets. Most comparisons are exact, since the inputs
// are chosen so that floats hold the results.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The flag xywh says how a to d are read: as left, top, width and height, or as left, top, right
// and bottom.
struct RectCase {
    const char* name;
    bool xywh;
    float a, b, c, d;
    bool present;
};

// The last two cases are finite inputs that fail only after the addition. 3e38 + 3e38 exceeds the
// largest float, about 3.4e38, and becomes infinite. Near 1e8 floats are 8 apart, so 1e8 + 1
// rounds back to 1e8 and the width is zero.
TEST(Rect, ConstructorsAcceptOnlyFiniteOrderedSides) {
    const RectCase cases[] = {
        {"zero width", false, 0, 0, 0, 10, false},
        {"ordinary", false, 0, 0, 10, 10, true},
        {"reversed", false, 10, 0, 0, 10, false},
        {"NaN left", false, nan, 0, 10, 10, false},
        {"NaN bottom", false, 0, 0, 10, nan, false},
        {"infinite right", false, 0, 0, inf, 10, false},
        {"minus infinite top", false, 0, -inf, 10, 10, false},
        {"xywh zero height", true, 0, 0, 10, 0, false},
        {"xywh negative width", true, 0, 0, -1, 5, false},
        {"xywh ordinary", true, 1, 2, 3, 4, true},
        {"xywh sum overflows to infinity", true, 3e38f, 0, 3e38f, 1, false},
        {"xywh width lost in the sum", true, 1e8f, 0, 1, 1, false},
    };
    for (const RectCase& c : cases) {
        const auto r = c.xywh ? Rect::from_xywh(c.a, c.b, c.c, c.d) : Rect::from_ltrb(c.a, c.b, c.c, c.d);
        EXPECT_EQ(r.has_value(), c.present) << c.name;
    }
    // Width and height become sides: right = 1 + 3 and bottom = 2 + 4.
    const Rect r = *Rect::from_xywh(1, 2, 3, 4);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(r.bottom, 6);
}

// Scaling after the map multiplies the whole x row (sx, kx, tx) by 10 and the whole y row (ky, sy,
// ty) by 100, offsets included; scaling before it would leave tx and ty alone.
TEST(Transform, PostScaleScalesTheResult) {
    const Transform t{1, 2, 3, 4, 5, 6};
    const Transform s = t.post_scale(10, 100);
    EXPECT_EQ(s.sx, 10);
    EXPECT_EQ(s.ky, 200);
    EXPECT_EQ(s.kx, 30);
    EXPECT_EQ(s.sy, 400);
    EXPECT_EQ(s.tx, 50);
    EXPECT_EQ(s.ty, 600);
    // The three results fit the square root of the absolute determinant: sqrt(4 · 9) = 6, 1 for a
    // rotation, and 0 when one axis collapses.
    EXPECT_FLOAT_EQ(Transform::scale_by(4, 9).scale(), 6);
    EXPECT_FLOAT_EQ((Transform{0, 1, -1, 0, 7, 7}).scale(), 1);  // a rotation
    EXPECT_EQ((Transform{0, 0, 0, 5, 0, 0}).scale(), 0);
}

TEST(PathBuilder, EmptyAndDegenerateShapesGiveNoPath) {
    EXPECT_FALSE(PathBuilder{}.finish().has_value());
    // A radius has to be finite and above zero.
    for (float r : {0.0f, -1.0f, inf, nan}) EXPECT_FALSE(PathBuilder::from_circle(5, 5, r).has_value()) << r;
    EXPECT_TRUE(PathBuilder::from_circle(nan, inf, 1).has_value());  // the centre is taken as given
}

// Four corners from the top left, along the top first; Close supplies the fourth side, so the
// start is not repeated.
TEST(PathBuilder, RectangleIsFiveVerbs) {
    const Path p = PathBuilder::from_rect(*Rect::from_ltrb(1, 2, 3, 4));
    ASSERT_EQ(p.verbs().size(), 5u);
    const auto& v = p.verbs();
    EXPECT_EQ(std::get<path::MoveTo>(v[0]).x, 1);
    EXPECT_EQ(std::get<path::MoveTo>(v[0]).y, 2);
    EXPECT_EQ(std::get<path::LineTo>(v[1]).x, 3);
    EXPECT_EQ(std::get<path::LineTo>(v[1]).y, 2);
    EXPECT_EQ(std::get<path::LineTo>(v[2]).x, 3);
    EXPECT_EQ(std::get<path::LineTo>(v[2]).y, 4);
    EXPECT_EQ(std::get<path::LineTo>(v[3]).x, 1);
    EXPECT_EQ(std::get<path::LineTo>(v[3]).y, 4);
    EXPECT_TRUE(std::holds_alternative<path::Close>(v[4]));
}

TEST(PathBuilder, CircleStartsRightAndRunsThroughTheBottom) {
    std::uint32_t bits;
    // Copies the bits out to pin the constant to its last place (about 0.5523); a neighbouring
    // float would shift the control points of every circle.
    std::memcpy(&bits, &path::circle_k, 4);
    EXPECT_EQ(bits, 0x3F0D6289u);
    const Path p = *PathBuilder::from_circle(10, 20, 2);
    const auto& v = p.verbs();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(std::get<path::MoveTo>(v[0]).x, 12);
    EXPECT_EQ(std::get<path::MoveTo>(v[0]).y, 20);
    const auto& c1 = std::get<path::CubicTo>(v[1]);
    EXPECT_EQ(c1.x1, 12);
    // The control point sits k · r along the tangent: 20 + 0.5523 · 2 is about 21.105.
    EXPECT_EQ(c1.y1, 20 + path::circle_k * 2);
    EXPECT_EQ(c1.x2, 10 + path::circle_k * 2);
    EXPECT_EQ(c1.y2, 22);
    EXPECT_EQ(c1.x, 10);
    EXPECT_EQ(c1.y, 22);  // the bottom first
    // The remaining quarters end at the left (x = 8), the top (y = 18) and back at the right (x =
    // 12), so the curve meets its start before Close.
    EXPECT_EQ(std::get<path::CubicTo>(v[2]).x, 8);
    EXPECT_EQ(std::get<path::CubicTo>(v[3]).y, 18);
    EXPECT_EQ(std::get<path::CubicTo>(v[4]).x, 12);
    EXPECT_TRUE(std::holds_alternative<path::Close>(v[5]));

    // An oval uses the horizontal radius for x offsets, the vertical for y.
    const Path o = *PathBuilder::from_oval(*Rect::from_ltrb(0, 0, 8, 4));
    // Centre (4, 2) with radii 4 and 2, so x2 is about 6.209 and y1 about 3.105; swapping the
    // radii would fail both checks.
    const auto& oc = std::get<path::CubicTo>(o.verbs()[1]);
    EXPECT_EQ(std::get<path::MoveTo>(o.verbs()[0]).x, 8);
    EXPECT_EQ(std::get<path::MoveTo>(o.verbs()[0]).y, 2);
    EXPECT_EQ(oc.y1, 2 + path::circle_k * 2);
    EXPECT_EQ(oc.x2, 4 + path::circle_k * 4);
    EXPECT_EQ(oc.y, 4);
}

struct Flat {
    std::vector<Point> points;
    bool closed;
};

// Copies each flattened polyline into a plain pair that the case table can spell out.
std::vector<Flat> flat(const Path& p, float tolerance = 0.1f) {
    std::vector<Flat> out;
    for (auto& l : p.flatten(tolerance)) out.push_back({l.points, l.closed});
    return out;
}

TEST(Flatten, SubpathsAsThePartsOfThePath) {
    struct Case {
        const char* name;
        Path path;
        std::vector<Flat> expected;
    };
    // The builders are filled up front because finish() is called on an rvalue; each is moved from
    // once, in the table below.
    PathBuilder lone;
    lone.move_to(1, 1);
    lone.move_to(2, 2);
    lone.line_to(3, 3);
    PathBuilder line_only;
    line_only.line_to(5, 5);
    PathBuilder after_close;
    after_close.move_to(0, 0);
    after_close.line_to(4, 0);
    after_close.close();
    after_close.line_to(4, 4);
    PathBuilder straight_quad;
    straight_quad.move_to(0, 0);
    // The control point is the exact midpoint, so the second difference 0 - 2 · 5 + 10 is zero on
    // both axes and no subdivision is needed.
    straight_quad.quad_to(5, 5, 10, 10);
    PathBuilder only_move;
    only_move.move_to(3, 3);
    PathBuilder move_close;
    move_close.move_to(3, 4);
    move_close.close();
    PathBuilder double_close;
    double_close.move_to(1, 1);
    double_close.line_to(2, 1);
    double_close.close();
    double_close.close();
    PathBuilder nan_quad;
    nan_quad.move_to(0, 0);
    // The NaN sits only in the control point. With one segment just the two ends are emitted, so
    // it does not reach the output.
    nan_quad.quad_to(nan, 0, 2, 0);
    PathBuilder second_subpath;
    second_subpath.move_to(0, 0);
    second_subpath.line_to(1, 0);
    second_subpath.move_to(5, 5);
    second_subpath.line_to(6, 6);
    second_subpath.close();

    Case cases[] = {
        {"triangle closes without repeating its start",
         polygon({{0, 0}, {10, 0}, {10, 10}}),
         {{{{0, 0}, {10, 0}, {10, 10}}, true}}},
        {"a lone first MoveTo is dropped", *std::move(lone).finish(), {{{{2, 2}, {3, 3}}, false}}},
        {"a drawing verb first starts at the origin", *std::move(line_only).finish(), {{{{0, 0}, {5, 5}}, false}}},
        {"after Close a LineTo continues from the subpath start",
         *std::move(after_close).finish(),
         {{{{0, 0}, {4, 0}}, true}, {{{0, 0}, {4, 4}}, false}}},
        {"a straight quadratic is one segment", *std::move(straight_quad).finish(), {{{{0, 0}, {10, 10}}, false}}},
        {"a lone MoveTo gives nothing", *std::move(only_move).finish(), {}},
        {"MoveTo then Close is a one-point closed polyline", *std::move(move_close).finish(), {{{{3, 4}}, true}}},
        {"a second Close does nothing", *std::move(double_close).finish(), {{{{1, 1}, {2, 1}}, true}}},
        {"a NaN curve gets one segment", *std::move(nan_quad).finish(), {{{{0, 0}, {2, 0}}, false}}},
        {"open then closed subpaths in order",
         *std::move(second_subpath).finish(),
         {{{{0, 0}, {1, 0}}, false}, {{{5, 5}, {6, 6}}, true}}},
    };
    for (Case& c : cases) {
        const auto got = flat(c.path);
        // ASSERT ends the test on a wrong count, which keeps the indexing below within both
        // vectors.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].closed, c.expected[i].closed) << c.name;
            EXPECT_EQ(got[i].points, c.expected[i].points) << c.name;
        }
    }
}

TEST(Flatten, CircleOfRadius100At0Point1Has77Points) {
    const auto lines = PathBuilder::from_circle(0, 0, 100)->flatten(0.1f);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].closed);
    ASSERT_EQ(lines[0].points.size(), 77u);  // 1 + 4 quarters of 19
    // The last curve ends on the start point, so it appears twice here, unlike in the triangle
    // above, where Close alone leads back.
    EXPECT_EQ(lines[0].points.front(), lines[0].points.back());
    for (const Point& p : lines[0].points) EXPECT_NEAR(std::hypot(p.x, p.y), 100, 0.1f);
}

// The count follows n = ceil(sqrt(d · 0.25 / tolerance)), where d is the second difference, and a
// curve of n segments has n + 1 points. For control 10 and tolerance 0.1 that is sqrt(50), about
// 7.07, so 8 segments and 9 points. Zero tolerance makes the quotient infinite and meets the same
// cap of 256.
TEST(Flatten, CurveSegmentCountsFollowCurvatureWithinBounds) {
    struct Case {
        const char* name;
        float tolerance;
        float control;  // quadratic (0,0)-(5,control)-(10,0): second difference 2·control
        std::size_t points;
    };
    const Case cases[] = {
        {"n = ceil(sqrt(2·4·0.25/0.5)) = 2", 0.5f, 4, 3},  {"n = ceil(sqrt(2·10·0.25/0.1)) = 8", 0.1f, 10, 9},
        {"huge curvature stops at 256", 0.1f, 1e30f, 257}, {"infinite curvature stops at 256", 0.1f, inf, 257},
        {"zero tolerance stops at 256", 0.0f, 1, 257},
    };
    for (const Case& c : cases) {
        PathBuilder b;
        b.move_to(0, 0);
        b.quad_to(5, c.control, 10, 0);
        const auto lines = std::move(b).finish()->flatten(c.tolerance);
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0].points.size(), c.points) << c.name;
        // The end must be exactly the given point even with an infinite control point, where
        // evaluating the curve at t = 1 would multiply infinity by zero and give NaN.
        EXPECT_EQ(lines[0].points.back(), (Point{10, 0})) << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

/*
 * Checks SVG path data, rounded rectangles, attribute lookup and small icon sources against
 * expected text. A parsed path goes through show(), which turns its verbs into one line, and
 * outcome() and icon_outcome() put failures into the same kind of string, so a table row holds a
 * source and either its result or its exact error message. That text leaves out the control points
 * of cubics, so the arc tests take the cubic verbs out with cubics() and compare coordinates
 * within a tolerance. The cases share no state.
 */
#include "tavrinel-ui/svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <variant>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_ui::svg;
namespace path = tavrinel_raster::path;

// One letter per verb, with coordinates: "M3,4 L17,4 Z".
std::string show(const path::Path& p) {
    std::ostringstream out;
    for (const path::Verb& v : p.verbs()) {
        // The stream position is still 0 before the first verb, so the space lands between verbs
        // and not in front of them.
        if (out.tellp() > 0) out << ' ';
        std::visit(
            [&](const auto& s) {
                using T = std::decay_t<decltype(s)>;
                // Numbers print with the stream's default six significant digits, which hides
                // float rounding: 10 + 1.6 shows as 11.6.
                if constexpr (std::is_same_v<T, path::MoveTo>) out << 'M' << s.x << ',' << s.y;
                if constexpr (std::is_same_v<T, path::LineTo>) out << 'L' << s.x << ',' << s.y;
                if constexpr (std::is_same_v<T, path::QuadTo>)
                    out << 'Q' << s.x1 << ',' << s.y1 << ',' << s.x << ',' << s.y;
                // The two control points are left out, so a wrong curve with the right end point
                // would still match the expected text.
                if constexpr (std::is_same_v<T, path::CubicTo>) out << 'C' << s.x << ',' << s.y;
                if constexpr (std::is_same_v<T, path::Close>) out << 'Z';
            },
            v);
    }
    return out.str();
}

std::string outcome(std::string_view d) {
    auto p = parse_path(d);
    return p ? show(*p) : "error: " + p.error();
}

// The T rows show how the control point is found: after Q5 5 10 0 it is 5,5 mirrored about 10,0,
// giving 15,-5, and after a line it is the current point itself. A close moves the current point
// back to the start of its subpath, so m1 1 after M1 1z begins at 2,2. Numbers after z and a stray
// # at the end are dropped without an error.
TEST(SvgPath, Grammar) {
    struct Case {
        const char* d;
        const char* want;
    } cases[] = {
        {"M3 4.5h14M5.5 8.5h9M3 12.5h14M5.5 16.5h9",
         "M3,4.5 L17,4.5 M5.5,8.5 L14.5,8.5 M3,12.5 L17,12.5 M5.5,16.5 L14.5,16.5"},
        {"M10 2.5l1.6 4.9 4.9 1.6-4.9 1.6L10 15.5l-1.6-4.9L3.5 9l4.9-1.6z",
         "M10,2.5 L11.6,7.4 L16.5,9 L11.6,10.6 L10,15.5 L8.4,10.6 L3.5,9 L8.4,7.4 Z"},
        {"M1e2 0", nullptr},  // a move alone is a segment
        {"M0 0 1 1 2 2 3 3", "M0,0 L1,1 L2,2 L3,3"},
        {"m1 1 1 1", "M1,1 L2,2"},
        {"M1.5.5", "M1.5,0.5"},
        {"M1e2-1E-1", "M100,-0.1"},
        {"M0 0H5V5h-5v-5", "M0,0 L5,0 L5,5 L0,5 L0,0"},
        {"M0 0Q5 5 10 0T20 0", "M0,0 Q5,5,10,0 Q15,-5,20,0"},
        {"M0 0L1 1T2 2", "M0,0 L1,1 Q1,1,2,2"},
        {"M0 0C1 1 2 2 3 3S5 5 6 6", "M0,0 C3,3 C6,6"},
        {"M1 1z3 3", "M1,1 Z"},
        {"M1 1ZL2 2", "M1,1 Z L2,2"},
        {"M1 1z m1 1 l1 0", "M1,1 Z M2,2 L3,2"},
        {"M0 0a3 3 0 0 0 0 0", "M0,0 L0,0"},
        {"M0 0a0 3 0 0 1 5 5", "M0,0 L5,5"},
        {"M0 0L1 1 #", "M0,0 L1,1"},
        {"  ,M0 0", "M0,0"},
    };
    for (const auto& c : cases) {
        // A null expectation marks the lone move, whose 1e2 must be read as an exponent and give
        // 100.
        if (!c.want) {
            EXPECT_EQ(outcome(c.d), "M100,0");
            continue;
        }
        EXPECT_EQ(outcome(c.d), c.want) << c.d;
    }
}

// The position in a message is an offset into the source. For a broken number it is where the
// number starts, so M1 1e+ reports 3; for an absent one it is where reading stopped after the
// blanks, 7 in the row with two trailing spaces. An unsupported letter is reported in upper case,
// b as B.
TEST(SvgPath, Errors) {
    struct Case {
        const char* d;
        const char* want;
    } cases[] = {
        {"", "путь должен начинаться с команды / path must start with a command"},
        {"  ", "путь должен начинаться с команды / path must start with a command"},
        {"10 10", "путь должен начинаться с команды / path must start with a command"},
        {"X1 1", "команда X не поддержана / unsupported"},
        {"M0 0b1", "команда B не поддержана / unsupported"},
        {"M1 1L", "число в позиции 5 / number at 5"},
        {"M1 1L  ", "число в позиции 7 / number at 7"},
        {"M1 -", "число в позиции 3 / number at 3"},
        {"M1 .", "число в позиции 3 / number at 3"},
        {"M1 1e", "число в позиции 3 / number at 3"},
        {"M1 1e+", "число в позиции 3 / number at 3"},
        {"M0 0a3 3 0 2 1 0 6", "флаг дуги в позиции 11 / arc flag"},
        {"M0 0a3 3 0 0", "флаг дуги в позиции 12 / arc flag"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.d), std::string("error: ") + c.want) << c.d;
    // A close is a segment of its own.
    EXPECT_EQ(outcome("z"), "Z");
}

std::vector<path::CubicTo> cubics(const path::Path& p) {
    std::vector<path::CubicTo> out;
    for (const auto& v : p.verbs())
        if (auto c = std::get_if<path::CubicTo>(&v)) out.push_back(*c);
    return out;
}

TEST(SvgPath, Arcs) {
    // The flags need no separator, alone or run into the x coordinate.
    for (const char* d : {"M0 0a3 3 0 0 1 0 6", "M0 0a3 3 0 010 6", "M0 0a3,3,0,0,1,0,6"}) {
        auto p = parse_path(d);
        ASSERT_TRUE(p) << d << ": " << p.error();
        const auto pieces = cubics(*p);
        ASSERT_EQ(pieces.size(), 2u) << d;  // a half circle: two pieces
        // From 0,0 to 0,6 with radius 3 the centre is 0,3, and sweep flag 1 takes the curve
        // through 3,3, where the two quarters meet. In the run 010 the digits are flag 0, flag 1
        // and then x = 0.
        EXPECT_NEAR(pieces[0].x, 3, 1e-5) << d;
        EXPECT_NEAR(pieces[0].y, 3, 1e-5) << d;
        EXPECT_NEAR(pieces[1].x, 0, 1e-5) << d;
        EXPECT_NEAR(pieces[1].y, 6, 1e-5) << d;
    }
    // A quarter circle is one piece with the quarter-circle control distance.
    auto quarter = parse_path("M10 0A10 10 0 0 1 0 10");
    ASSERT_TRUE(quarter);
    const auto q = cubics(*quarter);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].x, 0, 1e-4);
    EXPECT_NEAR(q[0].y, 10, 1e-4);
    // The tangent at the start is vertical, so the first control point keeps x = 10 and lies 10 ×
    // 0.5522848 along y.
    EXPECT_NEAR(q[0].x1, 10, 1e-4);
    EXPECT_NEAR(q[0].y1, 5.522848, 1e-3);
    // Radii too small grow to reach; the written end point becomes current.
    auto small = parse_path("M0 0A1 1 0 0 1 10 0l1 0");
    ASSERT_TRUE(small);
    // The ends are 10 apart, so radius 1 grows to 5 and the arc becomes a half circle.
    EXPECT_EQ(cubics(*small).size(), 2u);
    // The line must start from exactly 10,0: a leftover of 1e-7 in y would show up in this text.
    EXPECT_TRUE(show(*small).ends_with("L11,0"));
    // A large arc the other way round: three quarters in three pieces.
    auto large = parse_path("M10 0A10 10 0 1 0 0 10");
    ASSERT_TRUE(large);
    EXPECT_EQ(cubics(*large).size(), 3u);
}

// A width or height of zero or less gives no path, nor does an infinite x. A negative radius
// counts as zero and leaves four plain corners.
TEST(SvgRoundedRect, Shapes) {
    EXPECT_FALSE(rounded_rect(0, 0, 0, 10, 2));
    EXPECT_FALSE(rounded_rect(0, 0, 10, -1, 2));
    EXPECT_FALSE(rounded_rect(INFINITY, 0, 10, 10, 0));
    EXPECT_EQ(show(*rounded_rect(1, 2, 3, 4, 0)), "M1,2 L4,2 L4,6 L1,6 Z");
    EXPECT_EQ(show(*rounded_rect(1, 2, 3, 4, -5)), "M1,2 L4,2 L4,6 L1,6 Z");
    EXPECT_EQ(show(*rounded_rect(0, 0, 10, 4, 1)), "M1,0 L9,0 C10,1 L10,3 C9,4 L1,4 C0,3 L0,1 C1,0 Z");
    // Larger than half the shorter side: the short sides become half circles.
    EXPECT_EQ(show(*rounded_rect(0, 0, 10, 4, 50)), "M2,0 L8,0 C10,2 L10,2 C8,4 L2,4 C0,2 L0,2 C2,0 Z");
    // A NaN radius ends up as the largest that fits, 2 for a width of 4; the top edge stays as a
    // line of no length.
    EXPECT_EQ(show(*rounded_rect(0, 0, 4, 10, NAN)), "M2,0 L2,0 C4,2 L4,8 C2,10 L2,10 C0,8 L0,2 C2,0 Z");
}

// A name has to match from its start, so width is not found inside stroke-width, and ="value" in
// double quotes must follow it directly. The value comes back as written, with &amp; undecoded. An
// empty value is a result of its own, distinct from nullopt for an absent one.
TEST(SvgAttr, FindsWholeNames) {
    struct Case {
        const char* text;
        const char* name;
        std::optional<std::string_view> want;
    } cases[] = {
        {R"(stroke-width="2" width="5")", "width", "5"},
        {R"(stroke-width="2")", "width", std::nullopt},
        {R"(width="5)", "width", std::nullopt},
        {R"(width='5')", "width", std::nullopt},
        {"x=\"1\"\xC2\xA0y=\"2\"", "y", "2"},
        {R"(d="M0 0&amp;")", "d", "M0 0&amp;"},
        {R"(fill="")", "fill", ""},
        {R"(fill ="x")", "fill", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(attr(c.text, c.name), c.want) << c.text;
}

std::string icon_outcome(std::string_view source) {
    auto shapes = parse_icon(source);
    if (!shapes) return "error: " + shapes.error();
    std::string out;
    for (const auto& s : *shapes)
        out += (out.empty() ? "" : "; ") + std::string(s.fill ? "fill " : "stroke ") + show(s.path);
    return out;
}

// Unknown elements such as g and ellipse add no shape, and a fill other than none makes a shape
// filled. The first failing element decides the result: in the last row the good path is given up
// and the circle's error is returned, before the path without d is reached. 1e40 does not fit a
// float, so that circle is refused like one of radius 0.
TEST(SvgIcon, Elements) {
    struct Case {
        const char* source;
        const char* want;
    } cases[] = {
        {R"(<path d="M4 10.5l4 4"/>)", "stroke M4,10.5 L8,14.5"},
        {R"(<path d="M0 0h1" fill="currentColor"/>)", "fill M0,0 L1,0"},
        {R"(<path d="M0 0h1" fill="none"/>)", "stroke M0,0 L1,0"},
        {R"(<svg viewBox="0 0 20 20"><!-- c --><path d="M0 0h1"/></svg>)", "stroke M0,0 L1,0"},
        {R"(<rect x="1" y="2" width="3" height="4"/>)", "stroke M1,2 L4,2 L4,6 L1,6 Z"},
        {R"(<circle cx="10" cy="10" r="3" fill="red"/>)", "fill M13,10 C10,13 C7,10 C10,7 C13,10 Z"},
        {"<g>text between<ellipse rx=\"3\"/></g>", ""},
        {"", ""},
        {"<path d=\"M0 0h1\"///>", "stroke M0,0 L1,0"},
        {"<path\td=\"M0 0h1\">", "stroke M0,0 L1,0"},
        {"<path d=\"M0 0h1\"", "error: незакрытый тег / unclosed tag"},
        {"<path/>", "error: path без d / path without d"},
        {"<path d=\"\"/>", "error: путь должен начинаться с команды / path must start with a command"},
        {"<circle cx=\"1\" cy=\"1\" r=\"0\"/>", "error: пустой круг / empty circle"},
        {"<circle cx=\"1\" cy=\"1\"/>", "error: пустой круг / empty circle"},
        {"<circle r=\"1e40\"/>", "error: пустой круг / empty circle"},
        {"<rect width=\"-1\" height=\"4\"/>", "error: пустой прямоугольник / empty rect"},
        {"<circle cx=\"\" r=\"1\"/>", "error: circle cx: cannot parse float from empty string"},
        {"<rect x=\"1px\" width=\"1\" height=\"1\"/>", "error: rect x: invalid float literal"},
        {"<rect x=\"inf\" width=\"1\" height=\"1\"/>", "error: rect x: invalid float literal"},
        {"<path d=\"M0 0h1\"/><circle r=\"0\"/><path/>", "error: пустой круг / empty circle"},
    };
    for (const auto& c : cases) EXPECT_EQ(icon_outcome(c.source), c.want) << c.source;
}

}  // namespace TAVRINEL_FILE_LOCAL

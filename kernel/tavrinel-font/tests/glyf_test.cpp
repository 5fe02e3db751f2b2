/*
 * Builds TrueType glyphs byte by byte and checks the outlines drawn from them. simple_glyph and
 * composite_glyph encode single glyphs, glyf_face joins them into glyf and loca tables inside a
 * font, and draw records the pen calls as text. A composite names its parts by position in the
 * list given to glyf_face, so the order of that list matters. Besides placement and transforms,
 * the tests cover the limits on nesting and component count and glyphs with damaged data.
 */
#include <gtest/gtest.h>

#include "sfnt.h"
#include "support.h"

using namespace font_test;

namespace TAVRINEL_FILE_LOCAL {

struct Point {
    int x, y;
    bool on = true;
};

Bytes simple_glyph(const std::vector<std::vector<Point>>& contours) {
    int x_min = 1 << 20, y_min = 1 << 20, x_max = -(1 << 20), y_max = -(1 << 20);
    for (const auto& c : contours)
        for (const Point& p : c)
            x_min = std::min(x_min, p.x), y_min = std::min(y_min, p.y), x_max = std::max(x_max, p.x),
            y_max = std::max(y_max, p.y);
    Bytes b;
    b.i16(static_cast<int>(contours.size())).i16(x_min).i16(y_min).i16(x_max).i16(y_max);
    unsigned end = 0;
    // Holds each contour's last point number, counted across the glyph: contours of 3 and 4 points
    // give 2 and 6.
    for (const auto& c : contours) b.u16((end += static_cast<unsigned>(c.size())) - 1);
    b.u16(0);
    // With no bit but the on-curve one set, each coordinate is a full 16-bit delta, as written
    // below.
    for (const auto& c : contours)
        for (const Point& p : c) b.u8(p.on ? 1 : 0);
    // Deltas run on from one contour into the next, so last is not reset between contours. For y
    // it starts again at 0, since those deltas count from the origin as well.
    int last = 0;
    for (const auto& c : contours)
        for (const Point& p : c) b.i16(p.x - last), last = p.x;
    last = 0;
    for (const auto& c : contours)
        for (const Point& p : c) b.i16(p.y - last), last = p.y;
    return b;
}

// With the xy flag a1 and a2 are an offset; without it they are point numbers to match.
struct Component {
    unsigned flags, glyph;
    int a1, a2;
    std::vector<double> transform;  // 0, 1, 2 or 4 F2Dot14 values, matching the flags
};

constexpr unsigned words = 0x0001, xy = 0x0002, scale = 0x0008, more = 0x0020, two_by_two = 0x0080,
                   use_my_metrics = 0x0200;

Bytes composite_glyph(const std::vector<Component>& parts) {
    Bytes b;
    // A contour count of -1 marks a composite. Its box is left at zero, so with a side bearing of
    // 0 it is not shifted.
    b.i16(-1).i16(0).i16(0).i16(0).i16(0);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Component& c = parts[i];
        // The last component must not carry the more flag, or a reader would look for another one
        // behind it. The words flag matches the 16-bit arguments written here.
        b.u16(c.flags | words | (i + 1 < parts.size() ? more : 0)).u16(c.glyph).i16(c.a1).i16(c.a2);
        for (double v : c.transform) b.i16(static_cast<int>(v * 16384));
    }
    return b;
}

// A face whose glyphs are the given bytes, with (advance, lsb) metrics.
tavrinel_font::Face glyf_face(const std::vector<Bytes>& glyphs, const std::vector<int>& lsb = {}) {
    Bytes glyf, loca;
    for (const Bytes& g : glyphs) {
        loca.u32(static_cast<std::uint32_t>(glyf.size()));
        // The add runs before the argument of pad_to is evaluated, so the size already includes
        // this glyph. An empty glyph adds nothing and gets equal loca entries.
        glyf.add(g).pad_to((glyf.size() + 3) & ~std::size_t{3});
    }
    // One entry more than there are glyphs, which gives the last glyph its end.
    loca.u32(static_cast<std::uint32_t>(glyf.size()));
    Bytes metrics;
    for (std::size_t i = 0; i < glyphs.size(); ++i) metrics.u16(500).i16(i < lsb.size() ? lsb[i] : 0);
    Tables t = {{"head", head(1000, true)},
                {"hhea", hhea(static_cast<unsigned>(glyphs.size()))},
                {"maxp", maxp(static_cast<unsigned>(glyphs.size()))},
                {"hmtx", metrics},
                {"loca", loca},
                {"glyf", glyf}};
    return parse(sfnt(t));
}

std::pair<bool, std::string> draw(const tavrinel_font::Face& f, std::uint16_t glyph) {
    Recorder pen;
    bool drawn = f.outline(glyph, pen);
    return {drawn, pen.text};
}

const std::vector<Point> square = {{0, 0}, {100, 0}, {100, 100}};
// The outline draws the line back to the start before closing, so these three points make five pen
// calls.
const std::string SQUARE_DRAWN = "M 0 0;L 100 0;L 100 100;L 0 0;Z";

// A glyph moves by its side bearing minus its xMin: 30 - 50 = -20. Scaling 101 by 0.5 gives 50.5,
// drawn as 51. With scale 1.5 and offset 100 the corner at 100 lands on 100 + 150 = 250; a scaled
// offset would have put it at 300.
TEST(TrueTypeOutline, PlacementAndTransforms) {
    Bytes at50 = simple_glyph({{{50, 0}, {150, 0}, {150, 100}}});
    Bytes odd = simple_glyph({{{0, 0}, {101, 0}, {101, 101}}});
    struct Case {
        const char* what;
        std::vector<Bytes> glyphs;
        std::vector<int> lsb;
        std::string want;
    } cases[] = {
        {"xMin 50, lsb 30: drawn 20 units left", {at50}, {30}, "M 30 0;L 130 0;L 130 100;L 30 0;Z"},
        {"USE_MY_METRICS takes the component's shift",
         {composite_glyph({{xy | use_my_metrics, 1, 0, 0, {}}}), at50},
         {0, 30},
         "M 30 0;L 130 0;L 130 100;L 30 0;Z"},
        {"scale 0.5 rounds to whole units",
         {composite_glyph({{xy | scale, 1, 0, 0, {0.5}}}), odd},
         {},
         "M 0 0;L 51 0;L 51 51;L 0 0;Z"},
        {"the offset is not scaled by the component's own scale",
         {composite_glyph({{xy | scale, 1, 100, 0, {1.5}}}), simple_glyph({square})},
         {},
         "M 100 0;L 250 0;L 250 150;L 100 0;Z"},
        {"a two-by-two swaps the axes",
         {composite_glyph({{xy | two_by_two, 1, 0, 0, {0, 1, 1, 0}}}), simple_glyph({square})},
         {},
         "M 0 0;L 0 100;L 100 100;L 0 0;Z"},
        {"point matching places the component at (0, 0)",
         {composite_glyph({{0, 1, 5, 7, {}}}), simple_glyph({square})},
         {},
         SQUARE_DRAWN},
        {"one on-curve point", {simple_glyph({{{7, 9}}})}, {7}, "M 7 9;L 7 9;Z"},
    };
    for (const Case& c : cases) {
        auto [drawn, text] = draw(glyf_face(c.glyphs, c.lsb), 0);
        EXPECT_TRUE(drawn) << c.what;
        EXPECT_EQ(text, c.want) << c.what;
    }
}

TEST(TrueTypeOutline, NothingToDraw) {
    auto f = glyf_face({simple_glyph({square}), Bytes(), simple_glyph({})});
    struct Case {
        const char* what;
        std::uint16_t glyph;
    } cases[] = {{"a space (equal loca entries)", 1}, {"no contours", 2}, {"beyond the glyph count", 3}};
    for (const Case& c : cases) {
        auto [drawn, text] = draw(f, c.glyph);
        EXPECT_FALSE(drawn) << c.what;
        EXPECT_EQ(text, "") << c.what;
    }
}

// A chain of n composites, each holding the next, ending in a square.
std::vector<Bytes> chain(int composites) {
    std::vector<Bytes> glyphs;
    for (int i = 0; i < composites; ++i)
        glyphs.push_back(composite_glyph({{xy, static_cast<unsigned>(i + 1), 0, 0, {}}}));
    glyphs.push_back(simple_glyph({square}));
    return glyphs;
}

// Glyph 0 is at depth 0. A simple glyph at depth 8 is still drawn, a composite there is refused.
TEST(TrueTypeOutline, NestingStopsAtDepthEight) {
    auto eight = draw(glyf_face(chain(8)), 0);
    EXPECT_TRUE(eight.first);  // the square is reached at depth 8
    EXPECT_EQ(eight.second, SQUARE_DRAWN);
    auto nine = draw(glyf_face(chain(9)), 0);
    EXPECT_FALSE(nine.first);  // the ninth composite level sits at depth 8
    EXPECT_EQ(nine.second, "");
}

// Each level repeats the one below n times; three levels of 20 ask for
// 8,420 component draws, more than one glyph may cost.
std::vector<Bytes> fan(int per_level, int levels) {
    std::vector<Bytes> glyphs;
    for (int level = 0; level < levels; ++level)
        glyphs.push_back(
            composite_glyph(std::vector<Component>(per_level, {xy, static_cast<unsigned>(level + 1), 0, 0, {}})));
    glyphs.push_back(simple_glyph({square}));
    return glyphs;
}

TEST(TrueTypeOutline, ComponentBudgetBoundsTheWork) {
    Recorder wide;
    EXPECT_TRUE(glyf_face(fan(10, 3)).outline(0, wide));
    // Ten parts on each of three levels reach the square 1,000 times, at five pen calls each.
    EXPECT_EQ(wide.calls, 1000 * 5);
    Recorder bomb;
    EXPECT_FALSE(glyf_face(fan(20, 3)).outline(0, bomb));
    // The outline may have drawn a good deal before it fails, so the test bounds the pen calls
    // instead of expecting none.
    EXPECT_LE(bomb.calls, static_cast<int>(tavrinel_font::glyf::MAX_COMPONENTS) * 5);
}

TEST(TrueTypeOutline, DamagedGlyphsFail) {
    Bytes bad_end = simple_glyph({square});
    // Bytes 10 and 11 hold the end point with the high byte first, so this turns 2 into 9.
    bad_end.v[11] = 9;  // the contour ends past the last point
    Bytes cut = simple_glyph({square});
    // The whole glyph has 29 bytes. glyf_face pads the remaining 26 to 28, which is still too
    // short.
    cut.v.resize(cut.size() - 3);
    Bytes cut_component = composite_glyph({{xy, 1, 0, 0, {}}});
    // Removes the second offset. The 16 bytes left are already a multiple of four, so no padding
    // takes its place.
    cut_component.v.resize(cut_component.size() - 2);
    for (const Bytes& g : {bad_end, cut, cut_component}) {
        // Glyph 1 is intact, so the cut component fails for its own bytes and not for want of a
        // target.
        auto [drawn, text] = draw(glyf_face({g, simple_glyph({square})}), 0);
        EXPECT_FALSE(drawn);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

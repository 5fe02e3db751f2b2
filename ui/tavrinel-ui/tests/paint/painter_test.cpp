/*
 * Draws small scenes into pixmaps in memory and checks the bytes, against boxes and values worked
 * out by hand or against a second picture made another way: by the raster layer, by simpler calls,
 * or by recording the calls in a DrawList and replaying it. The fixture's painter is bound to the
 * fixture's canvas, so assigning a blank pixmap to the canvas starts a fresh picture for the same
 * painter, whose scale and clips stay as they were. The fonts are shared between tests, so a test
 * that switches their glyph images off puts the shared store back.
 */
#include "tavrinel-ui/paint/painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <random>

#include "support.h"
#include "tavrinel-base/cpu.h"
#include "tavrinel-raster/stroke.h"
#include "tavrinel-ui/paint/bands.h"
#include "tavrinel-ui/paint/clear_sse2.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_ui::paint;
using tavrinel_ui::text::TextStyle;

constexpr Color red{255, 0, 0, 255};

class PainterTest : public testing::Test {
  protected:
    Pixmap canvas = *Pixmap::create(64, 48);
    Icons icons;
    MaskCache masks;
    // Declared last because it is built from the members above, and members are constructed in the
    // order they are declared. It starts at scale 1; tests write to its scale directly.
    Painter painter{{}, canvas, ui_test::fonts(), icons, masks, 1};

    Pixmap blank() const { return *Pixmap::create(canvas.width(), canvas.height()); }
    // The sizes are compared first so that memcmp does not read past the shorter buffer. Width and
    // height are not looked at: 64 by 48 equals 48 by 64 here if the bytes agree, so both pictures
    // must be made the same shape.
    bool same(const Pixmap& a, const Pixmap& b) const {
        return a.data().size() == b.data().size() &&
               std::memcmp(a.data().data(), b.data().data(), a.data().size()) == 0;
    }
    // Looks for a byte that is not zero, colour or alpha, so it only tells something about a
    // canvas that began blank.
    bool untouched() const {
        for (auto byte : canvas.data())
            if (byte) return false;
        return true;
    }
    // The box of pixels with any ink: left, top, right, bottom (exclusive).
    std::array<int, 4> ink_box(const Pixmap& p) const {
        // Without ink these values come back as they are, and no expected box equals them. Alpha
        // alone counts as ink, and the + 1 below makes the right and bottom exclusive: a single
        // pixel at (10, 10) gives 10, 10, 11, 11.
        std::array<int, 4> box{INT32_MAX, INT32_MAX, -1, -1};
        for (std::uint32_t y = 0; y < p.height(); ++y)
            for (std::uint32_t x = 0; x < p.width(); ++x)
                if ((*p.pixel(x, y))[3]) {
                    box[0] = std::min<int>(box[0], x);
                    box[1] = std::min<int>(box[1], y);
                    box[2] = std::max<int>(box[2], x + 1);
                    box[3] = std::max<int>(box[3], y + 1);
                }
        return box;
    }
};

TEST_F(PainterTest, FillRectSnapsToWholePixels) {
    // The edges 10.2 and 10.4 both round to 10, which would leave no width; the rectangle still
    // has to show as one pixel.
    painter.fill_rect({10.2f, 10.2f, 0.2f, 0.2f}, red);
    EXPECT_EQ(ink_box(canvas), (std::array<int, 4>{10, 10, 11, 11}));
    EXPECT_EQ(*canvas.pixel(10, 10), (tavrinel_raster::pixmap::Rgba{255, 0, 0, 255}));

    // Edges are rounded, not sizes: 1.4 + 3.2 is 4.6, so the right edge is 5, where a width
    // rounded by itself would end at 4. The rectangle of 1e30 is finite and has to be cut to the
    // canvas rather than dropped.
    struct Case {
        Rect r;
        float scale;
        std::array<int, 4> box;
    } cases[] = {
        {{1.4f, 2.6f, 3.2f, 4}, 1, {1, 3, 5, 7}},
        {{1, 1, 3, 3}, 1.5f, {2, 2, 6, 6}},  // 1.5 rounds away from zero
        {{-5, -5, 8, 8}, 1, {0, 0, 3, 3}},
        {{60, 40, 1e30f, 1e30f}, 1, {60, 40, 64, 48}},
    };
    for (const auto& c : cases) {
        canvas = blank();
        painter.scale = c.scale;
        painter.fill_rect(c.r, red);
        EXPECT_EQ(ink_box(canvas), c.box) << c.r.x << ' ' << c.scale;
    }
    for (Rect r :
         {Rect{1, 1, 0, 5}, Rect{1, 1, 5, -1}, Rect{NAN, 1, 5, 5}, Rect{1, 1, INFINITY, 5}, Rect{-INFINITY, 1, 5, 5}}) {
        canvas = blank();
        painter.fill_rect(r, red);
        EXPECT_TRUE(untouched()) << r.x << ' ' << r.w;
    }
    painter.fill_rect({1, 1, 5, 5}, Color{255, 0, 0, 0});
    EXPECT_TRUE(untouched());
}

TEST_F(PainterTest, RoundedRectangles) {
    // With radius 0 the rectangle has to take the snapped edges of fill_rect: an outline filled at
    // 3.5 and 4.5 would leave half-covered pixels along them.
    painter.fill_rrect({3.5f, 4.5f, 20, 10}, 0, red);
    Pixmap by_rrect = canvas;
    canvas = blank();
    painter.fill_rect({3.5f, 4.5f, 20, 10}, red);
    EXPECT_TRUE(same(canvas, by_rrect));

    // Past half the shorter side the ends are half circles.
    canvas = blank();
    // The shorter side is 10, so a radius of 100 is held to 5 and both calls give the same
    // stadium. Its left end is a circle around (9, 9); the nearest point of the corner pixel, (5,
    // 5), is about 5.7 away, so that pixel stays empty.
    painter.fill_rrect({4, 4, 30, 10}, 100, red);
    Pixmap stadium = canvas;
    canvas = blank();
    painter.fill_rrect({4, 4, 30, 10}, 5, red);
    EXPECT_TRUE(same(canvas, stadium));
    EXPECT_EQ((*canvas.pixel(4, 4))[3], 0);
    EXPECT_EQ((*canvas.pixel(19, 9))[3], 255);
}

// Shapes come from the window's coverage cache, kept without their long
// empty and full runs: drawn once or again, over a background and under a
// clip, they give the pixels of filling or stroking the outline.
TEST_F(PainterTest, CachedShapesMatchTheirOutlines) {
    namespace raster = tavrinel_raster;
    struct Case {
        const char* name;
        int kind;  // 0 filled rounded rectangle, 1 filled circle, 2 stroked rounded rectangle
        // For a circle x and y are the centre, h is the diameter and w is not read: {90, 55, 0,
        // 50} has radius 25.
        Rect r;
        float radius, width;
        Color color;
    };
    const Case cases[] = {
        {"wide rounded rectangle, translucent", 0, {3.3f, 2.6f, 150, 40}, 9, 0, {200, 30, 90, 140}},
        {"wide rounded rectangle, opaque", 0, {0.5f, 50.2f, 190, 30}, 4.5f, 0, {10, 120, 250, 255}},
        {"stadium", 0, {20, 10, 120, 24}, 100, 0, {0, 0, 0, 90}},
        {"half-pixel radius", 0, {7.25f, 5.75f, 60, 22}, 0.5f, 0, {90, 200, 10, 255}},
        {"circle", 1, {90, 55, 0, 50}, 0, 0, {255, 128, 0, 200}},
        {"stroke with an empty inside", 2, {4.4f, 8.1f, 180, 90}, 12, 1.5f, {30, 30, 30, 255}},
        {"thick translucent stroke", 2, {30, 20, 100, 70}, 6, 7, {0, 90, 200, 120}},
    };
    const Color ground{240, 240, 230, 200};
    for (const Case& c : cases)
        for (float scale : {1.0f, 1.5f, 2.0f})
            for (bool clipped : {false, true}) {
                auto draw = [&](Pixmap& target, int times) {
                    target.fill({ground.r, ground.g, ground.b, ground.a});
                    Painter p{{}, target, ui_test::fonts(), icons, masks, scale};
                    if (clipped) p.push_clip({11.3f, 6.6f, 140, 70});
                    for (int i = 0; i < times; ++i) {
                        if (c.kind == 0) p.fill_rrect(c.r, c.radius, c.color);
                        if (c.kind == 1) p.fill_circle(c.r.x, c.r.y, c.r.h / 2, c.color);
                        if (c.kind == 2) p.stroke_rrect(c.r, c.radius, c.width, c.color);
                    }
                    if (clipped) p.pop_clip();
                };
                // The outline filled or stroked by the raster layer itself.
                auto reference = [&](Pixmap& target, int times) {
                    target.fill({ground.r, ground.g, ground.b, ground.a});
                    Painter p{{}, target, ui_test::fonts(), icons, masks, scale};
                    if (clipped) p.push_clip({11.3f, 6.6f, 140, 70});
                    // The mask is borrowed from the painter's own clip, so a difference can come
                    // only from the shape's coverage and its blending, not from the clip. It is
                    // used while that clip is still on the stack.
                    const Mask* mask = clipped ? p.clips.back().mask.get() : nullptr;
                    const raster::pixmap::Paint paint{{c.color.r, c.color.g, c.color.b, c.color.a}, true};
                    const auto t = raster::geom::Transform::scale_by(scale, scale);
                    const float w = c.width;
                    for (int i = 0; i < times; ++i) {
                        if (c.kind == 0)
                            target.fill_path(*tavrinel_ui::svg::rounded_rect(c.r.x, c.r.y, c.r.w, c.r.h, c.radius),
                                             paint, raster::pixmap::FillRule::NonZero, t, mask);
                        if (c.kind == 1)
                            target.fill_path(*raster::path::PathBuilder::from_circle(c.r.x, c.r.y, c.r.h / 2), paint,
                                             raster::pixmap::FillRule::NonZero, t, mask);
                        // A stroke spreads half its width to both sides of its path, so the path
                        // lies half a width inside the shape and its corner radius shrinks by as
                        // much. For the thick stroke, width 7 on {30, 20, 100, 70} with radius 6,
                        // the path is {33.5, 23.5, 93, 63} with radius 2.5.
                        if (c.kind == 2)
                            target.stroke_path(
                                *tavrinel_ui::svg::rounded_rect(c.r.x + w / 2, c.r.y + w / 2, c.r.w - w, c.r.h - w,
                                                                std::max(c.radius - w / 2, 0.0f)),
                                paint, {w, 4, raster::stroke::LineCap::Butt, raster::stroke::LineJoin::Miter}, t, mask);
                    }
                    if (clipped) p.pop_clip();
                };
                const std::string where =
                    std::string(c.name) + " at " + std::to_string(scale) + (clipped ? ", clipped" : "");
                for (int times : {1, 2}) {
                    Pixmap mine = *Pixmap::create(400, 260), theirs = mine;
                    // An empty cache makes the first drawing build the coverage, and with two
                    // times the second one finds it there. Without this line the clipped run could
                    // start from what the unclipped one left.
                    icons.shapes = CoverageCache{};
                    draw(mine, times);
                    reference(theirs, times);
                    EXPECT_TRUE(same(mine, theirs)) << where << ", " << times << " times";
                }
            }
}

TEST_F(PainterTest, StrokesLieInsideTheShape) {
    painter.stroke_rrect({5, 5, 20, 12}, 3, 1, red);
    EXPECT_EQ(ink_box(canvas), (std::array<int, 4>{5, 5, 25, 17}));
    EXPECT_EQ((*canvas.pixel(15, 5))[3], 255);
    EXPECT_EQ((*canvas.pixel(15, 6))[3], 0);

    canvas = blank();
    // Nothing is left to stroke in these: a width of 13 is more than the height of 12, and half of
    // the width 8 takes up the whole radius of 4. A width of zero and radii of zero, below zero or
    // not finite are dropped too.
    painter.stroke_rrect({5, 5, 20, 12}, 3, 13, red);
    painter.stroke_rrect({5, 5, 20, 12}, 3, 0, red);
    painter.stroke_circle(30, 20, 4, 8, red);
    painter.stroke_circle(30, 20, NAN, 1, red);
    painter.fill_circle(30, 20, 0, red);
    painter.fill_circle(30, 20, INFINITY, red);
    painter.fill_circle(30, 20, -2, red);
    EXPECT_TRUE(untouched());

    painter.stroke_circle(30, 20, 10, 2, red);
    EXPECT_EQ(ink_box(canvas), (std::array<int, 4>{20, 10, 40, 30}));
}

TEST_F(PainterTest, ClipsCutAtTheDeviceRoundedRectangle) {
    painter.scale = 1.5f;
    painter.push_clip({10.2f, 6.4f, 11, 9});  // device 15..32 × 10..23
    // The circle, 45 device pixels in radius, covers the whole clip, so its pixels have to be 255
    // right up to the edge: the clip cuts hard, with no soft border at its fractional sides.
    painter.fill_circle(20, 15, 30, red);
    EXPECT_EQ(ink_box(canvas), (std::array<int, 4>{15, 10, 32, 23}));
    for (int y = 10; y < 23; ++y)
        for (int x = 15; x < 32; ++x) ASSERT_EQ((*canvas.pixel(x, y))[3], 255) << x << ',' << y;
    // fill_rect is cut the same way, without a mask.
    Pixmap by_circle = canvas;
    canvas = blank();
    painter.fill_rect({0, 0, 100, 100}, red);
    EXPECT_TRUE(same(canvas, by_circle));
    // Wholly outside: nothing at all.
    canvas = blank();
    painter.fill_circle(2, 2, 1.5f, red);
    painter.line(0, 0, 3, 0, 1, red);
    painter.text(-200, 0, "far away", TextStyle{13}, red);
    EXPECT_TRUE(untouched());
    painter.pop_clip();
    EXPECT_TRUE(painter.clips.empty());
    painter.pop_clip();  // on an empty stack: nothing
}

TEST_F(PainterTest, DisjointClipSkipsEverything) {
    painter.push_clip({0, 0, 10, 10});
    painter.push_clip({20, 20, 10, 10});
    // An empty intersection keeps the corner of the newer rectangle with no size, so calls under
    // it have a clip that lets nothing through.
    EXPECT_EQ(painter.clips.back().rect, (Rect{20, 20, 0, 0}));
    painter.fill_rect({0, 0, 64, 48}, red);
    painter.fill_circle(25, 25, 10, red);
    painter.icon("check", 25, 25, 20, red);
    Pixmap img = *Pixmap::create(64, 48);
    painter.image(img, {0, 0, 64, 48}, true);
    EXPECT_TRUE(untouched());
    painter.pop_clip();
    painter.fill_rect({0, 0, 64, 48}, red);
    EXPECT_EQ(ink_box(canvas), (std::array<int, 4>{0, 0, 10, 10}));
}

TEST_F(PainterTest, SixtyFiveMasksThenTheCacheEmpties) {
    // i % 8 and i / 8 give 65 different corners, so 65 device rectangles and as many masks; the
    // masks stay in the cache after their clips are popped.
    for (int i = 0; i < 65; ++i) {
        painter.push_clip({float(i % 8), float(i / 8), 20, 20});
        painter.pop_clip();
    }
    EXPECT_EQ(masks.size(), 65u);
    painter.push_clip({0, 0, 20, 20});  // cached: found, nothing added
    painter.pop_clip();
    EXPECT_EQ(masks.size(), 65u);
    // A new rectangle that finds 65 masks kept empties the cache and is then stored alone, so the
    // size falls to 1. The clip just pushed has to go on cutting after that, which the circle
    // shows.
    painter.push_clip({30, 30, 5, 5});
    EXPECT_EQ(masks.size(), 1u);
    painter.fill_circle(32, 32, 10, red);
    EXPECT_EQ(ink_box(canvas), (std::array<int, 4>{30, 30, 35, 35}));
    // The mask covers only its rectangle.
    EXPECT_EQ(painter.clips.back().mask->width, 5u);
    EXPECT_EQ(painter.clips.back().mask->x, 30);
}

// Masks the size of their rectangle draw exactly as canvas-sized ones.
TEST_F(PainterTest, RectangleMasksMatchCanvasMasks) {
    std::mt19937 rng(7);
    auto coord = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    for (int round = 0; round < 50; ++round) {
        Pixmap mine = *Pixmap::create(64, 48), theirs = *Pixmap::create(64, 48);
        MaskCache cache_a, cache_b;
        const float scale = std::array{1.0f, 1.5f, 2.0f}[round % 3];
        Painter a{{}, mine, ui_test::fonts(), icons, cache_a, scale};
        Painter b{{}, theirs, ui_test::fonts(), icons, cache_b, scale};
        const int depth = 1 + static_cast<int>(rng() % 4);
        // The clips are not popped, so each level is the intersection with the ones before it, up
        // to four deep.
        for (int level = 0; level < depth; ++level) {
            const Rect r{coord(-10, 40), coord(-10, 30), coord(0, 50), coord(0, 40)};
            a.push_clip(r);
            b.push_clip(r);
            // The old form: a canvas-sized mask, 255 on the device rectangle.
            const DeviceKey k = b.device_key(b.clips.back().rect);
            // The stack's top rectangle is already the intersection, so its device edges alone
            // describe the mask. They are held to 0..64 and 0..48 because they index its bytes.
            Mask full = *Mask::create(64, 48);
            for (int y = std::max(k[1], 0); y < std::min(k[3], 48); ++y)
                for (int x = std::max(k[0], 0); x < std::min(k[2], 64); ++x) full.data[y * 64 + x] = 255;
            b.clips.back().mask = std::make_shared<const Mask>(std::move(full));
            for (Painter* p : {&a, &b}) {
                // Seeded anew for each painter, so both draw the same shapes. Round times 10 plus
                // the level, which stays below 4, gives each level of each round its own seed.
                std::mt19937 same_rng(round * 10 + level);
                auto c = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(same_rng); };
                p->fill_circle(c(0, 64), c(0, 48), c(1, 30), Color{0, 128, 255, 200});
                p->fill_rrect({c(-5, 40), c(-5, 30), c(1, 40), c(1, 30)}, c(0, 8), Color{255, 64, 0, 160});
                p->stroke_circle(c(0, 64), c(0, 48), c(3, 30), c(0.5f, 3), Color{20, 200, 20, 255});
                p->line(c(0, 64), c(0, 48), c(0, 64), c(0, 48), c(0.5f, 4), Color{0, 0, 0, 255});
                p->shadow({c(0, 40), c(0, 30), c(5, 20), c(5, 15)}, 4, 2, 8, Color{0, 0, 0, 80});
                p->icon("search", c(0, 64), c(0, 48), 20, Color{90, 0, 90, 255});
                p->text(c(-10, 40), c(-5, 40), "Clip", TextStyle{13}, Color{0, 0, 0, 255});
            }
        }
        EXPECT_TRUE(same(mine, theirs)) << "round " << round;
    }
}

TEST_F(PainterTest, ClearPremultiplies) {
    // clear does not heed clips: with this clip of one pixel in force the far corner changes all
    // the same.
    painter.push_clip({0, 0, 1, 1});
    painter.clear(Color{200, 100, 50, 128});
    // 200 × 128 / 255 is 100.4, kept as 100; in the same way 100 gives 50 and 50 gives 25.
    EXPECT_EQ(*canvas.pixel(63, 47), (tavrinel_raster::pixmap::Rgba{100, 50, 25, 128}));
    // It replaces pixels and does not blend, so a colour with no alpha wipes the canvas to zeros.
    painter.clear(Color{1, 2, 3, 0});
    EXPECT_TRUE(untouched());
    painter.clear(red);
    for (std::uint32_t y = 0; y < 48; ++y)
        for (std::uint32_t x = 0; x < 64; ++x)
            ASSERT_EQ(*canvas.pixel(x, y), (tavrinel_raster::pixmap::Rgba{255, 0, 0, 255}));
}

// Canvases past the caches are cleared by streamed stores: the same bytes
// as the portable path, whatever the size and the alignment of the pixels.
TEST_F(PainterTest, LargeCanvasesClearAsThePortablePathDoes) {
    // The three sizes end differently: 1024 × 1024 × 4 bytes is a whole number of 64-byte blocks,
    // 1001 × 1100 leaves 48 bytes over and 2561 × 1601 leaves 4.
    struct Case {
        std::uint32_t width, height;
    } cases[] = {{1024, 1024}, {1001, 1100}, {2561, 1601}};
    const Color colour{200, 100, 50, 128};
    for (const Case& c : cases) {
        Pixmap fast = *Pixmap::create(c.width, c.height), portable = fast;
        Painter{{}, fast, ui_test::fonts(), icons, masks, 1}.clear(colour);
        // The switch is not tied to a painter, so it is turned back right after the one clear that
        // needs it; left on, the next size would compare the portable path with itself.
        tavrinel_base::cpu::force_portable(true);
        Painter{{}, portable, ui_test::fonts(), icons, masks, 1}.clear(colour);
        tavrinel_base::cpu::force_portable(false);
        EXPECT_TRUE(same(fast, portable)) << c.width << " x " << c.height;
    }
    // Pixels that start off a 16-byte boundary, and a tail shorter than a line.
    for (std::size_t skip : {0, 4, 8, 12})
        for (std::size_t pixels : {0, 1, 3, 17, 1000}) {
            // Eight spare pixels lie around the part that is cleared: up to 12 bytes before it and
            // at least 20 after. Comparing the whole buffer also catches a store that lands
            // outside the span.
            std::vector<std::uint8_t> bytes((pixels + 8) * 4, 0), want = bytes;
            const std::uint8_t pixel[4] = {1, 2, 3, 4};
            for (std::size_t i = 0; i < pixels; ++i) std::memcpy(want.data() + skip + 4 * i, pixel, 4);
            if (!stream_clear(std::span(bytes).subspan(skip, 4 * pixels), pixel)) GTEST_SKIP() << "no streamed stores";
            EXPECT_EQ(bytes, want) << skip << ", " << pixels;
        }
}

TEST_F(PainterTest, TextBaselineAndDecorations) {
    const TextStyle plain{14};
    EXPECT_EQ(painter.text(2, 2, "", plain, red), 0);
    EXPECT_TRUE(untouched());

    TextStyle underlined = plain;
    underlined.underline = true;
    canvas = blank();
    const float width = painter.text(2, 2.3f, "__", underlined, red);
    EXPECT_FLOAT_EQ(width, ui_test::fonts().width("__", plain));
    // y is the top of the line, and the baseline below it is rounded to a whole pixel; 0.12 × 14
    // is 1.68 further down, so the bar comes to lie two rows below the baseline.
    const float baseline = std::round(2.3f + ui_test::fonts().ascent(plain));
    // The bar: 0.12 × size below the baseline, one device pixel at least.
    const int bar = static_cast<int>(std::round(baseline + 0.12f * 14));
    EXPECT_EQ((*canvas.pixel(4, bar))[3], 255);

    // Skipped text still answers its width.
    painter.push_clip({0, 0, 1, 1});
    canvas = blank();
    EXPECT_FLOAT_EQ(painter.text(30, 30, "__", underlined, red), width);
    EXPECT_TRUE(untouched());
}

// Without glyph images, text drawn from cached coverage equals text
// rasterised afresh and text filled as outlines, under clips and at every
// scale.
TEST_F(PainterTest, GlyphCoverageCacheKeepsFramesIdentical) {
    // These fonts are shared with the other tests, so the glyph images switched off below are put
    // back before anything is checked.
    const auto& fonts = ui_test::fonts();
    for (float scale : {1.0f, 1.5f, 2.0f}) {
        auto draw = [&](Pixmap& target, bool outlines) {
            Painter p{{}, target, fonts, icons, masks, scale};
            for (int pass = 0; pass < 2; ++pass) {
                if (pass) p.push_clip({5.3f, 4.1f, 30, 12.6f});
                const TextStyle styles[] = {TextStyle{11}, TextStyle{13, tavrinel_ui::text::Weight::SemiBold,
                                                                     tavrinel_ui::text::Family::Ui, true}};
                for (int i = 0; i < 2; ++i) {
                    const float x = 1.37f + 9.1f * i, y = 2.2f + 17 * i;
                    if (!outlines) {
                        p.text(x, y, "Wavy Ёж Ω", styles[i], Color{20, 40, 60, 230});
                        continue;
                    }
                    // The fill as painted, glyph by glyph.
                    const auto shaped = fonts.shape("Wavy Ёж Ω", styles[i]);
                    // The baseline is rounded in device pixels and then divided by the scale
                    // again, because the transform below multiplies by the scale. At scale 1.5 a
                    // baseline at 13.1 is 19.65, rounded to 20 and carried on as 13.33.
                    const float baseline = std::round(scale * (y + fonts.ascent(styles[i]))) / scale;
                    // The box is wider than the text by its size on both sides, room for slanted
                    // or overhanging glyphs. The answer decides between leaving the text out,
                    // filling through the clip's mask and filling without one.
                    const Clip clip = p.clip_for({x - styles[i].size, y - 0.3f * styles[i].size,
                                                  shaped->width + 2 * styles[i].size, 1.9f * styles[i].size});
                    if (clip == Clip::Skip) continue;
                    for (const auto& g : shaped->glyphs) {
                        auto [path, upem] = fonts.glyph_path(g.face, g.glyph);
                        if (!path) continue;
                        // Outlines are in font units with y upwards, hence the minus on the
                        // vertical scale. With 1000 units to the em and size 13, a point 1000
                        // units up lands 13 pixels above the baseline at scale 1, and 2.73 pixels
                        // to the right when oblique, by the 0.21.
                        const float k = shaped->size / upem;
                        const tavrinel_raster::geom::Transform t{scale * k,
                                                                 0,
                                                                 shaped->oblique ? scale * 0.21f * k : 0,
                                                                 -scale * k,
                                                                 scale * (x + g.x),
                                                                 scale * (baseline + g.y)};
                        target.fill_path(*path, {{20, 40, 60, 230}, true}, tavrinel_raster::pixmap::FillRule::NonZero,
                                         t, clip == Clip::Masked ? p.clips.back().mask.get() : nullptr);
                    }
                }
                if (pass) p.pop_clip();
            }
        };
        Pixmap first = blank(), again = blank(), filled = blank();
        // The frames first and again are the same calls, so again finds the coverage that first
        // left; filled goes round the cache.
        fonts.share_glyph_images(nullptr);
        draw(first, false);
        draw(again, false);
        draw(filled, true);
        fonts.share_glyph_images(tavrinel_raster::glyph_images::shared_store());
        EXPECT_TRUE(same(first, again)) << scale;
        EXPECT_TRUE(same(first, filled)) << scale;
    }
}

// Text from the glyph images shared with page rendering: each glyph moves by
// at most an eighth of a pixel, so it differs from the exact frame only on
// its edges, and by at most 32 levels and a rounding; a repaint is the same
// frame again, and clips still hold.
TEST_F(PainterTest, SharedGlyphImagesDifferOnlyByTheQuarterPixel) {
    const auto& fonts = ui_test::fonts();
    // The second pass lies wholly below the first, under its clip.
    constexpr float below = 40, clip_x = 5.3f, clip_y = below + 4.1f, clip_w = 30, clip_h = 12.6f;
    for (float scale : {1.0f, 2.0f}) {
        auto draw = [&](Pixmap& target) {
            Painter p{{}, target, fonts, icons, masks, scale};
            for (int pass = 0; pass < 2; ++pass) {
                if (pass) p.push_clip({clip_x, clip_y, clip_w, clip_h});
                p.text(1.37f, 2.2f + below * pass, "W a y Ё ж Ω", TextStyle{11}, Color{20, 40, 60, 230});
                p.text(3.61f, 12.9f + below * pass, "k  Q  8",
                       TextStyle{13, tavrinel_ui::text::Weight::SemiBold, tavrinel_ui::text::Family::Ui, true},
                       Color{20, 40, 60, 230});
                if (pass) p.pop_clip();
            }
        };
        auto blank_page = [] { return *Pixmap::create(160, 200); };
        // The first is drawn with no store, the second with a store that is new and empty, the
        // third with that same store filled. The order matters: again is to come from the images
        // that shared left.
        Pixmap exact = blank_page(), shared = blank_page(), again = blank_page();
        fonts.share_glyph_images(nullptr);
        draw(exact);
        fonts.share_glyph_images(std::make_shared<tavrinel_raster::glyph_images::Store>());
        draw(shared);
        draw(again);
        fonts.share_glyph_images(tavrinel_raster::glyph_images::shared_store());
        EXPECT_TRUE(same(shared, again)) << scale;
        int most = 0;
        bool outside_clip = false;
        for (std::uint32_t y = 0; y < exact.height(); ++y)
            for (std::uint32_t x = 0; x < exact.width(); ++x) {
                const int a = (*exact.pixel(x, y))[3], b = (*shared.pixel(x, y))[3];
                most = std::max(most, std::abs(a - b));
                const bool second_pass = y >= below * scale;
                // Rounded outwards, so that a pixel the clip only touches is not held against it:
                // at scale 1 the box is 5..36 by 44..57.
                const bool in_clip = x >= std::floor(clip_x * scale) && x < std::ceil((clip_x + clip_w) * scale) &&
                                     y >= std::floor(clip_y * scale) && y < std::ceil((clip_y + clip_h) * scale);
                if (second_pass && !in_clip && b != 0) outside_clip = true;
            }
        // Some difference has to appear, or the text did not come from the images at all. An
        // eighth of 255 levels is just under 32, and the limit adds one for rounding.
        EXPECT_GT(most, 0) << "placed to a quarter pixel";
        EXPECT_LE(most, 33) << scale;
        EXPECT_FALSE(outside_clip) << scale;
    }
}

// One canvas painted at several scales (a window moved to another screen)
// never reuses a text's cached rows from the scale before.
TEST_F(PainterTest, CachedTextFollowsTheScaleOnOneCanvas) {
    const auto& fonts = ui_test::fonts();
    // What is tested is kept in the fonts and not in the target, so a new pixmap of the same size
    // for each call still meets what the call before left.
    auto draw = [&](float scale) {
        Pixmap target = blank();
        // A baseline on whole pixels at every scale: the same logical place.
        const float y = 14 - fonts.ascent(TextStyle{11});
        // The baseline is at 14 logical pixels, so at rows 14, 21 and 28: no fraction of a pixel
        // tells the scales apart.
        Painter{{}, target, fonts, icons, masks, scale}.text(2.5f, y, "Ёж Wavy", TextStyle{11}, red);
        return target;
    };
    for (float scale : {1.0f, 1.5f, 2.0f}) {
        fonts.drop_coverage();
        const Pixmap fresh = draw(scale);
        for (float before : {1.0f, 1.5f, 2.0f}) {
            fonts.drop_coverage();
            // The picture is thrown away; the call only leaves its coverage behind. One of the
            // three scales is the same as the one tested, which covers the plain repeat.
            draw(before);
            EXPECT_TRUE(same(draw(scale), fresh)) << scale << " after " << before;
        }
    }
}

// Text drawn directly blends its kept rows where they land; recorded, it
// keeps rows of its own place for the draw list. Both give the same pixels
// wherever the text lies against the clip and the canvas.
TEST_F(PainterTest, TextDrawnNowIsItsRecordedRowsReplayed) {
    const auto& fonts = ui_test::fonts();
    struct Case {
        const char* name;
        float x, y;
        std::optional<Rect> clip;
    };
    const Case cases[] = {
        {"whole pixels", 4, 3, {}},
        {"fractions of a pixel", 4.37f, 3.61f, {}},
        {"off the left and top", -9.4f, -5.2f, {}},
        {"past the right and bottom", 150.2f, 141.7f, {}},
        {"cut across its glyphs by a clip", 4.37f, 20.6f, Rect{10.5f, 24.2f, 37.3f, 6.4f}},
        {"wholly outside the clip", 4.37f, 20.6f, Rect{120, 100, 20, 20}},
        {"a clip past the canvas", 100.9f, 130.3f, Rect{90, 120, 300, 300}},
    };
    std::mt19937 random(11);
    Pixmap ground = *Pixmap::create(200, 150);
    // Noise makes a pixel that is missed, shifted or blended twice show up in the comparison. The
    // alpha is then set to 255, where whatever colour bytes are valid for a premultiplied pixel.
    for (auto& byte : ground.data_mut()) byte = static_cast<std::uint8_t>(random());
    for (std::size_t i = 3; i < ground.data().size(); i += 4) ground.data_mut()[i] = 255;
    for (const Case& c : cases)
        for (float scale : {1.0f, 1.5f, 2.0f}) {
            auto draw = [&](Painter& p) {
                if (c.clip) p.push_clip(*c.clip);
                p.text(c.x, c.y, "Wavy Ёж Ω", TextStyle{13}, {20, 40, 60, 230});
                p.text(c.x + 2.3f, c.y + 16.8f, "k  Q  8", TextStyle{11}, {200, 0, 0, 255});
                if (c.clip) p.pop_clip();
            };
            Pixmap now = ground, replayed = ground;
            Painter direct{{}, now, fonts, icons, masks, scale};
            draw(direct);
            DrawList list;
            Painter recorder{{}, replayed, fonts, icons, masks, scale};
            // While a list is set the painter adds its calls to it and leaves the canvas alone;
            // the list is taken off again so that the same painter can replay onto the canvas.
            recorder.record = &list;
            draw(recorder);
            recorder.record = nullptr;
            EXPECT_TRUE(same(replayed, ground)) << c.name << ": a recording draws nothing";
            // The bands compare ops by their bounds: every pixel drawn lies in one.
            std::size_t outside = 0;
            for (std::uint32_t y = 0; y < now.height(); ++y)
                for (std::uint32_t x = 0; x < now.width(); ++x) {
                    const std::size_t at = (std::size_t{y} * now.width() + x) * 4;
                    if (std::equal(now.data().begin() + at, now.data().begin() + at + 4, ground.data().begin() + at))
                        continue;
                    outside += std::none_of(list.ops.begin(), list.ops.end(), [&](const auto& op) {
                        return x >= op.bounds.left && x < op.bounds.right && y >= op.bounds.top && y < op.bounds.bottom;
                    });
                }
            EXPECT_EQ(outside, 0u) << c.name << " at " << scale;
            recorder.replay(list);
            EXPECT_TRUE(same(now, replayed)) << c.name << " at " << scale;
        }
}

TEST_F(PainterTest, IconsScaleTheirStrokes) {
    painter.icon("no-such-icon", 20, 20, 20, red);
    EXPECT_TRUE(untouched());
    // "minus" is one horizontal stroke: its ink down a column is its width.
    auto column_ink = [&](int x) {
        // The coverage down a column adds up to the stroke's width in pixels however it falls
        // between rows: a width of 1.5 may be one full row and a half one. An icon is 20 units
        // wide and its stroke 1.5, so the widths checked are 1.5 × size × scale / 20.
        int sum = 0;
        for (std::uint32_t y = 0; y < canvas.height(); ++y) sum += (*canvas.pixel(x, y))[3];
        return sum / 255.0;
    };
    painter.icon("minus", 20, 20, 20, red);
    EXPECT_NEAR(column_ink(20), 1.5, 0.05);
    canvas = blank();
    painter.icon("minus", 20, 20, 10, red);
    EXPECT_NEAR(column_ink(20), 0.75, 0.05);
    canvas = blank();
    painter.scale = 2;
    painter.icon("minus", 10, 10, 10, red);
    EXPECT_NEAR(column_ink(20), 1.5, 0.05);
}

TEST_F(PainterTest, IconTableIsSortedAndParses) {
    const auto table = icon_table();
    // A new icon has to raise this number and stand at its place by name; the strict comparison
    // also refuses a name given twice.
    ASSERT_EQ(table.size(), 71u);
    for (std::size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].name, table[i].name);
    for (const auto& row : table) {
        auto shapes = icons.get(row.name);
        ASSERT_NE(shapes, nullptr) << row.name;
        EXPECT_FALSE(shapes->empty()) << row.name;
        // The second lookup has to return the very same shapes, which are kept after they were
        // parsed once.
        EXPECT_EQ(icons.get(row.name), shapes);
    }
}

TEST_F(PainterTest, ImagesCopyOneToOneAndResampleOtherwise) {
    Pixmap source = *Pixmap::create(20, 10);
    for (std::uint32_t y = 0; y < 10; ++y)
        for (std::uint32_t x = 0; x < 20; ++x) {
            auto* p = source.data_mut().data() + (y * 20 + x) * 4;
            // The largest values are 19 × 12 = 228 and 9 × 25 = 225, so no byte wraps round and a
            // shifted copy shows. In the transparent column the colours are zeroed too, as
            // premultiplied pixels need.
            p[0] = static_cast<std::uint8_t>(x * 12);
            p[1] = static_cast<std::uint8_t>(y * 25);
            p[2] = 0;
            p[3] = x == 0 ? 0 : 255;  // a transparent column still replaces
            if (x == 0) p[0] = p[1] = 0;
        }
    painter.clear(red);
    painter.image(source, {3, 4, 20, 10}, true);
    for (std::uint32_t y = 0; y < 10; ++y)
        for (std::uint32_t x = 0; x < 20; ++x) ASSERT_EQ(*canvas.pixel(x + 3, y + 4), *source.pixel(x, y));
    EXPECT_EQ(*canvas.pixel(2, 4), (tavrinel_raster::pixmap::Rgba{255, 0, 0, 255}));

    // Not opaque: composited, so the transparent column keeps the red.
    painter.image(source, {3, 4, 20, 10}, false);
    EXPECT_EQ(*canvas.pixel(3, 4), (tavrinel_raster::pixmap::Rgba{0, 0, 0, 0}));
    painter.clear(red);
    painter.image(source, {3, 4, 20, 10}, false);
    EXPECT_EQ(*canvas.pixel(3, 4), (tavrinel_raster::pixmap::Rgba{255, 0, 0, 255}));

    // At scale 1.5 the picture is resampled over 30 by 15 device pixels.
    canvas = blank();
    painter.scale = 1.5f;
    painter.image(source, {2, 2, 20, 10}, true);
    Pixmap expect = blank();
    expect.draw_pixmap(0, 0, source, true, 255, {1.5f, 0, 0, 1.5f, 3, 3});
    EXPECT_TRUE(same(canvas, expect));

    // Cut to the clip's device rectangle.
    canvas = blank();
    painter.scale = 1;
    painter.push_clip({5, 5, 4, 4});
    painter.image(source, {0, 0, 20, 10}, true);
    EXPECT_EQ(ink_box(canvas), (std::array<int, 4>{5, 5, 9, 9}));
}

TEST_F(PainterTest, ShadowSteps) {
    // The table fits half the blur made whole and held between 1 and 8: 10 gives 5, 3 gives 1.5
    // and so 2, 40 would give 20 and stops at 8, and 0 still has one layer.
    struct Case {
        float blur;
        int steps;
    } cases[] = {{10, 5}, {40, 8}, {1, 1}, {0, 1}, {3, 2}};
    for (const auto& c : cases) {
        canvas = blank();
        painter.shadow({20, 10, 20, 15}, 4, 3, c.blur, Color{0, 0, 0, 200});
        Pixmap want = blank();
        Painter manual{{}, want, ui_test::fonts(), icons, masks, 1};
        // The shadow's alpha is shared out over the layers: 200 over 5 steps is 40 each.
        const std::uint8_t alpha = static_cast<std::uint8_t>(std::round(200.0f / c.steps));
        for (int i = 1; i <= c.steps; ++i) {
            // The layers grow outwards evenly up to half the blur: for a blur of 10 in 5 steps t
            // is 1, 2, 3, 4 and 5. The corner radius grows with them, and 13 is the top of 10
            // moved down by the offset of 3.
            const float t = i * c.blur / (2 * c.steps);
            manual.fill_rrect({20 - t, 13 - t, 20 + 2 * t, 15 + 2 * t}, 4 + t, Color{0, 0, 0, alpha});
        }
        EXPECT_TRUE(same(canvas, want)) << c.blur;
    }
    canvas = blank();
    painter.shadow({20, 10, 20, 15}, 4, 3, NAN, Color{0, 0, 0, 200});
    painter.shadow({20, 10, 20, 15}, 4, 3, 10, Color{0, 0, 0, 0});
    EXPECT_TRUE(untouched());
}

TEST_F(PainterTest, PolygonsAndLines) {
    const Point tri[] = {{10, 10}, {30, 10}, {20, 30}};
    painter.fill_polygon(tri, red);
    EXPECT_EQ(ink_box(canvas), (std::array<int, 4>{10, 10, 30, 30}));
    canvas = blank();
    painter.fill_polygon({}, red);
    painter.line(5, 5, 20, 5, 0, red);
    EXPECT_TRUE(untouched());
    painter.line(5, 5, 20, 5, 2, red);  // round caps reach one width past each end
    // Half of the width of 2 goes to each side, so the ends at 5 and 20 reach 4 and 21, and the
    // rows with ink are 4 and 5.
    EXPECT_EQ(ink_box(canvas), (std::array<int, 4>{4, 4, 21, 6}));
}

// What lies beneath an opaque panel may leave out the pixels the panel covers
// whole, but never a pixel the panel only partly covers or does not reach.
TEST_F(PainterTest, UnderAnOpaquePanelTheCanvasIsAsIfPaintedTwice) {
    struct Case {
        const char* name;
        Rect panel;
        float radius;
        Color surface;
        std::optional<Rect> clip;
    };
    const Case cases[] = {
        {"panel inside the canvas", {30, 20, 120, 80}, 14, {250, 250, 248, 255}, {}},
        {"fractional edges", {30.3f, 19.7f, 120.45f, 80.2f}, 9.5f, {250, 250, 248, 255}, {}},
        {"off the top left", {-20, -15, 90, 70}, 14, {20, 30, 40, 255}, {}},
        {"off the bottom right", {150, 100, 120, 90}, 6, {20, 30, 40, 255}, {}},
        {"translucent surface", {30, 20, 120, 80}, 14, {250, 250, 248, 200}, {}},
        {"cut by a clip", {30, 20, 120, 80}, 14, {250, 250, 248, 255}, Rect{50.5f, 10, 60, 70.3f}},
        {"clip away from the panel", {30, 20, 120, 80}, 14, {250, 250, 248, 255}, Rect{160, 100, 30, 20}},
        {"radius past half the height", {40, 40, 120, 30}, 40, {0, 0, 0, 255}, {}},
    };
    std::mt19937 random(7);
    Pixmap ground = *Pixmap::create(200, 150);
    for (auto& byte : ground.data_mut()) byte = static_cast<std::uint8_t>(random());
    for (std::size_t i = 3; i < ground.data().size(); i += 4) ground.data_mut()[i] = 255;
    for (const Case& c : cases)
        for (float scale : {1.0f, 1.5f, 2.0f}) {
            auto beneath = [&](Painter& p) {
                p.fill_rect({0, 0, 200 / scale, 150 / scale}, {0, 0, 0, 90});
                for (int k = 1; k <= 3; ++k) {
                    // Three soft layers reach 1.5, 3 and 4.5 past the panel's sides and lie 4
                    // lower, so they cross its edge, and the text starts 6 to the left of it. A
                    // pixel left out by mistake along that edge would show.
                    const float d = 1.5f * static_cast<float>(k);
                    p.fill_rrect({c.panel.x - d, c.panel.y + 4 - d, c.panel.w + 2 * d, c.panel.h + 2 * d}, c.radius + d,
                                 {0, 0, 0, 20});
                }
                p.text(c.panel.x - 6, c.panel.y + 30, "Тень под панелью", TextStyle{12}, {200, 0, 0, 255});
                p.icon("copy", c.panel.x + 40, c.panel.y + 40, 16, {0, 0, 200, 180});
            };
            auto draw = [&](Pixmap& target, bool under) {
                target = ground;
                Painter p{{}, target, ui_test::fonts(), icons, masks, scale};
                if (c.clip) p.push_clip(*c.clip);
                if (under) {
                    // under_rrect runs the callback and paints the panel itself, so no fill_rrect
                    // follows in this branch; the other branch paints both in full.
                    p.under_rrect(c.panel, c.radius, c.surface, [&] { beneath(p); });
                } else {
                    beneath(p);
                    p.fill_rrect(c.panel, c.radius, c.surface);
                }
                // Drawn after the panel: nothing of it is left out any more.
                p.fill_rect({c.panel.x + 10, c.panel.y + 10, 40, 20}, {0, 120, 0, 100});
                if (c.clip) p.pop_clip();
            };
            Pixmap mine = ground, theirs = ground;
            draw(mine, true);
            draw(theirs, false);
            EXPECT_TRUE(same(mine, theirs)) << c.name << " at " << scale;
        }
}

// A replay leaves out the clear where a later opaque fill overwrites the
// pixels: what shows is still the clear and every call drawn in order.
TEST_F(PainterTest, AClearReplayedUnderAnOpaqueFillIsTheClearDrawnNow) {
    struct Case {
        const char* name;
        Rect fill;
        Color color;
        // With under_panel the fill is drawn inside the callback of under_rrect, so leaving out
        // the clear meets leaving out what the panel covers. With clear_after a second clear
        // replaces all that was drawn before it.
        bool under_panel, clear_after;
    };
    const Case cases[] = {
        {"a fill inside the canvas", {30, 20, 120, 80}, {250, 250, 248, 255}, false, false},
        {"a fill past the canvas", {-20, -10, 300, 90}, {10, 20, 30, 255}, false, false},
        {"a translucent fill", {30, 20, 120, 80}, {250, 250, 248, 120}, false, false},
        {"a fill beneath an opaque panel", {30, 20, 120, 80}, {10, 20, 30, 255}, true, false},
        {"a second clear after the fill", {30, 20, 120, 80}, {10, 20, 30, 255}, false, true},
    };
    // For the fill {30, 20, 120, 80} these are the whole canvas twice, a window across its top
    // edge, one at its lower right corner and one wholly inside it.
    const std::optional<DeviceBox> windows[] = {std::nullopt, DeviceBox{0, 0, 200, 150}, DeviceBox{40, 10, 90, 60},
                                                DeviceBox{140, 90, 200, 150}, DeviceBox{60, 40, 70, 50}};
    std::mt19937 random(5);
    Pixmap ground = *Pixmap::create(200, 150);
    for (auto& byte : ground.data_mut()) byte = static_cast<std::uint8_t>(random());
    for (const Case& c : cases) {
        auto draw = [&](Painter& p) {
            // The clear replaces the whole canvas, so the noise of the ground can show only
            // outside a replay's window.
            p.clear({0, 90, 0, 128});
            p.fill_rect({0, 0, 200, 150}, {0, 0, 200, 60});
            auto inner = [&] {
                p.fill_rect({c.fill.x + 5, c.fill.y + 5, 30, 30}, {200, 0, 0, 100});
                p.fill_rect(c.fill, c.color);
                p.text(c.fill.x + 3, c.fill.y + 20, "Ёж 42", TextStyle{12}, {20, 40, 60, 230});
            };
            if (c.under_panel)
                p.under_rrect({25, 15, 140, 100}, 8, {240, 240, 240, 255}, inner);
            else
                inner();
            if (c.clear_after) p.clear({90, 0, 0, 255});
            p.fill_rect({c.fill.x + 40, c.fill.y + 10, 20, 20}, {0, 120, 0, 100});
        };
        Pixmap now = ground;
        Painter direct{{}, now, ui_test::fonts(), icons, masks, 1};
        draw(direct);
        DrawList list;
        Pixmap unused = ground;
        Painter recorder{{}, unused, ui_test::fonts(), icons, masks, 1};
        recorder.record = &list;
        draw(recorder);
        for (const auto& window : windows) {
            Pixmap replayed = ground;
            Painter p{{}, replayed, ui_test::fonts(), icons, masks, 1};
            p.replay(list, window);
            Pixmap expected = ground;
            const DeviceBox w = window.value_or(DeviceBox{0, 0, 200, 150});
            // Inside the window the replay has to equal the frame drawn at once, and outside it
            // the ground must be left alone. Rows are copied one at a time because a window may be
            // narrower than the 200 pixels of a row.
            for (std::int64_t y = w.top; y < w.bottom; ++y)
                std::memcpy(expected.data_mut().data() + (y * 200 + w.left) * 4,
                            now.data().data() + (y * 200 + w.left) * 4, static_cast<std::size_t>(w.right - w.left) * 4);
            EXPECT_TRUE(same(replayed, expected)) << c.name << " in " << w.left << "," << w.top;
        }
    }
}

// A picture drawn as runs of its rows paints what the whole picture drawn in
// one call does: one to one at whole and odd offsets, scaled, under a clip, drawn direct and replayed in any window.
// After the picture drawn in one call, its runs drawn apart with one of them named anew damage that run's rows and no
// others.
TEST_F(PainterTest, RowsOfAPictureDrawnApartAreThePictureDrawnWhole) {
    std::mt19937 random(213);
    auto picture = std::make_shared<Pixmap>(*Pixmap::create(90, 70));
    for (auto& byte : picture->data_mut()) byte = static_cast<std::uint8_t>(random());
    for (std::size_t i = 3; i < picture->data().size(); i += 4) picture->data_mut()[i] = 255;
    const std::shared_ptr<const Pixmap> shared = picture;
    struct Case {
        const char* name;
        float scale;
        Rect at;
        std::optional<Rect> clip;
    };
    const Case cases[] = {
        {"one to one", 1, {10, 20, 90, 70}, std::nullopt},
        {"one to one, scale 2", 2, {5, 10, 45, 35}, std::nullopt},
        {"one to one past the canvas", 1, {150, -30, 90, 70}, std::nullopt},
        {"one to one under a clip", 1, {10, 20, 90, 70}, Rect{30, 40, 50, 21.5f}},
        {"scaled", 1, {10, 20, 120, 93}, std::nullopt},
        {"scaled, scale 1.5", 1.5f, {7, 9, 70, 61}, std::nullopt},
    };
    // First row and count: together they cover rows 0 to 69 once each. A gap between two runs
    // would leave the ground showing there.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> runs = {{0, 13}, {13, 1}, {14, 40}, {54, 16}};
    // The last window is one row high: with the picture's top at device row 20 and no scaling it
    // shows just row 13, the run of a single row.
    const std::optional<DeviceBox> windows[] = {std::nullopt, DeviceBox{0, 0, 200, 150}, DeviceBox{20, 40, 90, 60},
                                                DeviceBox{0, 33, 200, 34}};
    Pixmap ground = *Pixmap::create(200, 150);
    for (auto& byte : ground.data_mut()) byte = static_cast<std::uint8_t>(random());
    for (const Case& c : cases) {
        const auto whole = [&](Painter& p) {
            if (c.clip) p.push_clip(*c.clip);
            p.image(shared, c.at, true, 7);
            if (c.clip) p.pop_clip();
        };
        const auto apart = [&](Painter& p, std::uint64_t second) {
            if (c.clip) p.push_clip(*c.clip);
            // Only the third run, rows 14 to 53, takes the number passed in; the others carry 7,
            // the number the whole picture is drawn with. The pixels do not depend on it, but the
            // comparison of bands further down does.
            for (std::size_t i = 0; i < runs.size(); ++i)
                p.image_rows(shared, runs[i].first, runs[i].second, c.at, i == 2 ? second : 7);
            if (c.clip) p.pop_clip();
        };
        Pixmap expected = ground;
        Painter one{{}, expected, ui_test::fonts(), icons, masks, c.scale};
        whole(one);
        const bool copied = std::fabs(c.scale * c.at.w - 90) < 0.001f && std::fabs(c.scale * c.at.h - 70) < 0.001f;
        Pixmap direct = ground;
        Painter p{{}, direct, ui_test::fonts(), icons, masks, c.scale};
        apart(p, 1);
        EXPECT_TRUE(same(direct, expected)) << c.name;
        DrawList list;
        Pixmap unused = ground;
        Painter recorder{{}, unused, ui_test::fonts(), icons, masks, c.scale};
        recorder.record = &list;
        apart(recorder, 1);
        for (const auto& window : windows) {
            Pixmap replayed = ground;
            Painter r{{}, replayed, ui_test::fonts(), icons, masks, c.scale};
            r.replay(list, window);
            Pixmap want = ground;
            const DeviceBox w = window.value_or(DeviceBox{0, 0, 200, 150});
            for (std::int64_t y = w.top; y < w.bottom; ++y)
                std::memcpy(want.data_mut().data() + (y * 200 + w.left) * 4,
                            direct.data().data() + (y * 200 + w.left) * 4,
                            static_cast<std::size_t>(w.right - w.left) * 4);
            EXPECT_TRUE(same(replayed, want)) << c.name << " in " << w.left << "," << w.top;
        }
        // The sums below take one picture row for one device row and the run uncut, so scaled and
        // clipped cases stop here.
        if (!copied || c.clip) continue;
        // Drawn before in one call, then the third run named anew: the
        // damage is that run's rows, with the painter's margin.
        Bands bands;
        DrawList once;
        Pixmap unused_once = ground;
        Painter first{{}, unused_once, ui_test::fonts(), icons, masks, c.scale};
        first.record = &once;
        whole(first);
        // The first comparison is made only to give the second one a frame to differ from; its
        // answer is not used.
        bands.compare(once, 200, 150);
        DrawList again;
        Pixmap unused_again = ground;
        Painter second{{}, unused_again, ui_test::fonts(), icons, masks, c.scale};
        second.record = &again;
        apart(second, 2);
        const auto damage = bands.compare(again, 200, 150);
        ASSERT_FALSE(damage.empty()) << c.name;
        // The toolkit's bands of rows that the run's rows meet, with its
        // neighbours' margins, and no others.
        const std::int64_t top = static_cast<std::int64_t>(std::round(c.scale * c.at.y)) + 14;
        // The third run starts at row 14 of the picture. With the picture's top at device row 20
        // the run covers 34 to 74, with the margin of 4 it is 30 to 78, and both ends are then
        // moved outwards to whole bands. A run that starts above the canvas is counted from row 0.
        const std::int64_t from = std::max<std::int64_t>(top - 4, 0) / BAND_ROWS * BAND_ROWS;
        const std::int64_t to = (top + 40 + 4 + BAND_ROWS - 1) / BAND_ROWS * BAND_ROWS;
        for (const DeviceBox& b : damage) {
            EXPECT_GE(b.top, from) << c.name;
            EXPECT_LE(b.bottom, to) << c.name;
        }
    }
}

// A zigzag of segments drawn as one call paints what each segment drawn on
// its own does, in order: zigzags of several lengths at whole and
// fractional places, scales 1, 1.5 and 2, inside, across and outside a
// clip, drawn direct and recorded, the recording replayed in any window.
TEST_F(PainterTest, SegmentsInOneCallAreTheSegmentsDrawnApart) {
    const auto zigzag = [](float x0, float x1, float base) {
        std::vector<std::array<float, 4>> out;
        bool up = true;
        for (float x = x0; x < x1; up = !up) {
            const float next = std::min(x + 2, x1);
            // The last step is cut at x1, and its far end follows the slope: t is the part of the
            // step that is left. From 10 to 71 there are 30 whole steps, then one of width 1 with
            // t = 0.5, which climbs from 30 to 29.25.
            const float t = (next - x) / 2;
            out.push_back({x, up ? base : base - 1.5f, next, up ? base - 1.5f * t : base - 1.5f + 1.5f * t});
            x = next;
        }
        return out;
    };
    struct Case {
        const char* name;
        float scale, x0, x1, base;
        std::optional<Rect> clip;
    };
    const Case cases[] = {
        {"one step", 1, 10, 12, 30, std::nullopt},
        {"a word", 1, 10, 71, 30, std::nullopt},
        {"a fractional place", 1, 10.3f, 57.8f, 30.6f, std::nullopt},
        {"scale 1.5", 1.5f, 7.25f, 90, 20.5f, std::nullopt},
        {"scale 2", 2, 5, 60.5f, 40, std::nullopt},
        {"across a clip", 1, 10, 90, 30, Rect{20, 0, 40.5f, 100}},
        {"outside a clip", 1, 10, 90, 30, Rect{0, 60, 100, 20}},
        {"past the canvas", 1, 150, 260, 148, std::nullopt},
    };
    // The last window is one row high and cuts through the zigzags at base 30, which span 28.5 to
    // 30 before their width is added.
    const std::optional<DeviceBox> windows[] = {std::nullopt, DeviceBox{0, 0, 200, 150}, DeviceBox{25, 20, 40, 35},
                                                DeviceBox{0, 29, 200, 30}};
    std::mt19937 random(3);
    Pixmap ground = *Pixmap::create(200, 150);
    for (auto& byte : ground.data_mut()) byte = static_cast<std::uint8_t>(random());
    const Color colour{0xE0, 0x20, 0x20, 0xFF};
    for (const Case& c : cases) {
        const auto segments = zigzag(c.x0, c.x1, c.base);
        const auto apart = [&](Painter& p) {
            if (c.clip) p.push_clip(*c.clip);
            for (const auto& [x0, y0, x1, y1] : segments) p.line(x0, y0, x1, y1, 1, colour);
            if (c.clip) p.pop_clip();
        };
        const auto together = [&](Painter& p) {
            if (c.clip) p.push_clip(*c.clip);
            // Neighbouring segments share an end point and their round caps overlap there, so
            // drawn apart the soft edges blend twice. The single call has to give those same
            // pixels, and not one joined shape blended once.
            p.lines(segments, 1, colour);
            if (c.clip) p.pop_clip();
        };
        const auto drawn = [&](const std::function<void(Painter&)>& draw, const std::optional<DeviceBox>& window,
                               bool recorded) {
            Pixmap out = ground;
            if (!recorded) {
                Painter p{{}, out, ui_test::fonts(), icons, masks, c.scale};
                draw(p);
                return out;
            }
            DrawList list;
            Pixmap unused = ground;
            Painter recorder{{}, unused, ui_test::fonts(), icons, masks, c.scale};
            recorder.record = &list;
            draw(recorder);
            // The list is replayed by a second painter that has no list set, so its calls reach
            // the canvas; the window counts only on this path.
            Painter p{{}, out, ui_test::fonts(), icons, masks, c.scale};
            p.replay(list, window);
            return out;
        };
        EXPECT_TRUE(same(drawn(together, std::nullopt, false), drawn(apart, std::nullopt, false))) << c.name;
        for (const auto& window : windows)
            EXPECT_TRUE(same(drawn(together, window, true), drawn(apart, window, true)))
                << c.name << " replayed in " << (window ? window->left : -1) << "," << (window ? window->top : -1);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

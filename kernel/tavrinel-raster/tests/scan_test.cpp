// Coverage of fills and clip masks: the scan converter's numbers pin every byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "support.h"
#include "tavrinel-base/cpu.h"

using namespace raster_test;
namespace scan = tavrinel_raster::scan;
using tavrinel_raster::pixmap::Mask;

namespace TAVRINEL_FILE_LOCAL {

// Pins coverage at three levels: pixels and masks drawn through the public calls, rows that
// Edges::rasterize_rows hands to a callback, and the detail functions, whose AVX2 versions must
// equal the portable ones. A pixel has 16 sub-scanlines of 256 horizontal steps, so full coverage
// is 4096 and a byte is (c·255 + 2048) >> 12. Expected rows are written by hand as runs that this
// helper expands, or computed by the slow model in sampled_rows. Tests of the AVX2 functions skip
// on processors without it.
std::vector<int> repeat(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> out;
    // Pairs hold the value first and the count second, while insert takes the count first: {{128,
    // 1}, {255, 2}} becomes 128, 255, 255.
    for (auto [value, count] : runs) out.insert(out.end(), count, value);
    return out;
}

TEST(Fill, IntegerRectangleCoversExactlyItsPixels) {
    Pixmap p = blank(20, 20);
    // Right and bottom edges are exclusive: an edge at 10 covers column 9 fully and leaves column
    // 10 untouched.
    p.fill_path(rect(0, 0, 10, 10), red, FillRule::NonZero, {});
    for (std::uint32_t y = 0; y < 20; ++y)
        for (std::uint32_t x = 0; x < 20; ++x)
            EXPECT_EQ(*p.pixel(x, y), (x < 10 && y < 10 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 0})) << x << "," << y;
}

TEST(Fill, HalfPixelEdgesGive128AndHardEdgesWithoutAntiAliasing) {
    Pixmap soft = blank(20, 20);
    soft.fill_path(rect(0.5f, 0, 10.5f, 10), red, FillRule::NonZero, {});
    EXPECT_EQ(*soft.pixel(0, 3), (Rgba{128, 0, 0, 128}));
    EXPECT_EQ(*soft.pixel(10, 3), (Rgba{128, 0, 0, 128}));
    // Columns 0 and 10 are each half covered: 2048 of 4096 gives (2048·255 + 2048) >> 12 = 128.
    // The bottom edge at 10 makes row 9 the last one drawn.
    EXPECT_EQ(row(soft, 9), repeat({{128, 1}, {255, 9}, {128, 1}, {0, 9}}));
    EXPECT_EQ(row(soft, 10), repeat({{0, 20}}));

    Pixmap hard = blank(20, 20);
    hard.fill_path(rect(0.5f, 0, 10.5f, 10), {{255, 0, 0, 255}, false}, FillRule::NonZero, {});
    // Exactly half coverage counts as covered without anti-aliasing, so both end columns are
    // painted and a rectangle 10 pixels wide gives 11 solid pixels.
    EXPECT_EQ(row(hard, 0), repeat({{255, 11}, {0, 9}}));
    EXPECT_EQ(*hard.pixel(10, 0), (Rgba{255, 0, 0, 255}));
    // Below half coverage a hard edge drops the pixel.
    Pixmap thin = blank(4, 4);
    // Column 0 is covered by 0.4, which is under half, so it stays empty.
    thin.fill_path(rect(0.6f, 0, 2, 2), {{0, 0, 0, 255}, false}, FillRule::NonZero, {});
    EXPECT_EQ(row(thin, 0), (std::vector<int>{0, 255, 0, 0}));
}

TEST(Fill, TransparentColourChangesNothing) {
    Pixmap p = blank(8, 8);
    // A background that is not zero makes a stray write of transparent black visible, which a
    // blank pixmap would hide.
    p.fill(scan::Color{1, 2, 3, 4});
    const std::vector<std::uint8_t> before(p.data().begin(), p.data().end());
    p.fill_path(rect(0, 0, 8, 8), {{255, 255, 255, 0}, true}, FillRule::NonZero, {});
    // The aligned rectangle has a path of its own besides fill_path, so a colour with alpha 0 is
    // tried on both.
    p.fill_rect(*Rect::from_ltrb(0, 0, 8, 8), {{255, 255, 255, 0}, true}, {});
    EXPECT_TRUE(std::equal(before.begin(), before.end(), p.data().begin()));
}

TEST(Fill, OverlapsFollowTheFillRule) {
    // Squares (0,0)-(6,6) and (3,3)-(9,9); the overlap is (3,3)-(6,6).
    auto squares = [](bool same_direction) {
        PathBuilder b;
        b.push_rect(*Rect::from_ltrb(0, 0, 6, 6));
        if (same_direction) {
            b.push_rect(*Rect::from_ltrb(3, 3, 9, 9));
        } else {
            // This contour goes down its left side first, the opposite way round from push_rect,
            // so in the overlap the two windings cancel to 0.
            b.move_to(3, 3);
            b.line_to(3, 9);
            b.line_to(9, 9);
            b.line_to(9, 3);
            b.close();
        }
        return *std::move(b).finish();
    };
    struct Case {
        const char* name;
        bool same_direction;
        FillRule rule;
        int overlap;
    };
    // With equal directions the overlap has winding 2: not zero, so the non-zero rule paints it,
    // but even, so the even-odd rule leaves a hole. With opposite directions the sum is 0 and both
    // rules leave it empty.
    const Case cases[] = {
        {"non-zero, same direction", true, FillRule::NonZero, 255},
        {"even-odd, same direction", true, FillRule::EvenOdd, 0},
        {"non-zero, opposite directions", false, FillRule::NonZero, 0},
        {"even-odd, opposite directions", false, FillRule::EvenOdd, 0},
    };
    for (const Case& c : cases) {
        Pixmap p = blank(10, 10);
        p.fill_path(squares(c.same_direction), black, c.rule, {});
        // The four samples are the overlap, the first square alone, the second square alone, and a
        // corner of the common bounding box that lies in neither square.
        EXPECT_EQ(alpha(p, 4, 4), c.overlap) << c.name;
        EXPECT_EQ(alpha(p, 1, 1), 255) << c.name;
        EXPECT_EQ(alpha(p, 7, 7), 255) << c.name;
        EXPECT_EQ(alpha(p, 7, 1), 0) << c.name;
    }
}

TEST(Fill, NothingOutsideOrWithoutArea) {
    struct Case {
        const char* name;
        Path path;
    };
    // Filling closes the polyline implicitly, so it runs out and back along one line, and the
    // crossings on each sub-scanline coincide and enclose no width.
    PathBuilder two;
    two.move_to(1, 1);
    two.line_to(8, 8);
    // Every segment here is horizontal, and horizontal segments make no edges.
    PathBuilder flat;
    flat.move_to(0, 4);
    flat.line_to(10, 4);
    flat.line_to(5, 4);
    flat.close();
    Case cases[] = {
        {"wholly left", rect(-20, 0, -10, 10)},
        {"wholly above", rect(0, -20, 10, -10)},
        {"wholly right", rect(30, 0, 40, 10)},
        {"wholly below", rect(0, 30, 10, 40)},
        {"a two-point polyline", *std::move(two).finish()},
        {"a horizontal polygon", *std::move(flat).finish()},
        {"NaN everywhere", rect(0, 0, 10, 10)},
    };
    for (Case& c : cases) {
        Pixmap p = blank(20, 20);
        // The case is picked out by its name, so renaming it in the table alone would draw its
        // rectangle with the identity transform and fail. The rectangle lies inside the pixmap on
        // purpose: nothing but the NaN factor keeps it from being drawn.
        const Transform t = std::string_view(c.name) == "NaN everywhere"
                                ? Transform{std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, 0, 0}
                                : Transform{};
        p.fill_path(c.path, black, FillRule::NonZero, t);
        EXPECT_TRUE(all_zero(p)) << c.name;
    }
}

TEST(Fill, HugeCoordinateStillDrawsTheVisiblePart) {
    Pixmap p = blank(20, 4);
    // In 1/256 pixel, 1e10 is far past what 32 bits hold. The right edge has to be clamped and not
    // wrapped, or the span would end in the wrong place or vanish.
    p.fill_path(rect(5, 0, 1e10f, 2), black, FillRule::NonZero, {});
    EXPECT_EQ(row(p, 0), repeat({{0, 5}, {255, 15}}));
    EXPECT_EQ(row(p, 2), repeat({{0, 20}}));
    Pixmap q = blank(20, 4);
    // Three sides lie far outside here, so each visible row must still start at column 0 and end
    // at column 3.
    q.fill_path(rect(-1e10f, -1e10f, 3, 1e10f), black, FillRule::NonZero, {});
    EXPECT_EQ(row(q, 3), repeat({{255, 3}, {0, 17}}));
}

// Rows wider than a few blocks of 16 columns resolve only the blocks where
// coverage changes; a span's fractional end carries into the next column,
// which may open the next block, and a span may run to the row's last column.
TEST(Fill, SpanEndsAtBlockEdgesOfWideRows) {
    struct Span {
        float left, right;
    };
    struct Case {
        const char* name;
        std::uint32_t width;
        std::vector<Span> spans;  // rectangles over the first row
        std::vector<int> row;
    };
    // A start at 40.25 leaves three quarters of column 40: 3072 of 4096 gives 191. A quarter,
    // 1024, gives 64. The 1200-column cases have 75 blocks of 16, more than the 64 bits of one
    // word can mark.
    const Case cases[] = {
        {"half pixel ends at a block's last column",
         100,
         {{0.5f, 15.5f}, {40.25f, 90.75f}},
         repeat({{128, 1}, {255, 14}, {128, 1}, {0, 24}, {191, 1}, {255, 49}, {191, 1}, {0, 9}})},
        {"whole pixel end at a block's first column",
         100,
         {{20, 32}, {70.5f, 80}},
         repeat({{0, 20}, {255, 12}, {0, 38}, {128, 1}, {255, 9}, {0, 20}})},
        {"quarter pixels either side of a block edge",
         100,
         {{15.75f, 16.25f}, {79.75f, 95}},
         repeat({{0, 15}, {64, 1}, {64, 1}, {0, 62}, {64, 1}, {255, 15}, {0, 5}})},
        {"beyond the right edge", 100, {{60.5f, 105}}, repeat({{0, 60}, {128, 1}, {255, 39}})},
        {"wider than one word of blocks",
         1200,
         {{3.5f, 1100.5f}},
         repeat({{0, 3}, {128, 1}, {255, 1096}, {128, 1}, {0, 99}})},
        {"wide with a gap",
         1200,
         {{0, 8.5f}, {1180.5f, 1200}},
         repeat({{255, 8}, {128, 1}, {0, 1171}, {128, 1}, {255, 19}})},
    };
    for (const Case& c : cases) {
        PathBuilder b;
        // The rectangles of a case share one path and do not overlap, so a single sweep has to
        // open and close several spans in the same row.
        for (const Span& s : c.spans) b.push_rect(*Rect::from_ltrb(s.left, 0, s.right, 1));
        Pixmap p = blank(c.width, 2);
        p.fill_path(*std::move(b).finish(), black, FillRule::NonZero, {});
        EXPECT_EQ(row(p, 0), c.row) << c.name;
        // The row below the shape must stay empty, which would show coverage carried over from one
        // row into the next.
        EXPECT_EQ(row(p, 1), repeat({{0, static_cast<int>(c.width)}})) << c.name;
    }
}

TEST(Fill, MasksScaleAndLimitDrawing) {
    Pixmap zero = blank(10, 10);
    // A new mask holds zeros, so it blocks all drawing until something is written into it.
    const Mask zeros = *Mask::create(10, 10);
    zero.fill_path(rect(0, 0, 10, 10), black, FillRule::NonZero, {}, &zeros);
    EXPECT_TRUE(all_zero(zero));

    // The mask is smaller than the pixmap, and pixels beyond its edge count as masked out, not as
    // unmasked.
    Mask small = *Mask::create(4, 3);
    std::fill(small.data.begin(), small.data.end(), 255);
    Pixmap limited = blank(10, 10);
    limited.fill_path(rect(0, 0, 10, 10), black, FillRule::NonZero, {}, &small);
    for (std::uint32_t y = 0; y < 10; ++y)
        for (std::uint32_t x = 0; x < 10; ++x) EXPECT_EQ(alpha(limited, x, y), x < 4 && y < 3 ? 255 : 0);

    Mask half = *Mask::create(10, 10);
    std::fill(half.data.begin(), half.data.end(), 128);
    Pixmap scaled = blank(10, 10);
    // Full coverage scaled by a mask value of 128 gives 128, and both the red and the alpha byte
    // shrink with it because pixels are premultiplied.
    scaled.fill_path(rect(0, 0, 10, 10), red, FillRule::NonZero, {}, &half);
    EXPECT_EQ(*scaled.pixel(5, 5), (Rgba{128, 0, 0, 128}));
}

TEST(Mask, FillPathIsAUnion) {
    Mask m = *Mask::create(4, 1);
    const Path half = rect(0.5f, 0, 3.5f, 1);
    m.fill_path(half, FillRule::NonZero, true, {});
    EXPECT_EQ(m.data, (std::vector<std::uint8_t>{128, 255, 255, 128}));
    // Filling the same shape again covers a share of what was still uncovered. Taking the larger
    // value would leave 128 here, and plain addition would reach 255.
    m.fill_path(half, FillRule::NonZero, true, {});
    EXPECT_EQ(m.data, (std::vector<std::uint8_t>{192, 255, 255, 192}));  // 128 + round(127·128/255)
    // A full fill brings 192 to exactly 255: the remaining 63 are added whole.
    m.fill_path(rect(0, 0, 4, 1), FillRule::NonZero, true, {});
    EXPECT_EQ(m.data, (std::vector<std::uint8_t>{255, 255, 255, 255}));

    Mask hard = *Mask::create(4, 1);
    hard.fill_path(half, FillRule::NonZero, false, {});
    EXPECT_EQ(hard.data, (std::vector<std::uint8_t>{255, 255, 255, 255}));
}

TEST(FillRect, AlignedPathMatchesTheGeneralPath) {
    struct Case {
        const char* name;
        Rect rect;
        Transform transform;
        scan::Color color;
    };
    // Translating by (3, −1) moves (0,0)-(4,4) to (3,−1)-(7,3), so that case also loses a row at
    // the top. Cases with a fraction check that fill_rect hands over to the general path instead
    // of rounding the rectangle.
    const Case cases[] = {
        {"opaque", {2, 3, 7, 9}, {}, {10, 200, 30, 255}},
        {"half transparent", {2, 3, 7, 9}, {}, {10, 200, 30, 128}},
        {"translated by whole pixels", {0, 0, 4, 4}, Transform::translate(3, -1), {255, 0, 0, 77}},
        {"clipped at every side", {-5, -5, 50, 50}, {}, {0, 0, 255, 200}},
        {"wholly outside", {20, 20, 30, 30}, {}, {0, 0, 255, 255}},
        {"fractional edges take the general path", {1.5f, 1, 4, 4}, {}, {9, 9, 9, 99}},
        {"fractional translation", {1, 1, 4, 4}, Transform::translate(0.25f, 0), {9, 9, 9, 255}},
    };
    for (const Case& c : cases) {
        Pixmap fast = blank(12, 12), general = blank(12, 12);
        // A translucent background makes the result depend on how the destination's colour and
        // alpha are blended, not just on the source.
        fast.fill(scan::Color{40, 80, 120, 200});
        general.fill(scan::Color{40, 80, 120, 200});
        // The pixmaps are not cleared between the two passes, so the second draws over the result
        // of the first and the pair must agree after each.
        for (bool aa : {true, false}) {
            fast.fill_rect(c.rect, {c.color, aa}, c.transform);
            general.fill_path(PathBuilder::from_rect(c.rect), {c.color, aa}, FillRule::NonZero, c.transform);
            EXPECT_TRUE(std::equal(fast.data().begin(), fast.data().end(), general.data().begin())) << c.name;
        }
    }
    // A translucent colour is blended once: onto white, (0,0,0,128) gives 127.
    Pixmap white = blank(2, 2);
    white.fill(scan::Color{255, 255, 255, 255});
    // Blending the colour twice would leave about 63 instead of 127. The alpha stays 128 + 127 =
    // 255.
    white.fill_rect({0, 0, 1, 1}, {{0, 0, 0, 128}, true}, {});
    EXPECT_EQ(*white.pixel(0, 0), (Rgba{127, 127, 127, 255}));
    EXPECT_EQ(*white.pixel(1, 0), (Rgba{255, 255, 255, 255}));
}

TEST(Rasterize, RowsRunFromTheFirstToTheLastCoveredPixel) {
    scan::Edges e;
    e.polygon(std::vector<Point>{{1, 0}, {3, 0}, {3, 1}, {1, 1}});
    e.polygon(std::vector<Point>{{6, 0}, {7.5f, 0}, {7.5f, 1}, {6, 1}});
    std::vector<std::tuple<int, int, std::vector<std::uint8_t>>> rows;
    e.rasterize_rows(scan::ClipBox::of_size(10, 10), FillRule::NonZero,
                     [&](std::int32_t y, std::int32_t x, std::span<const std::uint8_t> c) {
                         // The span is only a view, so the bytes are copied for the checks that
                         // follow the sweep.
                         rows.emplace_back(y, x, std::vector<std::uint8_t>(c.begin(), c.end()));
                     });
    // The clip has ten rows but only row 0 is covered, and rows without coverage bring no call.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<0>(rows[0]), 0);
    EXPECT_EQ(std::get<1>(rows[0]), 1);
    // Seven bytes stand for columns 1 to 7. The gap between the rectangles, columns 3 to 5, is
    // delivered as zeros within the same call, and the last column is half covered.
    EXPECT_EQ(std::get<2>(rows[0]), (std::vector<std::uint8_t>{255, 255, 0, 0, 0, 255, 128}));
}

// Few edges over many rows, and rows far below the first: the sweep skips
// what no edge reaches and keeps nothing per row of the clip.
TEST(Rasterize, TallAndDistantShapesGiveEveryRow) {
    struct Band {
        float top, bottom;  // of a rectangle from x 0.5 to 2.5
    };
    struct Case {
        const char* name;
        std::vector<Band> rectangles;
        scan::ClipBox clip;
    };
    const Case cases[] = {
        {"4,000 rows", {{10.25f, 3990.75f}}, {0, 0, 3, 5000}},
        {"clip starting inside", {{10.25f, 3990.75f}}, {0, 2000, 3, 5000}},
        {"far apart", {{10.25f, 20.75f}, {200010.25f, 200020.75f}}, {0, -400000, 3, 400000}},
    };
    for (const Case& c : cases) {
        scan::Edges e;
        std::vector<std::int64_t> want_rows;
        for (const Band& b : c.rectangles) {
            e.polygon(std::vector<Point>{{0.5f, b.top}, {2.5f, b.top}, {2.5f, b.bottom}, {0.5f, b.bottom}});
            // The casts turn a band from 10.25 to 3990.75 into rows 10 to 3990, both included
            // because each is partly covered. The clip's top is applied and its bottom is not,
            // since every band here ends above it.
            for (auto y = std::max(static_cast<std::int64_t>(b.top), c.clip.top);
                 y <= static_cast<std::int64_t>(b.bottom); ++y)
                want_rows.push_back(y);
        }
        std::vector<std::int64_t> rows;
        bool ok = true;
        e.rasterize_rows(
            c.clip, FillRule::NonZero, [&](std::int32_t y, std::int32_t x, std::span<const std::uint8_t> v) {
                rows.push_back(y);
                // The top edge at .25 lies below the first four sample centres and the bottom edge
                // at .75 above the last four, so 12 remain in both rows. An end column then holds
                // 12·128 = 1536, which gives 96, and the middle column 12·256 = 3072, which gives
                // 191.
                bool edge_row = false;
                for (const Band& b : c.rectangles)
                    edge_row |= y == static_cast<std::int32_t>(b.top) || y == static_cast<std::int32_t>(b.bottom);
                // 12 of 16 sub-scanlines in the first and last rows, half of each end column.
                const std::vector<std::uint8_t> want =
                    edge_row ? std::vector<std::uint8_t>{96, 191, 96} : std::vector<std::uint8_t>{128, 255, 128};
                // Results are collected in one flag, so a broken sweep over thousands of rows
                // reports once per case.
                ok &= x == 0 && std::vector<std::uint8_t>(v.begin(), v.end()) == want;
            });
        EXPECT_TRUE(ok) << c.name;
        // Comparing the lists also checks that rows arrive in ascending order and once each, with
        // no calls for the long gap between distant bands.
        EXPECT_EQ(rows, want_rows) << c.name;
    }
}

// Crossings hold x in 1/256 pixel as 32-bit integers: columns past 2^23
// saturate, so a shape and clip out there cover nothing, while one just
// within keeps its coverage.
TEST(Rasterize, ColumnsBeyondTheCrossingRangeCoverNothing) {
    const struct {
        const char* name;
        float left;  // of a 2-pixel-wide rectangle over rows 0 to 2
        std::size_t rows;
    } cases[] = {
        {"within", 8000000.5f, 2},
        {"beyond, right", 9000000.5f, 0},
        {"beyond, left", -9000000.5f, 0},
    };
    for (const auto& c : cases) {
        scan::Edges e;
        e.polygon(std::vector<Point>{{c.left, 0}, {c.left + 2, 0}, {c.left + 2, 2}, {c.left, 2}});
        // Floor, and not a cast, gives the leftmost column for negative positions too: a cast
        // would round toward zero, one column to the right.
        const auto column = static_cast<std::int64_t>(std::floor(c.left));
        std::size_t rows = 0;
        bool ok = true;
        // The clip follows the shape, so where no rows come it is the crossing range that removes
        // them, not the clip. At 8,000,000.5 the crossing is 2,048,000,128 and still fits in 32
        // bits, while 9,000,000 · 256 = 2,304,000,000 does not, and both sides of the rectangle
        // saturate to the same value.
        e.rasterize_rows({column - 4, 0, column + 8, 4}, FillRule::NonZero,
                         [&](std::int32_t, std::int32_t x, std::span<const std::uint8_t> v) {
                             ++rows;
                             ok &= x == column && std::vector<std::uint8_t>(v.begin(), v.end()) ==
                                                      std::vector<std::uint8_t>{128, 255, 128};
                         });
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_TRUE(ok) << c.name;
    }
}

// Coverage of a row worked out sample by sample: at each sub-scanline's
// centre every edge crossing it, rounded to 1/256 pixel, the crossings
// sorted and walked, each inside span's overlap summed per column. Every
// case's numbers are exact in single precision.
std::vector<std::vector<int>> sampled_rows(const std::vector<std::vector<Point>>& polygons, FillRule rule, int width,
                                           int height) {
    std::vector<std::vector<int>> out;
    for (int y = 0; y < height; ++y) {
        // Counts steps of 1/256 pixel over 16 sub-scanlines, so a fully covered pixel reaches 16 ·
        // 256 = 4096.
        std::vector<std::int64_t> cover(static_cast<std::size_t>(width), 0);
        for (int m = 0; m < 16; ++m) {
            // Samples sit at the centres of the sub-scanlines: in row 2 the first is 2.03125 and
            // the last 2.96875.
            const float ys = static_cast<float>(y) + (static_cast<float>(m) + 0.5f) / 16;
            std::vector<std::pair<std::int64_t, int>> crossings;
            for (const auto& poly : polygons)
                for (std::size_t i = 0; i < poly.size(); ++i) {
                    Point p = poly[i], q = poly[(i + 1) % poly.size()];
                    // The direction must be read before the swap, which puts the upper end first
                    // and loses it.
                    const int winding = p.y < q.y ? 1 : -1;
                    if (p.y > q.y) std::swap(p, q);
                    // The upper end is included and the lower one is not, so a vertex shared by
                    // two edges of a contour going downwards is counted once. Horizontal edges
                    // never pass this test, which also keeps the division below from having a zero
                    // divisor.
                    if (!(p.y <= ys && ys < q.y)) continue;
                    const float x = p.x + (ys - p.y) * ((q.x - p.x) / (q.y - p.y));
                    crossings.emplace_back(std::llround(x * 256), winding);
                }
            // Crossings at the same position may come in either order, since the span between them
            // has no width.
            std::sort(crossings.begin(), crossings.end());
            int sum = 0;
            for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
                sum += crossings[k].second;
                // Each winding is +1 or −1, so the lowest bit of the sum is the parity of the
                // number of crossings passed, which is what even-odd needs.
                if ((rule == FillRule::NonZero ? sum : sum & 1) == 0) continue;
                // Walks the span one step at a time, slow but plain. Positions are used as indices
                // without clipping, so the polygons must lie between column 0 and the given width.
                for (std::int64_t a = crossings[k].first; a < crossings[k + 1].first; ++a) ++cover[a / 256];
            }
        }
        std::vector<int> bytes;
        // Adding 2048, half of the divisor 4096, rounds to nearest: 4096 becomes 255 and 2048
        // becomes 128.
        for (std::int64_t c : cover) bytes.push_back(static_cast<int>((c * 255 + 2048) >> 12));
        out.push_back(bytes);
    }
    return out;
}

// Rows wider than four blocks go through the edge list, whose order has to
// be mended where edges pass each other within a row; a post at the far
// right keeps every case that wide.
TEST(Rasterize, EdgesPassingWithinARow) {
    // Slanted four pixels a row, six wide, over rows 0 to 4.
    auto strip = [](float x, float dx, bool down) {
        // The slant dx is in pixels per row over four rows. strip(40, 4) has its right edge at 46
        // + 4y and strip(60, −4) its left edge at 60 − 4y, so they first meet at y = 1.75. Like
        // sides pass each other at 2.5 and the outer ones at 3.25, which spreads the order changes
        // over rows 1 to 3.
        std::vector<Point> p{{x, 0}, {x + 6, 0}, {x + 6 + 4 * dx, 4}, {x + 4 * dx, 4}};
        // Reversing the points keeps the shape and flips the winding of both slanted edges.
        if (!down) std::reverse(p.begin(), p.end());
        return p;
    };
    // It lies in block 9 of 16-column blocks, well past the fourth, and clear of the other shapes,
    // so it widens the row without changing their overlaps.
    const std::vector<Point> post{{150, 0}, {151, 0}, {151, 4}, {150, 4}};
    struct Case {
        const char* name;
        std::vector<std::vector<Point>> polygons;
    };
    // In the wedge case the strip's right edge is 46 + 4y and the wedge's left edge is 65.16 −
    // 10(y − 2.2), so they meet at y = 2.94. The last two samples of row 2 are at 2.90625 and
    // 2.96875, and only the second of them sees the new order.
    const Case cases[] = {
        {"two strips crossing, several passes a row", {strip(40, 4, true), strip(60, -4, true)}},
        {"crossing strips of opposite directions", {strip(40, 4, true), strip(60, -4, false)}},
        {"three strips through each other", {strip(40, 4, true), strip(60, -4, true), strip(50, 0, true)}},
        {"a triangle starting after a pass",
         {strip(40, 4, true), strip(60, -4, true), {{53, 1.5f}, {56, 3.25f}, {50, 3.25f}}}},
        {"passes beside a quiet strip", {strip(10, 0, true), strip(40, 4, true), strip(60, -4, true)}},
        // Checks of order that start mid-row, as an edge comes in, must
        // reach the row's last sub-scanline: the wedge passes the strip
        // only there.
        {"a wedge starting mid-row passes on the row's last sub-scanline",
         {strip(40, 4, true), {{65.16f, 2.2f}, {71.16f, 2.2f}, {53.16f, 4}, {47.16f, 4}}}},
    };
    for (const Case& c : cases)
        for (const FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
            std::vector<std::vector<Point>> polygons = c.polygons;
            polygons.push_back(post);
            constexpr int width = 160, height = 5;
            scan::Edges e;
            for (const auto& p : polygons) e.polygon(p);
            // Rows start as zeros, so a row that brings no call, such as row 4 below every shape,
            // is compared as empty. The callback's bytes go in at offset x because a delivered row
            // starts at its first covered column.
            std::vector<std::vector<int>> rows(height, std::vector<int>(width, 0));
            e.rasterize_rows(scan::ClipBox::of_size(width, height), rule,
                             [&](std::int32_t y, std::int32_t x, std::span<const std::uint8_t> v) {
                                 for (std::size_t i = 0; i < v.size(); ++i) rows[y][x + i] = v[i];
                             });
            // The model is given the same polygons, post included, and must agree in each column
            // of each row, so the case table needs no hand-written coverage.
            const auto want = sampled_rows(polygons, rule, width, height);
            for (int y = 0; y < height; ++y)
                EXPECT_EQ(rows[y], want[y])
                    << c.name << (rule == FillRule::NonZero ? ", non-zero" : ", even-odd") << ", row " << y;
        }
}

TEST(Edges, SkipsHorizontalAndNonFiniteSegments) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    scan::Edges e;
    e.polygon(std::vector<Point>{{0, 0}});  // fewer than two points
    EXPECT_TRUE(e.edges.empty());
    // The polygon closes itself, which adds a segment from the last point to the first. Of the
    // four segments only (4,0)-(2,3) is usable.
    e.polygon(std::vector<Point>{{0, 0}, {4, 0}, {2, 3}, {inf, 5}});
    // (0,0)-(4,0) horizontal, (2,3)-(inf,5) and (inf,5)-(0,0) not finite.
    ASSERT_EQ(e.edges.size(), 1u);
    const scan::Edge& up = e.edges[0];
    EXPECT_EQ(up.x, 4);
    EXPECT_EQ(up.y0, 0);
    EXPECT_EQ(up.y1, 3);
    EXPECT_EQ(up.winding, 1);
    // An edge is stored from its upper end: x is the position at y0, and dxdy the change per row,
    // here (2 − 4) / (3 − 0).
    EXPECT_FLOAT_EQ(up.dxdy, -2.0f / 3.0f);
    // The bounds come from accepted edges alone: the skipped segments touch x = 0 and infinity,
    // yet the range stays 2 to 4.
    EXPECT_EQ(e.min_x, 2);
    EXPECT_EQ(e.max_x, 4);
    EXPECT_EQ(e.min_y, 0);
    EXPECT_EQ(e.max_y, 3);
    // This segment runs upwards, so it is stored the other way round, starting at (1,5), with
    // winding −1 to remember the direction.
    e.segment({0, 9}, {1, 5});
    EXPECT_EQ(e.edges[1].winding, -1);
    EXPECT_EQ(e.edges[1].x, 1);
    EXPECT_EQ(e.edges[1].y0, 5);
}

// A mask placed at an origin: drawing is limited to its rectangle, pixels
// outside it count as covered by 0, and paths given to it are in the
// target's coordinates.
TEST(Mask, PlacedAtAnOriginLimitsDrawingToItsRectangle) {
    // The arguments are x, y, width and height, so this mask covers columns 5 to 8 and rows 2 to 4
    // of the target.
    Mask m = *Mask::create_at(5, 2, 4, 3);
    m.fill_path(rect(0, 0, 20, 20), FillRule::NonZero, true, {});
    EXPECT_EQ(m.data, std::vector<std::uint8_t>(12, 255));
    Mask edge = *Mask::create_at(5, 2, 4, 1);
    // The path's left edge at 6.5 is in target coordinates: the mask's first column, 5, stays 0
    // and column 6 is half covered. Taken relative to the mask, the edge would lie beyond its four
    // columns and all would be 0.
    edge.fill_path(rect(6.5f, 0, 20, 20), FillRule::NonZero, true, {});
    EXPECT_EQ(edge.data, (std::vector<std::uint8_t>{0, 128, 255, 255}));

    struct Case {
        const char* name;
        std::function<void(Pixmap&, const Mask&)> draw;
    };
    // Opaque and larger than the target, so the pixmap cases reach all target pixels and whatever
    // stays empty was removed by the mask.
    const Pixmap source = [] {
        Pixmap s = blank(20, 20);
        s.fill(scan::Color{0, 0, 0, 255});
        return s;
    }();
    const Case cases[] = {
        {"fill", [](Pixmap& p, const Mask& mk) { p.fill_path(rect(0, 0, 12, 12), black, FillRule::NonZero, {}, &mk); }},
        {"rectangle",
         [](Pixmap& p, const Mask& mk) {
             p.fill_rect({0, 0, 12, 12}, black, {}, &mk);
         }},
        {"stroke",
         [](Pixmap& p, const Mask& mk) {
             // A stroke 4 wide along y = 3 covers rows 1 to 4, which includes the mask's rows 2 to
             // 4 in full, so the expected square is the same as for the other calls.
             p.stroke_path(polygon({{0, 3}, {12, 3}}, false), black, {4}, {}, &mk);
         }},
        {"aligned pixmap", [&](Pixmap& p, const Mask& mk) { p.draw_pixmap(0, 0, source, false, 255, {}, &mk); }},
        {"transformed pixmap",
         [&](Pixmap& p, const Mask& mk) { p.draw_pixmap(0, 0, source, true, 255, Transform::scale_by(1.5f, 1), &mk); }},
    };
    for (const Case& c : cases) {
        Pixmap p = blank(12, 12);
        c.draw(p, m);
        for (std::uint32_t y = 0; y < 12; ++y)
            for (std::uint32_t x = 0; x < 12; ++x) {
                const bool inside = x >= 5 && x < 9 && y >= 2 && y < 5;
                EXPECT_EQ(alpha(p, x, y), inside ? 255 : 0) << c.name << " at " << x << "," << y;
            }
    }
    // Partly outside the target: only the overlap is drawn.
    const Mask off = [] {
        // Columns −3 to 1 and rows 10 to 14 overlap the 12 by 12 target in columns 0 and 1 of rows
        // 10 and 11. Reading the mask without its offset would put the square elsewhere.
        Mask k = *Mask::create_at(-3, 10, 5, 5);
        std::fill(k.data.begin(), k.data.end(), 255);
        return k;
    }();
    Pixmap p = blank(12, 12);
    p.fill_path(rect(0, 0, 12, 12), black, FillRule::NonZero, {}, &off);
    EXPECT_EQ(row(p, 11), repeat({{255, 2}, {0, 10}}));
    EXPECT_EQ(row(p, 9), repeat({{0, 12}}));
}

TEST(Mask, AtTheOriginMatchesAnUnplacedMask) {
    Mask placed = *Mask::create_at(0, 0, 7, 5), plain = *Mask::create(7, 5);
    // The circle reaches above row 0 and has curved sides, so the two masks are compared on
    // partial coverage and on clipping, not just on solid bytes.
    const Path circle = *PathBuilder::from_circle(3.3f, 2.1f, 2.7f);
    placed.fill_path(circle, FillRule::NonZero, true, {});
    plain.fill_path(circle, FillRule::NonZero, true, {});
    EXPECT_EQ(placed.data, plain.data);
    // A mask without width or height is refused with an empty optional, so callers must test the
    // result before they dereference it.
    EXPECT_FALSE(Mask::create(0, 3).has_value());
    EXPECT_FALSE(Mask::create_at(4, 4, 3, 0).has_value());
}

// Edges for the AVX2 crossings against the portable ones: halfway fractions
// of both signs, positions on either side of the fast rounding's range,
// saturation, NaN from an infinite slope, rows far down; and clip ends that
// hold none, some or all of the crossings.
struct CrossingCase {
    const char* name;
    // In the order x, y0, y1, winding, dxdy, with x taken at y0.
    scan::Edge edge;
    float row;  // the first sample row
};

// Both crossing tests run this list. An edge added here is tried by the band function and by the
// row function, within every clip of crossing_clips.
std::vector<CrossingCase> crossing_cases() {
    const float inf = std::numeric_limits<float>::infinity();
    return {
        {"ordinary", {3.25f, 0.1f, 9.7f, 1, 0.37f}, 0},
        {"steep left", {40.0f, 2.0f, 3.0f, -1, -31.5f}, 2},
        {"halfway positive", {0.001953125f, 0, 16, 1, 0}, 0},   // x·256 = 0.5
        {"halfway negative", {-2.001953125f, 0, 16, 1, 0}, 0},  // x·256 = −512.5
        {"halves by slope", {0, 0, 16, 1, 0.0625f}, 0},         // x·256 = 16·y, m + 1/2 on row 0
        {"negative halves by slope", {0, 0, 16, -1, -0.0625f}, 0},
        {"at the fast range", {4194303.9f, 0, 16, 1, 0.02f}, 0},  // x·256 crosses 2^30
        {"beyond i32", {9e6f, 0, 16, 1, 1e5f}, 0},
        {"far negative", {-9e6f, 0, 16, -1, -3e4f}, 0},
        {"infinite slope", {1, 0.5f, 0.5000001f, 1, inf}, 0},  // 0 · ∞ is NaN at the upper end
        {"large rows", {100, 8388608.0f, 8388620.0f, 1, 0.5f}, 8388608.0f},
    };
}

// The ends of the 32-bit range. As a clip they cut nothing beyond what saturation already does.
constexpr std::int32_t min_crossing = std::numeric_limits<std::int32_t>::min(),
                       max_crossing = std::numeric_limits<std::int32_t>::max();
// Bounds are in 1/256 pixel, so 900 to 2400 is about 3.5 to 9.4 pixels. Where both bounds are
// equal, each crossing has to come out as that one value, even at the ends of the integer range.
constexpr struct {
    std::int32_t lo, hi;
} crossing_clips[] = {{min_crossing, max_crossing}, {900, 2400}, {-5000, -4000}, {max_crossing, max_crossing},
                      {min_crossing, min_crossing}, {0, 0}};

// The AVX2 crossings of one edge over a band against the portable ones, over
// runs of every length and start.
TEST(Crossings, FastBandPathGivesThePortableValues) {
    if (!tavrinel_base::cpu::probed().avx2) GTEST_SKIP() << "no AVX2 here";
    for (const CrossingCase& c : crossing_cases()) {
        // The runs end at 48, three rows of 16 samples. Eight more values follow so that a load of
        // eight floats, the width of an AVX2 register, stays inside the vector from any start
        // below 48.
        std::vector<float> ys(48 + 8);
        for (std::size_t s = 0; s < ys.size(); ++s)
            ys[s] = c.row + static_cast<float>(s / 16) + (static_cast<float>(s % 16) + 0.5f) * 0.0625f;
        for (const auto& clip : crossing_clips)
            for (std::size_t from = 0; from < 20; ++from)
                for (std::size_t to = from + 1; to <= 48; to += 3) {
                    // Run lengths go 1, 4, 7, 10 and on by threes, and so take every remainder
                    // modulo 8. Both whole registers and each size of leftover are met from many
                    // starts.
                    std::vector<std::uint32_t> at_fast(48), at_portable(48);
                    // Sample s begins with slot s. Each version gets its own copy because the
                    // positions are passed writable, and they are compared afterwards along with
                    // the crossings.
                    for (std::size_t s = 0; s < 48; ++s) at_fast[s] = at_portable[s] = static_cast<std::uint32_t>(s);
                    // The filler 7 marks slots that nothing has written.
                    std::vector<scan::detail::Crossing> fast(48, {7, 7}), portable(48, {7, 7});
                    scan::detail::put_crossings_avx2(c.edge, ys.data(), from, to, clip.lo, clip.hi, at_fast.data(),
                                                     fast.data());
                    scan::detail::put_crossings_portable(c.edge, ys.data(), from, to, clip.lo, clip.hi,
                                                         at_portable.data(), portable.data());
                    ASSERT_EQ(at_fast, at_portable) << c.name;
                    // All 48 slots are compared, not just the run, so a register stored past
                    // either end of the run would show as a lost filler.
                    for (std::size_t s = 0; s < 48; ++s) {
                        ASSERT_EQ(fast[s].x, portable[s].x) << c.name << " at " << s << " of " << from << ".." << to
                                                            << " within " << clip.lo << ".." << clip.hi;
                        ASSERT_EQ(fast[s].winding, portable[s].winding) << c.name;
                        // The bounds hold for the run alone: a slot outside it still has the
                        // filler 7, which lies outside clips such as 900 to 2400.
                        if (s >= from && s < to) {
                            ASSERT_GE(portable[s].x, clip.lo) << c.name;
                            ASSERT_LE(portable[s].x, clip.hi) << c.name;
                        }
                    }
                }
    }
}

// The AVX2 crossings of a row against the portable ones, with the edges in
// any slots.
TEST(Crossings, FastRowPathGivesThePortableValues) {
    if (!tavrinel_base::cpu::probed().avx2) GTEST_SKIP() << "no AVX2 here";
    // Each case's edge in slot 2 among ordinary ones, taken alone and with them.
    const std::vector<std::vector<std::uint32_t>> orders = {{2}, {2, 0, 3}, {3, 1, 0, 2}};
    for (const CrossingCase& c : crossing_cases()) {
        // The row function takes its edges as separate arrays of x, y0 and dxdy, indexed by slot.
        // The neighbours differ from the case's edge, so a value fetched from the wrong slot
        // changes the result.
        std::vector<float> x = {1.5f, 7.25f, c.edge.x, -3.0f}, y0 = {0, 0.5f, c.edge.y0, 1},
                           dxdy = {0.25f, -2.0f, c.edge.dxdy, 9.5f};
        for (int r = 0; r < 3; ++r) {
            float ys[16];
            // The same sample centres as in the band test, one row at a time: c.row + r + (m +
            // 1/2) / 16.
            for (int m = 0; m < 16; ++m)
                ys[m] = c.row + static_cast<float>(r) + (static_cast<float>(m) + 0.5f) * 0.0625f;
            for (const auto& clip : crossing_clips)
                for (const auto& ids : orders) {
                    // Slot id owns the 16 values from id · 16 on, one per sub-scanline, whatever
                    // the order of the ids: for slot 2 these are 32 to 47.
                    std::vector<std::int32_t> fast(4 * 16, 7), portable(4 * 16, 7);
                    scan::detail::row_crossings_avx2(ys, x.data(), y0.data(), dxdy.data(), ids.data(), ids.size(),
                                                     clip.lo, clip.hi, fast.data());
                    scan::detail::row_crossings_portable(ys, x.data(), y0.data(), dxdy.data(), ids.data(), ids.size(),
                                                         clip.lo, clip.hi, portable.data());
                    // Compares all four slots, including those not asked for. The check of the
                    // portable filler further down therefore holds for the AVX2 output as well.
                    for (std::size_t i = 0; i < fast.size(); ++i)
                        ASSERT_EQ(fast[i], portable[i]) << c.name << " row " << r << " slot " << i / 16 << " at "
                                                        << i % 16 << " within " << clip.lo << ".." << clip.hi;
                    for (const std::uint32_t id : ids)
                        for (int m = 0; m < 16; ++m) {
                            ASSERT_GE(portable[id * 16 + m], clip.lo) << c.name;
                            ASSERT_LE(portable[id * 16 + m], clip.hi) << c.name;
                        }
                    // Slots not asked for are left alone.
                    for (std::uint32_t id = 0; id < 4; ++id)
                        if (std::find(ids.begin(), ids.end(), id) == ids.end())
                            for (int m = 0; m < 16; ++m) ASSERT_EQ(portable[id * 16 + m], 7) << c.name;
                }
        }
    }
}

// Cells of one row as the scan converter builds them: 16 sub-scanlines of
// disjoint spans, each end a step in its column and a share of the next.
std::vector<std::int64_t> row_cells(std::mt19937& rng, std::size_t columns) {
    // A span may end exactly at the right edge, and its step then lands in the cell just past the
    // last column, so the row needs room beyond its columns.
    std::vector<std::int64_t> cells(columns + 2, 0);
    const auto width = static_cast<std::uint32_t>(columns * 256);
    auto step = [&](std::uint32_t at, std::int64_t sign) {
        const std::int64_t f = at & 255;
        // One cell packs two numbers: the low half changes the coverage of this column, the high
        // half is added from the next column on. A start at 832 = 3 · 256 + 64 puts 192 in the low
        // half of column 3 and 64 in the high half, so column 3 gets 192 and column 4 the full
        // 256. An end subtracts the same packed number.
        cells[at >> 8] += sign * ((f << 32) + (256 - f));
    };
    for (int m = 0; m < 16; ++m) {
        std::uint32_t x = 0;
        while (width > 0 && x < width) {
            // Gaps and spans are mostly two or three pixels at the longest, and one draw in four
            // may reach across the whole row, so rows mix dense changes with long constant runs.
            const std::uint32_t from = x + rng() % (rng() % 4 == 0 ? width : 600);
            const std::uint32_t to = from + rng() % (rng() % 4 == 0 ? width : 700);
            // Must come before the steps, as a start beyond the row would index past the cells.
            if (from >= width) break;
            step(from, 1);
            step(std::min(to, width), -1);
            // The extra 1 keeps the spans of a sub-scanline apart and moves the walk on even when
            // a span is empty.
            x = std::min(to, width) + 1;
        }
    }
    return cells;
}

// The AVX2 resolution against the portable one over rows of every length,
// taken up at any column with the coverage and share that reach it.
TEST(Coverage, FastResolveGivesThePortableBytes) {
    if (!tavrinel_base::cpu::probed().avx2) GTEST_SKIP() << "no AVX2 here";
    std::mt19937 rng(42);
    for (std::size_t columns = 1; columns <= 70; ++columns)
        for (int trial = 0; trial < 20; ++trial) {
            const std::vector<std::int64_t> cells = row_cells(rng, columns);
            const std::size_t start = rng() % columns;
            // The columns before the start are resolved on a copy just to obtain the running state
            // at that point. Their bytes are thrown away, and a start of 0 passes on the initial
            // state.
            std::vector<std::int64_t> lead = cells;
            std::vector<std::uint8_t> ignored(columns);
            const scan::detail::Running in =
                scan::detail::resolve_cells_portable(lead.data(), ignored.data(), start, {});
            // Fresh copies are needed because resolving clears the cells it reads.
            std::vector<std::int64_t> fast_cells = cells, portable_cells = cells;
            // Output starts at index 0 and fills count bytes. The rest, at least one byte, keeps
            // the filler 7 and shows a write past the end.
            std::vector<std::uint8_t> fast(columns + 1, 7), portable(columns + 1, 7);
            const std::size_t count = columns - start;
            const auto a = scan::detail::resolve_cells_avx2(fast_cells.data() + start, fast.data(), count, in);
            const auto b =
                scan::detail::resolve_cells_portable(portable_cells.data() + start, portable.data(), count, in);
            ASSERT_EQ(fast, portable) << columns << " columns from " << start;
            // The state that comes out must match as well as the bytes, because a row can be
            // resolved in pieces and the next piece starts from it.
            ASSERT_EQ(a.sum, b.sum) << columns;
            ASSERT_EQ(a.carry, b.carry) << columns;
            ASSERT_EQ(fast_cells, portable_cells) << columns;
            // Cells have to be left at zero, ready for the next row to add its own steps.
            for (std::size_t i = start; i < columns; ++i) ASSERT_EQ(fast_cells[i], 0) << columns;
        }
}

}  // namespace TAVRINEL_FILE_LOCAL

// Pixel arithmetic, pixmap construction and drawing one pixmap into another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tavrinel-raster/composite.h"

#include "support.h"

using namespace raster_test;
namespace pixmap = tavrinel_raster::pixmap;
using tavrinel_raster::scan::Color;

namespace TAVRINEL_FILE_LOCAL {

// Pixels are listed row by row and must number exactly w * h; otherwise from_vec gives no pixmap
// and the dereference has nothing to read.
Pixmap solid(std::uint32_t w, std::uint32_t h, std::initializer_list<Rgba> pixels) {
    std::vector<std::uint8_t> bytes;
    for (const Rgba& p : pixels) bytes.insert(bytes.end(), p.begin(), p.end());
    return *Pixmap::from_vec(std::move(bytes), w, h);
}

// 65025 is 255 * 255, the largest product of two bytes, so the whole input range is covered. As
// 255 is odd, no quotient falls exactly on a half and the direction of tie rounding cannot matter.
TEST(PixelArithmetic, Div255RoundsEveryProductToTheNearest) {
    for (std::uint32_t p = 0; p <= 65025; ++p)
        ASSERT_EQ(pixmap::div255(p), static_cast<std::uint32_t>(std::lround(p / 255.0))) << p;
}

TEST(PixelArithmetic, PremultiplyAndSourceOver) {
    EXPECT_EQ(pixmap::premultiply({255, 0, 0, 128}), (Rgba{128, 0, 0, 128}));
    EXPECT_EQ(pixmap::premultiply({200, 100, 50, 0}), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixmap::premultiply({200, 100, 50, 255}), (Rgba{200, 100, 50, 255}));
    struct Case {
        const char* name;
        Rgba source, destination, result;
    };
    // Results follow source + destination * (255 - alpha) / 255 per channel. For half red onto
    // white, red is 128 + 127 = 255 and green is 0 + 127 = 127. In the last row the sum is 255 +
    // 245 = 500, which has to stop at 255 and not wrap.
    const Case cases[] = {
        {"half red onto white", {128, 0, 0, 128}, {255, 255, 255, 255}, {255, 127, 127, 255}},
        {"anything onto transparent", {10, 20, 30, 40}, {0, 0, 0, 0}, {10, 20, 30, 40}},
        {"transparent source keeps the destination", {0, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"opaque source replaces", {9, 8, 7, 255}, {200, 200, 200, 255}, {9, 8, 7, 255}},
        {"a source above its alpha saturates", {255, 255, 255, 10}, {255, 255, 255, 255}, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        // source_over writes its result into the destination, so the case is copied first.
        Rgba d = c.destination;
        pixmap::source_over(d.data(), c.source);
        EXPECT_EQ(d, c.result) << c.name;
    }
}

// The one-pixel function is the reference; the run functions and their portable versions must
// match it byte for byte. The seed is fixed, so a failure comes back on the next run.
TEST(PixelArithmetic, FastSourceOverRunsMatchTheOnePixelRule) {
    // Every alpha, colours above their alpha included, over runs of every
    // length up to a few vector widths and random destinations.
    std::mt19937 rng(42);
    // The counts sit on both sides of 4, 8, 16 and 32 pixels, so both full blocks and leftover
    // pixels of a vector loop are met.
    for (unsigned alpha = 0; alpha < 256; ++alpha)
        for (std::size_t count : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 13u, 14u, 15u, 16u, 17u, 31u, 33u}) {
            // Red may be anything, and so may exceed alpha; green stays at or below alpha; blue
            // equals it. This covers saturating and ordinary sums in one colour.
            const pixmap::Rgba s = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng() % (alpha + 1)),
                                    static_cast<std::uint8_t>(alpha), static_cast<std::uint8_t>(alpha)};
            std::vector<std::uint8_t> d(count * 4);
            for (auto& b : d) b = static_cast<std::uint8_t>(rng());
            // Each variant starts from its own copy of d, since blending happens in place.
            std::vector<std::uint8_t> want = d, fast = d;
            for (std::size_t i = 0; i < count; ++i) pixmap::source_over(want.data() + 4 * i, s);
            tavrinel_raster::composite::over_run(fast.data(), count, s);
            ASSERT_EQ(fast, want) << "alpha " << alpha << ", " << count << " pixels";
            std::vector<std::uint8_t> portable = d;
            tavrinel_raster::composite::over_run_portable(portable.data(), count, s);
            ASSERT_EQ(portable, want) << "alpha " << alpha << ", " << count << " pixels";

            // The same colour under a coverage byte per pixel, 0 and 255 among them.
            std::vector<std::uint8_t> coverage(count);
            // About a quarter of the bytes are 0 and three sixteenths are forced to 255, so
            // skipped and full pixels turn up often among the partial ones.
            for (auto& c : coverage) c = rng() % 4 == 0 ? 0 : rng() % 4 == 0 ? 255 : static_cast<std::uint8_t>(rng());
            // Eight or more whole pixels in a row, as inside a glyph's stems.
            if (alpha % 2 == 1)
                std::fill_n(coverage.begin() + count / 4, std::min<std::size_t>(count - count / 4, 16), 255);
            std::vector<std::uint8_t> covered = d;
            // Coverage scales the source before it is blended, and a zero leaves the destination
            // bytes as they were.
            for (std::size_t i = 0; i < count; ++i)
                if (coverage[i] != 0) pixmap::source_over(covered.data() + 4 * i, pixmap::scaled(s, coverage[i]));
            std::vector<std::uint8_t> fast_covered = d, portable_covered = d;
            tavrinel_raster::composite::over_coverage(fast_covered.data(), coverage.data(), count, s);
            tavrinel_raster::composite::over_coverage_portable(portable_covered.data(), coverage.data(), count, s);
            ASSERT_EQ(fast_covered, covered) << "alpha " << alpha << ", " << count << " pixels";
            ASSERT_EQ(portable_covered, covered) << "alpha " << alpha << ", " << count << " pixels";
        }
}

// Construction reports a bad size through an empty optional, so the checks ask only whether a
// value is there.
TEST(Pixmap, ConstructorsRefuseUnusableSizes) {
    EXPECT_FALSE(Pixmap::create(0, 5).has_value());
    EXPECT_FALSE(Pixmap::create(5, 0).has_value());
    // At four bytes a pixel this needs 2^64 bytes, which wraps to 0 in a 64-bit size; a check on
    // the product alone would let it through.
    EXPECT_FALSE(Pixmap::create(1u << 31, 1u << 31).has_value());  // 2^62 pixels
    const Pixmap one = *Pixmap::create(1, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(one.data().begin(), one.data().end()), std::vector<std::uint8_t>(4, 0));

    // A 2 x 2 pixmap takes exactly 16 bytes; one too few and one too many are both refused.
    EXPECT_FALSE(Pixmap::from_vec(std::vector<std::uint8_t>(15), 2, 2).has_value());
    EXPECT_FALSE(Pixmap::from_vec(std::vector<std::uint8_t>(17), 2, 2).has_value());
    EXPECT_FALSE(Pixmap::from_vec({}, 0, 0).has_value());
    std::vector<std::uint8_t> bytes(16);
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    const Pixmap two = *Pixmap::from_vec(bytes, 2, 2);
    // The offset is (y * width + x) * 4, so (1, 1) starts at byte 12 and (1, 0) at byte 4.
    EXPECT_EQ(two.pixel(1, 1), (Rgba{12, 13, 14, 15}));
    EXPECT_EQ(two.pixel(1, 0), (Rgba{4, 5, 6, 7}));
    // Column 2 of row 0 has offset 8, which lies inside the buffer as pixel (0, 1); x must
    // therefore be checked against the width, not just the offset against the size.
    EXPECT_FALSE(two.pixel(2, 0).has_value());
    EXPECT_FALSE(two.pixel(0, 2).has_value());
}

TEST(Pixmap, FillStoresThePremultipliedColour) {
    Pixmap p = blank(3, 2);
    p.fill(Color{255, 0, 0, 128});
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 3; ++x) EXPECT_EQ(p.pixel(x, y), (Rgba{128, 0, 0, 128}));
    // Alpha 0 premultiplies to four zero bytes; blending them would have left the red from the
    // first fill.
    p.fill(Color{1, 2, 3, 0});  // overwrites, never blends
    EXPECT_TRUE(all_zero(p));
}

// The same calls go to a view over a plain vector and to a pixmap that owns its bytes. The stroke
// lands on top of the fill, so the second call also blends with pixels already drawn.
TEST(PixmapMut, DrawsLikeAPixmapIntoABorrowedBuffer) {
    std::vector<std::uint8_t> buffer(6 * 4 * 4, 0);
    pixmap::PixmapMut view{buffer, 6, 4};
    Pixmap owned = blank(6, 4);
    const Path tri = polygon({{0.3f, 0.2f}, {5.7f, 1.1f}, {2.2f, 3.9f}});
    view.fill_path(tri, {{30, 60, 90, 200}, true}, FillRule::NonZero, {});
    owned.fill_path(tri, {{30, 60, 90, 200}, true}, FillRule::NonZero, {});
    view.stroke_path(tri, red, {0.7f}, {});
    owned.stroke_path(tri, red, {0.7f}, {});
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), owned.data().begin()));
}

// A row of coverage goes on in runs of equal bytes, long ones in one call;
// whatever the runs, each pixel gets the one-pixel rule. Runs of 7 to 9
// bytes meet the 8-byte words the row is looked at in on either side.
TEST(PixmapMut, BlendRowGivesEveryPixelItsCoverage) {
    // One stretch of equal coverage bytes; a case's runs are joined end to end to make the row.
    struct Run {
        std::uint8_t coverage;
        int length;
    };
    struct Case {
        const char* name;
        std::vector<Run> runs;
        std::int32_t x;  // where the row starts in a view 40 wide
    };
    // The start positions also exercise clipping. At x = -5 the first five bytes fall away: the
    // whole run of 40 and two of the 255s. At x = 20 the row has 27 bytes, so the last seven would
    // land on columns 40 to 46 and are dropped.
    const Case cases[] = {
        {"a border, a long inside, a border", {{64, 1}, {191, 1}, {255, 20}, {128, 1}, {30, 1}}, 3},
        {"runs about a word long", {{255, 7}, {0, 8}, {200, 9}, {255, 8}, {10, 7}}, 0},
        {"short runs only", {{1, 1}, {2, 2}, {3, 1}, {4, 3}, {5, 1}, {6, 2}, {7, 1}}, 5},
        {"an outline's empty middle", {{90, 1}, {255, 2}, {90, 1}, {0, 25}, {90, 1}, {255, 2}, {90, 1}}, 2},
        {"a long run ending a byte before the row", {{255, 16}, {80, 1}}, 10},
        {"starting left of the view", {{40, 3}, {255, 12}, {0, 9}, {120, 2}}, -5},
        {"running past the right", {{255, 9}, {60, 1}, {255, 17}}, 20},
        {"fewer than eight bytes", {{255, 3}, {40, 2}}, 30},
        {"a long run starting within a word", {{30, 3}, {255, 13}, {0, 2}, {77, 11}}, 1},
        {"a word of one byte between others", {{5, 3}, {9, 8}, {200, 3}, {0, 8}, {255, 2}}, 4},
    };
    // The opaque colour can be stored outright where coverage is 255; the translucent one has to
    // be blended even there.
    for (const Case& c : cases)
        for (const Rgba colour : {Rgba{200, 100, 50, 255}, Rgba{90, 40, 10, 128}}) {
            std::vector<std::uint8_t> coverage;
            for (const Run& r : c.runs) coverage.insert(coverage.end(), r.length, r.coverage);
            std::mt19937 rng(9);
            std::vector<std::uint8_t> buffer(40 * 4);
            // Random bytes under the row make a skipped pixel, or one written by mistake, show up
            // in the comparison.
            for (auto& b : buffer) b = static_cast<std::uint8_t>(rng());
            std::vector<std::uint8_t> want = buffer;
            for (std::size_t i = 0; i < coverage.size(); ++i) {
                // The expected row is worked out pixel by pixel, with columns outside 0 to 39 and
                // zero coverage left untouched.
                const std::int64_t px = c.x + static_cast<std::int64_t>(i);
                if (px < 0 || px >= 40 || coverage[i] == 0) continue;
                std::uint8_t* d = want.data() + px * 4;
                // Full coverage of an opaque colour replaces the pixel; the rest scales the colour
                // first and then blends it.
                if (colour[3] == 255 && coverage[i] == 255)
                    std::copy(colour.begin(), colour.end(), d);
                else
                    pixmap::source_over(d, pixmap::scaled(colour, coverage[i]));
            }
            pixmap::PixmapMut view{buffer, 40, 1};
            view.blend_row(0, c.x, coverage, colour);
            // The whole buffer is compared, so writes beyond either end of the row's coverage fail
            // too.
            EXPECT_EQ(buffer, want) << c.name << ", alpha " << int{colour[3]};
        }
}

// A 4 x 4 view needs 64 bytes and gets 63. Drawing must refuse the view as a whole, even where the
// pixels asked for would fit, as the fixed value 7 throughout the buffer shows.
TEST(PixmapMut, ViewOverTooFewBytesDrawsNothing) {
    std::vector<std::uint8_t> buffer(4 * 4 * 4 - 1, 7);  // one byte short of 4 × 4
    pixmap::PixmapMut view{buffer, 4, 4};
    const Pixmap src = solid(1, 1, {{1, 2, 3, 255}});
    view.fill(Color{255, 0, 0, 255});
    view.fill_path(rect(0, 0, 4, 4), red, FillRule::NonZero, {});
    view.fill_rect({0, 0, 4, 4}, red, {});
    view.stroke_path(polygon({{0, 1}, {4, 1}}, false), red, {2}, {});
    // Row 3 is the one that the missing byte cuts short.
    view.blend_row(3, 0, std::vector<std::uint8_t>(4, 255), {255, 0, 0, 255});
    // The two pixmap draws differ in kind: the first places the source unscaled on the incomplete
    // last pixel, the second magnifies it over the whole view.
    view.draw_pixmap(3, 3, src, false, 255, {});
    view.draw_pixmap(0, 0, src, true, 255, Transform::scale_by(4, 4));
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(buffer.size(), 7));
    // A view without any bytes has no contents to compare; these calls have only to return.
    pixmap::PixmapMut empty{{}, 0, 0};
    empty.fill(Color{255, 0, 0, 255});
    empty.fill_path(rect(0, 0, 4, 4), red, FillRule::NonZero, {});
}

// With whole-pixel placement no resampling is needed, so source values arrive unchanged even
// though bilinear is requested.
TEST(DrawPixmap, AlignedPathCopiesAndBlends) {
    const Pixmap dot = solid(1, 1, {{10, 20, 30, 255}});
    struct Case {
        const char* name;
        int x, y;
        Transform t;
        std::uint8_t opacity;
        int at_x, at_y;  // the one pixel written, -1 for none
        Rgba value;
    };
    // Position and translation add up: (1, 1) with (2, -1) gives (3, 0). Opacity 128 scales 10,
    // 20, 30, 255 by 128 / 255, which rounds to 5, 10, 15, 128.
    const Case cases[] = {
        {"at (3, 4)", 3, 4, {}, 255, 3, 4, {10, 20, 30, 255}},
        {"left of the target", -1, 0, {}, 255, -1, -1, {}},
        {"below the target", 0, 8, {}, 255, -1, -1, {}},
        {"a whole translation adds", 1, 1, Transform::translate(2, -1), 255, 3, 0, {10, 20, 30, 255}},
        {"half opacity scales every channel", 2, 2, {}, 128, 2, 2, {5, 10, 15, 128}},
        {"zero opacity", 2, 2, {}, 0, -1, -1, {}},
    };
    for (const Case& c : cases) {
        Pixmap target = blank(8, 8);
        target.draw_pixmap(c.x, c.y, dot, true, c.opacity, c.t);
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = 0; x < 8; ++x) {
                // at_x = -1 matches no column, so those cases expect a blank target everywhere.
                const bool here = int(x) == c.at_x && int(y) == c.at_y;
                EXPECT_EQ(*target.pixel(x, y), (here ? c.value : Rgba{0, 0, 0, 0}))
                    << c.name << " at " << x << "," << y;
            }
    }
    // A transparent source pixel leaves the target alone; a translucent one blends.
    Pixmap white = blank(2, 1);
    white.fill(Color{255, 255, 255, 255});
    white.draw_pixmap(0, 0, solid(2, 1, {{0, 0, 0, 0}, {0, 0, 0, 128}}), false, 255, {});
    EXPECT_EQ(white.pixel(0, 0), (Rgba{255, 255, 255, 255}));
    // Black at alpha 128 lets 127 of the white through, while alpha comes to 128 + 127 = 255.
    EXPECT_EQ(white.pixel(1, 0), (Rgba{127, 127, 127, 255}));
}

TEST(DrawPixmap, HalfPixelShiftMixesNeighboursHalfAndHalf) {
    const Pixmap src = solid(3, 1, {{200, 100, 0, 255}, {51, 0, 255, 255}, {0, 0, 0, 255}});
    Pixmap target = blank(5, 1);
    // Target column i samples half way between source columns i - 1 and i. Columns 0 and 3
    // therefore have one neighbour outside, which counts as transparent and halves alpha to 127.5,
    // rounded up to 128.
    target.draw_pixmap(0, 0, src, true, 255, {1, 0, 0, 1, 0.5f, 0});
    EXPECT_EQ(target.pixel(0, 0), (Rgba{100, 50, 0, 128}));    // half of column 0 over nothing
    EXPECT_EQ(target.pixel(1, 0), (Rgba{126, 50, 128, 255}));  // (c1 + c2 + 1) >> 1
    // Red is (51 + 0 + 1) >> 1 = 26 and blue is (255 + 0 + 1) >> 1 = 128.
    EXPECT_EQ(target.pixel(2, 0), (Rgba{26, 0, 128, 255}));
    EXPECT_EQ(target.pixel(3, 0), (Rgba{0, 0, 0, 128}));
    EXPECT_EQ(target.pixel(4, 0), (Rgba{0, 0, 0, 0}));
}

TEST(DrawPixmap, ScaledImageFadesAtItsBorder) {
    Pixmap src = blank(4, 4);
    src.fill(Color{0, 0, 0, 255});
    Pixmap target = blank(10, 10);
    target.draw_pixmap(0, 0, src, true, 255, Transform::scale_by(2, 2));
    // Pixel centre 0.5 maps to 0.25, sampled at -0.25: weight 192 on the image.
    // 192 · 255 / 256 rounds down to 191.
    EXPECT_EQ(alpha(target, 0, 3), 191);
    // The far edge mirrors the near one: centre 7.5 maps to 3.75 and is sampled at 3.25, a quarter
    // past the last column.
    EXPECT_EQ(alpha(target, 7, 3), 191);
    // Both axes fade in the corner: 255 * 36864 / 65536 is 143.4, stored as 143.
    EXPECT_EQ(alpha(target, 0, 0), 143);  // weight 192 · 192 of 65536
    EXPECT_EQ(alpha(target, 3, 3), 255);
    // Centre 8.5 maps to 4.25, sampled at 3.75, where the last column would still weigh a quarter.
    // The image ends at 8, though, so the fade is cut there.
    EXPECT_EQ(alpha(target, 8, 3), 0);  // outside the placed corners
    // Nearest sampling has no fade.
    Pixmap nearest = blank(10, 10);
    // Nearest takes the source pixel that the centre falls in: 7.5 maps to 3.75 and so to column
    // 3, at full alpha.
    nearest.draw_pixmap(0, 0, src, false, 255, Transform::scale_by(2, 2));
    EXPECT_EQ(alpha(nearest, 0, 0), 255);
    EXPECT_EQ(alpha(nearest, 7, 7), 255);
    EXPECT_EQ(alpha(nearest, 8, 7), 0);
}

// Mapping target pixels back to the source needs an inverse, so a transform without a usable one
// has to leave the target blank, in both sampling modes.
TEST(DrawPixmap, SingularOrNonFiniteTransformsDrawNothing) {
    Pixmap src = blank(4, 4);
    src.fill(Color{0, 0, 0, 255});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // {1, 2, 2, 4} has determinant 1 * 4 - 2 * 2 = 0, and 1e30 * 1e30 is beyond the range of
    // float. The last entry has determinant 1, so the offsets need a check of their own.
    const Transform cases[] = {
        {0, 0, 0, 1, 0, 0},                                // sx = 0
        {0, 0, 0, 0, 0, 0},   {1, 2, 2, 4, 0, 0},          // rank 1
        {nan, 0, 0, 1, 0, 0}, {1e30f, 0, 0, 1e30f, 0, 0},  // the determinant overflows
        {1, 0, 0, 1, nan, 0},
    };
    for (const Transform& t : cases) {
        Pixmap target = blank(8, 8);
        target.draw_pixmap(1, 1, src, true, 255, t);
        target.draw_pixmap(1, 1, src, false, 255, t);
        EXPECT_TRUE(all_zero(target)) << t.sx << " " << t.ky << " " << t.kx << " " << t.sy;
    }
}

// Whole coordinates here fall on pixel centres, so 0 is the first pixel itself and -1 to 0 is the
// fade in from outside.
TEST(SampleBilinear, WeighsNeighboursAndFadesOutside) {
    const Pixmap p = solid(2, 2, {{200, 100, 51, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    struct Case {
        const char* name;
        float x, y;
        std::optional<Rgba> sample;
    };
    // The sample is empty, not transparent black, when no image pixel has any weight. A quarter
    // each way leaves 0.75 * 0.75 = 0.5625 on the first pixel: 200 gives 112.5, rounded to 113,
    // and 255 gives 143.4, rounded to 143.
    const Case cases[] = {
        {"at -1 only the outside neighbour weighs", -1, 0, std::nullopt},
        {"half way into the image", -0.5f, 0, Rgba{100, 50, 26, 128}},
        {"on the pixel", 0, 0, Rgba{200, 100, 51, 255}},
        {"beyond -1", -1.5f, 0, std::nullopt},
        {"beyond the far edge", 2, 0, std::nullopt},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0, std::nullopt},
        {"a quarter each way", 0.25f, 0.25f, Rgba{113, 56, 29, 143}},
    };
    for (const Case& c : cases) EXPECT_EQ(pixmap::sample_bilinear(p, c.x, c.y), c.sample) << c.name;
}

// Drawing by scales alone finds each column's and row's source position
// once; it must give the bytes of mapping every pixel.
TEST(DrawPixmap, ScaledPathEqualsPerPixelMapping) {
    std::mt19937 rng(11);
    // The top 24 bits times 2^-24 give an exact float from 0 up to but not including 1. The
    // results are the same with any standard library, which the standard distributions do not
    // promise.
    auto unit = [&] { return static_cast<float>(rng() >> 8) * (1.0f / 16777216.0f); };
    auto in = [&](float lo, float hi) { return lo + (hi - lo) * unit(); };
    auto source = [&](std::uint32_t w, std::uint32_t h) {
        std::vector<std::uint8_t> bytes(std::size_t{w} * h * 4);
        for (std::size_t k = 0; k < bytes.size(); k += 4) {
            // Of the eight kinds, 0 to 2 are opaque, 3 is fully transparent and the rest take a
            // random alpha. Only kind 7 draws its colours without regard to alpha.
            const std::uint32_t kind = rng() % 8;
            const std::uint8_t a = kind < 3 ? 255 : kind == 3 ? 0 : static_cast<std::uint8_t>(rng());
            // Now and then a colour above its alpha.
            for (int c = 0; c < 3; ++c) bytes[k + c] = static_cast<std::uint8_t>(kind == 7 ? rng() : rng() % (a + 1u));
            bytes[k + 3] = a;
        }
        return *Pixmap::from_vec(std::move(bytes), w, h);
    };
    struct Case {
        const char* what;
        Transform t;
        std::uint32_t sw, sh;
    };
    // Fixed cases come first, then random ones. The last three cannot be drawn sensibly, yet the
    // two routines must still agree on them.
    std::vector<Case> cases = {
        {"magnified", {3, 0, 0, 3, 0.25f, 0.75f}, 5, 4},
        {"reduced", {0.3f, 0, 0, 0.45f, 1.5f, 2}, 40, 30},
        {"whole scale at whole offsets", {2, 0, 0, 2, 3, 1}, 6, 6},
        {"unit scale, fractional offset", {1, 0, 0, 1, 0.5f, -0.25f}, 9, 7},
        {"flipped both ways", {-2, 0, 0, -1.5f, 30, 28}, 8, 10},
        {"flipped in x only", {-1, 0, 0, 1, 20, 2}, 12, 12},
        {"negative zero off the diagonal", {1.7f, -0.0f, -0.0f, 1.3f, 2.5f, 3.5f}, 7, 5},
        {"one pixel source", {9, 0, 0, 7, 4.4f, 5.6f}, 1, 1},
        {"one row and one column", {20, 0, 0, 3, 1, 1}, 1, 6},
        {"mostly outside the target", {4, 0, 0, 4, -70, -50}, 20, 20},
        {"far outside", {2, 0, 0, 2, 1e10f, -1e10f}, 4, 4},
        {"tiny", {0.02f, 0, 0, 0.03f, 5, 5}, 60, 60},
        {"infinite offset", {2, 0, 0, 2, INFINITY, 0}, 4, 4},
        {"NaN offset", {2, 0, 0, 2, 1, NAN}, 4, 4},
        {"singular", {0, 0, 0, 2, 1, 1}, 4, 4},
    };
    // One factor in five is rounded to a whole number from 1 to 6 and one in six is negated, so
    // exact steps and flips occur alongside fractional scales. Offsets are whole a quarter of the
    // time.
    for (int i = 0; i < 300; ++i) {
        auto factor = [&] {
            const float f = rng() % 5 == 0 ? std::round(in(1, 6)) : in(0.05f, 7);
            return rng() % 6 == 0 ? -f : f;
        };
        const float sx = factor(), sy = factor();
        auto offset = [&] { return rng() % 4 == 0 ? std::round(in(-20, 40)) : in(-20, 40); };
        const auto sw = static_cast<std::uint32_t>(1 + rng() % 24), sh = static_cast<std::uint32_t>(1 + rng() % 24);
        cases.push_back({"random", {sx, 0, 0, sy, offset(), offset()}, sw, sh});
    }
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        const Pixmap src = source(c.sw, c.sh);
        // The integer position, -2 to 2 on either axis, comes on top of the transform's own
        // offset.
        const std::int32_t x = static_cast<std::int32_t>(rng() % 5) - 2, y = static_cast<std::int32_t>(rng() % 5) - 2;
        const std::uint8_t opacity = rng() % 2 ? 255 : static_cast<std::uint8_t>(rng());
        // Without a clip, and through a mask placed anywhere, at times hanging off the target.
        auto mask = pixmap::Mask::create_at(static_cast<std::int32_t>(rng() % 60) - 15,
                                            static_cast<std::int32_t>(rng() % 60) - 15, 1 + rng() % 40, 1 + rng() % 40);
        // A third of the mask bytes are forced to 255, so unclipped pixels are frequent among the
        // partly covered ones.
        for (std::uint8_t& b : mask->data) b = rng() % 3 == 0 ? 255 : static_cast<std::uint8_t>(rng());
        const pixmap::Mask* const clips[] = {nullptr, &*mask};
        for (const pixmap::Mask* clip : clips)
            for (const bool bilinear : {true, false}) {
                Pixmap background = blank(48, 40);
                // Half the time the target already holds a translucent colour, so blending is
                // compared as well as plain storing.
                if (rng() % 2) background.fill({static_cast<std::uint8_t>(rng()), 40, 200, 180});
                Pixmap scaled = background, mapped = background;
                // The views write into scaled and mapped themselves, which is why the pixmaps are
                // compared afterwards.
                auto s = scaled.as_mut(), m = mapped.as_mut();
                pixmap::detail::draw_pixmap_scaled(s, x, y, src, bilinear, opacity, c.t, clip);
                pixmap::detail::draw_pixmap_mapped(m, x, y, src, bilinear, opacity, c.t, clip);
                ASSERT_TRUE(std::ranges::equal(scaled.data(), mapped.data()))
                    << c.what << " " << n << ": scale " << c.t.sx << " " << c.t.sy << " offset " << c.t.tx << " "
                    << c.t.ty << " source " << c.sw << "x" << c.sh << (bilinear ? " bilinear" : " nearest")
                    << (clip ? " clipped" : "");
            }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

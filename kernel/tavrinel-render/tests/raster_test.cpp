// Page rendering: the white page, the one-pixel minimums, glyph outlines
// cached per face and glyph, pictures through the cache and its budget, and
// drawings cut by their clip polygon.
#include "tavrinel-render/raster.h"

#include <gtest/gtest.h>

#include <random>

#include "tavrinel-raster/png.h"
#include "testing/font_bundle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_render::raster;
namespace doc = tavrinel_layout::document;
using doc::Length;
using tavrinel_raster::pixmap::Pixmap;
using tavrinel_raster::pixmap::Rgba;

constexpr Rgba WHITE = {255, 255, 255, 255}, BLACK = {0, 0, 0, 255};

// At 72 dpi a pixel is a point, 12700 EMU.
Length P(double pixels) {
    // Rounded to the nearest EMU, so fractional places survive almost unchanged: P(10.6) is 134620
    // EMU, and at 72 dpi that is still 10.6 pixels down the page.
    return Length{static_cast<std::int64_t>(std::llround(pixels * 12700))};
}

const tavrinel_layout::font::FontStore& no_fonts() {
    // Static, so the returned reference stays valid for the whole run; the default argument of
    // render binds to it.
    static tavrinel_layout::font::FontStore empty;
    return empty;
}

// Draws on a fresh pixmap at 72 dpi, while the cache belongs to the caller. Tests can therefore
// inspect the cache afterwards or pass it to a second render.
Pixmap render(const doc::Page& page, std::uint32_t w, std::uint32_t h, GlyphCache& cache, const MediaTable& media = {},
              const tavrinel_layout::font::FontStore& store = no_fonts(), MaskExtent masks = MaskExtent::Polygon) {
    Pixmap target = *Pixmap::create(w, h);
    draw_page(store, media, 0, page, 72.0f, cache, target.as_mut(), masks);
    return target;
}

// For pages whose result must not depend on earlier renders: the cache lives for this one call,
// and there are no pictures and no fonts.
Pixmap render(const doc::Page& page, std::uint32_t w = 40, std::uint32_t h = 40) {
    GlyphCache cache;
    return render(page, w, h, cache);
}

Rgba at(const Pixmap& p, std::uint32_t x, std::uint32_t y) {
    return *p.pixel(x, y);
}

// Looks at every byte, alpha included, so a transparent pixel fails as surely as a coloured one.
bool all_white(const Pixmap& p) {
    return std::ranges::all_of(p.data(), [](std::uint8_t b) { return b == 255; });
}

// At 72 dpi the page is 40 by 40 pixels, the default target size of render, so item coordinates in
// points read directly as pixel coordinates.
doc::Page page_of(std::vector<doc::PageItem> items) {
    doc::Page page;
    page.items = std::move(items);
    page.width = P(40);
    page.height = P(40);
    return page;
}

// Builds w * h pixels of four bytes and encodes them as a real PNG, so a test using it goes
// through picture decoding as well as drawing.
tavrinel_text_model::Media solid_png(std::uint32_t w, std::uint32_t h, Rgba color) {
    std::vector<std::uint8_t> px;
    for (std::uint32_t i = 0; i < w * h; ++i) px.insert(px.end(), color.begin(), color.end());
    return {"image/png", tavrinel_raster::png::encode(*Pixmap::from_vec(px, w, h))};
}

TEST(DrawPage, EmptyPageIsOpaqueWhiteAndARemainderIsLeftAlone) {
    EXPECT_TRUE(all_white(render(page_of({}))));
    // A 3 by 2 target needs 24 bytes; the three bytes after them start as 7, a value the white
    // fill would overwrite if it ran to the end of the buffer.
    std::vector<std::uint8_t> bytes(3 * 2 * 4 + 3, 7);
    GlyphCache cache;
    draw_page(no_fonts(), {}, 0, page_of({}), 72.0f, cache, {bytes, 3, 2});
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end() - 3, [](auto b) { return b == 255; }));
    EXPECT_EQ(bytes.back(), 7);
}

TEST(DrawPage, ThinRulesBecomeOneWholePixel) {
    struct Case {
        const char* what;
        double y, height;
        // Only the listed rows are checked, at column 10, well inside the rule's span of x 2 to
        // 22. Red alone is enough because the ink is black on white.
        std::vector<std::pair<std::uint32_t, std::uint8_t>> rows;  // row, red channel
    } cases[] = {
        {"0.3 px at 10.6 snaps to row 11", 10.6, 0.3, {{10, 255}, {11, 0}, {12, 255}}},
        {"2.5 px at 10.6 keeps its place", 10.6, 2.5, {{9, 255}, {11, 0}, {12, 0}, {14, 255}}},
        {"zero height still shows", 10.5, 0, {{10, 255}, {11, 0}, {12, 255}}},
        {"exactly one pixel", 5, 1, {{4, 255}, {5, 0}, {6, 255}}},
    };
    for (const Case& c : cases) {
        const Pixmap out = render(page_of({doc::Rect{P(2), P(c.y), P(20), P(c.height), 0x000000}}));
        for (auto [row, red] : c.rows) EXPECT_EQ(at(out, 10, row)[0], red) << c.what << ", row " << row;
    }
    // The rule spans y 10.6 to 13.1, so row 10 is covered by 0.4, rows 11 and 12 fully and row 13
    // by 0.1. A rule above one pixel is not snapped, which leaves row 10 grey.
    const Pixmap thick = render(page_of({doc::Rect{P(2), P(10.6), P(20), P(2.5), 0}}));
    EXPECT_GT(at(thick, 10, 10)[0], 0);
    EXPECT_LT(at(thick, 10, 10)[0], 255);  // the 0.4 px at the top is partial
    // The same minimum applies across: 0.2 px at 4.4 becomes the whole of column 4, with both
    // neighbours untouched.
    const Pixmap narrow = render(page_of({doc::Rect{P(4.4), P(2), P(0.2), P(10), 0}}));
    EXPECT_EQ(at(narrow, 4, 5), BLACK);
    EXPECT_EQ(at(narrow, 3, 5), WHITE);
    EXPECT_EQ(at(narrow, 5, 5), WHITE);
    // A negative size is below one pixel too.
    const Pixmap negative = render(page_of({doc::Rect{P(7.6), P(2), P(-5), P(10), 0}}));
    // The left edge at 7.6 rounds to column 8 and the width becomes one pixel. Read as a span to
    // the left, the rectangle would cover 2.6 to 7.6, which is why column 3 is checked too.
    EXPECT_EQ(at(negative, 8, 5), BLACK);
    EXPECT_EQ(at(negative, 7, 5), WHITE);
    EXPECT_EQ(at(negative, 3, 5), WHITE);
}

TEST(DrawPage, UnusableGeometryIsSkipped) {
    // In order: a position at the integer limit, a clip of zero width, a clip of negative height,
    // a crop that takes the whole picture from the left, a picture at 5 to 15 whose clip starts at
    // 20, and an item that carries no ink. The shapes and the picture are black, so anything drawn
    // by mistake shows.
    const std::vector<doc::PageItem> items = {
        doc::Rect{Length{INT64_MAX}, P(2), P(5), P(5), 0},
        doc::Drawing{doc::Shape{std::nullopt, 0, false}, {P(10), {}, {}, P(10), P(5), P(5)}, {P(0), P(0), P(0), P(40)}},
        doc::Drawing{
            doc::Shape{std::nullopt, 0, false}, {P(10), {}, {}, P(10), P(5), P(5)}, {P(0), P(0), P(40), P(-1)}},
        doc::Drawing{doc::Picture{"a.png", {100000, 0, 0, 0}, false},
                     {P(10), {}, {}, P(10), P(5), P(5)},
                     {P(0), P(0), P(40), P(40)}},
        doc::Drawing{doc::Picture{"a.png", {}, false}, {P(10), {}, {}, P(10), P(5), P(5)}, {P(20), P(20), P(5), P(5)}},
        doc::TextMap{},
    };
    MediaTable media = {{"a.png", solid_png(4, 4, BLACK)}, {"broken.png", {"image/png", {1, 2, 3}}}};
    // Each item gets its own page and cache, so a failure points at that item and not at something
    // an earlier one left behind.
    for (std::size_t i = 0; i < items.size(); ++i) {
        GlyphCache cache;
        EXPECT_TRUE(all_white(render(page_of({items[i]}), 40, 40, cache, media))) << "item " << i;
    }
    // The rest of the page still draws.
    GlyphCache cache;
    auto page = page_of(items);
    page.items.push_back(doc::Rect{P(30), P(30), P(5), P(5), 0});
    const Pixmap out = render(page, 40, 40, cache, media);
    EXPECT_EQ(at(out, 32, 32), BLACK);
    // The drawings above would cover 5 to 15 if their clips or crop were ignored, so this pixel
    // shows they are skipped in a mixed page as well.
    EXPECT_EQ(at(out, 10, 10), WHITE);
}

TEST(DrawPage, OutlineWidthsHaveTheirOwnMinimums) {
    // As a page item, an ellipse with a 0.2 px outline must come out byte for byte like one with a
    // 1 px outline.
    auto ellipse = [](double w) { return doc::Ellipse{doc::Outline{P(w), 0}, std::nullopt, P(5), P(5), P(30), P(30)}; };
    EXPECT_EQ(render(page_of({ellipse(0.2)})).data().size(), render(page_of({ellipse(1)})).data().size());
    EXPECT_TRUE(std::ranges::equal(render(page_of({ellipse(0.2)})).data(), render(page_of({ellipse(1)})).data()));
    // The same ellipse as a drawing's shape, where 0.2 px must stay lighter than 1 px. The clip
    // covers the whole page, so only the stroke width differs between the two renders.
    auto shape = [](double w) {
        return doc::Drawing{doc::Shape{doc::Outline{P(w), 0}, std::nullopt, true},
                            {P(30), {}, {}, P(30), P(5), P(5)},
                            {P(0), P(0), P(40), P(40)}};
    };
    // The right edge is at x 35, so a 1 px stroke spans 34.5 to 35.5 and splits its ink between
    // columns 34 and 35. Adding both red values compares the total ink, however it is split.
    const Pixmap thin = render(page_of({shape(0.2)})), one = render(page_of({shape(1)}));
    EXPECT_FALSE(std::ranges::equal(thin.data(), one.data()));
    // At the ellipse's rightmost point (35, 20) the thin stroke is lighter.
    EXPECT_GT(at(thin, 34, 20)[0] + at(thin, 35, 20)[0], at(one, 34, 20)[0] + at(one, 35, 20)[0]);
}

TEST(DrawPage, ShapeOutlineOnTheClipEdgeIsCutInHalf) {
    // The square's edge is at 10 and the 2 px stroke is centred on it, covering 9 to 11. The clip
    // starts at 10 too, so just column 10 keeps ink; with no fill, column 11 is paper again.
    const doc::PageItem square = doc::Drawing{doc::Shape{doc::Outline{P(2), 0}, std::nullopt, false},
                                              {P(20), {}, {}, P(20), P(10), P(10)},
                                              {P(10), P(10), P(20), P(20)}};
    const Pixmap out = render(page_of({square}));
    EXPECT_EQ(at(out, 9, 20), WHITE);   // outer half of the stroke
    EXPECT_EQ(at(out, 10, 20), BLACK);  // inner half
    EXPECT_EQ(at(out, 11, 20), WHITE);
    EXPECT_EQ(at(out, 20, 9), WHITE);
    EXPECT_EQ(at(out, 20, 10), BLACK);
}

TEST(DrawPage, CroppedPictureShowsOnlyItsPolygon) {
    MediaTable media = {{"red.png", solid_png(8, 8, {255, 0, 0, 255})}};
    // The left half cut away: the picture spans x 10..30, the crop shows 20..30.
    const doc::PageItem cropped = doc::Drawing{doc::Picture{"red.png", {50000, 0, 0, 0}, false},
                                               {P(20), {}, {}, P(20), P(10), P(10)},
                                               {P(0), P(0), P(40), P(40)}};
    GlyphCache cache;
    // The clip polygon is the whole page here, so the white at x 15 can come only from the crop,
    // and the white at x 35 from the picture's own right edge.
    const Pixmap out = render(page_of({cropped}), 40, 40, cache, media);
    EXPECT_EQ(at(out, 15, 20), WHITE);
    EXPECT_EQ(at(out, 25, 20), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(out, 35, 20), WHITE);
}

TEST(GlyphCache, OneEntryPerGlyphWhateverTheSize) {
    REQUIRE_BUNDLE();
    const auto& store = layout_test::store();
    const std::uint16_t a = store.faces[19].glyph('a'), space = store.faces[19].glyph(' ');
    // Puts all the given glyphs at x 5 on a baseline at 30. The face index must be the one the
    // glyph ids were looked up in, since an id means nothing in another face.
    auto run = [](std::int64_t points, std::vector<std::uint16_t> ids) {
        doc::Glyphs g;
        for (std::uint16_t id : ids) g.glyphs.push_back({{0, 1}, P(5), Length{0}, id});
        g.text = std::make_shared<const std::string>("a");
        g.size = Length{points * 12700};
        g.baseline = P(30);
        g.font = 19;
        return g;
    };
    GlyphCache cache;
    const Pixmap ten = render(page_of({run(10, {a})}), 40, 40, cache, {}, store);
    const Pixmap twenty = render(page_of({run(20, {a})}), 40, 40, cache, {}, store);
    // The second size finds the entry of the first, because the key holds face and glyph but no
    // size. The differing pixels below show that the size is applied when the outline is drawn.
    EXPECT_EQ(cache.glyphs.size(), 1u);
    EXPECT_FALSE(all_white(ten));
    EXPECT_FALSE(std::ranges::equal(ten.data(), twenty.data()));

    GlyphCache blank;
    EXPECT_TRUE(all_white(render(page_of({run(12, {0, space})}), 40, 40, blank, {}, store)));
    ASSERT_EQ(blank.glyphs.size(), 1u);  // glyph 0 leaves no entry
    auto entry = blank.glyphs.find({19, space});
    ASSERT_NE(entry, blank.glyphs.end());
    // A space has no outline, and that result is stored as an empty optional. Code that reads the
    // cache must tell an entry without an outline from a missing entry.
    EXPECT_FALSE(entry->second.has_value());
}

// Each render gets the whole budget again, so pictures past one render's
// budget still show on the next.
TEST(DrawPage, EveryRenderRestoresThePictureBudget) {
    MediaTable media;
    for (int i = 0; i < 4; ++i) media.emplace("p" + std::to_string(i) + ".png", solid_png(10, 10, {0, 0, 255, 255}));
    // One cache serves both renders, so whatever the first one spends would still be missing in
    // the second if the budget were not restored.
    GlyphCache cache{{}, tavrinel_render::media::ImageCache::with_budget(250)};
    for (int render_no = 0; render_no < 2; ++render_no) {
        std::vector<doc::PageItem> items;
        // The first render shows pictures 0 and 1, the second 2 and 3. No name repeats, so the
        // second cannot pass by reusing pictures already decoded.
        for (int i = 0; i < 2; ++i)
            items.push_back(
                doc::Image{"p" + std::to_string(render_no * 2 + i) + ".png", P(i * 20), P(0), P(10), P(10)});
        const Pixmap out = render(page_of(items), 40, 40, cache, media);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(at(out, i * 20 + 5, 5), (Rgba{0, 0, 255, 255})) << render_no << " " << i;
    }
}

// A page picture's tiles lie over the paper's colour and under every item; a
// picture that cannot be drawn leaves the paper plain, with no frame.
TEST(DrawPage, PagePictureTilesBetweenPaperAndItems) {
    const Rgba paper{255, 255, 204, 255}, tile{0, 0, 255, 255}, ink{200, 0, 0, 255};
    MediaTable media = {{"grain.png", solid_png(4, 4, tile)}};
    doc::Page page = page_of({doc::Rect{P(22), P(22), P(6), P(6), 0xC80000}});
    // The same colour as paper above, written as 0xRRGGBB; the rectangle's 0xC80000 is likewise
    // ink, since 0xC8 is 200.
    page.background = 0xFFFFCC;
    page.backdrop = {doc::Image{"grain.png", P(0), P(0), P(10), P(10)},
                     doc::Image{"grain.png", P(20), P(20), P(10), P(10)},
                     doc::Image{"grain.png", P(35), P(35), P(10), P(10)}};
    GlyphCache cache;
    const Pixmap out = render(page, 40, 40, cache, media);
    struct Case {
        const char* what;
        std::uint32_t x, y;
        Rgba want;
    };
    // The second tile covers 20 to 30 and the rectangle 22 to 28, so (21, 21) shows the tile and
    // (25, 25) the item above it. The last tile runs from 35 to 45 and must be cut at the page
    // edge, not dropped.
    const Case cases[] = {
        {"first tile", 5, 5, tile},           {"between tiles", 15, 5, paper},        {"second tile", 21, 21, tile},
        {"an item over a tile", 25, 25, ink}, {"a tile past the edge", 39, 39, tile},
    };
    for (const Case& c : cases) EXPECT_EQ(at(out, c.x, c.y), c.want) << c.what;

    // The name has no entry in the media table. Every pixel is compared afterwards, since a frame
    // or placeholder could touch just a few of them.
    page.backdrop = {doc::Image{"absent.png", P(0), P(0), P(40), P(40)}};
    page.items.clear();
    const Pixmap plain = render(page, 40, 40, cache, media);
    for (std::uint32_t y = 0; y < 40; ++y)
        for (std::uint32_t x = 0; x < 40; ++x) ASSERT_EQ(at(plain, x, y), paper) << x << "," << y;
}

// The mask over the polygon's pixel box gives the pixels a mask over the
// whole target gives.
TEST(DrawPage, PolygonMasksMatchWholeTargetMasks) {
    MediaTable media = {{"pic.png", solid_png(16, 12, {30, 160, 90, 255})}};
    // A fixed seed, so a failure can be repeated with the same drawings.
    std::mt19937 rng(7);
    // Positions run from -20 to 220 on a 200 pixel target, so some polygons cross its edges or
    // miss it, where a mask box has to be cut to the target.
    std::uniform_real_distribution<double> pos(-20, 220), len(0.5, 40), turn(-1, 1);
    std::vector<doc::PageItem> items;
    for (int i = 0; i < 300; ++i) {
        const double w = len(rng), h = len(rng), s = turn(rng), x = pos(rng), y = pos(rng);
        // The off-diagonal terms slant the drawing by up to 7 px, which gives sloping polygon
        // edges with partly covered pixels, the ones most sensitive to where a mask begins.
        const doc::Affine t{P(w), P(s * 5), P(-s * 7), P(h), P(x), P(y)};
        // The clip is shifted by up to 5 px and smaller than the drawing, so it cuts many of them
        // at fractional places.
        const doc::Clip clip{P(x + turn(rng) * 5), P(y + turn(rng) * 5), P(w * 0.8), P(h * 0.9)};
        if (i % 3 == 0)
            items.push_back(doc::Drawing{doc::Picture{"pic.png", {5000, 0, 10000, 20000}, false}, t, clip});
        else
            items.push_back(doc::Drawing{doc::Shape{doc::Outline{P(1.5), 0x102030}, 0x80C0E0u, i % 3 == 1}, t, clip});
    }
    // Separate caches, so neither mask mode can draw from something the other one stored.
    GlyphCache a, b;
    const Pixmap small = render(page_of(items), 200, 200, a, media, no_fonts(), MaskExtent::Polygon);
    const Pixmap whole = render(page_of(items), 200, 200, b, media, no_fonts(), MaskExtent::Target);
    // Without this, two blank pages would pass the comparison below.
    EXPECT_FALSE(all_white(small));
    EXPECT_TRUE(std::ranges::equal(small.data(), whole.data()));
}

TEST(ClipPolygon, PointsOnAnEdgeAreInside) {
    using tavrinel_raster::path::Point;
    struct Case {
        const char* what;
        std::vector<Point> in;
        // The corner count after clipping. The triangle's two slanted sides cross y 0 at x 3.5 and
        // 6.5, so its tip is replaced by two corners and three points become four. A polygon of
        // one repeated point keeps all four, as that point lies on the clip's corner.
        std::size_t points;
    } cases[] = {
        {"inside", {{1, 1}, {2, 1}, {2, 2}, {1, 2}}, 4},
        {"exactly the clip", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 4},
        {"outside", {{20, 20}, {30, 20}, {30, 30}, {20, 30}}, 0},
        {"corner cut", {{5, 5}, {15, 5}, {15, 15}, {5, 15}}, 4},
        {"triangle over an edge", {{5, -5}, {8, 5}, {2, 5}}, 4},
        {"no area", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 4},
    };
    for (const Case& c : cases) {
        const auto out = clip_polygon(c.in, 0, 0, 10, 10);
        EXPECT_EQ(out.size(), c.points) << c.what;
        for (const Point& p : out) {
            // The bounds are inclusive, because corners made by the cut lie exactly on 0 or 10.
            EXPECT_TRUE(p.x >= 0 && p.x <= 10 && p.y >= 0 && p.y <= 10) << c.what;
        }
    }
}

// Lines of every letter at fractional places: the page the shared glyph
// images must draw as the outlines do, up to their quarter pixel.
doc::Page text_page(std::int64_t points) {
    const auto& store = layout_test::store();
    // Apart enough that no two glyphs share a pixel, so each difference is one glyph's.
    doc::Page page = page_of({});
    page.width = P(static_cast<double>(20 + 27 * points));
    page.height = P(static_cast<double>(10 + 8 * 2 * points));
    // The raw generator output is used with a remainder, and the standard fixes that sequence, so
    // the page is the same with every standard library.
    std::mt19937 rng(11);
    for (int line = 0; line < 8; ++line) {
        doc::Glyphs g;
        g.text = std::make_shared<const std::string>("x");
        g.size = Length{points * 12700};
        // The remainder adds less than one point, so each line falls at its own fraction of a
        // pixel.
        g.baseline = Length{(points + line * 2 * points) * 12700 + static_cast<std::int64_t>(rng() % 12700)};
        g.font = 19;
        // These two inks are listed in compare as solid colours; a colour changed here has to
        // change there too, or full ink would count as an edge.
        g.color = line % 2 ? 0x202020 : 0x1060C0;
        std::int64_t x = 3 * 12700;
        for (char32_t c = U'a'; c <= U'z'; ++c) {
            g.glyphs.push_back({{0, 1}, Length{x}, Length{0}, store.faces[19].glyph(c)});
            // The advance is the font size plus a fraction of a point, not the glyph's real width,
            // which keeps letters apart and spreads them over many horizontal fractions.
            x += points * 12700 + static_cast<std::int64_t>(rng() % 12700);
        }
        page.items.push_back(std::move(g));
    }
    return page;
}

struct Difference {
    int most = 0;
    bool only_edges = true;  // only where one of the two is neither paper nor ink
};

// Walks both pixmaps by the size of the first, four bytes at a time, so they must have the same
// dimensions.
Difference compare(const Pixmap& exact, const Pixmap& cached) {
    Difference d;
    const auto solid = [](const std::uint8_t* p) {
        return (p[0] == 255 && p[1] == 255 && p[2] == 255) || (p[0] == 0x20 && p[1] == 0x20 && p[2] == 0x20) ||
               (p[0] == 0x10 && p[1] == 0x60 && p[2] == 0xC0);
    };
    for (std::size_t i = 0; i < exact.data().size(); i += 4) {
        const std::uint8_t *a = exact.data().data() + i, *b = cached.data().data() + i;
        int here = 0;
        for (int k = 0; k < 4; ++k) here = std::max(here, std::abs(int{a[k]} - int{b[k]}));
        if (here == 0) continue;
        d.most = std::max(d.most, here);
        // A pixel that is plain paper in one and full ink in the other, or one ink against the
        // other, means a glyph moved by more than its soft edge.
        if (solid(a) && solid(b)) d.only_edges = false;
    }
    return d;
}

TEST(GlyphImages, PagesDifferFromTheOutlinesOnlyByTheQuarterPixel) {
    REQUIRE_BUNDLE();
    const auto& store = layout_test::store();
    for (const float dpi : {72.0f, 96.0f, 300.0f}) {
        for (const std::int64_t points : {9, 11, 24}) {
            const doc::Page page = text_page(points);
            // 914400 EMU are one inch. The 9 pt page is 263 points wide, which at 96 dpi gives
            // 350.67 and is cut to 350 pixels.
            const auto w = static_cast<std::uint32_t>(page.width.emu * dpi / 914400),
                       h = static_cast<std::uint32_t>(page.height.emu * dpi / 914400);
            Pixmap exact = *Pixmap::create(w, h), cold = *Pixmap::create(w, h), warm = *Pixmap::create(w, h);
            // A cache without a store fills every glyph from its outline and serves as the
            // reference; the other one gets a new store for each size and resolution, so the
            // counts below belong to this page alone.
            GlyphCache outlines, images;
            images.share_glyph_images(std::make_shared<tavrinel_raster::glyph_images::Store>());
            draw_page(store, {}, 0, page, dpi, outlines, exact.as_mut());
            draw_page(store, {}, 0, page, dpi, images, cold.as_mut());
            // Must follow the cold render with the same cache: the first pass fills the store and
            // this one draws from it.
            draw_page(store, {}, 0, page, dpi, images, warm.as_mut());
            const Difference d = compare(exact, cold);
            // An eighth of a pixel at most: 32 levels on an edge pixel, one more for rounding.
            EXPECT_LE(d.most, 33) << dpi << " dpi, " << points << " pt";
            EXPECT_TRUE(d.only_edges) << dpi << " dpi, " << points << " pt";
            EXPECT_TRUE(std::ranges::equal(cold.data(), warm.data())) << "a repaint draws the first render again";
            const auto stats = images.glyph_images->stats();
            EXPECT_GT(stats.hits, 0u);
            EXPECT_LE(stats.entries, 8u * 26u * 4u);
        }
    }
}

TEST(GlyphImages, WithoutAFrontAndForHugeGlyphsThePixelsStay) {
    REQUIRE_BUNDLE();
    const auto& store = layout_test::store();
    const doc::Page page = text_page(11);
    // The 11 pt page is 317 by 186 points, so at 72 dpi it fits this target.
    Pixmap front = *Pixmap::create(320, 200), direct = *Pixmap::create(320, 200);
    GlyphCache a, b;
    a.share_glyph_images(std::make_shared<tavrinel_raster::glyph_images::Store>());
    // Each cache has its own store, so the two differ only in glyph_front and neither can be
    // served by images the other made.
    b.share_glyph_images(std::make_shared<tavrinel_raster::glyph_images::Store>());
    b.glyph_front = false;
    draw_page(store, {}, 0, page, 72.0f, a, front.as_mut());
    draw_page(store, {}, 0, page, 72.0f, b, direct.as_mut());
    EXPECT_TRUE(std::ranges::equal(front.data(), direct.data()));

    // Glyphs past the image size are filled from their outlines, as in the exact mode.
    const doc::Page huge = text_page(2000);
    Pixmap exact = *Pixmap::create(320, 200), cached = *Pixmap::create(320, 200);
    GlyphCache outlines;
    draw_page(store, {}, 0, huge, 72.0f, outlines, exact.as_mut());
    // The store of a still carries its counts from the 11 pt page, so the refusals of the huge
    // page are measured as a difference. That page holds 8 lines of 26 letters, 208 glyphs, of
    // which more than 100 must be refused.
    const auto before = a.glyph_images->stats().refused;
    draw_page(store, {}, 0, huge, 72.0f, a, cached.as_mut());
    EXPECT_GT(a.glyph_images->stats().refused, before + 100);
    int most = 0;
    for (std::size_t i = 0; i < exact.data().size(); ++i)
        most = std::max(most, std::abs(int{exact.data()[i]} - int{cached.data()[i]}));
    EXPECT_LE(most, 1) << "whole pixels: rounding alone";
}

}  // namespace TAVRINEL_FILE_LOCAL

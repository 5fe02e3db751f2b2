// Pages drawn band by band: a band's pixels are its rows of a whole render,
// and a kept page redraws only the bands an edit reaches.
#include "tavrinel-render/tiles.h"

#include <gtest/gtest.h>

#include <cstring>

#include "page_scene.h"
#include "testing/font_bundle.h"

namespace TAVRINEL_FILE_LOCAL {

namespace doc = tavrinel_layout::document;
namespace tiles = tavrinel_render::tiles;
using tavrinel_raster::pixmap::Pixmap;
using tavrinel_raster::pixmap::PixmapMut;
using tavrinel_render::raster::GlyphCache;
using tavrinel_render::raster::MediaTable;

constexpr std::int64_t PT = render_scenes::PT;

// The dense page with every other kind of item, several of them across band
// edges: an outlined ellipse, a clipped shape and a clipped picture, a rule
// thinner than a pixel, and a line of glyphs lifted by its offsets.
doc::Page every_kind(MediaTable& media) {
    doc::Page page = render_scenes::dense_page(layout_test::store(), media);
    page.items.push_back(
        doc::Ellipse{doc::Outline{{2 * PT}, 0x004080}, 0xC0E0FF, {2 * 914400}, {190 * PT}, {3 * 914400}, {50 * PT}});
    page.items.push_back(doc::Drawing{doc::Shape{doc::Outline{{PT}, 0x800000}, 0xFFE0A0, true},
                                      {{2 * 914400}, {PT * 10}, {-PT * 10}, {120 * PT}, {914400}, {250 * PT}},
                                      {{914400}, {255 * PT}, {2 * 914400}, {80 * PT}}});
    page.items.push_back(doc::Drawing{doc::Picture{"photo.png", {5000, 10000, 0, 20000}, false},
                                      {{3 * 914400}, {0}, {0}, {160 * PT}, {4 * 914400}, {380 * PT}},
                                      {{4 * 914400}, {390 * PT}, {2 * 914400}, {100 * PT}}});
    page.items.push_back(doc::Rect{{914400}, {181 * PT + PT / 7}, {5 * 914400}, {PT / 20}, 0x000000});
    auto lifted = std::get<doc::Glyphs>(page.items.front());
    lifted.baseline = {lifted.baseline.emu + 160 * PT};
    for (std::size_t i = 0; i < lifted.glyphs.size(); ++i)
        lifted.glyphs[i].dy = {static_cast<std::int64_t>(i % 7) * -PT};
    page.items.push_back(std::move(lifted));
    return page;
}

// The exact outlines, or glyph images shared as the document handles share them.
GlyphCache cache_for(bool shared) {
    GlyphCache cache;
    if (shared) cache.share_glyph_images(tavrinel_raster::glyph_images::shared_store());
    return cache;
}

Pixmap whole(const doc::Page& page, const MediaTable& media, float dpi, bool shared = false) {
    Pixmap target = *Pixmap::create(render_scenes::pixels(page.width, dpi), render_scenes::pixels(page.height, dpi));
    GlyphCache cache = cache_for(shared);
    tavrinel_render::raster::draw_page(layout_test::store(), media, 0, page, dpi, cache, target.as_mut());
    return target;
}

TEST(Bands, EachBandIsItsRowsOfTheWholePage) {
    REQUIRE_BUNDLE();
    MediaTable media;
    const doc::Page page = every_kind(media);
    for (const bool shared : {false, true})
        for (const float dpi : {96.0f, 150.0f, 300.0f}) {
            const Pixmap full = whole(page, media, dpi, shared);
            const std::size_t row = std::size_t{full.width()} * 4;
            // Heights that cut glyphs, rules, the ellipse's outline and the pictures at many rows.
            for (const std::uint32_t rows : {1u, 37u, 256u, full.height()}) {
                GlyphCache cache = cache_for(shared);
                std::vector<std::uint8_t> band(rows * row);
                for (std::uint32_t top = 0; top < full.height(); top += rows) {
                    const std::uint32_t h = std::min(rows, full.height() - top);
                    tavrinel_render::raster::draw_band(
                        layout_test::store(), media, 0, page, dpi, cache,
                        PixmapMut{{band.data(), h * row}, full.width(), h, static_cast<std::int32_t>(top)});
                    ASSERT_EQ(std::memcmp(band.data(), full.data().data() + top * row, h * row), 0)
                        << (shared ? "shared glyph images, " : "") << dpi << " dpi, bands of " << rows
                        << ", the one at row " << top;
                }
            }
        }
}

doc::Glyphs& line(doc::Page& page, std::size_t n) {
    std::size_t seen = 0;
    for (auto& item : page.items)
        if (auto* g = std::get_if<doc::Glyphs>(&item); g && seen++ == n) return *g;
    throw std::out_of_range("line");
}

// At 96 dpi line n's baseline is at row 96 + 18.7 (n + 1), bands are 256 rows,
// the page 1,056 rows (five bands), and the picture spans rows 749 to 965.
const struct {
    const char* name;
    void (*apply)(doc::Page&);
    std::size_t painted;
} EDITS[] = {
    {"nothing", [](doc::Page&) {}, 0},
    {"a glyph of line 20 replaced", [](doc::Page& p) { line(p, 20).glyphs[3].glyph += 1; }, 1},
    {"line 12 moved right",
     [](doc::Page& p) {
         for (auto& g : line(p, 12).glyphs) g.x.emu += PT;
     },
     1},
    {"line 0 recoloured", [](doc::Page& p) { line(p, 0).color = 0xFF0000; }, 1},
    {"line 8, across the first band's end, recoloured", [](doc::Page& p) { line(p, 8).color = 0xFF0000; }, 2},
    {"the rule under line 9 thicker",
     [](doc::Page& p) {
         for (auto& item : p.items)
             if (auto* r = std::get_if<doc::Rect>(&item)) return void(r->height.emu += PT);
     },
     1},
    {"the picture moved down a point", [](doc::Page& p) { std::get<doc::Image>(p.items.back()).y.emu += PT; }, 2},
};

TEST(TiledPage, EqualsAWholeRenderAndRedrawsOnlyTheBandsAnEditReaches) {
    REQUIRE_BUNDLE();
    MediaTable media;
    const doc::Page base = render_scenes::dense_page(layout_test::store(), media);
    const float dpi = 96;
    const std::uint32_t w = render_scenes::pixels(base.width, dpi), h = render_scenes::pixels(base.height, dpi);
    const std::size_t bands = (h + tiles::BAND_ROWS - 1) / tiles::BAND_ROWS;
    for (const auto& e : EDITS) {
        GlyphCache cache;
        tiles::TileCache kept;
        Pixmap target = *Pixmap::create(w, h);
        const auto first =
            tiles::draw_page_tiled(layout_test::store(), media, 0, base, dpi, cache, kept, target.as_mut());
        EXPECT_EQ(first.painted, bands) << e.name;
        doc::Page edited = base.clone();
        e.apply(edited);
        const auto again =
            tiles::draw_page_tiled(layout_test::store(), media, 0, edited, dpi, cache, kept, target.as_mut());
        EXPECT_EQ(std::memcmp(target.data().data(), whole(edited, media, dpi).data().data(), target.data().size()), 0)
            << e.name;
        EXPECT_EQ(again.painted, e.painted) << e.name;
        EXPECT_EQ(again.painted + again.copied, bands) << e.name;
    }
}

TEST(TileCache, KeepsTheMostRecentWithinItsBudget) {
    tiles::TileCache cache(3000);
    const std::vector<std::uint8_t> kilobyte(1000, 7), huge(3001, 1);
    auto key = [](std::uint64_t n) { return tiles::TileKey{n, 0, 1, 0, 1}; };
    cache.keep(key(1), kilobyte);
    cache.keep(key(2), kilobyte);
    cache.keep(key(3), kilobyte);
    ASSERT_NE(cache.find(key(1)), nullptr);  // 1 is now the most recent, 2 the least
    cache.keep(key(4), kilobyte);
    EXPECT_EQ(cache.find(key(2)), nullptr);
    EXPECT_NE(cache.find(key(1)), nullptr);
    EXPECT_NE(cache.find(key(4)), nullptr);
    EXPECT_EQ(cache.bytes(), 3000u);
    cache.keep(key(5), huge);
    EXPECT_EQ(cache.find(key(5)), nullptr);
    EXPECT_EQ(cache.size(), 3u);
}

// A band an edit replaced on a page goes as soon as the page shows the new
// one, unless another page still shows it; without the page's number only the
// budget lets bands go.
TEST(TileCache, ABandNoPlaceShowsIsLetGo) {
    const std::vector<std::uint8_t> kilobyte(1000, 7);
    auto key = [](std::uint64_t n, std::uint32_t top) { return tiles::TileKey{n, 0, 1, top, 1}; };
    struct Step {
        const char* what;
        std::uint32_t page;
        std::vector<tiles::TileKey> keys;
        std::vector<std::uint64_t> kept;  // the prints still held after the step
    } steps[] = {
        {"page 0 shows two bands", 0, {key(1, 0), key(2, 256)}, {1, 2}},
        {"page 1 shows the same second band", 1, {key(3, 0), key(2, 256)}, {1, 2, 3}},
        {"an edit on page 0 replaces its first band", 0, {key(4, 0), key(2, 256)}, {2, 3, 4}},
        {"and its second, which page 1 still shows", 0, {key(5, 0), key(6, 256)}, {2, 3, 5, 6}},
        {"page 1 changes too", 1, {key(3, 0), key(7, 256)}, {3, 5, 6, 7}},
        {"page 0 shown again as it is", 0, {key(5, 0), key(6, 256)}, {3, 5, 6, 7}},
    };
    tiles::TileCache cache;
    const std::uint64_t all[] = {1, 2, 3, 4, 5, 6, 7};
    for (const Step& step : steps) {
        for (const auto& k : step.keys) cache.keep(k, kilobyte);
        cache.placed(step.page, 1, 0, step.keys);
        std::vector<std::uint64_t> kept;
        for (std::uint64_t n : all)
            for (std::uint32_t top : {0u, 256u})
                if (cache.find(key(n, top))) kept.push_back(n);
        EXPECT_EQ(kept, step.kept) << step.what;
        EXPECT_EQ(cache.bytes(), step.kept.size() * 1000) << step.what;
    }
}

// Typing on one page of a kept document: its kept bands stay those of the page
// as it stands, however many edits came before.
TEST(TiledPage, EditsOnAPageKeepOnlyItsCurrentBands) {
    REQUIRE_BUNDLE();
    MediaTable media;
    const doc::Page base = render_scenes::dense_page(layout_test::store(), media);
    const float dpi = 96;
    const std::uint32_t w = render_scenes::pixels(base.width, dpi), h = render_scenes::pixels(base.height, dpi);
    const std::size_t bands = (h + tiles::BAND_ROWS - 1) / tiles::BAND_ROWS;
    GlyphCache cache;
    tiles::TileCache kept;
    Pixmap target = *Pixmap::create(w, h);
    doc::Page page = base.clone();
    for (int edit = 0; edit < 20; ++edit) {
        line(page, 0).color = static_cast<std::uint32_t>(edit);
        tiles::draw_page_tiled(layout_test::store(), media, 0, page, dpi, cache, kept, target.as_mut(), 0);
        EXPECT_EQ(kept.size(), bands) << edit;
    }
    EXPECT_EQ(std::memcmp(target.data().data(), whole(page, media, dpi).data().data(), target.data().size()), 0);
}

}  // namespace TAVRINEL_FILE_LOCAL

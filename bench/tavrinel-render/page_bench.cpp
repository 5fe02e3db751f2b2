// Rendering a dense Letter page (about 3,500 glyphs of 11 pt text, rules
// and one picture) with a warm glyph cache at 96 and 300 dpi (outlines
// filled each time, and the shared glyph images warm and cold), beside cairo
// filling the same outlines as cached paths, and cairo-ft showing the same
// glyphs; and the page drawn again through kept bands after a one-glyph edit.
#include <benchmark/benchmark.h>

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "page_scene.h"
#include "tavrinel-fontpack/fontpack.h"
#include "tavrinel-render/tiles.h"

namespace {

namespace doc = tavrinel_layout::document;
using tavrinel_layout::font::FontStore;

using render_scenes::PT;
using render_scenes::SERIF;

// What the page benchmarks share: the fonts, the laid-out page and the media its picture is drawn
// from.
struct Fixture {
    FontStore store;
    doc::Page page;
    tavrinel_render::raster::MediaTable media;

    Fixture() {
        // Static, so that the lookup given to the store can use it without a capture and it
        // outlives the fixture's constructor.
        static tavrinel_fontpack::Bundle bundle(
            tavrinel_fontpack::manifest(), [] { return std::vector<std::filesystem::path>{TAVRINEL_FONTS_BUILD_DIR}; });
        // The store has to be filled before the page is built, since dense_page takes its fonts
        // from it.
        store = *FontStore::from_bundle([](std::string_view n) { return bundle.get(n); });
        page = render_scenes::dense_page(store, media);
    }

    // Sums the glyph runs and skips rules and pictures; used for the counters, outside the timed
    // loops.
    std::size_t glyph_count() const {
        std::size_t n = 0;
        for (const auto& item : page.items)
            if (auto* g = std::get_if<doc::Glyphs>(&item)) n += g->glyphs.size();
        return n;
    }
};

// Built by the first benchmark that runs and then reused, so a benchmark that changes the page has
// to work on its own copy.
Fixture& fixture() {
    static Fixture f;
    return f;
}

using render_scenes::pixels;

void Page_Tavrinel(benchmark::State& state) {
    const float dpi = static_cast<float>(state.range(0));
    auto& f = fixture();
    auto target = *tavrinel_raster::pixmap::Pixmap::create(pixels(f.page.width, dpi), pixels(f.page.height, dpi));
    // Local to the run, so nothing cached at one resolution or repetition warms the next.
    tavrinel_render::raster::GlyphCache cache;
    tavrinel_render::raster::draw_page(f.store, f.media, 0, f.page, dpi, cache, target.as_mut());  // warm
    for (auto _ : state) tavrinel_render::raster::draw_page(f.store, f.media, 0, f.page, dpi, cache, target.as_mut());
    state.counters["glyphs"] = static_cast<double>(f.glyph_count());
}

// The same page through the shared glyph images: a repaint (warm, with and
// without the render's own front) and a first render into an empty store.
void glyph_images(benchmark::State& state, bool warm, bool front) {
    const float dpi = static_cast<float>(state.range(0));
    auto& f = fixture();
    auto target = *tavrinel_raster::pixmap::Pixmap::create(pixels(f.page.width, dpi), pixels(f.page.height, dpi));
    tavrinel_render::raster::GlyphCache cache;
    // Set before the first draw, so the warming draw and the timed ones take the same route.
    cache.glyph_front = front;
    cache.share_glyph_images(std::make_shared<tavrinel_raster::glyph_images::Store>());
    // Drawn once in the cold case too: there the images are cleared again before each timed draw,
    // but whatever else the cache keeps is already warm.
    tavrinel_render::raster::draw_page(f.store, f.media, 0, f.page, dpi, cache, target.as_mut());
    for (auto _ : state) {
        if (!warm) {
            // Emptying the store is left out of the time; filling it again is what the cold case
            // measures.
            state.PauseTiming();
            cache.glyph_images->clear();
            state.ResumeTiming();
        }
        tavrinel_render::raster::draw_page(f.store, f.media, 0, f.page, dpi, cache, target.as_mut());
    }
    // Read after the last draw, so in the cold case the figures are what a single draw of the page
    // puts into the store.
    const auto stats = cache.glyph_images->stats();
    state.counters["glyphs"] = static_cast<double>(f.glyph_count());
    state.counters["entries"] = static_cast<double>(stats.entries);
    state.counters["KiB"] = static_cast<double>(stats.bytes) / 1024.0;
}
void Page_TavrinelImagesWarm(benchmark::State& state) {
    glyph_images(state, true, true);
}
void Page_TavrinelImagesWarmNoFront(benchmark::State& state) {
    glyph_images(state, true, false);
}
void Page_TavrinelImagesCold(benchmark::State& state) {
    glyph_images(state, false, true);
}

// The page without its glyph runs: the rules, the picture and the white
// page, the part of a repaint that no glyph cache changes.
void Page_TavrinelNoText(benchmark::State& state) {
    const float dpi = static_cast<float>(state.range(0));
    auto& f = fixture();
    // A copy, because erasing the runs from the shared page would take the text from the
    // benchmarks that follow.
    doc::Page page = f.page;
    std::erase_if(page.items, [](const doc::PageItem& i) { return std::holds_alternative<doc::Glyphs>(i); });
    auto target = *tavrinel_raster::pixmap::Pixmap::create(pixels(page.width, dpi), pixels(page.height, dpi));
    tavrinel_render::raster::GlyphCache cache;
    tavrinel_render::raster::draw_page(f.store, f.media, 0, page, dpi, cache, target.as_mut());
    for (auto _ : state) tavrinel_render::raster::draw_page(f.store, f.media, 0, page, dpi, cache, target.as_mut());
}

// The page again through kept bands after one glyph of a middle line
// changed, as after a keystroke: the band under the line is drawn, the
// others copied. Shared glyph images, warm, as the document handles draw.
void Page_TavrinelKeptBandsAfterAnEdit(benchmark::State& state) {
    const float dpi = static_cast<float>(state.range(0));
    auto& f = fixture();
    auto target = *tavrinel_raster::pixmap::Pixmap::create(pixels(f.page.width, dpi), pixels(f.page.height, dpi));
    tavrinel_render::raster::GlyphCache cache;
    cache.share_glyph_images(std::make_shared<tavrinel_raster::glyph_images::Store>());
    tavrinel_render::tiles::TileCache kept;
    // The edit below writes into this clone and leaves the shared page as it was.
    doc::Page page = f.page.clone();
    doc::PageGlyph* typed = nullptr;
    std::size_t line = 0;
    for (auto& item : page.items)
        if (auto* g = std::get_if<doc::Glyphs>(&item); g && line++ == 16) typed = &g->glyphs[5];
    const std::uint16_t first = typed->glyph;
    // Fills the kept bands before timing, so that the first timed draw already finds the unchanged
    // ones.
    tavrinel_render::tiles::draw_page_tiled(f.store, f.media, 0, page, dpi, cache, kept, target.as_mut());
    std::size_t turn = 0, painted = 0;
    for (auto _ : state) {
        // Another glyph each time, so no earlier band of this line is kept.
        typed->glyph = static_cast<std::uint16_t>(first + 1 + turn++);
        painted += tavrinel_render::tiles::draw_page_tiled(f.store, f.media, 0, page, dpi, cache, kept, target.as_mut())
                       .painted;
    }
    // An average per draw: 200 draws that paint 200 bands between them give 1.
    state.counters["bands drawn"] = static_cast<double>(painted) / static_cast<double>(state.iterations());
}

// Records a glyph outline into cairo's current path, in font units.
class CairoPen final : public tavrinel_font::glyf::Pen {
  public:
    explicit CairoPen(cairo_t* cr) : cr_(cr) {}
    // The pen keeps the current point itself, because quad_to needs the start of its curve. Every
    // drawing call therefore has to update it.
    void move_to(float x, float y) override { cairo_move_to(cr_, x, y), cx_ = x, cy_ = y; }
    void line_to(float x, float y) override { cairo_line_to(cr_, x, y), cx_ = x, cy_ = y; }
    void quad_to(float x1, float y1, float x, float y) override {
        // A quadratic raised to a cubic, with both controls two thirds of the way towards the
        // quadratic's one; the start point is read before it is replaced below.
        cairo_curve_to(cr_, cx_ + 2.0 / 3 * (x1 - cx_), cy_ + 2.0 / 3 * (y1 - cy_), x + 2.0 / 3 * (x1 - x),
                       y + 2.0 / 3 * (y1 - y), x, y);
        cx_ = x, cy_ = y;
    }
    void cubic_to(float a, float b, float c, float d, float x, float y) override {
        cairo_curve_to(cr_, a, b, c, d, x, y), cx_ = x, cy_ = y;
    }
    // The kept point is not moved back to the contour's start, so the next contour has to begin
    // with move_to.
    void close() override { cairo_close_path(cr_); }

  private:
    cairo_t* cr_;
    double cx_ = 0, cy_ = 0;
};

// Owns a surface and its context. Members are initialised in the order declared, so the surface
// exists when the context is made from it; the context goes first at the end.
struct CairoTarget {
    cairo_surface_t* surface;
    cairo_t* cr;
    CairoTarget(int w, int h)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface)) {}
    ~CairoTarget() { cairo_destroy(cr), cairo_surface_destroy(surface); }
};

// Made once and kept for the whole run, so painting the picture is timed but making it is not.
cairo_surface_t* photo() {
    static cairo_surface_t* s = [] {
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300);
        unsigned char* d = cairo_image_surface_get_data(img);
        // ARGB32 lies in memory as blue, green, red, alpha on a little-endian machine. The red
        // ramp wraps at 256, so it repeats every 64 pixels. With alpha 255, premultiplied and
        // plain colours are the same.
        for (int i = 0; i < 400 * 300; ++i)
            d[4 * i] = 160, d[4 * i + 1] = 90, d[4 * i + 2] = static_cast<unsigned char>(i * 4), d[4 * i + 3] = 255;
        // Tells cairo that the pixels were written behind its back.
        cairo_surface_mark_dirty(img);
        return img;
    }();
    return s;
}

// k is pixels per EMU, with 914,400 EMU to the inch. The context must have the identity matrix on
// entry, since positions are given in pixels.
void non_text(cairo_t* cr, const doc::Page& page, double k) {
    for (const auto& item : page.items) {
        if (auto* r = std::get_if<doc::Rect>(&item)) {
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
            // A rule thinner than a pixel is drawn one pixel high: 6,350 EMU at 96 dpi would be
            // 0.67 and becomes 1.
            cairo_rectangle(cr, r->x.emu * k, r->y.emu * k, r->width.emu * k, std::max(1.0, r->height.emu * k));
            cairo_fill(cr);
        } else if (auto* im = std::get_if<doc::Image>(&item)) {
            cairo_save(cr);
            cairo_translate(cr, im->x.emu * k, im->y.emu * k);
            // Stretches the 400 × 300 picture over the item's box. The source is set after this
            // because cairo ties a source to the matrix in force at that moment; the save and
            // restore keep the scale from later items.
            cairo_scale(cr, im->width.emu * k / 400, im->height.emu * k / 300);
            cairo_set_source_surface(cr, photo(), 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }
}

void Page_CairoPaths(benchmark::State& state) {
    const double dpi = static_cast<double>(state.range(0)), k = dpi / 914400.0;
    auto& f = fixture();
    CairoTarget t(static_cast<int>(pixels(f.page.width, dpi)), static_cast<int>(pixels(f.page.height, dpi)));
    const auto& face = f.store.faces[SERIF];
    // One path for each distinct glyph, recorded before the loop, so the timed part fills outlines
    // without reading them from the font.
    std::map<std::uint16_t, cairo_path_t*> paths;
    for (const auto& item : f.page.items)
        if (auto* g = std::get_if<doc::Glyphs>(&item))
            for (const auto& pg : g->glyphs)
                if (!paths.contains(pg.glyph)) {
                    // Without this the copy would also hold the outline of the glyph before.
                    cairo_new_path(t.cr);
                    CairoPen pen(t.cr);
                    face.face.outline(pg.glyph, pen);
                    paths[pg.glyph] = cairo_copy_path(t.cr);
                }
    // Clears the last recorded outline, which would otherwise be filled together with the first
    // glyph of the page.
    cairo_new_path(t.cr);
    // 11 pt in pixels over the em: about 14.67 pixels at 96 dpi, divided by the face's units.
    const double scale = 11.0 * PT * k / face.units_per_em;
    for (auto _ : state) {
        // Each pass starts from a white page, so its cost does not depend on what the last one
        // left.
        cairo_set_source_rgb(t.cr, 1, 1, 1);
        cairo_paint(t.cr);
        cairo_set_source_rgb(t.cr, 0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0);
        for (const auto& item : f.page.items) {
            auto* g = std::get_if<doc::Glyphs>(&item);
            if (!g) continue;
            for (const auto& pg : g->glyphs) {
                // The negative scale turns the font's upward y into the page's downward y; dy
                // shifts the glyph from its run's baseline.
                cairo_matrix_t m{scale, 0, 0, -scale, pg.x.emu * k, (g->baseline.emu + pg.dy.emu) * k};
                cairo_set_matrix(t.cr, &m);
                cairo_append_path(t.cr, paths[pg.glyph]);
                // The points were transformed when appended, so this does not move them. It leaves
                // the identity matrix that non_text needs.
                cairo_identity_matrix(t.cr);
                cairo_fill(t.cr);
            }
        }
        non_text(t.cr, f.page, k);
        cairo_surface_flush(t.surface);
    }
    for (auto& [_, p] : paths) cairo_path_destroy(p);
}

// The white page, rules and picture alone; taken from the other cairo times, it leaves the cost of
// the text.
void Page_CairoNoText(benchmark::State& state) {
    const double dpi = static_cast<double>(state.range(0)), k = dpi / 914400.0;
    auto& f = fixture();
    CairoTarget t(static_cast<int>(pixels(f.page.width, dpi)), static_cast<int>(pixels(f.page.height, dpi)));
    for (auto _ : state) {
        cairo_set_source_rgb(t.cr, 1, 1, 1);
        cairo_paint(t.cr);
        non_text(t.cr, f.page, k);
        cairo_surface_flush(t.surface);
    }
}

void Page_CairoShowGlyphs(benchmark::State& state) {
    const double dpi = static_cast<double>(state.range(0)), k = dpi / 914400.0;
    auto& f = fixture();
    CairoTarget t(static_cast<int>(pixels(f.page.width, dpi)), static_cast<int>(pixels(f.page.height, dpi)));
    FT_Library ft;
    FT_Init_FreeType(&ft);
    FT_Face ft_face;
    const std::string file = std::string(TAVRINEL_FONTS_BUILD_DIR) + "/LiberationSerif-Regular.ttf";
    FT_New_Face(ft, file.c_str(), 0, &ft_face);
    cairo_font_face_t* cface = cairo_ft_font_face_create_for_ft_face(ft_face, 0);
    cairo_set_font_face(t.cr, cface);
    // The font size in pixels, the same 11 pt that Page_CairoPaths gets through its matrix.
    cairo_set_font_size(t.cr, 11.0 * PT * k);
    // Positions are worked out before the loop, one list per run, so the timed part is just cairo
    // showing glyphs by their index in the font.
    std::vector<std::vector<cairo_glyph_t>> runs;
    for (const auto& item : f.page.items)
        if (auto* g = std::get_if<doc::Glyphs>(&item)) {
            auto& run = runs.emplace_back();
            for (const auto& pg : g->glyphs) run.push_back({pg.glyph, pg.x.emu * k, (g->baseline.emu + pg.dy.emu) * k});
        }
    for (auto _ : state) {
        cairo_set_source_rgb(t.cr, 1, 1, 1);
        cairo_paint(t.cr);
        cairo_set_source_rgb(t.cr, 0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0);
        for (const auto& run : runs) cairo_show_glyphs(t.cr, run.data(), static_cast<int>(run.size()));
        non_text(t.cr, f.page, k);
        cairo_surface_flush(t.surface);
    }
    cairo_font_face_destroy(cface);
    FT_Done_Face(ft_face);
    FT_Done_FreeType(ft);
}

// Five repetitions, reported as aggregates only, so a difference between two benchmarks can be
// held against the spread of each.
BENCHMARK(Page_Tavrinel)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Page_TavrinelImagesWarm)
    ->Arg(96)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(Page_TavrinelImagesWarmNoFront)
    ->Arg(96)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(Page_TavrinelImagesCold)
    ->Arg(96)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(Page_TavrinelKeptBandsAfterAnEdit)
    ->Arg(96)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(Page_TavrinelNoText)
    ->Arg(96)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(Page_CairoNoText)
    ->Arg(96)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(Page_CairoPaths)
    ->Arg(96)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(Page_CairoShowGlyphs)
    ->Arg(96)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

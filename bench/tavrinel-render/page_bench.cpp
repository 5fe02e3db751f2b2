// Rendering a dense Letter page (about 3,500 glyphs of 11 pt text, rules
// and one picture) with a warm glyph cache at 96 and 300 dpi, beside cairo
// filling the same outlines as cached paths, and cairo-ft showing the same
// glyphs.
#include <benchmark/benchmark.h>

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tavrinel-fontpack/fontpack.h"
#include "tavrinel-layout/shape.h"
#include "tavrinel-raster/png.h"
#include "tavrinel-render/raster.h"

namespace {

namespace doc = tavrinel_layout::document;
using tavrinel_layout::font::FontStore;

constexpr tavrinel_layout::font::FontId SERIF = 23;
constexpr std::int64_t PT = 12700;

const char* const SENTENCE =
    "The quick brown fox jumps over the lazy dog while the committee reviews its annual budget, "
    "and several officials expect the final figures to differ from the first estimate. ";

struct Fixture {
    FontStore store;
    doc::Page page;
    tavrinel_render::raster::MediaTable media;

    Fixture() {
        static tavrinel_fontpack::Bundle bundle(
            tavrinel_fontpack::manifest(), [] { return std::vector<std::filesystem::path>{TAVRINEL_FONTS_BUILD_DIR}; });
        store = *FontStore::from_bundle([](std::string_view n) { return bundle.get(n); });
        page.width = {8 * 914400 + 457200};
        page.height = {11 * 914400};
        std::string text;
        while (text.size() < 5000) text += SENTENCE;
        auto shared = std::make_shared<const std::string>(text);
        const auto glyphs = tavrinel_layout::shape::shape_segment_with_options(
            store.faces[SERIF], SERIF, text, 0, text.size(), {11 * PT}, {"en", false, true});
        const std::int64_t left = 914400, width = 6 * 914400 + 457200;
        std::size_t at = 0;
        for (int line = 0; line < 33 && at < glyphs.size(); ++line) {
            doc::Glyphs run{{}, shared, {11 * PT}, {914400 + (line + 1) * 14 * PT}, SERIF, 0x202020, false};
            std::int64_t x = 0;
            for (; at < glyphs.size() && x + glyphs[at].advance.emu < width; ++at) {
                run.glyphs.push_back({{glyphs[at].cluster, glyphs[at].cluster + 1}, {left + x}, {0}, glyphs[at].glyph});
                x += glyphs[at].advance.emu;
            }
            page.items.push_back(std::move(run));
            if (line % 10 == 9)
                page.items.push_back(
                    doc::Rect{{left}, {914400 + (line + 1) * 14 * PT + 4 * PT}, {width}, {PT / 2}, 0x808080});
        }
        std::vector<std::uint8_t> px(400 * 300 * 4);
        for (std::size_t i = 0; i < px.size(); i += 4)
            px[i] = static_cast<std::uint8_t>(i), px[i + 1] = 90, px[i + 2] = 160, px[i + 3] = 255;
        media.emplace(
            "photo.png",
            tavrinel_text_model::Media{
                "image/png", tavrinel_raster::png::encode(*tavrinel_raster::pixmap::Pixmap::from_vec(px, 400, 300))});
        page.items.push_back(doc::Image{"photo.png", {left}, {914400 + 35 * 14 * PT}, {3 * 914400}, {914400 * 9 / 4}});
    }

    std::size_t glyph_count() const {
        std::size_t n = 0;
        for (const auto& item : page.items)
            if (auto* g = std::get_if<doc::Glyphs>(&item)) n += g->glyphs.size();
        return n;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

std::uint32_t pixels(doc::Length l, float dpi) {
    return static_cast<std::uint32_t>(static_cast<float>(l.emu) * dpi / 914400.0f);
}

void Page_Tavrinel(benchmark::State& state) {
    const float dpi = static_cast<float>(state.range(0));
    auto& f = fixture();
    auto target = *tavrinel_raster::pixmap::Pixmap::create(pixels(f.page.width, dpi), pixels(f.page.height, dpi));
    tavrinel_render::raster::GlyphCache cache;
    tavrinel_render::raster::draw_page(f.store, f.media, 0, f.page, dpi, cache, target.as_mut());  // warm
    for (auto _ : state) tavrinel_render::raster::draw_page(f.store, f.media, 0, f.page, dpi, cache, target.as_mut());
    state.counters["glyphs"] = static_cast<double>(f.glyph_count());
}

// Records a glyph outline into cairo's current path, in font units.
class CairoPen final : public tavrinel_font::glyf::Pen {
  public:
    explicit CairoPen(cairo_t* cr) : cr_(cr) {}
    void move_to(float x, float y) override { cairo_move_to(cr_, x, y), cx_ = x, cy_ = y; }
    void line_to(float x, float y) override { cairo_line_to(cr_, x, y), cx_ = x, cy_ = y; }
    void quad_to(float x1, float y1, float x, float y) override {
        cairo_curve_to(cr_, cx_ + 2.0 / 3 * (x1 - cx_), cy_ + 2.0 / 3 * (y1 - cy_), x + 2.0 / 3 * (x1 - x),
                       y + 2.0 / 3 * (y1 - y), x, y);
        cx_ = x, cy_ = y;
    }
    void cubic_to(float a, float b, float c, float d, float x, float y) override {
        cairo_curve_to(cr_, a, b, c, d, x, y), cx_ = x, cy_ = y;
    }
    void close() override { cairo_close_path(cr_); }

  private:
    cairo_t* cr_;
    double cx_ = 0, cy_ = 0;
};

struct CairoTarget {
    cairo_surface_t* surface;
    cairo_t* cr;
    CairoTarget(int w, int h)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface)) {}
    ~CairoTarget() { cairo_destroy(cr), cairo_surface_destroy(surface); }
};

cairo_surface_t* photo() {
    static cairo_surface_t* s = [] {
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300);
        unsigned char* d = cairo_image_surface_get_data(img);
        for (int i = 0; i < 400 * 300; ++i)
            d[4 * i] = 160, d[4 * i + 1] = 90, d[4 * i + 2] = static_cast<unsigned char>(i * 4), d[4 * i + 3] = 255;
        cairo_surface_mark_dirty(img);
        return img;
    }();
    return s;
}

void non_text(cairo_t* cr, const doc::Page& page, double k) {
    for (const auto& item : page.items) {
        if (auto* r = std::get_if<doc::Rect>(&item)) {
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
            cairo_rectangle(cr, r->x.emu * k, r->y.emu * k, r->width.emu * k, std::max(1.0, r->height.emu * k));
            cairo_fill(cr);
        } else if (auto* im = std::get_if<doc::Image>(&item)) {
            cairo_save(cr);
            cairo_translate(cr, im->x.emu * k, im->y.emu * k);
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
    std::map<std::uint16_t, cairo_path_t*> paths;
    for (const auto& item : f.page.items)
        if (auto* g = std::get_if<doc::Glyphs>(&item))
            for (const auto& pg : g->glyphs)
                if (!paths.contains(pg.glyph)) {
                    cairo_new_path(t.cr);
                    CairoPen pen(t.cr);
                    face.face.outline(pg.glyph, pen);
                    paths[pg.glyph] = cairo_copy_path(t.cr);
                }
    cairo_new_path(t.cr);
    const double scale = 11.0 * PT * k / face.units_per_em;
    for (auto _ : state) {
        cairo_set_source_rgb(t.cr, 1, 1, 1);
        cairo_paint(t.cr);
        cairo_set_source_rgb(t.cr, 0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0);
        for (const auto& item : f.page.items) {
            auto* g = std::get_if<doc::Glyphs>(&item);
            if (!g) continue;
            for (const auto& pg : g->glyphs) {
                cairo_matrix_t m{scale, 0, 0, -scale, pg.x.emu * k, (g->baseline.emu + pg.dy.emu) * k};
                cairo_set_matrix(t.cr, &m);
                cairo_append_path(t.cr, paths[pg.glyph]);
                cairo_identity_matrix(t.cr);
                cairo_fill(t.cr);
            }
        }
        non_text(t.cr, f.page, k);
        cairo_surface_flush(t.surface);
    }
    for (auto& [_, p] : paths) cairo_path_destroy(p);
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
    cairo_set_font_size(t.cr, 11.0 * PT * k);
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

BENCHMARK(Page_Tavrinel)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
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

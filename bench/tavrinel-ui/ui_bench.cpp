// The painter and the interface shaper beside cairo and HarfBuzz:
//  - the text of a busy window: 2,000 glyphs of Inter and Carlito at 11 to
//    15 px, at scales 1 and 2, as a first frame and redrawn in place (the
//    glyph coverage cache), also through the shared glyph images; cairo
//    fills the same glyph outlines (cairo_glyph_path, cairo_fill) and, for
//    comparison, draws them with its glyph cache (cairo_show_glyphs);
//  - shaping a 20-character string from the cache, and shaping new strings
//    beside hb_shape with every feature but kerning off;
//  - 1,000 rounded rectangles, circles and shadows at scale 2, and a clip
//    push that finds its mask;
//  - the installed fonts searched for two symbols none of them covers.
#include <benchmark/benchmark.h>

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_fonts.h"
#include "tavrinel-ui/paint/painter.h"
#include "tavrinel-ui/text/system_fonts.h"

namespace {

namespace paint = tavrinel_ui::paint;
namespace text = tavrinel_ui::text;

const char* const words[] = {"File",      "Edit",    "View",   "Insert",     "Format", "Tools", "Table",
                             "Window",    "Help",    "Save",   "Open",       "Close",  "Print", "Undo",
                             "Redo",      "Copy",    "Paste",  "Файл",       "Правка", "Вид",   "Вставка",
                             "Формат",    "Сервис",  "Αρχείο", "Προβολή",    "2026",   "12.5%", "Styles",
                             "Paragraph", "Heading", "Review", "References", "Layout"};

using ui_bench::fonts;

struct Label {
    std::string text;
    text::TextStyle style;
    float x, y;
};

// About 2,000 glyphs in rows across a 1280 × 800 window.
std::vector<Label> busy_window() {
    // The fixed seed makes every call return the same labels, so the painter and cairo draw the
    // same text. A change to words or to the order of the rng() calls changes the whole window.
    std::mt19937 rng(5);
    std::vector<Label> out;
    std::size_t glyphs = 0;
    float x = 8, y = 8;
    // Whole labels are added until the count reaches 2,000, so the last one may pass it a little;
    // the item counts below use the round 2,000.
    while (glyphs < 2000) {
        std::string s;
        for (int w = 0, n = 1 + static_cast<int>(rng() % 3); w < n; ++w)
            s += (w ? " " : "") + std::string(words[rng() % std::size(words)]);
        const text::TextStyle style{11.0f + static_cast<float>(rng() % 5), text::Weight::Regular,
                                    rng() % 2 ? text::Family::Ui : text::Family::Document};
        const float width = fonts().width(s, style);
        if (x + width > 1270) {
            x = 8;
            y += 22;
        }
        out.push_back({s, style, x, y});
        glyphs += fonts().shape(s, style)->glyphs.size();
        x += width + 12;
    }
    return out;
}

// Serves four benchmarks. first_frame empties the coverage before each pass and so times the
// rasterising; without it a pass reuses what earlier ones rasterised. shared adds the glyph image
// store, which is emptied along with the coverage.
void painter_text(benchmark::State& state, bool first_frame, bool shared = false) {
    const float scale = static_cast<float>(state.range(0));
    // The shared glyph images, emptied with the rest for a first frame.
    auto store = shared ? std::make_shared<tavrinel_raster::glyph_images::Store>() : nullptr;
    // fonts() is shared by the benchmarks in this program, so the store is set for each run, null
    // included, and taken away at the end; otherwise a later benchmark could still draw through
    // it.
    fonts().share_glyph_images(store);
    const auto labels = busy_window();
    auto canvas =
        *paint::Pixmap::create(static_cast<std::uint32_t>(1280 * scale), static_cast<std::uint32_t>(800 * scale));
    paint::Icons icons;
    paint::MaskCache masks;
    for (auto _ : state) {
        // A first frame rasterises every glyph; later frames find the coverage.
        if (first_frame) {
            fonts().drop_coverage();
            if (store) store->clear();
        }
        paint::Painter p{{}, canvas, fonts(), icons, masks, scale};
        for (const Label& l : labels) p.text(l.x, l.y, l.text, l.style, {0, 0, 0, 255});
        benchmark::DoNotOptimize(canvas.data().data());
    }
    fonts().share_glyph_images(nullptr);
    state.SetItemsProcessed(state.iterations() * 2000);
}

void painter_text_first(benchmark::State& state) {
    painter_text(state, true);
}
void painter_text_again(benchmark::State& state) {
    painter_text(state, false);
}
void painter_text_images_first(benchmark::State& state) {
    painter_text(state, true, true);
}
void painter_text_images_again(benchmark::State& state) {
    painter_text(state, false, true);
}

// cairo draws the same glyph ids at the same positions through cairo-ft.
struct CairoFaces {
    // Kept for the whole run in a static of cairo_text(). The cairo faces use the FT_Face objects
    // without owning them, so those must stay open as long as cairo may draw.
    FT_Library library{};
    FT_Face ft[2]{};
    cairo_font_face_t* face[2]{};
    CairoFaces() {
        FT_Init_FreeType(&library);
        const char* files[] = {"Inter-Regular.ttf", "Carlito-Regular.ttf"};
        for (int i = 0; i < 2; ++i) {
            FT_New_Face(library, (std::string(TAVRINEL_FONTS_BUILD_DIR) + "/" + files[i]).c_str(), 0, &ft[i]);
            face[i] = cairo_ft_font_face_create_for_ft_face(ft[i], 0);
        }
    }
};

void cairo_text(benchmark::State& state, bool show_glyphs) {
    static CairoFaces faces;
    const double scale = static_cast<double>(state.range(0));
    const auto labels = busy_window();
    struct Run {
        int face;
        double size;
        std::vector<cairo_glyph_t> glyphs;
    };
    std::vector<Run> runs;
    for (const Label& l : labels) {
        // The glyph ids come from the library's own shaper, so cairo has no layout to do and only
        // the drawing is compared. Ids are indices into a font file, which is why cairo has to
        // open the same fonts.
        const auto shaped = fonts().shape(l.text, l.style);
        // Baselines are rounded to whole device pixels, while x keeps its fraction. With scale 2,
        // y 8 and an ascent of 12.3, the baseline is 40.6, rounded to 41.
        const float baseline = std::round(scale * (l.y + fonts().ascent(l.style)));
        Run run{l.style.family == text::Family::Ui ? 0 : 1, l.style.size * scale, {}};
        for (const auto& g : shaped->glyphs) run.glyphs.push_back({g.glyph, scale * (l.x + g.x), baseline});
        runs.push_back(std::move(run));
    }
    auto* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(1280 * scale), static_cast<int>(800 * scale));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_font_options_t* options = cairo_font_options_create();
    // Without hinting the outlines and metrics stay as designed at every size, and gray
    // antialiasing gives one coverage value a pixel instead of one per subpixel.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    for (auto _ : state) {
        for (const Run& r : runs) {
            cairo_set_font_face(cr, faces.face[r.face]);
            cairo_set_font_size(cr, r.size);
            if (show_glyphs) {
                cairo_show_glyphs(cr, r.glyphs.data(), static_cast<int>(r.glyphs.size()));
            } else {
                // Adds the outlines to the current path; cairo_fill() then paints and clears it,
                // so each run starts from an empty path.
                cairo_glyph_path(cr, r.glyphs.data(), static_cast<int>(r.glyphs.size()));
                cairo_fill(cr);
            }
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_font_options_destroy(options);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations() * 2000);
}

void cairo_glyph_fill(benchmark::State& state) {
    cairo_text(state, false);
}
void cairo_show(benchmark::State& state) {
    cairo_text(state, true);
}

std::vector<std::string> strings(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) {
        std::string s;
        while (s.size() < 20) s += (s.empty() ? "" : " ") + std::string(words[rng() % std::size(words)]);
        // Cut to 20 bytes and then given its index, so no two strings in the list are equal and
        // none can be answered from the cache by another.
        out.push_back(s.substr(0, 20) + std::to_string(i));
    }
    return out;
}

void shape_hit(benchmark::State& state) {
    const text::TextStyle style{13};
    const std::string s = "Insert Table Heading";  // 20 characters
    fonts().shape(s, style);
    for (auto _ : state) benchmark::DoNotOptimize(fonts().shape(s, style));
}

void shape_miss(benchmark::State& state) {
    const auto list = strings(4000, 9);
    const text::TextStyle style{13};
    for (auto _ : state) {
        // The emptying is left out of the time. It is needed before each pass, or only the first
        // would miss.
        state.PauseTiming();
        fonts().enable_system_fallback({});  // empties the shaping cache
        state.ResumeTiming();
        for (const auto& s : list) benchmark::DoNotOptimize(fonts().shape(s, style));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}

// The installed fonts searched for the two chrome symbols no installed face
// covers, from a window's fresh Fonts: what its first frame pays, and the
// bytes of installed files it keeps loaded.
void system_search_uncovered(benchmark::State& state) {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    // Declared outside the loop so that the last Fonts is still there for the counters. reset()
    // comes before bundled(), so the old one is gone before the next is loaded.
    std::optional<text::Fonts> fresh;
    for (auto _ : state) {
        state.PauseTiming();
        fresh.reset();
        auto made = text::Fonts::bundled();
        if (!made) {
            state.SkipWithError("no font bundle");
            return;
        }
        fresh.emplace(std::move(*made));
        fresh->enable_system_fallback(text::system_font_dirs());
        state.ResumeTiming();
        benchmark::DoNotOptimize(fresh->face_for(0x2304, text::TextStyle{13}));
        benchmark::DoNotOptimize(fresh->face_for(0x270E, text::TextStyle{13}));
    }
    state.counters["loaded_MiB"] = static_cast<double>(fresh->system()->loaded_bytes) / (1 << 20);
    state.counters["files"] = static_cast<double>(fresh->system()->files.size());
}

void harfbuzz_shape(benchmark::State& state) {
    // The same count and seed as shape_miss, so both shape the same 4,000 strings.
    const auto list = strings(4000, 9);
    hb_blob_t* blob = hb_blob_create_from_file((std::string(TAVRINEL_FONTS_BUILD_DIR) + "/Inter-Regular.ttf").c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    std::vector<hb_feature_t> features;
    // A leading minus parses to value 0, which switches the feature off, and a bare name to 1. The
    // parsed features apply to the whole string, so kerning is the one feature in the list left
    // on.
    for (const char* f : {"-ccmp", "-locl", "-rlig", "-liga", "-clig", "-calt", "-rclt", "-mark", "-mkmk", "-curs",
                          "-dist", "-abvm", "-blwm", "-rvrn", "kern"}) {
        hb_feature_t feature;
        hb_feature_from_string(f, -1, &feature);
        features.push_back(feature);
    }
    hb_buffer_t* buffer = hb_buffer_create();
    for (auto _ : state) {
        for (const auto& s : list) {
            // One buffer serves all the strings. Clearing it also drops its direction and script,
            // so they are guessed again before each hb_shape(), which needs a direction.
            hb_buffer_clear_contents(buffer);
            hb_buffer_add_utf8(buffer, s.data(), static_cast<int>(s.size()), 0, -1);
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(font, buffer, features.data(), static_cast<unsigned>(features.size()));
            benchmark::DoNotOptimize(hb_buffer_get_glyph_positions(buffer, nullptr));
        }
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}

// What x, y, w and h mean depends on kind. A circle has its centre at (x, y) and a radius of h /
// 2, ignoring w and r; a shadow ignores the colour and is drawn in black.
struct Shape {
    int kind;  // 0 rounded rectangle, 1 circle, 2 shadow
    float x, y, w, h, r;
    std::uint8_t red, green, blue, alpha;
};

std::vector<Shape> shapes() {
    std::mt19937 rng(11);
    auto u = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<Shape> out;
    // The kinds take turns, which gives 334 rectangles, 333 circles and 333 shadows. Braces
    // evaluate left to right, so the random fields are drawn in a fixed order. Alpha is 128 to
    // 255, so the colours are at least half opaque.
    for (int i = 0; i < 1000; ++i)
        out.push_back({i % 3, u(0, 900), u(0, 900), u(10, 120), u(10, 80), u(2, 12), static_cast<std::uint8_t>(rng()),
                       static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                       static_cast<std::uint8_t>(128 + rng() % 128)});
    return out;
}

void painter_shapes(benchmark::State& state) {
    const auto list = shapes();
    auto canvas = *paint::Pixmap::create(2000, 2000);
    paint::Icons icons;
    paint::MaskCache masks;
    for (auto _ : state) {
        paint::Painter p{{}, canvas, fonts(), icons, masks, 2};
        for (const Shape& s : list) {
            const paint::Color c{s.red, s.green, s.blue, s.alpha};
            if (s.kind == 0) p.fill_rrect({s.x, s.y, s.w, s.h}, s.r, c);
            if (s.kind == 1) p.fill_circle(s.x, s.y, s.h / 2, c);
            if (s.kind == 2) p.shadow({s.x, s.y, s.w, s.h}, s.r, 2, 8, {0, 0, 0, 60});
        }
        benchmark::DoNotOptimize(canvas.data().data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void cairo_rrect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius may not exceed half of the shorter side, or the corner arcs would overlap: a box
    // 10 wide with radius 12 gets 5.
    r = std::min({r, w / 2, h / 2});
    // Starts without a current point, so the first arc gets no line leading to it. y points down,
    // so the angles run clockwise from the top right corner; cairo_arc() joins each arc to the one
    // before with a straight edge, and closing the path draws the top side.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void cairo_shapes(benchmark::State& state) {
    const auto list = shapes();
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2000, 2000);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    for (auto _ : state) {
        for (const Shape& s : list) {
            if (s.kind == 2) {
                // The painter's shadow: four rounded rectangles growing by 1.
                cairo_set_source_rgba(cr, 0, 0, 0, 15 / 255.0);
                // The painter is asked for alpha 60, split here into four layers of 15. Layer i is
                // 2 lower and i larger on each side: for a box at (100, 100) of 50 × 40 with
                // radius 6, i = 4 gives (96, 98), 58 × 48 and radius 10.
                for (int i = 1; i <= 4; ++i) {
                    cairo_rrect(cr, s.x - i, s.y + 2 - i, s.w + 2 * i, s.h + 2 * i, s.r + i);
                    cairo_fill(cr);
                }
                continue;
            }
            cairo_set_source_rgba(cr, s.red / 255.0, s.green / 255.0, s.blue / 255.0, s.alpha / 255.0);
            if (s.kind == 0) cairo_rrect(cr, s.x, s.y, s.w, s.h, s.r);
            if (s.kind == 1) cairo_arc(cr, s.x, s.y, s.h / 2, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations() * 1000);
}

void clip_push_cached(benchmark::State& state) {
    auto canvas = *paint::Pixmap::create(3840, 2160);
    paint::Icons icons;
    paint::MaskCache masks;
    paint::Painter p{{}, canvas, fonts(), icons, masks, 2};
    // This first push makes the mask, so the timed pushes of the same rectangle find it in masks.
    // Each push needs its pop, or the clips would pile up over the iterations.
    p.push_clip({100, 100, 800, 600});
    p.pop_clip();
    for (auto _ : state) {
        p.push_clip({100, 100, 800, 600});
        p.pop_clip();
    }
}

}  // namespace

BENCHMARK(painter_text_first)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(painter_text_again)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(painter_text_images_first)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(painter_text_images_again)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(cairo_glyph_fill)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(cairo_show)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(shape_hit);
BENCHMARK(shape_miss)->Unit(benchmark::kMillisecond);
BENCHMARK(harfbuzz_shape)->Unit(benchmark::kMillisecond);
// A fixed count, because the setup outside the timing repeats with each iteration and would
// otherwise run as often as the library chooses.
BENCHMARK(system_search_uncovered)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(painter_shapes)->Unit(benchmark::kMillisecond);
BENCHMARK(cairo_shapes)->Unit(benchmark::kMillisecond);
BENCHMARK(clip_push_cached);
BENCHMARK_MAIN();

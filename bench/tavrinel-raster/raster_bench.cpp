// The rasteriser beside cairo's image backend and FreeType's grey
// rasteriser:
//  - a dense text page, about 3,500 glyphs of Liberation Serif and Carlito
//    at 10 to 14 pt on a Letter page at 96 and 300 dpi, each glyph filled
//    through its own transform from outlines read once in font units;
//  - 1,000 random polygons, circles and rounded rectangles filled and then
//    stroked (1 to 10 px, mitre joins) into a 2,000 × 2,000 pixmap.
// Every contestant composites black (or the shape's colour) into an RGBA
// page of its own; FreeType through its span callback.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <filesystem>
#include <map>
#include <type_traits>
#include <variant>
#include <vector>

#include "scenes.h"
#include "tavrinel-raster/pixmap.h"
#include "tavrinel-raster/stroke.h"

namespace {

namespace r = tavrinel_raster;
namespace fs = std::filesystem;
using r::geom::Transform;
using r::path::Path;
using raster_scenes::page_height_pt;
using raster_scenes::page_side;
using raster_scenes::page_width_pt;

// page() reads both faces of the text page from here, and needs both: text_page gives nothing when
// either one fails to parse.
const fs::path bundle = TAVRINEL_FONTS_BUILD_DIR;

// One glyph outline in font units, in the three forms the contestants take.
struct Outline {
    // Points into the scene's own map of outlines, so the scene has to outlive this.
    const Path* path = nullptr;
    // Made by cairo_copy_path in font units; the matrix in force when it is appended puts it on
    // the page.
    cairo_path_t* cairo = nullptr;
    std::vector<FT_Vector> ft_points;
    std::vector<char> ft_tags;
    // Index of the last point of each contour, as FT_Outline wants it: contours of 3 and 4 points
    // give 2 and 6.
    std::vector<short> ft_contours;
};

// The path's verbs as cairo's path (quadratics raised to cubics from cairo's
// own current point) and as FreeType's outline.
Outline convert(const Path& path, cairo_t* cr) {
    // Nothing is drawn here. The context is only a place to build a path, cleared first and copied
    // out at the end, so one context serves outline after outline.
    Outline out;
    out.path = &path;
    bool open = false;
    auto point = [&](float x, float y, char tag) {
        // FT_Vector holds integers, so coordinates are rounded to whole font units; a half such as
        // 10.5 goes away from zero, to 11.
        out.ft_points.push_back({std::lround(x), std::lround(y)});
        out.ft_tags.push_back(tag);
    };
    // FreeType closes contours by itself and needs only their last point. The flag keeps a Close
    // followed by a MoveTo from recording the same end twice. Each contour has to start with a
    // MoveTo, since nothing else sets the flag.
    auto end_contour = [&] {
        if (open && !out.ft_points.empty()) out.ft_contours.push_back(static_cast<short>(out.ft_points.size() - 1));
        open = false;
    };
    cairo_new_path(cr);
    for (const auto& v : path.verbs()) {
        std::visit(
            [&](const auto& verb) {
                using V = std::decay_t<decltype(verb)>;
                if constexpr (std::is_same_v<V, r::path::MoveTo>) {
                    end_contour();
                    cairo_move_to(cr, verb.x, verb.y);
                    point(verb.x, verb.y, FT_CURVE_TAG_ON);
                    open = true;
                } else if constexpr (std::is_same_v<V, r::path::LineTo>) {
                    cairo_line_to(cr, verb.x, verb.y);
                    point(verb.x, verb.y, FT_CURVE_TAG_ON);
                } else if constexpr (std::is_same_v<V, r::path::QuadTo>) {
                    // The start point must be read before cairo_curve_to moves it. Each cubic
                    // control lies two thirds of the way from an end point to the quadratic's
                    // control: from (0,0) by (30,60) to (60,0) gives (20,40) and (40,40).
                    double x0, y0;
                    cairo_get_current_point(cr, &x0, &y0);
                    const float cx = verb.x1, cy = verb.y1, x = verb.x, y = verb.y;
                    cairo_curve_to(cr, x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x),
                                   y + 2.0 / 3 * (cy - y), x, y);
                    // FreeType takes quadratics as they are, one conic control between two
                    // on-curve points, so only cairo's copy is raised to cubics.
                    point(cx, cy, FT_CURVE_TAG_CONIC);
                    point(x, y, FT_CURVE_TAG_ON);
                } else if constexpr (std::is_same_v<V, r::path::CubicTo>) {
                    cairo_curve_to(cr, verb.x1, verb.y1, verb.x2, verb.y2, verb.x, verb.y);
                    point(verb.x1, verb.y1, FT_CURVE_TAG_CUBIC);
                    point(verb.x2, verb.y2, FT_CURVE_TAG_CUBIC);
                    point(verb.x, verb.y, FT_CURVE_TAG_ON);
                } else {
                    cairo_close_path(cr);
                    end_contour();
                }
            },
            v);
    }
    // A path that ends without a Close still needs its last contour recorded.
    end_contour();
    out.cairo = cairo_copy_path(cr);
    return out;
}

// Points into Page::outlines, where map nodes keep their address as others are added or the map is
// moved.
struct PlacedGlyph {
    const Outline* outline;
    Transform transform[2];  // at 96 and at 300 dpi
};

// The members lean on one another: glyphs point into outlines, and outlines point at the paths
// inside scene. All three have to live and move together.
struct Page {
    raster_scenes::TextPage scene;
    std::map<std::pair<int, std::uint16_t>, Outline> outlines;
    std::vector<PlacedGlyph> glyphs;
};

// Built at the first call and shared by the three text benchmarks, which call it before their
// timed loops, so reading fonts and converting outlines is not measured.
const Page& page() {
    static const Page p = [] {
        Page pg{*raster_scenes::text_page(bundle), {}, {}};
        cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* cr = cairo_create(scratch);
        // Outlines come before glyphs, which take their addresses. The lookup by at() below finds
        // each key, as text_page places a glyph only after storing its outline under the same font
        // and glyph pair.
        for (const auto& [key, path] : pg.scene.outlines) pg.outlines.emplace(key, convert(path, cr));
        for (const auto& g : pg.scene.glyphs)
            pg.glyphs.push_back(
                {&pg.outlines.at({g.font, g.glyph}),
                 {raster_scenes::glyph_transform(pg.scene, g, 96), raster_scenes::glyph_transform(pg.scene, g, 300)}});
        cairo_destroy(cr);
        cairo_surface_destroy(scratch);
        return pg;
    }();
    return p;
}

// Any resolution but 96 gets the transform for 300, so a new benchmark argument needs a third
// transform in PlacedGlyph as well.
Transform glyph_transform(const PlacedGlyph& g, float dpi) {
    return g.transform[dpi == 96 ? 0 : 1];
}

void TextPage_Tavrinel(benchmark::State& state) {
    const float dpi = float(state.range(0));
    const Page& pg = page();
    // The page is not cleared between iterations, here or in the cairo and FreeType versions, so
    // each pass composites over the one before and all three do the same work.
    auto target = *r::pixmap::Pixmap::create(page_side(page_width_pt, dpi), page_side(page_height_pt, dpi));
    const r::scan::Paint black{{0, 0, 0, 255}, true};
    for (auto _ : state) {
        for (const PlacedGlyph& g : pg.glyphs)
            target.fill_path(*g.outline->path, black, r::scan::FillRule::NonZero, glyph_transform(g, dpi));
        benchmark::DoNotOptimize(target.data().data());
    }
    // Reported as glyphs per second, which makes the contestants comparable whatever their
    // iteration counts.
    state.SetItemsProcessed(state.iterations() * pg.glyphs.size());
    state.counters["glyphs"] = double(pg.glyphs.size());
    state.counters["faces"] = 2;
}

void TextPage_Cairo(benchmark::State& state) {
    const float dpi = float(state.range(0));
    const Page& pg = page();
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, page_side(page_width_pt, dpi), page_side(page_height_pt, dpi));
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    for (auto _ : state) {
        for (const PlacedGlyph& g : pg.glyphs) {
            const Transform t = glyph_transform(g, dpi);
            cairo_matrix_t m;
            // cairo takes xx, yx, xy, yy, so ky comes before kx.
            cairo_matrix_init(&m, t.sx, t.ky, t.kx, t.sy, t.tx, t.ty);
            // The matrix has to be set before the path is appended, because cairo transforms
            // points as they enter the current path.
            cairo_set_matrix(cr, &m);
            cairo_new_path(cr);
            cairo_append_path(cr, g.outline->cairo);
            cairo_fill(cr);
        }
        // Any drawing cairo still holds back is finished inside the timed iteration.
        cairo_surface_flush(s);
    }
    state.SetItemsProcessed(state.iterations() * pg.glyphs.size());
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

// Pixels of four bytes, rows from the top with no padding, so the width is also the stride in
// pixels.
struct SpanTarget {
    std::uint8_t* data;
    int width, height;
};

// Black composited through FreeType's coverage spans; its rows count up from the bottom.
void blend_spans(int y, int count, const FT_Span* spans, void* user) {
    auto* t = static_cast<SpanTarget*>(user);
    // On a page 1,056 rows high, FreeType's row 0 becomes 1,055 and its row 1,055 becomes 0. The
    // columns are not checked here: they rely on the clip box given to the renderer.
    const int row = t->height - 1 - y;
    if (row < 0 || row >= t->height) return;
    for (int i = 0; i < count; ++i) {
        std::uint8_t* p = t->data + (std::size_t(row) * t->width + spans[i].x) * 4;
        const std::uint32_t c = spans[i].coverage;
        for (int n = 0; n < spans[i].len; ++n, p += 4) {
            // Full coverage replaces the pixel. Otherwise black adds nothing to the colours, which
            // only fade: coverage 128 keeps 127/255 of what was there, while alpha also gains the
            // 128.
            if (c == 255) {
                p[0] = p[1] = p[2] = 0;
                p[3] = 255;
            } else {
                for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(r::pixmap::div255(p[k] * (255 - c)));
                p[3] = static_cast<std::uint8_t>(c + r::pixmap::div255(p[3] * (255 - c)));
            }
        }
    }
}

void TextPage_FreeType(benchmark::State& state) {
    const float dpi = float(state.range(0));
    const Page& pg = page();
    const int w = int(page_side(page_width_pt, dpi)), h = int(page_side(page_height_pt, dpi));
    std::vector<std::uint8_t> data(std::size_t(w) * h * 4, 0);
    SpanTarget target{data.data(), w, h};
    FT_Library library;
    FT_Init_FreeType(&library);
    // Kept across glyphs, so its storage is reused once it has grown to the largest outline.
    std::vector<FT_Vector> points;
    for (auto _ : state) {
        for (const PlacedGlyph& g : pg.glyphs) {
            const Outline& o = *g.outline;
            const Transform t = glyph_transform(g, dpi);
            // The glyph's own transform, into 26.6 with y up from the bottom of the page.
            points.resize(o.ft_points.size());
            for (std::size_t i = 0; i < points.size(); ++i) {
                const float x = float(o.ft_points[i].x), y = float(o.ft_points[i].y);
                // 26.6 fixed point counts 64ths of a pixel, so 10.5 becomes 672. The skew terms
                // are left out because the scene's glyph_transform sets them to zero.
                points[i].x = std::lround((t.sx * x + t.tx) * 64.0f);
                // The transform gives y down from the top; taking it from the height turns it up
                // again. At height 1,056, y = 100 becomes 956 pixels, or 61,184.
                points[i].y = std::lround((h - (t.sy * y + t.ty)) * 64.0f);
            }
            // The outline borrows points, tags and contours without copying them, so all three
            // must stay unchanged until the render call returns.
            FT_Outline outline{};
            outline.n_points = static_cast<short>(points.size());
            outline.n_contours = static_cast<short>(o.ft_contours.size());
            outline.points = points.data();
            outline.tags = const_cast<char*>(o.ft_tags.data());
            outline.contours = const_cast<short*>(o.ft_contours.data());
            FT_Raster_Params params{};
            params.source = &outline;
            // DIRECT sends coverage to the callback instead of a bitmap, and CLIP makes clip_box
            // count, in whole pixels. Without CLIP, spans could reach blend_spans with columns
            // outside the page.
            params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
            params.gray_spans = blend_spans;
            params.user = &target;
            params.clip_box = {0, 0, w, h};
            FT_Outline_Render(library, &outline, &params);
        }
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * pg.glyphs.size());
    FT_Done_FreeType(library);
}

// 1,000 shapes, each filled and then stroked.
struct Shape {
    // The same geometry twice, for the rasteriser and for cairo, with the colours and width both
    // use.
    Path path;
    cairo_path_t* cairo;
    r::scan::Color fill, line;
    float width;
};

// Built once, from a scene with a fixed seed, so both rasterisers and all three modes draw the
// same shapes in the same order.
const std::vector<Shape>& shapes() {
    static const std::vector<Shape> all = [] {
        cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* cr = cairo_create(scratch);
        std::vector<Shape> out;
        for (raster_scenes::Shape& s : raster_scenes::shapes()) {
            cairo_new_path(cr);
            for (const auto& v : s.path.verbs()) {
                std::visit(
                    [&](const auto& verb) {
                        using V = std::decay_t<decltype(verb)>;
                        // A verb of any other type is passed over without an error, so a scene
                        // that adds quadratics needs a branch here.
                        if constexpr (std::is_same_v<V, r::path::MoveTo>) cairo_move_to(cr, verb.x, verb.y);
                        if constexpr (std::is_same_v<V, r::path::LineTo>) cairo_line_to(cr, verb.x, verb.y);
                        if constexpr (std::is_same_v<V, r::path::CubicTo>)
                            cairo_curve_to(cr, verb.x1, verb.y1, verb.x2, verb.y2, verb.x, verb.y);
                        if constexpr (std::is_same_v<V, r::path::Close>) cairo_close_path(cr);
                    },
                    v);
            }
            // The path is moved out only now, after its verbs have been replayed into cairo.
            out.push_back({std::move(s.path), cairo_copy_path(cr), s.fill, s.line, s.width});
        }
        cairo_destroy(cr);
        cairo_surface_destroy(scratch);
        return out;
    }();
    return all;
}

// Argument: 0 fill and stroke, 1 fill only, 2 stroke only (to see where the time goes).
void Shapes_Tavrinel(benchmark::State& state) {
    const auto& all = shapes();
    auto target = *r::pixmap::Pixmap::create(2000, 2000);
    const auto parts = state.range(0);
    for (auto _ : state) {
        for (const Shape& s : all) {
            if (parts != 2) target.fill_path(s.path, {s.fill, true}, r::scan::FillRule::NonZero, {});
            if (parts != 1)
                target.stroke_path(s.path, {s.line, true},
                                   {s.width, 4, r::stroke::LineCap::Butt, r::stroke::LineJoin::Miter}, {});
        }
        benchmark::DoNotOptimize(target.data().data());
    }
    state.SetItemsProcessed(state.iterations() * all.size());
}

void Shapes_Cairo(benchmark::State& state) {
    const auto& all = shapes();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2000, 2000);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // Matches the 4 given to stroke_path; cairo's own default is 10. At 4, joins sharper than
    // about 29 degrees are bevelled. The cap stays at cairo's default, butt, as in the other
    // benchmark.
    cairo_set_miter_limit(cr, 4);
    const auto parts = state.range(0);
    for (auto _ : state) {
        for (const Shape& sh : all) {
            cairo_new_path(cr);
            cairo_append_path(cr, sh.cairo);
            if (parts != 2) {
                cairo_set_source_rgba(cr, sh.fill.r / 255.0, sh.fill.g / 255.0, sh.fill.b / 255.0, sh.fill.a / 255.0);
                // Keeps the path for the stroke that may follow; a plain fill would consume it.
                cairo_fill_preserve(cr);
            }
            if (parts != 1) {
                cairo_set_source_rgba(cr, sh.line.r / 255.0, sh.line.g / 255.0, sh.line.b / 255.0, sh.line.a / 255.0);
                cairo_set_line_width(cr, sh.width);
                cairo_stroke(cr);
            }
            // With fill only, the preserved path is still there and is dropped here.
            cairo_new_path(cr);
        }
        cairo_surface_flush(s);
    }
    state.SetItemsProcessed(state.iterations() * all.size());
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

}  // namespace

// For the Letter page these are 816 × 1,056 and 2,550 × 3,300 pixels.
BENCHMARK(TextPage_Tavrinel)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(TextPage_Cairo)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(TextPage_FreeType)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(Shapes_Tavrinel)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Shapes_Cairo)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

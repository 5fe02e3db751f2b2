// Generated pages drawn here and by cairo (tests/cairo_page.py), which
// builds the geometry itself from the page's lengths: glyph outlines from
// fontTools, pictures box-reduced and area-averaged by PIL, drawings
// through an A8 mask of their visible polygon. Each pixel is held to the
// rasteriser's peer bounds (tavrinel-raster/tests/bounds.h), counted over
// the boundaries of what was drawn:
//  - a rule whose edges all fall on whole pixels has no boundary: exact;
//  - glyph outlines, ellipses and their strokes are curves that cairo
//    flattens itself, so their boundaries carry the curve allowance;
//  - strokes count the edges of the stroke's convex pieces;
//  - picture pixels are within 4 levels (bilinear weights in 1/128 against
//    1/256, and PIL's box filter rounding); the pixels a picture's own border
//    touches are not compared, since cairo paints only the pixels whose
//    centres the reduced picture covers and this library every pixel it
//    spans, and a magnified one fades out beyond its box in cairo (the peer
//    comparison of pixmap drawing leaves them out too). A crop polygon's
//    edges inside the picture are compared like any edge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "../../tavrinel-raster/tests/bounds.h"
#include "command.h"
#include "tavrinel-layout/shape.h"
#include "tavrinel-raster/png.h"
#include "tavrinel-raster/stroke.h"
#include "tavrinel-render/raster.h"
#include "testing/font_bundle.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

namespace doc = tavrinel_layout::document;
using tavrinel_raster::path::PathBuilder;
using tavrinel_raster::path::Point;
using tavrinel_raster::pixmap::Pixmap;
using Lines = std::vector<std::vector<Point>>;

using render_test::run;

// A smooth picture, so that where the two samplers and PIL's box filter
// land a little apart the colours still agree within the picture allowance:
// triangle waves of 3 levels per pixel across and 2 down, so a turned or
// mirrored picture still shows.
tavrinel_text_model::Media gradient_png(std::uint32_t w, std::uint32_t h, int seed) {
    // Rises from 40 to 220 and falls back over 360 / slope pixels, so there is no jump at the
    // turn. At slope 3, pixel 70 gives v = 210, hence 40 + 150 = 190.
    auto wave = [](std::uint32_t at, std::uint32_t slope) {
        const std::uint32_t v = at * slope % 360;
        return static_cast<std::uint8_t>(40 + (v < 180 ? v : 360 - v));
    };
    std::vector<std::uint8_t> px;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            px.push_back(wave(x, 3));
            px.push_back(wave(y, 2));
            // Blue is constant within a picture and tells neighbours apart: seeds 0 to 3 give 20,
            // 80, 140 and 200. A seed above 3 would wrap round in the byte.
            px.push_back(static_cast<std::uint8_t>(seed * 60 + 20));
            px.push_back(255);
        }
    return {"image/png", tavrinel_raster::png::encode(*Pixmap::from_vec(px, w, h))};
}

// What cairo_page.py draws and the bounds it is held to.
struct Scene {
    float dpi;
    std::uint32_t width, height;
    doc::Page page;
    std::string description;
    // Polygons in device pixels, sorted by how their edges are judged: straight edges, edges of
    // flattened curves, and edges whose pixels are excused altogether. A pixel touched by none of
    // these, nor by a picture, must match exactly.
    Lines compared, curved, uncompared;
    std::vector<std::array<float, 4>> pictures;  // device boxes with the picture allowance
    std::vector<std::array<float, 6>> rings;     // boxes whose border ± the fade (5th, 6th) is not compared

    // An inch is 914400 EMU. At the four resolutions used, a pixel is a whole number of EMU (12700
    // at 72 dpi, 3048 at 300), so whole pixel positions survive the way through emu() and back
    // unchanged. The exact comparison of aligned rules rests on that.
    float px(doc::Length l) const { return static_cast<float>(l.emu) * dpi / 914400.0f; }
    doc::Length emu(double pixels) const { return {std::llround(pixels * 914400.0 / dpi)}; }
};

std::vector<Point> rect_line(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Flattens far finer than a pixel, so the polygon stands in for the curve when its boundary pixels
// are found. The points are moved out of the temporary result.
void add_flattened(const tavrinel_raster::path::Path& path, Lines& to) {
    for (auto& line : path.flatten(0.02f)) to.push_back(std::move(line.points));
}

// Each convex piece is added as its own polygon, so edges where pieces meet inside the stroke also
// get an allowance.
void add_stroke(const tavrinel_raster::path::Path& path, float width, Lines& to) {
    for (auto& piece : tavrinel_raster::stroke::stroke_polygons(
             path, {width, 4.0f, tavrinel_raster::stroke::LineCap::Butt, tavrinel_raster::stroke::LineJoin::Miter}, 1))
        to.push_back(std::move(piece));
}

// Sends the glyph's outline into a builder in device space.
class DevicePen final : public tavrinel_font::glyf::Pen {
  public:
    // `x` and `y` are the glyph's origin in device pixels and `scale` is pixels per font unit.
    DevicePen(float scale, float x, float y) : s_(scale), x_(x), y_(y) {}
    void move_to(float x, float y) override { b.move_to(X(x), Y(y)); }
    void line_to(float x, float y) override { b.line_to(X(x), Y(y)); }
    void quad_to(float cx, float cy, float x, float y) override { b.quad_to(X(cx), Y(cy), X(x), Y(y)); }
    void cubic_to(float ax, float ay, float cx, float cy, float x, float y) override {
        b.cubic_to(X(ax), Y(ay), X(cx), Y(cy), X(x), Y(y));
    }
    void close() override { b.close(); }
    // Public because the caller takes the finished path out of it once the face has sent the
    // outline.
    PathBuilder b;

  private:
    float X(float x) const { return x_ + x * s_; }
    // Font units grow upward and device rows downward, hence the minus: with a scale of 0.01 and
    // the baseline at 50, a point at height 700 lands on 43.
    float Y(float y) const { return y_ - y * s_; }
    float s_, x_, y_;
};

struct Sample {
    const char* text;
    // Used as an index into both the store's faces and the bundle's list of file names, so the two
    // have to be in the same order for cairo to open the face that was shaped here.
    tavrinel_layout::font::FontId font;
    const char* lang;
    bool rtl;
};

// Scripts of the bundle faces; the Latin face has no ideographs, so the
// last text carries glyph 0.
const Sample SAMPLES[] = {
    {"Typography: AVATAR, Wax, ffi 0123", 23, "en", false},
    {"Съешь же ещё этих мягких булок", 19, "ru", false},
    {"Ξεσκεπάζω την ψυχοφθόρα βδελυγμία", 23, "el", false},
    {"\xd8\xa7\xd9\x84\xd8\xae\xd8\xb7 \xd8\xa7\xd9\x84\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a", 25, "ar", true},
    {"汉字排版测试，中文。", 29, "zh", false},
    {"Bold italic Qjgy", 21, "en", false},
    {"Mono 漢 {x}", 15, "en", false},
};

// Each item method does three things that must stay in step: it adds the item to the page, writes
// a line describing it for the script, and records the boundaries where pixels may differ. The
// line is built from the rounded lengths stored in the item, so both sides draw the same numbers.
class Generator {
  public:
    Generator(Scene& s, std::mt19937& rng, const std::filesystem::path& dir, tavrinel_render::raster::MediaTable& media)
        : s_(s), rng_(rng), dir_(dir), media_(media) {}

    // All choices draw from the one generator, so adding or dropping a draw changes everything
    // later on the page. The standard leaves the distributions' method to the library, so a seed
    // may give another page elsewhere; the comparison holds either way, since both sides get the
    // same lengths.
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    doc::Color color() { return static_cast<doc::Color>(rng_() & 0xFFFFFF); }

    void rect(double x, double y, double w, double h) {
        doc::Rect r{s_.emu(x), s_.emu(y), s_.emu(w), s_.emu(h), color()};
        s_.page.items.push_back(r);
        s_.description += "rect " + lengths({r.x, r.y, r.width, r.height}) + " " + std::to_string(r.color) + "\n";
        float fx = s_.px(r.x), fy = s_.px(r.y), fw = s_.px(r.width), fh = s_.px(r.height);
        // A side under one pixel is drawn one pixel wide at the nearest whole position: y = 10.6
        // with height 0.3 becomes row 11 to 12. Such a rule can count as aligned and is then
        // compared exactly.
        if (fw < 1) fx = std::round(fx), fw = 1;
        if (fh < 1) fy = std::round(fy), fh = 1;
        const float right = fx + fw, bottom = fy + fh;
        const bool aligned =
            fx == std::floor(fx) && fy == std::floor(fy) && right == std::floor(right) && bottom == std::floor(bottom);
        if (!aligned) s_.compared.push_back(rect_line(fx, fy, right, bottom));
    }

    void ellipse(double x, double y, double w, double h, bool fill, std::optional<double> outline) {
        doc::Ellipse e;
        e.x = s_.emu(x), e.y = s_.emu(y), e.width = s_.emu(w), e.height = s_.emu(h);
        if (fill) e.fill = color();
        if (outline) e.outline = doc::Outline{s_.emu(*outline), color()};
        s_.page.items.push_back(e);
        s_.description +=
            "ellipse " + lengths({e.x, e.y, e.width, e.height}) + " " + (e.fill ? std::to_string(*e.fill) : "-") + " " +
            (e.outline ? std::to_string(e.outline->width.emu) + " " + std::to_string(e.outline->color) : "- -") + "\n";
        // Unlike a rectangle, a thin ellipse is widened to one pixel without its position being
        // rounded, so it keeps its boundary. The outline, too, is at least one pixel wide here.
        const float fx = s_.px(e.x), fy = s_.px(e.y);
        const float fw = std::max(s_.px(e.width), 1.0f), fh = std::max(s_.px(e.height), 1.0f);
        PathBuilder b;
        b.push_oval({fx, fy, fx + fw, fy + fh});
        const auto path = *std::move(b).finish();
        if (fill) add_flattened(path, s_.curved);
        if (outline) add_stroke(path, std::max(s_.px(e.outline->width), 1.0f), s_.curved);
    }

    // `x` and `baseline` are in pixels but `points` is a type size, which is why the caller scales
    // it by 72 / dpi.
    void glyphs(const Sample& sample, double x, double baseline, double points) {
        const auto& store = layout_test::store();
        const auto& face = store.faces[sample.font];
        const std::string text = sample.text;
        const doc::Length size{std::llround(points * 12700)};
        const auto shaped = tavrinel_layout::shape::shape_segment_with_options(face, sample.font, text, 0, text.size(),
                                                                               size, {sample.lang, sample.rtl, true});
        doc::Glyphs run{{},   std::make_shared<const std::string>(text), size, s_.emu(baseline), sample.font, color(),
                        false};
        s_.description += "glyphs " +
                          (std::filesystem::path(TAVRINEL_FONTS_BUILD_DIR) /
                           std::string(tavrinel_layout::font::BUNDLE_FONTS[sample.font]))
                              .string() +
                          " " + std::to_string(size.emu) + " " + std::to_string(run.baseline.emu) + " " +
                          std::to_string(run.color);
        // The pen moves by whole EMU and only the finished position is turned into pixels, so
        // rounding does not build up along the line. A glyph's offset shifts that glyph alone and
        // leaves the pen where it was.
        std::int64_t pen = s_.emu(x).emu;
        const float scale = s_.px(size) / static_cast<float>(face.units_per_em);
        for (const auto& g : shaped) {
            // Shaping measures offsets upward and the page downward, so the vertical one changes
            // sign.
            doc::PageGlyph pg{{g.cluster, g.cluster + 1}, {pen + g.x_offset.emu}, {-g.y_offset.emu}, g.glyph};
            pen += g.advance.emu;
            run.glyphs.push_back(pg);
            s_.description +=
                " " + std::to_string(pg.glyph) + "," + std::to_string(pg.x.emu) + "," + std::to_string(pg.dy.emu);
            // Glyph 0 stays in the run and in the description but gets no boundary, so neither
            // side may paint anything for it.
            if (pg.glyph == 0) continue;
            DevicePen device(scale, s_.px(pg.x), s_.px(doc::Length{run.baseline.emu + pg.dy.emu}));
            // A space has an outline without points, and there is no path to take from an empty
            // builder.
            if (face.face.outline(pg.glyph, device) && !device.b.empty())
                add_flattened(*std::move(device.b).finish(), s_.curved);
        }
        s_.description += "\n";
        s_.page.items.push_back(std::move(run));
    }

    std::string picture(std::uint32_t w, std::uint32_t h) {
        // The table is shared by all pages, so its size gives a number not yet used and later
        // pages do not overwrite the files of earlier ones.
        const std::string name = "p" + std::to_string(media_.size()) + ".png";
        auto png = gradient_png(w, h, static_cast<int>(media_.size() % 4));
        // The file is written before the bytes are moved into the table; the other way round it
        // would come out empty. Both drawings thus decode the same PNG.
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data.data()), static_cast<std::streamsize>(png.data.size()));
        media_.emplace(name, std::move(png));
        return name;
    }

    void image(double x, double y, double w, double h, std::uint32_t pw, std::uint32_t ph) {
        doc::Image im{picture(pw, ph), s_.emu(x), s_.emu(y), s_.emu(w), s_.emu(h)};
        s_.description +=
            "image " + (dir_ / im.media).string() + " " + lengths({im.x, im.y, im.width, im.height}) + "\n";
        const float x0 = s_.px(im.x), y0 = s_.px(im.y), x1 = x0 + s_.px(im.width), y1 = y0 + s_.px(im.height);
        // The border is not compared; a magnified picture also fades out over
        // half a source pixel beyond its box in cairo and stops at it here.
        const float wx = std::fabs(x1 - x0), hy = std::fabs(y1 - y0);
        // Half a source pixel in device pixels, where the source is the picture after any
        // reduction. A picture 6 wide in a box of 60 gives 0.5 * 60 / 6 = 5 pixels; one 150 wide
        // in the same box is reduced to 60 and gives 0.5.
        const float rx = 0.5f * wx / std::min<float>(std::ceil(wx), pw),
                    ry = 0.5f * hy / std::min<float>(std::ceil(hy), ph);
        s_.rings.push_back({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), rx, ry});
        s_.pictures.push_back({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
        s_.page.items.push_back(std::move(im));
    }

    // The unit square as a w × h box turned by `angle` about its top-left
    // corner at (x, y); the clip rectangle given apart.
    doc::Drawing placed(double x, double y, double w, double h, double angle, std::array<double, 4> clip) {
        doc::Drawing d;
        const double co = std::cos(angle), si = std::sin(angle);
        // The first pair is where the unit square's horizontal side goes, the second its vertical
        // side, the last its top-left corner. At angle 0 this is (w, 0, 0, h, x, y); a quarter
        // turn sends the width down the page and the height to the left.
        d.transform = {s_.emu(w * co), s_.emu(w * si), s_.emu(-h * si), s_.emu(h * co), s_.emu(x), s_.emu(y)};
        d.clip = {s_.emu(clip[0]), s_.emu(clip[1]), s_.emu(clip[2]), s_.emu(clip[3])};
        return d;
    }

    std::string geometry(const doc::Drawing& d) const {
        const auto& t = d.transform;
        return lengths({t.a, t.b, t.c, t.d, t.e, t.f, d.clip.x, d.clip.y, d.clip.width, d.clip.height});
    }

    // Uses the renderer's own clipping, but only to find where differences are allowed. If it cut
    // in the wrong place, cairo's polygon would differ and the pixels outside the allowance would
    // show it.
    std::vector<Point> visible(const doc::Drawing& d, std::vector<Point> polygon) const {
        return tavrinel_render::raster::clip_polygon(std::move(polygon), s_.px(d.clip.x), s_.px(d.clip.y),
                                                     s_.px(d.clip.width), s_.px(d.clip.height));
    }

    // Maps a point of the unit square, u across and v down, to device pixels. Each length is
    // converted before the multiplication.
    Point T(const doc::Drawing& d, float u, float v) const {
        const auto& t = d.transform;
        return {s_.px(t.a) * u + s_.px(t.c) * v + s_.px(t.e), s_.px(t.b) * u + s_.px(t.d) * v + s_.px(t.f)};
    }

    void picture_drawing(doc::Drawing d, std::array<std::int32_t, 4> crop, std::uint32_t pw, std::uint32_t ph) {
        doc::Picture pic{picture(pw, ph), crop, false};
        s_.description += "picture " + geometry(d) + " " + std::to_string(crop[0]) + " " + std::to_string(crop[1]) +
                          " " + std::to_string(crop[2]) + " " + std::to_string(crop[3]) + " " +
                          (dir_ / pic.media).string() + "\n";
        // The transform places the whole picture, and the crop picks the part of the unit square
        // that shows: 25000 from the left and 10000 from the right leave u from 0.25 to 0.9.
        const float l = crop[0] / 100000.0f, t = crop[1] / 100000.0f, r = crop[2] / 100000.0f, b = crop[3] / 100000.0f;
        const auto polygon = visible(d, {T(d, l, t), T(d, 1 - r, t), T(d, 1 - r, 1 - b), T(d, l, 1 - b)});
        if (polygon.size() >= 3) s_.compared.push_back(polygon);
        // The border of the whole picture is excused, not that of the crop. With no crop the two
        // coincide and the edge is skipped; with one, the cut edges lie inside the picture and
        // remain compared.
        s_.uncompared.push_back({T(d, 0, 0), T(d, 1, 0), T(d, 1, 1), T(d, 0, 1)});
        // The box starts inside out so that the first point sets all four sides. With no points it
        // would stay that way, hence the check before it is stored.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const Point& p : polygon)
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        if (!polygon.empty()) s_.pictures.push_back({x0, y0, x1, y1});
        d.kind = std::move(pic);
        s_.page.items.push_back(std::move(d));
    }

    void shape_drawing(doc::Drawing d, bool ellipse, bool fill, std::optional<double> outline) {
        doc::Shape shape;
        shape.ellipse = ellipse;
        if (fill) shape.fill = color();
        if (outline) shape.outline = doc::Outline{s_.emu(*outline), color()};
        s_.description +=
            "shape " + geometry(d) + " " + (shape.fill ? std::to_string(*shape.fill) : "-") + " " +
            (shape.outline ? std::to_string(shape.outline->width.emu) + " " + std::to_string(shape.outline->color)
                           : "- -") +
            " " + (ellipse ? "1" : "0") + "\n";
        const float cx = s_.px(d.clip.x), cy = s_.px(d.clip.y), cw = s_.px(d.clip.width), ch = s_.px(d.clip.height);
        // The clip's own edges are recorded as well, since a fill or stroke that runs past them
        // ends there instead of at its own outline.
        const auto polygon = visible(d, rect_line(cx, cy, cx + cw, cy + ch));
        if (polygon.size() >= 3) s_.compared.push_back(polygon);
        PathBuilder b;
        if (ellipse) {
            // The usual four-cubic circle in a unit square: half of 0.5522848 on either side of
            // the middle gives 0.7761424 and 0.2238576. Transforming the control points transforms
            // the curve, so turned and stretched ellipses need no other treatment.
            constexpr float K1 = 0.7761424f, K0 = 0.2238576f;
            const Point start = T(d, 1, 0.5f);
            b.move_to(start.x, start.y);
            const Point arcs[4][3] = {{T(d, 1, K1), T(d, K1, 1), T(d, 0.5f, 1)},
                                      {T(d, K0, 1), T(d, 0, K1), T(d, 0, 0.5f)},
                                      {T(d, 0, K0), T(d, K0, 0), T(d, 0.5f, 0)},
                                      {T(d, K1, 0), T(d, 1, K0), T(d, 1, 0.5f)}};
            for (const auto& a : arcs) b.cubic_to(a[0].x, a[0].y, a[1].x, a[1].y, a[2].x, a[2].y);
        } else {
            // The builder is empty only for the first corner, which starts the contour; the other
            // three add lines to it.
            for (const Point& p : {T(d, 0, 0), T(d, 1, 0), T(d, 1, 1), T(d, 0, 1)})
                b.empty() ? b.move_to(p.x, p.y) : b.line_to(p.x, p.y);
        }
        b.close();
        const auto path = *std::move(b).finish();
        Lines& to = ellipse ? s_.curved : s_.compared;
        if (fill) add_flattened(path, to);
        // No minimum of one pixel here, unlike ellipse(): a drawing's outline of 0.2 pixels keeps
        // that width, and its boundary has to follow the thin stroke.
        if (outline) add_stroke(path, s_.px(shape.outline->width), to);
        d.kind = shape;
        s_.page.items.push_back(std::move(d));
    }

  private:
    static std::string lengths(std::initializer_list<doc::Length> ls) {
        std::string out;
        for (const auto& l : ls) out += (out.empty() ? "" : " ") + std::to_string(l.emu);
        return out;
    }

    // The scene and the media table belong to the caller and are filled through these references,
    // so both must outlive the generator.
    Scene& s_;
    std::mt19937& rng_;
    std::filesystem::path dir_;
    tavrinel_render::raster::MediaTable& media_;
};

// One page with every item kind at random places, sizes and angles.
Scene generate(unsigned seed, float dpi, const std::filesystem::path& dir, tavrinel_render::raster::MediaTable& media) {
    // The size is in pixels and the same at each resolution, so a page at 300 dpi is smaller on
    // paper but has as many pixels to compare.
    Scene s{dpi, 240, 180, {}, {}, {}, {}, {}, {}, {}};
    s.page.width = s.emu(s.width), s.page.height = s.emu(s.height);
    s.description = "page " + std::to_string(s.width) + " " + std::to_string(s.height) + " " +
                    std::to_string(static_cast<double>(dpi)) + "\n";
    std::mt19937 rng(seed);
    Generator g(s, rng, dir, media);
    // Pixel-aligned rules and boxes, a thin rule snapped to a pixel, and
    // boxes at fractional places.
    for (int i = 0; i < 3; ++i) g.rect(g.pick(0, 200), g.pick(0, 160), g.pick(1, 60), g.pick(1, 6));
    g.rect(g.pick(0, 150), 10.6, g.pick(20, 80), 0.3);
    // The width of 0.4 is snapped to a whole column, while the ends at fractional heights stay and
    // are compared as edges.
    g.rect(g.uniform(0, 150) + 0.25, 30.4, 0.4, g.uniform(5, 30));
    for (int i = 0; i < 2; ++i) g.rect(g.uniform(0, 200), g.uniform(0, 160), g.uniform(1, 50), g.uniform(1, 20));
    g.ellipse(g.uniform(0, 180), g.uniform(0, 120), g.uniform(10, 60), g.uniform(10, 60), true, std::nullopt);
    g.ellipse(g.uniform(0, 180), g.uniform(0, 120), g.uniform(10, 60), g.uniform(10, 60), g.pick(0, 1) == 1,
              g.uniform(0.2, 3));
    g.ellipse(g.uniform(0, 200), g.uniform(0, 150), 0.4, g.uniform(3, 20), true, std::nullopt);
    g.image(g.pick(0, 160), g.pick(0, 120), g.pick(10, 60), g.pick(10, 50), g.pick(8, 80), g.pick(8, 60));
    // 150 × 100 pixels into a box of at most 60 × 50, so this picture is always reduced. The next
    // one, 6 × 5 pixels in a box of at least 10 × 10, is always magnified.
    g.image(g.uniform(0, 160), g.uniform(0, 120), g.uniform(10, 60), g.uniform(10, 50), 150, 100);
    g.image(g.uniform(0, 160), g.uniform(0, 120), g.uniform(10, 60), g.uniform(10, 50), 6, 5);
    for (int i = 0; i < 2; ++i) {
        const double w = g.uniform(20, 80), h = g.uniform(15, 60), x = g.uniform(20, 180), y = g.uniform(20, 140);
        // Position and size are independent of the drawing, so the clip may cut it or miss it
        // entirely; the polygon then has too few points and is not recorded.
        const std::array<double, 4> clip{g.uniform(0, 100), g.uniform(0, 80), g.uniform(60, 200), g.uniform(50, 150)};
        // Left, top, right, bottom. The largest pair of opposite crops is 40000 + 40000, so at
        // least a fifth of the picture remains. All three rows are drawn before one is picked, so
        // the choice does not alter how many numbers are used.
        const std::array<std::int32_t, 4> crops[] = {{0, 0, 0, 0},
                                                     {g.pick(5000, 30000), g.pick(5000, 30000), 0, g.pick(5000, 30000)},
                                                     {g.pick(5000, 40000), 0, g.pick(5000, 40000), 0}};
        g.picture_drawing(g.placed(x, y, w, h, g.uniform(-3.2, 3.2), clip), crops[g.pick(0, 2)],
                          static_cast<std::uint32_t>(g.pick(20, 160)), static_cast<std::uint32_t>(g.pick(20, 120)));
    }
    for (int i = 0; i < 3; ++i) {
        const double w = g.uniform(10, 90), h = g.uniform(10, 70), x = g.uniform(10, 200), y = g.uniform(10, 160);
        const std::array<double, 4> clip{g.uniform(0, 120), g.uniform(0, 90), g.uniform(50, 220), g.uniform(40, 170)};
        const bool fill = g.pick(0, 2) > 0;
        // A shape without a fill always gets an outline, so it has something to draw.
        const std::optional<double> outline = (!fill || g.pick(0, 1)) ? std::optional(g.uniform(0.2, 4)) : std::nullopt;
        g.shape_drawing(g.placed(x, y, w, h, g.uniform(-3.2, 3.2), clip), g.pick(0, 1) == 1, fill, outline);
    }
    for (int line = 0; line < 5; ++line) {
        const Sample& sample = SAMPLES[g.pick(0, std::size(SAMPLES) - 1)];
        // Multiplying by 72 / dpi makes the type 6 to 22 pixels high at any resolution: 22 becomes
        // 5.28 points at 300 dpi. The lowest baseline is 20 + 4 * 34 + 8 = 164, still on the page
        // of 180.
        g.glyphs(sample, g.uniform(-5, 60), 20 + line * 34 + g.uniform(0, 8), g.uniform(6, 22) * 72 / dpi);
    }
    return s;
}

// Gives the largest channel difference allowed for each pixel, row by row. Allowances add up where
// items overlap, as each may bring its own error, and 255 amounts to no comparison.
std::vector<int> allowed(const Scene& s) {
    const int w = static_cast<int>(s.width), h = static_cast<int>(s.height);
    std::vector<int> bound = raster_test::peers::bounds(s.compared, w, h, 17, 2, 0);
    std::vector<std::vector<bool>> curves;
    // Marks each edge of these polygons as part of a curve; the list needs one flag per point, in
    // the same order as the lines.
    for (const auto& line : s.curved) curves.emplace_back(line.size(), true);
    const auto curved = raster_test::peers::bounds(s.curved, w, h, 17, 2, 0, &curves);
    const auto skipped = raster_test::peers::bounds(s.uncompared, w, h, 255, 255, 0);
    for (std::size_t i = 0; i < bound.size(); ++i) bound[i] = std::min(255, bound[i] + curved[i] + skipped[i]);
    for (const auto& r : s.rings) {
        // The skipped ring reaches past the box by the fade and a pixel, and a little way inside
        // it. For a box from 20 to 80 with a fade of 5, columns 14 to 21 and 78 to 85 are skipped
        // and 22 to 77 are compared.
        const float ox0 = r[0] - r[4] - 1, oy0 = r[1] - r[5] - 1, ox1 = r[2] + r[4] + 1, oy1 = r[3] + r[5] + 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool outer = x + 1 > ox0 && x < ox1 && y + 1 > oy0 && y < oy1;
                const bool inner = x > r[0] + 1 && x + 1 < r[2] - 1 && y > r[1] + 1 && y + 1 < r[3] - 1;
                // Set, not added, because the ring replaces whatever the edges allowed there.
                if (outer && !inner) bound[static_cast<std::size_t>(y) * w + x] = 255;
            }
    }
    for (const auto& box : s.pictures) {
        // One pixel wider than the box and then held to the page. A box wholly off the page leaves
        // the first index past the last, and the loops do not run.
        const int x0 = std::max(0, static_cast<int>(std::floor(box[0])) - 1);
        const int y0 = std::max(0, static_cast<int>(std::floor(box[1])) - 1);
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil(box[2])) + 1);
        const int y1 = std::min(h - 1, static_cast<int>(std::ceil(box[3])) + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) bound[static_cast<std::size_t>(y) * w + x] += 4;
    }
    return bound;
}

TEST(DrawPageCairo, GeneratedPagesAgreeWithCairo) {
    REQUIRE_BUNDLE();
    std::string ignored;
    TAVRINEL_REQUIRE_REFERENCE(run("/usr/bin/python3 -c 'import cairo, fontTools, PIL'", ignored) == 0,
                               "python3-cairo, python3-fonttools, python3-pil");
    tavrinel_testing::TempDir dir("render-cairo");
    tavrinel_render::raster::MediaTable media;
    std::vector<Scene> scenes;
    const float dpis[] = {72, 96, 150, 300};
    // Eight pages, two at each resolution: seeds 1 to 4 take 96, 150, 300 and 72 dpi, and 5 to 8
    // repeat them.
    for (unsigned seed = 1; seed <= 8; ++seed) scenes.push_back(generate(seed, dpis[seed % 4], dir.path(), media));

    std::string all;
    for (const auto& s : scenes) all += s.description;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the script reads it.
    std::ofstream(dir / "pages.txt") << all;
    std::string output;
    const std::string script = std::string(TAVRINEL_SOURCE_DIR) + "/kernel/tavrinel-render/tests/cairo_page.py";
    ASSERT_EQ(
        run("/usr/bin/python3 " + script + " " + (dir / "pages.txt").string() + " " + (dir / "cairo.rgba").string(),
            output),
        0)
        << output;
    // The script writes the pages one after another without separators, in the order of the
    // description. Each takes 240 * 180 * 4 = 172800 bytes, and `offset` steps through them.
    std::ifstream in(dir / "cairo.rgba", std::ios::binary);
    const std::vector<std::uint8_t> theirs{std::istreambuf_iterator<char>(in), {}};

    // One document cache over every page, as an open document renders them.
    tavrinel_render::raster::GlyphCache cache;
    std::ofstream kept(dir / "ours.rgba", std::ios::binary);
    std::size_t offset = 0;
    for (std::size_t k = 0; k < scenes.size(); ++k) {
        const Scene& s = scenes[k];
        Pixmap ours = *Pixmap::create(s.width, s.height);
        tavrinel_render::raster::draw_page(layout_test::store(), media, 0, s.page, s.dpi, cache, ours.as_mut());
        const std::size_t bytes = std::size_t{s.width} * s.height * 4;
        // Written before the comparison, so a page that differs is in the file too.
        kept.write(reinterpret_cast<const char*>(ours.data().data()), static_cast<std::streamsize>(bytes));
        // Output that stops early would otherwise be read past its end in the loop below.
        ASSERT_GE(theirs.size(), offset + bytes) << "page " << k;
        const auto bound = allowed(s);
        int reported = 0;
        for (std::uint32_t y = 0; y < s.height; ++y)
            for (std::uint32_t x = 0; x < s.width; ++x) {
                const std::size_t i = std::size_t{y} * s.width + x;
                for (int c = 0; c < 4; ++c) {
                    const int a = ours.data()[4 * i + c], b = theirs[offset + 4 * i + c];
                    // The count rises only when a pixel is out of bounds, as && stops before it
                    // otherwise. At most eight channels are reported per page, and the first one
                    // already fails the test.
                    if (std::abs(a - b) > bound[i] && reported++ < 8)
                        ADD_FAILURE() << "page " << k << " (" << s.dpi << " dpi) pixel " << x << "," << y << " channel "
                                      << c << ": ours " << a << ", cairo " << b << ", allowed " << bound[i];
                }
            }
        offset += bytes;
    }
    // Closing flushes the last page, which has to be on disk before the directory is copied.
    kept.close();
    // Mismatched pixels do not stop the test, so the inputs and both drawings can still be kept
    // for viewing. A failed assertion above returns early and skips the copy.
    if (const char* keep = std::getenv("TAVRINEL_KEEP_CAIRO"))
        std::filesystem::copy(
            dir.path(), keep,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

}  // namespace TAVRINEL_FILE_LOCAL

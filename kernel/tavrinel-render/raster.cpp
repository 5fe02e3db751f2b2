/*
 * Paints laid-out pages, whole or one band of rows at a time, into a pixel target at a given dpi.
 * draw_page and draw_band both end in paint_rows, which whitens the target, lays down background
 * and backdrop, and then visits the items with a Painter whose call operators each draw one kind.
 * Glyph outlines, glyph extents, glyph images and scaled pictures come from the caller's
 * GlyphCache and outlast a call, so bands and later renders reuse them. Transformed drawings are
 * first cut to their clip rectangle as a polygon and then painted through a mask of it.
 */
#include "tavrinel-render/raster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "tavrinel-raster/stroke.h"
#include "tavrinel-render/placeholder.h"

namespace tavrinel_render::raster {

namespace {

namespace doc = tavrinel_layout::document;
using tavrinel_raster::geom::Rect;
using tavrinel_raster::geom::Transform;
using tavrinel_raster::path::PathBuilder;
using tavrinel_raster::path::Point;
using tavrinel_raster::pixmap::Mask;
using tavrinel_raster::pixmap::PixmapMut;
using tavrinel_raster::scan::FillRule;
using tavrinel_raster::scan::Paint;

// Pixels a glyph's coverage may reach past its control points' rows: the
// scan converter's and the glyph images' rounding.
constexpr float GLYPH_SLACK = 2.0f;

// The unit-square points of the ellipse's cubics: 0.5 ± half the circle constant.
constexpr float K1 = 0.7761424f, K0 = 0.2238576f;

// Unpacks 0xRRGGBB into opaque bytes: 0x8C5000 gives red 140, green 80, blue 0 and alpha 255.
Paint paint(doc::Color c) {
    return Paint{
        {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c), 255},
        true};
}

tavrinel_raster::stroke::Stroke stroke_of(float width) {
    return {width, 4.0f, tavrinel_raster::stroke::LineCap::Butt, tavrinel_raster::stroke::LineJoin::Miter};
}

// The visitor for page items, made anew for each paint_rows call. It holds references to the
// store, the media table and the cache, so it must not outlive that call.
struct Painter {
    const tavrinel_layout::font::FontStore& store;
    const MediaTable& media;
    std::uint64_t generation;
    float dpi;
    GlyphCache& cache;
    PixmapMut target;
    MaskExtent masks;
    std::optional<tavrinel_raster::glyph_images::Front> front;
    // Only a band of the page is drawn: glyphs wholly outside it are passed by.
    bool banded = false;

    // An inch is 914400 EMU, so at 96 dpi a length of 914400 becomes 96 pixels.
    float px(doc::Length l) const { return static_cast<float>(l.emu) * dpi / 914400.0f; }

    // Below one pixel a rule is snapped to a whole pixel and drawn one pixel wide.
    static void at_least_a_pixel(float& pos, float& size) {
        // Position 10.4 with size 0.3 becomes position 10 with size 1, a crisp line instead of two
        // faint rows. Zero and negative sizes are raised as well.
        if (size < 1.0f) {
            pos = std::round(pos);
            size = 1.0f;
        }
    }

    void operator()(const doc::Rect& r) {
        float x = px(r.x), y = px(r.y), w = px(r.width), h = px(r.height);
        at_least_a_pixel(x, w);
        at_least_a_pixel(y, h);
        const float right = x + w, bottom = y + h;
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(right) || !std::isfinite(bottom)) return;
        // Far out, float loses whole pixels: 16777216 + 1 is 16777216 again, so a one-pixel rule
        // there has no extent and is dropped.
        if (!(x < right) || !(y < bottom)) return;
        target.fill_rect(Rect{x, y, right, bottom}, paint(r.color), Transform::identity());
    }

    void operator()(const doc::Ellipse& e) {
        const float x = px(e.x), y = px(e.y);
        float w = px(e.width), h = px(e.height);
        // Written as a negation so that a NaN size becomes 1 too. The position is not rounded here
        // as it is for a Rect.
        if (!(w >= 1.0f)) w = 1.0f;
        if (!(h >= 1.0f)) h = 1.0f;
        const float right = x + w, bottom = y + h;
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(right) || !std::isfinite(bottom)) return;
        if (!(right > x) || !(bottom > y)) return;
        PathBuilder b;
        b.push_oval(Rect{x, y, right, bottom});
        auto path = std::move(b).finish();
        if (!path) return;
        // Filled before it is stroked: the stroke is centred on the path, and its inner half has
        // to lie over the fill.
        if (e.fill) target.fill_path(*path, paint(*e.fill), FillRule::NonZero, Transform::identity());
        if (e.outline)
            target.stroke_path(*path, paint(e.outline->color), stroke_of(std::max(px(e.outline->width), 1.0f)),
                               Transform::identity());
    }

    // Tells whether a glyph misses the target's rows altogether. Font units grow upwards and rows
    // downwards, so the highest point gives the top row. With baseline 100, scale 0.01 and extent
    // -200 to 700 the glyph covers rows 93 to 102; with the slack it reaches 104, so a band
    // starting at row 105 passes it by and one starting at 104 does not.
    bool outside_band(FontId font, const tavrinel_layout::font::FontFace& face, std::uint16_t glyph, float scale,
                      float baseline) {
        const auto extent = glyph_extent(cache, font, face, glyph);
        // No extent means no outline, hence nothing to draw in any band.
        if (!extent) return true;
        const float top = baseline - scale * extent->second, bottom = baseline - scale * extent->first;
        // Rows that cannot be computed prove nothing, so the glyph goes on to be drawn.
        if (!std::isfinite(top) || !std::isfinite(bottom)) return false;
        return std::ceil(bottom) + GLYPH_SLACK < static_cast<float>(target.top) ||
               std::floor(top) - GLYPH_SLACK >= static_cast<float>(target.bottom());
    }

    void operator()(const doc::Glyphs& run) {
        const auto* face = store.face(run.font);
        if (!face || face->units_per_em == 0) return;
        // Pixels per font unit; the check above keeps the division from meeting a zero.
        const float scale = px(run.size) / static_cast<float>(face->units_per_em);
        const Paint p = paint(run.color);
        const auto pre = tavrinel_raster::pixmap::premultiply(p.color);
        for (const doc::PageGlyph& g : run.glyphs) {
            if (g.glyph == 0) continue;
            // The shift is added in EMU, before the conversion, so baseline and shift are rounded
            // to float once, together.
            const float baseline = px(doc::Length{run.baseline.emu + g.dy.emu});
            if (banded && outside_band(run.font, *face, g.glyph, scale, baseline)) continue;
            const auto& path = glyph_outline(cache, run.font, *face, g.glyph);
            if (!path) continue;
            // The negative vertical scale turns the font's upward axis into the target's downward
            // one.
            const Transform t{scale, 0, 0, -scale, px(g.x), baseline};
            // Kept glyph images are tried first; without a store for them, or when cached_glyph
            // declines, the outline is filled directly.
            if (!cache.glyph_images || !cached_glyph(run.font, g.glyph, *path, t, pre))
                target.fill_path(*path, p, FillRule::NonZero, t);
        }
    }

    // False when the glyph is not kept (too large, or placed out of range).
    bool cached_glyph(FontId font, std::uint16_t glyph, const tavrinel_raster::path::Path& path, const Transform& t,
                      const tavrinel_raster::pixmap::Rgba& pre) {
        namespace gi = tavrinel_raster::glyph_images;
        // The font id is or-ed into the namespace, so keys stay distinct only while the two use
        // different bits.
        const auto placed = gi::place(cache.glyph_namespace | font, glyph, t);
        if (!placed) return false;
        // Captures path and placed by reference, so it may run only during this call. The image is
        // made from the local transform; the whole position is applied when compositing, which
        // lets one image serve many places.
        const gi::Make make = [&] { return gi::Image::of(path, placed->local); };
        const gi::ImageRef image = front ? front->get(placed->key, make) : cache.glyph_images->get(placed->key, make);
        if (!image) return false;
        gi::composite(target, *image, placed->x, placed->y, pre);
        return true;
    }

    // Null both for a name missing from the table and for a picture the cache does not deliver.
    // Each caller decides what to show then: an Image or a Drawing gets a placeholder, a tile
    // nothing.
    std::shared_ptr<const tavrinel_raster::pixmap::Pixmap> picture(const std::string& name, float w, float h) {
        auto entry = media.find(name);
        if (entry == media.end()) return nullptr;
        return cache.images.get(name, generation, entry->second, w, h);
    }

    void operator()(const doc::Image& image) {
        const float x = px(image.x), y = px(image.y), w = px(image.width), h = px(image.height);
        // A mirrored picture has a negative size, while scaling needs a size above 0, so the cache
        // is asked for the magnitudes and the sign stays in the transform.
        auto pix = picture(image.media, std::fabs(w), std::fabs(h));
        if (!pix) return stand_in(image);
        // Maps the pixmap onto the box whatever size the cache returned: 200 pixels across for w =
        // -100 give a scale of -0.5, which runs leftwards from x.
        const Transform t{w / static_cast<float>(pix->width()), 0, 0, h / static_cast<float>(pix->height()), x, y};
        target.draw_pixmap(0, 0, *pix, true, 255, t);
    }

    // A page picture that cannot be drawn leaves the paper plain: a frame on
    // every tile would hide the page.
    void tile(const doc::Image& image) {
        const float x = px(image.x), y = px(image.y), w = px(image.width), h = px(image.height);
        auto pix = picture(image.media, w, h);
        if (!pix) return;
        const Transform t{w / static_cast<float>(pix->width()), 0, 0, h / static_cast<float>(pix->height()), x, y};
        target.draw_pixmap(0, 0, *pix, true, 255, t);
    }

    // Draws nothing, but std::visit needs an overload for each kind of item.
    void operator()(const doc::TextMap&) {}

    // A picture that cannot be drawn still shows where it is and what it is.
    void stand_in(const doc::Image& image) {
        // Images are passed over so that a placeholder can never ask for another placeholder.
        for (const doc::PageItem& item : placeholder::items(store, image))
            if (!std::holds_alternative<doc::Image>(item)) std::visit(*this, item);
    }

    // The clip mask over the polygon's pixels inside the target only: a mask
    // as large as the target would take gigabytes at the highest zooms.
    std::optional<Mask> clip_mask(const std::vector<Point>& polygon) const {
        // Expects at least three finite points. Other mask extents than Polygon cover the whole
        // target; the result is empty when no pixel remains or the mask cannot be made, and the
        // drawing is then skipped.
        const std::int64_t tw = target.width, tt = target.top, tb = target.bottom();
        std::int64_t left = 0, top = tt, right = tw, bottom = tb;
        if (masks == MaskExtent::Polygon) {
            float x0 = polygon[0].x, x1 = x0, y0 = polygon[0].y, y1 = y0;
            for (const Point& p : polygon) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
            // One pixel spare each side for the scan converter's sub-pixel rounding.
            auto clamp = [](float v, std::int64_t lo, std::int64_t hi) {
                // Clamped before the cast, since converting a float outside the integer's range is
                // undefined.
                return static_cast<std::int64_t>(
                    std::clamp<double>(v, static_cast<double>(lo), static_cast<double>(hi)));
            };
            // A polygon from x = 10.3 to 20.6 gets columns 9 up to, but not including, 22.
            left = clamp(std::floor(x0) - 1, 0, tw), right = clamp(std::ceil(x1) + 1, 0, tw);
            top = clamp(std::floor(y0) - 1, tt, tb), bottom = clamp(std::ceil(y1) + 1, tt, tb);
        }
        if (left >= right || top >= bottom) return std::nullopt;
        auto mask = Mask::create_at(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                                    static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top));
        if (!mask) return std::nullopt;
        PathBuilder b;
        b.move_to(polygon[0].x, polygon[0].y);
        for (std::size_t i = 1; i < polygon.size(); ++i) b.line_to(polygon[i].x, polygon[i].y);
        b.close();
        mask->fill_path(*std::move(b).finish(), FillRule::NonZero, true, Transform::identity());
        return mask;
    }

    // The transform carries the unit square onto the page: (a, b) is its top edge, (c, d) its left
    // edge and (e, f) its origin. The polygon is the area that may be painted, namely the
    // uncropped part of a picture or, for a shape, the clip rectangle itself.
    void operator()(const doc::Drawing& d) {
        const float a = px(d.transform.a), b = px(d.transform.b), c = px(d.transform.c), dd = px(d.transform.d),
                    e = px(d.transform.e), f = px(d.transform.f);
        const float cx = px(d.clip.x), cy = px(d.clip.y), cw = px(d.clip.width), ch = px(d.clip.height);
        auto T = [&](float u, float v) { return Point{a * u + c * v + e, b * u + dd * v + f}; };
        std::vector<Point> polygon;
        const auto* pic = std::get_if<doc::Picture>(&d.kind);
        if (pic) {
            const float l = static_cast<float>(pic->crop[0]) / 100000.0f,
                        t = static_cast<float>(pic->crop[1]) / 100000.0f,
                        r = static_cast<float>(pic->crop[2]) / 100000.0f,
                        bo = static_cast<float>(pic->crop[3]) / 100000.0f;
            // Crops are in 100000ths of the picture: 25000 on the left starts the polygon at u =
            // 0.25.
            polygon = {T(l, t), T(1 - r, t), T(1 - r, 1 - bo), T(l, 1 - bo)};
        } else {
            polygon = {{cx, cy}, {cx + cw, cy}, {cx + cw, cy + ch}, {cx, cy + ch}};
        }
        // A single infinite or NaN value would spread through polygon, mask and transform, so the
        // drawing is dropped before any of them is used.
        for (float v : {a, b, c, dd, e, f, cx, cy, cw, ch})
            if (!std::isfinite(v)) return;
        if (!(cw > 0) || !(ch > 0)) return;
        polygon = clip_polygon(std::move(polygon), cx, cy, cw, ch);
        // Fewer than three corners enclose no area: the drawing lies outside its clip, and not
        // even a placeholder is due.
        if (polygon.size() < 3 || target.width == 0 || target.height == 0) return;
        auto mask = clip_mask(polygon);
        if (!mask) return;
        if (pic) {
            // The lengths of the two edge vectors give the drawn size under rotation too: turned a
            // quarter, a = 0 and b = 300 still ask for 300 pixels across. The whole picture is
            // fetched, and the mask hides what is cropped away.
            auto pix = picture(pic->media, std::hypot(a, b), std::hypot(c, dd));
            if (!pix) return stand_in(placeholder::bounds(d));
            const float wi = static_cast<float>(pix->width()), hi = static_cast<float>(pix->height());
            // The pixmap spans wi by hi rather than the unit square, so each edge vector is
            // divided by the pixel count along it.
            target.draw_pixmap(0, 0, *pix, true, 255, Transform{a / wi, b / wi, c / hi, dd / hi, e, f}, &*mask);
            return;
        }
        const auto& shape = std::get<doc::Shape>(d.kind);
        PathBuilder pb;
        if (shape.ellipse) {
            // Four cubics, each starting where the one before ended, lead from the right-hand
            // middle round to it again. Their control points pass through T, so rotation and skew
            // need no separate handling.
            const Point start = T(1, 0.5f);
            pb.move_to(start.x, start.y);
            const Point arcs[4][3] = {{T(1, K1), T(K1, 1), T(0.5f, 1)},
                                      {T(K0, 1), T(0, K1), T(0, 0.5f)},
                                      {T(0, K0), T(K0, 0), T(0.5f, 0)},
                                      {T(K1, 0), T(1, K0), T(1, 0.5f)}};
            for (const auto& arc : arcs) pb.cubic_to(arc[0].x, arc[0].y, arc[1].x, arc[1].y, arc[2].x, arc[2].y);
        } else {
            for (const Point& p : {T(0, 0), T(1, 0), T(1, 1), T(0, 1)})
                pb.empty() ? pb.move_to(p.x, p.y) : pb.line_to(p.x, p.y);
        }
        pb.close();
        auto path = std::move(pb).finish();
        if (shape.fill) target.fill_path(*path, paint(*shape.fill), FillRule::NonZero, Transform::identity(), &*mask);
        // The width goes in as it is, without the one-pixel minimum of the Ellipse overload.
        if (shape.outline)
            target.stroke_path(*path, paint(shape.outline->color), stroke_of(px(shape.outline->width)),
                               Transform::identity(), &*mask);
    }
};

}  // namespace

// Cuts the polygon by the rectangle's four edges in turn, each pass working on the result of the
// one before. Points exactly on an edge are kept, and an empty polygon passes through as empty. A
// convex polygon gains at most one corner per edge, so four corners become eight at most.
std::vector<Point> clip_polygon(std::vector<Point> polygon, float x, float y, float width, float height) {
    struct Edge {
        bool vertical;  // compares x
        float value;
        bool keep_above;  // keep coordinates ≥ value
    };
    const Edge edges[] = {{true, x, true}, {true, x + width, false}, {false, y, true}, {false, y + height, false}};
    for (const Edge& edge : edges) {
        std::vector<Point> out;
        const std::size_t n = polygon.size();
        auto coord = [&](const Point& p) { return edge.vertical ? p.x : p.y; };
        auto inside = [&](const Point& p) { return edge.keep_above ? coord(p) >= edge.value : coord(p) <= edge.value; };
        for (std::size_t i = 0; i < n; ++i) {
            const Point& p = polygon[i];
            const Point& q = polygon[(i + 1) % n];
            const bool in = inside(p), next_in = inside(q);
            if (in) out.push_back(p);
            if (in != next_in) {
                // The divisor cannot be 0, since the ends lie on different sides. For the edge x =
                // 0, from (-1, 0) to (3, 4), t is 0.25 and the crossing is (0, 1).
                const float t = (edge.value - coord(p)) / (coord(q) - coord(p));
                out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
            }
        }
        polygon = std::move(out);
    }
    return polygon;
}

// Returns a reference into cache.glyphs, so it must not be used after that entry is removed.
const std::optional<tavrinel_raster::path::Path>& glyph_outline(GlyphCache& cache, FontId font,
                                                                const tavrinel_layout::font::FontFace& face,
                                                                std::uint16_t glyph) {
    auto [it, fresh] = cache.glyphs.try_emplace({font, glyph});
    // The empty entry is already stored at this point, so a glyph without an outline, such as a
    // space, is asked of the face only once.
    if (fresh) {
        PathPen pen;
        if (face.face.outline(glyph, pen) && !pen.builder.empty()) it->second = std::move(pen.builder).finish();
    }
    return it->second;
}

// The lowest and highest y of the outline in font units, remembered per font and glyph, empty
// results included. Control points count too: a curve stays within their hull, so the range may be
// too wide but never too narrow.
std::optional<std::pair<float, float>> glyph_extent(GlyphCache& cache, FontId font,
                                                    const tavrinel_layout::font::FontFace& face, std::uint16_t glyph) {
    auto [it, fresh] = cache.extents.try_emplace({font, glyph});
    if (!fresh) return it->second;
    const auto& path = glyph_outline(cache, font, face, glyph);
    if (!path) return it->second;
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    auto take = [&](float y) { lo = std::min(lo, y), hi = std::max(hi, y); };
    for (const auto& verb : path->verbs()) {
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // Curves add their control points and each verb its end point; Close has no
                // coordinates.
                if constexpr (std::is_same_v<V, tavrinel_raster::path::QuadTo>) take(v.y1);
                if constexpr (std::is_same_v<V, tavrinel_raster::path::CubicTo>) take(v.y1), take(v.y2);
                if constexpr (!std::is_same_v<V, tavrinel_raster::path::Close>) take(v.y);
            },
            verb);
    }
    // Without any point lo is still infinity and hi its negative, so the entry stays empty.
    if (lo <= hi) it->second = std::pair{lo, hi};
    return it->second;
}

namespace {

void paint_rows(const tavrinel_layout::font::FontStore& store, const MediaTable& media, std::uint64_t generation,
                const tavrinel_layout::document::Page& page, float dpi, GlyphCache& cache, PixmapMut target,
                MaskExtent masks, bool banded) {
    // Rounds down to whole four-byte pixels: of 10 bytes, 8 are filled. The white comes before the
    // usable() check, so even a target that cannot be drawn on is left white.
    const std::size_t whole = target.data.size() / 4 * 4;
    std::fill(target.data.begin(), target.data.begin() + static_cast<std::ptrdiff_t>(whole), std::uint8_t{255});
    if (!target.usable()) return;
    if (page.background)
        target.fill({static_cast<std::uint8_t>(*page.background >> 16),
                     static_cast<std::uint8_t>(*page.background >> 8), static_cast<std::uint8_t>(*page.background),
                     255});
    Painter painter{store, media, generation, dpi, cache, target, masks, std::nullopt, banded};
    // The front exists only if the cache has an image store and asks for one, and it ends with
    // this call.
    if (cache.glyph_images && cache.glyph_front) painter.front.emplace(*cache.glyph_images);
    for (const auto& tile : page.backdrop) painter.tile(tile);
    // Items are painted in page order, each over those before it; the painter is visited by
    // reference, so all share one front.
    for (const auto& item : page.items) std::visit(painter, item);
}

}  // namespace

void draw_page(const tavrinel_layout::font::FontStore& store, const MediaTable& media, std::uint64_t generation,
               const tavrinel_layout::document::Page& page, float dpi, GlyphCache& cache, PixmapMut target,
               MaskExtent masks) {
    // Every render gets the whole picture budget again.
    cache.images.restore_budget();
    // A whole page is never marked as banded, so its glyphs skip the extent test.
    paint_rows(store, media, generation, page, dpi, cache, target, masks, false);
}

// Bands draw on what is left of the picture budget: it is not restored here, since doing so would
// give each band of one render a full budget of its own. Masks keep to the polygon in every band.
void draw_band(const tavrinel_layout::font::FontStore& store, const MediaTable& media, std::uint64_t generation,
               const tavrinel_layout::document::Page& page, float dpi, GlyphCache& cache, PixmapMut target) {
    paint_rows(store, media, generation, page, dpi, cache, target, MaskExtent::Polygon, true);
}

}  // namespace tavrinel_render::raster

#pragma once
// Drawing a laid-out page into premultiplied RGBA pixels: glyph runs from
// the font store's outlines (kept per face and glyph in font units, so one
// path serves every size), rules and boxes as rectangles, ellipses and shapes
// as paths, and pictures through the document's image cache.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "tavrinel-font/glyf.h"
#include "tavrinel-layout/document.h"
#include "tavrinel-layout/font.h"
#include "tavrinel-raster/glyph_images.h"
#include "tavrinel-raster/glyph_pen.h"
#include "tavrinel-raster/path.h"
#include "tavrinel-raster/pixmap.h"
#include "tavrinel-render/media.h"

namespace tavrinel_render::raster {

using tavrinel_layout::font::FontId;
using MediaTable = std::map<std::string, tavrinel_text_model::Media, std::less<>>;

struct GlyphKeyHash {
    std::size_t operator()(const std::pair<FontId, std::uint16_t>& k) const {
        return std::hash<std::uint64_t>()((std::uint64_t{k.first} << 16) | k.second);
    }
};

// Owned by the caller and reused across renders; it only grows.
struct GlyphCache {
    // None records that the face has no outline for the glyph.
    std::unordered_map<std::pair<FontId, std::uint16_t>, std::optional<tavrinel_raster::path::Path>, GlyphKeyHash>
        glyphs;
    media::ImageCache images;
    // Glyph coverage shared with other renderers, horizontal positions to a
    // quarter pixel. Without it (the exact mode) every glyph is filled from
    // its outline.
    std::shared_ptr<tavrinel_raster::glyph_images::Store> glyph_images{};
    std::uint64_t glyph_namespace = 0;
    // Whether a render looks glyphs up in a front of its own before the store.
    bool glyph_front = true;
    // Each outline's lowest and highest control point in font units (y up),
    // for the rows a glyph may touch; none for a glyph without outline.
    std::unordered_map<std::pair<FontId, std::uint16_t>, std::optional<std::pair<float, float>>, GlyphKeyHash>
        extents{};

    void share_glyph_images(std::shared_ptr<tavrinel_raster::glyph_images::Store> store) {
        glyph_namespace = store ? store->namespace_id() : 0;
        glyph_images = std::move(store);
    }
};

using PathPen = tavrinel_raster::path::GlyphPen;

// How much of the target a drawing's clip mask covers. The polygon's own
// pixel box is what renders use; the whole target is what the tests compare
// it with.
enum class MaskExtent : std::uint8_t { Polygon, Target };

// Paints the page over opaque white. Never fails: whatever cannot be drawn
// is skipped. `generation` is the media table's, for the picture cache.
void draw_page(const tavrinel_layout::font::FontStore& store, const MediaTable& media, std::uint64_t generation,
               const tavrinel_layout::document::Page& page, float dpi, GlyphCache& cache,
               tavrinel_raster::pixmap::PixmapMut target, MaskExtent masks = MaskExtent::Polygon);

// Paints only the target's rows (a band view, `top` set) of the page over
// opaque white, as draw_page paints them; the picture budget is not refilled,
// so a caller drawing a page band by band refills it once.
void draw_band(const tavrinel_layout::font::FontStore& store, const MediaTable& media, std::uint64_t generation,
               const tavrinel_layout::document::Page& page, float dpi, GlyphCache& cache,
               tavrinel_raster::pixmap::PixmapMut target);

// The outline of a glyph, kept in the cache; none when the face has none.
const std::optional<tavrinel_raster::path::Path>& glyph_outline(GlyphCache& cache, FontId font,
                                                                const tavrinel_layout::font::FontFace& face,
                                                                std::uint16_t glyph);
// The outline's lowest and highest control point in font units: every pixel
// the glyph paints lies within them, a pixel of rounding aside.
std::optional<std::pair<float, float>> glyph_extent(GlyphCache& cache, FontId font,
                                                    const tavrinel_layout::font::FontFace& face, std::uint16_t glyph);

// A drawing's visible polygon cut to its clip rectangle, in device pixels
// (keep x ≥ left, x ≤ right, y ≥ top, y ≤ bottom, in that order).
std::vector<tavrinel_raster::path::Point> clip_polygon(std::vector<tavrinel_raster::path::Point> polygon, float x,
                                                       float y, float width, float height);

}  // namespace tavrinel_render::raster

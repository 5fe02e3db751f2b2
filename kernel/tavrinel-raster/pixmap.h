#pragma once
// Premultiplied RGBA8 pixmaps (owned, or a borrowed view over a caller's
// buffer), 8-bit clip masks, the integer pixel arithmetic every compositing
// step shares, and drawing paths, rectangles and other pixmaps into them.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tavrinel-raster/geom.h"
#include "tavrinel-raster/path.h"
#include "tavrinel-raster/scan.h"

namespace tavrinel_raster::stroke {
struct Stroke;
}

namespace tavrinel_raster::pixmap {

using Rgba = std::array<std::uint8_t, 4>;
using scan::Color;
using scan::FillRule;
using scan::Paint;

// p / 255 rounded to the nearest, for p a product of two bytes.
constexpr std::uint32_t div255(std::uint32_t p) {
    return (p + 128 + ((p + 128) >> 8)) >> 8;
}
constexpr std::uint8_t mul(std::uint8_t v, std::uint8_t c) {
    return static_cast<std::uint8_t>(div255(v * c));
}
constexpr Rgba premultiply(Color c) {
    return {mul(c.r, c.a), mul(c.g, c.a), mul(c.b, c.a), c.a};
}
// Source-over of a premultiplied source onto a premultiplied destination.
constexpr void source_over(std::uint8_t* d, const Rgba& s) {
    const std::uint32_t inv = 255u - s[3];
    for (int k = 0; k < 4; ++k) {
        const std::uint32_t v = s[k] + div255(d[k] * inv);
        d[k] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
    }
}
constexpr Rgba scaled(const Rgba& s, std::uint8_t c) {
    return {mul(s[0], c), mul(s[1], c), mul(s[2], c), mul(s[3], c)};
}

// One coverage byte per pixel. A mask sits at an origin in its target's
// pixels (0, 0 unless placed elsewhere); drawing through it is limited to
// its rectangle, and a target pixel outside that rectangle counts as 0.
class Mask {
  public:
    std::vector<std::uint8_t> data;
    std::uint32_t width = 0, height = 0;
    std::int32_t x = 0, y = 0;

    static std::optional<Mask> create(std::uint32_t width, std::uint32_t height);
    static std::optional<Mask> create_at(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height);

    // Target pixels the mask covers.
    scan::ClipBox box() const {
        return {x, y, std::int64_t{x} + std::int64_t{width}, std::int64_t{y} + std::int64_t{height}};
    }
    // The byte for target pixel (tx, ty), 0 outside the mask.
    std::uint8_t at(std::int64_t tx, std::int64_t ty) const {
        const std::int64_t mx = tx - x, my = ty - y;
        if (mx < 0 || my < 0 || mx >= width || my >= height) return 0;
        return data[static_cast<std::size_t>(my) * width + static_cast<std::size_t>(mx)];
    }

    // Adds the path's coverage by union; the path is in target coordinates
    // mapped by the transform, like a fill into the mask's target.
    void fill_path(const path::Path& path, FillRule rule, bool anti_alias, const geom::Transform& transform);
    void fill_edges(const scan::Edges& edges, FillRule rule, bool anti_alias);
};

class Pixmap;

// A drawing view over bytes the caller owns: at least width·height·4 of them.
// The view may be a band of a taller target: its first row is the target's
// row `top`, drawing takes target coordinates and touches only the band, and
// the band's pixels equal those rows of a draw into the whole target.
class PixmapMut {
  public:
    std::span<std::uint8_t> data;
    std::uint32_t width = 0, height = 0;
    std::int32_t top = 0;

    void fill(Color color);
    void fill_path(const path::Path& path, const Paint& paint, FillRule rule, const geom::Transform& transform,
                   const Mask* mask = nullptr);
    void fill_rect(const geom::Rect& rect, const Paint& paint, const geom::Transform& transform,
                   const Mask* mask = nullptr);
    void stroke_path(const path::Path& path, const Paint& paint, const stroke::Stroke& stroke,
                     const geom::Transform& transform, const Mask* mask = nullptr);
    void fill_edges(const scan::Edges& edges, bool anti_alias, Color color, FillRule rule, const Mask* mask = nullptr);
    void blend_row(std::int32_t y, std::int32_t x, std::span<const std::uint8_t> coverage, const Rgba& color,
                   const Mask* mask = nullptr);
    void draw_pixmap(std::int32_t x, std::int32_t y, const Pixmap& source, bool bilinear, std::uint8_t opacity,
                     const geom::Transform& transform, const Mask* mask = nullptr);

    // The pixels drawing may touch: the whole view, cut to the mask's rectangle.
    scan::ClipBox clip(const Mask* mask) const;
    // Whether the lent buffer holds every pixel; a view over too few bytes draws nothing.
    bool usable() const { return data.size() / 4 / (width ? width : 1) >= height && width && height; }
    std::uint8_t* at(std::int64_t x, std::int64_t y) const {
        return data.data() + (static_cast<std::size_t>(y - top) * width + static_cast<std::size_t>(x)) * 4;
    }
    // The target rows [top, bottom()) the view holds.
    std::int64_t bottom() const { return std::int64_t{top} + height; }
};

class Pixmap {
  public:
    // Zeroed; none for a zero side or width·height ≥ 2^62.
    static std::optional<Pixmap> create(std::uint32_t width, std::uint32_t height);
    // Takes the bytes as premultiplied RGBA when there are exactly width·height·4.
    static std::optional<Pixmap> from_vec(std::vector<std::uint8_t> bytes, std::uint32_t width, std::uint32_t height);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::span<const std::uint8_t> data() const { return data_; }
    std::span<std::uint8_t> data_mut() { return data_; }
    std::optional<Rgba> pixel(std::uint32_t x, std::uint32_t y) const;

    PixmapMut as_mut() { return {data_, width_, height_}; }

    void fill(Color color) { as_mut().fill(color); }
    void fill_path(const path::Path& path, const Paint& paint, FillRule rule, const geom::Transform& transform,
                   const Mask* mask = nullptr) {
        as_mut().fill_path(path, paint, rule, transform, mask);
    }
    void fill_rect(const geom::Rect& rect, const Paint& paint, const geom::Transform& transform,
                   const Mask* mask = nullptr) {
        as_mut().fill_rect(rect, paint, transform, mask);
    }
    void stroke_path(const path::Path& path, const Paint& paint, const stroke::Stroke& stroke,
                     const geom::Transform& transform, const Mask* mask = nullptr) {
        as_mut().stroke_path(path, paint, stroke, transform, mask);
    }
    void fill_edges(const scan::Edges& edges, bool anti_alias, Color color, FillRule rule, const Mask* mask = nullptr) {
        as_mut().fill_edges(edges, anti_alias, color, rule, mask);
    }
    void blend_row(std::int32_t y, std::int32_t x, std::span<const std::uint8_t> coverage, const Rgba& color,
                   const Mask* mask = nullptr) {
        as_mut().blend_row(y, x, coverage, color, mask);
    }
    void draw_pixmap(std::int32_t x, std::int32_t y, const Pixmap& source, bool bilinear, std::uint8_t opacity,
                     const geom::Transform& transform, const Mask* mask = nullptr) {
        as_mut().draw_pixmap(x, y, source, bilinear, opacity, transform, mask);
    }
    std::vector<std::uint8_t> encode_png() const;

  private:
    Pixmap(std::vector<std::uint8_t> data, std::uint32_t width, std::uint32_t height)
        : data_(std::move(data)), width_(width), height_(height) {}
    std::vector<std::uint8_t> data_;
    std::uint32_t width_ = 0, height_ = 0;
};

// The polygons of a fill in device space, flattened to 0.1 device pixel.
scan::Edges path_edges(const path::Path& path, const geom::Transform& transform);

// One bilinear sample between pixel centres; outside neighbours count as
// transparent, so an image fades out over one pixel at its borders.
std::optional<Rgba> sample_bilinear(const Pixmap& source, float x, float y);

namespace detail {
// The two ways draw_pixmap samples a source placed by a transform other than
// a whole offset: per target pixel through the inverse map, and, for scales
// alone, with each column's and each row's source position found once
// (another transform is handed on to the first). They give the same bytes.
void draw_pixmap_mapped(PixmapMut& target, std::int32_t x, std::int32_t y, const Pixmap& source, bool bilinear,
                        std::uint8_t opacity, const geom::Transform& transform, const Mask* mask);
void draw_pixmap_scaled(PixmapMut& target, std::int32_t x, std::int32_t y, const Pixmap& source, bool bilinear,
                        std::uint8_t opacity, const geom::Transform& transform, const Mask* mask);
}  // namespace detail

}  // namespace tavrinel_raster::pixmap

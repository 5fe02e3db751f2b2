/*
 * Draws paths, rectangles and images onto premultiplied RGBA pixels, and paths into coverage
 * masks. A path is flattened and transformed by `path_edges`, rasterized into coverage rows by
 * `fill_edges`, and blended by `blend_row`. Images take one of three routes: a direct copy for
 * whole-pixel shifts, per-axis tables for pure scaling, and a per-pixel inverse mapping for the
 * rest. A view spans columns 0 to width and rows `top` to `bottom()`, and drawing coordinates
 * count from the whole image, not from the view's first row. An optional mask scales the coverage
 * or opacity and limits drawing to its box.
 */
#include "tavrinel-raster/pixmap.h"

#include "tavrinel-raster/composite.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace tavrinel_raster::pixmap {

namespace {

// The byte count of width·height pixels always fits in 64 bits below this.
constexpr std::uint64_t max_pixels = std::uint64_t{1} << 62;

// Float to integer for placements: truncation, NaN to 0, saturation far
// beyond any pixmap so that sums with a size cannot overflow.
std::int64_t to_i64(float v) {
    constexpr float limit = 4611686018427387904.0f;  // 2^62
    if (std::isnan(v)) return 0;
    // Range checks come before the cast, since converting an out-of-range float to an integer is
    // undefined.
    if (v >= limit) return std::int64_t{1} << 62;
    if (v <= -limit) return -(std::int64_t{1} << 62);
    return static_cast<std::int64_t>(v);
}

// False for NaN but true for infinity; `draw_pixmap` then gets a saturated offset from `to_i64`
// and an empty pixel range.
bool whole(float v) {
    return v == std::round(v);
}

void put(std::uint8_t* d, const Rgba& s) {
    std::memcpy(d, s.data(), 4);
}

Rgba load(const std::uint8_t* p) {
    return {p[0], p[1], p[2], p[3]};
}

// Disjoint boxes give a result whose left is not below its right, or top not below bottom. It is
// not normalised, so users must treat such a box as empty.
scan::ClipBox intersect(scan::ClipBox a, const scan::ClipBox& b) {
    a.left = std::max(a.left, b.left);
    a.top = std::max(a.top, b.top);
    a.right = std::min(a.right, b.right);
    a.bottom = std::min(a.bottom, b.bottom);
    return a;
}

}  // namespace

std::optional<Mask> Mask::create(std::uint32_t width, std::uint32_t height) {
    return create_at(0, 0, width, height);
}

std::optional<Mask> Mask::create_at(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return std::nullopt;
    Mask m;
    // All coverage starts at zero, so the mask lets nothing through until something is filled into
    // it. One operand is widened first so that the product is not computed in 32 bits.
    m.data.assign(static_cast<std::size_t>(width) * height, 0);
    m.width = width;
    m.height = height;
    m.x = x;
    m.y = y;
    return m;
}

void Mask::fill_edges(const scan::Edges& edges, FillRule rule, bool anti_alias) {
    edges.rasterize_rows(box(), rule, [&](std::int32_t ry, std::int32_t rx, std::span<const std::uint8_t> cov) {
        // Rows arrive in the target's coordinates and are made relative to the mask's origin: with
        // x = 10, a run at rx = 14 starts in column 4. Indexing relies on the clip to `box()`.
        std::uint8_t* row = data.data() + static_cast<std::size_t>(std::int64_t{ry} - y) * width +
                            static_cast<std::size_t>(std::int64_t{rx} - x);
        for (std::size_t i = 0; i < cov.size(); ++i) {
            std::uint8_t c = cov[i];
            if (!anti_alias) c = c >= 128 ? 255 : 0;
            const std::uint32_t m = row[i];
            // Fills accumulate as a union: the new coverage takes its share of what is still
            // uncovered. Two fills of 128 give about 192, and a full pixel stays full, so no fill
            // lowers the mask.
            row[i] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, m + div255((255 - m) * c)));
        }
    });
}

void Mask::fill_path(const path::Path& path, FillRule rule, bool anti_alias, const geom::Transform& transform) {
    fill_edges(path_edges(path, transform), rule, anti_alias);
}

std::optional<Pixmap> Pixmap::create(std::uint32_t width, std::uint32_t height) {
    // Widening before multiplying keeps the product of two 32-bit sizes exact. A new pixmap is all
    // zeros, that is transparent.
    if (width == 0 || height == 0 || std::uint64_t{width} * height >= max_pixels) return std::nullopt;
    return Pixmap(std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0), width, height);
}

std::optional<Pixmap> Pixmap::from_vec(std::vector<std::uint8_t> bytes, std::uint32_t width, std::uint32_t height) {
    // The buffer must match the size exactly, because later accesses compute offsets from width
    // and height alone.
    if (width == 0 || height == 0 || std::uint64_t{width} * height >= max_pixels ||
        bytes.size() != std::size_t{width} * height * 4)
        return std::nullopt;
    return Pixmap(std::move(bytes), width, height);
}

std::optional<Rgba> Pixmap::pixel(std::uint32_t x, std::uint32_t y) const {
    if (x >= width_ || y >= height_) return std::nullopt;
    return load(data_.data() + (std::size_t{y} * width_ + x) * 4);
}

scan::ClipBox PixmapMut::clip(const Mask* mask) const {
    const scan::ClipBox whole_view{0, top, width, bottom()};
    // With a mask, pixels outside its box are left untouched, so there is no point in rasterizing
    // them.
    return mask ? intersect(whole_view, mask->box()) : whole_view;
}

void PixmapMut::fill(Color color) {
    if (!usable()) return;
    const Rgba p = premultiply(color);
    const std::size_t n = std::size_t{width} * height;
    // Overwrites instead of blending: a transparent colour clears the view.
    for (std::size_t i = 0; i < n; ++i) put(data.data() + i * 4, p);
}

scan::Edges path_edges(const path::Path& path, const geom::Transform& t) {
    scan::Edges edges;
    // Flattening happens in path units, so a tenth of a device pixel is divided by the scale: at
    // scale 4 the tolerance is 0.025. The floor prevents division by zero when the transform
    // collapses the path.
    const float tolerance = 0.1f / std::max(t.scale(), 0.000001f);
    std::vector<path::Polyline> lines = path.flatten(tolerance);
    std::size_t points = 0;
    for (const path::Polyline& line : lines) points += line.points.size();
    // A closed polygon has as many edges as points, which makes the point count a fitting reserve.
    edges.edges.reserve(points);
    for (path::Polyline& line : lines) {
        // Both coordinates are computed before the point is overwritten; assigning x first would
        // feed the new x into `map_y`. Mapping after flattening is valid because an affine
        // transform keeps lines straight.
        for (path::Point& p : line.points) p = {t.map_x(p.x, p.y), t.map_y(p.x, p.y)};
        // The `closed` flag is not consulted: for filling, open and closed subpaths are handed
        // over alike.
        edges.polygon(line.points);
    }
    return edges;
}

void PixmapMut::fill_path(const path::Path& path, const Paint& paint, FillRule rule, const geom::Transform& transform,
                          const Mask* mask) {
    // Checked here as well as in `fill_edges`, to spare flattening a path that would leave no
    // mark.
    if (paint.color.a == 0) return;
    fill_edges(path_edges(path, transform), paint.anti_alias, paint.color, rule, mask);
}

void PixmapMut::fill_edges(const scan::Edges& edges, bool anti_alias, Color color, FillRule rule, const Mask* mask) {
    if (color.a == 0 || !usable()) return;
    const Rgba pre = premultiply(color);
    // Declared outside the callback so that its memory is reused from row to row.
    std::vector<std::uint8_t> hard;
    // Rows never overlap, so blending each as it comes gives the pixels of
    // collecting them all first.
    edges.rasterize_rows(clip(mask), rule, [&](std::int32_t y, std::int32_t x, std::span<const std::uint8_t> cov) {
        if (!anti_alias) {
            hard.resize(cov.size());
            // Without anti-aliasing a pixel is either full or empty: coverage 127 becomes 0 and
            // 128 becomes 255.
            for (std::size_t i = 0; i < cov.size(); ++i) hard[i] = cov[i] >= 128 ? 255 : 0;
            cov = hard;
        }
        blend_row(y, x, cov, pre, mask);
        // The next row most likely covers about the columns this one does:
        // asking for those pixels now lets memory answer while its coverage
        // is computed. Of a long row only the ends: the processor streams a
        // long run by itself, and an outline's row is empty in the middle.
        if (y + 1 < bottom()) {
            const std::uint8_t* next = at(0, y + 1);
            // Columns become 64-byte steps at 4 bytes a pixel. A run of 50 pixels from x = 100
            // spans bytes 400 to 600, so steps 6 to 9 are requested.
            const std::int64_t from = std::clamp<std::int64_t>(x, 0, width) * 4 / 64;
            const std::int64_t to =
                (std::clamp<std::int64_t>(std::int64_t{x} + std::ssize(cov), 0, width) * 4 + 63) / 64;
            constexpr std::int64_t whole = 24, ends = 2;
            for (std::int64_t line = from; line < to; ++line) {
                // For a span of steps 0 to 99 this requests 0 and 1, then jumps to 98 and 99.
                if (to - from > whole && line == from + ends) line = to - ends;
                __builtin_prefetch(next + line * 64, 1);
            }
        }
    });
}

namespace {

void store_run(std::uint8_t* d, std::size_t count, const Rgba& s) {
    for (std::size_t i = 0; i < count; ++i) put(d + i * 4, s);
}

}  // namespace

void PixmapMut::blend_row(std::int32_t y, std::int32_t x, std::span<const std::uint8_t> coverage, const Rgba& color,
                          const Mask* mask) {
    // Callers such as the glyph compositor may pass rows that reach past the sides; rows above or
    // below the view end here.
    if (y < top || y >= bottom() || !usable()) return;
    // Only the part of the row inside the view is touched.
    const std::int64_t first = std::max<std::int64_t>(0, -std::int64_t{x});
    // With width 100, ten bytes at x = 95 stop at index 5, and at x = −3 they start at index 3. A
    // row wholly to one side leaves `last` at or below `first`, and the loops do not run.
    const std::int64_t last =
        std::min<std::int64_t>(static_cast<std::int64_t>(coverage.size()), std::int64_t{width} - x);
    std::uint8_t* row = at(0, y);
    if (mask) {
        for (std::int64_t i = first; i < last; ++i) {
            const std::int64_t px = x + i;
            // The mask can differ at every pixel, so runs of equal coverage say nothing about the
            // result and each pixel is weighed alone.
            const std::uint8_t c = mul(coverage[static_cast<std::size_t>(i)], mask->at(px, y));
            if (c == 0) continue;
            std::uint8_t* d = row + px * 4;
            // An opaque colour at full coverage replaces the pixel, so the old value need not be
            // read.
            if (color[3] == 255 && c == 255)
                put(d, color);
            else
                source_over(d, scaled(color, c));
        }
        return;
    }
    // Runs of equal coverage share one scaled colour; the rest (the
    // anti-aliased borders) is composited pixel by pixel, eight bytes that are
    // not one byte repeated and all that follow them alike in one call.
    auto word_at = [&](std::int64_t i) {
        std::uint64_t word;
        // Copying through memcpy allows a read from any byte position without an alignment or
        // aliasing problem. Callers must ensure that i + 8 does not pass `last`.
        std::memcpy(&word, coverage.data() + i, 8);
        return word;
    };
    // Multiplying the low byte by 0x01…01 repeats it in all eight bytes, so 0x80 gives
    // 0x8080808080808080 and equality means a uniform word.
    auto uniform = [](std::uint64_t word) { return word == 0x0101010101010101ull * (word & 0xff); };
    // Where the run of equal bytes from a word of them ends. Stroked
    // outlines leave long empty stretches inside their rows, and fills long
    // full ones: eight bytes are compared at once, and the first that
    // differs is found from the word's bits.
    auto run_end = [&](std::int64_t i) {
        const std::uint8_t c = coverage[static_cast<std::size_t>(i)];
        const std::uint64_t same = 0x0101010101010101ull * c;
        // Starts past the first eight bytes because the caller has already found them equal.
        std::int64_t end = i + 8;
        while (end + 8 <= last) {
            if (const std::uint64_t diff = word_at(end) ^ same; diff != 0) {
                if constexpr (std::endian::native == std::endian::little)
                    return end + std::countr_zero(diff) / 8;
                else
                    return end + std::countl_zero(diff) / 8;
            }
            end += 8;
        }
        while (end < last && coverage[static_cast<std::size_t>(end)] == c) ++end;
        return end;
    };
    for (std::int64_t i = first; i < last;) {
        std::uint8_t* d = row + (x + i) * 4;
        // The length test comes first, so `word_at` never reads beyond `last`. A tail shorter than
        // eight bytes therefore also goes to `over_coverage`.
        if (i + 8 > last || !uniform(word_at(i))) {
            std::int64_t end = i + 8;
            while (end + 8 <= last && !uniform(word_at(end))) end += 8;
            // For a short tail i + 8 lies beyond the row and must be cut back. When the scan above
            // stops at a uniform word, the next round takes it as a run.
            end = std::min(end, last);
            composite::over_coverage(d, coverage.data() + i, static_cast<std::size_t>(end - i), color);
            i = end;
            continue;
        }
        const std::int64_t end = run_end(i);
        const std::uint8_t c = coverage[static_cast<std::size_t>(i)];
        const auto count = static_cast<std::size_t>(end - i);
        // Empty coverage leaves the pixels as they are, so the whole run is skipped without
        // touching them.
        if (c == 0) {
        } else if (color[3] == 255 && c == 255) {
            store_run(d, count, color);
        } else {
            composite::over_run(d, count, c == 255 ? color : scaled(color, c));
        }
        // Each branch moves i forward by at least one pixel, eight for a uniform run, so the loop
        // ends exactly at `last`.
        i = end;
    }
}

void PixmapMut::fill_rect(const geom::Rect& rect, const Paint& paint, const geom::Transform& t, const Mask* mask) {
    // Only a shift by whole pixels of a rectangle with whole edges covers each pixel fully or not
    // at all. Such a rectangle needs no edges or coverage, and anti-aliasing makes no difference
    // to it. Left 10.5 or a scale of 2 takes the path route.
    const bool aligned = t.sx == 1 && t.sy == 1 && t.kx == 0 && t.ky == 0 && whole(t.tx) && whole(t.ty) && !mask &&
                         whole(rect.left) && whole(rect.top) && whole(rect.right) && whole(rect.bottom);
    if (!aligned) {
        fill_path(path::PathBuilder::from_rect(rect), paint, FillRule::NonZero, t, mask);
        return;
    }
    if (!usable()) return;
    // Clamping both sides to the view turns a rectangle outside it into an empty range, caught
    // below.
    const std::int64_t x0 = std::clamp<std::int64_t>(scan::to_i32(rect.left + t.tx), 0, width);
    const std::int64_t x1 = std::clamp<std::int64_t>(scan::to_i32(rect.right + t.tx), 0, width);
    const std::int64_t y0 = std::clamp<std::int64_t>(scan::to_i32(rect.top + t.ty), top, bottom());
    const std::int64_t y1 = std::clamp<std::int64_t>(scan::to_i32(rect.bottom + t.ty), top, bottom());
    if (x0 >= x1 || y0 >= y1 || paint.color.a == 0) return;
    const Rgba pre = premultiply(paint.color);
    if (pre[3] == 255) {
        for (std::int64_t y = y0; y < y1; ++y)
            for (std::int64_t x = x0; x < x1; ++x) put(at(x, y), pre);
        return;
    }
    // One row of full coverage serves all rows, so a translucent rectangle is blended by the same
    // arithmetic as a filled outline.
    const std::vector<std::uint8_t> full(static_cast<std::size_t>(x1 - x0), 255);
    for (std::int64_t y = y0; y < y1; ++y)
        blend_row(static_cast<std::int32_t>(y), static_cast<std::int32_t>(x0), full, pre);
}

std::optional<Rgba> sample_bilinear(const Pixmap& source, float x, float y) {
    const float fx0 = std::floor(x), fy0 = std::floor(y);
    const float w = static_cast<float>(source.width()), h = static_cast<float>(source.height());
    // Position −1 is allowed because the right or lower neighbour may still be pixel 0. The
    // negated form refuses NaN before the casts.
    if (!(fx0 >= -1 && fy0 >= -1 && fx0 < w && fy0 < h)) return std::nullopt;
    const auto x0 = static_cast<std::int64_t>(fx0), y0 = static_cast<std::int64_t>(fy0);
    // Fractions become 256ths: x = 2.3 gives 77, so columns 2 and 3 weigh 179 and 77. Rounding can
    // give 256, which leaves the first neighbour a weight of 0, not a negative one.
    const auto fx = static_cast<std::uint32_t>(std::round((x - fx0) * 256.0f));
    const auto fy = static_cast<std::uint32_t>(std::round((y - fy0) * 256.0f));
    const std::uint32_t weights[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
    const std::int64_t offsets[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    std::uint32_t sum[4] = {0, 0, 0, 0};
    const std::span<const std::uint8_t> data = source.data();
    for (int n = 0; n < 4; ++n) {
        const std::int64_t px = x0 + offsets[n][0], py = y0 + offsets[n][1];
        // Neighbours outside count as transparent, since their weight is not shared among the
        // others; the image's border fades out over one source pixel.
        if (px < 0 || py < 0 || px >= source.width() || py >= source.height()) continue;
        const std::uint8_t* p = data.data() + (static_cast<std::size_t>(py) * source.width() + px) * 4;
        for (int k = 0; k < 4; ++k) sum[k] += weights[n] * p[k];
    }
    Rgba out;
    // The four weights add up to 65536, so the shift divides by their total and 32768 rounds to
    // nearest. The largest sum, 255·65536 + 32768, fits in 32 bits.
    for (int k = 0; k < 4; ++k) out[k] = static_cast<std::uint8_t>((sum[k] + 32768) >> 16);
    if (out[0] == 0 && out[3] == 0) return std::nullopt;
    return out;
}

void PixmapMut::draw_pixmap(std::int32_t x, std::int32_t y, const Pixmap& source, bool bilinear, std::uint8_t opacity,
                            const geom::Transform& t, const Mask* mask) {
    if (!usable()) return;
    const scan::ClipBox box = clip(mask);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // The target position of the image's top left corner; the transform applies to (x, y) as well
    // as to the image.
    const float ox = t.sx * fx + t.kx * fy + t.tx;
    const float oy = t.ky * fx + t.sy * fy + t.ty;
    const std::int64_t sw = source.width(), sh = source.height();
    auto opacity_at = [&](std::int64_t c, std::int64_t r) { return mask ? mul(opacity, mask->at(c, r)) : opacity; };

    // Here each target pixel shows exactly one source pixel, so `bilinear` is not consulted: a
    // sample at a pixel's centre would give that pixel all the weight.
    if (t.sx == 1 && t.sy == 1 && t.kx == 0 && t.ky == 0 && whole(ox) && whole(oy)) {
        const std::int64_t ix = to_i64(ox), iy = to_i64(oy);
        const std::int64_t c0 = std::max(box.left, ix), c1 = std::min(box.right, ix + sw);
        const std::int64_t r0 = std::max(box.top, iy), r1 = std::min(box.bottom, iy + sh);
        for (std::int64_t r = r0; r < r1; ++r) {
            const std::uint8_t* src = source.data().data() + static_cast<std::size_t>(r - iy) * sw * 4;
            for (std::int64_t c = c0; c < c1; ++c) {
                const Rgba s = load(src + (c - ix) * 4);
                const std::uint8_t a = opacity_at(c, r);
                // An empty source pixel or zero opacity changes nothing under source-over.
                if (a == 0 || (s[0] | s[1] | s[2] | s[3]) == 0) continue;
                if (a == 255 && s[3] == 255) {
                    put(at(c, r), s);
                } else {
                    source_over(at(c, r), scaled(s, a));
                }
            }
        }
        return;
    }

    // A mirrored image, with a negative sx or sy, still takes the scaled route; only rotation or
    // shear needs the general one.
    if (t.kx == 0 && t.ky == 0)
        detail::draw_pixmap_scaled(*this, x, y, source, bilinear, opacity, t, mask);
    else
        detail::draw_pixmap_mapped(*this, x, y, source, bilinear, opacity, t, mask);
}

namespace detail {

namespace {

struct Placement {
    float ox, oy;
    std::int64_t c0, c1, r0, r1;  // the target pixels the placed corners span, inside the clip
};

Placement place(const PixmapMut& target, std::int32_t x, std::int32_t y, const Pixmap& source, const geom::Transform& t,
                const Mask* mask) {
    const scan::ClipBox box = target.clip(mask);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float ox = t.sx * fx + t.kx * fy + t.tx;
    const float oy = t.ky * fx + t.sy * fy + t.ty;
    const float w = static_cast<float>(source.width()), h = static_cast<float>(source.height());
    // All four corners are mapped, because a flip or rotation can make any of them the extreme.
    // With sx = −1, width 10 and ox = 20 the columns run from 10 to 20. Floor and ceil take in
    // partly covered pixels.
    const float xs[4] = {ox, t.sx * w + ox, t.kx * h + ox, t.sx * w + t.kx * h + ox};
    const float ys[4] = {oy, t.ky * w + oy, t.sy * h + oy, t.ky * w + t.sy * h + oy};
    return {ox,
            oy,
            std::max<std::int64_t>(box.left, scan::to_i32(std::floor(*std::min_element(xs, xs + 4)))),
            std::min<std::int64_t>(box.right, scan::to_i32(std::ceil(*std::max_element(xs, xs + 4)))),
            std::max<std::int64_t>(box.top, scan::to_i32(std::floor(*std::min_element(ys, ys + 4)))),
            std::min<std::int64_t>(box.bottom, scan::to_i32(std::ceil(*std::max_element(ys, ys + 4))))};
}

void put_sample(std::uint8_t* d, const Rgba& s, std::uint8_t a) {
    if (s[3] == 255 && a == 255)
        put(d, s);
    else
        source_over(d, scaled(s, a));
}

// One axis of a bilinear sample at position p (source pixel centres at
// whole numbers): the two neighbours' indices, clamped inside, and their
// weights in 1/256, 0 for a neighbour outside. `valid` is false where the
// sample lies wholly outside.
struct Axis {
    std::uint32_t i0, i1;
    std::uint32_t w0, w1;
    bool valid;
};

Axis bilinear_axis(float p, std::int64_t size) {
    const float f0 = std::floor(p);
    // Also refuses NaN, before the cast below.
    if (!(f0 >= -1 && f0 < static_cast<float>(size))) return {0, 0, 0, 0, false};
    const auto i = static_cast<std::int64_t>(f0);
    const auto f = static_cast<std::uint32_t>(std::round((p - f0) * 256.0f));
    const bool in0 = i >= 0, in1 = i + 1 < size;
    // With size 4, p = −0.25 gives weights 0 and 192, both on index 0, and p = 3.5 gives 128 and
    // 0, both on index 3. Clamped indices keep every read inside the row even where the weight is
    // 0.
    return {static_cast<std::uint32_t>(in0 ? i : 0), static_cast<std::uint32_t>(in1 ? i + 1 : i), in0 ? 256 - f : 0,
            in1 ? f : 0, true};
}

}  // namespace

void draw_pixmap_scaled(PixmapMut& target, std::int32_t x, std::int32_t y, const Pixmap& source, bool bilinear,
                        std::uint8_t opacity, const geom::Transform& t, const Mask* mask) {
    const float det = t.sx * t.sy - t.kx * t.ky;
    // A transform that flattens the image to a line or point has no usable inverse, and nothing is
    // drawn.
    if (!target.usable() || !std::isfinite(det) || std::fabs(det) < 1e-12f) return;
    const Placement at = place(target, x, y, source, t, mask);
    // Each column keeps one source x and each row one source y only without
    // rotation or shear, and with finite offsets: the per-pixel terms those
    // leave out are then zeros, which can change no more than a zero's sign.
    if (t.kx != 0 || t.ky != 0 || !std::isfinite(at.ox) || !std::isfinite(at.oy)) {
        draw_pixmap_mapped(target, x, y, source, bilinear, opacity, t, mask);
        return;
    }
    if (at.c0 >= at.c1 || at.r0 >= at.r1) return;
    // With no shear, sy/det equals 1/sx: at sx = 2 the target column five right of the origin has
    // its centre at 5.5 and reads u = 2.75, source column 2. The products keep the shape of the
    // general mapping, so both routes round alike.
    const float inv = 1.0f / det;
    const std::int64_t sw = source.width(), sh = source.height();
    const float w = static_cast<float>(sw), h = static_cast<float>(sh);
    const std::uint8_t* src = source.data().data();
    auto opacity_at = [&](std::int64_t c, std::int64_t r) { return mask ? mul(opacity, mask->at(c, r)) : opacity; };
    // Source positions by column and by row, as the per-pixel mapping finds them.
    auto u_of = [&](std::int64_t c) { return (t.sy * (static_cast<float>(c) + 0.5f - at.ox)) * inv; };
    auto v_of = [&](std::int64_t r) { return (t.sx * (static_cast<float>(r) + 0.5f - at.oy)) * inv; };
    const auto columns = static_cast<std::size_t>(at.c1 - at.c0);

    if (!bilinear) {
        std::vector<std::int64_t> column(columns);
        for (std::size_t i = 0; i < columns; ++i) {
            const float fu = std::floor(u_of(at.c0 + static_cast<std::int64_t>(i)));
            // −1 marks a target column whose centre falls outside the source. The range test comes
            // before the cast, so NaN ends up here too.
            column[i] = fu >= 0 && fu < w ? static_cast<std::int64_t>(fu) : -1;
        }
        for (std::int64_t r = at.r0; r < at.r1; ++r) {
            const float fv = std::floor(v_of(r));
            // Rows whose centre misses the source are skipped before any pointer is formed.
            if (!(fv >= 0 && fv < h)) continue;
            const std::uint8_t* line = src + static_cast<std::size_t>(fv) * source.width() * 4;
            for (std::size_t i = 0; i < columns; ++i) {
                if (column[i] < 0) continue;
                const std::int64_t c = at.c0 + static_cast<std::int64_t>(i);
                const std::uint8_t a = opacity_at(c, r);
                if (a == 0) continue;
                put_sample(target.at(c, r), load(line + column[i] * 4), a);
            }
        }
        return;
    }

    // A sample is w0·(its top row's pair) + w1·(its bottom row's pair), each
    // pair weighed by the column: the same integer sum as weighing the four
    // neighbours one by one. A source row's weighed pairs (below 2^16) are
    // made once and serve every target row that reads that source row.
    std::vector<Axis> column(columns);
    for (std::size_t i = 0; i < columns; ++i) {
        // Subtracting 0.5 moves from pixel edges to pixel centres: u = 2.75 becomes 2.25, which
        // weighs columns 2 and 3 by 192 and 64.
        column[i] = bilinear_axis(u_of(at.c0 + static_cast<std::int64_t>(i)) - 0.5f, sw);
        // A column wholly outside weighs nothing, so its sample is empty and skipped.
        if (!column[i].valid) column[i].w0 = column[i].w1 = 0;
    }
    struct Pairs {
        std::int64_t row = -1;
        std::vector<std::uint16_t> sums;
    };
    // Two slots are enough, as one target row reads at most two source rows. When the next target
    // row moves on by one source row, one of the two is already there.
    Pairs pairs[2];
    for (Pairs& p : pairs) p.sums.resize(columns * 4);
    // The pairs of a source row, made in the slot that does not hold `other`.
    auto pairs_of = [&](std::int64_t row, std::int64_t other) -> const std::uint16_t* {
        for (const Pairs& p : pairs)
            if (p.row == row) return p.sums.data();
        // Sparing `other` matters: the top row's pointer is still in use while the bottom row is
        // made, and overwriting its slot would blend a row with itself.
        Pairs& p = pairs[0].row == other ? pairs[1] : pairs[0];
        const std::uint8_t* line = src + static_cast<std::size_t>(row) * source.width() * 4;
        for (std::size_t i = 0; i < columns; ++i) {
            const Axis& col = column[i];
            const std::uint8_t *a = line + col.i0 * 4, *b = line + col.i1 * 4;
            // The two weights add up to at most 256, so the largest value is 256·255 = 65280,
            // which fits in 16 bits.
            for (int k = 0; k < 4; ++k) p.sums[i * 4 + k] = static_cast<std::uint16_t>(col.w0 * a[k] + col.w1 * b[k]);
        }
        p.row = row;
        return p.sums.data();
    };
    std::vector<std::uint8_t> samples(columns * 4);
    for (std::int64_t r = at.r0; r < at.r1; ++r) {
        const Axis row = bilinear_axis(v_of(r) - 0.5f, sh);
        if (!row.valid) continue;
        // At the image's border both indices can be the same row; the second call then finds the
        // slot just filled.
        const std::uint16_t* top = pairs_of(row.i0, row.i1);
        const std::uint16_t* bottom = pairs_of(row.i1, row.i0);
        for (std::size_t k = 0; k < columns * 4; ++k)
            samples[k] = static_cast<std::uint8_t>((row.w0 * top[k] + row.w1 * bottom[k] + 32768) >> 16);
        for (std::size_t i = 0; i < columns; ++i) {
            const std::uint8_t* sp = samples.data() + i * 4;
            // Nothing is drawn for an empty sample, by the same test that makes `sample_bilinear`
            // return none.
            if (sp[0] == 0 && sp[3] == 0) continue;
            const std::int64_t c = at.c0 + static_cast<std::int64_t>(i);
            const std::uint8_t a = opacity_at(c, r);
            // An opaque sample at full opacity is copied; anything else needs the old pixel for
            // blending.
            if (a == 255 && sp[3] == 255)
                std::memcpy(target.at(c, r), sp, 4);
            else if (a != 0)
                source_over(target.at(c, r), scaled(load(sp), a));
        }
    }
}

void draw_pixmap_mapped(PixmapMut& target, std::int32_t x, std::int32_t y, const Pixmap& source, bool bilinear,
                        std::uint8_t opacity, const geom::Transform& t, const Mask* mask) {
    if (!target.usable()) return;
    const float det = t.sx * t.sy - t.kx * t.ky;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return;
    // The range is the bounding box of the mapped image, so under rotation it includes target
    // pixels that the image does not cover.
    const Placement at = place(target, x, y, source, t, mask);
    const float w = static_cast<float>(source.width()), h = static_cast<float>(source.height());
    auto opacity_at = [&](std::int64_t c, std::int64_t r) { return mask ? mul(opacity, mask->at(c, r)) : opacity; };
    const float inv = 1.0f / det;
    for (std::int64_t r = at.r0; r < at.r1; ++r) {
        const float dy = static_cast<float>(r) + 0.5f - at.oy;
        for (std::int64_t c = at.c0; c < at.c1; ++c) {
            const float dx = static_cast<float>(c) + 0.5f - at.ox;
            // The inverse of the linear part, applied to the target pixel's centre. For a quarter
            // turn with ky = 1, kx = −1 and sx = sy = 0, det is 1, and dx = −2.5, dy = 3.5 gives u
            // = 3.5, v = 2.5: source pixel (3, 2).
            const float u = (t.sy * dx - t.kx * dy) * inv;
            const float v = (t.sx * dy - t.ky * dx) * inv;
            std::optional<Rgba> s;
            if (bilinear) {
                // `sample_bilinear` expects pixel centres at whole numbers, half a pixel away from
                // u and v.
                s = sample_bilinear(source, u - 0.5f, v - 0.5f);
            } else {
                const float fu = std::floor(u), fv = std::floor(v);
                // A position outside the source leaves `s` empty and the target pixel unchanged;
                // the test also keeps NaN from the casts.
                if (fu >= 0 && fu < w && fv >= 0 && fv < h)
                    s = load(source.data().data() +
                             (static_cast<std::size_t>(fv) * source.width() + static_cast<std::size_t>(fu)) * 4);
            }
            const std::uint8_t a = opacity_at(c, r);
            if (!s || a == 0) continue;
            put_sample(target.at(c, r), *s, a);
        }
    }
}

}  // namespace detail

}  // namespace tavrinel_raster::pixmap

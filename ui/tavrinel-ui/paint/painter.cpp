/*
 * Draws rectangles, shapes, text, icons and pictures onto a canvas, or records them: while record
 * points to a list, the drawing calls push operations with device bounds and a key instead of
 * writing pixels. Calls take logical units, which scale turns into device pixels, and are tested
 * against the innermost entry of the clip stack first. Replaying a list runs the same pixel code,
 * held to window_ when only part of the canvas is wanted. The covered spans tell row drawing which
 * pixels a later opaque fill will overwrite, and under_key_ marks the operations recorded under
 * such a fill.
 */
#include "tavrinel-ui/paint/painter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tavrinel-raster/composite.h"
#include "tavrinel-raster/stroke.h"
#include "tavrinel-ui/paint/clear_sse2.h"
#include "tavrinel-ui/text/marks.h"

namespace tavrinel_ui::paint {

namespace raster = tavrinel_raster;
using raster::geom::Transform;
using raster::path::Path;
using raster::path::PathBuilder;

namespace {

raster::pixmap::Paint paint_of(Color c, bool anti_alias = true) {
    return {{c.r, c.g, c.b, c.a}, anti_alias};
}

// NaN loses to the shape's own coordinate.
float max_keep(float own, float other) {
    // A NaN in own stays NaN, so the comparisons that callers make with the result are false and
    // the shape counts as outside the clip.
    const float m = std::max(own, other);
    return std::isnan(m) || std::isnan(other) ? own : m;
}
float min_keep(float own, float other) {
    const float m = std::min(own, other);
    return std::isnan(m) || std::isnan(other) ? own : m;
}

// Rounds half away from zero, as 12.5 to 13, and pins what does not fit; converting an
// out-of-range float to an integer is undefined. NaN becomes 0.
std::int32_t saturate(float v) {
    const float r = std::round(v);
    if (std::isnan(r)) return 0;
    if (r <= -2147483648.0f) return INT32_MIN;
    // As a float this constant is 2147483648, one past the largest int32, so the test must include
    // equality.
    if (r >= 2147483647.0f) return INT32_MAX;
    return static_cast<std::int32_t>(r);
}

// The first channel goes in the lowest byte: 1, 2, 3, 4 gives 0x04030201.
std::uint64_t pack(const raster::pixmap::Rgba& p) {
    return std::uint64_t{p[0]} | std::uint64_t{p[1]} << 8 | std::uint64_t{p[2]} << 16 | std::uint64_t{p[3]} << 24;
}

// An address names an object only while it lives, so an operation that puts one in its key also
// holds the object.
std::uint64_t address(const void* p) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
}

// Widened without sign, so that two of them fit one word as x << 32 | y.
std::uint64_t fbits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

// The tight box of the rows that hold pixels: a row at x 3, y 5 with length 4 gives columns 3 to 7
// and rows 5 to 6. With no such row the box stays inside out, which counts as empty.
DeviceBox rows_box(const text::GlyphCoverage& coverage) {
    DeviceBox b{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (const auto& row : coverage.rows) {
        if (row.length == 0) continue;
        b.left = std::min<std::int64_t>(b.left, row.x);
        b.right = std::max<std::int64_t>(b.right, std::int64_t{row.x} + row.length);
        b.top = std::min<std::int64_t>(b.top, row.y);
        b.bottom = std::max<std::int64_t>(b.bottom, std::int64_t{row.y} + 1);
    }
    return b;
}

// An empty side is dropped, not merged; otherwise a default box of zeros would stretch the result
// to the canvas corner.
DeviceBox join(const DeviceBox& a, const DeviceBox& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The pixels of a picture, eight bytes a step: the key of a copy kept for replay.
std::uint64_t content_key(const Pixmap& p) {
    const auto bytes = p.data();
    // The size goes in first, so that a 2 by 8 and a 4 by 4 picture of the same bytes start from
    // different values.
    std::uint64_t h = mix(p.width(), p.height());
    std::size_t i = 0;
    std::uint64_t a = 0, b = 0;
    // Two independent lanes, so that one multiplication need not wait for the other. A 5 by 5
    // picture has 100 bytes: six steps take 96 and the loop below the last 4.
    for (; i + 16 <= bytes.size(); i += 16) {
        std::uint64_t x, y;
        std::memcpy(&x, bytes.data() + i, 8);
        std::memcpy(&y, bytes.data() + i + 8, 8);
        a = (a ^ x) * 0x9E3779B97F4A7C15ull;
        b = (b ^ y) * 0xC2B2AE3D27D4EB4Full;
        a ^= a >> 29;
        b ^= b >> 31;
    }
    for (; i < bytes.size(); ++i) a = (a ^ bytes[i]) * 0x100000001B3ull;
    return mix(mix(h, a), b);
}

// One value per kind of drawing, mixed in first, so that equal arguments to different calls do not
// give equal keys.
enum : std::uint64_t {
    KEY_CLEAR = 1,
    KEY_RECT,
    KEY_ROWS,
    KEY_ICON,
    KEY_FILL,
    KEY_STROKE,
    KEY_IMAGE,
    KEY_UNDER,
    KEY_NAMED_IMAGE
};

}  // namespace

// The device pixels drawing can reach now: the innermost clip, which push_clip has already cut by
// those around it, cut once more to the canvas. It can be empty.
DeviceBox Painter::clip_box() const {
    if (clips.empty()) return canvas_box();
    const DeviceKey k = device_key(clips.back().rect);
    return meet({k[0], k[1], k[2], k[3]}, canvas_box());
}

// Rounds outward and adds the margin, so that the box holds each pixel an anti-aliased edge may
// touch. At scale 1.5 an x of 3 and a width of 5 give 4 to 12, and with a margin of 2 it is 2 to
// 14.
DeviceBox Painter::device_bounds(const Rect& b, std::int64_t margin) const {
    const float l = std::floor(scale * b.x), t = std::floor(scale * b.y);
    const float r = std::ceil(scale * (b.x + b.w)), btm = std::ceil(scale * (b.y + b.h));
    // Bounds that cannot be measured count as everything the clip lets through: too large costs
    // time, too small would leave stale pixels.
    if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(r) || !std::isfinite(btm)) return clip_box();
    // Clamped so that no sum below overflows; the canvas cuts it anyway.
    auto clamp = [](float v) { return static_cast<std::int64_t>(std::clamp(v, -4.0e9f, 4.0e9f)); };
    return meet({clamp(l) - margin, clamp(t) - margin, clamp(r) + margin, clamp(btm) + margin}, clip_box());
}

// The single way into the list; needs record to be set. Bounds are cut to the canvas here, and
// replay relies on that when it writes a rectangle without checking its edges again.
void Painter::push_op(DrawOp op) {
    op.bounds = meet(op.bounds, canvas_box());
    // The two Under markers have no bounds of their own but must both stay: without the end
    // marker, replay would go on leaving out the covered pixels.
    if (op.kind != DrawOp::Kind::UnderBegin && op.kind != DrawOp::Kind::UnderEnd && op.bounds.empty()) return;
    record->ops.push_back(std::move(op));
}

// Tells whether a box lies inside the innermost clip (no mask needed), partly inside or outside.
// Against a clip of 0 to 100, a box from 90 to 110 is Masked and one from 100 to 120 is Skip,
// since touching edges share no area.
Clip Painter::clip_for(const Rect& b) const {
    if (clips.empty()) return Clip::Whole;
    const Rect& t = clips.back().rect;
    if (b.x >= t.x && b.y >= t.y && b.x + b.w <= t.x + t.w && b.y + b.h <= t.y + t.h) return Clip::Whole;
    const bool across = max_keep(b.x, t.x) < min_keep(b.x + b.w, t.x + t.w);
    const bool down = max_keep(b.y, t.y) < min_keep(b.y + b.h, t.y + t.h);
    return across && down ? Clip::Masked : Clip::Skip;
}

// Both edges are scaled and rounded on their own, not the width, so that rectangles which meet in
// logical units meet in pixels too: at scale 1.25, x 10 and width 21 give 13 to 39, and a
// neighbour starting at 31 also starts at 39.
DeviceKey Painter::device_key(const Rect& r) const {
    return {saturate(scale * r.x), saturate(scale * r.y), saturate(scale * (r.x + r.w)), saturate(scale * (r.y + r.h))};
}

// Fills a path now or records it. The bounds must hold the whole path, because they decide the
// clip and the damage, and the key must stand for its geometry; colour, scale and mask are mixed
// in here.
void Painter::fill_shape(Path path, const Rect& bounds, Color color, std::uint64_t key) {
    const Clip clip = clip_for(bounds);
    if (clip == Clip::Skip) return;
    if (record) {
        DrawOp op{.kind = DrawOp::Kind::Path, .bounds = device_bounds(bounds, 2)};
        // under_key_ belongs in the key because the same shape recorded beneath another fill is
        // not the same drawing to compare with.
        op.key = mix(mix(mix(mix(KEY_FILL, key), pack({color.r, color.g, color.b, color.a})), fbits(scale)),
                     mix(address(mask_for(clip)), under_key_));
        op.color = color;
        op.path = std::make_shared<const Path>(std::move(path));
        // The operation shares the mask, so the list can be replayed after the clip is popped.
        if (clip == Clip::Masked) op.mask = clips.back().mask;
        return push_op(std::move(op));
    }
    canvas.fill_path(path, paint_of(color), raster::pixmap::FillRule::NonZero, Transform::scale_by(scale, scale),
                     mask_for(clip));
}

// As fill_shape, for an outline. Width and cap change the pixels without changing the path, so
// they go into the key as well.
void Painter::stroke_shape(Path path, const Rect& bounds, float width, bool round, Color color, std::uint64_t key) {
    const Clip clip = clip_for(bounds);
    if (clip == Clip::Skip) return;
    raster::stroke::Stroke stroke{width, 4, round ? raster::stroke::LineCap::Round : raster::stroke::LineCap::Butt,
                                  raster::stroke::LineJoin::Miter};
    if (record) {
        DrawOp op{.kind = DrawOp::Kind::Path, .bounds = device_bounds(bounds, 2)};
        op.key = mix(mix(mix(mix(KEY_STROKE, key), pack({color.r, color.g, color.b, color.a})), fbits(scale)),
                     mix(mix(address(mask_for(clip)), under_key_), mix(fbits(width), round)));
        op.color = color;
        op.path = std::make_shared<const Path>(std::move(path));
        op.stroke = stroke;
        if (clip == Clip::Masked) op.mask = clips.back().mask;
        return push_op(std::move(op));
    }
    canvas.stroke_path(path, paint_of(color), stroke, Transform::scale_by(scale, scale), mask_for(clip));
}

// Sets the whole canvas whatever the clip, and replaces the pixels instead of blending, even for a
// translucent colour.
void Painter::clear(Color color) {
    const raster::pixmap::Rgba p = raster::pixmap::premultiply({color.r, color.g, color.b, color.a});
    if (record) {
        DrawOp op{.kind = DrawOp::Kind::Clear, .bounds = canvas_box(), .key = mix(KEY_CLEAR, pack(p)), .pre = p};
        return push_op(std::move(op));
    }
    clear_pixels(p);
}

// Takes one of three ways: a loop over the window alone, streamed stores for a large canvas, or
// copies of a small block.
void Painter::clear_pixels(const raster::pixmap::Rgba& p) {
    if (window_) {
        const DeviceBox b = meet(*window_, canvas_box());
        if (b.empty()) return;
        std::uint8_t* const base = canvas.data_mut().data();
        for (std::int64_t y = b.top; y < b.bottom; ++y)
            for (std::int64_t x = b.left; x < b.right; ++x)
                std::memcpy(base + (static_cast<std::size_t>(y) * canvas.width() + static_cast<std::size_t>(x)) * 4,
                            p.data(), 4);
        return;
    }
    auto bytes = canvas.data_mut();
    const std::uint8_t pixel[4] = {p[0], p[1], p[2], p[3]};
    // A canvas of 1024 by 1024 pixels is exactly 4 MiB and already streams. A false answer means
    // nothing was written, so the copy below starts from the beginning.
    if (bytes.size() >= stream_clear_bytes && stream_clear(bytes.first(bytes.size() / 4 * 4), pixel)) return;
    // One block of pixels, then copies of it: the block stays in the
    // nearest cache, so the canvas is only written, at memcpy's speed.
    constexpr std::size_t block = 4096;
    // For 10000 bytes the first 4096 are set pixel by pixel, then 4096 and 1808 bytes are copied
    // from them. No copy is longer than the block, so source and target never overlap, as memcpy
    // needs.
    const std::size_t first = std::min(block, bytes.size() / 4 * 4);
    for (std::size_t i = 0; i < first; i += 4) std::memcpy(bytes.data() + i, p.data(), 4);
    for (std::size_t i = first; i + 4 <= bytes.size(); i += block)
        std::memcpy(bytes.data() + i, bytes.data(), std::min(block, bytes.size() / 4 * 4 - i));
}

// Snaps the rectangle to whole device pixels, so its edges are never blended. The negated
// comparisons also turn away NaN sizes.
void Painter::fill_rect(const Rect& r, Color color) {
    if (color.a == 0 || !(r.w > 0) || !(r.h > 0)) return;
    float left = std::round(scale * r.x), top = std::round(scale * r.y);
    float right = std::round(scale * (r.x + r.w)), bottom = std::round(scale * (r.y + r.h));
    // A thin line must not round away: at scale 1, y 10.1 and height 0.2 give 10 and 10, and the
    // bottom becomes 11. This comes before the clip, which may still remove the line.
    right = std::max(right, left + 1);
    bottom = std::max(bottom, top + 1);
    if (!clips.empty()) {
        const DeviceKey k = device_key(clips.back().rect);
        left = std::max(left, static_cast<float>(k[0]));
        top = std::max(top, static_cast<float>(k[1]));
        right = std::min(right, static_cast<float>(k[2]));
        bottom = std::min(bottom, static_cast<float>(k[3]));
    }
    // Infinite edges may have been brought into range by the clip; what is still not finite here
    // draws nothing.
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) return;
    if (right <= left || bottom <= top) return;
    // Whole pixels only, cut to the canvas, so huge edges never reach the arithmetic below.
    left = std::max(left, 0.0f);
    top = std::max(top, 0.0f);
    right = std::min(right, static_cast<float>(canvas.width()));
    bottom = std::min(bottom, static_cast<float>(canvas.height()));
    if (right <= left || bottom <= top) return;
    const raster::pixmap::Rgba pre = raster::pixmap::premultiply({color.r, color.g, color.b, color.a});
    // Within the canvas and not empty from here on, so the conversion cannot overflow and
    // rect_rows may index with it.
    const DeviceBox box{static_cast<std::int64_t>(left), static_cast<std::int64_t>(top),
                        static_cast<std::int64_t>(right), static_cast<std::int64_t>(bottom)};
    if (record) {
        DrawOp op{.kind = DrawOp::Kind::Rect, .bounds = box, .pre = pre};
        // The key uses the snapped box, not the logical one, so a move too small to change a pixel
        // causes no damage.
        op.key =
            mix(mix(mix(mix(KEY_RECT, pack(pre)), under_key_), mix(box.left, box.top)), mix(box.right, box.bottom));
        return push_op(std::move(op));
    }
    rect_rows(box, pre);
}

// Shared by direct drawing and replay. Cutting to the window first spares the walk over rows
// outside it; the covered pixels are left out row by row.
void Painter::rect_rows(const DeviceBox& box, const raster::pixmap::Rgba& pre) {
    const DeviceBox b = window_ ? meet(box, *window_) : box;
    std::uint8_t* const base = canvas.data_mut().data();
    for (std::int64_t y = b.top; y < b.bottom; ++y)
        uncovered(y, b.left, b.right, [&](std::int64_t a, std::int64_t e) {
            fill_span(base + (static_cast<std::size_t>(y) * canvas.width() + static_cast<std::size_t>(a)) * 4,
                      static_cast<std::size_t>(e - a), pre);
        });
}

// Calls draw for the parts of a row that are inside the window and not covered: none, one or two
// times. With columns 20 to 80 covered, a row from 0 to 100 gives 0 to 20 and 80 to 100. Row
// drawing goes through here, so that the window and the covered spans are obeyed alike.
template <typename Draw>
void Painter::uncovered(std::int64_t y, std::int64_t from, std::int64_t to, Draw&& draw) const {
    if (window_) {
        if (y < window_->top || y >= window_->bottom) return;
        from = std::max(from, window_->left);
        to = std::min(to, window_->right);
        if (from >= to) return;
    }
    // Spans are stored by row from covered.top on; a row above or below them is drawn whole.
    const std::int64_t i = y - covered.top;
    if (i < 0 || i >= std::ssize(covered.spans)) return draw(from, to);
    const auto [a, b] = covered.spans[static_cast<std::size_t>(i)];
    // A pair with nothing between its ends marks a row without cover inside the stored range.
    if (a >= b || b <= from || a >= to) return draw(from, to);
    if (from < a) draw(from, a);
    if (b < to) draw(b, to);
}

// Draws a shape from the coverage cache. The callback makes the edges and runs only on a miss, and
// the colour is not part of the key, so the same shape in another colour finds the same rows.
void Painter::cached_shape(ShapeKey key, const Rect& bounds, Color color,
                           const std::function<raster::scan::Edges()>& edges) {
    const Clip clip = clip_for(bounds);
    if (clip == Clip::Skip) return;
    const Mask* mask = mask_for(clip);
    const raster::scan::ClipBox box = canvas.as_mut().clip(mask);
    // The painter calls use at most the first six values, which leaves the last for the scale. The
    // box is in the key because the rows are cut to it: the same shape under another clip is
    // another entry.
    key.values[6] = std::bit_cast<std::uint32_t>(scale);
    key.box = {box.left, box.top, box.right, box.bottom};
    const ShapeCoverage coverage = icons.shapes.get(key, edges);
    emit_rows(coverage, raster::pixmap::premultiply({color.r, color.g, color.b, color.a}), mask);
}

// Hands rows to the canvas or to the list. The coverage itself is shared, not copied, and the
// shift says where it lands. ink_given, when present, is the box of the rows before the shift.
void Painter::emit_rows(const std::shared_ptr<const text::GlyphCoverage>& coverage, const raster::pixmap::Rgba& pre,
                        const Mask* mask, const RowShift& shift, const DeviceBox* ink_given) {
    if (!coverage) return;
    if (!record) return blend_rows(*coverage, pre, mask, shift);
    // The rows are already cut to the box of this mask, so the operation can do without it. An
    // empty clip has no pixels to draw, so nothing is recorded.
    if (mask && !clips.empty() && mask == clips.back().built) {
        if (clips.back().empty) return;
        mask = nullptr;
    }
    // The rows' box when their owner keeps it: a scrolled text's rows are
    // not walked again each frame.
    const DeviceBox ink = ink_given ? *ink_given : rows_box(*coverage);
    if (ink.empty()) return;
    DrawOp op{.kind = DrawOp::Kind::Rows,
              .bounds = meet({ink.left + shift.dx, ink.top + shift.dy, ink.right + shift.dx, ink.bottom + shift.dy},
                             {shift.box[0], shift.box[1], shift.box[2], shift.box[3]}),
              .pre = pre,
              .rows = coverage,
              .shift = shift};
    // A mask that stays narrows the bounds, so that a change outside the clip is not counted as
    // damage.
    if (mask) {
        op.mask = clips.back().mask;
        op.bounds = meet(op.bounds,
                         {mask->x, mask->y, std::int64_t{mask->x} + mask->width, std::int64_t{mask->y} + mask->height});
    }
    // The address stands for the rows, and the operation holds them, so no other coverage can take
    // that address while the list lives. Offset and box follow, since the same rows drawn
    // elsewhere are other pixels.
    std::uint64_t placed = mix(mix(KEY_ROWS, address(coverage.get())), pack(pre));
    placed = mix(mix(placed, static_cast<std::uint64_t>(shift.dx)), static_cast<std::uint64_t>(shift.dy));
    for (const std::int64_t side : shift.box) placed = mix(placed, static_cast<std::uint64_t>(side));
    op.key = mix(placed, mix(address(mask), under_key_));
    push_op(std::move(op));
}

// Blends rows onto the canvas, each moved by the shift, cut to its box, then cut by the window,
// the covered spans and the canvas. Full runs without a mask are filled; the others are blended
// from their coverage bytes.
void Painter::blend_rows(const text::GlyphCoverage& coverage, const raster::pixmap::Rgba& pre, const Mask* mask,
                         const RowShift& shift) {
    // A built mask is 255 over all of its box, so rows already cut to the
    // box blend as they would through it, without a look-up per pixel.
    if (mask && !clips.empty() && mask == clips.back().built) {
        if (clips.back().empty) return;
        mask = nullptr;
    }
    // Each row starts on pixels the processor has not fetched yet, and
    // cached coverage leaves no rasterising to hide the wait: rows about ten
    // lines ahead are asked for (their ends; a long run streams itself).
    std::uint8_t* const base = canvas.data_mut().data();
    const std::int64_t width = canvas.width(), height = canvas.height();
    constexpr std::size_t ahead = 32;
    auto fetch = [&](const text::GlyphCoverage::Row& row) {
        const std::int64_t y = row.y + shift.dy, x = row.x + shift.dx;
        if (y < 0 || y >= height) return;
        // Clamped to the line, so that the addresses asked for stay on the canvas even where the
        // row starts or ends outside it.
        const std::int64_t from = std::clamp<std::int64_t>(x, 0, width - 1);
        const std::int64_t to = std::clamp<std::int64_t>(x + row.length, 1, width) - 1;
        const std::uint8_t* line = base + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width)) * 4;
        __builtin_prefetch(line + from * 4, 1);
        __builtin_prefetch(line + from * 4 + 64, 1);
        __builtin_prefetch(line + to * 4, 1);
    };
    const auto& rows = coverage.rows;
    for (std::size_t i = 0; i < rows.size() && i < ahead; ++i) fetch(rows[i]);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + ahead < rows.size()) fetch(rows[i + ahead]);
        const auto& kept = rows[i];
        // The row moved and cut to the shift's box.
        const std::int64_t y = kept.y + shift.dy, x0 = kept.x + shift.dx;
        if (y < shift.box[1] || y >= shift.box[3]) continue;
        // The offsets count from the start of the kept row. With a box from 10 to 50, x 4, length
        // 20 and a shift of 3, the row starts at 7, 3 pixels are cut and 17 are drawn from 10 on.
        const std::int64_t cut = std::max<std::int64_t>(0, shift.box[0] - x0);
        const std::int64_t end = std::min<std::int64_t>(kept.length, shift.box[2] - x0);
        if (cut >= end) continue;
        const std::int64_t x = x0 + cut;
        const std::int64_t length = end - cut;
        // An offset in the shared block means 255 throughout, so the length alone is enough. With
        // a mask the row takes the way below and reads the block like any other bytes.
        if (!mask && kept.offset >= coverage.full_from) {
            const std::int64_t from = std::max<std::int64_t>(x, 0);
            const std::int64_t to = std::min<std::int64_t>(x + length, width);
            if (y >= 0 && y < height && from < to)
                uncovered(y, from, to, [&](std::int64_t a, std::int64_t b) {
                    fill_span(base + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                      static_cast<std::size_t>(a)) *
                                         4,
                              static_cast<std::size_t>(b - a), pre);
                });
            continue;
        }
        const auto bytes = std::span(coverage.bytes)
                               .subspan(kept.offset + static_cast<std::size_t>(cut), static_cast<std::size_t>(length));
        // The callback may get only a part of the row, so the byte position is taken from its
        // distance to x, the column of the first byte.
        uncovered(y, x, x + length, [&](std::int64_t a, std::int64_t b) {
            if (mask) {
                canvas.blend_row(static_cast<std::int32_t>(y), static_cast<std::int32_t>(a),
                                 bytes.subspan(static_cast<std::size_t>(a - x), static_cast<std::size_t>(b - a)), pre,
                                 mask);
                return;
            }
            // Without a mask the run goes to the vector blend whole, the
            // same arithmetic as blending it pixel by pixel.
            if (y < 0 || y >= height) return;
            // The left cut moves the coverage pointer by as much as the target, or the bytes would
            // slide along the row.
            const std::int64_t from = std::max<std::int64_t>(a, 0), to = std::min<std::int64_t>(b, width);
            if (from >= to) return;
            raster::composite::over_coverage(base + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                                     static_cast<std::size_t>(from)) *
                                                        4,
                                             bytes.data() + (from - x), static_cast<std::size_t>(to - from), pre);
        });
    }
}

// A run of full coverage as blending it would leave it: the colour itself
// when opaque, else source-over of it, without looking at coverage bytes.
void Painter::fill_span(std::uint8_t* d, std::size_t count, const raster::pixmap::Rgba& pre) {
    // No edge is checked here: callers cut the run to the canvas first.
    if (pre[3] == 255) {
        for (std::size_t i = 0; i < count; ++i) std::memcpy(d + 4 * i, pre.data(), 4);
        return;
    }
    raster::composite::over_run(d, count, pre);
}

namespace {

// Exact bits as integers give the cache keys a total order, which a map needs and floats with NaN
// lack. 0 and -0 become different keys, at the cost of one extra entry.
std::uint32_t bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

}  // namespace

// The rows of these shapes come from the window's coverage cache: the same
// pixels as filling or stroking the path, without rasterising a shape that
// is drawn again in place.
void Painter::fill_rrect(const Rect& r, float radius, Color color) {
    if (color.a == 0 || !(r.w > 0) || !(r.h > 0)) return;
    // Square corners take the snapping way, so such a rectangle has hard edges, while a rounded
    // one at a fractional position has blended ones.
    if (radius <= 0) return fill_rect(r, color);
    // The first number keeps the shapes apart: 1 is the filled rounded rectangle, 2 its stroke, 3
    // the filled circle and 4 its stroke. rrect_coverage must build the same key as this call.
    const ShapeKey key{1, {bits(r.x), bits(r.y), bits(r.w), bits(r.h), bits(radius)}};
    cached_shape(key, r, color, [&] {
        auto path = svg::rounded_rect(r.x, r.y, r.w, r.h, radius);
        return path ? raster::pixmap::path_edges(*path, Transform::scale_by(scale, scale)) : raster::scan::Edges{};
    });
}

// The same key and edges as fill_rrect, so that under_rrect looks at the rows the fill will blend
// later, and that fill usually finds them kept.
ShapeCoverage Painter::rrect_coverage(const Rect& r, float radius, const Mask* mask) {
    ShapeKey key{1, {bits(r.x), bits(r.y), bits(r.w), bits(r.h), bits(radius)}};
    const raster::scan::ClipBox box = canvas.as_mut().clip(mask);
    key.values[6] = std::bit_cast<std::uint32_t>(scale);
    key.box = {box.left, box.top, box.right, box.bottom};
    return icons.shapes.get(key, [&] {
        auto path = svg::rounded_rect(r.x, r.y, r.w, r.h, radius);
        return path ? raster::pixmap::path_edges(*path, Transform::scale_by(scale, scale)) : raster::scan::Edges{};
    });
}

// Draws what beneath draws and then the rounded rectangle over it, but keeps the first from
// writing pixels that the second replaces whole. It collects the full runs of the fill, runs
// beneath with them as covered, then fills. The result is that of painting both in turn.
void Painter::under_rrect(const Rect& r, float radius, Color color, const std::function<void()>& beneath) {
    // Only the fill `fill_rrect` draws through its own cache, directly and
    // opaque, is sure to overwrite its full runs; anything else paints twice.
    const bool plain = color.a == 255 && r.w > 0 && r.h > 0 && radius > 0 && covered.spans.empty();
    const Clip clip = plain ? clip_for(r) : Clip::Skip;
    const Mask* mask = mask_for(clip);
    // Through any mask but the clip's own full box, a run of 255 need not overwrite its pixels, so
    // both are painted in full.
    if (clip == Clip::Skip || (mask && (mask != clips.back().built || clips.back().empty))) {
        beneath();
        return fill_rrect(r, radius, color);
    }
    const ShapeCoverage coverage = rrect_coverage(r, radius, mask);
    const std::int64_t width = canvas.width(), height = canvas.height();
    for (const auto& row : coverage->rows) {
        if (row.offset < coverage->full_from || row.y < 0 || row.y >= height) continue;
        const std::int64_t from = std::max<std::int64_t>(row.x, 0);
        const std::int64_t to = std::min<std::int64_t>(std::int64_t{row.x} + row.length, width);
        if (from >= to) continue;
        // The first full run sets the row that index 0 stands for.
        if (covered.spans.empty()) covered.top = row.y;
        if (row.y < covered.top) continue;  // rows come top down
        const auto i = static_cast<std::size_t>(row.y - covered.top);
        // Rows without a full run in between get an empty pair, which uncovered draws whole.
        if (i >= covered.spans.size()) covered.spans.resize(i + 1, {0, 0});
        auto& span = covered.spans[i];
        // One span per row is kept, the widest: of runs 10 to 60 and 70 to 90 the first stays, and
        // the pixels of the second are merely painted twice.
        if (to - from > span.second - span.first) span = {from, to};
    }
    if (record) {
        const std::uint64_t outer = under_key_;
        // Operations recorded by beneath carry the address of this coverage in their keys, so that
        // they differ from the same ones drawn without the gap. The outer value comes back
        // afterwards.
        under_key_ = mix(KEY_UNDER, address(coverage.get()));
        // The list keeps the coverage its key is the address of.
        push_op(
            {.kind = DrawOp::Kind::UnderBegin, .rows = coverage, .covered = std::make_shared<const Covered>(covered)});
        beneath();
        push_op({.kind = DrawOp::Kind::UnderEnd});
        under_key_ = outer;
    } else {
        beneath();
    }
    // Must come before the fill, which would otherwise leave out its own inside.
    covered = {};
    fill_rrect(r, radius, color);
}

// The stroke lies wholly inside r: its path is moved in by half the width. For a rectangle of 100
// by 50 and width 2 the path is 98 by 48 from 1, 1, and the ink reaches from the edge to 2. That
// is why r serves as the bounds.
void Painter::stroke_rrect(const Rect& r, float radius, float width, Color color) {
    if (color.a == 0 || !(width > 0) || !(r.w > 0) || !(r.h > 0)) return;
    const ShapeKey key{2, {bits(r.x), bits(r.y), bits(r.w), bits(r.h), bits(radius), bits(width)}};
    cached_shape(key, r, color, [&] {
        // The path's corner lies half a width further in than the outer one, so a radius of 8 with
        // width 2 becomes 7; a wide stroke stops at square corners.
        const float inner = std::max(radius - width / 2, 0.0f);
        auto path = svg::rounded_rect(r.x + width / 2, r.y + width / 2, r.w - width, r.h - width, inner);
        const raster::stroke::Stroke stroke{width, 4, raster::stroke::LineCap::Butt, raster::stroke::LineJoin::Miter};
        return path ? raster::stroke::stroke_edges(*path, stroke, Transform::scale_by(scale, scale))
                    : raster::scan::Edges{};
    });
}

// An infinite radius is refused here, since the bounds and the path are computed from it.
void Painter::fill_circle(float cx, float cy, float radius, Color color) {
    if (color.a == 0 || !std::isfinite(radius) || !(radius > 0)) return;
    const ShapeKey key{3, {bits(cx), bits(cy), bits(radius)}};
    cached_shape(key, {cx - radius, cy - radius, 2 * radius, 2 * radius}, color, [&] {
        auto path = PathBuilder::from_circle(cx, cy, radius);
        return path ? raster::pixmap::path_edges(*path, Transform::scale_by(scale, scale)) : raster::scan::Edges{};
    });
}

// The stroke's outer edge is at the radius: 10 with width 2 strokes a circle of radius 9 and
// covers 8 to 10. A width of twice the radius or more leaves no circle, and nothing is drawn.
void Painter::stroke_circle(float cx, float cy, float radius, float width, Color color) {
    const float inner = radius - width / 2;
    if (color.a == 0 || !std::isfinite(inner) || !(inner > 0) || !(width > 0)) return;
    const ShapeKey key{4, {bits(cx), bits(cy), bits(radius), bits(width)}};
    cached_shape(key, {cx - radius, cy - radius, 2 * radius, 2 * radius}, color, [&] {
        auto path = PathBuilder::from_circle(cx, cy, inner);
        const raster::stroke::Stroke stroke{width, 4, raster::stroke::LineCap::Butt, raster::stroke::LineJoin::Miter};
        return path ? raster::stroke::stroke_edges(*path, stroke, Transform::scale_by(scale, scale))
                    : raster::scan::Edges{};
    });
}

// Closes the points into one outline, filled by the non-zero rule, so overlapping parts wound the
// same way stay solid.
void Painter::fill_polygon(std::span<const Point> points, Color color) {
    if (color.a == 0 || points.empty()) return;
    PathBuilder b;
    b.move_to(points[0].x, points[0].y);
    float x0 = NAN, y0 = NAN, x1 = NAN, y1 = NAN;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        if (i > 0) b.line_to(p.x, p.y);
        // A NaN coordinate is left out of the bounds, since one would spoil them through later
        // comparisons. With NaN throughout an axis, the bounds stay NaN and any clip skips the
        // shape.
        if (!std::isnan(p.x)) {
            x0 = std::isnan(x0) ? p.x : std::min(x0, p.x);
            x1 = std::isnan(x1) ? p.x : std::max(x1, p.x);
        }
        if (!std::isnan(p.y)) {
            y0 = std::isnan(y0) ? p.y : std::min(y0, p.y);
            y1 = std::isnan(y1) ? p.y : std::max(y1, p.y);
        }
    }
    b.close();
    std::uint64_t key = points.size();
    // The hash over all points is needed only for an operation's key; direct drawing does without
    // it. The order of the points counts.
    if (record)
        for (const Point& p : points) key = mix(key, fbits(p.x) << 32 | fbits(p.y));
    fill_shape(*std::move(b).finish(), {x0, y0, x1 - x0, y1 - y0}, color, key);
}

// Always has round caps, so the ink reaches half a width past both ends.
void Painter::line(float x0, float y0, float x1, float y1, float width, Color color) {
    if (color.a == 0 || !(width > 0)) return;
    PathBuilder b;
    b.move_to(x0, y0);
    b.line_to(x1, y1);
    // Grown by the full width on each side, more than the half the stroke needs: 10, 10 to 30, 10
    // with width 2 gives columns 8 to 32 and rows 8 to 12.
    const Rect bounds{std::min(x0, x1) - width, std::min(y0, y1) - width, std::fabs(x0 - x1) + 2 * width,
                      std::fabs(y0 - y1) + 2 * width};
    const std::uint64_t key = mix(fbits(x0) << 32 | fbits(y0), fbits(x1) << 32 | fbits(y1));
    stroke_shape(*std::move(b).finish(), bounds, width, true, color, key);
}

// Draws many segments like so many calls to line, but records them as one operation, which keeps
// the list short. They are stroked one by one, not as a single path, so translucent segments blend
// twice where they cross.
void Painter::lines(std::span<const std::array<float, 4>> segments, float width, Color color) {
    if (color.a == 0 || !(width > 0) || segments.empty()) return;
    if (!record) {
        for (const auto& [x0, y0, x1, y1] : segments) line(x0, y0, x1, y1, width, color);
        return;
    }
    // One op for them all: a segment inside the clip drawn through its mask,
    // or one outside it, gives the pixels `line` gives it.
    std::vector<Path> paths;
    paths.reserve(segments.size());
    // Starts inside out; the list is not empty here, so the first segment brings the bounds into
    // shape.
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    std::uint64_t key = mix(KEY_STROKE, segments.size());
    for (const auto& [x0, y0, x1, y1] : segments) {
        PathBuilder b;
        b.move_to(x0, y0);
        b.line_to(x1, y1);
        paths.push_back(*std::move(b).finish());
        left = std::min(left, std::min(x0, x1) - width);
        top = std::min(top, std::min(y0, y1) - width);
        right = std::max(right, std::max(x0, x1) + width);
        bottom = std::max(bottom, std::max(y0, y1) + width);
        key = mix(key, mix(fbits(x0) << 32 | fbits(y0), fbits(x1) << 32 | fbits(y1)));
    }
    const Rect bounds{left, top, right - left, bottom - top};
    // The clip is decided once for the common box, so a single segment reaching out puts all of
    // them behind the mask.
    const Clip clip = clip_for(bounds);
    if (clip == Clip::Skip) return;
    DrawOp op{.kind = DrawOp::Kind::Path, .bounds = device_bounds(bounds, 2)};
    // Laid out as in stroke_shape, the last 1 standing for the round caps.
    op.key = mix(mix(mix(mix(KEY_STROKE, key), pack({color.r, color.g, color.b, color.a})), fbits(scale)),
                 mix(mix(address(mask_for(clip)), under_key_), mix(fbits(width), 1)));
    op.color = color;
    op.paths = std::make_shared<const std::vector<Path>>(std::move(paths));
    op.stroke = raster::stroke::Stroke{width, 4, raster::stroke::LineCap::Round, raster::stroke::LineJoin::Miter};
    if (clip == Clip::Masked) op.mask = clips.back().mask;
    push_op(std::move(op));
}

// Returns the advance width even when the clip or a transparent colour leaves nothing to draw, so
// that callers can go on placing what follows.
float Painter::text(float x, float y, std::string_view str, const text::TextStyle& style, Color color) {
    if (str.empty()) return 0;
    const auto shaped = fonts.shape(str, style);
    // Puts the baseline on a whole device pixel and turns it back into logical units: at scale
    // 1.5, 21 becomes 31.5, then 32, then about 21.33. Underline, strike and marks are measured
    // from it too.
    const float baseline = std::round(scale * (y + fonts.ascent(style))) / scale;
    const float size = style.size;
    // An estimate with room to spare, as glyphs may reach past their advance: for size 10 at y 100
    // it spans 97 to 116, and one size more on the left and right.
    const Clip clip = clip_for({x - size, y - 0.3f * size, shaped->width + 2 * size, 1.9f * size});
    if (clip == Clip::Skip || color.a == 0) return shaped->width;
    const Mask* mask = mask_for(clip);
    // The rows a fill of each outline would blend, from the glyph cache:
    // the same pixels, without rasterising text that is drawn again in place.
    const raster::scan::ClipBox box = canvas.as_mut().clip(mask);
    const auto pre = raster::pixmap::premultiply({color.r, color.g, color.b, color.a});
    // A text moved by whole pixels (a scrolled line) blends its kept rows
    // where they land, with no copy of them per place.
    if (auto moved = fonts.moved_run(shaped, x, baseline, scale)) {
        const DeviceBox ink{moved->ink[0], moved->ink[1], moved->ink[2], moved->ink[3]};
        emit_rows(moved->rows, pre, mask, {moved->dx, moved->dy, {box.left, box.top, box.right, box.bottom}}, &ink);
    } else
        emit_rows(fonts.run_coverage(shaped, x, baseline, scale, {box.left, box.top, box.right, box.bottom}), pre,
                  mask);
    // Counts only text that was drawn; a line skipped by the clip adds nothing.
    missing_glyphs += shaped->missing;
    for (const text::PlacedMark& m : shaped->marks) {
        const text::Mark& mark = text::MARKS[m.mark];
        // The mark is centred on half its advance from its glyph's place, and its middle is raised
        // above the baseline in proportion to the size.
        icon(mark.icon, x + shaped->glyphs[m.glyph].x + mark.advance * size / 2, baseline - text::mark_middle * size,
             mark.size * size, color);
    }
    // Size 28 gives a line of 2 units, and anything below 14 gives 1.
    const float thickness = std::max(size / 14, 1.0f);
    if (style.underline) fill_rect({x, baseline + 0.12f * size, shaped->width, thickness}, color);
    if (style.strike) fill_rect({x, baseline - 0.3f * size, shaped->width, thickness}, color);
    return shaped->width;
}

// Centres the line height in the rectangle and places the text by align: 0 left, 1 centre,
// anything else right. In a 100 by 30 box, text 40 wide with line height 20 starts at y 5 and at x
// 0, 30 or 60. Nothing is clipped: wider text runs past the edges.
float Painter::aligned_text(const Rect& r, std::string_view str, const text::TextStyle& style, Color color, int align) {
    const float y = r.y + (r.h - fonts.line_height(style)) / 2;
    const float width = fonts.width(str, style);
    const float x = align == 0 ? r.x : align == 1 ? r.x + (r.w - width) / 2 : r.x + r.w - width;
    return text(x, y, str, style, color);
}

float Painter::text_left(const Rect& r, std::string_view str, const text::TextStyle& style, Color color) {
    return aligned_text(r, str, style, color, 0);
}
float Painter::text_center(const Rect& r, std::string_view str, const text::TextStyle& style, Color color) {
    return aligned_text(r, str, style, color, 1);
}
float Painter::text_right(const Rect& r, std::string_view str, const text::TextStyle& style, Color color) {
    return aligned_text(r, str, style, color, 2);
}

// Draws an icon centred on a point. An unknown name draws nothing.
void Painter::icon(std::string_view name, float cx, float cy, float size, Color color) {
    if (color.a == 0) return;
    // One unit larger on each side than the icon, so that blended edges do not escape the clip
    // test.
    const Clip clip = clip_for({cx - size / 2 - 1, cy - size / 2 - 1, size + 2, size + 2});
    if (clip == Clip::Skip) return;
    const float s = scale * size / 20;
    // Maps the 20-unit grid to device pixels: at scale 2, size 20 and centre 50, grid 0 lands on
    // 80 and grid 20 on 120.
    const Transform t{s, 0, 0, s, scale * (cx - size / 2), scale * (cy - size / 2)};
    const Mask* mask = mask_for(clip);
    // The rows filling and stroking each shape would blend, from the icon
    // cache: toolbars redrawn in place every frame rasterise nothing.
    const raster::scan::ClipBox box = canvas.as_mut().clip(mask);
    const IconCoverage coverage = icons.coverage(name, t, {box.left, box.top, box.right, box.bottom});
    if (!coverage) return;
    const raster::pixmap::Rgba pre = raster::pixmap::premultiply({color.r, color.g, color.b, color.a});
    if (record) {
        // As in emit_rows, the rows are already cut to this mask's box, so the operation carries
        // none.
        if (mask && !clips.empty() && mask == clips.back().built) {
            if (clips.back().empty) return;
            mask = nullptr;
        }
        DrawOp op{.kind = DrawOp::Kind::Icon, .bounds = {}, .pre = pre, .icon = coverage};
        // The shapes may lie apart, so the bounds are the box around all of their rows.
        for (const text::GlyphCoverage& shape : *coverage) op.bounds = join(op.bounds, rows_box(shape));
        if (mask) {
            op.mask = clips.back().mask;
            op.bounds = meet(op.bounds, {mask->x, mask->y, std::int64_t{mask->x} + mask->width,
                                         std::int64_t{mask->y} + mask->height});
        }
        op.key = mix(mix(mix(KEY_ICON, address(coverage.get())), pack(pre)), mix(address(mask), under_key_));
        return push_op(std::move(op));
    }
    for (const text::GlyphCoverage& shape : *coverage) blend_rows(shape, pre, mask);
}

namespace {

// Farther than any clamped position, yet small enough that adding the margins cannot overflow.
constexpr std::int64_t FAR_ROW = std::int64_t{1} << 60;

// The device rows [top, bottom) that source rows (first, count) of a picture
// drawn at `dest` own: the copied rows one to one; scaled, each run's edges
// rounded alike, so the runs of a picture share out its rows with none left
// over, the first and last run reaching past its edges. All rows when count is 0.
std::pair<std::int64_t, std::int64_t> row_span(float scale, const Pixmap& source, const Rect& dest,
                                               std::pair<std::uint32_t, std::uint32_t> rows) {
    if (rows.second == 0) return {-FAR_ROW, FAR_ROW};
    const float fdy = std::round(scale * dest.y);
    const float sy = scale * dest.h / static_cast<float>(source.height());
    const bool one_to_one =
        std::fabs(scale * dest.w / static_cast<float>(source.width()) - 1) < 0.001f && std::fabs(sy - 1) < 0.001f;
    // The edge of a source row in device rows. At scale 1.5 from y 0, rows 10 to 15 cover 15 to
    // 23, as 22.5 rounds up, and the run that starts at 15 begins at 23 too. A position that is
    // not finite counts as 0.
    const auto at = [&](std::uint32_t row) -> std::int64_t {
        const float y = one_to_one ? fdy + static_cast<float>(row) : fdy + sy * static_cast<float>(row);
        return std::isfinite(y) ? static_cast<std::int64_t>(std::clamp(std::round(y), -4.0e9f, 4.0e9f)) : 0;
    };
    const std::int64_t top = rows.first == 0 ? -FAR_ROW : at(rows.first);
    const std::int64_t bottom = rows.first + rows.second >= source.height() ? FAR_ROW : at(rows.first + rows.second);
    return {top, bottom};
}

}  // namespace

// When recording, the picture is copied, because the list may be replayed after the caller's own
// has changed or gone.
void Painter::image(const Pixmap& source, const Rect& dest, bool opaque) {
    if (record) return image(std::make_shared<const Pixmap>(source), dest, opaque);
    const std::optional<DeviceKey> key = clips.empty() ? std::nullopt : std::optional(device_key(clips.back().rect));
    const Clip clip = clip_for(dest);
    draw_image(source, dest, opaque, key, clip, mask_for(clip));
}

// Hashes all pixels to form the key, on each recorded call. The overload with an identity spares
// that.
void Painter::image(const std::shared_ptr<const Pixmap>& source, const Rect& dest, bool opaque) {
    if (!source) return;
    if (!record) return image(*source, dest, opaque);
    record_image(source, dest, opaque, content_key(*source));
}

// The caller vouches for the pixels: they are not read for the key, so a changed picture under the
// same identity and size would show no damage.
void Painter::image(const std::shared_ptr<const Pixmap>& source, const Rect& dest, bool opaque,
                    std::uint64_t identity) {
    if (!source) return;
    if (!record) return image(*source, dest, opaque);
    record_image(source, dest, opaque, mix(mix(KEY_NAMED_IMAGE, identity), mix(source->width(), source->height())));
}

// Draws some source rows of an opaque picture. dest is where the whole picture goes, not the part,
// so that runs drawn separately fit together.
void Painter::image_rows(const std::shared_ptr<const Pixmap>& source, std::uint32_t top, std::uint32_t rows,
                         const Rect& dest, std::uint64_t identity) {
    // A count of 0 means all rows further down, so an empty request must end here. With top below
    // the height, the subtraction in the next line cannot wrap.
    if (!source || top >= source->height() || rows == 0) return;
    rows = std::min(rows, source->height() - top);
    if (!record) {
        const std::optional<DeviceKey> key =
            clips.empty() ? std::nullopt : std::optional(device_key(clips.back().rect));
        const Clip clip = clip_for(dest);
        return draw_image(*source, dest, true, key, clip, mask_for(clip), {top, rows});
    }
    record_image(source, dest, true, mix(mix(KEY_NAMED_IMAGE, identity), mix(source->width(), source->height())),
                 {top, rows});
}

// Records a picture with its logical place and the clip as device pixels, so that replay can
// choose between copying and scaling as direct drawing does.
void Painter::record_image(const std::shared_ptr<const Pixmap>& source, const Rect& dest, bool opaque,
                           std::uint64_t content, std::pair<std::uint32_t, std::uint32_t> rows) {
    const std::optional<DeviceKey> clip_key =
        clips.empty() ? std::nullopt : std::optional(device_key(clips.back().rect));
    const Clip clip = clip_for(dest);
    DrawOp op{.kind = DrawOp::Kind::Image, .bounds = device_bounds(dest, 2)};
    // The one-to-one copy writes the source's own size from the rounded corner.
    const float fdx = std::round(scale * dest.x), fdy = std::round(scale * dest.y);
    if (std::isfinite(fdx) && std::isfinite(fdy)) {
        const auto dx = static_cast<std::int64_t>(std::clamp(fdx, -4.0e9f, 4.0e9f));
        const auto dy = static_cast<std::int64_t>(std::clamp(fdy, -4.0e9f, 4.0e9f));
        op.bounds = join(op.bounds, meet({dx, dy, dx + source->width(), dy + source->height()}, clip_box()));
    }
    // Rows drawn alone reach theirs, with the same margin.
    const auto [span_top, span_bottom] = row_span(scale, *source, dest, rows);
    // A run of rows narrows the bounds from above and below; drawn whole, the limits are so far
    // out that this changes nothing.
    op.bounds = meet(op.bounds, {op.bounds.left, span_top - 2, op.bounds.right, span_bottom + 2});
    op.key =
        mix(mix(mix(KEY_IMAGE, content), mix(fbits(dest.x) << 32 | fbits(dest.y), fbits(dest.w) << 32 | fbits(dest.h))),
            mix(mix(opaque, fbits(scale)), mix(static_cast<std::uint64_t>(clip), under_key_)));
    // The opaque copy is cut by this rectangle and not by the mask, so its position belongs in the
    // key.
    if (clip_key) {
        op.clip_key = std::array<std::int32_t, 4>{(*clip_key)[0], (*clip_key)[1], (*clip_key)[2], (*clip_key)[3]};
        for (std::int32_t v : *clip_key) op.key = mix(op.key, static_cast<std::uint32_t>(v));
    }
    op.clip_kind = static_cast<std::uint8_t>(clip);
    if (clip == Clip::Masked) op.mask = clips.back().mask;
    op.image = source;
    op.image_rows = rows;
    op.rect = dest;
    op.opaque = opaque;
    push_op(std::move(op));
}

// Copies an opaque picture of the same size row by row, and hands anything else to draw_pixmap
// with a mask. Used both directly and in replay, so clip and mask come as arguments instead of
// from the clip stack.
void Painter::draw_image(const Pixmap& source, const Rect& dest, bool opaque, const std::optional<DeviceKey>& clip_key,
                         Clip clip, const Mask* mask, std::pair<std::uint32_t, std::uint32_t> rows) {
    const float fdx = std::round(scale * dest.x), fdy = std::round(scale * dest.y);
    const float sx = scale * dest.w / static_cast<float>(source.width());
    const float sy = scale * dest.h / static_cast<float>(source.height());
    const bool one_to_one = std::fabs(sx - 1) < 0.001f && std::fabs(sy - 1) < 0.001f;
    if (!std::isfinite(fdx) || !std::isfinite(fdy)) return;
    // Positions far off the canvas draw nothing; the clamp keeps the arithmetic in range.
    const std::int64_t dx = static_cast<std::int64_t>(std::clamp(fdx, -4.0e9f, 4.0e9f));
    const std::int64_t dy = static_cast<std::int64_t>(std::clamp(fdy, -4.0e9f, 4.0e9f));
    // Copying is right only if no source pixel has to blend, which the caller states with opaque,
    // and if scaling changes the size by less than a thousandth.
    if (opaque && one_to_one) {
        std::int64_t left = std::max<std::int64_t>(dx, 0), top = std::max<std::int64_t>(dy, 0);
        std::int64_t right = std::min<std::int64_t>(dx + source.width(), canvas.width());
        std::int64_t bottom = std::min<std::int64_t>(dy + source.height(), canvas.height());
        const auto [span_top, span_bottom] = row_span(scale, source, dest, rows);
        top = std::max(top, span_top);
        bottom = std::min(bottom, span_bottom);
        // The clip is cut as a rectangle here, so this way needs no mask, and Skip is tested only
        // below.
        if (clip_key) {
            const DeviceKey& k = *clip_key;
            left = std::max<std::int64_t>(left, k[0]);
            top = std::max<std::int64_t>(top, k[1]);
            right = std::min<std::int64_t>(right, k[2]);
            bottom = std::min<std::int64_t>(bottom, k[3]);
        }
        if (window_) {
            left = std::max(left, window_->left);
            top = std::max(top, window_->top);
            right = std::min(right, window_->right);
            bottom = std::min(bottom, window_->bottom);
        }
        if (right <= left || bottom <= top) return;
        const auto src = source.data();
        auto dst = canvas.data_mut();
        const std::size_t row_bytes = static_cast<std::size_t>(right - left) * 4;
        for (std::int64_t y = top; y < bottom; ++y) {
            // The first source pixel is as far into the picture as the target is from its corner:
            // with dx -5 and left 0, copying starts at source column 5.
            const std::size_t from = (static_cast<std::size_t>(y - dy) * source.width() + (left - dx)) * 4;
            const std::size_t to = (static_cast<std::size_t>(y) * canvas.width() + left) * 4;
            std::memcpy(dst.data() + to, src.data() + from, row_bytes);
        }
        return;
    }
    if (clip == Clip::Skip) return;
    // draw_pixmap takes 32-bit positions, and the clamp above lets through values up to 4e9.
    if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX) return;
    // Scaled rows of a picture: the whole drawn inside their device rows only.
    const std::optional<DeviceBox> saved = window_;
    // The window is narrowed only while the mask is made, and put back before drawing and before
    // the early return.
    if (rows.second) {
        const auto [span_top, span_bottom] = row_span(scale, source, dest, rows);
        window_ = meet(window_.value_or(canvas_box()), {-FAR_ROW, span_top, FAR_ROW, span_bottom});
    }
    std::optional<Mask> scratch;
    const std::optional<const Mask*> m = windowed(mask, scratch);
    window_ = saved;
    if (!m) return;
    if (one_to_one)
        canvas.draw_pixmap(static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), source, false, 255,
                           Transform::identity(), *m);
    else
        canvas.draw_pixmap(0, 0, source, true, 255, Transform{sx, 0, 0, sy, fdx, fdy}, *m);
}

// Gives the mask that also holds drawing to the window. No value means nothing is to be drawn; a
// null pointer means drawing without a mask. The result may point into scratch, so scratch must
// live until the drawing is done.
std::optional<const Mask*> Painter::windowed(const Mask* mask, std::optional<Mask>& scratch,
                                             const std::optional<DeviceBox>& reach) const {
    if (!window_) return mask;
    DeviceBox b = meet(*window_, canvas_box());
    // A short line in a wide window would otherwise fill a mask of the window.
    if (reach) b = meet(b, *reach);
    if (mask)
        b = meet(b, {mask->x, mask->y, std::int64_t{mask->x} + mask->width, std::int64_t{mask->y} + mask->height});
    if (b.empty()) return std::nullopt;
    // The toolkit's clip masks are whole rectangles of 255, so the window's
    // rectangle inside one draws as that mask does there.
    scratch =
        Mask::create_at(static_cast<std::int32_t>(b.left), static_cast<std::int32_t>(b.top),
                        static_cast<std::uint32_t>(b.right - b.left), static_cast<std::uint32_t>(b.bottom - b.top));
    if (!scratch) return std::nullopt;
    std::fill(scratch->data.begin(), scratch->data.end(), std::uint8_t{255});
    return &*scratch;
}

// Draws a recorded list onto the canvas, whole or inside a window. Record, window and covered
// spans are set for the run and put back at the end. Paths and pictures are kept in logical units,
// so the scale must be that of the recording.
void Painter::replay(const DrawList& list, const std::optional<DeviceBox>& window) {
    DrawList* const recording = record;
    // Without this the drawing code would see a list and could record again instead of writing
    // pixels.
    record = nullptr;
    const std::optional<DeviceBox> saved = window_;
    window_ = window ? std::optional(meet(*window, canvas_box())) : std::nullopt;
    // The largest opaque fill after the last clear overwrites its pixels
    // whatever lies beneath: the clear leaves them alone, not written twice.
    const DeviceBox area = window_ ? *window_ : canvas_box();
    DeviceBox cover{};
    {
        const auto last_clear = std::find_if(list.ops.rbegin(), list.ops.rend(),
                                             [](const DrawOp& op) { return op.kind == DrawOp::Kind::Clear; });
        // The index just after the last clear: with ten operations and the clear at 0, the reverse
        // iterator is 1 short of the end. With no clear the loop below does not run, and no cover
        // is found.
        const auto after = static_cast<std::size_t>(list.ops.rend() - last_clear);
        bool under = false;
        std::int64_t most = 0;
        for (std::size_t i = 0; last_clear != list.ops.rend() && i < list.ops.size(); ++i) {
            const DrawOp& op = list.ops[i];
            if (op.kind == DrawOp::Kind::UnderBegin) under = true;
            if (op.kind == DrawOp::Kind::UnderEnd) under = false;
            // Only a rectangle sure to write its whole box counts. One under a covering fill
            // leaves pixels out, and one before the clear is wiped by it.
            if (i < after || under || op.kind != DrawOp::Kind::Rect || op.pre[3] != 255) continue;
            const DeviceBox b = meet(op.bounds, area);
            if (b.empty()) continue;
            const std::int64_t size = (b.right - b.left) * (b.bottom - b.top);
            if (size > most) most = size, cover = b;
        }
    }
    // Clears the four strips around the cover: full-width rows above and below it, and the parts
    // to its left and right. For an area of 100 by 100 and a cover from 10, 20 to 90, 100 the
    // strip below is empty.
    const auto clear_around = [&](const raster::pixmap::Rgba& pre) {
        std::uint8_t* const base = canvas.data_mut().data();
        const auto set = [&](std::int64_t top, std::int64_t bottom, std::int64_t left, std::int64_t right) {
            for (std::int64_t y = top; y < bottom; ++y)
                for (std::int64_t x = left; x < right; ++x)
                    std::memcpy(base + (static_cast<std::size_t>(y) * canvas.width() + static_cast<std::size_t>(x)) * 4,
                                pre.data(), 4);
        };
        set(area.top, cover.top, area.left, area.right);
        set(cover.top, cover.bottom, area.left, cover.left);
        set(cover.top, cover.bottom, cover.right, area.right);
        set(cover.bottom, area.bottom, area.left, area.right);
    };
    for (const DrawOp& op : list.ops) {
        if (op.kind == DrawOp::Kind::Clear && !cover.empty()) {
            clear_around(op.pre);
            continue;
        }
        // The markers are handled before the window test, which would drop them for their empty
        // bounds.
        if (op.kind == DrawOp::Kind::UnderBegin) {
            covered = *op.covered;
            continue;
        }
        if (op.kind == DrawOp::Kind::UnderEnd) {
            covered = {};
            continue;
        }
        // Only a saving: the drawing code holds itself to the window anyway.
        if (window_ && meet(op.bounds, *window_).empty()) continue;
        replay_op(op);
    }
    covered = {};
    window_ = saved;
    record = recording;
}

// Sends an operation to the code that direct drawing ends in. Colours of rectangles, rows and
// icons are premultiplied already; a path keeps its plain colour, because the canvas is given a
// paint.
void Painter::replay_op(const DrawOp& op) {
    switch (op.kind) {
        case DrawOp::Kind::Clear:
            return clear_pixels(op.pre);
        case DrawOp::Kind::Rect:
            return rect_rows(op.bounds, op.pre);
        case DrawOp::Kind::Rows:
            return blend_rows(*op.rows, op.pre, op.mask.get(), op.shift);
        case DrawOp::Kind::Icon:
            for (const text::GlyphCoverage& shape : *op.icon) blend_rows(shape, op.pre, op.mask.get());
            return;
        case DrawOp::Kind::Path: {
            std::optional<Mask> scratch;
            // The bounds keep the scratch mask small when a window is set; without a window the
            // recorded mask is used as it is.
            const std::optional<const Mask*> m = windowed(op.mask.get(), scratch, op.bounds);
            if (!m) return;
            const Transform t = Transform::scale_by(scale, scale);
            if (op.paths) {
                for (const Path& path : *op.paths) canvas.stroke_path(path, paint_of(op.color), *op.stroke, t, *m);
            } else if (op.stroke)
                canvas.stroke_path(*op.path, paint_of(op.color), *op.stroke, t, *m);
            else
                canvas.fill_path(*op.path, paint_of(op.color), raster::pixmap::FillRule::NonZero, t, *m);
            return;
        }
        case DrawOp::Kind::Image: {
            std::optional<DeviceKey> key;
            if (op.clip_key)
                key = DeviceKey{(*op.clip_key)[0], (*op.clip_key)[1], (*op.clip_key)[2], (*op.clip_key)[3]};
            return draw_image(*op.image, op.rect, op.opaque, key, static_cast<Clip>(op.clip_kind), op.mask.get(),
                              op.image_rows);
        }
        case DrawOp::Kind::UnderBegin:
        case DrawOp::Kind::UnderEnd:
            return;
    }
}

// Imitates a blur with stacked translucent rounded rectangles, each larger than the one before.
// Near the rectangle all layers overlap, and outward fewer do, so the shadow fades in steps.
void Painter::shadow(const Rect& r, float radius, float offset, float blur, Color color) {
    if (color.a == 0 || std::isnan(blur)) return;
    // One layer for each 2 units of blur, from 1 to 8: a blur of 12 gives 6 layers, each with
    // about a sixth of the alpha. NaN was turned away above because it cannot be converted to an
    // int.
    const int n = static_cast<int>(std::clamp(std::ceil(blur / 2), 1.0f, 8.0f));
    const Color step{color.r, color.g, color.b, color::to_byte(static_cast<float>(color.a) / static_cast<float>(n))};
    for (int i = 1; i <= n; ++i) {
        // The last layer reaches half the blur outward; with blur 12 the layers grow by 1, 2 and
        // so on up to 6.
        const float t = static_cast<float>(i) * blur / (2 * static_cast<float>(n));
        fill_rrect({r.x - t, r.y + offset - t, r.w + 2 * t, r.h + 2 * t}, radius + t, step);
    }
}

// Pushes the part of r inside the current clip, so the top entry alone describes what may be
// drawn. Must be paired with pop_clip.
void Painter::push_clip(const Rect& r) {
    Rect clip = r;
    if (!clips.empty()) {
        const Rect& t = clips.back().rect;
        const float left = max_keep(r.x, t.x), top = max_keep(r.y, t.y);
        const float right = min_keep(r.x + r.w, t.x + t.w), bottom = min_keep(r.y + r.h, t.y + t.h);
        // Rectangles that do not meet give one without area, which later tests skip; a negative
        // size would break those tests.
        clip = right > left && bottom > top ? Rect{left, top, right - left, bottom - top} : Rect{r.x, r.y, 0, 0};
    }
    const DeviceKey key = device_key(clip);
    // The mask covers only its device rectangle (cut to the canvas): every
    // pixel outside counts as 0, so it draws as a canvas-sized mask would.
    const std::int64_t left = std::max<std::int64_t>(key[0], 0), top = std::max<std::int64_t>(key[1], 0);
    const std::int64_t right = std::min<std::int64_t>(key[2], canvas.width());
    const std::int64_t bottom = std::min<std::int64_t>(key[3], canvas.height());
    // Also true for a clip with area that lies off the canvas or rounds to no pixels.
    const bool empty = !(left < right && top < bottom);
    // Masks are shared by device rectangle, so a clip pushed again each frame allocates nothing,
    // and its mask keeps the address that recorded keys use.
    if (auto hit = masks.find(key); hit != masks.end()) {
        clips.push_back({clip, hit->second, hit->second.get(), empty});
        return;
    }
    if (canvas.width() == 0 || canvas.height() == 0) {
        std::fputs("размер холста ненулевой / non-empty canvas\n", stderr);
        std::abort();
    }
    std::optional<Mask> mask;
    if (!empty) {
        mask = Mask::create_at(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                               static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top));
        std::fill(mask->data.begin(), mask->data.end(), std::uint8_t{255});
    } else {
        mask = Mask::create(1, 1);
    }
    // Emptied whole when full. Clips on the stack and recorded operations hold their masks
    // themselves, so none in use is freed.
    if (masks.size() >= max_cached_masks) masks.clear();
    auto shared = std::make_shared<const Mask>(std::move(*mask));
    masks.emplace(key, shared);
    // Taken before the move below empties shared; the drawing code compares this pointer to
    // recognise the full-box mask.
    const Mask* built = shared.get();
    clips.push_back({clip, std::move(shared), built, empty});
}

// Popping an empty stack does nothing.
void Painter::pop_clip() {
    if (!clips.empty()) clips.pop_back();
}

}  // namespace tavrinel_ui::paint

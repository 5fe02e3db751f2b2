#pragma once
// The drawing context of one frame: shapes, text, icons, images and soft
// shadows in logical pixels, converted to the canvas's device pixels by the
// scale, under a stack of rectangular clips whose masks live across frames.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-raster/pixmap.h"
#include "tavrinel-ui/color.h"
#include "tavrinel-ui/geom.h"
#include "tavrinel-ui/paint/draw_list.h"
#include "tavrinel-ui/paint/icons.h"
#include "tavrinel-ui/text/fonts.h"

namespace tavrinel_ui::paint {

using color::Color;
using geom::Rect;
using tavrinel_raster::pixmap::Mask;
using tavrinel_raster::pixmap::Pixmap;

enum class Clip : std::uint8_t { Whole, Skip, Masked };

// A clip's device rectangle: left, top, right, bottom.
using DeviceKey = std::array<std::int32_t, 4>;

struct DeviceKeyHash {
    std::size_t operator()(const DeviceKey& k) const {
        std::uint64_t h = 0xCBF29CE484222325ull;
        for (std::int32_t v : k) h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001B3ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// Emptied whole when it would pass this many masks, never trimmed.
inline constexpr std::size_t max_cached_masks = 65;

using MaskCache = std::unordered_map<DeviceKey, std::shared_ptr<const Mask>, DeviceKeyHash>;

struct ClipEntry {
    Rect rect;  // already cut to the entry below
    std::shared_ptr<const Mask> mask;
    // The mask as `push_clip` built it: 255 over all of its box, or, when
    // `empty`, no canvas pixel at all. Another mask in its place is used
    // pixel by pixel.
    const Mask* built = nullptr;
    bool empty = false;
};

struct Point {
    float x = 0, y = 0;
};

// Device columns [from, to) of each row from `top` on that an opaque fill
// drawn later covers whole; a row with from == to has none.
struct Covered {
    std::int64_t top = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
};

// Filled by the owner at the start of a frame, with an empty clip stack.
struct Painter {
    std::vector<ClipEntry> clips;
    Pixmap& canvas;
    const text::Fonts& fonts;
    Icons& icons;
    MaskCache& masks;
    float scale = 1;
    // Set only while `under_rrect` paints what lies beneath.
    Covered covered{};
    // Glyphs drawn as the missing-glyph box, counted for the frame's owner.
    std::uint32_t missing_glyphs = 0;
    // Set: every drawing call is appended here instead of rasterised, for
    // `replay` to draw where the frame changed.
    DrawList* record = nullptr;
    // Kept by the painter itself (public only so that it stays an aggregate):
    // while replaying, writes outside `window_` are dropped; `under_key_`
    // stands for what an opaque fill over the calls being recorded covers.
    std::optional<DeviceBox> window_{};
    std::uint64_t under_key_ = 0;

    void clear(Color color);
    void fill_rect(const Rect& r, Color color);
    void fill_rrect(const Rect& r, float radius, Color color);
    void stroke_rrect(const Rect& r, float radius, float width, Color color);
    void fill_circle(float cx, float cy, float radius, Color color);
    void stroke_circle(float cx, float cy, float radius, float width, Color color);
    void fill_polygon(std::span<const Point> points, Color color);
    void line(float x0, float y0, float x1, float y1, float width, Color color);
    // Each segment (x0, y0, x1, y1) as `line` draws it, in order: the same
    // pixels, recorded as one call.
    void lines(std::span<const std::array<float, 4>> segments, float width, Color color);
    float text(float x, float y, std::string_view text, const text::TextStyle& style, Color color);
    float text_left(const Rect& r, std::string_view text, const text::TextStyle& style, Color color);
    float text_center(const Rect& r, std::string_view text, const text::TextStyle& style, Color color);
    float text_right(const Rect& r, std::string_view text, const text::TextStyle& style, Color color);
    void icon(std::string_view name, float cx, float cy, float size, Color color);
    void image(const Pixmap& source, const Rect& dest, bool opaque);
    // The same for a picture the caller shares: a recording keeps it
    // instead of a copy.
    void image(const std::shared_ptr<const Pixmap>& source, const Rect& dest, bool opaque);
    // The same for a picture the caller names: two pictures given one
    // `identity` have the same pixels, so a recording keys the call by it
    // instead of reading them every frame.
    void image(const std::shared_ptr<const Pixmap>& source, const Rect& dest, bool opaque, std::uint64_t identity);
    // Rows [top, top + rows) alone of an opaque picture so named drawn at
    // `dest`: the pixels the whole picture gives there. A recording keys them
    // as the whole picture, so rows of it drawn before in one call and now
    // apart compare equal where their pixels are.
    void image_rows(const std::shared_ptr<const Pixmap>& source, std::uint32_t top, std::uint32_t rows,
                    const Rect& dest, std::uint64_t identity);
    void shadow(const Rect& r, float radius, float offset, float blur, Color color);
    // Paints what `beneath` draws (backdrops, shadows), then fills the
    // rounded rectangle over it. When that fill is opaque, the pixels it
    // covers whole are left out of the fills beneath: the same canvas, with
    // each of those pixels written once instead of blended first.
    void under_rrect(const Rect& r, float radius, Color color, const std::function<void()>& beneath);
    void push_clip(const Rect& r);
    void pop_clip();
    // Draws a recorded list, only inside `window` when one is given: there
    // the same pixels as drawing the calls directly.
    void replay(const DrawList& list, const std::optional<DeviceBox>& window = std::nullopt);

    // How a drawing with these logical bounds meets the innermost clip.
    Clip clip_for(const Rect& bounds) const;
    DeviceKey device_key(const Rect& r) const;

  private:
    DeviceBox canvas_box() const {
        return {0, 0, static_cast<std::int64_t>(canvas.width()), static_cast<std::int64_t>(canvas.height())};
    }
    // The effective clip of the innermost entry for a drawing, its box.
    DeviceBox clip_box() const;
    // The device box of logical bounds, widened for anti-aliasing and cut
    // to the clip and the canvas; NaN gives the whole clip.
    DeviceBox device_bounds(const Rect& bounds, std::int64_t margin) const;
    void push_op(DrawOp op);
    void emit_rows(const std::shared_ptr<const text::GlyphCoverage>& coverage, const tavrinel_raster::pixmap::Rgba& pre,
                   const Mask* mask, const RowShift& shift = {}, const DeviceBox* ink = nullptr);
    void rect_rows(const DeviceBox& box, const tavrinel_raster::pixmap::Rgba& pre);
    void clear_pixels(const tavrinel_raster::pixmap::Rgba& pre);
    // A rectangular mask of `mask`'s box (the canvas when none) cut to the
    // window and to `reach`, the most a drawing may touch; `mask` itself
    // when nothing is replayed. None: nothing to draw.
    std::optional<const Mask*> windowed(const Mask* mask, std::optional<Mask>& scratch,
                                        const std::optional<DeviceBox>& reach = std::nullopt) const;
    // `rows`: the source rows drawn, [first, first + count); a count of 0 draws them all.
    void record_image(const std::shared_ptr<const Pixmap>& source, const Rect& dest, bool opaque, std::uint64_t content,
                      std::pair<std::uint32_t, std::uint32_t> rows = {});
    void draw_image(const Pixmap& source, const Rect& dest, bool opaque, const std::optional<DeviceKey>& clip_key,
                    Clip clip, const Mask* mask, std::pair<std::uint32_t, std::uint32_t> rows = {});
    void replay_op(const DrawOp& op);
    const Mask* mask_for(Clip clip) const { return clip == Clip::Masked ? clips.back().mask.get() : nullptr; }
    void fill_shape(tavrinel_raster::path::Path path, const Rect& bounds, Color color, std::uint64_t key);
    void stroke_shape(tavrinel_raster::path::Path path, const Rect& bounds, float width, bool round, Color color,
                      std::uint64_t key);
    // Fills the shape's cached coverage (its edges rasterised on a miss).
    // Blends rows cut to the clip's box (`canvas.clip(mask)`) in the colour.
    void blend_rows(const text::GlyphCoverage& coverage, const tavrinel_raster::pixmap::Rgba& pre, const Mask* mask,
                    const RowShift& shift = {});
    static void fill_span(std::uint8_t* pixels, std::size_t count, const tavrinel_raster::pixmap::Rgba& pre);
    void cached_shape(ShapeKey key, const Rect& bounds, Color color,
                      const std::function<tavrinel_raster::scan::Edges()>& edges);
    ShapeCoverage rrect_coverage(const Rect& r, float radius, const Mask* mask);
    // Calls `draw(from, to)` for the parts of row y's [from, to) outside `covered`.
    template <typename Draw>
    void uncovered(std::int64_t y, std::int64_t from, std::int64_t to, Draw&& draw) const;
    float aligned_text(const Rect& r, std::string_view text, const text::TextStyle& style, Color color, int align);
};

}  // namespace tavrinel_ui::paint

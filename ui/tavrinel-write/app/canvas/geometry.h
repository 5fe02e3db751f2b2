#pragma once
// Where the pages of a tab lie on the canvas: page rectangles at a zoom and
// scroll offset, the way back from a point to a page position in EMU, how
// far the view scrolls, and which pages are visible and current.
#include <cstdint>
#include <optional>
#include <utility>

#include "tavrinel-ui/geom.h"

namespace tavrinel_write::app::canvas {

using tavrinel_ui::geom::Rect;

// Logical pixels per point at zoom 1.
inline constexpr float PX_PER_PT = 96.0f / 72.0f;
inline constexpr double EMU_PER_PT = 12700;
// Background above the first page, between pages and beside them.
inline constexpr float PAGE_TOP = 24, PAGE_GAP = 16, PAGE_SIDE = 24;
inline constexpr float RULER_BAND = 20;
// Pages this close to the canvas are prepared before they scroll in.
inline constexpr float VISIBLE_SLACK = 8;
inline constexpr float ZOOM_STEP = 1.1f;

// A page of `page_px` pixels across a canvas: one no wider than the canvas
// is centred in it with no sideways scroll; a wider one lies PAGE_SIDE in
// from each side and scrolls by exactly its overflow. The caret, the scroll
// and every hit test place the page by these two.
float page_left(float canvas_x, float canvas_w, float page_px, float scroll_x);
float content_width(float canvas_w, float page_px);

// Everything the geometry reads of the App and the active tab.
struct View {
    Rect canvas;
    float zoom = 1;
    float scroll_x = 0, scroll_y = 0;
    std::uint32_t pages = 0;
    float page_w = 0, page_h = 0;  // points
};

struct PageHit {
    std::int64_t x_emu = 0;
    std::uint32_t page = 0;
    std::int64_t y_emu = 0;
    friend bool operator==(const PageHit&, const PageHit&) = default;
};

inline float scale(float zoom) {
    return zoom * PX_PER_PT;
}

// Pixels to EMU at scale s, rounded half away from zero and saturated; not a
// number gives 0.
std::int64_t to_emu(float px, float s);
// EMU to pixels at scale s.
float from_emu(std::int64_t emu, float s);

Rect page_rect(const View& v, std::uint32_t page);
std::optional<PageHit> hit_page(const View& v, float x, float y);

struct Extent {
    float w = 0, h = 0;
};
Extent content(const View& v);
Extent max_scroll(const View& v);
// The offset limited to 0..max on each axis.
std::pair<float, float> clamped(const View& v, float x, float y);

// The first and one past the last visible page, in increasing order.
std::pair<std::uint32_t, std::uint32_t> visible_pages(const View& v);
// The last visible page whose top is at or above the upper third of the canvas.
std::uint32_t current_page(const View& v);
// The page picture's size in device pixels at device scale d.
std::pair<std::uint32_t, std::uint32_t> device_size(const View& v, float d);

// The zoom after one wheel frame with Ctrl or the logo key held.
float wheel_zoom(float zoom, float dx, float dy);
// The canvas rectangle after the ruler band is taken off.
Rect canvas_area(const Rect& given, std::uint8_t view_mode, bool ruler_shown);

}  // namespace tavrinel_write::app::canvas

/*
 * Converts between pages, measured in points and EMU, and the canvas, measured in logical pixels.
 * The pages of a tab share one size and stack in a single column, so a page's place is computed
 * from its index and found back by division. The free functions keep no state and work on a View;
 * the App methods at the end build that View from a tab and the current zoom.
 */
#include "tavrinel-write/app/canvas/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app::canvas {

namespace {

constexpr float MIN_ZOOM = 0.25f, MAX_ZOOM = 5.0f;

std::uint32_t to_u32(double v) {
    // The negated test also catches a value that is not a number. Casting a double outside the
    // integer's range is undefined, so both ends are settled before the cast.
    if (!(v > 0)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

// At zoom 0.75 the scale is 1, so with pages 842 points high and no scroll, page 2 starts 24 + 2 *
// 858 = 1740 pixels below the canvas top.
float page_top(const View& v, std::uint32_t page) {
    const float ph = v.page_h * scale(v.zoom);
    return v.canvas.y + PAGE_TOP + static_cast<float>(page) * (ph + PAGE_GAP) - v.scroll_y;
}

bool is_visible(const View& v, std::uint32_t page) {
    const float top = page_top(v, page);
    const float ph = v.page_h * scale(v.zoom);
    return top + ph >= v.canvas.y - VISIBLE_SLACK && top <= v.canvas.y + v.canvas.h + VISIBLE_SLACK;
}

}  // namespace

std::int64_t to_emu(float px, float s) {
    const double v = static_cast<double>(px) / static_cast<double>(s) * EMU_PER_PT;
    if (std::isnan(v)) return 0;
    const double r = std::round(v);  // half away from zero
    // The limits sit just inside the 64-bit range, about 9.22e18, so the cast below cannot
    // overflow.
    if (r >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

float from_emu(std::int64_t emu, float s) {
    return static_cast<float>(static_cast<double>(emu) / EMU_PER_PT * static_cast<double>(s));
}

float page_left(float canvas_x, float canvas_w, float page_px, float scroll_x) {
    // A page that fits ignores scroll_x. A 1000-pixel page on an 800-pixel canvas has a content
    // width of 1048 and scrolls by up to 248, where its right edge stands at 24 - 248 + 1000 =
    // 776, again 24 from the side.
    if (!(page_px > canvas_w)) return canvas_x + (canvas_w - page_px) * 0.5f;
    return canvas_x + PAGE_SIDE - scroll_x;
}

float content_width(float canvas_w, float page_px) {
    return page_px > canvas_w ? page_px + 2 * PAGE_SIDE : canvas_w;
}

Rect page_rect(const View& v, std::uint32_t page) {
    const float s = scale(v.zoom);
    const float pw = v.page_w * s, ph = v.page_h * s;
    const float left = page_left(v.canvas.x, v.canvas.w, pw, v.scroll_x);
    return {left, page_top(v, page), pw, ph};
}

std::optional<PageHit> hit_page(const View& v, float x, float y) {
    if (v.pages == 0) return std::nullopt;
    const float s = scale(v.zoom);
    const float ph = v.page_h * s;
    const float from_top = y - (v.canvas.y + PAGE_TOP - v.scroll_y);
    // Picks a page for a point outside them too. A point in a gap belongs to the page above it,
    // one above the stack to page 0, one below it to the last page. Then y is limited to the
    // page's height, while x may be negative or past the right edge.
    const std::uint32_t page = std::min(to_u32(std::floor(from_top / (ph + PAGE_GAP))), v.pages - 1);
    const Rect r = page_rect(v, page);
    const float dy = std::clamp(y - r.y, 0.0f, std::max(ph, 0.0f));
    const float dx = x - r.x;
    return PageHit{to_emu(dx, s), page, to_emu(dy, s)};
}

Extent content(const View& v) {
    const float s = scale(v.zoom);
    const float n = static_cast<float>(v.pages);
    // Three pages of 842 pixels give 2526 + 2 * 16 + 2 * 24 = 2606.
    return {content_width(v.canvas.w, v.page_w * s),
            n * v.page_h * s + std::max(n - 1, 0.0f) * PAGE_GAP + 2 * PAGE_TOP};
}

Extent max_scroll(const View& v) {
    Extent c = content(v);
    // An unusable size counts as the canvas's own, which leaves nothing to scroll.
    if (std::isnan(c.w)) c.w = v.canvas.w;
    if (std::isnan(c.h)) c.h = v.canvas.h;
    Extent m{std::max(std::max(c.w, v.canvas.w) - v.canvas.w, 0.0f), std::max(c.h - v.canvas.h, 0.0f)};
    if (std::isnan(m.w)) m.w = 0;
    if (std::isnan(m.h)) m.h = 0;
    return m;
}

std::pair<float, float> clamped(const View& v, float x, float y) {
    const Extent m = max_scroll(v);
    // A value that is not a number falls to 0 as max(NaN, 0) does not.
    const float cx = std::isnan(x) ? 0.0f : std::min(std::max(x, 0.0f), m.w);
    const float cy = std::isnan(y) ? 0.0f : std::min(std::max(y, 0.0f), m.h);
    return {cx, cy};
}

std::pair<std::uint32_t, std::uint32_t> visible_pages(const View& v) {
    if (v.pages == 0) return {0, 0};
    const float ph = v.page_h * scale(v.zoom);
    const float pitch = ph + PAGE_GAP;
    if (!(pitch > 0)) return {0, 0};
    // An estimate from the formulas, then corrected against the test itself,
    // so rounding never disagrees with a page-by-page search.
    std::uint32_t first =
        std::min(to_u32(std::ceil((v.scroll_y - PAGE_TOP - VISIBLE_SLACK - ph) / pitch)), v.pages - 1);
    while (first > 0 && page_top(v, first - 1) + ph >= v.canvas.y - VISIBLE_SLACK) --first;
    while (first < v.pages && page_top(v, first) + ph < v.canvas.y - VISIBLE_SLACK) ++first;
    // Equal ends mean an empty range, so callers' loops do not run.
    if (first >= v.pages || !is_visible(v, first)) return {first, first};
    std::uint32_t last = std::clamp(to_u32(std::floor((v.canvas.h + VISIBLE_SLACK - PAGE_TOP + v.scroll_y) / pitch)),
                                    first, v.pages - 1);
    while (last > first && !is_visible(v, last)) --last;
    while (last + 1 < v.pages && is_visible(v, last + 1)) ++last;
    return {first, last + 1};
}

std::uint32_t current_page(const View& v) {
    const auto [first, end] = visible_pages(v);
    std::uint32_t current = 0;
    const float line = v.canvas.y + v.canvas.h / 3;
    // Walking back from the last visible page makes the first match the lowest one; with no match
    // the answer is 0.
    for (std::uint32_t i = end; i > first; --i)
        if (page_top(v, i - 1) <= line) return i - 1;
    return current;
}

std::pair<std::uint32_t, std::uint32_t> device_size(const View& v, float d) {
    const float s = scale(v.zoom);
    const auto px = [&](float logical) { return to_u32(std::round(static_cast<double>(logical) * d)); };
    return {px(v.page_w * s), px(v.page_h * s)};
}

float wheel_zoom(float zoom, float dx, float dy) {
    if (dx == 0 && dy == 0) return zoom;
    // Only the sign of dy counts, so one frame is one step however far the wheel turned: 1 becomes
    // 1.1 or about 0.91.
    const float z = dy < 0 ? zoom * ZOOM_STEP : zoom / ZOOM_STEP;
    if (std::isnan(z)) return 1.0f;
    return std::clamp(z, MIN_ZOOM, MAX_ZOOM);
}

Rect canvas_area(const Rect& given, std::uint8_t view_mode, bool ruler_shown) {
    if (view_mode != 1 || !ruler_shown) return given;
    return {given.x, given.y + RULER_BAND, given.w, given.h - RULER_BAND};
}

}  // namespace tavrinel_write::app::canvas

namespace tavrinel_write::app {

canvas::View App::view_of(std::size_t index) const {
    canvas::View v;
    v.canvas = canvas_rect;
    v.zoom = zoom;
    // An index past the tabs gives a view with no pages, which the functions above accept.
    if (index >= docs.size()) return v;
    const Doc& d = docs[index];
    v.scroll_x = d.scroll_x;
    v.scroll_y = d.scroll_y;
    v.pages = d.page_count;
    v.page_w = d.page_w;
    v.page_h = d.page_h;
    return v;
}

Rect App::page_rect(std::size_t index, std::uint32_t page) const {
    return canvas::page_rect(view_of(index), page);
}

std::optional<canvas::PageHit> App::hit_page(std::size_t index, float x, float y) const {
    if (index >= docs.size()) return std::nullopt;
    return canvas::hit_page(view_of(index), x, y);
}

std::optional<std::uint32_t> App::page_under(std::size_t index, float x, float y) const {
    const auto hit = hit_page(index, x, y);
    if (!hit) return std::nullopt;
    const Rect r = page_rect(index, hit->page);
    // hit_page answers with the nearest page, so the point is tested against the page's real
    // rectangle here.
    if (x < r.x || x >= r.x + r.w || y < r.y || y >= r.y + r.h) return std::nullopt;
    return hit->page;
}

// The offset leaves out PAGE_TOP, so the page comes to rest 24 pixels below the canvas top. Near
// the end the limit stops the scroll earlier and the page lies lower.
void App::show_page(std::uint32_t page) {
    if (!active) return;
    Doc& d = docs[*active];
    const float ph = d.page_h * canvas::scale(zoom);
    std::tie(d.scroll_x, d.scroll_y) =
        canvas::clamped(view_of(*active), d.scroll_x, static_cast<float>(page) * (ph + canvas::PAGE_GAP));
}

}  // namespace tavrinel_write::app

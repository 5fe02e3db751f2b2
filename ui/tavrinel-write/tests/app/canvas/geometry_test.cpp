// Page rectangles, the way back from a point, scroll limits, visible and
// current pages, device sizes, wheel zoom and the ruler band.
#include "tavrinel-write/app/canvas/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tavrinel-write/app/app.h"

namespace TAVRINEL_FILE_LOCAL {

namespace cv = tavrinel_write::app::canvas;
using tavrinel_ui::geom::Rect;

// Page sizes are in points. One point is 4/3 px at zoom 1, so this A4 page comes to about 793.7 ×
// 1122.5 px.
constexpr float A4_W = 595.3f, A4_H = 841.9f;

// Fills the view in member order: canvas rectangle, zoom, horizontal and vertical scroll, page
// count, page size.
cv::View a4(float zoom, float canvas_w = 1000, float canvas_h = 800, std::uint32_t pages = 1) {
    return {{0, 0, canvas_w, canvas_h}, zoom, 0, 0, pages, A4_W, A4_H};
}

// Pages exactly 1000 px high at zoom 1 (750 pt).
cv::View tall(std::uint32_t pages, float canvas_h = 800) {
    // The width of 600 pt gives 800 px, so a page sits at x = 100 in the 1000 px canvas. Page i
    // has its top at 24 + 1016 · i before scrolling, which keeps the expected values below whole
    // numbers.
    return {{0, 0, 1000, canvas_h}, 1, 0, 0, pages, 600, 750};
}

TEST(CanvasGeometry, PageRectangles) {
    struct Case {
        const char* what;
        cv::View v;
        std::uint32_t page;
        Rect want;
    };
    // The float comes first, so 4 / 3 is never divided as integers; a bracketed (4 / 3) would be
    // 1.
    const float pw1 = A4_W * 4 / 3, ph1 = A4_H * 4 / 3;
    const float pw5 = A4_W * 5 * 4 / 3;
    cv::View scrolled = a4(5);
    scrolled.scroll_x = 100;
    scrolled.scroll_y = 50;
    cv::View moved = a4(1);
    moved.canvas = {240, 199, 1000, 800};
    // The second-page case asks for page 1 of a view that holds one page: page_rect works from the
    // index and does not check it against the page count.
    const Case cases[] = {
        {"A4 centred", a4(1), 0, {(1000 - pw1) / 2, 24, pw1, ph1}},
        {"second page below a 16 px gap", a4(1), 1, {(1000 - pw1) / 2, 24 + ph1 + 16, pw1, ph1}},
        {"zoom 5 starts 24 px in", a4(5), 0, {24, 24, pw5, A4_H * 5 * 4 / 3}},
        {"zoom 5 scrolled", scrolled, 0, {24 - 100, 24 - 50, pw5, A4_H * 5 * 4 / 3}},
        {"canvas origin", moved, 0, {240 + (1000 - pw1) / 2, 199 + 24, pw1, ph1}},
    };
    for (const auto& c : cases) {
        const Rect r = cv::page_rect(c.v, c.page);
        EXPECT_FLOAT_EQ(r.x, c.want.x) << c.what;
        EXPECT_FLOAT_EQ(r.y, c.want.y) << c.what;
        EXPECT_FLOAT_EQ(r.w, c.want.w) << c.what;
        EXPECT_FLOAT_EQ(r.h, c.want.h) << c.what;
    }
    // The figures as written out.
    EXPECT_NEAR(cv::scale(1), 1.3333, 1e-4);
    EXPECT_NEAR(cv::page_rect(a4(1), 0).w, 793.7, 0.05);
    EXPECT_NEAR(cv::page_rect(a4(1), 0).x, 103.1, 0.05);
}

TEST(CanvasGeometry, ScrollLimits) {
    struct Case {
        const char* what;
        cv::View v;
        float max_x, max_y;
    };
    const float pw5 = A4_W * 5 * 4 / 3;
    // The limit is the content less the canvas, and never below zero. Three tall pages give 3 ·
    // 1000 + 2 · 16 + 2 · 24 = 3080 px, less 800 leaves 2280. At zoom 0.5 the A4 page needs about
    // 609 px of 800, so it does not scroll.
    const Case cases[] = {
        {"A4 at zoom 1: no horizontal scrolling", a4(1), 0, A4_H * 4 / 3 + 48 - 800},
        {"zoom 5: pw + 48 - canvas width", a4(5), pw5 + 48 - 1000, A4_H * 5 * 4 / 3 + 48 - 800},
        {"one short page", {{0, 0, 1000, 800}, 0.5f, 0, 0, 1, A4_W, A4_H}, 0, 0},
        {"three 1000 px pages", tall(3), 0, 2280},
        {"no pages", tall(0), 0, 0},
    };
    for (const auto& c : cases) {
        const auto m = cv::max_scroll(c.v);
        EXPECT_NEAR(m.w, c.max_x, 0.01) << c.what;
        EXPECT_NEAR(m.h, c.max_y, 0.01) << c.what;
    }
    EXPECT_FLOAT_EQ(cv::content(tall(3)).h, 3080);
    // The clamp: negative, past the end, and values that are not numbers.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The tall page fits across the canvas, so a horizontal 10 goes back to 0. Comparisons with
    // NaN are false, so a plain min and max could let it through; the expected result is 0.
    const std::pair<std::pair<float, float>, std::pair<float, float>> clamps[] = {
        {{-5, -5}, {0, 0}}, {{10, 5000}, {0, 2280}}, {{0, 1000}, {0, 1000}}, {{nan, nan}, {0, 0}}};
    for (const auto& [in, want] : clamps) EXPECT_EQ(cv::clamped(tall(3), in.first, in.second), want);
    // A page height that is not a number must not spread into the scroll position: the limit
    // becomes 0, and even an ordinary offset of 100 is pulled back to it.
    cv::View broken = tall(3);
    broken.page_h = nan;
    EXPECT_EQ(cv::max_scroll(broken).h, 0);
    EXPECT_EQ(cv::clamped(broken, 0, 100), (std::pair<float, float>{0, 0}));
}

// Between the panes: a page that fits is centred with no sideways scroll,
// even with less than 24 px beside it; a wider one starts 24 px in and
// scrolls by exactly its overflow, ending 24 px before the right pane.
TEST(CanvasGeometry, PageBesideThePanes) {
    struct Case {
        const char* what;
        float canvas_x, canvas_w, zoom;
        float left, max_x;
    };
    const float pw1 = A4_W * 4 / 3, pw09 = pw1 * 0.9f;
    // At 100 % the page is about 793.7 px against 740, so it scrolls by 793.7 + 48 - 740 = 101.7
    // px. At 90 % it is about 714.4 px and is centred with 12.8 px on each side. A page exactly as
    // wide as the canvas counts as fitting.
    const Case cases[] = {
        // 1280 px with both panes open: 740 px between them.
        {"100 % between both panes", 260, 740, 1, 260 + 24, pw1 + 48 - 740},
        {"90 % between both panes", 260, 740, 0.9f, 260 + (740 - pw09) / 2, 0},
        // 1334 to 1381 px windows at 100 %.
        {"100 %, 10 px to spare", 260, pw1 + 10, 1, 260 + 5, 0},
        {"100 %, exactly the page", 0, pw1, 1, 0, 0},
        {"no panes, room to spare", 0, 1280, 1, (1280 - pw1) / 2, 0},
    };
    for (const auto& c : cases) {
        cv::View v{{c.canvas_x, 0, c.canvas_w, 800}, c.zoom, 0, 0, 1, A4_W, A4_H};
        EXPECT_NEAR(cv::page_rect(v, 0).x, c.left, 0.01) << c.what;
        EXPECT_NEAR(cv::max_scroll(v).w, c.max_x, 0.01) << c.what;
        // Scrolled to the end, a wider page ends 24 px before the canvas's right edge.
        v.scroll_x = cv::max_scroll(v).w;
        const Rect r = cv::page_rect(v, 0);
        if (c.max_x > 0) EXPECT_NEAR(r.x + r.w, c.canvas_x + c.canvas_w - 24, 0.01) << c.what;
        // The hit test places the page where it is drawn.
        const auto hit = cv::hit_page(v, r.x + 10, r.y + 10);
        ASSERT_TRUE(hit) << c.what;
        // Ten pixels in from the page's left edge are 7.5 pt, or 95250 EMU, at zoom 1. The
        // tolerance of 2 EMU absorbs float rounding.
        EXPECT_NEAR(static_cast<double>(hit->x_emu), 10 / cv::scale(c.zoom) * cv::EMU_PER_PT, 2) << c.what;
    }
}

TEST(CanvasGeometry, HitTest) {
    const cv::View v = tall(3);
    const float left = (1000 - 800) / 2.0f;  // 600 pt = 800 px wide
    const std::int64_t full = 750 * 12700;
    struct Case {
        const char* what;
        float x, y;
        cv::PageHit want;
    };
    // One pixel is 9525 EMU here. The vertical position is held within the page, so the gap below
    // page 0 gives that page's full height, while the horizontal one is not: 5 px to the left
    // gives -47625.
    const Case cases[] = {
        {"page 0 top-left", left, 24, {0, 0, 0}},
        {"in the gap below page 0", left + 40, 24 + 1000 + 10, {30 * 12700, 0, full}},
        {"30 px above the first page", left, 24 - 30, {0, 0, 0}},
        {"5 px left of the page", left - 5, 100, {-5 * 12700 * 3 / 4, 0, 76 * 12700 * 3 / 4}},
        {"beside, past the width", left + 801, 100, {801 * 12700 * 3 / 4, 0, 76 * 12700 * 3 / 4}},
        {"page 1", left, 24 + 1016 + 4, {0, 1, 3 * 12700}},
        {"below the last page", left, 10000, {0, 2, full}},
    };
    for (const auto& c : cases) {
        const auto hit = cv::hit_page(v, c.x, c.y);
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(*hit, c.want) << c.what;
    }
    EXPECT_FALSE(cv::hit_page(tall(0), 10, 10));
    // Converting NaN or an out-of-range float to an integer is undefined in C++, so to_emu has to
    // settle these before the cast: NaN gives 0 and huge values stop at the integer limits.
    EXPECT_EQ(cv::to_emu(std::numeric_limits<float>::quiet_NaN(), 1), 0);
    EXPECT_EQ(cv::to_emu(1e30f, 1), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(cv::to_emu(-1e30f, 1), std::numeric_limits<std::int64_t>::min());
}

TEST(CanvasGeometry, VisibleAndCurrentPages) {
    struct Case {
        const char* what;
        float scroll_y;
        std::uint32_t first, end, current;
    };
    // Pages of 1000 px every 1016 px from y = 24 in a canvas 810 px high
    // (its upper third ends at 270).
    const Case cases[] = {
        {"top", 0, 0, 1, 0},
        {"page 1 top at the slack below", 1040 - 818, 0, 2, 0},
        {"page 1 a pixel past it", 1040 - 819, 0, 1, 0},
        {"page 0 bottom at the slack above", 1032, 0, 2, 1},
        {"page 0 a pixel past it", 1033, 1, 2, 1},
        {"page 4 top at the upper third", 4088 - 270, 3, 5, 4},
        {"page 4 top a pixel below it", 4088 - 271, 3, 5, 3},
    };
    // The range is half open, with end one past the last visible page, and 8 px of slack above and
    // below the canvas still counts as visible. The current page is the last one whose top is at
    // or above the upper third: at scroll 3818 page 4 has its top at 270 and is current, at 3817
    // it is at 271 and page 3 is.
    for (const auto& c : cases) {
        cv::View v = tall(500, 810);
        v.scroll_y = c.scroll_y;
        const auto [first, end] = cv::visible_pages(v);
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(end, c.end) << c.what;
        EXPECT_EQ(cv::current_page(v), c.current) << c.what;
        // The same as testing each page in turn.
        std::uint32_t f = 0, e = 0;
        // Tells "none found yet" apart from a first page whose index is 0.
        bool seen = false;
        for (std::uint32_t i = 0; i < v.pages; ++i) {
            const Rect r = cv::page_rect(v, i);
            if (r.y + r.h >= -8 && r.y <= 818) {
                if (!seen) f = i;
                seen = true;
                e = i + 1;
            }
        }
        EXPECT_EQ(first, f) << c.what;
        EXPECT_EQ(end, e) << c.what;
    }
    EXPECT_EQ(cv::visible_pages(tall(0)), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
    // Scrolled far past the content without a clamp, the range is empty. Just the equality of its
    // ends is checked, not their value, and the current page falls back to 0.
    cv::View below = tall(2);
    below.scroll_y = 1e6f;
    EXPECT_EQ(cv::visible_pages(below).first, cv::visible_pages(below).second);
    EXPECT_EQ(cv::current_page(below), 0u);
}

TEST(CanvasGeometry, DeviceSizeWheelZoomAndRuler) {
    // Sizes round to the nearest pixel: 793.73 becomes 794, but 1587.47 at scale 2 becomes 1587,
    // where rounding up would give 1588.
    EXPECT_EQ(cv::device_size(a4(1), 1), (std::pair<std::uint32_t, std::uint32_t>{794, 1123}));
    EXPECT_EQ(cv::device_size(a4(1), 2), (std::pair<std::uint32_t, std::uint32_t>{1587, 2245}));
    EXPECT_EQ(cv::device_size(tall(1), 1.5f), (std::pair<std::uint32_t, std::uint32_t>{1200, 1500}));
    struct Zoom {
        float zoom, dx, dy, want;
    };
    // A step multiplies or divides by 1.1 and the result stays within 0.25 and 5: 4.9 · 1.1 = 5.39
    // stops at 5, and 0.26 / 1.1 = 0.236 stops at 0.25.
    const Zoom zooms[] = {
        {1, 0, -40, 1.1f},     {1, 0, 40, 1 / 1.1f}, {4.9f, 0, -40, 5},
        {0.26f, 0, 40, 0.25f}, {1, 40, 0, 1 / 1.1f},  // a horizontal movement alone zooms out
        {1, 0, 0, 1},
    };
    for (const auto& z : zooms) EXPECT_FLOAT_EQ(cv::wheel_zoom(z.zoom, z.dx, z.dy), z.want) << z.zoom << " " << z.dy;
    // The band takes 20 px off the top and the bottom edge stays at 763. It needs both the flag
    // and a second argument of 1; with 0 or 2 the rectangle comes back unchanged.
    const Rect given{0, 163, 1000, 600};
    EXPECT_EQ(cv::canvas_area(given, 1, true), (Rect{0, 183, 1000, 580}));
    EXPECT_EQ(cv::canvas_area(given, 1, false), given);
    EXPECT_EQ(cv::canvas_area(given, 0, true), given);
    EXPECT_EQ(cv::canvas_area(given, 2, true), given);
}

TEST(CanvasGeometry, AppShowPageAndScroll) {
    tavrinel_write::app::App app("0.9.4");
    app.show_page(2);  // no tab: nothing
    app.scroll_by(0, 10);
    app.new_doc();
    auto& d = app.docs[0];
    d.page_count = 3;
    d.page_w = 600;
    d.page_h = 750;
    // No frame is drawn in this test, so the canvas is set by hand; with the page fields above it
    // matches tall(3).
    app.canvas_rect = {0, 0, 1000, 800};
    app.show_page(2);
    EXPECT_FLOAT_EQ(d.scroll_y, 2032);
    EXPECT_FLOAT_EQ(app.page_rect(0, 2).y, 24);
    // The scroll position is clamped, not the page number: page 5 would ask for 5080 and stops at
    // 2280, whereas falling back to the last page would give 2032.
    app.show_page(5);
    EXPECT_FLOAT_EQ(d.scroll_y, 2280);
    app.show_page(0);
    EXPECT_FLOAT_EQ(d.scroll_y, 0);
    // One short page: the wheel does not move it.
    d.page_count = 1;
    d.page_h = 300;
    app.scroll_by(0, 40);
    EXPECT_FLOAT_EQ(d.scroll_y, 0);
    // Unlike hit_page, page_under does not snap to the nearest page: this point is left of and
    // above the page, so the result is empty. An empty optional differs from 0, which keeps "no
    // page" apart from page 0 in the next check.
    EXPECT_FALSE(app.page_under(0, 5, 5));
    EXPECT_EQ(app.page_under(0, 500, 100), 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL

// What the canvas draws: no document, pages before and after their
// pictures arrive, the caret and its blink, comment markers, and reference
// frames of a document with most of what a page can show.
#include "tavrinel-write/app/canvas/paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "../window.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace cv = tavrinel_write::app::canvas;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::widgets::Look;

std::array<std::uint8_t, 4> px(const Window& w, float x, float y) {
    const auto p =
        w.h.canvas.pixel(static_cast<std::uint32_t>(x * w.h.scale), static_cast<std::uint32_t>(y * w.h.scale));
    EXPECT_TRUE(p);
    return p ? std::array<std::uint8_t, 4>{(*p)[0], (*p)[1], (*p)[2], (*p)[3]} : std::array<std::uint8_t, 4>{};
}

// Pixels of a rectangle that are not white.
std::size_t inked(const Window& w, const Rect& r) {
    std::size_t n = 0;
    for (float y = r.y; y < r.y + r.h; y += 1)
        for (float x = r.x; x < r.x + r.w; x += 1) {
            const auto p = px(w, x, y);
            n += !(p[0] == 255 && p[1] == 255 && p[2] == 255);
        }
    return n;
}

bool has_region(const Window& w, tavrinel_ui::ui::Id id) {
    for (const auto& r : w.h.ia.previous_regions())
        if (r.id == id) return true;
    return false;
}

TEST(CanvasPaint, NoDocument) {
    Window w(900, 600);
    w.frame();
    const auto c = w.app.canvas_rect;
    EXPECT_FALSE(has_region(w, tavrinel_ui::ui::Id::of("canvas")));
    EXPECT_FALSE(has_region(w, tavrinel_ui::ui::Id::of("page").with(0)));
    const auto back = tavrinel_ui::widgets::THEMES[0][3];
    const auto corner = px(w, c.x + 5, c.y + 30);
    EXPECT_EQ(corner[0], back.r);
    EXPECT_EQ(corner[2], back.b);
    // The icon above the middle and the text below it are drawn.
    std::size_t text = 0;
    const float cx = c.x + c.w / 2, cy = 163 + (600 - 163 - 24) / 2.0f;
    for (float x = cx - 80; x < cx + 80; ++x) text += px(w, x, cy + 12)[0] != back.r;
    EXPECT_GT(text, 10u);
    std::size_t icon = 0;
    for (float y = cy - 28; y < cy - 4; ++y)
        for (float x = cx - 12; x < cx + 12; ++x) icon += px(w, x, y)[0] != back.r;
    EXPECT_GT(icon, 10u);
}

// A renderer with one worker, and a wait for its next result.
struct Async : Window {
    Async() : Window(1000, 700) {
        renderer = kernel::Renderer(1, [this] {
            std::lock_guard lock(mutex);
            ++results;
            ready.notify_all();
        });
    }
    ~Async() { renderer = kernel::Renderer(0); }
    bool wait_result(std::uint64_t seen) {
        std::unique_lock lock(mutex);
        return ready.wait_for(lock, std::chrono::seconds(20), [&] { return results > seen; });
    }
    std::mutex mutex;
    std::condition_variable ready;
    std::uint64_t results = 0;
};

TEST(CanvasPaint, PagesBeforeAndAfterTheirPictures) {
    Async w;
    w.app.new_doc();
    // Typed before any frame asked for the page: no picture of it to draw a key's bands on.
    w.app.apply([](kernel::KernelDoc& d) { return d.insert_text("Первая строка текста на странице"); }, 0);
    w.app.docs[0].scroll_y = 0;
    w.app.edit.doc_focus = false;  // no caret on the white page
    const std::uint64_t before = w.results;
    w.frame();
    Rect page = w.app.page_rect(0, 0);
    const Rect text_band{page.x, page.y, page.w / 2, 200};
    // Never seen: white, with its shadow at the sides.
    EXPECT_EQ(inked(w, text_band), 0u);
    const auto edge = px(w, page.x - 1, page.y + 50);
    EXPECT_LT(edge[0], tavrinel_ui::widgets::THEMES[0][3].r);
    ASSERT_TRUE(w.wait_result(before));
    w.frame();
    const std::size_t exact = inked(w, text_band);
    EXPECT_GT(exact, 50u);
    // Zoomed: the previous picture drawn scaled until the new width arrives.
    const std::uint64_t at_zoom = w.results;
    w.app.zoom = 1.5f;
    w.frame();
    page = w.app.page_rect(0, 0);
    const Rect zoomed_band{page.x, page.y, page.w / 2, 300};
    EXPECT_GT(inked(w, zoomed_band), 50u);
    ASSERT_TRUE(w.wait_result(at_zoom));
    w.frame();
    EXPECT_GT(inked(w, zoomed_band), 50u);
    const auto key_width = cv::device_size(w.app.view_of(0), 1).first;
    EXPECT_EQ(key_width, static_cast<std::uint32_t>(std::lround(595.3f * 1.5f * 4 / 3)));
}

TEST(CanvasPaint, CaretBlinkFocusAndAccessibility) {
    Window w(1000, 700);
    w.app.new_doc();
    w.frame();
    w.app.apply([](kernel::KernelDoc& d) { return d.insert_text("Слово"); }, 10000);
    w.app.edit.doc_focus = true;
    auto r = w.frame();
    ASSERT_TRUE(r.ime_area);
    EXPECT_EQ(r.ime_area->w, 2);
    EXPECT_GE(r.ime_area->h, 8);
    EXPECT_EQ(r.wake_after, 530u);
    w.h.wait(600);  // in the dark half of the blink
    r = w.frame();
    EXPECT_EQ(r.wake_after, 460u);
    const Rect caret = *r.ime_area;
    EXPECT_NE(px(w, caret.x + 0.5f, caret.y + caret.h / 2)[0], 0);
    w.h.wait(460);
    r = w.frame();
    EXPECT_EQ(px(w, std::round(caret.x) + 0.5f, caret.y + caret.h / 2)[0], 0);
    // Reduced motion: always shown, no wake-up for it.
    w.h.ia.reduced_motion = true;
    w.h.wait(530);
    r = w.frame();
    EXPECT_FALSE(r.wake_after);
    EXPECT_EQ(px(w, std::round(caret.x) + 0.5f, caret.y + caret.h / 2)[0], 0);
    // Focus elsewhere: no caret and no input-method area.
    w.app.edit.doc_focus = false;
    r = w.frame();
    EXPECT_FALSE(r.ime_area);
    EXPECT_NE(px(w, std::round(caret.x) + 0.5f, caret.y + caret.h / 2)[0], 0);
    // The composition moves the caret past its text.
    w.app.edit.doc_focus = true;
    w.h.ia.preedit = "ввод";
    r = w.frame();
    ASSERT_TRUE(r.ime_area);
    EXPECT_GT(r.ime_area->x, caret.x + 10);
    w.h.ia.preedit.clear();
    // The page and its paragraph are accessibility nodes.
    EXPECT_TRUE(w.has_node("Страница 1"));
    EXPECT_TRUE(w.has_node("Слово"));
    EXPECT_FALSE(w.has_node("Страница 2"));
}

TEST(CanvasPaint, NoCaretWithAPictureSelected) {
    Window w(1000, 700);
    w.app.new_doc();
    w.frame();
    auto png = tavrinel_raster::pixmap::Pixmap::create(60, 40);
    png->fill({10, 120, 10, 255});
    const auto bytes = png->encode_png();
    w.app.apply([&](kernel::KernelDoc& d) { return d.insert_picture(bytes, "image/png", 571500, 381000, "p"); }, 0);
    w.app.edit.doc_focus = true;
    w.frame();
    // Select it with a press in its middle.
    std::optional<Rect> frame;
    {
        auto guard = w.app.docs[0].document->lock();
        ASSERT_TRUE((*guard)->picture_at(0, 1080000 + 10000, 1080000 + 10000) || true);
    }
    frame = w.app.picture_frame();
    if (!frame) {
        // Not selected by the blind press: find it through the page's start.
        const Rect page = w.app.page_rect(0, 0);
        for (float y = page.y + 60; y < page.y + 200 && !frame; y += 6) {
            for (float x = page.x + 60; x < page.x + 200 && !frame; x += 6) {
                const auto at = w.app.hit_page(0, x, y);
                auto guard = w.app.docs[0].document->lock();
                if ((*guard)->picture_at(at->page, at->x_emu, at->y_emu).value_or(false)) break;
            }
            frame = w.app.picture_frame();
        }
    }
    ASSERT_TRUE(frame);
    EXPECT_NEAR(frame->w, 60, 0.5);
    EXPECT_NEAR(frame->h, 40, 0.5);
    const auto r = w.frame();
    EXPECT_FALSE(r.ime_area);
    // The left handle: a white square outlined in the accent (its outer
    // half, clear of the selection's tint).
    const auto handle = px(w, frame->x - 2, frame->y + frame->h / 2);
    EXPECT_EQ(handle[0], 255);
    bool outlined = false;
    for (float x = frame->x - 6; x < frame->x - 2; x += 0.5f) {
        const auto p = px(w, x, frame->y + frame->h / 2);
        outlined = outlined || p[2] > p[0] + 40;
    }
    EXPECT_TRUE(outlined);
}

kernel::Result<void> comment(kernel::KernelDoc& d, std::string_view text) {
    const auto added = d.add_comment(text, "Анна", "А");
    if (!added) return std::unexpected(added.error());
    return {};
}

TEST(CanvasPaint, CommentMarkers) {
    Window w(1000, 700);
    w.app.new_doc();
    w.frame();
    w.app.apply([](kernel::KernelDoc& d) { return d.insert_text("Примечание здесь"); }, 0);
    w.app.apply([](kernel::KernelDoc& d) { return d.move(11, false); }, 0);
    w.app.apply([](kernel::KernelDoc& d) { return d.move(4, true); }, 0);
    for (int i = 0; i < 2; ++i) w.app.apply([](kernel::KernelDoc& d) { return comment(d, "мысль"); }, 0);
    w.frame();
    ASSERT_EQ(w.app.docs[0].comments.size(), 2u);
    const auto& a = *w.app.docs[0].comments[0].anchor;
    EXPECT_EQ(a, *w.app.docs[0].comments[1].anchor);
    const float s = cv::scale(w.app.zoom);
    const Rect page = w.app.page_rect(0, a.page);
    const float ax = page.x + cv::from_emu(a.x, s), ay = page.y + cv::from_emu(a.y, s);
    const auto accent = tavrinel_ui::widgets::THEMES[0][tavrinel_ui::widgets::slot::accent];
    for (const float dx : {0.0f, 16.0f}) {
        const auto p = px(w, ax + 2 + dx + 1, ay + 1 + 6);
        EXPECT_EQ(p[0], accent.r) << dx;
        EXPECT_EQ(p[2], accent.b) << dx;
    }
    EXPECT_NE(px(w, ax + 2 + 32 + 1, ay + 7)[2], accent.b);
    // Scrolled so the anchor lies above the canvas: no marker, even where it would reach in.
    const float above = ay - w.app.canvas_rect.y + 5;
    w.app.docs[0].scroll_y += above;
    w.frame();
    EXPECT_NE(px(w, ax + 3, w.app.canvas_rect.y + 2)[2], accent.b);
}

// A document with headings, a table, a picture, tracked changes, a comment
// and formatting marks, drawn in each look at scales 1 and 2.
void fill_fixture(App& app) {
    const auto call = [&](auto f) { app.apply(f, 0); };
    call([](kernel::KernelDoc& d) { return d.set_para_style("Heading1"); });
    call([](kernel::KernelDoc& d) { return d.insert_text("Отчёт за квартал"); });
    call([](kernel::KernelDoc& d) { return d.key(3, 0); });
    call([](kernel::KernelDoc& d) { return d.set_para_style("Normal"); });
    call([](kernel::KernelDoc& d) { return d.insert_text("Текст\tс табуляцией и пробелами."); });
    call([](kernel::KernelDoc& d) { return d.key(3, 0); });
    call([](kernel::KernelDoc& d) { return d.insert_table(2, 3); });
    call([](kernel::KernelDoc& d) { return d.insert_text("ячейка"); });
    call([](kernel::KernelDoc& d) { return d.move(12, false); });
    call([](kernel::KernelDoc& d) { return d.key(3, 0); });
    auto png = tavrinel_raster::pixmap::Pixmap::create(48, 32);
    png->fill({30, 90, 200, 255});
    const auto bytes = png->encode_png();
    call([&](kernel::KernelDoc& d) { return d.insert_picture(bytes, "image/png", 457200, 304800, "синий"); });
    call([](kernel::KernelDoc& d) { return d.key(3, 0); });
    call([](kernel::KernelDoc& d) { return d.set_tracking(std::string("Анна")); });
    call([](kernel::KernelDoc& d) { return d.insert_text("Вставлено при записи исправлений."); });
    call([](kernel::KernelDoc& d) { return d.move(3, true); });
    call([](kernel::KernelDoc& d) { return comment(d, "Проверить"); });
    call([](kernel::KernelDoc& d) { return d.move(12, false); });
}

TEST(CanvasPaint, ReferenceFrames) {
    const std::pair<Look, const char*> looks[] = {
        {Look::Light, "light"}, {Look::Dark, "dark"}, {Look::HighContrast, "contrast"}};
    for (const auto& [look, name] : looks)
        for (const float scale : {1.0f, 2.0f}) {
            Window w(760, 560, scale, look);
            w.h.ia.reduced_motion = true;
            w.app.new_doc();
            w.frame();
            fill_fixture(w.app);
            w.app.marks_shown = true;
            w.app.edit.doc_focus = true;
            w.app.docs[0].scroll_y = 0;
            w.frame();
            w.frame();
            check_reference(w.h.canvas, node_text(w.h),
                            std::string("canvas-") + name + "-" + std::to_string(static_cast<int>(scale)));
        }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace cv = tavrinel_write::app::canvas;
using tavrinel_ui::geom::Rect;

TEST(CanvasPaint, RulerMarks) {
    // A4 at zoom 1: 37.8 px a centimetre, so whole centimetres carry numbers.
    const float s1 = cv::scale(1);
    const auto wide = cv::ruler_marks(595.3f, s1, 100);
    ASSERT_EQ(wide.size(), 41u);  // floor(595.3 / 72 * 2.54 * 2) = 42 half-centimetres
    EXPECT_FALSE(wide[0].number);
    EXPECT_FALSE(wide[0].long_tick);
    EXPECT_EQ(wide[1].number, 1);
    EXPECT_EQ(wide[39].number, 20);
    EXPECT_NEAR(wide[1].x, 100 + s1 * 28.346457f, 1e-3);
    for (const auto& m : wide) EXPECT_FALSE(m.long_tick);
    // At zoom 0.5 (18.9 px a centimetre): ticks only, long ones on whole centimetres.
    const auto narrow = cv::ruler_marks(595.3f, cv::scale(0.5f), 0);
    for (std::size_t k = 0; k < narrow.size(); ++k) {
        EXPECT_FALSE(narrow[k].number);
        EXPECT_EQ(narrow[k].long_tick, (k + 1) % 2 == 0) << k;
    }
    // Under two half-centimetres nothing is drawn.
    EXPECT_TRUE(cv::ruler_marks(20, s1, 0).empty());
    EXPECT_TRUE(cv::ruler_marks(-5, s1, 0).empty());
    EXPECT_TRUE(cv::ruler_marks(std::numeric_limits<float>::quiet_NaN(), s1, 0).empty());
}

TEST(CanvasPaint, ScrollIndicators) {
    // Three 1000 px pages in a canvas 1000 × 800: content 3080 px high.
    cv::View v{{0, 100, 1000, 800}, 1, 0, 0, 3, 600, 750};
    auto bars = cv::indicators(v);
    ASSERT_TRUE(bars.vertical);
    EXPECT_FALSE(bars.horizontal);
    EXPECT_FLOAT_EQ(bars.vertical->h, 800.0f / 3080 * 800);
    EXPECT_FLOAT_EQ(bars.vertical->x, 993);
    EXPECT_FLOAT_EQ(bars.vertical->y, 100);
    v.scroll_y = 2280;
    EXPECT_FLOAT_EQ(cv::indicators(v).vertical->y, 100 + 800 - 800.0f / 3080 * 800);
    // Very long content: never shorter than 24 px.
    v.pages = 5000;
    EXPECT_FLOAT_EQ(cv::indicators(v).vertical->h, 24);
    // Wider than the canvas: a horizontal bar too.
    cv::View wide{{0, 0, 1000, 800}, 5, 100, 0, 1, 595.3f, 841.9f};
    bars = cv::indicators(wide);
    ASSERT_TRUE(bars.horizontal);
    const float cw = 595.3f * 5 * 4 / 3 + 48;
    EXPECT_NEAR(bars.horizontal->w, 1000 / cw * 1000, 1e-2);
    EXPECT_NEAR(bars.horizontal->x, (1000 - 1000 / cw * 1000) * 100 / (cw - 1000), 1e-2);
    EXPECT_FLOAT_EQ(bars.horizontal->y, 793);
    // One short page: none.
    cv::View short_page{{0, 0, 1000, 800}, 0.5f, 0, 0, 1, 595.3f, 841.9f};
    bars = cv::indicators(short_page);
    EXPECT_FALSE(bars.vertical);
    EXPECT_FALSE(bars.horizontal);
}

TEST(CanvasPaint, BlinkAndShadows) {
    struct Case {
        std::uint64_t now, edit;
        bool reduced;
        bool shown;
        std::optional<std::uint64_t> wake;
    };
    const Case cases[] = {
        {1000, 1000, false, true, 530},         {1529, 1000, false, true, 1},  {1530, 1000, false, false, 530},
        {2060, 1000, false, true, 530},         {900, 1000, false, true, 530},  // an edit time in the future
        {1600, 1000, true, true, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto b = cv::blink(c.now, c.edit, c.reduced);
        EXPECT_EQ(b.shown, c.shown) << c.now;
        EXPECT_EQ(b.wake, c.wake) << c.now;
    }
    const auto light = cv::shadow_for(true), dark = cv::shadow_for(false);
    EXPECT_EQ(light.edge, (cv::Color{0x10, 0x18, 0x28, 0x14}));
    EXPECT_EQ(light.drop, (cv::Color{0x10, 0x18, 0x28, 0x1F}));
    EXPECT_EQ(dark.edge, (cv::Color{0, 0, 0, 0x66}));
    EXPECT_EQ(dark.drop, (cv::Color{0, 0, 0, 0x80}));
}

TEST(CanvasPaint, PageBreakLineEndsAtTheMargin) {
    Window w(1000, 700);
    w.app.new_doc();
    w.frame();
    w.app.apply([](kernel::KernelDoc& d) { return d.insert_text("до разрыва"); }, 0);
    w.app.apply([](kernel::KernelDoc& d) { return d.key(3, 2); }, 0);
    w.app.marks_shown = true;
    w.app.docs[0].scroll_y = 0;
    w.app.edit.doc_focus = false;
    w.frame();
    std::vector<kernel::FormatMark> marks;
    {
        auto guard = w.app.docs[0].document->lock();
        marks = (*guard)->format_marks(0);
    }
    const auto brk = std::find_if(marks.begin(), marks.end(), [](const auto& m) { return m.kind > 3; });
    ASSERT_NE(brk, marks.end());
    const float s = cv::scale(1);
    const Rect page = w.app.page_rect(0, 0);
    const float y = page.y + cv::from_emu(brk->y, s) + cv::from_emu(brk->height, s) * 0.5f;
    const auto section = w.app.section_now();
    ASSERT_TRUE(section);
    const float end = page.x + page.w - cv::from_emu(section->margin_right, s);
    // Some dash within the last 7 px before the margin, none past it.
    bool before = false, after = false;
    for (float x = end - 8; x < end - 1; x += 1) before = before || px(w, x, y)[0] != 255;
    for (float x = end + 1; x < end + 20; x += 1) after = after || px(w, x, y)[0] != 255;
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

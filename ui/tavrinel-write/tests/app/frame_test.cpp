// The frame pass: the window's regions at the widths where panes come and
// go, the notice line over the driver's clock, wake-ups and the requests.
#include <gtest/gtest.h>

#include "window.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

using tavrinel_ui::geom::Rect;
using tavrinel_write::kernel::KernelDoc;

struct Regions {
    float width;
    bool spelling, report, comments;
    // Expected panes: the navigation pane's width, the right pane's name and width.
    float nav;
    std::string_view right;
    float right_w;
};

TEST(Frame, RegionsByWidth) {
    const Regions cases[] = {
        {899, true, false, false, 0, "", 0},
        {900, true, false, false, 0, "Орфография", 320},
        {999, false, true, false, 0, "", 0},
        {1000, false, true, false, 0, "Совместимость DOCX", 330},
        {1179, false, false, false, 0, "", 0},
        {1180, false, false, false, 240, "", 0},
        {1279, false, false, false, 240, "", 0},
        {1279, false, false, true, 240, "", 0},
        {1280, false, false, false, 240, "Стили", 300},
        {1280, false, false, true, 240, "Примечания", 300},
        {1280, true, true, true, 240, "Орфография", 320},
        {1280, false, true, true, 240, "Совместимость DOCX", 330},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.spelling ? " spelling" : "") + (c.report ? " report" : "") +
                     (c.comments ? " comments" : ""));
        Window w(c.width, 700);
        w.app.new_doc();
        if (c.comments) {
            w.app.apply([](KernelDoc& d) { return d.insert_text("к"); }, 1);
            w.app.apply([](KernelDoc& d) { return d.select_all(); }, 1);
            w.app.apply([](KernelDoc& d) { return d.add_comment("заметка", "Автор", "А"); }, 1);
            ASSERT_FALSE(w.app.docs[0].comments.empty());
        }
        w.app.spelling_open = c.spelling;
        w.app.report_pane_shown = c.report;
        w.frame();
        const auto title = w.node("Документ 1");
        ASSERT_TRUE(title);
        const auto ribbon = w.node("Лента"), status = w.node("Строка состояния"), canvas = w.node("Документ");
        ASSERT_TRUE(ribbon && status && canvas);
        EXPECT_EQ(*ribbon, (Rect{0, 36, c.width, 127}));
        EXPECT_EQ(*status, (Rect{0, 676, c.width, 24}));
        const auto nav = w.node("Навигация");
        EXPECT_EQ(nav.has_value(), c.nav > 0);
        if (nav) EXPECT_EQ(*nav, (Rect{0, 163, 240, 513}));
        float right_x = c.width;
        for (const std::string_view pane : {"Орфография", "Совместимость DOCX", "Примечания", "Стили"}) {
            // Below the ribbon (its controls share some of these names); the
            // region comes before the pane's own heading of the same name.
            std::optional<Rect> r;
            for (const auto& n : w.h.nodes())
                if (n.name == pane && n.rect.y >= 163 && !r) r = n.rect;
            EXPECT_EQ(r.has_value(), pane == c.right) << pane;
            if (r && pane == c.right) {
                EXPECT_EQ(*r, (Rect{c.width - c.right_w, 163, c.right_w, 513}));
                right_x = r->x;
            }
        }
        EXPECT_EQ(*canvas, (Rect{c.nav, 163, right_x - c.nav, 513}));
        // The ruler's band comes off the top in page layout.
        EXPECT_EQ(w.app.canvas_rect, (Rect{canvas->x, canvas->y + 20, canvas->w, canvas->h - 20}));
    }
}

TEST(Frame, CollapsedRibbonAndTinyWindows) {
    {
        Window w(1000, 600);
        w.app.ribbon_collapsed = true;
        w.frame();
        EXPECT_EQ(*w.node("Лента"), (Rect{0, 36, 1000, 35}));
        // The peek floats over the document, which stays where it was.
        w.app.ribbon_peek = true;
        w.frame();
        EXPECT_EQ(*w.node("Лента"), (Rect{0, 36, 1000, 35}));
    }
    // Regions shrink to what is left; none is negative.
    const auto l = tavrinel_write::app::lay_out({.width = 300, .height = 100, .has_tab = true, .nav_shown = true});
    EXPECT_EQ(l.title, (Rect{0, 0, 300, 36}));
    EXPECT_EQ(l.ribbon, (Rect{0, 36, 300, 64}));
    EXPECT_EQ(l.status.h, 0);
    EXPECT_EQ(l.canvas.h, 0);
    const auto notice = tavrinel_write::app::lay_out({.width = 1000, .height = 400, .notice_bar = true});
    EXPECT_EQ(notice.notice_bar, (Rect{0, 163, 1000, 34}));
    EXPECT_EQ(notice.canvas, (Rect{0, 197, 1000, 179}));
}

TEST(Frame, NoticesShowInTurnForSixSeconds) {
    Window w(1000, 700);
    w.app.notices = {"Первое сообщение", "Второе сообщение"};
    auto r = w.frame();
    EXPECT_EQ(w.node("Первое сообщение").has_value(), true);
    EXPECT_EQ(r.wake_after, 6000u);
    w.h.wait(5999);
    r = w.frame();
    EXPECT_TRUE(w.node("Первое сообщение"));
    EXPECT_EQ(r.wake_after, 1u);
    w.h.wait(1);
    r = w.frame();
    EXPECT_FALSE(w.node("Первое сообщение"));
    EXPECT_FALSE(w.node("Второе сообщение"));
    EXPECT_EQ(w.app.notices.size(), 1u);
    w.h.wait(16);
    r = w.frame();
    EXPECT_TRUE(w.node("Второе сообщение"));
    EXPECT_EQ(r.wake_after, 6000u);
    // The close button takes it away at once.
    const auto close = w.node("Закрыть сообщение");
    ASSERT_TRUE(close);
    w.h.click(close->x + 12, close->y + 12);
    r = w.frame();
    EXPECT_TRUE(w.app.notices.empty());
    r = w.frame();
    EXPECT_FALSE(r.wake_after);
    EXPECT_FALSE(w.node("Второе сообщение"));
}

TEST(Frame, NoticeBoxGeometry) {
    struct Case {
        std::string text;
        std::size_t lines;
    };
    std::string long_text;
    for (int i = 0; i < 60; ++i) long_text += "длинное сообщение ";
    const Case cases[] = {{"Коротко", 1}, {long_text, 3}};
    for (const auto& c : cases) {
        Window w(1000, 700);
        w.app.notices = {c.text};
        w.frame();
        const auto close = w.node("Закрыть сообщение");
        ASSERT_TRUE(close);
        const float box_h = 18.0f * static_cast<float>(c.lines) + 16;
        // The box's bottom sits 40 px above the window's; the button in its middle.
        EXPECT_FLOAT_EQ(close->y + 12, 700 - 40 - box_h / 2) << c.lines;
        const auto text = w.node(c.text);
        ASSERT_TRUE(text);
        EXPECT_FLOAT_EQ(text->h, box_h - 16);
        EXPECT_LE(text->w + 56, 560);
        EXPECT_NEAR(text->x - 14 + (text->w + 56) / 2, 500, 0.5f);
    }
}

TEST(Frame, WakeAfter) {
    {  // Idle: no wake-up at all (with a steady caret).
        Window w;
        w.h.ia.reduced_motion = true;
        w.app.new_doc();
        w.frame();
        EXPECT_FALSE(w.frame().wake_after);
    }
    {  // A notice asks for the rest of its time.
        Window w;
        w.app.notices = {"н"};
        w.frame();
        w.h.wait(2500);
        EXPECT_EQ(w.frame().wake_after, 3500u);
    }
    {  // An animation asks for the next display refresh, the smaller of both.
        Window w;
        w.app.notices = {"н"};
        w.h.ia.animating = true;
        w.h.frame([&](tavrinel_ui::widgets::Ui& ui) {
            ui.interaction.animating = true;
            w.last = w.app.frame(ui, w.renderer, w.h.clock);
        });
        EXPECT_EQ(w.last.wake_after, 16u);
    }
}

TEST(Frame, Requests) {
    Window w(1280, 800);
    auto r = w.frame();
    EXPECT_EQ(r.title, "Quobrix — Quobrix Duver");
    EXPECT_FALSE(r.clipboard);
    EXPECT_FALSE(r.close_window);
    EXPECT_FALSE(r.read_clipboard);
    EXPECT_FALSE(r.max_button);
    w.app.new_doc();
    r = w.frame();
    EXPECT_EQ(r.title, "Документ 1 — Quobrix Duver");
    // The pointer over the new-tab button gives the hand.
    const auto plus = w.node("Новый документ");
    ASSERT_TRUE(plus);
    w.h.move(plus->x + 5, plus->y + 5);
    EXPECT_EQ(w.frame().cursor, 1);
    w.h.move(640, 500);
    EXPECT_EQ(w.frame().cursor, 2);  // the I-beam over the page
    // Input repaints; a still frame does not.
    w.h.type("а");
    EXPECT_TRUE(w.frame().repaint);
    EXPECT_FALSE(w.frame().repaint);
    // The report's copy and a key copy: the edit copy is moved in last.
    w.app.clipboard_out = "отчёт";
    EXPECT_EQ(w.frame().clipboard, "отчёт");
    w.app.clipboard_out = "отчёт";
    w.app.edit_clipboard_out = "правка";
    EXPECT_EQ(w.frame().clipboard, "правка");
    w.app.paste_requested = true;
    EXPECT_TRUE(w.frame().read_clipboard);
    EXPECT_FALSE(w.app.paste_requested);
    w.app.window_buttons = true;
    r = w.frame();
    EXPECT_EQ(r.max_button, (Rect{1280 - 92, 0, 46, 35}));
    // The typed tab waits for its save prompt; once clean, the window closes.
    w.app.request_quit();
    EXPECT_FALSE(w.frame().close_window);
    EXPECT_EQ(w.app.prompt_serial(), w.app.docs[0].serial);
    w.app.docs[0].modified = false;
    EXPECT_TRUE(w.frame().close_window);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

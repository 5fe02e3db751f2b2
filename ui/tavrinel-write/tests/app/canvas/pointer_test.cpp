// Pointer input on the pages: click counting, selection by clicks and
// drags, links followed on Ctrl+click, and the wheel.
#include "tavrinel-write/app/canvas/pointer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../window.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace cv = tavrinel_write::app::canvas;
using Kind = cv::LinkAction::Kind;

const std::string REFUSED_A = "Ссылка не открыта: «";
const std::string REFUSED_B = "». Открываются только адреса http, https и mailto.";

TEST(CanvasPointer, LinkRule) {
    struct Case {
        std::string address;
        Kind kind;
        std::string text;
    };
    const Case cases[] = {
        {"#name", Kind::Bookmark, "name"},
        {"#", Kind::Bookmark, ""},
        {"https://example.org/a", Kind::Open, "https://example.org/a"},
        {"HTTPS://Example.org/A", Kind::Open, "HTTPS://Example.org/A"},
        {"http://x", Kind::Open, "http://x"},
        {" mailto:a@b.c", Kind::Open, "mailto:a@b.c"},
        {"\u00a0\u3000MailTo:a@b.c \t", Kind::Open, "MailTo:a@b.c"},
        {"ftp://host/file", Kind::Refuse, REFUSED_A + "ftp://host/file" + REFUSED_B},
        {"file:///etc/passwd", Kind::Refuse, REFUSED_A + "file:///etc/passwd" + REFUSED_B},
        {"javascript:alert(1)", Kind::Refuse, REFUSED_A + "javascript:alert(1)" + REFUSED_B},
        {"/etc/passwd", Kind::Refuse, REFUSED_A + "/etc/passwd" + REFUSED_B},
        {"relative/page.html", Kind::Refuse, REFUSED_A + "relative/page.html" + REFUSED_B},
        {"http:/one-slash", Kind::Refuse, REFUSED_A + "http:/one-slash" + REFUSED_B},
        {"", Kind::Refuse, REFUSED_A + REFUSED_B},
        {" #name", Kind::Refuse, REFUSED_A + " #name" + REFUSED_B},
    };
    for (const auto& c : cases) {
        const auto a = cv::link_action(c.address);
        EXPECT_EQ(a.kind, c.kind) << c.address;
        EXPECT_EQ(a.text, c.text) << c.address;
    }
    // A target of 1 MiB is cut in the notice, on a character boundary.
    std::string huge = "javascript:";
    while (huge.size() < (1u << 20)) huge += "ж";
    const auto a = cv::link_action(huge);
    EXPECT_EQ(a.kind, Kind::Refuse);
    EXPECT_LT(a.text.size(), 400u);
    EXPECT_TRUE(a.text.starts_with(REFUSED_A + "javascript:жж"));
    EXPECT_NE(a.text.find("…" + REFUSED_B), std::string::npos);
}

TEST(CanvasPointer, ClickCount) {
    struct Case {
        const char* what;
        cv::LastClick last;
        std::uint64_t now;
        float x, y;
        std::uint32_t want;
    };
    const Case cases[] = {
        {"first", {}, 1000, 10, 10, 1},
        {"450 ms and 3 px", {true, 1000, 10, 10, 1}, 1450, 13, 13, 2},
        {"451 ms", {true, 1000, 10, 10, 1}, 1451, 10, 10, 1},
        {"4 px across", {true, 1000, 10, 10, 1}, 1100, 14, 10, 1},
        {"4 px down", {true, 1000, 10, 10, 1}, 1100, 10, 6, 1},
        {"third", {true, 1000, 10, 10, 2}, 1100, 10, 10, 3},
        {"fourth starts again", {true, 1000, 10, 10, 3}, 1100, 10, 10, 1},
        {"a clock behind the last click", {true, 5000, 10, 10, 1}, 1000, 10, 10, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(cv::click_count(c.last, c.now, c.x, c.y), c.want) << c.what;
}

// A window with one document of this text, drawn once.
struct Doc1 : Window {
    explicit Doc1(const std::string& text) : Window(1280, 800) {
        app.new_doc();
        frame();  // the canvas's place is known before the caret is scrolled into view
        app.apply([&](kernel::KernelDoc& d) { return d.insert_text(text); }, 0);
        frame();
    }
    // The caret's place on screen.
    std::pair<float, float> caret() {
        auto guard = app.docs[0].document->lock();
        const auto c = (*guard)->caret_rect();
        const float s = tavrinel_write::app::canvas::scale(app.zoom);
        const auto page = app.page_rect(0, static_cast<std::uint32_t>(c->page));
        return {page.x + tavrinel_write::app::canvas::from_emu(c->x, s),
                page.y + tavrinel_write::app::canvas::from_emu(c->y + c->height / 2, s)};
    }
    void press_at(float x, float y, bool shift = false, bool ctrl = false) {
        h.ia.mods.shift = shift;
        h.ia.mods.ctrl = ctrl;
        h.click(x, y);
        frame();
        h.ia.mods = {};
        frame();  // the button is up: the drag ends
    }
    std::string selected() { return app.selected_text().value_or(""); }
};

TEST(CanvasPointer, ClicksSelect) {
    Doc1 w("один два три");
    // Put the caret at the end, and find where the second word is.
    const auto [end_x, y] = w.caret();
    w.app.apply([](kernel::KernelDoc& d) { return d.move(11, false); }, 0);
    w.frame();
    const auto [start_x, y0] = w.caret();
    ASSERT_EQ(y, y0);
    const float middle = start_x + (end_x - start_x) * 0.45f;  // inside "два"
    w.press_at(middle, y);
    EXPECT_EQ(w.selected(), "");
    EXPECT_TRUE(w.app.edit.doc_focus);
    EXPECT_FALSE(w.app.edit.gesture.dragging) << "the button is up again";
    w.h.wait(100);
    w.press_at(middle, y);
    EXPECT_EQ(w.selected(), "два ");  // the kernel takes the space after a word
    w.h.wait(100);
    w.press_at(middle, y);
    EXPECT_EQ(w.selected(), "один два три");
    w.h.wait(100);
    w.press_at(middle, y);  // the fourth is a single click again
    EXPECT_EQ(w.selected(), "");
    // Shift+click extends from the caret; Shift with a double click selects a word.
    w.h.wait(1000);
    w.press_at(start_x + 1, y);
    w.h.wait(1000);
    w.press_at(end_x, y, true);
    EXPECT_EQ(w.selected(), "один два три");
    w.h.wait(1000);
    w.press_at(middle, y, true);
    w.h.wait(50);
    w.press_at(middle, y, true);
    EXPECT_EQ(w.selected(), "два ");  // the kernel takes the space after a word
    // 451 ms apart: two single clicks.
    w.h.wait(1000);
    w.press_at(middle, y);
    w.h.wait(451);
    w.press_at(middle, y);
    EXPECT_EQ(w.selected(), "");
}

TEST(CanvasPointer, DragAboveTheFirstPage) {
    Doc1 w("один два три");
    w.app.apply([](kernel::KernelDoc& d) { return d.key(3, 0); }, 0);
    w.app.apply([](kernel::KernelDoc& d) { return d.insert_text("четыре"); }, 0);
    w.frame();
    const auto [end_x, y] = w.caret();
    w.h.move(end_x, y);
    w.h.press(end_x, y);
    w.frame();
    EXPECT_TRUE(w.app.edit.gesture.dragging);
    // Above the first page, outside the canvas: the selection reaches the top of page 0.
    const float left = w.app.canvas_rect.x + 1;  // left of the page, which is wider than the canvas
    w.h.move(left, 5);
    w.frame();
    EXPECT_EQ(w.selected(), "один два три\nчетыре");
    w.h.release(left, 5);
    w.frame();
    EXPECT_FALSE(w.app.edit.gesture.dragging);
}

TEST(CanvasPointer, PressesOnOtherSurfacesStayOff) {
    Doc1 w("один два три");
    const auto [end_x, y] = w.caret();
    w.app.apply([](kernel::KernelDoc& d) { return d.move(11, false); }, 0);
    w.frame();
    // Something registered over the page last frame shields it.
    w.h.frame([&](tavrinel_ui::widgets::Ui& ui) {
        w.app.frame(ui, w.renderer, w.h.clock);
        ui.interaction.hit(tavrinel_ui::ui::Id::of("popup-test"), {end_x - 50, y - 20, 100, 40},
                           tavrinel_ui::ui::Cursor::Arrow);
    });
    w.h.click(end_x, y);
    w.frame();
    const auto [x_after, y_after] = w.caret();
    EXPECT_LT(x_after, end_x - 20) << "the caret stayed at the start";
    // The palette open: the pointer is not on the canvas.
    w.app.palette_query = "";
    w.h.click(end_x, y);
    w.frame();
    EXPECT_LT(w.caret().first, end_x - 20);
}

// A document whose only text is a link to the target, and where to press on it.
struct LinkDoc : Doc1 {
    explicit LinkDoc(const std::string& target) : Doc1("") {
        app.apply([&](kernel::KernelDoc& d) { return d.insert_bookmark("name"); }, 0);
        app.apply([&](kernel::KernelDoc& d) { return d.insert_text("начало "); }, 0);
        app.apply([&](kernel::KernelDoc& d) { return d.insert_link(target, std::string("ссылка")); }, 0);
        frame();
        const auto [x, y] = caret();
        at = {x - 12, y};
        h.move(at.first, at.second);
        frame();
    }
    std::pair<float, float> at;
};

TEST(CanvasPointer, CtrlClickOnLinks) {
    {
        LinkDoc w("https://example.org/a");
        ASSERT_TRUE(w.app.edit.hovered_link);
        EXPECT_EQ(w.app.edit.hovered_link->address, "https://example.org/a");
        // Without Ctrl a press is an ordinary click.
        w.press_at(w.at.first, w.at.second);
        EXPECT_FALSE(w.app.url_to_open);
        w.h.wait(1000);
        w.press_at(w.at.first, w.at.second, false, true);
        EXPECT_EQ(w.app.url_to_open, "https://example.org/a");
        EXPECT_TRUE(w.app.notices.empty());
    }
    for (const std::string target : {"file:///etc/passwd", "javascript:alert(1)"}) {
        LinkDoc w(target);
        ASSERT_TRUE(w.app.edit.hovered_link) << target;
        w.press_at(w.at.first, w.at.second, false, true);
        EXPECT_FALSE(w.app.url_to_open) << target;
        ASSERT_EQ(w.app.notices.size(), 1u) << target;
        EXPECT_EQ(w.app.notices[0], REFUSED_A + target + REFUSED_B);
    }
    {
        LinkDoc w("#name");
        const auto before = w.caret();
        w.press_at(w.at.first, w.at.second, false, true);
        EXPECT_FALSE(w.app.url_to_open);
        EXPECT_TRUE(w.app.notices.empty());
        EXPECT_FALSE(w.app.edit.last_error);
        EXPECT_LT(w.caret().first, before.first - 50) << "the caret went to the bookmark at the start";
    }
    {
        // An empty bookmark name (the kernel keeps no such link, so straight
        // to the follower): the kernel's refusal is kept.
        Doc1 w("текст");
        w.app.follow_link("#");
        EXPECT_TRUE(w.app.edit.last_error);
        EXPECT_TRUE(w.app.notices.empty());
    }
}

// Ctrl held while the pointer rests on a link draws the hand over it; the
// press that follows lands on the hand and still follows the link.
TEST(CanvasPointer, CtrlClickUnderTheHandFollowsTheLink) {
    struct Case {
        std::string target;
        std::optional<std::string> opened;
        bool caret_moves;
    };
    const Case cases[] = {
        {"https://example.org/a", "https://example.org/a", false},
        {"#name", std::nullopt, true},
    };
    for (const Case& c : cases) {
        LinkDoc w(c.target);
        const auto before = w.caret();
        w.h.ia.mods.ctrl = true;
        w.frame();
        ASSERT_EQ(w.h.ia.top_at(w.at.first, w.at.second), cv::LINK_HAND_ID) << c.target << ": the hand is drawn";
        w.press_at(w.at.first, w.at.second, false, true);
        EXPECT_EQ(w.app.url_to_open, c.opened) << c.target;
        EXPECT_TRUE(w.app.notices.empty()) << c.target;
        if (c.caret_moves)
            EXPECT_LT(w.caret().first, before.first - 50) << c.target << ": the caret went to the bookmark";
        else
            EXPECT_EQ(w.caret(), before) << c.target << ": the press selected nothing";
    }
}

// Links as another program writes them (python-docx): each line's link is
// found under the pointer, and Ctrl+click on it does what its kind says.
TEST(CanvasPointer, LinksOfADocxFromOutside) {
    struct Case {
        std::string line, address;
    };
    const Case cases[] = {{"К закладке", "#target"},
                          {"Сайт примера", "https://example.org/a"},
                          {"Файл системы", "file:///etc/passwd"},
                          {"Сценарий страницы", "javascript:alert(1)"},
                          {"Между ними", ""}};
    Window w(1280, 800);
    ASSERT_TRUE(w.app.open_path(std::filesystem::path(TAVRINEL_WRITE_TESTS_DIR) / "data/files/links.docx"));
    w.frame();
    w.frame();
    for (const Case& c : cases) {
        const auto r = w.node(c.line);
        ASSERT_TRUE(r) << c.line;
        w.h.move(r->x + 20, r->y + r->h / 2);
        w.frame();
        if (c.address.empty()) {
            EXPECT_FALSE(w.app.edit.hovered_link) << c.line;
        } else {
            ASSERT_TRUE(w.app.edit.hovered_link) << c.line;
            EXPECT_EQ(w.app.edit.hovered_link->address, c.address);
        }
    }
    const auto web = w.node("Сайт примера");
    w.h.ia.mods.ctrl = true;
    w.h.click(web->x + 20, web->y + web->h / 2);
    w.frame();
    w.h.ia.mods = {};
    EXPECT_EQ(w.app.url_to_open, "https://example.org/a");
}

TEST(CanvasPointer, WheelScrollsAndZooms) {
    Window w(1280, 800);
    w.app.new_doc();
    w.app.apply([](kernel::KernelDoc& d) { return d.insert_text("а"); }, 0);
    for (int i = 0; i < 2; ++i) w.app.apply([](kernel::KernelDoc& d) { return d.key(3, 2); }, 0);
    w.frame();
    ASSERT_EQ(w.app.docs[0].page_count, 3u);
    w.app.docs[0].scroll_y = 0;
    const auto c = w.app.canvas_rect;
    w.h.move(c.x + c.w / 2, c.y + c.h / 2);
    w.h.wheel(0, 40);
    w.frame();
    EXPECT_FLOAT_EQ(w.app.docs[0].scroll_y, 40);
    w.h.wheel(0, -400);
    w.frame();
    EXPECT_FLOAT_EQ(w.app.docs[0].scroll_y, 0);
    w.h.ia.mods.ctrl = true;
    w.h.wheel(0, -40);
    w.frame();
    EXPECT_FLOAT_EQ(w.app.zoom, 1.1f);
    w.h.wheel(40, 0);
    w.frame();
    EXPECT_FLOAT_EQ(w.app.zoom, 1.1f / 1.1f);
    EXPECT_FLOAT_EQ(w.app.docs[0].scroll_x, 0);
    // Shift turns a plain wheel sideways: at 1280 px the page is wider than
    // the canvas between the panes.
    w.h.ia.mods = {.shift = true};
    w.h.wheel(0, 40);
    w.frame();
    EXPECT_GT(w.app.docs[0].scroll_x, 0);
    // Outside the canvas the wheel does nothing here.
    w.h.ia.mods = {};
    w.h.move(5, 5);
    w.h.wheel(0, 40);
    w.frame();
    EXPECT_FLOAT_EQ(w.app.docs[0].scroll_y, 0);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

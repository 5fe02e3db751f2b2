// The navigation pane: the heading list and its current entry, scrolling
// by the wheel, jumps to pages, and the pages and search tabs.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "../files.h"
#include "tavrinel-write/app/panels/navigation.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace nav = tavrinel_write::app::navigation;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::Id;

// Row 0 is the document's title, so heading i of the outline is row i + 1. An empty result means
// the row was not drawn, either because it is out of view or because the pane is hidden.
std::optional<tavrinel_ui::ui::AccessNode> row(const Window& w, std::size_t i) {
    for (const auto& n : w.h.nodes())
        if (n.id == Id::of("nav-heading").with(i)) return n;
    return std::nullopt;
}

// Builds headings with alternating levels 1 and 2. Pages count from 0 and the headings start on
// page 1: with two a page, items 0 and 1 are on page 1 and item 29 is on page 15, so the document
// needs 16 pages.
std::vector<kernel::OutlineItem> outline(std::size_t n, std::uint32_t per_page = 1) {
    std::vector<kernel::OutlineItem> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({"Глава " + std::to_string(i + 1), static_cast<std::uint32_t>(i / per_page + 1), 1 + i % 2});
    return out;
}

TEST(Navigation, HeadingList) {
    const std::vector<kernel::OutlineItem> items = {{"Введение", 0, 1}, {"Подробности", 2, 2}};
    const struct {
        std::vector<kernel::OutlineItem> outline;
        std::uint32_t pages;
        std::vector<std::string> texts;
        std::vector<std::uint32_t> levels, targets;
    } cases[] = {
        {{}, 1, {"Отчёт"}, {0}, {0}},
        {{}, 3, {"Отчёт", "Страница 2", "Страница 3"}, {0, 1, 1}, {0, 1, 2}},
        {items, 3, {"Отчёт", "Введение", "Подробности"}, {0, 1, 2}, {0, 0, 2}},
    };
    // The title comes first and leads to page 0. Without headings, the pages after the first stand
    // in for them, so a single page leaves the title alone; with headings, no page entries are
    // added.
    for (const auto& c : cases) {
        const nav::Headings list("Отчёт", c.outline, c.pages);
        ASSERT_EQ(list.size(), c.texts.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto e = list.at(i);
            EXPECT_EQ(e.text, c.texts[i]);
            EXPECT_EQ(e.level, c.levels[i]);
            EXPECT_EQ(e.page, c.targets[i]);
        }
    }
    // The current entry: the last one at or before the page; the title before every heading.
    const std::vector<kernel::OutlineItem> later = {{"А", 1, 1}, {"Б", 1, 2}, {"В", 3, 1}};
    const nav::Headings list("Т", later, 5);
    // Entries 1 and 2 share page 1, and the later one wins. Page 2 has no heading and keeps entry
    // 2; page 9 lies past the last heading and keeps entry 3.
    const std::pair<std::uint32_t, std::size_t> current[] = {{0, 0}, {1, 2}, {2, 2}, {3, 3}, {9, 3}};
    for (const auto& [page, entry] : current) EXPECT_EQ(list.current(page), entry) << page;
}

TEST(Navigation, ScrollLimit) {
    const struct {
        std::size_t entries;
        float body, max;
    } cases[] = {{41, 400, 41 * 28 - 390}, {3, 400, 0}, {13, 400, 0}, {15, 400, 30}};
    // Each entry takes 28 px and the body loses 10. For 15 entries that is 420 - 390 = 30; 13
    // entries take 364, which fits, so the limit is 0 and not negative.
    for (const auto& c : cases) EXPECT_EQ(nav::max_scroll(c.entries, c.body), c.max);
    EXPECT_EQ(nav::capped(std::string(600, 'a')).size(), nav::TEXT_CAP);
    // Never inside a character.
    std::string cyr;
    for (int i = 0; i < 300; ++i) cyr += "я";
    EXPECT_EQ(nav::capped(cyr).size(), nav::TEXT_CAP);
    // Each "я" takes two bytes. The leading "x" shifts them all by one, so the cap falls in the
    // middle of a letter and the cut moves back one byte.
    EXPECT_EQ(nav::capped("x" + cyr).size(), nav::TEXT_CAP - 1);
}

TEST(Navigation, RowsAndTheirPlaces) {
    Window w(1280, 800);
    w.app.new_doc();
    w.app.docs[0].title = "Отчёт";
    w.app.docs[0].outline = {{"Введение", 0, 1}, {"Раздел", 0, 2}};
    w.frame();
    const auto title = row(w, 0), second = row(w, 2);
    ASSERT_TRUE(title && second);
    EXPECT_EQ(title->rect, (Rect{12, 163 + 78, 216, 26}));
    // Rows are 26 px high but 28 apart, so the third one starts 56 below the first.
    EXPECT_EQ(second->rect, (Rect{12, 163 + 78 + 56, 216, 26}));
    EXPECT_EQ(second->name, "Раздел");
    // The level-2 heading's ink starts 24 px right of the title's: the first
    // column in the row that is not the pane's colour.
    const auto first_ink = [&](const Rect& r) {
        const auto& px = w.h.canvas;
        // The background is sampled in the row itself, so a row with a different fill is still
        // measured against its own colour. The scan goes column by column from the left, skips the
        // row's top and bottom edges, and gives -1 when it finds no ink.
        const auto bg = w.h.canvas.pixel(static_cast<std::uint32_t>(r.x + 2), static_cast<std::uint32_t>(r.y + 13));
        for (std::uint32_t x = static_cast<std::uint32_t>(r.x + 2); x < r.x + r.w; ++x)
            for (std::uint32_t y = static_cast<std::uint32_t>(r.y + 4); y < r.y + 22; ++y)
                if (px.pixel(x, y) != bg) return static_cast<float>(x);
        return -1.0f;
    };
    // The same text in every row makes the first letter's own left margin equal, so the difference
    // measured is the indent alone.
    w.app.docs[0].title = "Раздел";
    w.app.docs[0].outline = {{"Раздел", 0, 1}, {"Раздел", 0, 2}};
    w.app.current_page = 0;
    w.frame();
    const float at1 = first_ink(row(w, 1)->rect), at2 = first_ink(row(w, 2)->rect);
    // One level deeper means 12 px further right.
    EXPECT_NEAR(at2 - at1, 12, 0.5);
    EXPECT_GE(at1, 12 + 8 + 12);
}

TEST(Navigation, WidthsShowOrHideThePane) {
    for (const float width : {1179.0f, 1180.0f}) {
        Window w(width, 700);
        w.app.new_doc();
        w.frame();
        EXPECT_EQ(row(w, 0).has_value(), width >= 1180) << width;
        // A window that is too narrow hides the pane but leaves the setting on, so the pane is
        // there again at 1180 px.
        EXPECT_TRUE(w.app.nav_pane_shown);
    }
}

TEST(Navigation, ClickOnEveryHeadingShowsItsPage) {
    // The window is tall enough to draw all 31 rows, 31 * 28 = 868 px, without scrolling the list.
    Window w(1280, 3000);
    w.app.new_doc();
    // The outline is the snapshot a tab starts with; 30 headings, two a page.
    w.app.docs[0].outline = outline(30, 2);
    w.app.docs[0].page_count = 16;
    w.frame();
    for (std::size_t i = 0; i < 31; ++i) {
        const auto r = row(w, i);
        ASSERT_TRUE(r) << i;
        w.h.click(r->rect.x + 30, r->rect.y + 13);
        w.frame();
        // The position is kept before show_page overwrites it. That call then gives the expected
        // value, so the test repeats none of the page arithmetic.
        const float got = w.app.docs[0].scroll_y;
        const std::uint32_t page = i == 0 ? 0 : w.app.docs[0].outline[i - 1].page;
        w.app.show_page(page);
        EXPECT_EQ(got, w.app.docs[0].scroll_y) << i;
    }
}

TEST(Navigation, WheelScrollsTheListOnly) {
    Window w(1280, 700);
    w.app.new_doc();
    w.app.docs[0].outline = outline(40);
    w.app.docs[0].page_count = 41;
    w.frame();
    // The body is 700 - 163 - 24 - 78 - 10 = 425, and 41 rows take 1148, so the list can scroll by
    // 1148 - 415 = 733.
    const float body = 700 - 163 - 24 - 78 - 10;
    const float max = 41 * 28 - (body - 10);
    w.h.move(100, 400);
    w.h.wheel(0, 1e6f);
    w.frame();
    EXPECT_EQ(w.app.docs[0].nav_scroll, max);
    // The last row sits just inside the body.
    const auto last = row(w, 40);
    ASSERT_TRUE(last);
    // Scrolled to the end, the last row starts at 241 + 1120 - 733 = 628 and ends at 654, within
    // the body's end at 666.
    EXPECT_LE(last->rect.y + 26, 163 + 78 + body);
    w.h.wheel(0, -1e6f);
    w.frame();
    EXPECT_EQ(w.app.docs[0].nav_scroll, 0);
    // Over the canvas the wheel is the canvas's.
    w.h.move(600, 400);
    // The list is at 0 here, so any leak of this turn into the pane would show as a positive
    // scroll.
    w.h.wheel(0, 300);
    w.frame();
    EXPECT_EQ(w.app.docs[0].nav_scroll, 0);
    // The pages tab has no scrolling.
    w.app.nav_tab = 1;
    w.h.move(100, 400);
    w.h.wheel(0, 300);
    w.frame();
    EXPECT_EQ(w.app.docs[0].nav_scroll, 0);
}

TEST(Navigation, ThreePagesWithoutHeadings) {
    Window w(1280, 700);
    w.app.new_doc();
    for (int i = 0; i < 2; ++i) w.app.apply([](kernel::KernelDoc& d) { return d.key(3, 2); }, 1);
    // The two key presses must really have made three pages; the row checks below rest on that.
    ASSERT_EQ(w.app.docs[0].page_count, 3u);
    w.frame();
    EXPECT_EQ(row(w, 1)->name, "Страница 2");
    const auto last = row(w, 2);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->name, "Страница 3");
    // The title stands for the first page, so three pages give three rows and no fourth.
    EXPECT_FALSE(row(w, 3));
    w.h.click(last->rect.x + 30, last->rect.y + 13);
    w.frame();
    const float got = w.app.docs[0].scroll_y;
    w.app.show_page(2);
    EXPECT_EQ(got, w.app.docs[0].scroll_y);
    EXPECT_GT(got, 0);
}

TEST(Navigation, PagesAndSearchTabs) {
    Window w(1280, 700);
    w.app.new_doc();
    w.app.docs[0].page_count = 12;
    // The size is set directly on the tab to get pages wider than they are high.
    w.app.docs[0].page_w = 842;  // landscape
    w.app.docs[0].page_h = 595;
    w.frame();
    const Rect pages_tab = *w.node("Страницы");
    w.h.click(pages_tab.x + 5, pages_tab.y + 5);
    w.frame();
    EXPECT_EQ(w.app.nav_tab, 1u);
    // The rectangles are gathered in page order, whatever order the nodes come in, so shown[0] and
    // shown[1] are the first two pages.
    std::vector<Rect> shown;
    for (std::uint32_t i = 0; i < 12; ++i)
        for (const auto& n : w.h.nodes())
            if (n.id == Id::of("nav-page").with(i)) shown.push_back(n.rect);
    ASSERT_FALSE(shown.empty());
    EXPECT_GT(shown[0].w, shown[0].h);
    // The thumbnails stand in columns 108 px wide with 8 px free on each side: the first starts at
    // 20, the second at 128, and each is 92 wide.
    EXPECT_EQ(shown[0].x, 12 + 8);
    EXPECT_EQ(shown[1].x, 12 + 108 + 8);
    EXPECT_EQ(shown[0].w, 108 - 16);
    // Only rows that begin inside the pane are drawn.
    EXPECT_LT(shown.size(), 12u);
    for (const Rect& r : shown) EXPECT_LE(r.y - 4, 700 - 24);
    w.h.click(shown[1].x + 5, shown[1].y + 5);
    w.frame();
    const float got = w.app.docs[0].scroll_y;
    w.app.show_page(1);
    EXPECT_EQ(got, w.app.docs[0].scroll_y);
    const Rect search_tab = *w.node("Поиск");
    w.h.click(search_tab.x + 5, search_tab.y + 5);
    w.frame();
    EXPECT_TRUE(w.has_node("Введите запрос в поле поиска (Ctrl+F) — совпадения появятся здесь."));
}

TEST(Navigation, CloseHidesAndKeepsTheTab) {
    Window w(1280, 700);
    w.app.new_doc();
    // A tab other than the first is chosen, so a close that reset the choice would be noticed.
    w.app.nav_tab = 2;
    w.frame();
    const Rect close = *w.node("Закрыть панель");
    w.h.click(close.x + 5, close.y + 5);
    w.frame();
    EXPECT_FALSE(w.app.nav_pane_shown);
    EXPECT_EQ(w.app.nav_tab, 2u);
}

TEST(Navigation, HundredThousandHeadings) {
    Window w(1280, 700);
    w.app.new_doc();
    // With ten headings a page the last one is on page 99999 / 10 + 1 = 10000, hence the page
    // count of 10001 below.
    auto many = outline(100000, 10);
    many[5].text = std::string(1 << 20, 'x');
    w.app.docs[0].outline = std::move(many);
    w.app.docs[0].page_count = 10001;
    w.frame();
    const auto start = std::chrono::steady_clock::now();
    w.frame();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(ms.count(), 2000);
    // Item 5 of the outline is row 6, because the title takes row 0. Its megabyte of text must
    // reach the node already cut to the cap.
    const auto huge = row(w, 6);
    ASSERT_TRUE(huge);
    EXPECT_LE(huge->name.size(), nav::TEXT_CAP);
    // Row 40 would start at 241 + 1120 = 1361, far below the 700 px window. Leaving such rows out
    // keeps the frame's cost from growing with the whole list.
    EXPECT_FALSE(row(w, 40));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

// The pane lists what the kernel's outline holds after every edit, undo and
// redo, not what the tab had when it opened.
TEST(Navigation, TheListFollowsEveryEdit) {
    Window w;
    w.app.new_doc();
    w.frame();
    // The returned step runs long after this lambda's argument is gone, so it holds its own copy
    // of the text; only the window is held by reference.
    const auto typed = [&](std::string text) {
        return [&w, text] { w.app.apply([text](kernel::KernelDoc& k) { return k.insert_text(text); }, w.h.clock); };
    };
    const auto styled = [&](std::string name) { return [&w, name] { w.app.style_pick(name, w.h.clock); }; };
    const auto undo = [&] { w.app.apply([](kernel::KernelDoc& k) { return k.undo(); }, w.h.clock); };
    const auto redo = [&] { w.app.apply([](kernel::KernelDoc& k) { return k.redo(); }, w.h.clock); };
    // The steps run in order on one document and each builds on the state before it, as undo and
    // redo need the edits above them. Moving a row changes the expected headings of those after
    // it.
    const struct {
        const char* what;
        std::function<void()> step;
        std::vector<std::string> headings;
    } steps[] = {
        {"plain text", typed("Введение"), {}},
        {"made a heading from the gallery", styled("Заголовок 1"), {"Введение"}},
        {"its text grows", typed(" и цели"), {"Введение и цели"}},
        {"undone", undo, {"Введение"}},
        {"redone", redo, {"Введение и цели"}},
        {"back to plain text", styled("Обычный"), {}},
        {"that undone", undo, {"Введение и цели"}},
    };
    for (const auto& s : steps) {
        s.step();
        w.frame();
        std::vector<std::string> shown;
        for (const auto& item : w.app.docs[0].outline) shown.push_back(item.text);
        EXPECT_EQ(shown, s.headings) << s.what;
        std::vector<kernel::OutlineItem> now;
        {
            // The lock is held just long enough to copy the outline, and is released before the
            // next step edits the document.
            auto guard = w.app.docs[0].document->lock();
            ASSERT_TRUE(guard);
            now = (*guard)->outline();
        }
        // The texts were compared above; this compares the whole items with the kernel's own, so a
        // stale page or level fails as well.
        EXPECT_EQ(w.app.docs[0].outline, now) << s.what;
        // The document has one page, so without headings the title is the only row and row 1 must
        // be absent.
        EXPECT_EQ(row(w, 1).has_value(), !s.headings.empty()) << s.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

// The ribbon's tab row and body: which tabs show, how a narrow row keeps the
// selected tab and lists the rest, collapse and peek, the underline's
// animation, the inert share button, and reference frames of every tab.
#include "tavrinel-write/app/ribbon/row.h"

#include <gtest/gtest.h>

#include "ribbon.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace row = tavrinel_write::app::row;
using tavrinel_ui::widgets::Look;

// valid_tab returns the tab itself if it can be shown and 0, Home, otherwise. Tab 8 needs the hf
// flag and tab 9 the picture flag; numbers past the last tab, up to the largest uint64_t, also
// give Home.
TEST(RibbonRow, ShownTabs) {
    struct Case {
        std::uint64_t tab;
        bool hf, picture;
        std::uint64_t want;
    };
    const Case cases[] = {
        {0, false, false, 0}, {2, false, false, 0}, {7, false, false, 0}, {12, false, false, 0},
        {10, true, true, 0},  {8, false, false, 0}, {8, true, false, 8},  {9, false, false, 0},
        {9, false, true, 9},  {6, false, false, 6}, {3, true, true, 3},   {~0ull, false, false, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(row::valid_tab(c.tab, c.hf, c.picture), c.want) << c.tab;
}

// A width of 0 marks a tab that is not shown. The selected tab claims its place first, then the
// others in index order, each taking its width plus a 2 px gap. If not all fit, 34 px are set
// aside: 477 leaves 443.
TEST(RibbonRow, FitTabs) {
    const std::array<float, 10> w{80, 80, 0, 60, 60, 130, 50, 0, 0, 0};  // sum 460
    struct Case {
        std::uint64_t selected;
        float available;
        std::vector<std::size_t> chosen;
        bool overflow;
    };
    // The gap after a tab does not count against its own fit: with 84 available the room is 50,
    // and the selected tab of exactly 50 is still chosen.
    const Case cases[] = {
        {0, 478, {0, 1, 3, 4, 5, 6}, false},
        {0, 477, {0, 1, 3, 4, 5}, true},  // room 443: 0,1,3,4 take 288, 5 takes 132, 6 (50) no longer fits
        {6, 200, {6, 0}, true},           // room 166: the selected 52, then 0 (82); 1 does not fit
        {6, 84, {6}, true},               // room 50: the selected alone
        {5, 150, {0}, true},              // room 116: not the selected (130), but 0 (80)
        {0, 0, {}, true},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        const auto fit = row::fit_tabs(w, c.selected, c.available);
        std::vector<std::size_t> got;
        // fit.chosen holds one flag per tab and no order. The list is built with the selected tab
        // first to match how the cases are written.
        if (fit.chosen[c.selected]) got.push_back(c.selected);
        for (std::size_t i = 0; i < 10; ++i)
            if (fit.chosen[i] && i != c.selected) got.push_back(i);
        EXPECT_EQ(got, c.chosen) << k;
        EXPECT_EQ(fit.overflow, c.overflow) << k;
    }
}

// The tab is set through the command, and the next frame must put it back to Home. With no
// document open there is no header or picture to make tabs 8 and 9 valid.
TEST(RibbonRow, InvalidTabsShowHome) {
    for (const std::uint64_t tab : {2u, 7u, 12u, 8u, 9u}) {
        Window w(1280, 300);
        w.app.run(tavrinel_write::app::Cmd::ribbon_tab(tab));
        w.frame();
        EXPECT_EQ(w.app.ribbon_tab, 0u) << tab;
        // Either name will do, the group's or that of a button inside it.
        EXPECT_TRUE(w.has_node("Буфер обмена") || w.has_node("Вставить")) << tab;
        EXPECT_FALSE(w.has_node("Колонтитулы")) << tab;
    }
}

TEST(RibbonRow, NarrowRowKeepsTheSelectedTab) {
    Window w(520, 300);
    w.app.ribbon_tab = 6;
    w.frame();
    w.frame();
    EXPECT_TRUE(w.has_node("Вид"));
    EXPECT_TRUE(w.has_node("Другие вкладки ленты"));
    EXPECT_FALSE(w.has_node("Рецензирование"));
    std::vector<bool> in_row;
    // The row is recorded before the menu opens, because the menu's entries carry the same titles
    // and would be found too.
    for (std::uint64_t n = 0; n < 10; ++n) in_row.push_back(w.has_node(tavrinel_write::ribbon::tab_title(n)));
    ASSERT_TRUE(click_named(w, "Другие вкладки ленты"));
    ASSERT_TRUE(w.app.ribbon_menu);
    // This is a copy, since choosing an entry closes the menu and the list is still needed
    // afterwards.
    std::vector<std::uint64_t> listed = w.app.ribbon_menu->tabs;
    for (const std::uint64_t n : listed) EXPECT_FALSE(in_row[n]) << n;
    // Each of the six ordinary tabs must be in exactly one place: in the row, or once in the menu.
    for (const std::uint64_t n : {0u, 1u, 3u, 4u, 5u, 6u})
        EXPECT_NE(in_row[n], std::count(listed.begin(), listed.end(), n) == 1) << n;
    EXPECT_FALSE(listed.empty());
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(std::count(listed.begin(), listed.end(), 6u), 0);
    // Choosing from the menu selects the tab.
    ASSERT_TRUE(click_named(w, tavrinel_write::ribbon::tab_title(listed.back())));
    EXPECT_EQ(w.app.ribbon_tab, listed.back());
    EXPECT_FALSE(w.app.ribbon_menu);
    // The newly chosen tab is now the selected one, so the row has to make room for it.
    EXPECT_TRUE(w.has_node(tavrinel_write::ribbon::tab_title(listed.back())));
}

TEST(RibbonRow, WideRowHasLabelledButtonsNoOverflow) {
    Window w(1280, 300);
    w.frame();
    w.frame();
    EXPECT_FALSE(w.has_node("Другие вкладки ленты"));
    for (const auto* t : {"Главная", "Вставка", "Макет", "Ссылки", "Рецензирование", "Вид"}) EXPECT_TRUE(w.has_node(t));
    const auto comments = w.node("Комментарии"), share = w.node("Поделиться");
    ASSERT_TRUE(comments && share);
    // The comments button ends 10 px from the window's right edge, 1280 - 10 = 1270, and the share
    // button ends 6 px before it. A width of 24 is the button without its label, as the 700 px
    // window shows.
    EXPECT_EQ(comments->x + comments->w, 1270);
    EXPECT_GT(comments->w, 24);
    EXPECT_EQ(share->x + share->w, comments->x - 6);
    Window narrow(700, 300);
    narrow.frame();
    narrow.frame();
    ASSERT_TRUE(narrow.node("Комментарии"));
    EXPECT_EQ(narrow.node("Комментарии")->w, 24);
}

// click_named waits 500 ms before each click, so its clicks count as single ones. The double click
// at the end is therefore made by hand.
TEST(RibbonRow, CollapseAndPeek) {
    Window w(1280, 400);
    w.frame();
    ASSERT_TRUE(click_named(w, "Свернуть ленту"));
    EXPECT_TRUE(w.app.ribbon_collapsed);
    EXPECT_FALSE(w.has_node("Вставить"));
    // Two single clicks on the selected tab open and close the peek.
    ASSERT_TRUE(click_named(w, "Главная"));
    EXPECT_TRUE(w.app.ribbon_peek);
    EXPECT_TRUE(w.has_node("Вставить"));
    // The peeked body does not enlarge the ribbon's own rectangle: it keeps the 35 px below y = 36
    // while the commands are visible.
    EXPECT_EQ(*w.node("Лента"), (tavrinel_ui::geom::Rect{0, 36, 1280, 35}));
    ASSERT_TRUE(click_named(w, "Главная"));
    EXPECT_FALSE(w.app.ribbon_peek);
    // Another tab peeks on that tab.
    ASSERT_TRUE(click_named(w, "Вид"));
    EXPECT_TRUE(w.app.ribbon_peek);
    EXPECT_EQ(w.app.ribbon_tab, 6u);
    EXPECT_TRUE(w.has_node("Линейка"));
    // A double click expands it again.
    const auto r = *w.node("Вид");
    // The long wait separates this pair from the click that opened the peek. The 100 ms between
    // the two clicks then make them a double click.
    w.h.wait(500);
    w.h.click(r.x + 5, r.y + 5);
    w.frame();
    w.h.wait(100);
    w.h.click(r.x + 5, r.y + 5);
    w.frame();
    EXPECT_FALSE(w.app.ribbon_collapsed);
    EXPECT_FALSE(w.app.ribbon_peek);
}

// A wake-up within 16 ms means that another animation frame is wanted. Later wake-ups may have
// other reasons, so the tests look at the delay and not just at its presence.
TEST(RibbonRow, UnderlineAnimates) {
    Window w(1280, 300);
    w.frame();
    EXPECT_FALSE(w.last.wake_after && *w.last.wake_after <= 16);
    ASSERT_TRUE(click_named(w, "Вставка"));
    // The second frame of click_named is within the 160 ms of the move.
    w.frame();
    ASSERT_TRUE(w.last.wake_after);
    EXPECT_LE(*w.last.wake_after, 16u);
    // 200 ms is past the end of the 160 ms move, so the frames that follow must stop asking for
    // quick wake-ups.
    w.h.wait(200);
    w.frame();
    w.frame();
    EXPECT_FALSE(w.last.wake_after && *w.last.wake_after <= 16);
    // With reduced motion the underline must jump, so changing the tab asks for no animation
    // frame.
    w.h.ia.reduced_motion = true;
    ASSERT_TRUE(click_named(w, "Вид"));
    EXPECT_FALSE(w.last.wake_after && *w.last.wake_after <= 16);
}

TEST(RibbonRow, ShareDoesNothing) {
    Window w(1280, 300);
    w.frame();
    w.frame();
    const bool comments = w.app.comments_pane_shown;
    // click_named succeeds for a disabled control too, since it looks for the name and clicks its
    // centre.
    ASSERT_TRUE(click_named(w, "Поделиться"));
    EXPECT_EQ(w.app.comments_pane_shown, comments);
    EXPECT_TRUE(node_disabled(w, "Поделиться"));
    const auto id = tavrinel_ui::ui::Id::of("trail").with("Поделиться");
    EXPECT_EQ(w.app.tooltip_text(w.h.ia, id), "Поделиться — Появится в версии 1.0");
    // The same kind of click on the neighbouring button does toggle the pane, which shows that the
    // unchanged state above came from the share button.
    ASSERT_TRUE(click_named(w, "Комментарии"));
    EXPECT_NE(w.app.comments_pane_shown, comments);
}

TEST(RibbonRow, GroupsCollapseByPriority) {
    // Narrowing the window collapses Home's groups lowest priority first:
    // "Стили" (3), "Редактирование" (4), "Абзац" (8), then "Шрифт" before
    // "Буфер обмена" (both 9; the later one goes first).
    const std::size_t order[] = {3, 4, 2, 1, 0};
    // A collapsed group is recognised by the id of its button, built from the tab (0, Home), the
    // group's index and "collapsed". Names would not do, as an open group can show the same one.
    const auto collapsed = [](const Window& w, std::size_t group) {
        const auto id = tavrinel_ui::ui::Id::of("group").with(0u).with(group).with("collapsed");
        for (const auto& n : w.h.nodes())
            if (n.id == id) return true;
        return false;
    };
    std::size_t seen = 0;
    // A fresh window is made for each width, so no state carries over from the wider one. A
    // narrower window may not have fewer collapsed groups than the one before.
    for (float width = 1400; width >= 200; width -= 20) {
        Window w(width, 300);
        w.frame();
        std::size_t count = 0;
        for (std::size_t g = 0; g < 5; ++g) count += collapsed(w, g);
        EXPECT_GE(count, seen) << width;
        // The collapsed groups must be exactly the first ones in the order: with a count of 2
        // these are groups 3 and 4.
        for (std::size_t i = 0; i < count; ++i) EXPECT_TRUE(collapsed(w, order[i])) << width << " " << order[i];
        seen = count;
    }
    EXPECT_EQ(seen, std::size(order));
    // A collapsed group's button opens its contents.
    Window w(700, 400);
    w.frame();
    ASSERT_TRUE(click_named(w, "Редактирование"));
    ASSERT_TRUE(w.app.popup);
    // Kind 4 is the pop-up that holds a collapsed group's controls.
    EXPECT_EQ(w.app.popup->kind, 4);
    EXPECT_TRUE(w.has_node("Найти"));
    // The pop-up stays open after an item acts.
    ASSERT_TRUE(click_named(w, "Выделить"));
    EXPECT_TRUE(w.app.popup);
}

TEST(RibbonRow, PictureTabWhileAPictureIsSelected) {
    Window w(1280, 500);
    w.app.new_doc();
    w.frame();
    auto png = tavrinel_raster::pixmap::Pixmap::create(40, 30);
    png->fill({30, 90, 200, 255});
    const auto bytes = png->encode_png();
    // The size is given in EMU, 9525 to a pixel at 96 dpi: 40 by 30 pixels make 381000 by 285750.
    w.app.apply(
        [&](tavrinel_write::kernel::KernelDoc& d) { return d.insert_picture(bytes, "image/png", 381000, 285750, "р"); },
        w.app.now);
    w.app.ribbon_tab = row::PICTURE_TAB;
    w.frame();
    w.frame();
    // The tab depends on whether the picture is selected after the insertion. Both outcomes are
    // accepted, but the selected tab and the visible controls must agree with picture_now().
    if (w.app.picture_now()) {
        EXPECT_EQ(w.app.ribbon_tab, row::PICTURE_TAB);
        EXPECT_TRUE(w.has_node("Формат рисунка"));
        EXPECT_TRUE(w.has_node("Размер и положение…"));
    } else {
        EXPECT_EQ(w.app.ribbon_tab, 0u);
        EXPECT_FALSE(w.has_node("Формат рисунка"));
    }
}

TEST(RibbonRow, ReferenceFrames) {
    struct Shot {
        std::uint64_t tab;
        float width;
        Look look;
        float scale;
    };
    // The first loop gives 16 shots, five tabs at three widths and Home at 1280. The second adds
    // 12 of Home, in three looks and two scales. Home is left out of the first at 1920 and 900, as
    // its file names would repeat.
    std::vector<Shot> shots;
    for (const std::uint64_t tab : {0u, 1u, 3u, 4u, 5u, 6u})
        for (const float width : {1920.0f, 1280.0f, 900.0f})
            if (tab != 0 || width == 1280) shots.push_back({tab, width, Look::Light, 1});
    for (const float width : {1920.0f, 900.0f})
        for (const Look look : {Look::Light, Look::Dark, Look::HighContrast})
            for (const float scale : {1.0f, 2.0f}) shots.push_back({0, width, look, scale});
    // The names are indexed by the value of Look, so their order must follow the enumerators.
    const char* looks[] = {"light", "dark", "contrast"};
    for (const auto& s : shots) {
        Window w(s.width, 170, s.scale, s.look);
        // Without motion the underline is already in its final place, so the frame does not depend
        // on timing.
        w.h.ia.reduced_motion = true;
        w.app.ribbon_tab = s.tab;
        w.frame();
        w.frame();
        // The casts keep decimals out of the name, as in "ribbon-0-1920-dark-2". Widths and scales
        // must be whole numbers for the names to stay distinct.
        check_reference(w.h.canvas, node_text(w.h),
                        "ribbon-" + std::to_string(s.tab) + "-" + std::to_string(static_cast<int>(s.width)) + "-" +
                            looks[static_cast<int>(s.look)] + "-" + std::to_string(static_cast<int>(s.scale)));
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

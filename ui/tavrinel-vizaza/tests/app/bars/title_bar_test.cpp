#include "tavrinel-vizaza/app/bars/title_bar.h"

#include <gtest/gtest.h>

#include "bars_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace bars_test;
namespace tt = tavrinel_vizaza::app::title_bar;

TEST(TitleSearch, PlacedOnlyWhereItCrowdsNothing) {
    struct Case {
        float width;
        float title_right;
        bool chrome;
        std::optional<float> want;
    } cases[] = {
        {1200, 300, false, 440},  // centred
        {1200, 500, false, 524},  // pushed right of the title
        {800, 300, false, 324},         {700, 300, false, std::nullopt},
        {850, 300, true, std::nullopt},  // the buttons take 138 more
        {850, 300, false, 324},         {1, 0, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.title_right << " " << c.chrome);
        EXPECT_EQ(tt::search_x({0, 0, c.width, 36}, c.title_right, c.chrome), c.want);
    }
}

TEST(TitleBar, NarrowWindowHidesTheSearchBox) {
    for (const float width : {1200.f, 700.f}) {
        SCOPED_TRACE(width);
        Window w(blank_app(), width, 500);
        w.frame();
        const auto search = rect_of(w, "Поиск (Alt+Q)");
        EXPECT_EQ(search.has_value(), width > 1000);
    }
}

// The search box commits the edit under way and opens the palette; a
// second click, on the palette's backdrop outside its card, closes it.
TEST(TitleBar, SearchBoxTogglesThePalette) {
    Window w(blank_app(), 1200, 500);
    w.frame();
    w.type("42");
    w.frame();
    ASSERT_TRUE(w.app.cell_editor);
    const auto search = *rect_of(w, "Поиск (Alt+Q)");
    w.click(search.x + 40, search.y + search.h / 2);
    w.frame();
    EXPECT_FALSE(w.app.cell_editor);
    EXPECT_EQ(w.app.book.input(0, 0, 0), "42");
    ASSERT_TRUE(w.app.command_search);
    EXPECT_EQ(w.app.command_search->query, "");
    EXPECT_EQ(w.app.command_search->selected, 0u);
    EXPECT_FALSE(w.app.notice && w.app.notice->error);
    w.frame();
    EXPECT_TRUE(node_named(w, "Поиск команды"));
    w.click(search.x + 40, search.y + search.h / 2);
    w.frame();
    EXPECT_FALSE(w.app.command_search);
}

TEST(TitleBar, WindowButtonsOnlyWithOwnChrome) {
    struct Case {
        bool chrome;
        bool maximized;
        const char* second;
    } cases[] = {{false, false, nullptr}, {true, false, "Развернуть"}, {true, true, "Восстановить"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chrome << c.maximized);
        App a = blank_app();
        a.own_chrome = c.chrome;
        a.maximized = c.maximized;
        Window w(std::move(a), 1200, 500);
        w.frame();
        EXPECT_EQ(node_named(w, "Свернуть").has_value(), c.chrome);
        EXPECT_EQ(node_named(w, "Закрыть").has_value(), c.chrome);
        if (c.second) EXPECT_TRUE(node_named(w, c.second));
        EXPECT_FALSE(node_named(w, c.maximized ? "Развернуть" : "Восстановить"));
    }
}

TEST(TitleBar, KernelVersionSitsAtTheRightEdgeWithoutChrome) {
    App a = blank_app();
    a.kernel_version = "9.9.9";
    Window w(std::move(a), 1200, 500);
    w.frame();
    // The text ends 12 px before the edge: the pixels just left of it are ink.
    bool ink = false;
    const auto bg = packed(tavrinel_vizaza::app::palette(Look::Light)[tavrinel_vizaza::app::colour::surface]);
    for (float x = 1170; x < 1188; x += 1)
        for (float y = 12; y < 24; y += 1) ink |= w.pixel(x, y) != bg;
    EXPECT_TRUE(ink);
    for (float y = 12; y < 24; y += 1) EXPECT_EQ(w.pixel(1195, y), bg);
}

// The version gives way to the title: in a narrow window (420 px with the
// window's own buttons) it is left out rather than drawn over the title.
TEST(TitleBar, KernelVersionLeavesTheTitleClear) {
    struct Case {
        float right_edge, width, taken;
        std::optional<float> want;
    } cases[] = {
        {1200, 60, 300, 1128.0f},
        {420, 60, 336, 348.0f},  // exactly 12 px clear
        {420, 60, 337, std::nullopt},
        {282, 60, 300, std::nullopt},  // 420 less three window buttons, past the title
    };
    for (const Case& c : cases) EXPECT_EQ(tt::version_x(c.right_edge, c.width, c.taken), c.want) << c.taken;
}

TEST(TitleBar, WindowRequestsGoToTheShell) {
    App a = blank_app();
    a.own_chrome = true;
    Window w(std::move(a), 1200, 500);
    w.frame();
    struct Case {
        const char* name;
        bool minimize, maximize;
    } cases[] = {{"Свернуть", true, false}, {"Развернуть", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = *rect_of(w, c.name);
        w.click(r.x + 5, r.y + 5);
        const auto req = w.frame();
        EXPECT_EQ(req.minimize, c.minimize);
        EXPECT_EQ(req.toggle_maximize, c.maximize);
    }
    // A double click on the bar beside the buttons.
    w.click(600, 30);
    w.frame();
    w.wait(50);
    w.click(600, 30);
    EXPECT_TRUE(w.frame().toggle_maximize);
    // Once is no double click.
    w.wait(1000);
    w.click(600, 30);
    EXPECT_FALSE(w.frame().toggle_maximize);
}

TEST(TitleBar, TitleFollowsDirty) {
    Window w(blank_app(), 1200, 500);
    EXPECT_EQ(w.frame().title, "Книга1 — Quobrix Vizaza");
    ASSERT_EQ(w.app.input_cell(0, 0, "1"), std::nullopt);
    EXPECT_TRUE(w.app.dirty);
    EXPECT_EQ(w.frame().title, "Книга1 • — Quobrix Vizaza");
}

TEST(TitleBar, QuickAccessRunsItsCommands) {
    Window w(blank_app(), 1200, 500);
    ASSERT_EQ(w.app.input_cell(0, 0, "1"), std::nullopt);
    w.frame();
    click_named(w, "Отменить");
    EXPECT_EQ(w.app.book.text(0, 0, 0), "");
    click_named(w, "Вернуть");
    EXPECT_EQ(w.app.book.text(0, 0, 0), "1");
    click_named(w, "Журнал отмены");
    EXPECT_TRUE(w.app.undo_list_open);
    // The list hangs under the bar, left of the arrow.
    const auto arrow = *rect_of(w, "Журнал отмены");
    EXPECT_FLOAT_EQ(w.app.undo_list_at.first, arrow.x - 40);
    EXPECT_FLOAT_EQ(w.app.undo_list_at.second, 37);
}

}  // namespace TAVRINEL_FILE_LOCAL

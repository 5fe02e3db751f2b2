/*
 * Checks the sheet tabs: which one comes first in the strip, the arrows, switching, the tab menu,
 * renaming and adding. The fitting rule is tested on bare widths; the rest drives a window over
 * the bars workbook, finding a tab by "Лист " and its sheet name and then reading the app's state.
 * A frame must be drawn before a lookup and after a change. The last test also saves the workbook
 * after each change, reads the sheet list back with a script, and undoes the change before the
 * next case.
 */
#include "tavrinel-vizaza/app/bars/tab_bar.h"

#include <gtest/gtest.h>

#include <functional>

#include "bars_support.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace bars_test;
namespace vz = tavrinel_vizaza::app;
namespace tb = tavrinel_vizaza::app::tab_bar;

// The strip moves no further than it must to show the active tab whole. With tabs 100 wide, a room
// of 250 holds two, so for active tab 4 the first becomes 3: tabs 3 and 4 take 200, and tab 2
// would make it 300.
TEST(TabBarFit, FirstTabFollowsTheActiveTab) {
    const std::vector<float> widths = {100, 100, 100, 100, 100};
    struct Case {
        std::uint32_t first, active;
        float room;
        std::uint32_t want;
    } cases[] = {
        {0, 0, 250, 0},  // the active tab shows already
        {0, 4, 250, 3},  // advanced until the last two fit
        {4, 1, 250, 1},  // the strip went past it: back to it
        {0, 4, 50, 4},   // nothing fits: the active tab comes first
        {0, 9, 250, 3},  // a place past the end counts as the last
        {2, 3, 500, 2},  // everything fits: kept
    };
    // The bounds-checked at() throws if the function ever asks for the width of a tab that does
    // not exist.
    const auto width = [&](std::uint32_t i) { return widths.at(i); };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.active << " " << c.room);
        EXPECT_EQ(tb::fitted_first(width, 5, c.first, c.active, c.room), c.want);
    }
    // With no tabs at all the answer is 0, whatever first and active say.
    EXPECT_EQ(tb::fitted_first(width, 0, 3, 1, 100), 0u);
}

TEST(TabBar, OneVisibleSheetShowsOneTabAndBothArrowsDisabled) {
    App a = bars_app();
    // Sheet 0 stays visible. Some of the others are hidden in the workbook already, and hiding
    // them again must succeed too.
    for (std::uint32_t s = 1; s < a.book.sheet_count(); ++s) ASSERT_TRUE(book::set_sheet_hidden(a.book, s, true));
    Window w(std::move(a));
    w.frame();
    int tabs = 0;
    // Sheet tabs only: the ribbon's tabs are tab items too.
    for (const auto& n : w.ia.access_nodes())
        if (n.role == tavrinel_ui::ui::Role::TabItem && n.name.starts_with("Лист ")) ++tabs;
    EXPECT_EQ(tabs, 1);
    EXPECT_TRUE(node_named(w, "Прокрутить ярлыки влево")->disabled);
    EXPECT_TRUE(node_named(w, "Прокрутить ярлыки вправо")->disabled);
}

TEST(TabBar, AWideTabIsDrawnWhenFirst) {
    App a = bars_app();
    // rename_sheet returns its error, so an empty optional means success.
    ASSERT_TRUE(a.rename_sheet(0, std::string(31, 'W')) == std::nullopt);
    Window w(std::move(a), 200, 400);
    w.frame();
    const auto tab = rect_of(w, "Лист " + std::string(31, 'W'));
    ASSERT_TRUE(tab);
    // The tab is wider than all the room between the arrows and the plus button. A rule that drew
    // only tabs that fit would leave the strip empty.
    EXPECT_GT(tab->w, 200 - tb::ARROWS_ROOM - tb::PLUS_ROOM);
    // No second tab follows a first one already past the strip.
    EXPECT_FALSE(rect_of(w, "Лист Список"));
}

TEST(TabBar, ShiftClickOnTheArrowsJumpsToEitherEnd) {
    // The window is narrow enough that the six visible tabs do not all fit; otherwise the right
    // arrow would be disabled.
    Window w(bars_app(), 360, 400);
    w.frame();
    ASSERT_FALSE(node_named(w, "Прокрутить ярлыки вправо")->disabled);
    click_named(w, "Прокрутить ярлыки вправо", shift);
    // The jump to the end takes two frames: the click's own frame leaves the request standing, and
    // the next one carries it out and clears it. The jump back to the start needs no second frame.
    EXPECT_TRUE(w.app.tabs_to_end);
    w.frame();
    EXPECT_FALSE(w.app.tabs_to_end);
    // first_tab counts visible tabs, not sheets: the last sheet has index 7 in the book, but two
    // sheets before it are hidden, so its tab is number 5.
    EXPECT_EQ(w.app.first_tab, 5u);  // six visible sheets
    EXPECT_TRUE(rect_of(w, "Лист Последний"));
    EXPECT_TRUE(node_named(w, "Прокрутить ярлыки вправо")->disabled);
    click_named(w, "Прокрутить ярлыки влево", shift);
    EXPECT_EQ(w.app.first_tab, 0u);
    w.frame();
    EXPECT_TRUE(rect_of(w, "Лист Итоги"));
}

TEST(TabBar, ClickOnAnotherTabSwitchesAndOnTheActiveOneCommitsNothing) {
    Window w(bars_app());
    w.frame();
    w.app.cursor = w.app.anchor = {5, 5};
    w.app.cell_editor = edit::Editor::typed({0, 5, 5}, "набрано");
    click_named(w, "Лист Итоги");
    EXPECT_TRUE(w.app.cell_editor) << "a click on the active tab leaves the edit";
    EXPECT_EQ(w.app.book.text(0, 5, 5), "");
    // The edit must be committed to the sheet it began on before the active sheet changes, which
    // is why the text is read from sheet 0 while sheet 1 is active.
    click_named(w, "Лист Список");
    EXPECT_EQ(w.app.active_sheet, 1u);
    EXPECT_FALSE(w.app.cell_editor);
    EXPECT_EQ(w.app.book.text(0, 5, 5), "набрано");
    EXPECT_EQ(w.app.cursor, (vz::Cell{0, 0}));
}

TEST(TabBar, RightClickOnTheActiveTabOpensTheTabMenu) {
    Window w(bars_app());
    w.frame();
    right_click_named(w, "Лист Итоги");
    ASSERT_TRUE(w.app.ctx_menu);
    EXPECT_EQ(w.app.ctx_menu->place, vz::CTX_TAB);
    EXPECT_FALSE(w.app.ctx_menu->focused);
    // "Выделить все ячейки" is enabled, and chosen selects every cell of the sheet.
    std::optional<std::size_t> found;
    // The item is found by its label, so the test does not depend on its place in the menu.
    for (std::size_t i = 0; i < w.app.ctx_menu->items.size(); ++i)
        if (w.app.ctx_menu->items[i].label == "Выделить все ячейки") {
            found = i;
            EXPECT_TRUE(w.app.ctx_menu->items[i].enabled);
        }
    ASSERT_TRUE(found);
    vz::Requests r;
    // The item is chosen by index without a click, so this checks the command itself and not where
    // the menu is drawn.
    w.app.choose_ctx(*found, r);
    EXPECT_EQ(w.app.selection(), tavrinel_vizaza::grid::Range::make(0, 0, vz::LAST_ROW, vz::LAST_COL));
}

// The box opens with the name "Итоги" and the caret at its end, so plain typing appends. With Home
// and Delete first, "И" goes and "Х" takes its place: "Хтоги". Where nothing usable is entered,
// Enter accepts the unchanged name.
TEST(TabRename, InputOfTheBox) {
    struct Case {
        const char* name;
        std::string typed;
        std::optional<std::string> pasted;
        std::vector<std::uint32_t> keys;
        std::string want;  // the sheet's name after Enter
    } cases[] = {
        {"typed at the end", "ок", std::nullopt, {}, "Итогиок"},
        {"pasted lines give the first", "", "Первая\r\nвторая\nтретья", {}, "ИтогиПервая"},
        {"control characters are dropped", "\x01\x02", "\x1b", {}, "Итоги"},
        {"keys first, then typing at the caret", "Х", std::nullopt, {key::Home, key::Delete}, "Хтоги"},
        {"backspace at the start does nothing", "", std::nullopt, {key::Home, key::Backspace, key::Up}, "Итоги"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w(bars_app());
        w.frame();
        w.app.start_rename(0);
        // The keys get a frame of their own, so that they have been applied before any text
        // arrives.
        if (!c.keys.empty()) {
            for (auto k : c.keys) w.key(k);
            w.frame();
        }
        w.type(c.typed);
        if (c.pasted) w.paste(*c.pasted);
        w.frame();
        ASSERT_TRUE(w.app.tab_rename);
        EXPECT_TRUE(node_named(w, "Имя листа"));
        w.key(key::Enter);
        w.frame();
        EXPECT_FALSE(w.app.tab_rename);
        EXPECT_EQ(w.app.book.sheet_name(0), c.want);
    }
}

TEST(TabRename, EscapeCancelsAndARefusedNameKeepsTheBox) {
    Window w(bars_app());
    w.frame();
    w.app.start_rename(0);
    w.type("x");
    w.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.tab_rename);
    EXPECT_EQ(w.app.book.sheet_name(0), "Итоги");

    w.app.start_rename(0);
    // Five presses, one for each letter of "Итоги", since the caret starts at the end.
    for (int i = 0; i < 5; ++i) w.key(key::Backspace);
    w.frame();
    w.type("Список");
    w.frame();
    w.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.tab_rename) << "a taken name keeps the box open";
    // A refused name keeps what was typed, so that it can be corrected; the error notice gives the
    // reason and the sheet keeps its old name.
    EXPECT_EQ(w.app.tab_rename->editor.text, "Список");
    ASSERT_TRUE(w.app.notice);
    EXPECT_TRUE(w.app.notice->error);
    EXPECT_TRUE(w.app.notice->text.starts_with("Имя листа: ")) << w.app.notice->text;
    EXPECT_EQ(w.app.book.sheet_name(0), "Итоги");
}

TEST(TabRename, APressOutsideTheBoxCommits) {
    Window w(bars_app());
    w.frame();
    w.app.start_rename(0);
    w.type("2");
    w.frame();
    // A point well away from the rename box; the press there has to commit the name, not drop it.
    w.click(600, 400);
    w.frame();
    EXPECT_FALSE(w.app.tab_rename);
    EXPECT_EQ(w.app.book.sheet_name(0), "Итоги2");
}

TEST(TabRename, DoubleClickStartsWithTheCaretAtTheEnd) {
    Window w(bars_app());
    w.frame();
    // The rectangle is read once and serves both clicks. The first click switches to the sheet and
    // the second opens the box on the same tab.
    const auto r = *rect_of(w, "Лист Список");
    w.click(r.x + r.w / 2, r.y + r.h / 2);
    w.frame();
    w.wait(100);
    w.click(r.x + r.w / 2, r.y + r.h / 2);
    w.frame();
    ASSERT_TRUE(w.app.tab_rename);
    EXPECT_EQ(w.app.active_sheet, 1u);
    EXPECT_EQ(w.app.tab_rename->editor.caret, w.app.tab_rename->editor.text.size());
    ASSERT_TRUE(w.frame().ime_area);
}

TEST(TabBar, NewSheetButtonAddsOneUndoableSheet) {
    Window w(bars_app());
    w.frame();
    const std::uint32_t before = w.app.book.sheet_count();
    click_named(w, "Новый лист");
    EXPECT_EQ(w.app.book.sheet_count(), before + 1);
    // The new sheet goes last and becomes active, so its index equals the old count. A single undo
    // step must take it away again.
    EXPECT_EQ(w.app.active_sheet, before);
    ASSERT_TRUE(w.app.undo_step());
    EXPECT_EQ(w.app.book.sheet_count(), before);
}

using namespace bars_test;

// Returns one "name:state" line per sheet, in workbook order, as a separate reader finds them in
// the saved file. This catches a change that shows in the app but is not written out.
std::string saved_sheets(App& a) {
    const auto file = app_test::scratch(".xlsx");
    auto saved = a.book.save_xlsx(file.string());
    // The error is read only when the check fails, as the streamed part of the macro does not run
    // otherwise.
    EXPECT_TRUE(saved) << saved.error();
    std::string out = app_test::script_output("app/read_sheets.py", file);
    std::filesystem::remove(file);
    return out;
}

// A failed ASSERT leaves this helper but not the test that called it; the comparison of the saved
// sheets then fails as well.
void choose_tab_item(Window& w, std::string_view tab, std::string_view label) {
    right_click_named(w, "Лист " + std::string(tab));
    ASSERT_TRUE(w.app.ctx_menu);
    for (std::size_t i = 0; i < w.app.ctx_menu->items.size(); ++i)
        if (w.app.ctx_menu->items[i].label == label) {
            tavrinel_vizaza::app::Requests r;
            w.app.choose_ctx(i, r);
            w.frame();
            // Leaves at the first match, so the loop does not go on reading the menu after the
            // command has run.
            return;
        }
    ADD_FAILURE() << "no item " << label;
}

TEST(TabBarSaved, EachTabChangeReadsBackAndUndoes) {
    TAVRINEL_REQUIRE_REFERENCE(app_test::have_openpyxl(), "python3-openpyxl");
    Window w(bars_app());
    w.frame();
    const std::string first = saved_sheets(w.app);
    ASSERT_EQ(first,
              "Итоги:visible\nСписок:visible\nЗащита:visible\nСкрытый1:hidden\nМаркетинг:visible\n"
              "Скрытый2:hidden\nЧисла:visible\nПоследний:visible\n");

    // The cases share one window. Each has to be undone completely, in one step, or the next would
    // start from the wrong sheets.
    struct Case {
        const char* name;
        std::function<void(Window&)> act;
        std::string want;
    } cases[] = {
        {"rename by double click",
         [](Window& w) {
             const auto r = *rect_of(w, "Лист Числа");
             w.click(r.x + 5, r.y + 5);
             w.frame();
             w.click(r.x + 5, r.y + 5);
             w.frame();
             // The caret is at the end of "Числа", so this gives "Числа-2".
             w.type("-2");
             w.key(key::Enter);
             w.frame();
         },
         "Итоги:visible\nСписок:visible\nЗащита:visible\nСкрытый1:hidden\nМаркетинг:visible\n"
         "Скрытый2:hidden\nЧисла-2:visible\nПоследний:visible\n"},
        {"new sheet", [](Window& w) { click_named(w, "Новый лист"); }, first + "Лист1:visible\n"},
        {"move right", [](Window& w) { choose_tab_item(w, "Итоги", "Переместить вправо"); },
         "Список:visible\nИтоги:visible\nЗащита:visible\nСкрытый1:hidden\nМаркетинг:visible\n"
         "Скрытый2:hidden\nЧисла:visible\nПоследний:visible\n"},
        {"hide", [](Window& w) { choose_tab_item(w, "Маркетинг", "Скрыть"); },
         "Итоги:visible\nСписок:visible\nЗащита:visible\nСкрытый1:hidden\nМаркетинг:hidden\n"
         "Скрытый2:hidden\nЧисла:visible\nПоследний:visible\n"},
        {"delete", [](Window& w) { choose_tab_item(w, "Последний", "Удалить"); },
         "Итоги:visible\nСписок:visible\nЗащита:visible\nСкрытый1:hidden\nМаркетинг:visible\n"
         "Скрытый2:hidden\nЧисла:visible\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(w);
        EXPECT_EQ(saved_sheets(w.app), c.want);
        ASSERT_TRUE(w.app.undo_step());
        w.frame();
        // Compares order and visibility as well as names, so undoing a move or a deletion must put
        // the sheet back in its old place.
        EXPECT_EQ(saved_sheets(w.app), first);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

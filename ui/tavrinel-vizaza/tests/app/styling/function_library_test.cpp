// The function library pop-up: which functions each category lists, the
// recent list, the scrolled rows and the wheel, the scroll kept per
// category, and a clicked function typed into the cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/frame_harness.h"
#include "app/styling/popup_clicks.h"
#include "tavrinel-vizaza/app/styling/function_library.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace format = app::format;
using format::LibraryEntry;
using format::Menu;
using format::MenuKind;
using tavrinel_ui::ui::Id;

constexpr app::Box OPENER{300, 100, 40, 22};

// Opens the pop-up without pressing a ribbon button: the menu and its opener are set with the same
// Menu value, then one frame is run so the rows exist before a test looks for them.
void open_library(Window& w, std::uint8_t category) {
    const Menu m{MenuKind::FunctionLibrary, category, 0};
    w.app.ribbon_popup = m;
    w.app.popup_opener = App::PopupOpener{m, {Id::of("test-opener"), "Открыть", OPENER}};
    w.frame();
}

// The recent list is filled in before the App is moved into the Window; afterwards it can be
// reached only through w.app. An ordinary frame runs first, and the pop-up opens on the second.
Window library(std::uint8_t category, std::vector<std::string> recent = {}) {
    App a = blank_app();
    a.recent_functions = std::move(recent);
    Window w(std::move(a), 1200, 800);
    w.frame();
    open_library(w, category);
    return w;
}

// The names the catalogue lists for a category, in its rows' order.
std::vector<std::string> names_of(std::uint8_t category) {
    std::vector<std::string> out;
    for (const LibraryEntry& e : format::library_entries(format::library_catalog(), {}, category))
        if (!e.heading) out.push_back(format::library_catalog()[e.index].name);
    return out;
}

TEST(FunctionLibrary, EntriesByCategory) {
    const std::vector<book::FunctionInfo> catalog = {
        {"А", "", "Логические", ""}, {"Б", "", "Статистические", ""}, {"В", "", "Логические", ""},
        {"Г", "", "Инженерные", ""}, {"Д", "", "Финансовые", ""},     {"Е", "", "Статистические", ""},
    };
    struct Case {
        std::uint8_t category;
        std::vector<std::string> recent;
        std::vector<LibraryEntry> entries;
    };
    const Case cases[] = {
        // Recent names in their own order; one the catalogue lacks is left out.
        {0, {"В", "Я", "А"}, {{2, false, "Логические"}, {0, false, "Логические"}}},
        {0, {}, {}},
        {1, {"А"}, {{4, false, "Финансовые"}}},
        {2, {}, {{0, false, "Логические"}, {2, false, "Логические"}}},
        {3, {}, {}},
        // The other functions under a heading per category, empty ones too.
        {7,
         {},
         {{0, true, "Статистические"},
          {1, false, "Статистические"},
          {5, false, "Статистические"},
          {0, true, "Инженерные"},
          {3, false, "Инженерные"},
          {0, true, "Работа с базой данных"},
          {0, true, "Проверка свойств и значений"}}},
    };
    // An entry's number is the function's place in the catalogue: the recent names В, Я, А give 2
    // and 0, with Я dropped as unknown. The category is converted to int because a std::uint8_t
    // would be printed as a character.
    for (const Case& c : cases)
        EXPECT_EQ(format::library_entries(catalog, c.recent, c.category), c.entries) << int(c.category);
}

TEST(FunctionLibrary, RecentFunctionsOrTheNoRecentText) {
    {
        // The list and the no-recent text exclude each other: three names hide the text, and an
        // empty list, below, shows it with no items at all.
        Window w = library(0, {"СУММ", "ЕСЛИ", "СРЗНАЧ"});
        EXPECT_EQ(menu_items(w), (std::vector<std::string>{"СУММ", "ЕСЛИ", "СРЗНАЧ"}));
        EXPECT_FALSE(node_named(w, std::string(format::NO_RECENT_TEXT)));
    }
    Window w = library(0);
    EXPECT_TRUE(menu_items(w).empty());
    EXPECT_TRUE(node_named(w, std::string(format::NO_RECENT_TEXT)));
}

TEST(FunctionLibrary, ALongCategoryShowsSixteenRowsAndTheWheelScrollsThem) {
    const auto all = names_of(6);
    // More than 20 functions leave at least five rows hidden behind the sixteen, enough room for
    // the scrolls of 2 and 3 that follow.
    ASSERT_GT(all.size(), 20u);
    Window w = library(6);
    const auto first = menu_items(w);
    ASSERT_EQ(first.size(), 16u);
    EXPECT_EQ(first.front(), all[0]);
    const auto r = item_rect(w, all[3]);
    ASSERT_TRUE(r);
    struct Case {
        float wheel_dy;  // positive: turned towards the user, down the list
        std::size_t scroll;
    };
    // The scroll carries over from case to case: 0, 2, 2, 2, 0, 0, 3. Half a unit moves nothing
    // either way, and the second -30 finds the list already at the top and must stop there, not go
    // below zero.
    for (const Case& c : {Case{30, 2}, Case{0.5f, 2}, Case{-0.5f, 2}, Case{-30, 0}, Case{-30, 0}, Case{41, 3}}) {
        w.move(r->x + 10, r->y + 5);
        w.wheel(c.wheel_dy);
        w.frame();
        w.frame();
        EXPECT_EQ(w.app.fn_menu_scroll, c.scroll) << c.wheel_dy;
        EXPECT_EQ(menu_items(w).front(), all[c.scroll]) << c.wheel_dy;
    }
    w.move(r->x + 10, r->y + 5);
    w.wheel(100'000);
    w.frame();
    w.frame();
    // A huge turn stops where the last function fills the sixteenth row. With 21 functions that
    // would be a scroll of 5.
    EXPECT_EQ(w.app.fn_menu_scroll, all.size() - 16);
    EXPECT_EQ(menu_items(w).back(), all.back());
}

TEST(FunctionLibrary, AnotherCategoryStartsAtTheTopTheSameOneKeepsItsRow) {
    Window w = library(6);
    const auto r = item_rect(w, names_of(6)[3]);
    ASSERT_TRUE(r);
    w.move(r->x + 10, r->y + 5);
    w.wheel(40);
    w.frame();
    ASSERT_EQ(w.app.fn_menu_scroll, 2u);
    w.app.ribbon_popup.reset();
    // A frame is run while the pop-up is closed, so the kept row has to survive the closing as
    // well as the reopening.
    w.frame();
    open_library(w, 6);
    EXPECT_EQ(w.app.fn_menu_scroll, 2u);
    // The category changes here without closing the pop-up first; that alone must take the scroll
    // back to 0, since row 2 of one list means nothing in another.
    open_library(w, 2);
    EXPECT_EQ(w.app.fn_menu_scroll, 0u);
    EXPECT_EQ(menu_items(w).front(), names_of(2).front());
}

TEST(FunctionLibrary, AClickedFunctionIsTypedIntoTheCell) {
    Window w = library(2);
    // One click has four effects to check: the pop-up closes, the cell editor opens, its text ends
    // in an open bracket ready for arguments, and the name goes to the front of the recent list,
    // which was empty until then.
    click_item(w, "ЕСЛИ");
    EXPECT_FALSE(w.app.ribbon_popup);
    ASSERT_TRUE(w.app.cell_editor);
    EXPECT_EQ(w.app.cell_editor->text, "=ЕСЛИ(");
    EXPECT_EQ(w.app.recent_functions.front(), "ЕСЛИ");
}

}  // namespace TAVRINEL_FILE_LOCAL

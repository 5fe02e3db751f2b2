/*
 * Drives the search bar inside a drawn window by typing, pasting and clicking its buttons by name,
 * then reads the outcome from the app: the query, the match count, the cached match list, the
 * options and the notice. Most cases start from find_window, which opens the bar with a query and
 * draws the first frame; cases that need extra cells or the replace row build the app by hand.
 * State set directly on the app is followed by a frame before the nodes are looked up, since they
 * come from drawing.
 */
#include "tavrinel-vizaza/app/find/find_bar.h"

#include <gtest/gtest.h>

#include "app/bars/bars_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace bars_test;
namespace vz = tavrinel_vizaza::app;

// Only the query belongs to the bar itself; the whole-book scope and the list switch sit on the
// app. All of them are set before the first frame, so the returned window already shows the
// results for these settings.
Window find_window(std::string query, bool in_book = false, bool list = true) {
    App a = bars_app();
    a.find = App::FindBar{};
    a.find->query.insert(query);
    a.find_in_book = in_book;
    a.find_list = list;
    Window w(std::move(a), 1200, 900);
    w.frame();
    return w;
}

// A row of the match list is recognised by the "!" between sheet and cell, as in "Маркетинг!B5:
// план маркетинг". Another button with "!" in its name would be counted too.
std::size_t list_rows(const Window& w) {
    std::size_t n = 0;
    for (const auto& node : w.ia.access_nodes())
        if (node.name.find("!") != std::string::npos && node.role == tavrinel_ui::ui::Role::Button) ++n;
    return n;
}

// The search trims the query, so three spaces count as nothing to find and the notice quotes an
// empty text. The field itself keeps the spaces as typed.
TEST(FindBar, SpacesCountAsEmptyButShow) {
    Window w = find_window("   ");
    EXPECT_EQ(list_rows(w), 0u);
    EXPECT_FALSE(w.app.find_list_cache) << "no list for an empty query";
    click_named(w, "Следующее");
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, "«» на листе не найдено");
    EXPECT_EQ(w.app.find->query.text, "   ");
}

TEST(FindBar, ThirteenMatchesListTwelveAndNameThirteen) {
    App a = bars_app();
    // input_cell takes no sheet number, so the sheet has to be made active before the rows are
    // written.
    a.active_sheet = 6;
    for (std::uint32_t r = 0; r < 11; ++r) ASSERT_EQ(a.input_cell(10 + r, 0, "000 ряд"), std::nullopt);
    a.find = App::FindBar{};
    a.find->query.insert("000");
    a.find_list = true;
    Window w(std::move(a), 1200, 900);
    w.frame();
    // The drawn list stops at 12 rows, while the cache checked below keeps all 13 matches.
    EXPECT_EQ(list_rows(w), 12u);
    // A1's "000", A2's 1000 and the eleven typed.
    ASSERT_TRUE(w.app.find_list_cache);
    EXPECT_EQ(w.app.find_list_cache->matches.size(), 13u);
}

// A search without a result still leaves a cache, one with no matches in it; an empty query leaves
// no cache at all.
TEST(FindBar, NoMatchLeavesOneEmptyRow) {
    Window w = find_window("нет такого");
    EXPECT_EQ(list_rows(w), 0u);
    ASSERT_TRUE(w.app.find_list_cache);
    EXPECT_TRUE(w.app.find_list_cache->matches.empty());
}

TEST(FindBar, ReplaceAllWithoutMatchNamesTheQuery) {
    App a = bars_app();
    a.find = App::FindBar{};
    a.find->query.insert("нет такого");
    a.find->replace_row = true;
    Window w(std::move(a), 1200, 900);
    w.frame();
    click_named(w, "Заменить все");
    ASSERT_TRUE(w.app.notice);
    EXPECT_TRUE(w.app.notice->error);
    EXPECT_EQ(w.app.notice->text, "«нет такого» для замены не найдено");
}

// The matches of a whole-book search are grouped by sheet in ascending order, with hidden sheet 3
// left out.
TEST(FindBar, WholeBookListRunsSheetBySheetAndAClickSwitchesFirst) {
    Window w = find_window("маркетинг", true);
    std::vector<std::uint32_t> sheets;
    for (const auto& m : w.app.find_list_cache->matches) sheets.push_back(m.sheet);
    EXPECT_TRUE(std::is_sorted(sheets.begin(), sheets.end()));
    EXPECT_EQ(std::count(sheets.begin(), sheets.end(), 3u), 0) << "a hidden sheet is not searched";
    w.app.scroll = {500, 500};
    click_named(w, "Маркетинг!B5: план маркетинг");
    // The click makes sheet 4 active and selects B5 alone: row 4, column 1 counted from 0, with
    // cursor and anchor on the same cell.
    EXPECT_EQ(w.app.active_sheet, 4u);
    EXPECT_EQ(w.app.cursor, (vz::Cell{4, 1}));
    EXPECT_EQ(w.app.anchor, (vz::Cell{4, 1}));
}

// The query is in capitals on purpose: it matches while case is ignored and finds nothing once
// case counts.
TEST(FindBar, TogglesCountAndCopyTheOptions) {
    Window w = find_window("МАРКЕТИНГ", false, false);
    click_named(w, "Искать в книге");
    EXPECT_TRUE(w.app.find_in_book);
    const auto all = w.app.find->matches;
    EXPECT_GT(all, 3u);
    click_named(w, "С учётом регистра");
    EXPECT_TRUE(w.app.find_options.match_case);
    EXPECT_EQ(w.app.find->matches, 0u);
    // Case matching is switched off again first; left on, it would keep the count at 0 and the
    // whole-cell option could not show its own effect.
    click_named(w, "С учётом регистра");
    click_named(w, "Ячейка целиком");
    EXPECT_TRUE(w.app.find_options.whole_cell);
    EXPECT_LT(w.app.find->matches, all);
    EXPECT_GT(w.app.find->matches, 0u);
    click_named(w, "Список совпадений");
    EXPECT_TRUE(w.app.find_list);
    EXPECT_TRUE(node_named(w, "Выделить все совпадения"));
    click_named(w, "Выделить все совпадения");
    ASSERT_TRUE(w.app.notice);
    EXPECT_TRUE(w.app.notice->text.starts_with("Выделено совпадений: ")) << w.app.notice->text;
}

// The first click copies the style of the active cell, and moving to another cell afterwards must
// not change that copy. The second click clears it instead of taking the new cell's style.
TEST(FindBar, FormatToggleTakesTheActiveCellsStyleOnce) {
    Window w = find_window("", false, false);
    w.app.cursor = w.app.anchor = {0, 0};
    click_named(w, "Формат как у активной ячейки");
    ASSERT_TRUE(w.app.find_format);
    const auto taken = *w.app.find_format;
    w.app.cursor = w.app.anchor = {2, 1};
    w.frame();
    EXPECT_EQ(*w.app.find_format, taken);
    click_named(w, "Формат как у активной ячейки");
    EXPECT_FALSE(w.app.find_format);
}

// In this view too, typed text has to reach the query and Enter has to run the search.
TEST(FindBar, UsableInThePageLayoutView) {
    Window w = find_window("", false, false);
    w.app.page_layout_view = true;
    w.frame();
    ASSERT_TRUE(node_named(w, "Следующее"));
    w.type("маркетинг");
    w.frame();
    EXPECT_EQ(w.app.find->query.text, "маркетинг");
    w.key(key::Enter);
    w.frame();
    EXPECT_GT(w.app.find->matches, 0u);
    click_named(w, "Закрыть поиск");
    EXPECT_FALSE(w.app.find);
}

TEST(FindBar, PastedLinesGiveTheFirstOne) {
    Window w = find_window("", false, false);
    w.paste("маркетинг\r\nвторая");
    w.frame();
    EXPECT_EQ(w.app.find->query.text, "маркетинг");
    // A control character is dropped, so the query stays as the paste left it.
    w.type("\x01");
    w.frame();
    EXPECT_EQ(w.app.find->query.text, "маркетинг");
}

}  // namespace TAVRINEL_FILE_LOCAL

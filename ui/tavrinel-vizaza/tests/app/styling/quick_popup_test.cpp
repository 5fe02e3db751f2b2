// The quick-analysis pop-up as a person uses it: its tabs, and each tile
// clicked doing its operation on the selection.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/styling/quick_popup.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace cond = tavrinel_vizaza::cond;
namespace vz = tavrinel_vizaza::app;

// The pop-up as its button opens it.
void open_quick(Window& w) {
    // Opens through the command, not by setting open_popup, so the test takes the path of
    // App::run; the requests it collects are not looked at.
    Requests req;
    w.app.run(vz::cmd::QuickAnalysis{}, req);
}

// Clicks the centre of the named node and draws two frames, so callers look at the window after it
// has reacted. False means no node has that name, and nothing was clicked.
bool click_named(Window& w, std::string_view name) {
    const auto n = node_named(w, name);
    if (!n) return false;
    w.click(n->rect.x + n->rect.w / 2, n->rect.y + n->rect.h / 2);
    w.frame();
    w.frame();
    return true;
}

// Numbers in A1:B3, selected, and the pop-up opened.
Window quick_window() {
    App a = blank_app();
    // Column A gets 1, 2, 3 and column B 11, 12, 13: row 2, column 1 holds 2 + 1 + 10 = 13.
    for (std::uint32_t r = 0; r < 3; ++r)
        for (std::uint32_t c = 0; c < 2; ++c) EXPECT_FALSE(a.input_cell(r, c, std::to_string(r + 1 + 10 * c)));
    a.anchor = {0, 0};
    a.cursor = {2, 1};
    // The app is moved into the window, so from here on it is reached only as w.app.
    Window w(std::move(a));
    w.frame();
    open_quick(w);
    w.frame();
    w.frame();
    EXPECT_EQ(w.app.open_popup, vz::QUICK_ANALYSIS_POPUP);
    return w;
}

template <typename Kind>
bool one_rule_of(const App& a) {
    // The size checks come first because they guard the two indexings after them.
    return a.cond_rules.size() == 1 && a.cond_rules[0].size() == 1 &&
           std::holds_alternative<Kind>(a.cond_rules[0][0].kind.v);
}

TEST(QuickAnalysisPopup, EachTileDoesItsOperation) {
    struct Case {
        std::string tab;
        std::string tile;
        std::function<void(App&)> before;
        std::function<bool(const App&)> done;
    };
    // Row index 3 is the row right under the selection, so the results are expected in A4 and B4.
    // The strings are captured by value because the returned lambda outlives the parameters.
    const auto formula_below = [](std::string a, std::string b) {
        return [a, b](const App& app) { return app.book.input(0, 3, 0) == a && app.book.input(0, 3, 1) == b; };
    };
    const Case cases[] = {
        {"Форматирование", "Гистограмма", {}, one_rule_of<cond::DataBar>},
        {"Форматирование", "Цветовая шкала", {}, one_rule_of<cond::ColorScale>},
        {"Форматирование", "Больше чем", {}, [](const App& a) { return a.cond_dialog.has_value(); }},
        {"Форматирование", "Повторяющиеся", {}, one_rule_of<cond::Duplicates>},
        {"Форматирование", "Очистить формат", [](App& a) { EXPECT_FALSE(a.run_quick(0, 3)); },
         [](const App& a) { return a.cond_rules.empty() || a.cond_rules[0].empty(); }},
        {"Итоги", "Сумма", {}, formula_below("=СУММ(A1:A3)", "=СУММ(B1:B3)")},
        {"Итоги", "Среднее", {}, formula_below("=СРЗНАЧ(A1:A3)", "=СРЗНАЧ(B1:B3)")},
        {"Итоги", "Количество", {}, formula_below("=СЧЁТ(A1:A3)", "=СЧЁТ(B1:B3)")},
        {"Итоги", "% от итога", {}, formula_below("=СУММ(A1:A3)/СУММ($A$1:$B$3)", "=СУММ(B1:B3)/СУММ($A$1:$B$3)")},
        {"Итоги", "Нарастающий итог", {}, formula_below("=СУММ($A$1:A3)", "=СУММ($A$1:B3)")},
        {"Таблицы", "Таблица", {}, [](const App& a) { return a.table_at_cursor().has_value(); }},
    };
    for (const Case& c : cases) {
        // A new window for each row, so the rules or formulas one tile leaves behind cannot
        // satisfy the check of the next.
        Window w = quick_window();
        // Only the clearing tile has a preparation: with no rule added beforehand its check would
        // already hold on a fresh book.
        if (c.before) c.before(w.app);
        // A fresh pop-up shows the formatting tab, so tiles there are clicked without choosing a
        // tab first.
        if (c.tab != "Форматирование") ASSERT_TRUE(click_named(w, c.tab)) << c.tile;
        ASSERT_TRUE(click_named(w, c.tile)) << c.tile;
        // 255 is the value of open_popup while no pop-up is open.
        EXPECT_EQ(w.app.open_popup, 255) << c.tile;
        EXPECT_TRUE(c.done(w.app)) << c.tile;
    }
}

TEST(QuickAnalysisPopup, TheTabIsKeptWhileClosed) {
    Window w = quick_window();
    EXPECT_TRUE(node_named(w, "Гистограмма"));
    ASSERT_TRUE(click_named(w, "Таблицы"));
    EXPECT_EQ(w.app.quick_tab, 2);
    EXPECT_FALSE(node_named(w, "Гистограмма"));
    EXPECT_TRUE(node_named(w, "Таблица"));
    w.key(key::Escape);
    w.frame();
    EXPECT_EQ(w.app.open_popup, 255);
    open_quick(w);
    w.frame();
    w.frame();
    // No tab is clicked after reopening, so the tile can be here only if quick_tab outlived the
    // close.
    EXPECT_TRUE(node_named(w, "Таблица"));
}

TEST(QuickAnalysisPopup, APressOutsideClosesIt) {
    Window w = quick_window();
    w.press(5, 795);
    w.release(5, 795);
    w.frame();
    EXPECT_EQ(w.app.open_popup, 255);
    // The press must only close the pop-up, not reach a formatting tile.
    EXPECT_TRUE(w.app.cond_rules.empty() || w.app.cond_rules[0].empty());
}

}  // namespace TAVRINEL_FILE_LOCAL

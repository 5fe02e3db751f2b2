// The paste, fill and quick-analysis buttons, the circles round invalid
// data and the column's pick list, through whole frames.
#include <gtest/gtest.h>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/grid/option_buttons.h"

namespace {

using namespace frame_test;
namespace ob = tavrinel_vizaza::app::option_buttons;
namespace vz = tavrinel_vizaza::app;
using tavrinel_vizaza::grid::Range;

struct Buttons {
    Window w{app_over("overlay.xlsx"), 1000, 700};
    Buttons() { w.frame(); }
    App& app() { return w.app; }
    bool has(std::string_view name) { return node_named(w, name).has_value(); }
};

TEST(OptionButtons, PasteButtonUntilTheNextEditAndNoQuickAnalysisMeanwhile) {
    Buttons b;
    b.app().anchor = {10, 1};
    b.app().cursor = {11, 2};
    b.app().paste_mark = vz::PasteMark{Range::make(10, 1, 11, 2), 0, b.app().edit_revision};
    b.w.frame();
    EXPECT_TRUE(b.has("Параметры вставки: меню"));
    EXPECT_FALSE(b.has("Экспресс-анализ"));
    // Scrolled out of view the mark still holds the quick-analysis button back.
    b.app().scroll.second = 5000;
    b.w.frame();
    EXPECT_FALSE(b.has("Параметры вставки: меню"));
    EXPECT_FALSE(ob::quick_analysis_due(b.app()));
    b.app().scroll.second = 0;
    ASSERT_EQ(b.app().input_cell(30, 5, "x"), std::nullopt);
    b.w.frame();
    EXPECT_FALSE(b.has("Параметры вставки: меню"));
    EXPECT_TRUE(b.has("Экспресс-анализ"));
}

TEST(OptionButtons, QuickAnalysisOnlyForOneAreaOfTwoToAMillionCells) {
    struct Row {
        const char* what;
        Range sel;
        bool extra_area;
        bool due;
    } rows[] = {
        {"one cell", Range::make(3, 3, 3, 3), false, false},
        {"two cells", Range::make(3, 3, 4, 3), false, true},
        {"a million", Range::make(0, 0, 99'999, 9), false, true},
        {"a million and one row", Range::make(0, 0, 100'000, 9), false, false},
        {"several areas", Range::make(3, 3, 4, 3), true, false},
    };
    for (const Row& r : rows) {
        Buttons b;
        b.app().anchor = {r.sel.first_row, r.sel.first_col};
        b.app().cursor = {r.sel.last_row, r.sel.last_col};
        if (r.extra_area) {
            b.app().extra_areas = {Range::make(8, 8, 9, 9)};
            b.app().areas_origin = b.app().anchor;
        }
        EXPECT_EQ(ob::quick_analysis_due(b.app()), r.due) << r.what;
    }
}

TEST(OptionButtons, ClicksToggleThePopUp) {
    Buttons b;
    b.app().anchor = {3, 3};
    b.app().cursor = {4, 3};
    b.w.frame();
    const auto n = *node_named(b.w, "Экспресс-анализ");
    b.w.click(n.rect.x + 5, n.rect.y + 5);
    b.w.frame();
    EXPECT_EQ(b.app().open_popup, vz::QUICK_ANALYSIS_POPUP);
    b.w.click(n.rect.x + 5, n.rect.y + 5);
    b.w.frame();
    EXPECT_EQ(b.app().open_popup, 255);
}

TEST(InvalidCircles, ACorrectedCellLosesItsCircleAndOtherSheetsKeepTheirs) {
    Buttons b;
    ASSERT_EQ(b.app().input_cell(1, 4, "Может"), std::nullopt);  // not on the list
    b.app().invalid_circles = {{0, 1, 4}, {1, 2, 2}};
    b.w.frame();
    EXPECT_TRUE(b.has("Неверные данные: E2"));
    ASSERT_EQ(b.app().input_cell(1, 4, "Да"), std::nullopt);
    b.w.frame();
    EXPECT_FALSE(b.has("Неверные данные: E2"));
    EXPECT_EQ(b.app().invalid_circles, (std::vector<tavrinel_vizaza::app::SheetCell>{{1, 2, 2}}));
}

TEST(PickList, SortedTextsOfTheColumnOrANotice) {
    Buttons b;
    for (auto [row, text] : {std::pair{70u, "бета"}, {71u, "Альфа"}, {72u, "альфа"}, {73u, "Гамма"}})
        ASSERT_EQ(b.app().input_cell(row, 9, text), std::nullopt);
    // The column's texts next to the cell, one per lower-case form, sorted by it.
    EXPECT_EQ(ob::pick_list(b.app(), 74, 9), (std::vector<std::string>{"альфа", "бета", "Гамма"}));
    b.app().anchor = b.app().cursor = {5, 12};
    b.w.frame();
    b.w.key(key::Down, alt);
    b.w.frame();
    EXPECT_FALSE(b.app().list_dropdown);
    ASSERT_TRUE(b.app().notice);
    EXPECT_EQ(b.app().notice->text, ob::NO_TEXTS_TEXT);
}

TEST(PickList, AltDownOpensOnTheFirstTextAndAChoiceIsTyped) {
    Buttons b;
    ASSERT_EQ(b.app().input_cell(70, 9, "один"), std::nullopt);
    ASSERT_EQ(b.app().input_cell(71, 9, "два"), std::nullopt);
    b.app().anchor = b.app().cursor = {72, 9};
    b.app().reveal();
    b.w.frame();
    b.w.key(key::Down, alt);
    b.w.frame();
    ASSERT_TRUE(b.app().list_dropdown);
    EXPECT_EQ(b.app().list_dropdown->menu.highlight, std::optional<std::size_t>{0});
    b.w.ia.mods = {};
    b.w.key(key::Enter);
    b.w.frame();
    EXPECT_FALSE(b.app().list_dropdown);
    EXPECT_EQ(b.app().book.input(0, 72, 9), "два");
}

}  // namespace

// The paste, fill and quick-analysis buttons, the circles round invalid
// data and the column's pick list, through whole frames.
#include <gtest/gtest.h>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/grid/option_buttons.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace ob = tavrinel_vizaza::app::option_buttons;
namespace vz = tavrinel_vizaza::app;
using tavrinel_vizaza::grid::Range;

// Puts an App into a known state, runs a frame of a 1000 by 700 window, and then looks for named
// nodes or reads the App's fields. State set directly on the App shows among the nodes after the
// next frame, so a frame stands between a change and a look at the screen. Buttons holds such a
// window over the overlay workbook and has already run its first frame. The menu tests use blank
// books instead and work through input and choose, which type a cell and pick a row from a
// button's menu.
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
    // The mark takes the edit revision as it is now, so at this point no edit has come after the
    // paste. The selected block K-free of the mark would by its size alone bring up quick
    // analysis: two by two cells is four.
    b.app().paste_mark = vz::PasteMark{Range::make(10, 1, 11, 2), 0, b.app().edit_revision};
    b.w.frame();
    EXPECT_TRUE(b.has("Параметры вставки: меню"));
    EXPECT_FALSE(b.has("Экспресс-анализ"));
    // Scrolled out of view the mark still holds the quick-analysis button back.
    b.app().scroll.second = 5000;
    b.w.frame();
    EXPECT_FALSE(b.has("Параметры вставки: меню"));
    // Asked directly, because the selected rows are out of view too: a missing node would not tell
    // whether the mark or the scrolling kept the button away.
    EXPECT_FALSE(ob::quick_analysis_due(b.app()));
    b.app().scroll.second = 0;
    // The edited cell F31 lies outside the marked block B11:C12, so an edit elsewhere in the sheet
    // ends the mark as well. The selection has not changed, which lets quick analysis come up in
    // the next frame.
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
    // Each row gets a fresh window, so extra areas never carry over. The upper limit counts cells,
    // not rows: 100,000 rows by 10 columns is exactly 1,000,000 and still due, one more row makes
    // 1,000,010 and is not.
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
    // The node is copied before the pop-up opens, and both clicks use its rectangle, five pixels
    // in from the corner.
    const auto n = *node_named(b.w, "Экспресс-анализ");
    b.w.click(n.rect.x + 5, n.rect.y + 5);
    b.w.frame();
    EXPECT_EQ(b.app().open_popup, vz::QUICK_ANALYSIS_POPUP);
    b.w.click(n.rect.x + 5, n.rect.y + 5);
    b.w.frame();
    // 255 is the value of open_popup when no pop-up is open.
    EXPECT_EQ(b.app().open_popup, 255);
}

TEST(InvalidCircles, ACorrectedCellLosesItsCircleAndOtherSheetsKeepTheirs) {
    Buttons b;
    ASSERT_EQ(b.app().input_cell(1, 4, "Может"), std::nullopt);  // not on the list
    // Each circle is sheet, row, column from zero: {0, 1, 4} is E2 of the sheet on screen, {1, 2,
    // 2} is C3 of the second sheet. The correction below must drop the first entry and leave the
    // second in the list.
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
    // "Альфа" and "альфа" share one lower-case form, and the spelling expected to stay is that of
    // row 72, the nearer of the two to the cell asked about. "Гамма" keeps its capital, since
    // lower case serves for comparing and not for the result.
    for (auto [row, text] : {std::pair{70u, "бета"}, {71u, "Альфа"}, {72u, "альфа"}, {73u, "Гамма"}})
        ASSERT_EQ(b.app().input_cell(row, 9, text), std::nullopt);
    // The column's texts next to the cell, one per lower-case form, sorted by it.
    EXPECT_EQ(ob::pick_list(b.app(), 74, 9), (std::vector<std::string>{"альфа", "бета", "Гамма"}));
    // M6 has no texts in its column next to it, so Alt+Down must leave the list closed and give
    // the notice.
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
    // Row index 72 lies far below what a 700-pixel window shows from the top, so the view is
    // scrolled to it before the key is sent.
    b.app().reveal();
    b.w.frame();
    b.w.key(key::Down, alt);
    b.w.frame();
    ASSERT_TRUE(b.app().list_dropdown);
    EXPECT_EQ(b.app().list_dropdown->menu.highlight, std::optional<std::size_t>{0});
    // Alt is let go first, so that the choice is made with a plain Enter.
    b.w.ia.mods = {};
    b.w.key(key::Enter);
    b.w.frame();
    EXPECT_FALSE(b.app().list_dropdown);
    // The highlighted first text is the first in sorted order, not the first in the column: "два"
    // from row 71 sorts before "один" from row 70.
    EXPECT_EQ(b.app().book.input(0, 72, 9), "два");
}

namespace options_menus {

// A failed ASSERT returns from this helper alone; the calling test records the failure and goes
// on. The same holds for choose.
void input(App& a, std::uint32_t row, std::uint32_t col, const char* text) {
    ASSERT_EQ(a.input_cell(row, col, text), std::nullopt) << text;
}

// Opens the menu under the named button and clicks its row.
void choose(Window& w, std::string_view button, std::string_view row) {
    w.frame();
    const auto b = node_named(w, button);
    ASSERT_TRUE(b) << button;
    w.click(b->rect.x + 5, b->rect.y + 5);
    // The click takes effect in this frame, and the menu's rows can be found by name after it.
    w.frame();
    ASSERT_TRUE(w.app.ribbon_popup) << button;
    const auto r = node_named(w, row);
    ASSERT_TRUE(r) << row;
    EXPECT_GE(r->rect.y, b->rect.y + b->rect.h) << "the menu lies under its button";
    w.click(r->rect.x + 5, r->rect.y + 5);
    w.frame();
}

TEST(OptionMenus, FillOptionsRefillAndDatesAddTheirRows) {
    struct Case {
        const char* shows;
        const char* first;
        const char* code;
        vz::format::MenuKind kind;
    } cases[] = {
        {"numbers", "1", "", vz::format::MenuKind::FillOptions},
        {"a date", "45000", "dd.mm.yyyy", vz::format::MenuKind::FillOptionsDates},
    };
    for (const Case& c : cases) {
        Window w(blank_app(), 1000, 700);
        input(w.app, 0, 0, c.first);
        // 45000 is a plain number until the format makes it a date. With an empty code the format
        // is left alone, so the two cases differ in what the filled source is.
        if (*c.code) ASSERT_TRUE(w.app.book.set_format(0, 0, 0, c.code));
        // Fills from A1 down to A1:A4, the ranges being first row, first column, last row, last
        // column. A false result here means the fill went through.
        ASSERT_FALSE(w.app.fill_drop({0, 0, 0, 0}, {0, 0, 3, 0}, vz::fill_kind::SERIES, 0));
        w.frame();
        const auto b = node_named(w, "Параметры автозаполнения: меню");
        ASSERT_TRUE(b) << c.shows;
        w.click(b->rect.x + 5, b->rect.y + 5);
        w.frame();
        ASSERT_TRUE(w.app.ribbon_popup) << c.shows;
        EXPECT_EQ(w.app.ribbon_popup->kind, c.kind) << c.shows;
        EXPECT_EQ(node_named(w, "Заполнить по месяцам").has_value(), c.kind == vz::format::MenuKind::FillOptionsDates)
            << c.shows;
        // A second click on the button closes its menu.
        w.click(b->rect.x + 5, b->rect.y + 5);
        w.frame();
        EXPECT_FALSE(w.app.ribbon_popup) << c.shows;
        // Counted after the fill and before the refill, so an equal count afterwards means one
        // undo step covers both.
        const std::size_t steps = w.app.undo.size();
        choose(w, "Параметры автозаполнения: меню", "Копировать ячейки");
        EXPECT_FALSE(w.app.ribbon_popup) << c.shows;
        EXPECT_EQ(w.app.book.input(0, 3, 0), w.app.book.input(0, 0, 0)) << c.shows;
        EXPECT_EQ(w.app.undo.size(), steps) << c.shows << ": the refill replaces the fill's step";
    }
}

TEST(OptionMenus, PasteOptionsRepasteAndGoWithTheirButton) {
    Window w(blank_app(), 1000, 700);
    // A formula is copied so that the two kinds of paste can be told apart: repasting as values
    // must leave "3" in D4, the result of =1+2, and not a formula.
    input(w.app, 0, 0, "=1+2");
    w.app.anchor = w.app.cursor = {0, 0};
    (void)w.app.copy_selection();
    w.app.anchor = w.app.cursor = {3, 3};
    ASSERT_FALSE(w.app.paste_text(w.app.clip->text));
    choose(w, "Параметры вставки: меню", "Значения");
    EXPECT_EQ(w.app.book.input(0, 3, 3), "3");
    // An edit takes the button away, and its open menu with it.
    w.frame();
    // The button is looked up again because it must outlive the choice made above: the repaste is
    // no edit that ends the paste mark.
    const auto b = node_named(w, "Параметры вставки: меню");
    ASSERT_TRUE(b);
    w.click(b->rect.x + 5, b->rect.y + 5);
    w.frame();
    ASSERT_TRUE(w.app.ribbon_popup);
    EXPECT_TRUE(node_named(w, "Вставить (всё)"));
    // J10 is away from the pasted D4, so the edit need not touch the pasted cell to close the
    // menu.
    input(w.app, 9, 9, "x");
    w.frame();
    EXPECT_FALSE(w.app.ribbon_popup);
    EXPECT_FALSE(node_named(w, "Вставить (всё)"));
}

}  // namespace options_menus

}  // namespace TAVRINEL_FILE_LOCAL

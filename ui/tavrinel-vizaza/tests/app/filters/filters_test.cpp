// The custom autofilter, top-ten and advanced filter dialogs as a person
// types and clicks them; an accepted condition is read back from the
// sheet's filter, the advanced filter's work is still to come.
#include <gtest/gtest.h>

#include "app/frame_harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;

// Clicks the middle of the named node and draws one frame, so the state can be checked straight
// after. The node is looked up among those the window already holds, so a frame showing it has to
// be drawn first. A missing node gives false instead of a click somewhere else, which the callers
// turn into a stop with ASSERT_TRUE.
bool click_named(Window& w, std::string_view name) {
    const auto n = node_named(w, name);
    if (!n) return false;
    w.click(n->rect.x + n->rect.w / 2, n->rect.y + n->rect.h / 2);
    w.frame();
    return true;
}

// Fills a field directly, past typing and pasting, so a table can hold texts with outer spaces or
// odd numbers exactly as written.
void set_text(tavrinel_ui::textfield::LineEdit& e, const std::string& text) {
    e.set_text(text);
}

// Two columns of numbers under a filter, so a condition has a column to sit on.
App filtered_app() {
    // Headers А and Б stand in A1 and B1, with 1 and 2 below them. The filter range {0, 0, 1, 1}
    // covers just these two rows and two columns, so columns 0 and 1 can both take a condition.
    App a = blank_app();
    EXPECT_FALSE(a.apply({app::Edit{.input = "А"}, app::Edit{.input = "Б", .col = 1}, app::Edit{.input = "1", .row = 1},
                          app::Edit{.input = "2", .row = 1, .col = 1}}));
    EXPECT_TRUE(a.book.set_autofilter(0, grid::Range{0, 0, 1, 1}));
    // The filter was set on the workbook itself, so the app's own record of sheet 0 has to be read
    // again; cond_of and the dialog tests look at that record.
    a.reload_filter(0);
    return a;
}

// The condition the dialog's OK left on the column, in the drop-down's words.
std::string cond_of(const App& a, std::uint32_t column) {
    // No filter on the sheet and no condition on the column both read as an empty string, which is
    // what the tables use for a refused input.
    if (!a.filters[0] || !a.filters[0]->conds.contains(column)) return {};
    return app::filter::describe_cond(a.filters[0]->conds.at(column));
}

// The count is read with a decimal comma and rounded before the bounds are checked: "2,5" becomes
// 3 and "1,5" becomes 2, while "1e-300" is a valid number that rounds to 0 and falls below 1. Text
// that gives no finite number ("много", "inf", "1e309") gets the other message.
// "1,7976931348623157e308" still fits a double, so it is refused for its size and not as a
// non-number.
TEST(TopTenDialog, CountsAndBounds) {
    struct Case {
        const char* count;
        // Chooses the upper bound: 100 for percent, 500 for a count of items. That is why "101" is
        // refused here with percent on.
        bool percent;
        std::string notice;  // the error, or empty when the condition goes on
        // The accepted condition in words. It is compared twice, as the tail of the notice and as
        // the condition read back from the filter.
        std::string call;
    } cases[] = {
        {"0", false, "Число — от 1 до 500", ""},
        {"-3", false, "Число — от 1 до 500", ""},
        {"501", false, "Число — от 1 до 500", ""},
        {"101", true, "Число — от 1 до 100", ""},
        {"много", false, "Введите число элементов или процентов", ""},
        {"", false, "Введите число элементов или процентов", ""},
        {"2,5", false, "", "первые 3"},
        {"-2,5", true, "Число — от 1 до 100", ""},
        {" 500 ", false, "", "первые 500"},
        {"100", true, "", "первые 100 %"},
        {"1", true, "", "первые 1 %"},
        {"1,5", false, "", "первые 2"},
        {"1e400", false, "Введите число элементов или процентов", ""},
        {"1e309", false, "Введите число элементов или процентов", ""},
        {"1e309", true, "Введите число элементов или процентов", ""},
        {"-1e309", false, "Введите число элементов или процентов", ""},
        {"1,7976931348623157e308", false, "Число — от 1 до 500", ""},
        {"1e308", true, "Число — от 1 до 100", ""},
        {"inf", true, "Введите число элементов или процентов", ""},
        {"1e-300", false, "Число — от 1 до 500", ""},
    };
    for (const Case& c : cases) {
        // Each case gets a new app, so a condition or notice left by one row of the table can't
        // satisfy the next.
        App a = filtered_app();
        a.open_custom_filter(0, true);
        set_text(a.custom_filter->count, c.count);
        a.custom_filter->percent = c.percent;
        // The window takes the app over by move. From here on the state is read through w.app, and
        // the local variable must not be used again.
        Window w(std::move(a));
        w.frame();
        w.key(key::Enter);
        w.frame();
        // Both outcomes leave a notice, an error or a confirmation, so it is required before the
        // branches dereference it.
        ASSERT_TRUE(w.app.notice) << c.count;
        if (!c.notice.empty()) {
            // A refusal keeps the dialog and its text.
            ASSERT_TRUE(w.app.custom_filter) << c.count;
            EXPECT_TRUE(w.app.notice->error) << c.count;
            EXPECT_EQ(w.app.notice->text, c.notice) << c.count;
            EXPECT_EQ(w.app.custom_filter->count.text, c.count) << c.count;
            // The error alone would not show that the filter was left untouched, so column 0 is
            // also checked to have no condition.
            EXPECT_EQ(cond_of(w.app, 0), "") << c.count;
        } else {
            EXPECT_FALSE(w.app.custom_filter) << c.count;
            EXPECT_FALSE(w.app.notice->error) << c.count;
            EXPECT_EQ(w.app.notice->text, std::string(app::FILTER_SET_TEXT) + c.call) << c.count;
            EXPECT_EQ(cond_of(w.app, 0), c.call) << c.count;
        }
    }
}

// Each value is trimmed before use, so " a " gives "больше a" and " 20" gives "меньше 20". A blank
// second value drops the second condition, and its operator and the join then play no part. A
// blank first value is refused even when the second one is filled.
TEST(CustomFilterDialog, ConditionsHandedOn) {
    struct Case {
        const char* first;
        const char* second;
        // Places in the operator list, counted from 0. The table shows 2 as "больше", 3 as "больше
        // или равно", 4 as "меньше" and 5 as "меньше или равно"; 13 wraps to 13 - 12 = 1, "не
        // равно".
        std::uint32_t op1, op2;
        bool and_join;
        std::string notice;
        std::string call;
    } cases[] = {
        {"a", "", 2, 5, true, "", "больше a"},
        {" a ", "   ", 2, 5, false, "", "больше a"},
        {"a", "b", 2, 5, false, "", "больше a или меньше или равно b"},
        {"10", " 20", 3, 4, true, "", "больше или равно 10 и меньше 20"},
        {"", "b", 0, 0, true, "Введите значение первого условия", ""},
        {"  ", "", 0, 0, true, "Введите значение первого условия", ""},
        // An index out of the table reads as its place among the twelve.
        {"x", "", 13, 0, true, "", "не равно x"},
    };
    for (const Case& c : cases) {
        App a = filtered_app();
        // Column 1 is used here and column 0 in the top-ten cases, so between them the two tables
        // show that the condition lands on the column the dialog was opened for.
        a.open_custom_filter(1, false);
        set_text(a.custom_filter->value1, c.first);
        set_text(a.custom_filter->value2, c.second);
        a.custom_filter->ops = {c.op1, c.op2};
        a.custom_filter->and_join = c.and_join;
        Window w(std::move(a));
        w.frame();
        w.key(key::Enter);
        w.frame();
        // Checked before the branch because it holds for both outcomes: a refused case has an
        // empty call, and the column must then have no condition.
        EXPECT_EQ(cond_of(w.app, 1), c.call) << c.first;
        if (c.notice.empty()) {
            EXPECT_FALSE(w.app.custom_filter) << c.first;
            EXPECT_EQ(w.app.notice->text, std::string(app::FILTER_SET_TEXT) + c.call) << c.first;
            continue;
        }
        ASSERT_TRUE(w.app.custom_filter) << c.first;
        EXPECT_EQ(w.app.notice->text, c.notice) << c.first;
        // The fields keep the raw text and not the trimmed one: the two spaces of the "  " case
        // are still there after the refusal.
        EXPECT_EQ(w.app.custom_filter->value1.text, c.first);
        EXPECT_EQ(w.app.custom_filter->value2.text, c.second);
    }
}

// Custom mode has two value fields, so "x", Tab, "y" fills one each. Top-ten mode has a single
// count field that opens holding "10" with the caret at its end; Tab leaves the focus there, and
// the same keys give "10xy".
TEST(CustomFilterDialog, TabMovesBetweenValuesOnlyInCustomMode) {
    for (const bool top_ten : {false, true}) {
        App a = blank_app();
        a.open_custom_filter(0, top_ten);
        Window w(std::move(a));
        w.frame();
        w.type("x");
        w.frame();
        w.key(key::Tab);
        w.frame();
        w.type("y");
        w.frame();
        ASSERT_TRUE(w.app.custom_filter);
        const auto& d = *w.app.custom_filter;
        if (top_ten) {
            EXPECT_EQ(d.count.text, "10xy");
            EXPECT_EQ(d.value1.text, "");
        } else {
            EXPECT_EQ(d.value1.text, "x");
            EXPECT_EQ(d.value2.text, "y");
        }
    }
}

// While an operator menu is open, the value fields must receive neither typing, pasting nor
// editing keys. The field starts as "ab" with the caret at 2, so a leaked Backspace would show in
// the text and a leaked Left in the caret.
TEST(CustomFilterDialog, KeysUnderTheOperatorMenuReachNoField) {
    App a = blank_app();
    a.open_custom_filter(0, false);
    set_text(a.custom_filter->value1, "ab");
    Window w(std::move(a));
    w.frame();
    ASSERT_TRUE(click_named(w, "Условие 1: равно"));
    ASSERT_TRUE(w.app.custom_filter->menu);
    w.type("zz");
    w.paste("вставка");
    w.key(key::Backspace);
    w.key(key::Left);
    w.frame();
    // The dialog has to be there before its fields are read; custom_filter is an optional that is
    // empty once the dialog closes.
    ASSERT_TRUE(w.app.custom_filter);
    EXPECT_EQ(w.app.custom_filter->value1.text, "ab");
    EXPECT_EQ(w.app.custom_filter->value1.caret, 2u);
    EXPECT_TRUE(w.app.custom_filter->menu);
    // Escape closes the menu, not the dialog.
    w.key(key::Escape);
    w.frame();
    ASSERT_TRUE(w.app.custom_filter);
    EXPECT_FALSE(w.app.custom_filter->menu);
    // The menu's frame hid the dialog's nodes; the next one shows them.
    w.frame();
    // The second condition's menu sets the second operator.
    ASSERT_TRUE(click_named(w, "Условие 2: равно"));
    ASSERT_TRUE(click_named(w, "содержит"));
    ASSERT_TRUE(w.app.custom_filter);
    EXPECT_FALSE(w.app.custom_filter->menu);
    // "содержит" is place 10 in the operator list. The first operator still being 0 shows that the
    // menu wrote to the condition it was opened from.
    EXPECT_EQ(w.app.custom_filter->ops[1], 10u);
    EXPECT_EQ(w.app.custom_filter->ops[0], 0u);
    w.frame();
    EXPECT_TRUE(node_named(w, "Условие 2: содержит"));
    // Using the second condition's menu did not move the typing focus: "c" still goes to the end
    // of the first value and makes "abc".
    w.type("c");
    w.frame();
    EXPECT_EQ(w.app.custom_filter->value1.text, "abc");
}

// A paste is cut at its first line break, whether \r\n or \n. Control characters are dropped from
// typing: \x01, the tab, \x7f and U+0085, which takes two bytes in UTF-8. The text around them
// stays, so "a\tb" becomes "ab".
TEST(CustomFilterDialog, TypedAndPastedText) {
    struct Case {
        std::string typed, pasted, expected;
    } cases[] = {
        {"", "первая\r\nвторая", "первая"},
        {"", "одна\nдве\nтри", "одна"},
        {"\x01\t\x7f", "", ""},
        {"\xc2\x85", "", ""},
        {"a\tb", "", "ab"},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        a.open_custom_filter(0, false);
        Window w(std::move(a));
        w.frame();
        if (!c.typed.empty()) w.type(c.typed);
        if (!c.pasted.empty()) w.paste(c.pasted);
        w.frame();
        EXPECT_EQ(w.app.custom_filter->value1.text, c.expected) << c.pasted << c.typed;
    }
}

// The title takes the header from the first row of the filter's range. With the range starting at
// row 1, column 1 finds "Цена" in B2, while column 2 has an empty header cell and falls back to
// the letter C. Without a filter there is no header row, so column 1 is named B although B2 still
// holds "Цена".
TEST(CustomFilterDialog, TitleNamesTheHeaderOrTheColumnLetters) {
    struct Case {
        std::uint32_t column;
        bool top_ten, filtered;
        std::string title;
    } cases[] = {
        {1, false, true, "Пользовательский автофильтр — «Цена»"},
        {2, false, true, "Пользовательский автофильтр — «C»"},
        {1, true, true, "Первые 10 — «Цена»"},
        {1, false, false, "Пользовательский автофильтр — «B»"},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        ASSERT_FALSE(a.input_cell(1, 1, "Цена"));
        ASSERT_FALSE(a.input_cell(2, 1, "5"));
        ASSERT_FALSE(a.input_cell(2, 2, "6"));
        // Only the app's record of the filter is filled in, without setting one on the workbook;
        // the title needs nothing more.
        if (c.filtered) a.filters.at(0) = app::AutoFilter{.range = {1, 0, 5, 2}};
        a.open_custom_filter(c.column, c.top_ten);
        Window w(std::move(a));
        w.frame();
        EXPECT_TRUE(node_named(w, c.title)) << c.title;
    }
}

// Runs the buttons of both modes, then the two ways out: the cancel button in the first window and
// Escape in the second.
TEST(CustomFilterDialog, ChoicesAndCancel) {
    App a = blank_app();
    a.open_custom_filter(0, true);
    Window w(std::move(a));
    w.frame();
    ASSERT_TRUE(click_named(w, "Последние"));
    ASSERT_TRUE(click_named(w, "процентов"));
    EXPECT_FALSE(w.app.custom_filter->top);
    EXPECT_TRUE(w.app.custom_filter->percent);
    // The count still holds its starting 10, which is within 1 to 100 percent, so the refusal that
    // follows does not come from the number.
    w.key(key::Enter);
    w.frame();
    // No filter on the sheet: the workbook refuses and the dialog stays.
    ASSERT_TRUE(w.app.custom_filter);
    ASSERT_TRUE(w.app.notice);
    EXPECT_TRUE(w.app.notice->error);
    ASSERT_TRUE(click_named(w, "Отмена"));
    EXPECT_FALSE(w.app.custom_filter);

    App b = blank_app();
    b.open_custom_filter(0, false);
    Window v(std::move(b));
    v.frame();
    ASSERT_TRUE(click_named(v, "ИЛИ"));
    EXPECT_FALSE(v.app.custom_filter->and_join);
    ASSERT_TRUE(click_named(v, "И"));
    EXPECT_TRUE(v.app.custom_filter->and_join);
    // No menu is open here, so Escape closes the dialog itself; with an operator menu open, the
    // same key would close just the menu.
    v.key(key::Escape);
    v.frame();
    EXPECT_FALSE(v.app.custom_filter);
}

// Fills A1:B3 with 0 to 5 row by row (r * 2 + c), so the header row reads 0 and 1 and column B
// holds 3 and 5 below its header. One cell, B2, is selected when the dialog opens, which leaves
// the dialog to work out the list range.
App adv_app() {
    App a = blank_app();
    for (std::uint32_t r = 0; r < 3; ++r)
        for (std::uint32_t c = 0; c < 2; ++c) EXPECT_FALSE(a.input_cell(r, c, std::to_string(r * 2 + c)));
    select(a, 1, 1, 1, 1);
    a.open_adv_filter();
    return a;
}

// The single selected cell grows to the whole filled block around it. Caret 5 is the end of
// "A1:B3", so typing goes on after the proposed range.
TEST(AdvancedFilterDialog, OpensOnTheCurrentRegion) {
    App a = adv_app();
    ASSERT_TRUE(a.adv_filter);
    EXPECT_EQ(a.adv_filter->list.text, "A1:B3");
    EXPECT_EQ(a.adv_filter->list.caret, 5u);
    EXPECT_EQ(a.adv_filter->criteria.text, "");
    EXPECT_FALSE(a.adv_filter->copy);
    EXPECT_FALSE(a.adv_filter->unique);
}

// The focus is an index: 0 for the list, 1 for the criteria, 2 for the destination. Turning
// copying off has to move it away from the destination, which is disabled in that mode but keeps
// its text.
TEST(AdvancedFilterDialog, FocusFollowsTheCopyFlag) {
    Window w(adv_app());
    w.frame();
    // Copying moves the typing to the destination.
    ASSERT_TRUE(click_named(w, "Скопировать результат в другое место"));
    EXPECT_TRUE(w.app.adv_filter->copy);
    w.type("F1");
    w.frame();
    EXPECT_EQ(w.app.adv_filter->destination.text, "F1");
    // Back to filtering in place: the destination gives the focus to the criteria.
    ASSERT_TRUE(click_named(w, "Фильтровать список на месте"));
    EXPECT_FALSE(w.app.adv_filter->copy);
    EXPECT_EQ(w.app.adv_filter->focus, 1u);
    w.type("D1:D2");
    w.frame();
    EXPECT_EQ(w.app.adv_filter->criteria.text, "D1:D2");
    EXPECT_EQ(w.app.adv_filter->destination.text, "F1");
    // A click on the disabled destination gives it nothing.
    ASSERT_TRUE(click_named(w, "Поместить результат в диапазон"));
    w.type("!");
    w.frame();
    EXPECT_EQ(w.app.adv_filter->destination.text, "F1");
}

// Tab steps through two fields when filtering in place and three when copying, and wraps at both
// ends. In place, the focus starts at 0, so Shift+Tab goes to 1 and then 0. With copying on it
// starts at 2, so Tab goes 0, 1, 2, 0 and Shift+Tab goes 1, 0, 2.
TEST(AdvancedFilterDialog, TabCyclesOverTheEnabledFields) {
    struct Case {
        bool copy;
        std::vector<std::pair<bool, std::size_t>> presses;  // shift, then the field expected
    } cases[] = {
        {false, {{false, 1}, {false, 0}, {false, 1}}},
        {false, {{true, 1}, {true, 0}}},
        {true, {{false, 0}, {false, 1}, {false, 2}, {false, 0}}},
        {true, {{true, 1}, {true, 0}, {true, 2}}},
    };
    for (const Case& c : cases) {
        Window w(adv_app());
        w.frame();
        if (c.copy) {
            ASSERT_TRUE(click_named(w, "Скопировать результат в другое место"));
            // The expected presses are counted from the destination, so the starting focus is made
            // certain before the first Tab.
            ASSERT_EQ(w.app.adv_filter->focus, 2u);
        }
        for (const auto& [shift, expected] : c.presses) {
            // The qualified name is needed because the loop variable shift hides the modifier of
            // the same name.
            w.key(key::Tab, shift ? frame_test::shift : Mods{});
            w.frame();
            EXPECT_EQ(w.app.adv_filter->focus, expected) << c.copy << " " << shift;
        }
    }
}

TEST(AdvancedFilterDialog, PasteTakesTheFirstLine) {
    Window w(adv_app());
    w.frame();
    w.key(key::Tab);
    w.frame();
    w.paste("D1:D2\r\nE1:E2\nF1");
    w.frame();
    EXPECT_EQ(w.app.adv_filter->criteria.text, "D1:D2");
}

// D1 is given the heading "Итог", while the list's own headers are 0 and 1, so the run fails on
// the criteria in both modes. A refused run must leave all three texts and both flags as they
// were, so the user can correct one field and press Enter again.
TEST(AdvancedFilterDialog, AFailedRunKeepsTheTextsAndFlags) {
    for (const bool copy : {false, true}) {
        Window w(adv_app());
        ASSERT_FALSE(w.app.input_cell(0, 3, "Итог"));
        w.frame();
        if (copy) {
            ASSERT_TRUE(click_named(w, "Скопировать результат в другое место"));
            w.type("F1");
            w.frame();
        }
        ASSERT_TRUE(click_named(w, "Только уникальные записи"));
        set_text(w.app.adv_filter->criteria, "D1:D2");
        w.key(key::Enter);
        w.frame();
        ASSERT_TRUE(w.app.adv_filter) << copy;
        EXPECT_EQ(w.app.notice->text, "Заголовок условия «Итог» не найден в списке");
        EXPECT_TRUE(w.app.notice->error);
        const auto& d = *w.app.adv_filter;
        EXPECT_EQ(d.list.text, "A1:B3");
        EXPECT_EQ(d.criteria.text, "D1:D2");
        EXPECT_EQ(d.destination.text, copy ? "F1" : "");
        EXPECT_EQ(d.copy, copy);
        EXPECT_TRUE(d.unique);
    }
}

// The criteria heading "1" matches the header in B1, and ">4" is then tested on 3 and 5. Only B3
// passes, so the count is 1, row 1 is hidden and row 2 stays visible.
TEST(AdvancedFilterDialog, ASuccessfulRunClosesWithTheCount) {
    Window w(adv_app());
    ASSERT_FALSE(w.app.input_cell(0, 3, "1"));
    ASSERT_FALSE(w.app.input_cell(1, 3, ">4"));
    w.frame();
    set_text(w.app.adv_filter->criteria, "D1:D2");
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.adv_filter);
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, std::string(app::ADV_FILTER_DONE_TEXT) + "1");
    EXPECT_TRUE(book::line_hidden(w.app.book, 0, true, 1));
    EXPECT_FALSE(book::line_hidden(w.app.book, 0, true, 2));
}

}  // namespace TAVRINEL_FILE_LOCAL

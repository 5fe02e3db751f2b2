// The subtotals and consolidate dialogs as a person clicks them.
#include <gtest/gtest.h>

#include "app/dialog_clicks.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;

TEST(ConsolidateDialog, AddKeepsOneEntryAndRefusesOtherTexts) {
    App a = blank_app();
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "1"));
    a.open_consolidate();
    Window w(std::move(a), 1200, 800);
    w.frame();
    ASSERT_TRUE(click_and_settle(w, "Добавить"));
    ASSERT_TRUE(click_and_settle(w, "Добавить"));
    ASSERT_TRUE(w.app.consolidate_dialog);
    // The field starts out with the current cell, sheet name included. The second click offers the
    // same reference and must not list it twice.
    EXPECT_EQ(w.app.consolidate_dialog->sources, std::vector<std::string>{w.app.book.sheet_name(0) + "!A1"});
    w.app.consolidate_dialog->reference.text = "лист без диапазона";
    // The text is assigned directly, so the caret is moved by hand to the end of the new text.
    w.app.consolidate_dialog->reference.caret = w.app.consolidate_dialog->reference.text.size();
    ASSERT_TRUE(click_and_settle(w, "Добавить"));
    EXPECT_TRUE(w.app.notice->text.starts_with("Ссылка не распознана: например, Лист2!A1:C5"));
    // The refused text leaves the list as it was, with the earlier source still in it.
    EXPECT_EQ(w.app.consolidate_dialog->sources.size(), 1u);
    // The destination A1 lies inside the only source: OK is refused and the dialog stays.
    w.key(key::Enter);
    w.frame();
    EXPECT_TRUE(w.app.consolidate_dialog);
    EXPECT_TRUE(w.app.notice->text.starts_with("Ячейка назначения не должна попадать в исходный диапазон"));
}

// The consolidate dialog over a second sheet "Данные" with one number, its
// reference field holding `text`.
Window consolidate_window(const std::string& text) {
    // The checks here are EXPECT because ASSERT cannot be used in a function that returns a value.
    // The app is prepared before it is moved into the window; from then on the tests reach it
    // through w.app.
    App a = blank_app();
    EXPECT_TRUE(a.book.add_sheet("Данные"));
    EXPECT_TRUE(a.book.set_input(1, 0, 0, "1"));
    a.open_consolidate();
    a.consolidate_dialog->reference.set_text(text);
    Window w(std::move(a), 1200, 800);
    // Clicks look up what has been drawn by name, so one frame is needed before the first of them.
    w.frame();
    return w;
}

TEST(ConsolidateDialog, ASheetTypedInAnotherCaseIsListedInItsOwnSpelling) {
    // The sheet name is matched without regard to case and listed as the sheet spells it, while
    // the cell letters come out in capitals. All three inputs thus give the same entry.
    for (const std::string typed : {"данные!a1:b2", "ДАННЫЕ!A1:B2", "Данные!A1:B2"}) {
        Window w = consolidate_window(typed);
        ASSERT_TRUE(click_and_settle(w, "Добавить"));
        EXPECT_EQ(w.app.consolidate_dialog->sources, std::vector<std::string>{"Данные!A1:B2"}) << typed;
    }
}

TEST(ConsolidateDialog, AClickedSourceFillsTheFieldAndItsEditAddsASecond) {
    Window w = consolidate_window("Данные!A1:B2");
    ASSERT_TRUE(click_and_settle(w, "Добавить"));
    // The field is emptied first, so that the text found after the click can only come from the
    // clicked row.
    w.app.consolidate_dialog->reference.text.clear();
    w.app.consolidate_dialog->reference.caret = 0;
    ASSERT_TRUE(click_and_settle(w, "Данные!A1:B2"));
    // selected is an optional index into sources, so it must hold a value and that value must be
    // 0.
    ASSERT_EQ(w.app.consolidate_dialog->selected, 0u);
    EXPECT_EQ(w.app.consolidate_dialog->reference.text, "Данные!A1:B2");
    // The caret at the end: Backspace and a typed 3 make it B3.
    w.key(key::Backspace);
    w.frame();
    w.type("3");
    w.frame();
    EXPECT_EQ(w.app.consolidate_dialog->reference.text, "Данные!A1:B3");
    ASSERT_TRUE(click_and_settle(w, "Добавить"));
    // Adding with a row selected appends the edited reference and does not overwrite the selected
    // source.
    EXPECT_EQ(w.app.consolidate_dialog->sources, (std::vector<std::string>{"Данные!A1:B2", "Данные!A1:B3"}));
}

TEST(ConsolidateDialog, RemoveWithoutARowChangesNothingAndAfterARemovalNoneIsSelected) {
    Window w = consolidate_window("Данные!A1:B2");
    ASSERT_TRUE(click_and_settle(w, "Добавить"));
    w.app.consolidate_dialog->reference.text = "Данные!C1:D2";
    ASSERT_TRUE(click_and_settle(w, "Добавить"));
    // Adding a source does not select it, so the first click on the remove button meets no
    // selection and must leave both entries.
    ASSERT_FALSE(w.app.consolidate_dialog->selected);
    ASSERT_TRUE(click_and_settle(w, "Удалить"));
    EXPECT_EQ(w.app.consolidate_dialog->sources.size(), 2u);
    ASSERT_TRUE(click_and_settle(w, "Данные!A1:B2"));
    ASSERT_TRUE(click_and_settle(w, "Удалить"));
    EXPECT_EQ(w.app.consolidate_dialog->sources, std::vector<std::string>{"Данные!C1:D2"});
    // The remaining source does not inherit the selection, so a further removal needs a new click
    // on a row.
    EXPECT_FALSE(w.app.consolidate_dialog->selected);
}

TEST(ConsolidateDialog, TheWheelMovesALongSourceListByOneRowToAFullLastPage) {
    Window w = consolidate_window("");
    // The sources go straight into the dialog, which gives a list longer than its six visible rows
    // without eight rounds of clicking.
    for (int i = 1; i <= 8; ++i) w.app.consolidate_dialog->sources.push_back("Данные!A" + std::to_string(i));
    w.frame();
    const auto first = node_named(w, "Данные!A1");
    ASSERT_TRUE(first);
    EXPECT_FALSE(node_named(w, "Данные!A7"));
    // The wheel acts on the list under the pointer, so the pointer is first put a little inside
    // the top row.
    w.move(first->rect.x + 5, first->rect.y + 5);
    // Five turns where two are possible: the position must stop at 8 - 6 = 2 instead of running on
    // into blank rows.
    for (int step = 0; step < 5; ++step) {
        w.wheel(1);
        w.frame();
    }
    // Eight sources, six shown: the last page starts at the third.
    EXPECT_EQ(w.app.consolidate_dialog->first, 2u);
    EXPECT_FALSE(node_named(w, "Данные!A2"));
    EXPECT_TRUE(node_named(w, "Данные!A8"));
    w.wheel(-1);
    w.frame();
    EXPECT_EQ(w.app.consolidate_dialog->first, 1u);
    // A click on the row shown first picks that row's source.
    ASSERT_TRUE(click_and_settle(w, "Данные!A2"));
    // The selection is an index into all sources, not a visible row: the top row, 0, plus the
    // scroll position 1 gives 1.
    EXPECT_EQ(w.app.consolidate_dialog->selected, 1u);
    EXPECT_EQ(w.app.consolidate_dialog->reference.text, "Данные!A2");
}

TEST(ConsolidateDialog, TheWheelDoesNothingWhenEverySourceShows) {
    Window w = consolidate_window("");
    // Six sources exactly fill the visible rows, the boundary case: the last page is also the
    // first, so a turn must leave the position at 0.
    for (int i = 1; i <= 6; ++i) w.app.consolidate_dialog->sources.push_back("Данные!A" + std::to_string(i));
    w.frame();
    const auto first = node_named(w, "Данные!A1");
    ASSERT_TRUE(first);
    w.move(first->rect.x + 5, first->rect.y + 5);
    w.wheel(1);
    w.frame();
    EXPECT_EQ(w.app.consolidate_dialog->first, 0u);
    EXPECT_TRUE(node_named(w, "Данные!A1"));
}

TEST(SubtotalsDialog, RemoveAllClosesWithItsNotice) {
    App a = blank_app();
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "К"));
    ASSERT_TRUE(a.book.set_input(0, 0, 1, "Ч"));
    ASSERT_TRUE(a.book.set_input(0, 1, 0, "x"));
    ASSERT_TRUE(a.book.set_input(0, 1, 1, "2"));
    // The dialog is opened on the app before the window takes it over, and shows in the first
    // frame.
    ASSERT_FALSE(a.open_subtotals());
    Window w(std::move(a), 1200, 800);
    w.frame();
    EXPECT_TRUE(node_named(w, "Промежуточный итог — A1:B2"));
    // There are no total rows to remove, yet the dialog closes and reports as usual.
    ASSERT_TRUE(click_and_settle(w, "Убрать все"));
    EXPECT_FALSE(w.app.subtotals_dialog);
    EXPECT_EQ(w.app.notice->text, "Промежуточные итоги убраны");
    // The cells were set on the book itself, which adds no undo step, so the one step here is the
    // removal.
    EXPECT_EQ(w.app.undo.size(), 1u);
}

TEST(SubtotalsDialog, OkCountsTheGroups) {
    App a = blank_app();
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "К"));
    ASSERT_TRUE(a.book.set_input(0, 0, 1, "Ч"));
    ASSERT_TRUE(a.book.set_input(0, 1, 0, "x"));
    ASSERT_TRUE(a.book.set_input(0, 1, 1, "2"));
    ASSERT_TRUE(a.book.set_input(0, 2, 0, "y"));
    ASSERT_TRUE(a.book.set_input(0, 2, 1, "3"));
    ASSERT_FALSE(a.open_subtotals());
    Window w(std::move(a), 1200, 800);
    w.frame();
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.subtotals_dialog);
    // Enter acts as OK. The keys x and y are one run each, giving two groups; the grand total row
    // is not included.
    EXPECT_EQ(w.app.notice->text, "Групп с итогами: 2");
}

// 15 columns headed "З1" to "З15" but the fourth left empty, one data row of numbers.
App wide_table() {
    App a = blank_app();
    for (std::uint32_t c = 0; c < 15; ++c) {
        // Index 3 is column D. Its header stays empty so that the dialog has to fall back on the
        // column letters.
        if (c != 3) EXPECT_TRUE(a.book.set_input(0, 0, c, "З" + std::to_string(c + 1)));
        EXPECT_TRUE(a.book.set_input(0, 1, c, std::to_string(c)));
    }
    EXPECT_FALSE(a.open_subtotals());
    return a;
}

TEST(SubtotalsDialog, TwelveColumnsListedAndAnEmptyHeaderByItsLetters) {
    Window w(wide_table(), 1200, 800);
    w.frame();
    int listed_12 = 0, listed_13 = 0, by_letters = 0;
    for (const auto& n : w.ia.access_nodes()) {
        // The comparison adds 1 for each node of that name, so a name shown in both lists counts
        // 2.
        listed_12 += n.name == "З12";
        listed_13 += n.name == "З13";
        by_letters += n.name == "D";
    }
    // Once in the key column's list and once in the totals' list.
    EXPECT_EQ(listed_12, 2);
    // The thirteenth column exists in the table but lies outside the twelve visible rows of either
    // list.
    EXPECT_EQ(listed_13, 0);
    EXPECT_EQ(by_letters, 2);
}

TEST(SubtotalsDialog, EachColumnListScrollsByItselfToTheLastColumn) {
    Window w(wide_table(), 1200, 800);
    w.frame();
    // The key column's list is drawn first, the totals' list last.
    const auto first_of = [&](std::string_view name, bool last) {
        // With last set, each match replaces the one before and the final one remains; otherwise
        // the first match is kept. The node is returned as a copy, so its rectangle can still be
        // used after further frames.
        std::optional<tavrinel_ui::ui::AccessNode> found;
        for (const auto& n : w.ia.access_nodes())
            if (n.name == name && (last || !found)) found = n;
        return found;
    };
    const auto totals = first_of("З1", true);
    ASSERT_TRUE(totals);
    w.move(totals->rect.x + 5, totals->rect.y + 5);
    // Four turns where three are possible: 15 - 12 = 3 is the furthest position. key_first has to
    // stay 0, as the pointer is over the other list.
    for (int step = 0; step < 4; ++step) {
        w.wheel(1);
        w.frame();
    }
    // Fifteen columns, twelve shown: the totals' list stops at the fourth.
    EXPECT_EQ(w.app.subtotals_dialog->totals_first, 3u);
    EXPECT_EQ(w.app.subtotals_dialog->key_first, 0u);
    const auto o = first_of("З15", true);
    ASSERT_TRUE(o);
    // Only the change of the flag is tested, so the test does not depend on which columns the
    // dialog marks when it opens.
    const bool before = w.app.subtotals_dialog->checks[14];
    w.click(o->rect.x + o->rect.w / 2, o->rect.y + o->rect.h / 2);
    w.frame();
    EXPECT_NE(w.app.subtotals_dialog->checks[14], before);
    // The key column's list still starts at its first column.
    const auto key = first_of("З1", false);
    ASSERT_TRUE(key);
    // The totals' list now starts at the fourth column, so the only З1 left is in the key list,
    // which lies to the left.
    EXPECT_LT(key->rect.x, o->rect.x);
}

TEST(SubtotalsDialog, ATotalsRowClickedTwiceKeepsItsFlag) {
    Window w(wide_table(), 1200, 800);
    w.frame();
    const std::vector<bool> before = w.app.subtotals_dialog->checks;
    // The last node of a name is the totals' list, drawn after the key column's row.
    std::optional<tavrinel_ui::ui::AccessNode> totals;
    for (const auto& n : w.ia.access_nodes())
        if (n.name == "З2") totals = n;
    ASSERT_TRUE(totals);
    // One click flips the flag and the second flips it back. The same rectangle serves for both,
    // so the row must not move in between.
    for (int i = 0; i < 2; ++i) {
        w.click(totals->rect.x + totals->rect.w / 2, totals->rect.y + totals->rect.h / 2);
        w.frame();
        w.frame();
    }
    ASSERT_TRUE(w.app.subtotals_dialog);
    EXPECT_EQ(w.app.subtotals_dialog->checks, before);
    // The same name also stands in the key column's list; an unchanged key shows that the clicks
    // did not land there.
    EXPECT_EQ(w.app.subtotals_dialog->key, 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL

// The subtotals and consolidate dialogs as a person clicks them.
#include <gtest/gtest.h>

#include "app/dialog_clicks.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;

TEST(ConsolidateDialog, AddKeepsOneEntryAndRefusesOtherTexts) {
    App a = blank_app();
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "1"));
    a.open_consolidate();
    // The window takes the app over by move; from here on the state is read through w.app, not
    // through a.
    Window w(std::move(a), 1200, 800);
    w.frame();
    ASSERT_TRUE(click_and_settle(w, "Добавить"));
    // The second click offers the same reference again, and the list must still hold it once.
    ASSERT_TRUE(click_and_settle(w, "Добавить"));
    ASSERT_TRUE(w.app.consolidate_dialog);
    EXPECT_EQ(w.app.consolidate_dialog->sources, std::vector<std::string>{w.app.book.sheet_name(0) + "!A1"});
    w.app.consolidate_dialog->reference.text = "лист без диапазона";
    // The caret is a byte position, and Cyrillic letters take two bytes each in UTF-8, so it is
    // set from size() rather than from a count of letters.
    w.app.consolidate_dialog->reference.caret = w.app.consolidate_dialog->reference.text.size();
    ASSERT_TRUE(click_and_settle(w, "Добавить"));
    EXPECT_TRUE(w.app.notice->text.starts_with("Ссылка не распознана: например, Лист2!A1:C5"));
    // A text that is no range adds nothing, and the source accepted earlier stays.
    EXPECT_EQ(w.app.consolidate_dialog->sources.size(), 1u);
    // The destination A1 lies inside the only source: OK is refused and the dialog stays.
    w.key(key::Enter);
    w.frame();
    EXPECT_TRUE(w.app.consolidate_dialog);
    EXPECT_TRUE(w.app.notice->text.starts_with("Ячейка назначения не должна попадать в исходный диапазон"));
}

TEST(SubtotalsDialog, RemoveAllClosesWithItsNotice) {
    App a = blank_app();
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "К"));
    ASSERT_TRUE(a.book.set_input(0, 0, 1, "Ч"));
    ASSERT_TRUE(a.book.set_input(0, 1, 0, "x"));
    ASSERT_TRUE(a.book.set_input(0, 1, 1, "2"));
    // This call returns an error on failure, so false means that the dialog opened.
    ASSERT_FALSE(a.open_subtotals());
    Window w(std::move(a), 1200, 800);
    // The nodes looked up below come from a drawn frame, so one has to run first.
    w.frame();
    EXPECT_TRUE(node_named(w, "Промежуточный итог — A1:B2"));
    ASSERT_TRUE(click_and_settle(w, "Убрать все"));
    EXPECT_FALSE(w.app.subtotals_dialog);
    EXPECT_EQ(w.app.notice->text, "Промежуточные итоги убраны");
    // The cells were written straight to the book, which records no steps, so the one step here
    // belongs to the command, even though the table had no subtotals to remove.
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
    // Enter stands for OK. The first column is the key, and its values "x" and "y" differ, so two
    // groups are counted.
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.subtotals_dialog);
    EXPECT_EQ(w.app.notice->text, "Групп с итогами: 2");
}

// 15 columns headed "З1" to "З15" but the fourth left empty, one data row of numbers.
App wide_table() {
    App a = blank_app();
    for (std::uint32_t c = 0; c < 15; ++c) {
        // The gap at index 3 is D1. The numbers in the names start at 1, so index 11 is "З12" and
        // index 12 is "З13".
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
        // Each comparison adds 0 or 1, which counts the nodes that have exactly this name.
        listed_12 += n.name == "З12";
        listed_13 += n.name == "З13";
        by_letters += n.name == "D";
    }
    // Once in the key column's list and once in the totals' list.
    EXPECT_EQ(listed_12, 2);
    // The thirteenth column must be missing from both lists, not just from one.
    EXPECT_EQ(listed_13, 0);
    EXPECT_EQ(by_letters, 2);
}

TEST(SubtotalsDialog, ATotalsRowClickedTwiceKeepsItsFlag) {
    Window w(wide_table(), 1200, 800);
    w.frame();
    const std::vector<bool> before = w.app.subtotals_dialog->checks;
    // The last node of a name is the totals' list, drawn after the key column's row.
    std::optional<tavrinel_ui::ui::AccessNode> totals;
    // Each match overwrites the one before, so the last node with the name remains.
    for (const auto& n : w.ia.access_nodes())
        if (n.name == "З2") totals = n;
    ASSERT_TRUE(totals);
    for (int i = 0; i < 2; ++i) {
        // Both clicks aim at the middle of the rectangle from the first frame, so the row has to
        // stay in place between them. Two clicks turn the flag over and back.
        w.click(totals->rect.x + totals->rect.w / 2, totals->rect.y + totals->rect.h / 2);
        w.frame();
        w.frame();
    }
    ASSERT_TRUE(w.app.subtotals_dialog);
    EXPECT_EQ(w.app.subtotals_dialog->checks, before);
    // The key must still be the first column; this would show a click that reached the key list's
    // "З2" row instead.
    EXPECT_EQ(w.app.subtotals_dialog->key, 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL

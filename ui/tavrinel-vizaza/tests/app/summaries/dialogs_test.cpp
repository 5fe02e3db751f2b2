// The subtotals and consolidate dialogs as a person clicks them.
#include <gtest/gtest.h>

#include "app/frame_harness.h"

namespace {

using namespace frame_test;

bool click_named(Window& w, std::string_view name) {
    const auto n = node_named(w, name);
    if (!n) return false;
    w.click(n->rect.x + n->rect.w / 2, n->rect.y + n->rect.h / 2);
    w.frame();
    w.frame();
    return true;
}

TEST(ConsolidateDialog, AddKeepsOneEntryAndRefusesOtherTexts) {
    App a = blank_app();
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "1"));
    a.open_consolidate();
    Window w(std::move(a), 1200, 800);
    w.frame();
    ASSERT_TRUE(click_named(w, "Добавить"));
    ASSERT_TRUE(click_named(w, "Добавить"));
    ASSERT_TRUE(w.app.consolidate_dialog);
    EXPECT_EQ(w.app.consolidate_dialog->sources, std::vector<std::string>{w.app.book.sheet_name(0) + "!A1"});
    w.app.consolidate_dialog->reference.text = "лист без диапазона";
    w.app.consolidate_dialog->reference.caret = w.app.consolidate_dialog->reference.text.size();
    ASSERT_TRUE(click_named(w, "Добавить"));
    EXPECT_TRUE(w.app.notice->text.starts_with("Ссылка не распознана: например, Лист2!A1:C5"));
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
    ASSERT_FALSE(a.open_subtotals());
    Window w(std::move(a), 1200, 800);
    w.frame();
    EXPECT_TRUE(node_named(w, "Промежуточный итог — A1:B2"));
    ASSERT_TRUE(click_named(w, "Убрать все"));
    EXPECT_FALSE(w.app.subtotals_dialog);
    EXPECT_EQ(w.app.notice->text, "Промежуточные итоги убраны");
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
    EXPECT_EQ(w.app.notice->text, "Групп с итогами: 2");
}

}  // namespace

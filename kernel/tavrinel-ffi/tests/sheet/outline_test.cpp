// Rows and columns not shown and outline groups over the C interface.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "book_support.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace {

using namespace book_test;

bool hidden(const Book& b, uint8_t is_row, uint32_t index) {
    uint8_t h = 9;
    EXPECT_EQ(tavrinel_book_is_hidden(b, 0, is_row, index, &h), 0) << last();
    return h == 1;
}

TEST(BookOutline, HidingRangesInEitherOrder) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 10, 5, 1), 0) << last();
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 7, 7, 0), 0);
    EXPECT_EQ(b.b->layouts[0].hidden_rows, (std::set<uint32_t>{5, 6, 8, 9, 10}));
    EXPECT_EQ(b.b->workbook.sheets[0].hidden_rows, (std::set<uint32_t>{5, 6, 8, 9, 10}));
    EXPECT_TRUE(hidden(b, 1, 5));
    EXPECT_FALSE(hidden(b, 1, 7));
    EXPECT_FALSE(hidden(b, 0, 5));

    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 0, 16'383, 16'383, 1), 0);
    EXPECT_TRUE(hidden(b, 0, 16'383));
    EXPECT_TRUE(b.b->workbook.sheets[0].hidden_rows.size() == 5);  // columns reach no engine set
    EXPECT_EQ(tavrinel_book_set_hidden(nullptr, 0, 0, 0, 16'384, 1), -3);
    EXPECT_EQ(last(), "ячейка (0, 16384) вне листа / cell out of the sheet");
    EXPECT_EQ(tavrinel_book_set_hidden(nullptr, 0, 1, 1'048'576, 0, 1), -3);
    EXPECT_EQ(last(), "ячейка (1048576, 0) вне листа / cell out of the sheet");
    EXPECT_EQ(tavrinel_book_set_hidden(nullptr, 0, 1, 0, 1'048'575, 1), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 0, 1'048'575, 1), 0);
    EXPECT_EQ(b.b->layouts[0].hidden_rows.size(), 1'048'576u);
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 1'048'575, 0, 0), 0);
    EXPECT_TRUE(b.b->layouts[0].hidden_rows.empty());
}

TEST(BookOutline, IsHiddenChecksInOrder) {
    Book b;
    EXPECT_EQ(tavrinel_book_is_hidden(b, 0, 1, 0, nullptr), -3);
    EXPECT_EQ(last(), "hidden NULL / null hidden");
    uint8_t h = 9;
    EXPECT_EQ(tavrinel_book_is_hidden(nullptr, 0, 1, 2'000'000, &h), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    EXPECT_EQ(tavrinel_book_is_hidden(b, 3, 1, 2'000'000, &h), -3);
    EXPECT_EQ(last(), "нет листа 3 из 1 / sheet out of range");
    EXPECT_EQ(tavrinel_book_is_hidden(b, 0, 1, 2'000'000, &h), -3);
    EXPECT_EQ(last(), "ячейка (2000000, 0) вне листа / cell out of the sheet");
    EXPECT_EQ(tavrinel_book_is_hidden(b, 0, 0, 16'384, &h), -3);
    EXPECT_EQ(last(), "ячейка (0, 16384) вне листа / cell out of the sheet");
    EXPECT_EQ(h, 9);
    EXPECT_EQ(tavrinel_book_is_hidden(b, 0, 0, 16'383, &h), 0);
    EXPECT_EQ(h, 0);
}

TEST(BookOutline, SevenLevelsAndUngrouping) {
    Book b;
    for (int i = 0; i < 7; ++i) ASSERT_EQ(tavrinel_book_set_outline_level(b, 0, 1, 4, 2, 5), 0) << last();
    EXPECT_EQ(tavrinel_book_outline_level(b, 0, 1, 3, nullptr), 7);
    EXPECT_EQ(tavrinel_book_set_outline_level(b, 0, 1, 2, 4, 1), -3);
    EXPECT_EQ(last(), "Больше семи уровней структуры не бывает, как в Excel");
    EXPECT_EQ(tavrinel_book_set_outline_level(b, 0, 1, 1, 5, 1), -3);
    EXPECT_EQ(tavrinel_book_outline_level(b, 0, 1, 1, nullptr), 0);  // nothing changed on the refusal
    EXPECT_EQ(tavrinel_book_outline_level(b, 0, 1, 4, nullptr), 7);
    EXPECT_EQ(tavrinel_book_set_outline_level(b, 0, 1, 2, 4, 0), 0);  // no step: nothing
    EXPECT_EQ(tavrinel_book_outline_max(b, 0, 1), 7);

    Book u;
    ASSERT_EQ(tavrinel_book_set_outline_level(u, 0, 1, 2, 4, 1), 0);
    EXPECT_EQ(tavrinel_book_set_outline_level(u, 0, 1, 5, 10, -1), -3);
    EXPECT_EQ(last(), "Здесь нет группы, которую можно разгруппировать");
    ASSERT_EQ(tavrinel_book_set_outline_level(u, 0, 1, 1, 10, -3), 0) << last();
    EXPECT_TRUE(u.b->layouts[0].row_levels.empty());
    EXPECT_EQ(tavrinel_book_set_outline_level(u, 0, 0, 0, 16'384, 1), -3);
    EXPECT_EQ(last(), "вне листа / out of the sheet");
    EXPECT_EQ(tavrinel_book_set_outline_level(u, 0, 1, 1'048'576, 0, 1), -3);
    ASSERT_EQ(tavrinel_book_set_outline_level(u, 0, 0, 16'383, 16'383, 1), 0);
    EXPECT_EQ(tavrinel_book_outline_max(u, 0, 0), 1);
    EXPECT_EQ(tavrinel_book_outline_max(u, 0, 1), 0);
}

TEST(BookOutline, MaxCollapsedMarksAndSummaries) {
    Book b;
    auto& layout = *b.b->layout_of(0);
    layout.row_levels = {{3, 2}, {4, 5}};
    EXPECT_EQ(tavrinel_book_outline_max(b, 0, 1), 5);
    EXPECT_EQ(tavrinel_book_outline_max(b, 0, 0), 0);
    ASSERT_EQ(tavrinel_book_set_outline_collapsed(b, 0, 1, 4'000'000'000u, 1), 0);
    uint8_t collapsed = 9;
    EXPECT_EQ(tavrinel_book_outline_level(b, 0, 1, 4'000'000'000u, &collapsed), 0);
    EXPECT_EQ(collapsed, 1);
    EXPECT_EQ(tavrinel_book_outline_level(b, 0, 0, 4'000'000'000u, &collapsed), 0);
    EXPECT_EQ(collapsed, 0);
    ASSERT_EQ(tavrinel_book_set_outline_collapsed(b, 0, 1, 4'000'000'000u, 0), 0);
    EXPECT_TRUE(layout.collapsed_rows.empty());

    uint8_t below = 9, right = 9;
    ASSERT_EQ(tavrinel_book_outline_summary(b, 0, &below, &right), 0);
    EXPECT_EQ(below, 1);
    EXPECT_EQ(right, 1);
    ASSERT_EQ(tavrinel_book_set_outline_summary(b, 0, 0, 1), 0);
    ASSERT_EQ(tavrinel_book_outline_summary(b, 0, &below, nullptr), 0);
    ASSERT_EQ(tavrinel_book_outline_summary(b, 0, nullptr, &right), 0);
    EXPECT_EQ(below, 0);
    EXPECT_EQ(right, 1);
    EXPECT_TRUE(layout.summary_above);
    EXPECT_FALSE(layout.summary_left);
    EXPECT_EQ(tavrinel_book_outline_summary(nullptr, 0, &below, &right), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    EXPECT_EQ(tavrinel_book_outline_summary(b, 1, &below, &right), -3);
    EXPECT_EQ(tavrinel_book_outline_level(nullptr, 0, 1, 3, &collapsed), 0);
    EXPECT_EQ(tavrinel_book_outline_max(b, 5, 1), 0);
}

TEST(BookOutline, ProtectionAsTheGuardTableSays) {
    Book b;
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0x10), 0) << last();  // formatRows allowed
    EXPECT_EQ(tavrinel_book_set_hidden(b, 0, 1, 1, 2, 1), 0) << last();
    EXPECT_NE(tavrinel_book_set_hidden(b, 0, 0, 1, 2, 1), 0);
    EXPECT_NE(tavrinel_book_set_outline_level(b, 0, 1, 1, 2, 1), 0);
    EXPECT_EQ(tavrinel_book_set_outline_collapsed(b, 0, 1, 1, 1), 0);
    EXPECT_EQ(tavrinel_book_set_outline_summary(b, 0, 1, 0), 0);
    EXPECT_FALSE(hidden(b, 0, 1));
    EXPECT_TRUE(b.b->layouts[0].row_levels.empty());
}

TEST(BookOutline, HiddenRowsChangeSubtotalAndAggregateAtOnce) {
    Book b;
    const char* column[] = {"1", "2", "3", "4"};
    for (uint32_t r = 0; r < 4; ++r) ASSERT_EQ(tavrinel_book_set_input(b, 0, r, 0, column[r]), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 2, "=SUBTOTAL(103,A1:A4)"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 2, "=AGGREGATE(9,5,A1:A4)"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 2, 2, "=SUBTOTAL(9,A1:A4)"), 0);
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 1, 2, 1), 0);
    EXPECT_EQ(text(b, 0, 0, 2), "2");
    EXPECT_EQ(text(b, 0, 1, 2), "5");
    EXPECT_EQ(text(b, 0, 2, 2), "10");
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 2, 2, 0), 0);
    EXPECT_EQ(text(b, 0, 0, 2), "3");
    EXPECT_EQ(text(b, 0, 1, 2), "8");
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 0, 0, 0, 1), 0);  // a column changes none of them
    EXPECT_EQ(text(b, 0, 0, 2), "3");
}

}  // namespace

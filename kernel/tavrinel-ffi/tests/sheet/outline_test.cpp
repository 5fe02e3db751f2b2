// Rows and columns not shown and outline groups over the C interface.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "book_support.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// Drives hidden rows and columns, and outline groups, through the C calls, then checks the result
// both through the matching getters and directly in the book's layout and engine state. Hidden
// rows live in two sets, one in the layout and one in the workbook the formulas run on, and
// several tests compare both after a change. Calls take zero-based indexes and an is_row flag that
// picks rows or columns. Refusals are checked by return code, then by the message from last(),
// which has to be read before another call fails.
bool hidden(const Book& b, uint8_t is_row, uint32_t index) {
    // 9 is neither answer, so a call that succeeds without writing the flag reads as false here,
    // not as a chance true.
    uint8_t h = 9;
    EXPECT_EQ(tavrinel_book_is_hidden(b, 0, is_row, index, &h), 0) << last();
    return h == 1;
}

TEST(BookOutline, HidingRangesInEitherOrder) {
    Book b;
    // The ends come reversed on purpose: 10 and 5 hide rows 5 to 10, and showing row 7 again
    // leaves 5, 6, 8, 9 and 10.
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 10, 5, 1), 0) << last();
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 7, 7, 0), 0);
    EXPECT_EQ(b.b->layouts[0].hidden_rows, (std::set<uint32_t>{5, 6, 8, 9, 10}));
    EXPECT_EQ(b.b->workbook.sheets[0].hidden_rows, (std::set<uint32_t>{5, 6, 8, 9, 10}));
    EXPECT_TRUE(hidden(b, 1, 5));
    EXPECT_FALSE(hidden(b, 1, 7));
    EXPECT_FALSE(hidden(b, 0, 5));

    // 16'383 is the last column, counted from zero, so it is accepted while 16'384 is refused just
    // below.
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 0, 16'383, 16'383, 1), 0);
    EXPECT_TRUE(hidden(b, 0, 16'383));
    EXPECT_TRUE(b.b->workbook.sheets[0].hidden_rows.size() == 5);  // columns reach no engine set
    // The null book is passed together with a bad index to fix the order of checks: the range is
    // judged first, so the message names the cell. Only with a valid range, two calls further on,
    // does the null book get reported.
    EXPECT_EQ(tavrinel_book_set_hidden(nullptr, 0, 0, 0, 16'384, 1), -3);
    EXPECT_EQ(last(), "ячейка (0, 16384) вне листа / cell out of the sheet");
    EXPECT_EQ(tavrinel_book_set_hidden(nullptr, 0, 1, 1'048'576, 0, 1), -3);
    EXPECT_EQ(last(), "ячейка (1048576, 0) вне листа / cell out of the sheet");
    EXPECT_EQ(tavrinel_book_set_hidden(nullptr, 0, 1, 0, 1'048'575, 1), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    // The set holds one entry per hidden row, so hiding the whole sheet gives 1'048'576 entries;
    // showing the same range with its ends swapped must empty it.
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 0, 1'048'575, 1), 0);
    EXPECT_EQ(b.b->layouts[0].hidden_rows.size(), 1'048'576u);
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 1'048'575, 0, 0), 0);
    EXPECT_TRUE(b.b->layouts[0].hidden_rows.empty());
}

// Pins which complaint wins when several arguments are bad. Index 2'000'000 is wrong in three
// calls, yet it is reported only once the book and the sheet are good: book, then sheet, then
// index.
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
    // The refused calls above must leave the output alone, so h still holds its starting 9.
    EXPECT_EQ(h, 9);
    EXPECT_EQ(tavrinel_book_is_hidden(b, 0, 0, 16'383, &h), 0);
    EXPECT_EQ(h, 0);
}

// Levels run from 0 to 7 per row or column, and the step argument moves each line of the range by
// one level at a time.
TEST(BookOutline, SevenLevelsAndUngrouping) {
    Book b;
    // Only the sign of the step counts. Seven calls with 5 on rows 2 to 4 end at level 7; if 5
    // meant five levels, the second call would already pass the limit.
    for (int i = 0; i < 7; ++i) ASSERT_EQ(tavrinel_book_set_outline_level(b, 0, 1, 4, 2, 5), 0) << last();
    EXPECT_EQ(tavrinel_book_outline_level(b, 0, 1, 3, nullptr), 7);
    EXPECT_EQ(tavrinel_book_set_outline_level(b, 0, 1, 2, 4, 1), -3);
    EXPECT_EQ(last(), "Больше семи уровней структуры не бывает, как в Excel");
    // Rows 1 and 5 have room for another level but rows 2 to 4 do not. The range is refused as a
    // whole, so row 1 stays at 0.
    EXPECT_EQ(tavrinel_book_set_outline_level(b, 0, 1, 1, 5, 1), -3);
    EXPECT_EQ(tavrinel_book_outline_level(b, 0, 1, 1, nullptr), 0);  // nothing changed on the refusal
    EXPECT_EQ(tavrinel_book_outline_level(b, 0, 1, 4, nullptr), 7);
    EXPECT_EQ(tavrinel_book_set_outline_level(b, 0, 1, 2, 4, 0), 0);  // no step: nothing
    EXPECT_EQ(tavrinel_book_outline_max(b, 0, 1), 7);

    Book u;
    ASSERT_EQ(tavrinel_book_set_outline_level(u, 0, 1, 2, 4, 1), 0);
    // Rows 5 to 10 hold no group, which is an error. The next range, 1 to 10, covers the grouped
    // rows 2 to 4, and that is enough: rows without a level are passed over, and -3 again takes
    // off one level.
    EXPECT_EQ(tavrinel_book_set_outline_level(u, 0, 1, 5, 10, -1), -3);
    EXPECT_EQ(last(), "Здесь нет группы, которую можно разгруппировать");
    ASSERT_EQ(tavrinel_book_set_outline_level(u, 0, 1, 1, 10, -3), 0) << last();
    // A row back at level 0 is dropped from the map, not kept with a zero.
    EXPECT_TRUE(u.b->layouts[0].row_levels.empty());
    EXPECT_EQ(tavrinel_book_set_outline_level(u, 0, 0, 0, 16'384, 1), -3);
    EXPECT_EQ(last(), "вне листа / out of the sheet");
    EXPECT_EQ(tavrinel_book_set_outline_level(u, 0, 1, 1'048'576, 0, 1), -3);
    ASSERT_EQ(tavrinel_book_set_outline_level(u, 0, 0, 16'383, 16'383, 1), 0);
    // Column 16'383 was just grouped, so the column maximum is 1 while the row maximum stays 0:
    // the two axes are counted apart.
    EXPECT_EQ(tavrinel_book_outline_max(u, 0, 0), 1);
    EXPECT_EQ(tavrinel_book_outline_max(u, 0, 1), 0);
}

TEST(BookOutline, MaxCollapsedMarksAndSummaries) {
    Book b;
    auto& layout = *b.b->layout_of(0);
    // The map goes from row to level, so the maximum is 5 from row 4, not the row number or the
    // count.
    layout.row_levels = {{3, 2}, {4, 5}};
    EXPECT_EQ(tavrinel_book_outline_max(b, 0, 1), 5);
    EXPECT_EQ(tavrinel_book_outline_max(b, 0, 0), 0);
    // Collapsed marks have no bounds check: an index far past the last row is stored and read
    // back. The same index asked for as a column is unmarked, since each axis has its own marks.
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
    // The interface speaks of below and right, while the layout stores the opposite, above and
    // left. Passing 0 and 1 therefore sets summary_above and leaves summary_left false.
    ASSERT_EQ(tavrinel_book_set_outline_summary(b, 0, 0, 1), 0);
    // Either output pointer may be null, so a caller can ask for one side alone.
    ASSERT_EQ(tavrinel_book_outline_summary(b, 0, &below, nullptr), 0);
    ASSERT_EQ(tavrinel_book_outline_summary(b, 0, nullptr, &right), 0);
    EXPECT_EQ(below, 0);
    EXPECT_EQ(right, 1);
    EXPECT_TRUE(layout.summary_above);
    EXPECT_FALSE(layout.summary_left);
    EXPECT_EQ(tavrinel_book_outline_summary(nullptr, 0, &below, &right), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    EXPECT_EQ(tavrinel_book_outline_summary(b, 1, &below, &right), -3);
    // The level and maximum getters answer 0 for a null book or a missing sheet, where the summary
    // getter returns -3. A caller can't tell such a 0 from a line without a group.
    EXPECT_EQ(tavrinel_book_outline_level(nullptr, 0, 1, 3, &collapsed), 0);
    EXPECT_EQ(tavrinel_book_outline_max(b, 5, 1), 0);
}

// Under protection each call has its own rule. The right to format rows lets rows be hidden but
// neither columns be hidden nor rows be grouped, while collapsed marks and the summary side stay
// open.
TEST(BookOutline, ProtectionAsTheGuardTableSays) {
    Book b;
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0x10), 0) << last();  // formatRows allowed
    EXPECT_EQ(tavrinel_book_set_hidden(b, 0, 1, 1, 2, 1), 0) << last();
    EXPECT_NE(tavrinel_book_set_hidden(b, 0, 0, 1, 2, 1), 0);
    EXPECT_NE(tavrinel_book_set_outline_level(b, 0, 1, 1, 2, 1), 0);
    EXPECT_EQ(tavrinel_book_set_outline_collapsed(b, 0, 1, 1, 1), 0);
    EXPECT_EQ(tavrinel_book_set_outline_summary(b, 0, 1, 0), 0);
    // The refused calls must also leave no trace: column 1 is still shown and no row got a level.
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
    // Hides the rows holding 2 and 3. Code 103 counts what is left, 1 and 4, giving 2; AGGREGATE
    // with option 5 sums them to 5; code 9 still includes rows hidden by hand and stays at 10.
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 1, 2, 1), 0);
    EXPECT_EQ(text(b, 0, 0, 2), "2");
    EXPECT_EQ(text(b, 0, 1, 2), "5");
    EXPECT_EQ(text(b, 0, 2, 2), "10");
    // Row 2 with its 3 comes back, so the count is 3 and the sum 1 + 3 + 4 = 8, with no separate
    // recalculation call.
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 2, 2, 0), 0);
    EXPECT_EQ(text(b, 0, 0, 2), "3");
    EXPECT_EQ(text(b, 0, 1, 2), "8");
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 0, 0, 0, 1), 0);  // a column changes none of them
    EXPECT_EQ(text(b, 0, 0, 2), "3");
}

TEST(BookOutline, HiddenLinesOfARange) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 3, 5, 1), 0);
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 1'048'575, 1'048'575, 1), 0);
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 0, 2, 2, 1), 0);
    struct Case {
        uint8_t is_row;
        uint32_t first, last;
        std::vector<uint32_t> want;
    } cases[] = {
        {1, 0, 1'048'575, {3, 4, 5, 1'048'575}},
        {1, 4, 1'048'574, {4, 5}},
        {1, 1'048'574, 4, {4, 5}},  // ends in either order
        {1, 6, 100, {}},
        {0, 0, 16'383, {2}},
    };
    for (const auto& c : cases) {
        uint64_t count = 99;
        // The usual two-step call: a null buffer with capacity 0 only asks for the count, and the
        // second call fills a buffer of that size.
        ASSERT_EQ(tavrinel_book_hidden_lines(b, 0, c.is_row, c.first, c.last, nullptr, 0, &count), 0) << last();
        EXPECT_EQ(count, c.want.size()) << c.first;
        // One spare slot keeps data() a real pointer even when the count is 0; it is dropped
        // before the comparison.
        std::vector<uint32_t> got(count + 1, 7);
        ASSERT_EQ(tavrinel_book_hidden_lines(b, 0, c.is_row, c.first, c.last, got.data(), count, &count), 0);
        got.pop_back();
        EXPECT_EQ(got, c.want) << c.first;
    }
    uint32_t one = 7;
    uint64_t count = 0;
    // Rows 3, 4 and 5 are hidden but there is room for one: the first is written and the count
    // still says 3, so a caller can see that the list was cut short.
    ASSERT_EQ(tavrinel_book_hidden_lines(b, 0, 1, 0, 10, &one, 1, &count), 0);
    EXPECT_EQ(one, 3u);
    EXPECT_EQ(count, 3u) << "the count whatever the capacity";
    EXPECT_EQ(tavrinel_book_hidden_lines(b, 0, 1, 0, 10, nullptr, 1, &count), -3);
    EXPECT_EQ(last(), "указатель NULL / null pointer");
    EXPECT_EQ(tavrinel_book_hidden_lines(b, 0, 0, 0, 16'384, &one, 1, &count), -3);
    EXPECT_EQ(last(), "ячейка (0, 16384) вне листа / cell out of the sheet");
    EXPECT_EQ(tavrinel_book_hidden_lines(b, 2, 1, 0, 1, &one, 1, &count), -3);
    EXPECT_EQ(last(), "нет листа 2 из 1 / sheet out of range");
}

// The rows the list call leaves hidden and filtered, and what SUBTOTAL then
// shows, are those of the range call and one call per row.
TEST(BookOutline, HiddenRowListIsTheRangeThenEachRow) {
    struct Case {
        const char* shows;
        std::vector<uint32_t> before;  // hidden before the call
        uint32_t first, last;
        std::vector<uint32_t> rows;
    } cases[] = {
        {"rows of the filter and past it", {}, 1, 12, {12, 2, 5, 6}},
        {"hidden rows outside the range stay", {1, 11, 12}, 3, 8, {4}},
        {"an empty list shows the range", {2, 3, 9}, 2, 9, {}},
        {"a row listed twice", {}, 1, 10, {3, 3}},
    };
    // Rows 1 to 10 get r % 3, which puts 0, the value missing from the keep list, in rows 3, 6 and
    // 9. Row 0 is the filter's heading row. The two formulas differ in whether rows hidden by hand
    // count.
    const auto fill = [](Book& b) {
        for (uint32_t r = 1; r <= 10; ++r)
            ASSERT_EQ(tavrinel_book_set_input(b, 0, r, 0, std::to_string(r % 3).c_str()), 0);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 2, "=SUBTOTAL(109,A2:A11)"), 0);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 2, "=SUBTOTAL(9,A2:A11)"), 0);
        ASSERT_EQ(tavrinel_book_set_autofilter(b, 0, 1, 0, 0, 10, 0), 0);
        const char* keep[] = {"1", "2"};
        ASSERT_EQ(tavrinel_book_set_filter_values(b, 0, 0, keep, 2), 0);
    };
    for (const auto& c : cases) {
        Book one, each;
        fill(one);
        fill(each);
        for (uint32_t r : c.before) {
            ASSERT_EQ(tavrinel_book_set_hidden(one, 0, 1, r, r, 1), 0);
            ASSERT_EQ(tavrinel_book_set_hidden(each, 0, 1, r, r, 1), 0);
        }
        // For the empty case data() may be null, so a count of 0 must be accepted without looking
        // at the pointer.
        ASSERT_EQ(tavrinel_book_set_hidden_rows(one, 0, c.first, c.last, c.rows.data(), c.rows.size()), 0) << last();
        // The whole range is shown first and the listed rows hidden after; the other way round
        // would show them again. Rows outside the range, such as 1, 11 and 12 in the second case,
        // keep their state.
        ASSERT_EQ(tavrinel_book_set_hidden(each, 0, 1, c.first, c.last, 0), 0);
        for (uint32_t r : c.rows) ASSERT_EQ(tavrinel_book_set_hidden(each, 0, 1, r, r, 1), 0);
        EXPECT_EQ(one.b->layouts[0].hidden_rows, each.b->layouts[0].hidden_rows) << c.shows;
        EXPECT_EQ(one.b->workbook.sheets[0].hidden_rows, each.b->workbook.sheets[0].hidden_rows) << c.shows;
        EXPECT_EQ(one.b->workbook.sheets[0].filtered_rows, each.b->workbook.sheets[0].filtered_rows) << c.shows;
        EXPECT_EQ(text(one, 0, 0, 2), text(each, 0, 0, 2)) << c.shows;
        EXPECT_EQ(text(one, 0, 1, 2), text(each, 0, 1, 2)) << c.shows;
    }
}

TEST(BookOutline, HiddenRowListRefusals) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 7, 7, 1), 0);
    // Row 4 lies inside 3 to 8 and row 9 outside. The good row comes first, so a call that hid
    // rows while still checking would leave row 4 hidden.
    const uint32_t outside[] = {4, 9};
    // Each case breaks one rule only. Swapped ends give the same message, with the range put in
    // order.
    struct Case {
        TavrinelBook* book;
        uint32_t first, last;
        const uint32_t* rows;
        uint64_t count;
        const char* message;
    } cases[] = {
        {b, 3, 8, outside, 2, "строка 9 вне 3–8 / row outside the range"},
        {b, 8, 3, outside, 2, "строка 9 вне 3–8 / row outside the range"},
        {b, 0, 1'048'576, outside, 1, "ячейка (1048576, 0) вне листа / cell out of the sheet"},
        {b, 0, 10, nullptr, 1, "указатель NULL / null pointer"},
        {nullptr, 0, 10, outside, 1, "книга NULL / null book"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tavrinel_book_set_hidden_rows(c.book, 0, c.first, c.last, c.rows, c.count), -3) << c.message;
        EXPECT_EQ(last(), c.message);
    }
    EXPECT_EQ(b.b->layouts[0].hidden_rows, (std::set<uint32_t>{7})) << "a refused list changes nothing";
    // With no rights granted the list call is refused too. Its range covers row 7, which would
    // have been shown, and its list has row 4, which would have been hidden.
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0), 0);
    EXPECT_NE(tavrinel_book_set_hidden_rows(b, 0, 0, 10, outside, 1), 0);
    EXPECT_EQ(b.b->layouts[0].hidden_rows, (std::set<uint32_t>{7}));
}

}  // namespace TAVRINEL_FILE_LOCAL

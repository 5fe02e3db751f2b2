// Hidden lines, find, merges and automatic row heights through the adapter.
#include "book_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// Starts at -1, which no expected pack of bits from 0 to 7 can equal, so a find that never came
// through watch_find shows up as a mismatch.
int last_find_options = -1;
// Records the options and then runs the real find, so the adapter still gets a true answer while
// the test sees what was passed.
int watch_find(const TavrinelBook* book, uint32_t sheet, const char* text, int32_t options, uint32_t row, uint32_t col,
               uint8_t* found, int32_t* r, int32_t* c) noexcept {
    last_find_options = options;
    return tavrinel_book_find(book, sheet, text, options, row, col, found, r, c);
}

TEST(BookFind, OptionsPackIntoThreeBits) {
    struct Case {
        FindOptions options;
        // The middle flag alone gives 2 and the outer two together give 5, so all three give 7.
        // Neighbouring cases differ, so a value left over from the case before would not pass.
        int bits;
    } cases[] = {
        {{false, false, false}, 0}, {{true, false, true}, 5}, {{false, true, false}, 2}, {{true, true, true}, 7}};
    KernelGuard guard;
    kernel().find = &watch_find;
    Book b = fresh();
    for (const auto& c : cases) {
        b.find(0, "x", c.options, 0, 0);
        EXPECT_EQ(last_find_options, c.bits);
    }
}

TEST(BookFind, MatchesWrapAndRefusals) {
    Book b = fresh();
    ASSERT_TRUE(b.set_input(0, 2, 1, "Итог"));
    ASSERT_TRUE(b.set_input(0, 5, 0, "итоговый"));
    using Cell = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
    // 0xFFFFF and 0x3FFF are 1048575 and 16383, the last row and column of the grid. The search
    // goes on after the start cell, so from here it wraps and reports the first match of the
    // sheet.
    EXPECT_EQ(b.find(0, "итог", {}, 0xFFFFF, 0x3FFF), (Cell{{2, 1}}));
    // The start cell is itself a match but is passed over, so repeating a find from its last
    // result moves forward.
    EXPECT_EQ(b.find(0, "итог", {}, 2, 1), (Cell{{5, 0}}));
    EXPECT_EQ(b.find(0, "итог", {}, 5, 0), (Cell{{2, 1}})) << "wraps to the top";
    // The first flag asks for the same case, which rules out the capital letter at (2, 1).
    EXPECT_EQ(b.find(0, "итог", {true, false, false}, 0xFFFFF, 0x3FFF), (Cell{{5, 0}}));
    // The second flag asks for the whole cell text, which rules out the longer word at (5, 0).
    EXPECT_EQ(b.find(0, "итог", {false, true, false}, 0xFFFFF, 0x3FFF), (Cell{{2, 1}}));
    EXPECT_EQ(b.find(0, "нет", {}, 0, 0), Cell{});
    // The explicit length keeps the NUL in the string: two UTF-8 bytes of the first letter, then
    // the NUL. A text cut at the NUL would have matched a cell.
    EXPECT_EQ(b.find(0, std::string("и\0т", 3), {}, 0, 0), Cell{}) << "a NUL finds nothing";
    EXPECT_EQ(b.find(0, "", {}, 0, 0), Cell{}) << "the kernel refuses an empty text";
}

TEST(BookLines, HiddenRowsAndColumns) {
    Book b = fresh();
    const std::uint64_t g = b.generation();
    // Both ends are included and count from zero. Hiding three rows is one change, so the
    // generation moves by one and not by three.
    ASSERT_TRUE(b.set_hidden(0, true, 3, 5, true));
    EXPECT_EQ(b.generation(), g + 1);
    ASSERT_TRUE(b.set_hidden(0, false, 1, 1, true));
    std::uint8_t hidden = 0;
    // The kernel call takes 1 for rows and 0 for columns, where the adapter takes true and false.
    ASSERT_EQ(tavrinel_book_is_hidden(b.handle(), 0, 1, 4, &hidden), 0);
    EXPECT_EQ(hidden, 1);
    ASSERT_EQ(tavrinel_book_is_hidden(b.handle(), 0, 0, 1, &hidden), 0);
    EXPECT_EQ(hidden, 1);
    ASSERT_TRUE(b.set_hidden(0, true, 3, 5, false));
    ASSERT_EQ(tavrinel_book_is_hidden(b.handle(), 0, 1, 4, &hidden), 0);
    EXPECT_EQ(hidden, 0);
    EXPECT_FALSE(b.set_hidden(9, true, 0, 0, true));
}

TEST(BookMerges, ListedAsRanges) {
    Book b = fresh();
    ASSERT_EQ(tavrinel_book_merge(b.handle(), 0, 1, 1, 2, 3), 0);
    ASSERT_EQ(tavrinel_book_merge(b.handle(), 0, 10, 0, 10, 4), 0);
    const auto merges = b.merges(0);
    ASSERT_EQ(merges.size(), 2u);
    // The merge call and Range use the same order: first row, first column, last row, last column,
    // with both ends included.
    EXPECT_EQ(merges[0], (tavrinel_vizaza::grid::Range{1, 1, 2, 3}));
    EXPECT_EQ(merges[1], (tavrinel_vizaza::grid::Range{10, 0, 10, 4}));
    EXPECT_TRUE(b.merges(7).empty());
}

int counted_heights(const TavrinelBook* book, uint32_t sheet, uint32_t first, uint32_t last, double* heights,
                    uint8_t* custom) noexcept {
    ++counts()["auto_row_heights"];
    return tavrinel_book_auto_row_heights(book, sheet, first, last, heights, custom);
}

TEST(BookRowHeights, OnePairPerRowAndNoCallWhenReversed) {
    KernelGuard guard;
    kernel().auto_row_heights = &counted_heights;
    // The tally is shared state that outlives a call, so it is emptied before exact numbers are
    // expected of it.
    counts().clear();
    Book b = fresh();
    // Rows 5 to 4 hold nothing, so the adapter must answer by itself and the tally stays at 0.
    EXPECT_TRUE(b.auto_row_heights(0, 5, 4).empty());
    EXPECT_EQ(counts()["auto_row_heights"], 0);
    const auto heights = b.auto_row_heights(0, 0, 2);
    EXPECT_EQ(counts()["auto_row_heights"], 1);
    // Without loaded fonts the kernel refuses, and the list is empty.
    if (!heights.empty()) {
        ASSERT_EQ(heights.size(), 3u);
        for (const auto& [h, flag] : heights) EXPECT_GE(h, 0);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

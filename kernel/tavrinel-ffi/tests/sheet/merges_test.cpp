// Merged ranges, comments and hyperlinks through the C interface.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "book_checker.h"
#include "book_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
using Range = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>;

// Collects the merges of sheet 0 in index order and leaves them unsorted, so an expected list in a
// test also fixes the order in which the book keeps them. Each tuple is top row, left column,
// bottom row, right column, counted from zero.
std::vector<Range> merges(const TavrinelBook* b) {
    std::vector<Range> out;
    for (int i = 0; i < tavrinel_book_merge_count(b, 0); ++i) {
        uint32_t r1, c1, r2, c2;
        EXPECT_EQ(tavrinel_book_merge_at(b, 0, uint32_t(i), &r1, &c1, &r2, &c2), 0) << last();
        out.emplace_back(r1, c1, r2, c2);
    }
    return out;
}

// `which` picks the part of the comment: 0 is its text, 1 its author.
std::string comment(const TavrinelBook* b, uint32_t row, uint32_t col, int32_t which) {
    return read_text(
        [&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_comment(b, 0, row, col, which, d, c, l); });
}

// `which` picks the field: 0 the target, 1 the location, 3 the display text. A cell that no link
// covers reads as an empty string, so a removed link and an absent field look the same here.
std::string link(const TavrinelBook* b, uint32_t row, uint32_t col, uint32_t which) {
    return read_text(
        [&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_hyperlink(b, 0, row, col, which, d, c, l); });
}

TEST(BookMerges, MergingKeepsTheTopLeftContent) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "1"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 1, "2"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 0, "3"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 1, "=A1+10"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 5, 5, "=SUM(A1:B2)"), 0);
    ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, 1, 1, 1, 1, nullptr), 0);
    // A1:B2 holds 1, 2, 3 and =A1+10, which is 11, so the sum is 17 before the merge.
    EXPECT_EQ(text(b, 0, 5, 5), "17");
    ASSERT_EQ(tavrinel_book_merge(b, 0, 1, 1, 0, 0), 0) << last();  // corners reversed
    EXPECT_EQ(merges(b), (std::vector<Range>{{0, 0, 1, 1}}));
    EXPECT_EQ(text(b, 0, 0, 0), "1");
    EXPECT_EQ(input(b, 0, 1, 1), "");
    // The three cells under the merge are emptied, the formula in B2 among them, and the sum
    // outside the merge follows: A1 alone is left, giving 1.
    EXPECT_EQ(text(b, 0, 5, 5), "1");
    EXPECT_EQ(faults_of(*b.b), "");
}

TEST(BookMerges, TouchingMergesAreDropped) {
    Book b;
    ASSERT_EQ(tavrinel_book_merge(b, 0, 0, 0, 1, 1), 0);  // A1:B2
    ASSERT_EQ(tavrinel_book_merge(b, 0, 3, 3, 4, 4), 0);  // D4:E5
    ASSERT_EQ(tavrinel_book_merge(b, 0, 2, 2, 3, 2), 0);  // C3:C4
    ASSERT_EQ(tavrinel_book_merge(b, 0, 1, 1, 2, 2), 0);  // B2:C3
    // B2:C3 shares the cell B2 with the first merge and C3 with the third, so both go. D4:E5
    // starts one row and one column past C3, shares no cell and stays; the new merge is listed
    // after it.
    EXPECT_EQ(merges(b), (std::vector<Range>{{3, 3, 4, 4}, {1, 1, 2, 2}}));
}

TEST(BookMerges, RefusalsAndReaders) {
    Book b;
    // A1:B1 is the witness: each refusal below must leave exactly this merge in place.
    ASSERT_EQ(tavrinel_book_merge(b, 0, 0, 0, 0, 1), 0);
    struct Case {
        uint32_t sheet, r1, c1, r2, c2;
        const char* message;
    };
    // The grid has 1,048,576 rows and 16,384 columns, so those numbers are the first indexes
    // outside it. In the third case the message joins the row of one corner to the column of the
    // other: corners are put in order before the bounds are checked, and the bottom right one is
    // named.
    const Case cases[] = {
        {0, 2, 2, 2, 2, "одна ячейка — нечего объединять / a single cell"},
        {0, 0, 0, 1'048'576, 0, "ячейка (1048576, 0) вне листа / cell out of the sheet"},
        {0, 4'294'967'295u, 0, 0, 16'384, "ячейка (4294967295, 16384) вне листа / cell out of the sheet"},
        {3, 0, 0, 1, 1, "нет листа 3 из 1 / sheet out of range"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tavrinel_book_merge(b, c.sheet, c.r1, c.c1, c.r2, c.c2), -3);
        EXPECT_EQ(last(), c.message);
        EXPECT_EQ(merges(b), (std::vector<Range>{{0, 0, 0, 1}}));
    }
    uint32_t r1, c1, r2, c2;
    EXPECT_EQ(tavrinel_book_merge_at(b, 0, 1, &r1, &c1, &r2, &c2), -3);
    EXPECT_EQ(last(), "нет объединения 1 / no merge 1");
    // Index 0 does exist, so the missing output pointer alone causes this refusal.
    EXPECT_EQ(tavrinel_book_merge_at(b, 0, 0, &r1, nullptr, &r2, &c2), -3);
    EXPECT_EQ(last(), "указатель NULL / null pointer");
    // A count has no separate status to return, so a null book and a sheet that does not exist
    // both read as 0.
    EXPECT_EQ(tavrinel_book_merge_count(nullptr, 0), 0);
    EXPECT_EQ(tavrinel_book_merge_count(b, 9), 0);
    // Unmerging a cell that lies in no merge succeeds and changes nothing, even for coordinates
    // far outside the grid.
    EXPECT_EQ(tavrinel_book_unmerge(b, 0, 5, 5), 0);
    EXPECT_EQ(tavrinel_book_unmerge(b, 0, 4'000'000'000u, 4'000'000'000u), 0);
    EXPECT_EQ(merges(b), (std::vector<Range>{{0, 0, 0, 1}}));
    // B1 is not the top left cell of A1:B1; any cell of a merge may name it, and the whole merge
    // goes.
    EXPECT_EQ(tavrinel_book_unmerge(b, 0, 0, 1), 0);
    EXPECT_TRUE(merges(b).empty());
}

TEST(BookMerges, ProtectionGuards) {
    struct Case {
        // Bits of the actions left open on the protected sheet. 0x2000 opens comments but not
        // links, 0x80 links but not comments, and with all fifteen low bits set merging and
        // unmerging are still refused.
        uint32_t allowed;
        int (*call)(TavrinelBook*);
        int rc;
    };
    const Case cases[] = {
        {0x7FFF, [](TavrinelBook* b) { return tavrinel_book_merge(b, 0, 0, 0, 1, 1); }, -3},
        {0x7FFF, [](TavrinelBook* b) { return tavrinel_book_unmerge(b, 0, 0, 0); }, -3},
        {0x2000, [](TavrinelBook* b) { return tavrinel_book_set_comment(b, 0, 0, 0, "t", "a"); }, 0},
        {0x80, [](TavrinelBook* b) { return tavrinel_book_set_comment(b, 0, 0, 0, "t", "a"); }, -3},
        {0x80, [](TavrinelBook* b) { return tavrinel_book_set_hyperlink(b, 0, 0, 0, "https://x", 0, 0); }, 0},
        {0x2000, [](TavrinelBook* b) { return tavrinel_book_set_hyperlink(b, 0, 0, 0, "https://x", 0, 0); }, -3},
    };
    for (const auto& c : cases) {
        // Each case needs its own book, since protection and the edits that succeed would
        // otherwise carry over to the next case.
        Book b;
        ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, c.allowed), 0);
        EXPECT_EQ(c.call(b), c.rc) << c.allowed;
        // Finding the phrase at position 0 tests that the message begins with it; the rest of the
        // text is left open.
        if (c.rc != 0) EXPECT_EQ(last().rfind("Лист защищён", 0), 0u) << last();
    }
}

TEST(BookComments, OrderTextsAndAuthors) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_comment(b, 0, 4, 2, "c5", "Анна"), 0);
    ASSERT_EQ(tavrinel_book_set_comment(b, 0, 6, 0, "a7", nullptr), 0);
    ASSERT_EQ(tavrinel_book_set_comment(b, 0, 4, 1, " b5 ", "Bo"), 0);
    ASSERT_EQ(tavrinel_book_comment_count(b, 0), 3);
    std::vector<std::pair<uint32_t, uint32_t>> order;
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t r, c;
        ASSERT_EQ(tavrinel_book_comment_at(b, 0, i, &r, &c), 0);
        order.emplace_back(r, c);
    }
    // Comments are listed by row and then by column, whatever the order they were set in: C5, A7,
    // B5 come back as B5, C5, A7.
    EXPECT_EQ(order, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 1}, {4, 2}, {6, 0}}));
    EXPECT_EQ(comment(b, 4, 1, 0), " b5 ");
    EXPECT_EQ(comment(b, 4, 2, 1), "Анна");
    // Starts at a value that is not the answer, so that the 0 below must have been written by the
    // call. A null author is stored as empty text, which fits a buffer of no bytes and succeeds.
    uint64_t length = 9;
    EXPECT_EQ(tavrinel_book_comment(b, 0, 6, 0, 1, nullptr, 0, &length), 0);
    EXPECT_EQ(length, 0u);
    // The same empty buffer is too small for "a7": the call fails but still reports the 2 bytes
    // needed, which is how a caller learns the size.
    EXPECT_EQ(tavrinel_book_comment(b, 0, 6, 0, 0, nullptr, 0, &length), -3);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(tavrinel_book_comment(b, 0, 9, 9, 2, nullptr, 0, &length), -3);
    EXPECT_EQ(last(), "which 0 или 1 / which 0 or 1");
    // Empty or null text removes a comment. Doing so on I9, which has none, also succeeds, so the
    // count falls from 3 to 2.
    ASSERT_EQ(tavrinel_book_set_comment(b, 0, 4, 2, "", "Анна"), 0);
    ASSERT_EQ(tavrinel_book_set_comment(b, 0, 8, 8, nullptr, "nobody"), 0);
    EXPECT_EQ(tavrinel_book_comment_count(b, 0), 2);
    uint32_t r, c;
    EXPECT_EQ(tavrinel_book_comment_at(b, 0, 2, &r, &c), -3);
    EXPECT_EQ(last(), "нет примечания 2 / no comment 2");
    struct Bad {
        uint32_t row, col;
        const char *text, *author, *message;
    };
    const Bad bad[] = {
        {0, 16'384, "t", "a", "ячейка (0, 16384) вне листа / cell out of the sheet"},
        {0, 0, "\xFF", "a", "текст / text не UTF-8 / текст / text is not UTF-8"},
        {0, 0, "t", "\xC3", "автор / author не UTF-8 / автор / author is not UTF-8"},
    };
    for (const auto& k : bad) {
        EXPECT_EQ(tavrinel_book_set_comment(b, 0, k.row, k.col, k.text, k.author), -3);
        EXPECT_EQ(last(), k.message);
    }
    EXPECT_EQ(tavrinel_book_comment_count(b, 0), 2);
}

TEST(BookLinks, SetReadAndTheFirstCoveringLinkWins) {
    Book b;
    // Put straight into the layout, because the setter used below takes a single cell and this
    // link must cover A1:C3 and come first.
    b.b->layout_of(0)->hyperlinks.push_back({{0, 0, 2, 2}, "https://wide.example", std::nullopt, "wide", "W"});
    ASSERT_EQ(tavrinel_book_set_hyperlink(b, 0, 1, 1, "  https://x.example/a \t", "Sheet1!A1", " tip "), 0);
    EXPECT_EQ(link(b, 1, 1, 0), "https://wide.example");
    EXPECT_EQ(link(b, 1, 1, 3), "W");
    // The first covering link answers for each field. It has no location, and the reader does not
    // fall through to the second link, which has one.
    EXPECT_EQ(link(b, 1, 1, 1), "");
    // The cell's own link is hidden behind the wide one, so it is checked in the layout: outer
    // spaces and tabs are trimmed, and the display text stays unset.
    const auto& own = b.b->layouts[0].hyperlinks.at(1);
    EXPECT_EQ(own.target, "https://x.example/a");
    EXPECT_EQ(own.location, "Sheet1!A1");
    EXPECT_EQ(own.tooltip, "tip");
    EXPECT_EQ(own.display, std::nullopt);
    ASSERT_EQ(tavrinel_book_set_hyperlink(b, 0, 5, 5, nullptr, "Sheet1!B2", nullptr), 0);
    EXPECT_EQ(link(b, 5, 5, 1), "Sheet1!B2");
    EXPECT_EQ(link(b, 5, 5, 2), "");
    // A tooltip alone removes the cell's own link and adds nothing.
    ASSERT_EQ(tavrinel_book_set_hyperlink(b, 0, 5, 5, " ", nullptr, "only a tip"), 0);
    EXPECT_EQ(link(b, 5, 5, 1), "");
    ASSERT_EQ(tavrinel_book_set_hyperlink(b, 0, 1, 1, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(b.b->layouts[0].hyperlinks.size(), 1u) << "the wide link stays";
    uint64_t length;
    EXPECT_EQ(tavrinel_book_hyperlink(b, 0, 9, 9, 4, nullptr, 0, &length), -3);
    EXPECT_EQ(last(), "which 0–3");
    EXPECT_EQ(tavrinel_book_set_hyperlink(b, 0, 0, 0, "\xFF", nullptr, nullptr), -3);
    EXPECT_EQ(last(), "строка / string не UTF-8 / строка / string is not UTF-8");
    EXPECT_EQ(tavrinel_book_set_hyperlink(b, 0, 1'048'576, 0, "x", nullptr, nullptr), -3);
    EXPECT_EQ(last(), "ячейка (1048576, 0) вне листа / cell out of the sheet");
}

TEST(BookMerges, ItemsFollowRowEdits) {
    Book b;
    ASSERT_EQ(tavrinel_book_merge(b, 0, 4, 0, 5, 1), 0);
    ASSERT_EQ(tavrinel_book_set_comment(b, 0, 4, 3, "note", "me"), 0);
    ASSERT_EQ(tavrinel_book_set_hyperlink(b, 0, 4, 4, "https://x.example", nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_insert_rows(b, 0, 0, 2), 0) << last();
    // Two rows inserted above row 0 move everything from row 4 to row 6, the merge, the comment
    // and the link alike.
    EXPECT_EQ(merges(b), (std::vector<Range>{{6, 0, 7, 1}}));
    EXPECT_EQ(comment(b, 6, 3, 0), "note");
    EXPECT_EQ(link(b, 6, 4, 0), "https://x.example");
    // Moves A7:E8 to A1. The block reaches column E so that it takes in the comment in D7 and the
    // link in E7 besides the merge.
    ASSERT_EQ(tavrinel_book_move_range(b, 0, 6, 0, 7, 4, 0, 0, 0), 0) << last();
    EXPECT_EQ(merges(b), (std::vector<Range>{{0, 0, 1, 1}}));
    EXPECT_EQ(comment(b, 0, 3, 0), "note");
    EXPECT_EQ(link(b, 0, 4, 0), "https://x.example");
    EXPECT_EQ(faults_of(*b.b), "");
}

}  // namespace TAVRINEL_FILE_LOCAL

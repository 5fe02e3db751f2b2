// Inserting and deleting rows, columns and blocks: cells, formulas, formats,
// styles and merges move together, refusals change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "book_checker.h"
#include "book_support.h"
#include "tavrinel-calc/casefold.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/restructure.h"
#include "tavrinel-ffi/sheet/sheets.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
using Key = std::tuple<uint64_t, uint64_t, uint64_t>;

// The last row counted from 0; a sheet has 1,048,576 rows.
constexpr uint32_t LAST_ROW = 1'048'575;

// Styles one cell by giving it as both corners of the range. The tests use the size as a label, a
// different one for each entry, so styles_of shows which entry ended up where.
void style(TavrinelBook* b, uint32_t sheet, uint32_t row, uint32_t col, uint32_t size) {
    TavrinelCellStyle s{};
    s.size = size;
    ASSERT_EQ(tavrinel_book_set_cell_style(b, sheet, row, col, row, col, &s), 0) << last();
}

void format(TavrinelBook* b, uint32_t sheet, uint32_t row, uint32_t col, const char* code) {
    ASSERT_EQ(tavrinel_book_set_format(b, sheet, row, col, code), 0) << last();
}

// (row, column, size) of every style entry of the sheet.
std::set<Key> styles_of(const TavrinelBook* b, uint64_t sheet) {
    std::set<Key> out;
    // The keys are (sheet, row, column), and other sheets are skipped. An entry without a font
    // size is listed with 0 rather than left out, so a stray one still shows in a comparison.
    for (const auto& [key, s] : b->cell_styles)
        if (std::get<0>(key) == sheet) out.emplace(std::get<1>(key), std::get<2>(key), s.font_size.value_or(0));
    return out;
}

// As styles_of, with the format code in place of the size. Being a set, it compares equal whatever
// order the entries were stored in.
std::set<std::tuple<uint64_t, uint64_t, std::string>> formats_of(const TavrinelBook* b, uint64_t sheet) {
    std::set<std::tuple<uint64_t, uint64_t, std::string>> out;
    for (const auto& [key, code] : b->cell_formats)
        if (std::get<0>(key) == sheet) out.emplace(std::get<1>(key), std::get<2>(key), code);
    return out;
}

// Writes the merge straight into the layout of sheet 0 without going through tavrinel_book_merge.
// Both corners are zero-based and inclusive.
void merge(TavrinelBook* b, uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2) {
    b->layout_of(0)->merges.push_back({r1, c1, r2, c2});
}

// band_point tells where one row or column index goes: a positive count inserts before `at`, a
// negative one deletes from `at` on, and no value means that the point is gone. Deleting 2 at 5
// removes 5 and 6 and brings 7 to 5.
TEST(BookRestructure, BandRule) {
    struct Case {
        uint32_t p, at;
        int64_t count;
        std::optional<uint32_t> want;
    };
    // In the last case the band ends at 10 + 4,294,967,295, which in 32 bits would wrap to 9. The
    // point would then seem to lie behind the band and survive.
    const Case cases[] = {
        {4, 5, 2, 4},
        {5, 5, 2, 7},
        {7, 5, 2, 9},
        {LAST_ROW, 0, 1, std::nullopt},  // pushed off, as the cell is
        {LAST_ROW - 1, 0, 1, LAST_ROW},
        {0, 0, 1'048'576, std::nullopt},
        {4, 5, -2, 4},
        {5, 5, -2, std::nullopt},
        {6, 5, -2, std::nullopt},
        {7, 5, -2, 5},
        {LAST_ROW, 10, -4'294'967'295LL, std::nullopt},  // the end saturates
    };
    for (const auto& c : cases)
        EXPECT_EQ(tavrinel_ffi::sheet::band_point(c.p, c.at, c.count, 1'048'576), c.want)
            << c.p << " at " << c.at << " by " << c.count;
}

TEST(BookRestructure, InsertingRowsMovesStylesAndFormulas) {
    Book b;
    ASSERT_EQ(tavrinel_book_add_sheet(b, "Other", nullptr), 0);
    style(b, 0, 7, 0, 700);
    style(b, 0, 4, 0, 400);
    style(b, 1, 7, 0, 170);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 9, 0, "5"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 3, "=A10"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 1, 0, 0, "=Sheet1!A10+1"), 0);
    // Two rows go in before row index 5, so the style at 7 moves to 9 and the one at 4 stays. A10
    // becomes A12 in formulas on both sheets, while the styles of the other sheet keep their
    // places.
    ASSERT_EQ(tavrinel_book_insert_rows(b, 0, 5, 2), 0) << last();
    EXPECT_EQ(styles_of(b, 0), (std::set<Key>{{4, 0, 400}, {9, 0, 700}}));
    EXPECT_EQ(styles_of(b, 1), (std::set<Key>{{7, 0, 170}}));
    EXPECT_EQ(input(b, 0, 0, 3), "=A12");
    EXPECT_EQ(text(b, 0, 0, 3), "5");
    EXPECT_EQ(input(b, 1, 0, 0), "=Sheet1!A12+1");
    EXPECT_EQ(text(b, 1, 0, 0), "6");
    EXPECT_EQ(faults_of(*b.b), "");
}

TEST(BookRestructure, DeletingRowsDropsAndMovesFormats) {
    Book b;
    format(b, 0, 5, 0, "0.0");
    format(b, 0, 6, 0, "0.00");
    format(b, 0, 7, 1, "0%");
    format(b, 0, 2, 1, "@");
    // Rows 5 and 6 go with their formats. The "0%" of row 7 moves up by two to row 5, and the "@"
    // above the band stays.
    ASSERT_EQ(tavrinel_book_delete_rows(b, 0, 5, 2), 0) << last();
    EXPECT_EQ(formats_of(b, 0), (std::set<std::tuple<uint64_t, uint64_t, std::string>>{{2, 1, "@"}, {5, 1, "0%"}}));
    EXPECT_EQ(faults_of(*b.b), "");
}

TEST(BookRestructure, EntriesPushedOffTheSheetAreDropped) {
    Book b;
    style(b, 0, LAST_ROW, 2, 100);
    style(b, 0, LAST_ROW - 1, 2, 200);
    format(b, 0, LAST_ROW, 3, "0.0");
    // No cell has content yet, so the insertion is accepted: the entries of the last row fall off
    // and the style with 200 takes that row.
    ASSERT_EQ(tavrinel_book_insert_rows(b, 0, 0, 1), 0) << last();
    EXPECT_EQ(styles_of(b, 0), (std::set<Key>{{LAST_ROW, 2, 200}}));
    EXPECT_TRUE(formats_of(b, 0).empty());
    EXPECT_EQ(faults_of(*b.b), "");
    // A cell the insertion would push off refuses it, with nothing moved.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, LAST_ROW, 2, "x"), 0);
    EXPECT_EQ(tavrinel_book_insert_rows(b, 0, 0, 1), -3);
    EXPECT_EQ(last(), "ячейки вышли бы за край листа / cells would be pushed off the sheet");
    // A repeated insertion would have dropped this style. That it is still there shows that the
    // refusal comes before any style is moved.
    EXPECT_EQ(styles_of(b, 0), (std::set<Key>{{LAST_ROW, 2, 200}}));
    EXPECT_EQ(text(b, 0, LAST_ROW, 2), "x");
}

// Gives cols + 1 strings a row: the hidden flag, then for each column the input and text on sheet
// 0 and the text on sheet 1. With 4 columns, string 302 is row 60, column 1 (302 = 60 * 5 + 2, and
// string 0 of a row is the flag).
std::vector<std::string> sheet_dump(const TavrinelBook* b, uint32_t rows, uint32_t cols) {
    std::vector<std::string> out;
    for (uint32_t r = 0; r < rows; ++r) {
        uint8_t hidden = 0;
        EXPECT_EQ(tavrinel_book_is_hidden(b, 0, 1, r, &hidden), 0);
        out.push_back(hidden ? "hidden" : "");
        for (uint32_t c = 0; c < cols; ++c)
            out.push_back(input(b, 0, r, c) + " | " + text(b, 0, r, c) + " | " + text(b, 1, r, c));
    }
    return out;
}

// Seeded sheets with formulas on both sheets reading across the rows listed,
// styles, formats, a merge and hidden rows: rows inserted before many rows
// at once, and the same rows inserted one at a time from the last up.
TEST(BookRestructure, RowsBeforeManyAsSingleInsertionsFromTheLastUp) {
    constexpr uint32_t ROWS = 300;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        std::vector<uint32_t> before;
        // Positions rise by 1 to 12 and go up to ROWS + 2, beyond the filled rows. About one in
        // four is listed twice, which asks for two new rows before the same one.
        for (uint32_t r = 0; r <= ROWS + 2; r += 1 + rng() % 12) {
            before.push_back(r);
            if (rng() % 4 == 0) before.push_back(r);
        }
        Book one, many;
        for (TavrinelBook* b : {one.b, many.b}) {
            // Each book gets its own generator with the same seed, so both are filled alike.
            // Drawing from one generator for both would give them different contents.
            std::mt19937 fill(seed);
            int32_t added = 0;
            ASSERT_EQ(tavrinel_book_add_sheet(b, "Other", &added), 0) << last();
            for (uint32_t r = 0; r < ROWS; ++r) {
                ASSERT_EQ(tavrinel_book_set_input(b, 0, r, 0, std::to_string(fill() % 1000).c_str()), 0);
                const uint32_t a1 = 1 + fill() % ROWS, a2 = 1 + fill() % ROWS;
                // The sum runs over a random stretch of column A, put in order by min and max,
                // plus the cell of its own row. So inserted rows fall before, inside and after the
                // ranges.
                const std::string sum = "=SUM(A" + std::to_string(std::min(a1, a2)) + ":A" +
                                        std::to_string(std::max(a1, a2)) + ")+A" + std::to_string(r + 1);
                ASSERT_EQ(tavrinel_book_set_input(b, 0, r, 1, sum.c_str()), 0) << last();
                if (r % 7 == 0) {
                    const std::string there = "=Sheet1!A" + std::to_string(a1) + "*2";
                    ASSERT_EQ(tavrinel_book_set_input(b, 1, r, 0, there.c_str()), 0) << last();
                }
                if (fill() % 5 == 0) style(b, 0, r, fill() % 3, 100 + r);
                if (fill() % 9 == 0) ASSERT_EQ(tavrinel_book_set_format(b, 0, r, 0, "0.00"), 0) << last();
            }
            ASSERT_EQ(tavrinel_book_merge(b, 0, 40, 2, 44, 3), 0) << last();
            ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 60, 64, 1), 0) << last();
        }
        // An insertion moves only the rows from its place down, so working upwards keeps the
        // remaining positions valid. With {2, 5}, inserting at 2 first would bring old row 4 to 5,
        // and the second insertion would land before the wrong row.
        for (auto it = before.rbegin(); it != before.rend(); ++it)
            ASSERT_EQ(tavrinel_book_insert_rows(one, 0, *it, 1), 0) << last();
        ASSERT_EQ(tavrinel_book_insert_rows_before(many, 0, before.data(), uint32_t(before.size())), 0) << last();
        // Covers all filled and inserted rows and two more, so that a cell moved too far is seen
        // as well.
        const uint32_t rows = ROWS + uint32_t(before.size()) + 2;
        const auto want = sheet_dump(one, rows, 4), got = sheet_dump(many, rows, 4);
        // Stops at the first difference, since one misplaced row would make nearly everything
        // after it differ too.
        for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "seed " << seed << " at " << i;
        EXPECT_EQ(styles_of(many, 0), styles_of(one, 0)) << "seed " << seed;
        EXPECT_EQ(formats_of(many, 0), formats_of(one, 0)) << "seed " << seed;
        EXPECT_EQ(many.b->layouts[0].merges, one.b->layouts[0].merges) << "seed " << seed;
        EXPECT_EQ(faults_of(*many.b), "") << "seed " << seed;
    }
}

TEST(BookRestructure, BandArgumentsAndEnds) {
    struct Case {
        const char* what;
        int (*call)(TavrinelBook*);
        int rc;
        const char* message;
    };
    // Positions count from 0, so 1,048,576 for rows and 16,384 for columns are already one past
    // the end. As counts the same numbers are still in range, and 1,048,577 and 16,385 are the
    // first refused.
    const Case cases[] = {
        {"insert at the row limit", [](TavrinelBook* b) { return tavrinel_book_insert_rows(b, 0, 1'048'576, 1); }, -3,
         "место или число вне листа / position or count out of range"},
        {"count 0", [](TavrinelBook* b) { return tavrinel_book_insert_rows(b, 0, 0, 0); }, -3,
         "место или число вне листа / position or count out of range"},
        {"delete count 0", [](TavrinelBook* b) { return tavrinel_book_delete_cols(b, 0, 0, 0); }, -3,
         "место или число вне листа / position or count out of range"},
        {"count past the limit", [](TavrinelBook* b) { return tavrinel_book_insert_rows(b, 0, 0, 1'048'577); }, -3,
         "место или число вне листа / position or count out of range"},
        {"columns past the limit", [](TavrinelBook* b) { return tavrinel_book_insert_cols(b, 0, 0, 16'385); }, -3,
         "место или число вне листа / position or count out of range"},
        {"column at the limit", [](TavrinelBook* b) { return tavrinel_book_delete_cols(b, 0, 16'384, 1); }, -3,
         "место или число вне листа / position or count out of range"},
        {"2^32 - 1 rows", [](TavrinelBook* b) { return tavrinel_book_delete_rows(b, 0, 0, 4'294'967'295u); }, -3,
         "место или число вне листа / position or count out of range"},
        {"sheet past the list", [](TavrinelBook* b) { return tavrinel_book_insert_rows(b, 1, 0, 1); }, -3,
         "нет листа 1 из 1 / sheet out of range"},
        {"rows before, out of order",
         [](TavrinelBook* b) {
             // The list must not descend. Equal neighbours are fine, as the test above uses them.
             const uint32_t rows[] = {4, 2};
             return tavrinel_book_insert_rows_before(b, 0, rows, 2);
         },
         -3, "место или число вне листа / position or count out of range"},
        {"rows before, one at the row limit",
         [](TavrinelBook* b) {
             // One bad position refuses the whole call; no row is inserted for the good one before
             // it.
             const uint32_t rows[] = {2, 1'048'576};
             return tavrinel_book_insert_rows_before(b, 0, rows, 2);
         },
         -3, "место или число вне листа / position or count out of range"},
        {"rows before, none", [](TavrinelBook* b) { return tavrinel_book_insert_rows_before(b, 0, nullptr, 0); }, -3,
         "место или число вне листа / position or count out of range"},
        {"rows before, no list", [](TavrinelBook* b) { return tavrinel_book_insert_rows_before(b, 0, nullptr, 3); }, -3,
         "место или число вне листа / position or count out of range"},
        {"rows before, sheet past the list",
         [](TavrinelBook* b) {
             const uint32_t rows[] = {2};
             return tavrinel_book_insert_rows_before(b, 1, rows, 1);
         },
         -3, "нет листа 1 из 1 / sheet out of range"},
    };
    for (const auto& c : cases) {
        // A new book for each case, with a styled value in D4 that would move or vanish if a
        // refused call had done part of its work.
        Book b;
        style(b, 0, 3, 3, 300);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 3, 3, "7"), 0);
        EXPECT_EQ(c.call(b), c.rc) << c.what;
        EXPECT_EQ(last(), c.message) << c.what;
        EXPECT_EQ(styles_of(b, 0), (std::set<Key>{{3, 3, 300}})) << c.what;
        EXPECT_EQ(text(b, 0, 3, 3), "7") << c.what;
    }
    {
        // A count equal to the limit is accepted: every style goes off the sheet.
        Book b;
        style(b, 0, 3, 3, 300);
        // This works because the book holds only a style. A cell with content would refuse the
        // insertion, as in EntriesPushedOffTheSheetAreDropped.
        ASSERT_EQ(tavrinel_book_insert_rows(b, 0, 0, 1'048'576), 0) << last();
        EXPECT_TRUE(styles_of(b, 0).empty());
        EXPECT_EQ(faults_of(*b.b), "");
    }
    {
        Book b;
        for (uint32_t c : {16'379u, 16'380u, 16'383u}) style(b, 0, 0, c, c);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 16'383, "x"), 0);
        // Ten columns are asked for but only 16,380 to 16,383 are left, so the deletion ends at
        // the sheet's edge instead of being refused. Each style's size equals its column, which
        // shows that the one left is 16,379.
        ASSERT_EQ(tavrinel_book_delete_cols(b, 0, 16'380, 10), 0) << last();
        EXPECT_EQ(styles_of(b, 0), (std::set<Key>{{0, 16'379, 16'379}}));
        EXPECT_EQ(text(b, 0, 0, 16'383), "");
        EXPECT_EQ(faults_of(*b.b), "");
    }
}

TEST(BookRestructure, ProtectionAllowsBandsByTheirBits) {
    struct Case {
        uint32_t allowed;
        int (*call)(TavrinelBook*);
        int rc;
    };
    // Each operation needs its own bit: 0x20 inserts columns, 0x40 inserts rows, 0x100 deletes
    // columns, 0x200 deletes rows. The bit for inserting does not allow deleting, nor the reverse.
    // Shifting a block is refused even with all of the low fifteen bits set.
    const Case cases[] = {
        {0x40, [](TavrinelBook* b) { return tavrinel_book_insert_rows(b, 0, 1, 1); }, 0},
        {0x40, [](TavrinelBook* b) { return tavrinel_book_delete_rows(b, 0, 1, 1); }, -3},
        {0x200, [](TavrinelBook* b) { return tavrinel_book_delete_rows(b, 0, 1, 1); }, 0},
        {0x20, [](TavrinelBook* b) { return tavrinel_book_insert_cols(b, 0, 1, 1); }, 0},
        {0x20, [](TavrinelBook* b) { return tavrinel_book_delete_cols(b, 0, 1, 1); }, -3},
        {0x100, [](TavrinelBook* b) { return tavrinel_book_delete_cols(b, 0, 1, 1); }, 0},
        {0x100, [](TavrinelBook* b) { return tavrinel_book_insert_cols(b, 0, 1, 1); }, -3},
        {0x7FFF, [](TavrinelBook* b) { return tavrinel_book_shift_cells(b, 0, 1, 1, 1, 1, 1, 1); }, -3},
    };
    for (const auto& c : cases) {
        Book b;
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 2, 2, "9"), 0);
        ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, c.allowed), 0);
        EXPECT_EQ(c.call(b), c.rc) << c.allowed;
        if (c.rc != 0) {
            // rfind with position 0 can match only at the start, so this checks how the message
            // begins and leaves the rest open.
            EXPECT_EQ(last().rfind("Лист защищён", 0), 0u) << last();
            EXPECT_EQ(text(b, 0, 2, 2), "9");
        }
    }
}

TEST(BookRestructure, ShiftingABlockDown) {
    Book b;
    for (uint32_t r : {1u, 2u, 5u}) {
        ASSERT_EQ(tavrinel_book_set_input(b, 0, r, 1, std::to_string(r).c_str()), 0);
        style(b, 0, r, 1, 100 + r);
    }
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 2, 2, "stay"), 0);
    style(b, 0, 2, 2, 900);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 5, "=B3"), 0);
    // The block is B3:B5, three cells high, inserted downwards, so in column B everything from row
    // index 2 on moves by 3: 2 to 5 and 5 to 8. B2 above it and C3 beside it stay, and "=B3"
    // follows its cell to "=B6".
    ASSERT_EQ(tavrinel_book_shift_cells(b, 0, 2, 1, 4, 1, 1, 1), 0) << last();
    EXPECT_EQ(text(b, 0, 1, 1), "1");
    EXPECT_EQ(text(b, 0, 2, 1), "");
    EXPECT_EQ(text(b, 0, 5, 1), "2");
    EXPECT_EQ(text(b, 0, 8, 1), "5");
    EXPECT_EQ(text(b, 0, 2, 2), "stay");
    EXPECT_EQ(input(b, 0, 0, 5), "=B6");
    EXPECT_EQ(styles_of(b, 0), (std::set<Key>{{1, 1, 101}, {5, 1, 102}, {8, 1, 105}, {2, 2, 900}}));
    EXPECT_EQ(faults_of(*b.b), "");
}

TEST(BookRestructure, DeletingABlockLeft) {
    Book b;
    for (uint32_t c = 0; c < 4; ++c) ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, c, std::to_string(c).c_str()), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 3, "row 2"), 0);
    style(b, 0, 0, 3, 333);
    format(b, 0, 0, 3, "0.00");
    style(b, 0, 0, 1, 111);
    // With insert and vertical both 0 the block A1:C1 is removed and the rest of row 1 moves left
    // by three, so D1 lands in A1. D2 is in a row outside the block and stays.
    ASSERT_EQ(tavrinel_book_shift_cells(b, 0, 0, 0, 0, 2, 0, 0), 0) << last();
    // The text is "3.00" and not "3" because the format moved along with the cell. The style of B1
    // went with the deleted block.
    EXPECT_EQ(text(b, 0, 0, 0), "3.00");
    EXPECT_EQ(text(b, 0, 0, 1), "");
    EXPECT_EQ(text(b, 0, 1, 3), "row 2");
    EXPECT_EQ(styles_of(b, 0), (std::set<Key>{{0, 0, 333}}));
    EXPECT_EQ(formats_of(b, 0), (std::set<std::tuple<uint64_t, uint64_t, std::string>>{{0, 0, "0.00"}}));
    EXPECT_EQ(faults_of(*b.b), "");
}

TEST(BookRestructure, BlockRefusals) {
    struct Case {
        const char* what;
        uint32_t r1, c1, r2, c2;
        int32_t insert, vertical;
        int rc;
        const char* message;
    };
    // A merge may move whole or stay whole. Inserting at B1 downwards would move its column B
    // without C, deleting B3:C3 would remove its lower half, and inserting at A2 to the right
    // would move only its upper row. B1:C1 spans its full width, and a shift starting in column D
    // never reaches it.
    const Case cases[] = {
        {"last row before first", 4, 0, 3, 0, 1, 1, -3, "блок вне листа / block out of range"},
        {"last column before first", 0, 4, 0, 3, 1, 1, -3, "блок вне листа / block out of range"},
        {"column past the sheet", 0, 0, 0, 16'384, 1, 1, -3, "блок вне листа / block out of range"},
        {"row past the sheet", 0, 0, 1'048'576, 0, 1, 0, -3, "блок вне листа / block out of range"},
        {"merge cut across", 0, 1, 0, 1, 1, 1, -3, "Нельзя изменить часть объединённой ячейки"},
        {"merge cut below", 2, 1, 2, 2, 0, 1, -3, "Нельзя изменить часть объединённой ячейки"},
        {"merge cut sideways", 1, 0, 1, 0, 1, 0, -3, "Нельзя изменить часть объединённой ячейки"},
        {"merge wholly inside", 0, 1, 0, 2, 1, 1, 0, ""},
        {"merge to the left of the region", 0, 3, 5, 3, 1, 0, 0, ""},
    };
    for (const auto& c : cases) {
        Book b;
        merge(b, 1, 1, 2, 2);  // B2:C3
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 1, "top"), 0);
        EXPECT_EQ(tavrinel_book_shift_cells(b, 0, c.r1, c.c1, c.r2, c.c2, c.insert, c.vertical), c.rc) << c.what;
        if (c.rc != 0) {
            EXPECT_EQ(last(), c.message) << c.what;
            EXPECT_EQ(text(b, 0, 1, 1), "top") << c.what;
        }
        EXPECT_EQ(faults_of(*b.b), "") << c.what;
    }
    {
        Book b;
        merge(b, 1, 1, 2, 2);
        // The accepted case in full: one row is inserted above over both columns, so the merge
        // moves from rows 1 and 2 to rows 2 and 3 and keeps its columns.
        ASSERT_EQ(tavrinel_book_shift_cells(b, 0, 0, 1, 0, 2, 1, 1), 0) << last();
        const auto& m = b.b->layouts[0].merges.at(0);
        EXPECT_EQ(std::tuple(m.first_row, m.first_col, m.last_row, m.last_col), std::tuple(2u, 1u, 3u, 2u));
    }
}

TEST(BookRestructure, TablesAndArraysRefuseAPartialShift) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "Amount"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 0, "1"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 1, "Other"), 0);
    tavrinel_calc::tables::Table t;
    t.name = "Sales";
    // The area is sheet, first row, first column, last row, last column: A1:B3 on sheet 0.
    // Shifting only A1 down would move one of its two columns, hence the refusal.
    t.area = {0, 0, 0, 2, 1};
    t.header_rows = 1;
    t.columns = {"Amount", "Other"};
    b.b->workbook.add_table(t);
    style(b, 0, 1, 0, 100);
    EXPECT_EQ(tavrinel_book_shift_cells(b, 0, 0, 0, 0, 0, 1, 1), -3);
    EXPECT_EQ(last(), "Нельзя сдвинуть ячейки таблицы «Sales»: сдвиг задевает её не целиком");
    EXPECT_EQ(styles_of(b, 0), (std::set<Key>{{1, 0, 100}}));
    EXPECT_EQ(text(b, 0, 1, 0), "1");
    // A three-row array in F1:F3, set on the workbook itself, so a recalculation is asked for
    // before its text is recorded. Shifting F2 to the right would take one cell out of it.
    ASSERT_TRUE(b.b->workbook.set_array_formula(0, 0, 5, 3, 1, "=ROW()").has_value());
    ASSERT_EQ(tavrinel_book_recalculate(b), 0);
    const std::string shown = text(b, 0, 2, 5);
    EXPECT_EQ(tavrinel_book_shift_cells(b, 0, 1, 5, 1, 5, 1, 0), -3);
    EXPECT_EQ(last(), "Нельзя изменить часть массива");
    EXPECT_EQ(text(b, 0, 2, 5), shown);
    EXPECT_EQ(input(b, 0, 0, 5), "=ROW()");
}

TEST(BookRestructure, AFailureAfterTheWorkbooksEditLeavesTheHandleAsItWas) {
    Book b;
    style(b, 0, 6, 0, 600);
    format(b, 0, 6, 0, "0.0");
    merge(b, 6, 0, 6, 1);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 6, 0, "6"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 2, "=A7"), 0);
    // The hook throws in the middle of each edit, and every call must turn that into -5 and put
    // back what it had already changed.
    tavrinel_ffi::sheet::testing::set_commit_hook([] { throw std::runtime_error("injected"); });
    // A braced list is evaluated from left to right, so each call starts from what the failed one
    // before it left. An edit that was not undone would show in the checks after the last call.
    const int rcs[] = {tavrinel_book_insert_rows(b, 0, 0, 2), tavrinel_book_delete_cols(b, 0, 0, 1),
                       tavrinel_book_shift_cells(b, 0, 0, 0, 0, 1, 1, 1),
                       tavrinel_book_move_range(b, 0, 6, 0, 6, 1, 0, 9, 9), tavrinel_book_copy_cell(b, 0, 6, 0, 8, 0)};
    // Removed before any check, so that the hook cannot reach the calls of later tests.
    tavrinel_ffi::sheet::testing::set_commit_hook(nullptr);
    for (int rc : rcs) EXPECT_EQ(rc, -5);
    EXPECT_EQ(styles_of(b, 0), (std::set<Key>{{6, 0, 600}}));
    EXPECT_EQ(formats_of(b, 0), (std::set<std::tuple<uint64_t, uint64_t, std::string>>{{6, 0, "0.0"}}));
    EXPECT_EQ(b.b->layouts[0].merges.at(0).first_row, 6u);
    // The formula would read "=A9" if the two inserted rows had remained. The empty A9 below shows
    // that the copied cell was taken back too.
    EXPECT_EQ(input(b, 0, 0, 2), "=A7");
    EXPECT_EQ(text(b, 0, 8, 0), "");
    EXPECT_EQ(faults_of(*b.b), "");
}

// The naming before it went through a set: every candidate against every name.
void name_by_comparing(std::vector<std::string>& names, const std::string& stem) {
    // Fills the empty names in place, from left to right, trying numbers from the column's own
    // position. For {"", "Column1"} the first tries Column1, finds it taken and becomes Column2. A
    // name given here counts as taken for the empty ones after it.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!names[i].empty()) continue;
        for (std::uint64_t n = i + 1;; ++n) {
            std::string candidate = stem + std::to_string(n);
            if (std::none_of(names.begin(), names.end(),
                             [&](const std::string& x) { return tavrinel_calc::casefold::name_equal(x, candidate); })) {
                names[i] = std::move(candidate);
                break;
            }
        }
    }
}

TEST(BookRestructure, NewColumnNamesMatchTheComparingNaming) {
    // Names that take candidates in other cases and scripts, out of order,
    // beside ones that only look alike.
    const std::vector<std::string> pool = {
        "Column1",  "column2",  "COLUMN3", "Column10", "Column 4",      "Column05",   "Столбец1",    "столбец2",
        "СТОЛБЕЦ3", "СтолбеЦ7", "Column",  "Total",    "ＣＯＬＵＭＮ1", "Column\xff", "Столбец\xd0", "Cölumn1"};
    // Both stems run against the same pool, so each also meets names made from the other stem.
    // Some pool names end in a byte that is not complete UTF-8, and these must compare alike in
    // both ways of naming.
    for (const std::string stem : {"Column", "Столбец"}) {
        for (std::uint32_t seed = 0; seed < 400; ++seed) {
            std::mt19937 random(seed);
            std::vector<std::string> names(1 + random() % 24);
            for (auto& n : names) {
                // About a third of the names stay empty to be filled. The others come from the
                // pool or are a stem with a number from 1 to 30, close to the positions of up to
                // 24 columns, so that candidates often collide.
                const auto pick = random() % 3;
                if (pick == 1) n = pool[random() % pool.size()];
                if (pick == 2) n = (random() % 2 ? stem : "column") + std::to_string(1 + random() % 30);
            }
            auto want = names, got = names;
            name_by_comparing(want, stem);
            tavrinel_ffi::sheet::name_new_columns(got, stem);
            ASSERT_EQ(got, want) << stem << " seed " << seed;
        }
    }
}

TEST(BookRestructure, ColumnsInsertedInAWideTableAreNamedQuickly) {
    Book b("ru");
    int32_t index = -1;
    ASSERT_EQ(tavrinel_book_add_table(b, 0, 0, 0, 1, 15'999, 1, nullptr, &index), 0) << last();
    // The table has 16,000 columns and the new ones start at index 1, where Столбец2 to
    // Столбец16000 are all taken. By name_by_comparing each of the 20 would try about 16,000
    // candidates against the whole list.
    ASSERT_EQ(tavrinel_book_insert_cols(b, 0, 1, 20), 0) << last();
    const auto& columns = b.b->workbook.tables.at(0).columns;
    ASSERT_EQ(columns.size(), 16'020u);
    EXPECT_EQ(columns[0], "Столбец1");
    // The first free number is 16001, and the twenty new names run up to 16020. The old second
    // column keeps its name and moves to index 21.
    EXPECT_EQ(columns[1], "Столбец16001");
    EXPECT_EQ(columns[20], "Столбец16020");
    EXPECT_EQ(columns[21], "Столбец2");
    EXPECT_EQ(faults_of(*b.b), "");
}

}  // namespace TAVRINEL_FILE_LOCAL

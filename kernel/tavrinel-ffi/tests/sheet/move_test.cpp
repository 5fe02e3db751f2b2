// Moving blocks and copying cells: content, formats, styles and side-model
// items go together; refusals change nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "book_checker.h"
#include "book_support.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
using Key = std::tuple<uint64_t, uint64_t, uint64_t, uint64_t>;  // sheet, row, column, size

// Sets a font size on one cell: the row and column are passed twice, as the first and last corner
// of a one-cell range. A failed ASSERT_EQ returns from this helper, not from the test that called
// it, which then runs on with the failure recorded.
void style(TavrinelBook* b, uint32_t sheet, uint32_t row, uint32_t col, uint32_t size) {
    TavrinelCellStyle s{};
    s.size = size;
    ASSERT_EQ(tavrinel_book_set_cell_style(b, sheet, row, col, row, col, &s), 0) << last();
}

// Lists the whole style map of the book, so comparing it with an exact set catches entries left
// behind as well as entries lost. A style without a font size is listed with size 0 rather than
// skipped.
std::set<Key> styles(const TavrinelBook* b) {
    std::set<Key> out;
    for (const auto& [k, s] : b->cell_styles)
        out.emplace(std::get<0>(k), std::get<1>(k), std::get<2>(k), s.font_size.value_or(0));
    return out;
}

// Reads the map itself rather than asking cell by cell, so a format left at a place the test did
// not think of still fails the comparison.
std::set<std::tuple<uint64_t, uint64_t, uint64_t, std::string>> formats(const TavrinelBook* b) {
    std::set<std::tuple<uint64_t, uint64_t, uint64_t, std::string>> out;
    for (const auto& [k, code] : b->cell_formats) out.emplace(std::get<0>(k), std::get<1>(k), std::get<2>(k), code);
    return out;
}

TEST(BookMove, StylesFollowTheBlock) {
    Book b;
    style(b, 0, 1, 1, 100);  // B2
    style(b, 0, 3, 3, 900);  // D4, overwritten
    style(b, 0, 0, 0, 50);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 1, "b2"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 3, 3, "old"), 0);
    // The block A1:B2 goes to C3, two rows down and two columns right. A1's size 50 lands on (2,
    // 2) and B2's 100 on (3, 3), where it must replace the 900 instead of standing beside it.
    ASSERT_EQ(tavrinel_book_move_range(b, 0, 0, 0, 1, 1, 0, 2, 2), 0) << last();
    EXPECT_EQ(styles(b), (std::set<Key>{{0, 2, 2, 50}, {0, 3, 3, 100}}));
    EXPECT_EQ(text(b, 0, 3, 3), "b2");
    EXPECT_EQ(text(b, 0, 1, 1), "");
    EXPECT_EQ(faults_of(*b.b), "");
}

TEST(BookMove, OverlappingMoveDownKeepsAllFormats) {
    Book b;
    const char* codes[] = {"0.0", "0.00", "0%"};
    for (uint32_t r = 0; r < 3; ++r) ASSERT_EQ(tavrinel_book_set_format(b, 0, r, 0, codes[r]), 0);
    // A1:A3 goes to A2:A4, so A2 and A3 are both source and destination. Carrying the formats one
    // at a time from the top would write "0.0" over "0.00" before that one was read; the expected
    // set also requires A1 to end up with no format.
    ASSERT_EQ(tavrinel_book_move_range(b, 0, 0, 0, 2, 0, 0, 1, 0), 0) << last();
    EXPECT_EQ(formats(b), (std::set<std::tuple<uint64_t, uint64_t, uint64_t, std::string>>{
                              {0, 1, 0, "0.0"}, {0, 2, 0, "0.00"}, {0, 3, 0, "0%"}}));
}

TEST(BookMove, EntriesOutsideTheBlockStay) {
    Book b;
    style(b, 0, 1, 5, 15);  // right of the block, on its last row
    style(b, 0, 2, 0, 20);  // below it, left of its columns
    style(b, 0, 2, 1, 21);  // below it, in its columns
    style(b, 0, 0, 1, 1);   // inside
    // Moves B1:B2 to K1:K2. Choosing entries by row alone would also take (1, 5), and choosing by
    // column alone would take (2, 1), so both bounds have to be tested for each entry.
    ASSERT_EQ(tavrinel_book_move_range(b, 0, 0, 1, 1, 1, 0, 0, 10), 0) << last();
    EXPECT_EQ(styles(b), (std::set<Key>{{0, 0, 10, 1}, {0, 1, 5, 15}, {0, 2, 0, 20}, {0, 2, 1, 21}}));
}

TEST(BookMove, ToAnotherSheet) {
    Book b;
    ASSERT_EQ(tavrinel_book_add_sheet(b, "Two", nullptr), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "0.5"), 0);
    ASSERT_EQ(tavrinel_book_set_format(b, 0, 0, 0, "0%"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 2, 2, "=A1*2"), 0);
    // The formula in C3 stays on the first sheet while the cell it reads leaves, so its reference
    // has to gain the sheet name. Its value is still 0.5 * 2 = 1, and the moved 0.5 shows as 50%
    // because the format went along.
    ASSERT_EQ(tavrinel_book_move_range(b, 0, 0, 0, 0, 0, 1, 0, 0), 0) << last();
    EXPECT_EQ(formats(b), (std::set<std::tuple<uint64_t, uint64_t, uint64_t, std::string>>{{1, 0, 0, "0%"}}));
    EXPECT_EQ(text(b, 1, 0, 0), "50%");
    EXPECT_EQ(input(b, 0, 2, 2), "=Two!A1*2");
    EXPECT_EQ(text(b, 0, 2, 2), "1");
    EXPECT_EQ(faults_of(*b.b), "");
}

TEST(BookMove, ReferencesFollowAndSelfMovesChangeNothing) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 1, "4"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "=B1"), 0);
    style(b, 0, 0, 1, 400);
    // B1 moves to row 4, column 3, which is D5. The formula in A1 is outside the block and must be
    // rewritten to follow its source.
    ASSERT_EQ(tavrinel_book_move_range(b, 0, 0, 1, 0, 1, 0, 4, 3), 0) << last();
    EXPECT_EQ(input(b, 0, 0, 0), "=D5");
    EXPECT_EQ(text(b, 0, 0, 0), "4");
    const auto before = styles(b);
    // Moves A1:D5 onto itself, with the formula and the cell it reads both inside. Clearing the
    // source after writing the destination would wipe the block here, so the styles, the formula
    // and the value are compared again.
    ASSERT_EQ(tavrinel_book_move_range(b, 0, 0, 0, 4, 3, 0, 0, 0), 0) << last();
    EXPECT_EQ(styles(b), before);
    EXPECT_EQ(input(b, 0, 0, 0), "=D5");
    EXPECT_EQ(text(b, 0, 4, 3), "4");
}

TEST(BookMove, SideModelItemsMove) {
    Book b;
    // The merge A1:B1 is put straight into the side model as first row, first column, last row,
    // last column. Moved by five rows and five columns, it must read 5, 5, 5, 6, which is F6:G6.
    b.b->layout_of(0)->merges.push_back({0, 0, 0, 1});
    ASSERT_EQ(tavrinel_book_move_range(b, 0, 0, 0, 0, 1, 0, 5, 5), 0) << last();
    const auto& m = b.b->layouts[0].merges.at(0);
    EXPECT_EQ(std::tuple(m.first_row, m.first_col, m.last_row, m.last_col), std::tuple(5u, 5u, 5u, 6u));
    EXPECT_EQ(faults_of(*b.b), "");
}

TEST(BookMove, Refusals) {
    struct Case {
        const char* what;
        uint32_t sheet, r1, c1, r2, c2, to_sheet, to_row, to_col;
        const char* message;
    };
    // Rows run to index 1,048,575 and columns to 16,383. Three rows placed at 1,048,574 would end
    // at 1,048,576, one too far. In the overflow case 4,294,967,295 + 5 wraps to 4 in 32 bits and
    // would look like a row inside the sheet. For the merge A1:B1, moving A1 alone splits it at
    // the source, and dropping E5 on B1 splits it at the destination.
    const Case cases[] = {
        {"destination past the last row", 0, 0, 0, 2, 0, 0, 1'048'574, 0, "Блок не помещается на листе"},
        {"destination past the last column", 0, 0, 0, 0, 1, 0, 0, 16'383, "Блок не помещается на листе"},
        {"sums overflowing", 0, 0, 0, 5, 0, 0, 4'294'967'295u, 0, "Блок не помещается на листе"},
        {"inverted rows", 0, 3, 0, 2, 0, 0, 0, 0, "блок вне листа / block out of range"},
        {"inverted columns", 0, 0, 3, 0, 2, 0, 0, 0, "блок вне листа / block out of range"},
        {"column past the sheet", 0, 0, 0, 0, 16'384, 0, 0, 0, "блок вне листа / block out of range"},
        {"merge split at the source", 0, 0, 0, 0, 0, 0, 7, 7, "Нельзя изменить часть объединённой ячейки"},
        {"merge split at the destination", 0, 4, 4, 4, 4, 0, 0, 1, "Нельзя изменить часть объединённой ячейки"},
        {"source sheet", 2, 0, 0, 0, 0, 0, 1, 1, "нет листа 2 из 1 / sheet out of range"},
        {"destination sheet", 0, 0, 0, 0, 0, 3, 1, 1, "нет листа 3 из 1 / sheet out of range"},
    };
    // A new book for each case keeps a change made by one wrongly accepted move from affecting the
    // next. The text and the style set are read after the refusal to show that nothing was half
    // done.
    for (const auto& c : cases) {
        Book b;
        b.b->layout_of(0)->merges.push_back({0, 0, 0, 1});  // A1:B1
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "a1"), 0);
        style(b, 0, 0, 0, 100);
        EXPECT_EQ(tavrinel_book_move_range(b, c.sheet, c.r1, c.c1, c.r2, c.c2, c.to_sheet, c.to_row, c.to_col), -3)
            << c.what;
        EXPECT_EQ(last(), c.message) << c.what;
        EXPECT_EQ(text(b, 0, 0, 0), "a1") << c.what;
        EXPECT_EQ(styles(b), (std::set<Key>{{0, 0, 0, 100}})) << c.what;
    }
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "=SEQUENCE(3)"), 0);
    // The array starts in E1 and covers more than that cell, while the move below takes E1 alone
    // and would tear it apart. It is entered through the workbook object, so a recalculation is
    // asked for before the move.
    ASSERT_TRUE(b.b->workbook.set_array_formula(0, 0, 4, 2, 1, "=ROW()").has_value());
    ASSERT_EQ(tavrinel_book_recalculate(b), 0);
    EXPECT_EQ(tavrinel_book_move_range(b, 0, 0, 4, 0, 4, 0, 8, 8), -3);
    EXPECT_EQ(last(), "Нельзя изменить часть массива");
}

TEST(BookMove, ProtectedSheetsRefuseMoves) {
    Book b;
    ASSERT_EQ(tavrinel_book_add_sheet(b, "Two", nullptr), 0);
    // Protects the second sheet and leaves the first open. The moves below are refused with the
    // protected sheet as destination and as source, while a move within the first sheet still
    // succeeds.
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 1, 1, nullptr, 0x7FFF), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "x"), 0);
    EXPECT_EQ(tavrinel_book_move_range(b, 0, 0, 0, 0, 0, 1, 0, 0), -3);
    EXPECT_EQ(last().rfind("Лист защищён", 0), 0u) << last();
    EXPECT_EQ(tavrinel_book_move_range(b, 1, 0, 0, 0, 0, 0, 3, 3), -3);
    EXPECT_EQ(tavrinel_book_move_range(b, 0, 0, 0, 0, 0, 0, 3, 3), 0) << last();
    // Copying within the protected sheet is refused with a different text from a move.
    // rfind(prefix, 0) == 0 tests that the message starts with the given words, leaving its ending
    // free.
    EXPECT_EQ(tavrinel_book_copy_cell(b, 1, 0, 0, 1, 1), -3);
    EXPECT_EQ(last().rfind("Ячейка или диаграмма", 0), 0u) << last();
}

// Rows of a block taking listed rows' cells: what it carries and, for every
// argument it refuses, a book left as it was.
TEST(BookCarryRows, CarriesAndRefusals) {
    // Fills A1:A3 with 1 to 3 and B1:B3 with ten times the cell to the left. The format sits on
    // the first row and the style on the last, so each shows where its own row went.
    const auto filled = [](Book& b) {
        for (uint32_t r = 0; r < 3; ++r) {
            ASSERT_EQ(tavrinel_book_set_input(b, 0, r, 0, std::to_string(r + 1).c_str()), 0);
            ASSERT_EQ(tavrinel_book_set_input(b, 0, r, 1, ("=A" + std::to_string(r + 1) + "*10").c_str()), 0);
        }
        ASSERT_EQ(tavrinel_book_set_format(b, 0, 0, 0, "0.0"), 0);
        style(b, 0, 2, 1, 700);
    };
    {
        Book b;
        filled(b);
        // The first row of the block takes the third row's cells and the second takes the first
        // row's. The old second row is not listed and is lost, and the third row is left empty.
        const uint32_t sources[] = {2, 0};
        uint32_t cells[4] = {};
        uint64_t count = 9;
        // The list has room for one formula cell, yet count must report both that were carried,
        // which lets a caller see that its list was too short. The one entry fills two numbers,
        // row 0 and column 1, for B1. Starting count at 9 shows that the call writes it.
        ASSERT_EQ(tavrinel_book_carry_rows(b, 0, 0, 0, 2, 1, sources, 2, 1, cells, 1, &count), 0) << last();
        EXPECT_EQ(count, 2u) << "two formulas, one of them listed";
        EXPECT_EQ(cells[0], 0u);
        EXPECT_EQ(cells[1], 1u);
        EXPECT_EQ(input(b, 0, 0, 1), "=A1*10");
        // The formula from B3 now stands in B1 and reads A1, which holds the 3 carried up from A3,
        // hence 30.
        EXPECT_EQ(text(b, 0, 0, 1), "30");
        EXPECT_EQ(text(b, 0, 1, 0), "1.0");
        EXPECT_EQ(input(b, 0, 2, 0), "");
        EXPECT_EQ(input(b, 0, 2, 1), "");
        EXPECT_EQ(formats(b), (std::set<std::tuple<uint64_t, uint64_t, uint64_t, std::string>>{{0, 1, 0, "0.0"}}));
        EXPECT_EQ(styles(b), (std::set<Key>{{0, 0, 1, 700}}));
        EXPECT_EQ(faults_of(*b.b), "");
    }
    struct Case {
        const char* what;
        uint32_t sheet, r1, c1, r2, c2;
        std::vector<uint32_t> sources;
        uint32_t flags;
        const char* message;
    };
    // The block has rows 0 and 1 in the first case, so source row 2 lies outside it. Listing row 0
    // twice for a one-row block gets the block message and not the one for bad rows, so the number
    // of sources is tested before repeats are.
    const Case cases[] = {
        {"a row outside the block", 0, 0, 0, 1, 1, {0, 2}, 0, "неверные строки блока / bad rows of the block"},
        {"a row listed twice", 0, 0, 0, 2, 1, {1, 1}, 0, "неверные строки блока / bad rows of the block"},
        {"more rows than the block", 0, 0, 0, 0, 1, {0, 0}, 0, "блок вне листа / block out of range"},
        {"inverted rows", 0, 2, 0, 0, 1, {0}, 0, "блок вне листа / block out of range"},
        {"column past the sheet", 0, 0, 0, 2, 16'384, {0}, 0, "блок вне листа / block out of range"},
        {"unknown flags", 0, 0, 0, 2, 1, {0}, 2, "блок вне листа / block out of range"},
        {"no such sheet", 1, 0, 0, 2, 1, {0}, 0, "нет листа 1 из 1 / sheet out of range"},
    };
    for (const Case& c : cases) {
        Book b;
        filled(b);
        EXPECT_EQ(tavrinel_book_carry_rows(b, c.sheet, c.r1, c.c1, c.r2, c.c2, c.sources.data(),
                                           uint32_t(c.sources.size()), c.flags, nullptr, 0, nullptr),
                  -3)
            << c.what;
        EXPECT_EQ(last(), c.message) << c.what;
        EXPECT_EQ(input(b, 0, 2, 1), "=A3*10") << c.what;
        EXPECT_EQ(formats(b), (std::set<std::tuple<uint64_t, uint64_t, uint64_t, std::string>>{{0, 0, 0, "0.0"}}))
            << c.what;
        EXPECT_EQ(styles(b), (std::set<Key>{{0, 2, 1, 700}})) << c.what;
    }
    Book b;
    filled(b);
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0x7FFF), 0);
    // Swapping the first two rows is a valid request in itself, so the refusal comes from the
    // protection. A1 still showing 1.0 means the swap did not start.
    const uint32_t sources[] = {1, 0};
    EXPECT_EQ(tavrinel_book_carry_rows(b, 0, 0, 0, 1, 1, sources, 2, 0, nullptr, 0, nullptr), -3);
    EXPECT_EQ(last().rfind("Лист защищён", 0), 0u) << last();
    EXPECT_EQ(text(b, 0, 0, 0), "1.0");
}

TEST(BookCopy, FormulasShiftAsAFillDoes) {
    struct Case {
        const char* formula;
        uint32_t to_row, to_col;
        const char* want;
    };
    // Each formula is copied from A1, so the target's row and column are also the shift. For
    // "=B$1+$B1" copied two down and two right, B$1 moves only its column and becomes D$1, while
    // $B1 moves only its row and becomes $B3.
    const Case cases[] = {
        {"=B1", 2, 0, "=B3"},
        {"=$B$1", 2, 0, "=$B$1"},
        {"=B$1+$B1", 2, 2, "=D$1+$B3"},
        {"=SUM(B1:B2)", 0, 3, "=SUM(E1:E2)"},
    };
    for (const auto& c : cases) {
        Book b;
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, c.formula), 0);
        ASSERT_EQ(tavrinel_book_copy_cell(b, 0, 0, 0, c.to_row, c.to_col), 0) << last();
        EXPECT_EQ(input(b, 0, c.to_row, c.to_col), c.want) << c.formula;
        // Unlike a move, a copy must leave the source formula as it was.
        EXPECT_EQ(input(b, 0, 0, 0), c.formula);
    }
}

TEST(BookCopy, ValuesFormatsAndStyles) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "0.25"), 0);
    ASSERT_EQ(tavrinel_book_set_format(b, 0, 0, 0, "0%"), 0);
    style(b, 0, 0, 0, 1200);
    ASSERT_EQ(tavrinel_book_copy_cell(b, 0, 0, 0, 1, 1), 0) << last();
    EXPECT_EQ(text(b, 0, 1, 1), "25%");
    EXPECT_EQ(styles(b), (std::set<Key>{{0, 0, 0, 1200}, {0, 1, 1, 1200}}));
    // An empty unstyled cell empties the target and takes its look away.
    ASSERT_EQ(tavrinel_book_copy_cell(b, 0, 9, 9, 1, 1), 0) << last();
    EXPECT_EQ(text(b, 0, 1, 1), "");
    EXPECT_EQ(styles(b), (std::set<Key>{{0, 0, 0, 1200}}));
    EXPECT_EQ(formats(b), (std::set<std::tuple<uint64_t, uint64_t, uint64_t, std::string>>{{0, 0, 0, "0%"}}));
    // A spilled value is copied as the value it shows.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 5, "=SEQUENCE(3)"), 0);
    // The formula in F1 spills down to F3, which shows 3 without holding a formula of its own. H1
    // must therefore get 3 as plain input, not a shifted SEQUENCE.
    ASSERT_EQ(tavrinel_book_copy_cell(b, 0, 2, 5, 0, 7), 0) << last();
    EXPECT_EQ(input(b, 0, 0, 7), "3");
}

TEST(BookCopy, CellsOutsideTheSheet) {
    struct Case {
        uint32_t row, col, to_row, to_col;
        const char* message;
    };
    // Column 16,384 and row 1,048,576 are one past the last index. In the last case both cells are
    // outside, and the message names the source, so the source is checked first.
    const Case cases[] = {
        {0, 0, 0, 16'384, "ячейка (0, 16384) вне листа / cell out of the sheet"},
        {0, 0, 1'048'576, 0, "ячейка (1048576, 0) вне листа / cell out of the sheet"},
        {0, 16'384, 1'048'576, 0, "ячейка (0, 16384) вне листа / cell out of the sheet"},
    };
    for (const auto& c : cases) {
        Book b;
        EXPECT_EQ(tavrinel_book_copy_cell(b, 0, c.row, c.col, c.to_row, c.to_col), -3);
        EXPECT_EQ(last(), c.message);
    }
    Book b;
    EXPECT_EQ(tavrinel_book_copy_cell(b, 1, 0, 0, 1, 1), -3);
    EXPECT_EQ(last(), "нет листа 1 из 1 / sheet out of range");
}

}  // namespace TAVRINEL_FILE_LOCAL

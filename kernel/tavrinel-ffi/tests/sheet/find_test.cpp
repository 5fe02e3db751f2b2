// Find: case, entire cell, wrap-around, displayed texts, formula texts in
// the handle's locale, spilled values and hidden formulas.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "book_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
using Hit = std::optional<std::pair<int32_t, int32_t>>;

// Bits of the options argument, combined with |. With 0 the search ignores case, accepts a match
// inside a longer text and reads the shown texts instead of the formulas.
constexpr int32_t CASE = 1, ENTIRE = 2, FORMULAS = 4;

// Row and col name the cell the search starts after, and that cell is itself tried last. The
// default start at A1 therefore still finds a match in A1, but only when no other cell matches.
// Every call here must succeed with status 0; the refused ones call the kernel directly.
Hit find(const TavrinelBook* b, const char* what, int32_t options, uint32_t row = 0, uint32_t col = 0) {
    // The starting values are ones no search gives, so an output the kernel left unwritten shows
    // up: 7 would count as a match and then return (-9, -9), which no case expects.
    uint8_t found = 7;
    int32_t r = -9, c = -9;
    EXPECT_EQ(tavrinel_book_find(b, 0, what, options, row, col, &found, &r, &c), 0) << last();
    if (found == 0) {
        EXPECT_EQ(std::pair(r, c), std::pair(-9, -9)) << "outputs written without a match";
        return std::nullopt;
    }
    return std::pair(r, c);
}

TEST(BookFind, CaseAndEntireCell) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 1, "xAbx"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 2, 0, "ab"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 3, 0, "AB"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 4, 0, "ДОМ"), 0);
    // The rows tell the options apart by where the match lands. A plain "ab" stops at "xAbx" in
    // (0, 1); CASE skips it for "ab" in (2, 0); ENTIRE with CASE on "AB" skips that too and
    // reaches (3, 0). The Cyrillic rows show that case folding is not limited to ASCII.
    struct Case {
        const char* what;
        int32_t options;
        Hit want;
    };
    const Case cases[] = {
        {"ab", 0, std::pair(0, 1)},        {"ab", CASE, std::pair(2, 0)},
        {"ab", ENTIRE, std::pair(2, 0)},   {"AB", ENTIRE | CASE, std::pair(3, 0)},
        {"xabx", ENTIRE, std::pair(0, 1)}, {"xab", ENTIRE, std::nullopt},
        {"дом", 0, std::pair(4, 0)},       {"дом", CASE, std::nullopt},
        {"zz", 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(find(b, c.what, c.options), c.want) << c.what << " " << c.options;
}

TEST(BookFind, WrapsAroundInRowMajorOrder) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 3, "cat"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 1, "cat"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 4, 0, "cat"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 6, 2, "dog"), 0);
    // Each search starts at the previous match, as a repeated find next would: (1, 1), (1, 3), (4,
    // 0), then round to (1, 1). The cells were entered with column 3 before column 1, so the order
    // comes from position and not from entry.
    EXPECT_EQ(find(b, "cat", 0, 0, 0), std::pair(1, 1));
    EXPECT_EQ(find(b, "cat", 0, 1, 1), std::pair(1, 3));
    EXPECT_EQ(find(b, "cat", 0, 1, 3), std::pair(4, 0));
    EXPECT_EQ(find(b, "cat", 0, 4, 0), std::pair(1, 1));
    EXPECT_EQ(find(b, "dog", 0, 6, 2), std::pair(6, 2)) << "a single match is found from itself";
    // A start far beyond the sheet is no error: it counts as past the last cell, so the search
    // goes on from the top.
    EXPECT_EQ(find(b, "cat", 0, 4'000'000'000u, 4'000'000'000u), std::pair(1, 1));
}

TEST(BookFind, NumbersByTheirDisplayedText) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "1234567"), 0);
    ASSERT_EQ(tavrinel_book_set_format(b, 0, 0, 0, "#,##0"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 0, "0.5"), 0);
    ASSERT_EQ(tavrinel_book_set_format(b, 0, 1, 0, "0%"), 0);
    // The stored digits are not what the cell shows: under #,##0 the text is 1,234,567, and 0.5
    // under 0% is 50%. Only the shown form matches, with its separators and its percent sign.
    EXPECT_EQ(find(b, "1234567", 0), std::nullopt);
    EXPECT_EQ(find(b, "1,234,567", 0), std::pair(0, 0));
    EXPECT_EQ(find(b, "50%", ENTIRE), std::pair(1, 0));
    EXPECT_EQ(find(b, "0.5", 0), std::nullopt);
}

TEST(BookFind, FormulasInTheHandlesLocale) {
    struct Case {
        const char* locale;
        const char* what;
        int32_t options;
        bool found;
    };
    // The same sum is called СУММ in a ru book and SUM in an en book, and a search knows only the
    // name of its own locale. Without FORMULAS neither name is found, as the cell shows 3. The
    // last row shows that formula texts too match in part and in either case.
    const Case cases[] = {
        {"ru", "СУММ", FORMULAS, true},    {"ru", "SUM", FORMULAS, false}, {"en", "SUM", FORMULAS, true},
        {"en", "СУММ", FORMULAS, false},   {"ru", "СУММ", 0, false},       {"en", "SUM", 0, false},
        {"en", "=sum(a1", FORMULAS, true},
    };
    for (const auto& c : cases) {
        Book b(c.locale);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "1"), 0);
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 1, 0, "2"), 0);
        // The formula has to be typed in the handle's own language, hence the choice by the first
        // letter of the locale.
        ASSERT_EQ(tavrinel_book_set_input(b, 0, 3, 3, c.locale[0] == 'r' ? "=СУММ(A1:A2)" : "=SUM(A1:A2)"), 0)
            << last();
        EXPECT_EQ(find(b, c.what, c.options).has_value(), c.found) << c.locale << " " << c.what;
    }
}

TEST(BookFind, SpilledValuesAreFound) {
    Book b;
    // C1 spills 10, 11 and 12 down to C3. The match is reported at the cell that shows the value,
    // so 11 is at (1, 2) and not at the formula in (0, 2).
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 2, "=SEQUENCE(3,1,10)"), 0);
    EXPECT_EQ(find(b, "11", ENTIRE), std::pair(1, 2));
    EXPECT_EQ(find(b, "12", ENTIRE, 2, 2), std::pair(2, 2));
}

// Stored and spilled cells in one row-major order, across the first page
// boundary of the cell store (row 1024) and at the sheet's last cell.
TEST(BookFind, NextMatchesRunInOneOrderOverStoredAndSpilledCells) {
    Book b;
    const std::pair<uint32_t, uint32_t> stored[] = {{0, 0}, {1023, 1}, {1024, 0}, {1024, 4}, {1'048'575, 16'383}};
    for (const auto& [r, c] : stored) ASSERT_EQ(tavrinel_book_set_input(b, 0, r, c, "7"), 0);
    // With step 0 the formula fills a 2 by 2 block with 7, from (1023, 2) to (1024, 3). The
    // spilled cells thus fall between stored ones in both rows, and the block crosses the page
    // boundary.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 1023, 2, "=SEQUENCE(2,2,7,0)"), 0) << last();
    // An 8 never matches the search for 7; it gives the cases below a start cell that holds
    // something else.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 500, 0, "8"), 0);
    const std::pair<int32_t, int32_t> order[] = {{0, 0},    {1023, 1}, {1023, 2}, {1023, 3},          {1024, 0},
                                                 {1024, 2}, {1024, 3}, {1024, 4}, {1'048'575, 16'383}};
    // Starting at match k must give match k + 1, and the modulo makes the last cell of the sheet
    // lead back to (0, 0).
    const std::size_t n = std::size(order);
    for (std::size_t k = 0; k < n; ++k)
        EXPECT_EQ(find(b, "7", ENTIRE, order[k].first, order[k].second), order[(k + 1) % n]) << k;
    // Starts that are not matches themselves. A column past the edge means the end of that row, so
    // (5, max) goes on at row 6 and reaches (1023, 1). A row past the end wraps to (0, 0) whatever
    // its column.
    struct Case {
        uint32_t row, col;
        std::pair<int32_t, int32_t> want;
    } cases[] = {
        {500, 0, {1023, 1}},
        {1023, 0, {1023, 1}},
        {1024, 1, {1024, 2}},
        {5, 0xFFFF'FFFF, {1023, 1}},
        {0xFFFF'FFFF, 0xFFFF'FFFF, {0, 0}},
        {0xFFFF'FFFF, 0, {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(find(b, "7", ENTIRE, c.row, c.col), c.want) << c.row << " " << c.col;
    EXPECT_EQ(find(b, "8", ENTIRE, 500, 0), std::pair(500, 0));
}

TEST(BookFind, HiddenFormulasOfProtectedSheetsStayHidden) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "=PI()"), 0);
    ASSERT_EQ(tavrinel_book_set_cell_protection(b, 0, 0, 0, 0, 0, 1, 1), 0) << last();
    // The hidden mark alone changes nothing: the formula is found until the sheet is protected, so
    // this search has to come before the protection.
    EXPECT_EQ(find(b, "PI", FORMULAS), std::pair(0, 0));
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0), 0);
    EXPECT_EQ(find(b, "PI", FORMULAS), std::nullopt);
    EXPECT_EQ(find(b, "3.14", 0), std::pair(0, 0)) << "the shown value is not hidden";
}

TEST(BookFind, Refusals) {
    Book b;
    uint8_t f;
    int32_t r, c;
    struct Case {
        const TavrinelBook* book;
        uint32_t sheet;
        const char* what;
        uint8_t* found;
        int32_t* row;
        const char* message;
    };
    // Each row breaks one argument, except the last, which has both a null book and a null output:
    // its message shows that the pointers are checked before the book. In the third row 0xC3 opens
    // a two-byte character that the bracket does not continue.
    const Case cases[] = {
        {b, 0, "", &f, &r, "пустой текст поиска / empty search text"},
        {b, 0, nullptr, &f, &r, "пустой текст поиска / empty search text"},
        {b, 0, "\xC3(", &f, &r, "текст / text не UTF-8 / текст / text is not UTF-8"},
        {b, 1, "x", &f, &r, "нет листа 1 из 1 / sheet out of range"},
        {nullptr, 0, "x", &f, &r, "книга NULL / null book"},
        {b, 0, "x", nullptr, &r, "указатель NULL / null pointer"},
        {b, 0, "x", &f, nullptr, "указатель NULL / null pointer"},
        {nullptr, 0, "x", nullptr, &r, "указатель NULL / null pointer"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(tavrinel_book_find(k.book, k.sheet, k.what, 0, 0, 0, k.found, k.row, &c), -3) << k.message;
        EXPECT_EQ(last(), k.message);
    }
    // Finding nothing is a success with found at 0, not a refusal; the helper checks the status.
    EXPECT_EQ(find(b, "x", 0), std::nullopt) << "an empty sheet has nothing to find";
}

}  // namespace TAVRINEL_FILE_LOCAL

/*
 * Checks how zero-based rows and columns become the names a user sees, and how ranges are ordered
 * and written. Ranges hold row then column for each corner, and the sheet's limits serve as the
 * edge cases.
 */
#include "tavrinel-vizaza/model/grid.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza::grid;

TEST(ColName, BijectiveBase26) {
    // There is no zero digit: 26 one-letter and 676 two-letter names use up columns 0 to 701, so
    // 702 is "AAA".
    struct Case {
        const char* shows;
        std::uint32_t col;
        const char* name;
    } cases[] = {
        {"first column", 0, "A"},        {"last single letter", 25, "Z"},
        {"first two letters", 26, "AA"}, {"27 is AB", 27, "AB"},
        {"last two letters", 701, "ZZ"}, {"first three letters", 702, "AAA"},
        {"last column", 16'383, "XFD"},  {"the all-ones value is no column", 0xFFFF'FFFFu, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(col_name(c.col), c.name) << c.shows;
}

TEST(CellName, ColumnThenRowFromOne) {
    // The row comes first in the call but last in the name: row 4, column 2 gives "C5".
    EXPECT_EQ(cell_name(4, 2), "C5");
    EXPECT_EQ(cell_name(0, 16'383), "XFD1");
    EXPECT_EQ(cell_name(1'048'575, 0), "A1048576");
}

TEST(Range, MakeSortsTheCorners) {
    EXPECT_EQ(Range::make(5, 1, 2, 3), (Range{2, 1, 5, 3}));
    // Rows and columns are sorted separately, so equal rows still have columns 9 and 2 swapped.
    EXPECT_EQ(Range::make(0, 9, 0, 2), (Range{0, 2, 0, 9}));
}

TEST(Range, A1Text) {
    struct Case {
        const char* shows;
        Range r;
        const char* text;
    } cases[] = {
        {"one cell", {0, 0, 0, 0}, "A1"},
        {"two rows", {0, 0, 1, 0}, "A1:A2"},
        {"a block", {1, 1, 8, 3}, "B2:D9"},
        {"a whole column keeps its row numbers", {0, 0, ROWS - 1, 0}, "A1:A1048576"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.r.a1(), c.text) << c.shows;
}

}  // namespace TAVRINEL_FILE_LOCAL

// Ranges many columns wide and a few rows tall find their formulas by row,
// through whole-line edits of both kinds.
#include <gtest/gtest.h>

#include "engine_fixture.h"

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

TEST(WideShortRanges, DependentsFollowEditsAndMovedLines) {
    Book b;
    // A1:CZ2 is 104 columns by 2 rows; A3:CZ80 104 by 78, scanned as before.
    b.set("A1", "1");
    b.set("CZ2", "2");
    b.set("A50", "10");
    b.set("E90", "=SUM(A1:CZ2)");
    b.set("F90", "=SUM(A3:CZ80)");
    b.recalc();
    EXPECT_EQ(b.get("E90"), "3");
    EXPECT_EQ(b.get("F90"), "10");
    b.set("B2", "5");
    b.recalc();
    EXPECT_EQ(b.get("E90"), "8");
    // Rows inserted above: the range is rows 3-4 now, and still found by its cells.
    ASSERT_TRUE(b.wb.insert_rows(0, 0, 2));
    b.set("C3", "100");
    b.set("C1", "1000");
    b.recalc();
    EXPECT_EQ(b.get("E92"), "108");
    // Columns inserted inside it: wider, still one row band.
    ASSERT_TRUE(b.wb.insert_cols(0, 1, 1));
    b.set("B4", "7");
    b.recalc();
    EXPECT_EQ(b.get("F92"), "115");
    b.set("A52", "20");
    b.recalc();
    EXPECT_EQ(b.get("G92"), "20");
}

}  // namespace TAVRINEL_FILE_LOCAL

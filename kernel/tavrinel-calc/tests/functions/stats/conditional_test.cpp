/*
 * Evaluates conditional counts, sums, averages and extremes on small fixed sheets and compares
 * each result with a literal text. The single-sheet cases share the constant cell table SHEET,
 * which is handed to a common checker together with formula and answer pairs, so changing one cell
 * there can move many answers. The two-sheet case fills a Book of its own instead: it adds the
 * sheet, sets the cells, recalculates once and only then reads results.
 */
#include <gtest/gtest.h>

#include "numeric_cases.h"

namespace TAVRINEL_FILE_LOCAL {

using function_cases::Case;

// A1:A5 = 1, -2, 3, "x", #N/A; B1:B5 = 10, 20, "7", TRUE, 50; C1:C5 = 5, 0,
// 5, 5, 5; A7:A8 = ">0", "x"; D1:D3 = #N/A, 2, 4 (values); E1:E3 = 1, 0, 1;
// J10 is filled, so the sheet's used rows end at 10.
const function_cases::Cells SHEET = {
    {"A1", "1"},  {"A2", "-2"},     {"A3", "3"},    {"A4", "x"},  {"A5", "#N/A"}, {"B1", "10"},
    {"B2", "20"}, {"B3", "=\"7\""}, {"B4", "TRUE"}, {"B5", "50"}, {"C1", "5"},    {"C2", "0"},
    {"C3", "5"},  {"C4", "5"},      {"C5", "5"},    {"A7", ">0"}, {"A8", "x"},    {"D1", "#N/A"},
    {"D2", "2"},  {"D3", "4"},      {"E1", "1"},    {"E2", "0"},  {"E3", "1"},    {"J10", "z"},
};

// A criteria range and a value range of different shape give #VALUE! in COUNTIFS, while SUMIF
// stretches a single-cell sum range from its corner: with B1 and ">-5", rows 1 to 3 match and 10 +
// 20 gives 30, the text "7" adding nothing. An error counts only if its row is selected: criterion
// 1 on E1:E3 picks the #N/A in D1, criterion 0 picks just the 2 in D2.
TEST(ConditionalAggregates, EdgeCases) {
    // Column A has 7 filled cells, so 1048576 - 7 = 1048569 are empty; A:XFD has 16384 such
    // columns and 24 filled cells, hence 17179869184 - 24 = 17179869160.
    function_cases::check(SHEET, {
                                     // Cut-off empty cells of whole columns are counted without being read.
                                     {"=COUNTIF(F:F,\"\")", "1048576"},
                                     {"=COUNTIF(A:A,\"\")", "1048569"},
                                     {"=COUNTIF(A:A,\"<>\")", "7"},
                                     {"=COUNTIFS(A:A,\"\",C:C,\"\")", "1048569"},
                                     {"=COUNTIF(A:XFD,\"\")", "17179869160"},
                                     {"=COUNTIF(A:A,\">0\")", "2"},
                                     {"=COUNTIF(A1:A5,A7:A8)", "{2;1}"},
                                     {"=COUNTIF(A1:A5,{\">0\",\"<0\"})", "{2,1}"},
                                     {"=COUNTIFS(A1:A5,\">0\",B1:B4,\">0\")", "#VALUE!"},
                                     {"=COUNTIFS(A1:A5,\">0\",B1:B5)", "#VALUE!"},
                                     {"=COUNTIFS(A1:A5,\">0\",C1:C5,5)", "2"},
                                     {"=COUNTIFS(A1:A5,\">0\",C1:C5,A7)", "2"},
                                     {"=SUMIF(A1:A5,\">0\",B1)", "10"},
                                     {"=SUMIF(A1:A5,\">-5\",B1)", "30"},
                                     {"=SUMIFS(B1,A1:A5,\">0\")", "10"},
                                     {"=SUMIFS(B1,A1:A5,\">0\",C1:C5,\">0\")", "#VALUE!"},
                                     {"=SUMIFS(B1:B5,A1:A5,\">0\",C1:C5,\">0\")", "10"},
                                     {"=SUMIF({1,2,3},\">1\")", "#VALUE!"},
                                     {"=COUNTIF({1,2,3},\">1\")", "2"},
                                     {"=SUMIF(A1:A5,\">0\")", "4"},
                                     {"=AVERAGEIF(A1:A5,\">100\")", "#DIV/0!"},
                                     {"=MAXIFS(B1:B5,A1:A5,\">100\")", "0"},
                                     {"=MINIFS(B1:B5,A1:A5,\">100\")", "0"},
                                     {"=SUMIF(A1:A5,\">100\",B1:B5)", "0"},
                                     {"=AVERAGEIF(C1:C5,5,B1:B5)", "30"},
                                     {"=MAXIFS(B1:B5,C1:C5,5)", "50"},
                                     {"=MINIFS(B1:B5,C1:C5,5)", "10"},
                                     {"=AVERAGEIFS(B1:B5,C1:C5,\">0\",A1:A5,\"<>x\")", "30"},
                                     {"=SUMIF(E1:E3,1,D1:D3)", "#N/A"},
                                     {"=SUMIF(E1:E3,0,D1:D3)", "2"},
                                     {"=SUMIFS(B1:B5,C1:C5,5)", "60"},
                                     {"=COUNTIF(A1:A5,\"#N/A\")", "1"},
                                     {"=COUNTIF(A1:A5,\"<>\")", "5"},
                                     {"=COUNTIF(B1:B5,7)", "1"},
                                     {"=SUMIF(A1:A5,\"x\",C1:C5)", "5"},
                                     {"=COUNTIF(A1:A5,#N/A)", "1"},
                                     {"=COUNTIF(#DIV/0!,1)", "#DIV/0!"},
                                     {"=COUNTIF((A1:A2,B1:B2),1)", "#VALUE!"},
                                     {"=SUMIF(A1:A5,1,{1,2})", "#VALUE!"},
                                     {"=SUMIF(A1:A5,1,#REF!)", "#REF!"},
                                     {"=COUNTIFS(A1:A5,\">0\",{1;2;3;4;5},\">2\")", "1"},
                                     {"=COUNTIFS({1;2},\">0\",A1:A5,\">0\")", "#VALUE!"},
                                     {"=COUNTIFS({1;2},\">0\",{3;4},\">3\")", "1"},
                                     {"=SUMIF(B1:B5,\">=20\")", "70"},
                                 });
}

// Criteria ranges on two sheets: the cells of one sheet beyond the other
// sheet's used rows still take part, and the cut-off count stays exact.
TEST(ConditionalAggregates, RangesOnSheetsOfDifferentLength) {
    engine_test::Book b;
    // The added sheet gets index 1, which the later set calls pass as their last argument, so it
    // has to exist before them.
    b.wb.add_sheet("Other");
    b.set("A1", "x");
    for (int r = 1; r <= 20; ++r) b.set("A" + std::to_string(r), r % 2 ? "x" : "y", 1);
    b.set("B1", "=COUNTIFS(A:A,\"\",Other!A:A,\"x\")");
    // Rows 1 to 20 are filled on the other sheet, which leaves 1048576 - 20 = 1048556 rows empty
    // on both.
    b.set("B2", "=COUNTIFS(A:A,\"\",Other!A:A,\"\")");
    // The same pairs with the longer sheet first: the count must not depend on which range leads.
    b.set("B3", "=COUNTIFS(Other!A:A,\"\",A:A,\"\")");
    b.set("B4", "=SUMIFS(Other!C:C,A:A,\"\")");
    // Row 15 lies below everything filled on the first sheet, yet its empty A15 still selects this
    // 5.
    b.set("C15", "5", 1);
    b.recalc();
    EXPECT_EQ(b.get("B1"), "9");  // rows 3, 5, …, 19 on the other sheet
    EXPECT_EQ(b.get("B2"), "1048556");
    EXPECT_EQ(b.get("B3"), "1048556");
    EXPECT_EQ(b.get("B4"), "5");
}

}  // namespace TAVRINEL_FILE_LOCAL

// Database functions, SUBTOTAL, AGGREGATE, PERCENTOF, matrices, series and
// number-text conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "function_cases.h"

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

// A1:C6: a database with headers Name, 2023 (a number), Score; E1:F3 criteria.
void database(Book& b) {
    // The Score column holds one of each kind: the numbers 5 and 7, an error, a blank and a text.
    // The name ann appears twice, so a criterion on it selects two records, with 10 and 40.
    const char* rows[][3] = {
        {"Name", "2023", "Score"}, {"ann", "10", "5"}, {"bob", "20", "#N/A"},
        {"cy", "30", "7"},         {"ann", "40", ""},  {"dee", "50", "x"},
    };
    // An empty string leaves its cell unset rather than storing empty text, so C5 is a true blank.
    // This is what separates DCOUNTA's 4 from the 5 records.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c)
            if (*rows[r][c]) b.set(std::string(1, char('A' + c)) + std::to_string(r + 1), rows[r][c]);
    b.set("E1", "Name");
    b.set("E2", "ann");
    // F2 and F3 stay empty. E1:F2 therefore selects the same records as E1:E2, because a blank
    // criteria cell sets no condition.
    b.set("F1", "2023");
    // A header that matches no column. G2 is left blank, so a range down to G3 has an empty row,
    // and that row alone lets every record through.
    b.set("G1", "Nope");
    b.set("G3", "1");
    b.set("H1", "2023");
    // Text 2023 under the header 2023 equals none of the quantities, so the row below, >25,
    // decides: 30 + 40 + 50 = 120.
    b.set("H2", "'2023");
    b.set("H3", ">25");
    b.set("I1", "Name");
    // Two rows under one header are alternatives: ann or cy gives 10 + 40 + 30 = 80. I2:I3 without
    // the header is also used, as a criteria range whose first cell names no column.
    b.set("I2", "ann");
    b.set("I3", "cy");
}

// The field may be a header in any case or a position. The text "2023" finds the header, but F1
// holds the number 2023, is taken as a position and gives #VALUE!. Without a field, or with a
// blank cell for it, DCOUNT counts the selected records. An error in the database argument is
// reported before one in the criteria.
TEST(Database, Table) {
    // Over all records the Score aggregates use only 5 and 7 and pass over the #N/A: sum 12, mean
    // 6, product 35, sample variance (1 + 1) / 1 = 2, population variance 2 / 2 = 1. DCOUNTA gives
    // 4 since it counts the error and the text but not the blank. DGET returns the cell itself, so
    // bob gives #N/A and the blank gives 0; two matching records are #NUM!.
    check_cases(database, {
                              {"=DSUM(A1:C6,\"2023\",E1:E1)", "150"},
                              {"=DCOUNT(A1:C6,,E1:E1)", "5"},
                              {"=DSUM(A1:C6,2,E1:E2)", "50"},
                              {"=DSUM(A1:C6,F1,E1:E2)", "#VALUE!"},
                              {"=DSUM(A1:C6,\"name\",E1:E2)", "0"},
                              {"=DSUM(A1:C6,\"NAME\",E1:E2)", "0"},
                              {"=DSUM(A1:C6,\"score\",E1:E2)", "5"},
                              {"=DSUM(A1:C6,\"zz\",E1:E2)", "#VALUE!"},
                              {"=DSUM(A1:C6,#N/A,E1:E2)", "#VALUE!"},
                              {"=DSUM(A1:C6,2,I1:I3)", "80"},
                              {"=DSUM(A1:C6,2,E1:F2)", "50"},
                              {"=DSUM(A1:C6,2,F1:G3)", "150"},
                              {"=DSUM(A1:C6,2,G1:G3)", "150"},
                              {"=DSUM(A1:C6,2,H1:H3)", "120"},
                              {"=DGET(A1:C6,3,E1:E2)", "#NUM!"},
                              {"=DGET(A1:C6,3,I2:I3)", "#VALUE!"},
                              {"=DGET(A1:C6,2,I1:I3)", "#NUM!"},
                              {"=DGET(A1:C6,\"Score\",{\"Name\";\"cy\"})", "7"},
                              {"=DGET(A1:C6,\"Score\",{\"Name\";\"bob\"})", "#N/A"},
                              {"=DGET(A1:C6,\"Score\",{\"2023\";40})", "0"},
                              {"=DSUM(A1:C6,3,I1:I1)", "12"},
                              {"=DAVERAGE(A1:C6,3,I1:I1)", "6"},
                              {"=DMAX(A1:C6,3,I1:I1)", "7"},
                              {"=DMIN(A1:C6,3,I1:I1)", "5"},
                              {"=DCOUNTA(A1:C6,3,I1:I1)", "4"},
                              {"=DCOUNT(A1:C6,3,I1:I1)", "2"},
                              {"=DPRODUCT(A1:C6,3,I1:I1)", "35"},
                              {"=DSTDEV(A1:C6,3,I1:I1)", "1.4142135623731"},
                              {"=DSTDEVP(A1:C6,3,I1:I1)", "1"},
                              {"=DVAR(A1:C6,3,I1:I1)", "2"},
                              {"=DVARP(A1:C6,3,I1:I1)", "1"},
                              {"=DSUM(A1:C6,,E1:E2)", "0"},
                              {"=DSUM(A1:C6,Z99,E1:E2)", "#VALUE!"},
                              {"=DCOUNT(A1:C6,Z99,E1:E2)", "2"},
                              {"=DPRODUCT(A1:C6,3,{\"Name\";\"dee\"})", "1"},
                              {"=DAVERAGE(A1:C6,3,{\"Name\";\"zz\"})", "#DIV/0!"},
                              {"=DMAX(A1:C6,3,{\"Name\";\"zz\"})", "0"},
                              {"=DVAR(A1:C6,3,{\"Name\";\"cy\"})", "#DIV/0!"},
                              {"=DSUM(1/0,3,#N/A)", "#DIV/0!"},
                              {"=DSUM(A1:C6,3,#N/A)", "#N/A"},
                              {"=DSUM(A1:C6,5,I1:I1)", "#VALUE!"},
                          });
}

// A1:A6 = 1, 2, 3, 4, 5, 6; row 2 hidden by hand, row 4 by the autofilter;
// A8 a nested SUBTOTAL, A9 text mentioning one, B1:B3 with an error.
void hidden_rows(Book& b) {
    // Each value equals its row number, so a sum shows which rows were left out: all six give 21,
    // 17 lacks row 4, and 15 lacks rows 2 and 4.
    for (int i = 1; i <= 6; ++i) b.set("A" + std::to_string(i), std::to_string(i));
    // Evaluates to 1 + 2 = 3, since code 9 keeps the row hidden by hand. The outer SUBTOTAL must
    // not add it again, while AGGREGATE with option 4 does: 21 + 3 = 24.
    b.set("A8", "=SUBTOTAL(9,A1:A2)");
    // SUBTOTAL(3,A1:A9) is expected to be 5, rows 1, 2, 3, 5 and 6, so this cell is left out along
    // with A8 although the name stands only in a string. AGGREGATE(3,4,A1:A9) counts both and
    // gives 8.
    b.set("A9", "=\"subtotal(\"&1");
    b.set("B1", "1");
    b.set("B2", "#N/A");
    b.set("B3", "3");
    // Column C mixes the numbers 5, 9 and 2 with an error and a text. With option 6 the error is
    // skipped but hidden rows stay, so the second largest is 5.
    b.set("C1", "5");
    b.set("C2", "=1/0");
    b.set("C3", "9");
    b.set("C4", "2");
    b.set("C5", "x");
    // The sets count from 0: 1 and 3 are sheet rows 2 and 4. Row 4 is in both sets, as a filtered
    // row is also a hidden one.
    b.wb.sheets[0].hidden_rows = {1, 3};
    b.wb.sheets[0].filtered_rows = {3};
}

// Code 111 uses 1, 3, 5 and 6: mean 3.75, squared deviations 14.75, divided by 4 is 3.6875. A
// fractional code is cut, so 9.9 acts as 9. Counting treats an error as content (3 for B1:B3) or
// skips it (2), while a sum passes it on.
TEST(Subtotal, Table) {
    // For the k-th largest, k is rounded up: 1.2 acts as 2 and 0.5 as 1. Option 0 keeps even the
    // filtered row, so the median of A1:A6 is 3.5. The 0.3 percentile sits at 1 + 0.3 * 5 = 2.5 in
    // the inclusive form and at 0.3 * 7 = 2.1 in the exclusive one. Option 6 skips errors inside
    // an array, as in 1/{1,0,2}, but an argument that is itself an error is returned.
    check_cases(hidden_rows, {
                                 {"=SUBTOTAL(109,A1:A6)", "15"},
                                 {"=SUBTOTAL(9,A1:A6)", "17"},
                                 {"=SUBTOTAL(12,A1:A6)", "#VALUE!"},
                                 {"=SUBTOTAL(0,A1:A6)", "#VALUE!"},
                                 {"=SUBTOTAL(9.9,A1:A6)", "17"},
                                 {"=SUBTOTAL(111,A1:A6)", "3.6875"},
                                 {"=SUBTOTAL(100,A1:A6)", "#VALUE!"},
                                 {"=SUBTOTAL(9,A1:A9)", "17"},
                                 {"=AGGREGATE(9,4,A1:A9)", "24"},
                                 {"=SUBTOTAL(3,A1:A9)", "5"},
                                 {"=AGGREGATE(3,4,A1:A9)", "8"},
                                 {"=SUBTOTAL(9,B1:B3)", "#N/A"},
                                 {"=SUBTOTAL(3,B1:B3)", "3"},
                                 {"=SUBTOTAL(2,B1:B3)", "2"},
                                 {"=SUBTOTAL(6,C5)", "0"},
                                 {"=SUBTOTAL(9,A1:A3,{10,20})", "36"},
                                 {"=SUBTOTAL(9,1/0)", "#DIV/0!"},
                                 {"=SUBTOTAL(9,LAMBDA(x,x))", "#VALUE!"},
                                 {"=SUBTOTAL(\"x\",A1)", "#VALUE!"},
                                 {"=SUBTOTAL(1,C5)", "#DIV/0!"},
                                 {"=AGGREGATE(14,6,C1:C5,2)", "5"},
                                 {"=AGGREGATE(14,6,C1:C5)", "#VALUE!"},
                                 {"=AGGREGATE(14,6,C1:C5,2,3)", "#VALUE!"},
                                 {"=AGGREGATE(4,8,A1:A3)", "#VALUE!"},
                                 {"=AGGREGATE(4,-1,A1:A3)", "3"},
                                 {"=AGGREGATE(14,6,1/{1,0,2},1)", "1"},
                                 {"=AGGREGATE(9,6,1/0)", "#DIV/0!"},
                                 {"=AGGREGATE(14,6,C1:C5,1.2)", "5"},
                                 {"=AGGREGATE(14,6,C1:C5,0.5)", "9"},
                                 {"=AGGREGATE(14,6,C1:C5,0)", "#NUM!"},
                                 {"=AGGREGATE(17,0,A1:A6,4)", "6"},
                                 {"=AGGREGATE(17,0,A1:A6,5)", "#NUM!"},
                                 {"=AGGREGATE(19,0,A1:A6,0)", "#NUM!"},
                                 {"=AGGREGATE(13,0,{1,2,2,3,3})", "2"},
                                 {"=AGGREGATE(13,0,{1,2,3})", "#N/A"},
                                 {"=AGGREGATE(9,5,A1:A6)", "15"},
                                 {"=AGGREGATE(9,1,A1:A9)", "15"},
                                 {"=AGGREGATE(9,0,C1:C3)", "#DIV/0!"},
                                 {"=AGGREGATE(9,2,C1:C3)", "14"},
                                 {"=AGGREGATE(12,0,A1:A6)", "3.5"},
                                 {"=AGGREGATE(12,0,C5)", "#NUM!"},
                                 {"=AGGREGATE(16,0,A1:A6,0.3)", "2.5"},
                                 {"=AGGREGATE(18,0,A1:A6,0.3)", "2.1"},
                                 {"=AGGREGATE(15,0,{3,1,2},2)", "2"},
                                 {"=AGGREGATE(1/0,#N/A,A1)", "#DIV/0!"},
                                 {"=AGGREGATE(20,0,A1)", "#VALUE!"},
                                 {"=AGGREGATE(14,0,A1:A6,#N/A)", "#N/A"},
                                 {"=PERCENTOF(A1:A2,A1:A4)", "0.3"},
                                 {"=PERCENTOF(A1,{0,0})", "#DIV/0!"},
                                 {"=PERCENTOF(B1:B3,1/0)", "#N/A"},
                             });
}

TEST(Matrix, Table) {
    auto setup = [](Book& b) {
        // A3 is left unset on purpose of the MMULT(A3,{1}) case: a blank cell is refused there
        // just like the text in A2, while the error in B1 is passed on as it is.
        b.set("A1", "1");
        b.set("A2", "x");
        b.set("B1", "=1/0");
    };
    // The pair sums match by position, so a row and a column of four values work together, but 3
    // against 4 values is #N/A. With errors in both arrays the earliest pair wins: #DIV/0! stands
    // in the first. MULTINOMIAL(2.9,3) cuts to 5! / (2! * 3!) = 10, yet -0.5 is #NUM!, so the sign
    // counts before the cut. 1E200 squared exceeds a double and becomes #NUM!. ROMAN takes FALSE
    // as form 4 and TRUE as form 0.
    check_cases(setup, {
                           {"=MMULT({1,2,3;4,5,6},{1,2;3,4;5,6})", "{22,28;49,64}"},
                           {"=MMULT({1,2,3;4,5,6},{1,2,3;4,5,6})", "#VALUE!"},
                           {"=MMULT(A1:A2,{1})", "#VALUE!"},
                           {"=MMULT(A3,{1})", "#VALUE!"},
                           {"=MMULT(B1,{1})", "#DIV/0!"},
                           {"=MMULT({1E200},{1E200})", "#NUM!"},
                           {"=MMULT({1E200,1},{1E200;1})", "#NUM!"},
                           {"=MDETERM({1,2;2,4})", "0"},
                           {"=MDETERM({0,1;1,0})", "-1"},
                           {"=MDETERM({1,2,3;4,5,6})", "#VALUE!"},
                           {"=MDETERM({3,8;4,6})", "-14"},
                           {"=MINVERSE({1,2;2,4})", "#NUM!"},
                           {"=MINVERSE({2,0;0,4})", "{0.5,0;0,0.25}"},
                           {"=MINVERSE({1,2})", "#VALUE!"},
                           {"=MUNIT(3)", "{1,0,0;0,1,0;0,0,1}"},
                           {"=MUNIT(4096.5)", "#VALUE!"},
                           {"=MUNIT(0.5)", "#VALUE!"},
                           {"=MUNIT(2.9)", "{1,0;0,1}"},
                           {"=SUMXMY2({1,2,3,4},{2;2;2;2})", "6"},
                           {"=SUMXMY2({1,2,3},{1,2,3,4})", "#N/A"},
                           {"=SUMXMY2({1,\"a\"},{2,3})", "1"},
                           {"=SUMX2MY2({2,3},{1,1})", "11"},
                           {"=SUMX2PY2({2,3},{1,1})", "15"},
                           {"=SUMX2PY2({1,#N/A},{#DIV/0!,1})", "#DIV/0!"},
                           {"=MULTINOMIAL(2,3,4)", "1260"},
                           {"=MULTINOMIAL(2.9,3)", "10"},
                           {"=MULTINOMIAL(-1)", "#NUM!"},
                           {"=MULTINOMIAL(-0.5,1)", "#NUM!"},
                           {"=SERIESSUM(2,0,1,{1,1,1})", "7"},
                           {"=SERIESSUM(\"x\",1/0,1,1)", "#VALUE!"},
                           {"=RANDARRAY(0)", "#VALUE!"},
                           {"=RANDARRAY(1,1,5,1)", "#VALUE!"},
                           {"=RANDARRAY(4000,3000)", "#VALUE!"},
                           {"=BASE(255,16)", "\"FF\""},
                           {"=BASE(7,2,8)", "\"00000111\""},
                           {"=BASE(0,2)", "\"0\""},
                           {"=BASE(-1,2)", "#NUM!"},
                           {"=BASE(1,37)", "#NUM!"},
                           {"=BASE(1,2,256)", "#NUM!"},
                           {"=BASE(35,36)", "\"Z\""},
                           {"=DECIMAL(\"ff\",16)", "255"},
                           {"=DECIMAL(\" 101 \",2)", "5"},
                           {"=DECIMAL(\"102\",2)", "#NUM!"},
                           {"=DECIMAL(\"-1\",10)", "#NUM!"},
                           {"=DECIMAL(\"1\",37)", "#NUM!"},
                           {"=DECIMAL(\"\",2)", "0"},
                           {"=ROMAN(1999)", "\"MCMXCIX\""},
                           {"=ROMAN(499,1)", "\"LDVLIV\""},
                           {"=ROMAN(499,4)", "\"ID\""},
                           {"=ROMAN(499,FALSE)", "\"ID\""},
                           {"=ROMAN(499,TRUE)", "\"CDXCIX\""},
                           {"=ROMAN(0)", "\"\""},
                           {"=ROMAN(4000)", "#VALUE!"},
                           {"=ROMAN(-1)", "#VALUE!"},
                           {"=ROMAN(10,5)", "#VALUE!"},
                           {"=ARABIC(\"mcmxcix\")", "1999"},
                           {"=ARABIC(\" -XIV \")", "-14"},
                           {"=ARABIC(\"\")", "0"},
                           {"=ARABIC(\"X V\")", "#VALUE!"},
                           {"=ARABIC(\"- X\")", "#VALUE!"},
                           {"=ARABIC(\"IIII\")", "4"},
                           {"=ARABIC(\"IC\")", "99"},
                           {"=ROMAN({1,2})", "{\"I\",\"II\"}"},
                       });
}

// The draws differ from run to run, so only their range, wholeness and shape can be checked.
TEST(Matrix, RandarrayDrawsInRange) {
    Book b;
    // Two rows by three columns fill A1:C2, which is why the second formula sits lower, in A5,
    // clear of that block.
    b.set("A1", "=RANDARRAY(2,3,1,6,TRUE)");
    b.set("A5", "=RANDARRAY()");
    b.recalc();
    for (const char* c : {"A1", "B1", "C1", "A2", "B2", "C2"}) {
        // stod throws when the cell holds an error name instead of a number, which also fails the
        // test.
        double x = std::stod(b.get(c));
        EXPECT_TRUE(x >= 1 && x <= 6 && x == std::floor(x)) << c << " " << x;
    }
    // Without arguments the result is a single draw from 0 up to, but not including, 1.
    double u = std::stod(b.get("A5"));
    EXPECT_TRUE(u >= 0 && u < 1);
    // The cell right of the third column must stay empty, which shows that the array spilled no
    // wider than asked.
    EXPECT_EQ(b.get("D1"), "<empty>");
}

// The pair sums start at 0: ranges without a pair of numbers sum to 0, not
// to the #DIV/0! other programs give.
TEST(Matrix, PairSumsWithoutNumberPairs) {
    // No row of A1:B3 holds two numbers: the text "1" against 2, "x" against a blank, and a blank
    // against TRUE. Text that looks like a number does not count as one.
    auto texts = [](Book& b) {
        b.set("A1", "=\"1\"");
        b.set("A2", "x");
        b.set("B1", "2");
        b.set("B3", "TRUE");
    };
    // In the last case B1 pairs with itself and gives 4 + 4 = 8. TRUE is left out; taken as 1 it
    // would raise the sum to 10. Blank ranges behave like ranges of text, as C1:C3 with D1:D3
    // shows.
    check_cases(texts, {
                           // Changed: no pair of numbers is #DIV/0!, as the saving
                           // program stores it (was 0).
                           {"=SUMX2MY2(A1:A3,B1:B3)", "#DIV/0!"},
                           {"=SUMX2PY2(A1:A3,B1:B3)", "#DIV/0!"},
                           {"=SUMXMY2(A1:A3,B1:B3)", "#DIV/0!"},
                           {"=SUMXMY2(C1:C3,D1:D3)", "#DIV/0!"},
                           {"=SUMX2PY2(B1:B3,B1:B3)", "8"},
                       });
}

}  // namespace TAVRINEL_FILE_LOCAL

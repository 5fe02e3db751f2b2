/*
 * Evaluates regression, correlation and distribution formulas against a small fixed sheet, and
 * tests matrix inversion by direct calls. Expected results mix values that can be worked out by
 * hand with the error each bad input must give. The two formula tests share the constant sheet, so
 * editing a cell can change results in both.
 */
#include <gtest/gtest.h>

#include "numeric_cases.h"
#include "tavrinel-calc/functions/stats/regress.h"

namespace TAVRINEL_FILE_LOCAL {

namespace rg = tavrinel_calc::functions::regress;

// A1:A4 a column of y's, B1:C2 a 2-by-2 block of x's, D1:D3 text among numbers,
// E1:E3 a constant column, F1:H1 a row of new x's, G3 text that is no number.
const function_cases::Cells SHEET = {
    {"A1", "2"}, {"A2", "4"}, {"A3", "5"}, {"A4", "9"}, {"B1", "1"}, {"C1", "2"},
    {"B2", "3"}, {"C2", "5"}, {"D1", "1"}, {"D2", "x"}, {"D3", "3"}, {"E1", "7"},
    {"E2", "7"}, {"E3", "7"}, {"F1", "4"}, {"G1", "5"}, {"H1", "6"}, {"G3", "abc"},
};

// Values are paired by position, whatever the shape, and a pair with text in a range is dropped
// whole: D1:D3 against 5,1,7 leaves (5,1) and (7,3), slope 2 / 2 = 1. Errors are met pair by pair,
// so #DIV/0! in the first pair wins over #N/A in the second.
TEST(RegressionFunctions, EdgeCases) {
    // B1:C2 is read row by row as one variable 1,2,3,5 because its cell count matches the four
    // y's. Left-out x's become 1,2,3, and in F1:H3 blank cells count as 0 while the text in G3
    // spoils only its own result. Without an intercept the slope is 17 / 14 = 1.214..., and sums
    // of squares are taken about zero: 20.64 + 0.36 = 1 + 4 + 16.
    function_cases::check(SHEET,
                          {
                              {"=SLOPE({1;2;3},{1;2;3})", "1"},
                              {"=INTERCEPT({1;2;3},{1;2;3})", "0"},
                              {"=SLOPE(D1:D3,{5;1;7})", "1"},
                              {"=CORREL(E1:E3,{1;2;3})", "#DIV/0!"},
                              {"=CORREL(A1:A3,A1:A4)", "#N/A"},
                              {"=CORREL({1,2,3,5},A1:A4)", "~0.99449031620"},
                              {"=PEARSON({1,2,3,5},A1:A4)", "~0.99449031620"},
                              {"=RSQ(A1:A4,{1,2,3,5})", "~0.98901098901"},
                              {"=STEYX({1;2},{3;4})", "#DIV/0!"},
                              {"=STEYX(A1:A4,{1;2;3;5})", "~0.37796447301"},
                              {"=COVARIANCE.S({1},{2})", "#DIV/0!"},
                              {"=COVARIANCE.P({1},{2})", "0"},
                              {"=COVAR({1;2;3},{1;5;3})", "~0.6666667"},
                              {"=COVARIANCE.S({1;2;3},{1;5;3})", "1"},
                              {"=CORREL({1;#N/A},{#DIV/0!;2})", "#DIV/0!"},
                              {"=LINEST({1;2;3})", "{1,0}"},
                              {"=LINEST(A1:A4,B1:C2)", "{1.71428571428571,0.285714285714285}"},
                              {"=LINEST({5})", "#NUM!"},
                              {"=LINEST({1;2},{1;2},TRUE,TRUE)", "{1,0;#NUM!,#NUM!;1,#NUM!;#NUM!,0;0.5,0}"},
                              {"=LINEST({1;2;3},,TRUE,TRUE)", "{1,0;0,0;1,0;#NUM!,1;2,0}"},
                              {"=LINEST({1;2;4},{1;2;3},FALSE,TRUE)",
                               "{1.21428571428571,0;0.112938487863156,#N/"
                               "A;0.982993197278912,0.422577127364258;115.6,2;20.6428571428571,0.357142857142857}"},
                              {"=LOGEST({2;4;8},{1;2;3},FALSE)", "{2,1}"},
                              {"=LOGEST({2;4;8})", "{2,1}"},
                              {"=LOGEST({1;0;3})", "#NUM!"},
                              {"=LOGEST({1;\"a\";3})", "#VALUE!"},
                              {"=LINEST(A1:A4,B1:C1)", "#REF!"},
                              {"=LINEST(A1:A4,,\"x\")", "#VALUE!"},
                              {"=LINEST({1;2;3},{1;2;#N/A})", "#N/A"},
                              {"=TREND({1;2;3},,F1:H1)", "{4;5;6}"},
                              {"=TREND({1;2;3},,F1:H3)", "{4;5;6;0;0;0;0;#NUM!;0}"},
                              {"=TREND({2;4;6},{1;2;3})", "{2;4;6}"},
                              {"=GROWTH({2;4;8},,4)", "16"},
                              {"=TREND({1;2;3},,{4},FALSE)", "4"},
                              {"=FORECAST({4,5;6,7},{1;2;3},{1;2;3})", "{4,5;6,7}"},
                              {"=FORECAST(4,{1;2;3},E1:E3)", "#DIV/0!"},
                              {"=FORECAST.LINEAR(\"x\",{1;2;3},{1;2;3})", "#VALUE!"},
                          });
}

TEST(RegressionFunctions, Invert) {
    // The first pivot is zero, so inversion has to swap rows; this matrix is its own inverse.
    EXPECT_EQ(rg::invert({{0, 1}, {1, 0}}), (rg::Matrix{{0, 1}, {1, 0}}));
    // The second row is twice the first, so the determinant 1 * 4 - 2 * 2 is zero and the result
    // must test false.
    EXPECT_FALSE(rg::invert({{1, 2}, {2, 4}}));
    // An empty matrix has an empty inverse and is not treated as singular.
    EXPECT_EQ(rg::invert({}), rg::Matrix{});
}

// Bin edges are inclusive, so 4 counts in the bin ending at 4. Counts follow the order the bins
// were given, and a repeated edge gets 0. PROB accepts a total of 0.99999995 but not 0.999, and
// refuses 1.3 and -0.5 even though that list adds up to 1.
TEST(DistributionShape, EdgeCases) {
    // PERCENTRANK cuts digits instead of rounding: 2.94 in 1..3 ranks 0.97 and gives 0.9 at one
    // digit. The 0.29 case guards that cut, since 0.29 * 100 falls just below 29 in floating
    // point. TRIMMEAN drops an even number of values: 0.3 * 5 = 1.5 drops none and gives 110 / 5 =
    // 22. Text in a range is skipped by SKEW, but typed text makes KURT fail. MODE.MULT lists ties
    // by first appearance.
    function_cases::check(SHEET, {
                                     {"=FREQUENCY({1;3;4;5;6},{2;4})", "{1;2;2}"},
                                     {"=FREQUENCY({1;3;4;5;6},{4;2})", "{2;1;2}"},
                                     {"=FREQUENCY({1;2;3;4;5},{2;2})", "{2;0;3}"},
                                     {"=FREQUENCY({1;2;3},D2)", "3"},
                                     {"=FREQUENCY({1;#N/A},{2})", "#N/A"},
                                     {"=PROB({1;2;3},{0.2;0.3;0.5},2)", "0.3"},
                                     {"=PROB({1;2;3},{0.2;0.3;0.5},2,3)", "0.8"},
                                     {"=PROB({1;2;3},{0.2;0.3;0.49999995},2)", "0.3"},
                                     {"=PROB({1;2;3},{0.2;0.3;0.499},2)", "#NUM!"},
                                     {"=PROB({1;2;3},{0.2;0.3;0.5},3,2)", "0"},
                                     {"=PROB({1;2;3},{0.2;1.3;-0.5},2)", "#NUM!"},
                                     {"=PROB({1;2},{0.2;0.3;0.5},2)", "#N/A"},
                                     {"=PERCENTRANK({1;2;3;4},2.5)", "0.5"},
                                     {"=PERCENTRANK.EXC({1;2;3;4},2.5)", "0.5"},
                                     {"=PERCENTRANK({1;2;3},2,2)", "0.5"},
                                     {"=PERCENTRANK({1;2;4},3)", "0.75"},
                                     {"=PERCENTRANK({1;2;3},2.94,1)", "0.9"},
                                     {"=PERCENTRANK.INC({0;100},29,2)", "0.29"},
                                     {"=PERCENTRANK({5},5)", "0"},
                                     {"=PERCENTRANK({5},6)", "#N/A"},
                                     {"=PERCENTRANK({1;2;3},2,0)", "#NUM!"},
                                     {"=PERCENTRANK({1;2;3},2.94,2.9)", "0.97"},
                                     {"=PERCENTRANK({1;2;2;3},2)", "0.333"},
                                     {"=PERCENTRANK({1;2;3},2,400)", "#NUM!"},
                                     {"=TRIMMEAN({1;2;3;4;100},0.4)", "3"},
                                     {"=TRIMMEAN({1;2;3;4;100},0.3)", "22"},
                                     {"=TRIMMEAN({1;2;3;4;100},1)", "#NUM!"},
                                     {"=SKEW(1,2)", "#DIV/0!"},
                                     {"=SKEW.P(1)", "#DIV/0!"},
                                     {"=KURT(1,2,3)", "#DIV/0!"},
                                     {"=SKEW(E1:E3)", "#DIV/0!"},
                                     {"=SKEW(1,2,3,10)", "~1.76363261480"},
                                     {"=SKEW.P(1,2,3,10)", "~1.01823376491"},
                                     {"=KURT(1,2,3,10)", "~3.22800000000"},
                                     {"=SKEW(D1:D3,7)", "~0.93521952958"},
                                     {"=KURT(1,2,\"x\",4)", "#VALUE!"},
                                     {"=MODE.MULT({1;2;2;3;3})", "{2;3}"},
                                     {"=MODE.MULT({1;2;3})", "#N/A"},
                                     {"=MODE.MULT({3;1;3;1;2})", "{3;1}"},
                                 });
}

}  // namespace TAVRINEL_FILE_LOCAL

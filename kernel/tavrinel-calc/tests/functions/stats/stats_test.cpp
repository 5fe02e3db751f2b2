/*
 * Runs spreadsheet formulas through the statistics functions and compares each answer, errors
 * included, with the text expected for it. The formula cases go through function_cases::check,
 * which gets a list of cells and a table of formula and answer pairs; the first table reads SHEET
 * and the text-only cases bring their own cells. Two other tests call percentile, var and mode
 * directly on vectors, because in-place sorting, exact doubles and the cost of a long list do not
 * show in a formula's printed answer. Vectors changed by one call are reused by later lines there,
 * so the order of those lines matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numeric_cases.h"
#include "tavrinel-calc/functions/stats/stats.h"

namespace TAVRINEL_FILE_LOCAL {

using function_cases::Case;
namespace stats = tavrinel_calc::functions::stats;

// A1:A5 = 1, 3, 3, 5, "x"; B1:B2 text only; C1:C3 = 1, #N/A, 2;
// D1:D10 with three filled cells and one empty text; E1:E3 empty.
const function_cases::Cells SHEET = {
    {"A1", "1"},    {"A2", "3"},     {"A3", "3"},    {"A4", "5"},    {"A5", "x"}, {"B1", "a"},
    {"B2", "b"},    {"C1", "1"},     {"C2", "#N/A"}, {"C3", "2"},    {"D1", "1"}, {"D4", "q"},
    {"D7", "TRUE"}, {"D9", "=\"\""}, {"F1", "0.5"},  {"F2", "TRUE"},
};

// The plain and the A forms differ in how they read ranges. Text in A1:A5 is skipped by AVERAGE,
// 12 / 4 = 3, but counts as 0 for AVERAGEA, 12 / 5 = 2.4, and for VARPA, where the squared
// deviations from 2.4 sum to 15.2 and 15.2 / 5 = 3.04. TRUE in F2 is likewise skipped by MAX and
// taken as 1 by MAXA. Typed arguments are stricter: "3" and TRUE are numbers to AVERAGE, while "x"
// makes MAX answer #VALUE!. An empty slot is skipped too, so MIN(,2) is 2 and not 0.
TEST(StatisticsAggregates, EdgeCases) {
    // The inclusive percentile interpolates at k * (n - 1) counted from 0, the exclusive one at k
    // * (n + 1) counted from 1. For {1,2,3,4}, 0.3 gives 0.9 and so 1.9; exclusive 0.4 gives
    // position 2, while 0.1 and 0.9 give 0.5 and 4.5, outside 1 to 4, hence #NUM!. LARGE rounds a
    // fractional position up: 1.2 picks the second value, 3. RANK.AVG shares places 2 and 3
    // between the equal 3s, giving 2.5. COUNTBLANK counts the empty text in D9 as blank, 10 - 3 =
    // 7, though COUNTA counts it as filled.
    function_cases::check(SHEET,
                          {
                              {"=AVERAGE(B1:B2)", "#DIV/0!"},
                              {"=AVERAGEA(B1:B2)", "0"},
                              {"=AVERAGE(A1:A5)", "3"},
                              {"=AVERAGEA(A1:A5)", "2.4"},
                              {"=AVERAGE(\"3\",TRUE)", "2"},
                              {"=AVERAGE(C1:C3)", "#N/A"},
                              {"=AVERAGEA(F1:F2)", "0.75"},
                              {"=MIN(E1:E3)", "0"},
                              {"=MAX(-1,\"x\")", "#VALUE!"},
                              {"=MAX(A1:A5)", "5"},
                              {"=MINA(A1:A5)", "0"},
                              {"=MAXA(F1:F2)", "1"},
                              {"=MAX(F1:F2)", "0.5"},
                              {"=MIN(,2)", "2"},
                              {"=MAX(E1,-1)", "-1"},
                              {"=STDEV(5)", "#DIV/0!"},
                              {"=STDEVP(5)", "0"},
                              {"=VAR(1,2,3,4)", "1.66666666666667"},
                              {"=VAR.S(1,2,3,4)", "1.66666666666667"},
                              {"=VARP(1,2,3,4)", "1.25"},
                              {"=VAR.P(A1:A5)", "2"},
                              {"=VARA(1,2,3,4)", "1.66666666666667"},
                              {"=VARPA(A1:A5)", "3.04"},
                              {"=STDEV.S(2,4,4,4,5,5,7,9)", "2.1380899352994"},
                              {"=STDEV.P(2,4,4,4,5,5,7,9)", "2"},
                              {"=STDEVA(F1:F2)", "0.353553390593274"},
                              {"=STDEVPA(F1:F2)", "0.25"},
                              {"=VARP(E1:E3)", "#DIV/0!"},
                              {"=VAR(1)", "#DIV/0!"},
                              {"=DEVSQ(1,2,3,4)", "5"},
                              // Changed: as the saving program stores it (was 0).
                              {"=DEVSQ(E1:E3)", "#NUM!"},
                              {"=AVEDEV(1,2,3,4)", "1"},
                              {"=AVEDEV(E1:E3)", "#NUM!"},
                              {"=GEOMEAN(1,4)", "2"},
                              {"=GEOMEAN(1,0)", "#NUM!"},
                              {"=GEOMEAN(E1:E3)", "#NUM!"},
                              {"=HARMEAN(1,4)", "1.6"},
                              {"=HARMEAN(-1,4)", "#NUM!"},
                              {"=MEDIAN(1,2,3,4)", "2.5"},
                              {"=MEDIAN(A1:A5)", "3"},
                              {"=MEDIAN(E1:E3)", "#NUM!"},
                              {"=MODE(1,2,2,3,3)", "2"},
                              {"=MODE(1,2,3)", "#N/A"},
                              {"=MODE.SNGL(3,1,1,3,3)", "3"},
                              {"=MODE(E1:E3)", "#VALUE!"},  // Changed: as the saving program stores it (was #N/A)
                              {"=MODE(0,-0,5)", "0"},
                              {"=LARGE(A1:A5,1.2)", "3"},
                              {"=SMALL(A1:A5,0)", "#NUM!"},
                              {"=LARGE(A1:A5,{1,2})", "{5,3}"},
                              {"=SMALL(A1:A5,5)", "#NUM!"},
                              {"=SMALL(A1:A5,4)", "5"},
                              {"=LARGE(A1:A5,\"x\")", "#VALUE!"},
                              {"=LARGE(C1:C3,1)", "#N/A"},
                              {"=SMALL(A1:A5,{1;#DIV/0!})", "{1;#DIV/0!}"},
                              {"=PERCENTILE({1,2,3,4},0.3)", "1.9"},
                              {"=PERCENTILE.EXC({1,2,3,4},0.1)", "#NUM!"},
                              {"=PERCENTILE.EXC({1,2,3,4},0.4)", "2"},
                              {"=PERCENTILE.INC({1,2,3,4},1)", "4"},
                              {"=PERCENTILE({1,2,3,4},1.1)", "#NUM!"},
                              {"=PERCENTILE(E1:E3,0.5)", "#NUM!"},
                              {"=PERCENTILE.EXC({1,2,3,4},0.8)", "4"},
                              {"=PERCENTILE.EXC({1,2,3,4},0.9)", "#NUM!"},
                              {"=QUARTILE.EXC(A1:A4,0)", "#NUM!"},
                              {"=QUARTILE.EXC(A1:A4,4)", "#NUM!"},
                              {"=QUARTILE(A1:A4,1)", "2.5"},
                              {"=QUARTILE.INC(A1:A4,4.9)", "5"},
                              {"=QUARTILE(A1:A4,5)", "#NUM!"},
                              {"=QUARTILE.EXC(A1:A4,1)", "1.5"},
                              {"=QUARTILE(A1:A4,#REF!)", "#REF!"},
                              {"=PERCENTILE(C1:C3,#REF!)", "#N/A"},
                              {"=RANK(3,A1:A5)", "2"},
                              {"=RANK.EQ(3,A1:A5)", "2"},
                              {"=RANK.AVG(3,A1:A5)", "2.5"},
                              {"=RANK(3,A1:A5,1)", "2"},
                              {"=RANK.AVG(3,A1:A5,1)", "2.5"},
                              {"=RANK(5,A1:A5,0)", "1"},
                              {"=RANK(4,A1:A5)", "#N/A"},
                              {"=RANK(3,{1,2,3})", "#VALUE!"},
                              {"=RANK(2,C1:C3)", "1"},
                              {"=RANK(#DIV/0!,A1:A5)", "#DIV/0!"},
                              {"=RANK(1,#N/A)", "#N/A"},
                              {"=RANK(1,A1:A5,#NUM!)", "#NUM!"},
                              {"=COUNT(1,\"2\",\"x\",TRUE,#N/A)", "3"},
                              {"=COUNTA(1,\"2\",\"x\",TRUE,#N/A)", "5"},
                              {"=COUNT(C1:C3)", "2"},
                              {"=COUNT(A1:A5,E1,)", "4"},
                              {"=COUNTA(E1,)", "0"},
                              {"=COUNT({1,\"2\",TRUE})", "1"},
                              {"=COUNTA({1,\"\",TRUE})", "3"},
                              {"=COUNTA(D1:D10)", "4"},
                              {"=COUNTBLANK(D1:D10)", "7"},
                              {"=COUNTBLANK(5)", "#VALUE!"},
                              {"=COUNTBLANK(#N/A)", "#N/A"},
                              {"=COUNTBLANK(A:A)", "1048571"},
                          });
}

// Doubles are compared exactly here, so a change in the order of the arithmetic can fail a case
// without being visible in a formula's rounded text. The large numbers at the end have the mean
// 1e9 + 10 and deviations -6, -3, 3 and 6, so the sum of squares is 90 and 90 / 3 is exactly 30.
TEST(StatisticsAggregates, SharedHelpers) {
    // Left unsorted on purpose, since the sorting done by percentile is checked below.
    std::vector<double> xs = {4, 1, 3, 2};
    EXPECT_EQ(stats::percentile(xs, 0.3, true).value(), 1.9);
    // A caller's list loses its order in the call, which matters to mode, where ties go to the
    // earlier value.
    EXPECT_EQ(xs, (std::vector<double>{1, 2, 3, 4}));  // sorted in place
    // The flag true divides by n - 1: the mean is 2.5, the squares sum to 5, and 5 / 3 is the
    // sample variance.
    EXPECT_EQ(stats::var(xs, true).value(), 5.0 / 3);
    // One value leaves a divisor of n - 1 = 0.
    EXPECT_EQ(stats::var(std::vector<double>{7}, true).error(), stats::ErrorKind::Div0);
    // With false the divisor is n, so a single value has the variance 0 / 1.
    EXPECT_EQ(stats::var(std::vector<double>{7}, false).value(), 0.0);
    // No values make even the divisor n zero, so both forms can fail.
    EXPECT_EQ(stats::var(std::vector<double>{}, false).error(), stats::ErrorKind::Div0);
    // Two passes keep the variance of large, close numbers exact.
    EXPECT_EQ(stats::var(std::vector<double>{1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16}, true).value(), 30.0);
}

// The first value in list order among the most frequent wins, and a million
// distinct values take one pass, not a comparison per pair.
TEST(StatisticsAggregates, ModeOverManyDistinctValues) {
    std::vector<double> xs;
    // Halves of whole numbers are exact in a double, so the values are truly distinct and no two
    // are merged by rounding.
    for (int i = 0; i < 1'000'000; ++i) xs.push_back(i * 0.5);
    // A list without a repeated value answers NA; in formulas an empty one gives #VALUE! instead.
    EXPECT_EQ(stats::mode(xs).error(), stats::ErrorKind::NA);
    // 7.5 is already in the list from i = 15 and 3 from i = 6, so the values added here create the
    // repeats.
    xs.push_back(7.5);
    xs.push_back(3);
    xs.push_back(3);
    EXPECT_EQ(stats::mode(xs).value(), 3.0);  // 3 comes before 7.5 in the list
}

// Text-only arguments, as real workbooks hold them: texts in ranges are no
// numbers, a text typed as an argument is read as one.
TEST(StatisticsAggregates, TextOnlyArguments) {
    // The E cells are formulas that yield text which looks like numbers, while C9 and B8 hold the
    // number 1.
    const function_cases::Cells sheet = {
        {"E15", "=\"1\""}, {"E16", "=\"1.1\""}, {"E17", "=\"2.99999\""}, {"C9", "1"}, {"B8", "1"},
    };
    // In DEVSQ(E15:E17,"1","3") the range adds nothing and the typed texts become 1 and 3, so the
    // mean is 2 and the sum 1 + 1 = 2. MODE(C9,E16,B8) finds its repeat in the two cells alone. A
    // typed text that does not read as a number, such as "x", is an error and is not skipped.
    function_cases::check(sheet, {
                                     // Changed: no number at all is #NUM! to DEVSQ and
                                     // #VALUE! to MODE, as the saving program stores
                                     // them (were 0 and #N/A).
                                     {"=DEVSQ(E15:E17)", "#NUM!"},
                                     {"=MODE(C9,E16,\"1\",B8)", "1"},
                                     {"=MODE.SNGL(C9,E16,\"1\",B8)", "1"},
                                     {"=MODE(C9,E16,B8)", "1"},
                                     {"=MODE(E15:E17)", "#VALUE!"},
                                     {"=DEVSQ(E15:E17,\"1\",\"3\")", "2"},
                                     {"=MODE(C9,\"x\")", "#VALUE!"},
                                 });
}

}  // namespace TAVRINEL_FILE_LOCAL

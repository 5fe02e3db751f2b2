/*
 * Checks the spreadsheet math functions at two levels. Most cases go through formulas: a small
 * sheet is filled, each formula is evaluated, and its result is compared as text with the expected
 * number, array or error. The other tests call the math helpers directly, covering the rounding to
 * 15 digits and the random generator from clock seed to finished draw. The last one runs the
 * generator from several threads at once, because its state is shared between callers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "numeric_cases.h"
#include "tavrinel-calc/functions/math/math.h"

namespace TAVRINEL_FILE_LOCAL {

using function_cases::Case;
using namespace tavrinel_calc::functions;

// Several rows come in pairs that differ in one rule. SUM("3",TRUE) converts direct arguments and
// gives 4, while SUM(B1:B2) passes over the same values in cells and gives 0. When two arguments
// are bad, the first one decides: ROUND("x",#N/A) is #VALUE!, and SEQUENCE(#N/A,1/0) is #N/A. An
// error beats a domain check, so MOD(#N/A,0) is #N/A. An empty cell given as an optional argument
// may count as zero or as the default: ROUND(1.005,C1) rounds to 0 digits, while LOG(8,C1) uses
// base 10.
TEST(MathFunctions, EdgeCases) {
    // A1:A2 hold text only; B1 "3" as text and B2 TRUE; C1:C2 are empty.
    function_cases::check({{"A1", "x"}, {"A2", "y"}, {"B1", "=\"3\""}, {"B2", "TRUE"}},
                          {
                              {"=ROUND(2.675,2)", "2.68"},
                              {"=ROUND(-2.5,0)", "-3"},
                              {"=ROUNDUP(-1.1,0)", "-2"},
                              {"=ROUNDDOWN(-1.9,0)", "-1"},
                              {"=ROUND(1234.5,-2)", "1200"},
                              {"=ROUND(2,308)", "#NUM!"},
                              {"=ROUND(1.005,C1)", "1"},
                              {"=ROUND(1.25,1.9)", "1.3"},
                              {"=TRUNC(-1.5)", "-1"},
                              {"=TRUNC(3.14159,C1)", "3"},
                              {"=TRUNC(-1.55,1)", "-1.5"},
                              {"=INT(-1.5)", "-2"},
                              {"=MOD(-3,2)", "1"},
                              {"=MOD(3,-2)", "-1"},
                              {"=MOD(1,0)", "#DIV/0!"},
                              {"=QUOTIENT(-7,2)", "-3"},
                              {"=QUOTIENT(1,0)", "#DIV/0!"},
                              {"=CEILING(-2.5,2)", "-2"},
                              {"=CEILING(-2.5,-2)", "-4"},
                              {"=FLOOR(-2.5,2)", "-4"},
                              {"=FLOOR(-2.5,-2)", "-2"},
                              {"=CEILING(2.5,-2)", "#NUM!"},
                              {"=FLOOR(2.5,-2)", "#NUM!"},
                              {"=FLOOR(0,0)", "0"},
                              {"=FLOOR(1,0)", "#DIV/0!"},
                              {"=CEILING(5,0)", "0"},
                              {"=CEILING(0.3,0.1)", "0.3"},
                              {"=CEILING.MATH(-2.5)", "-2"},
                              {"=CEILING.MATH(-2.5,1,1)", "-3"},
                              {"=FLOOR.MATH(-2.5,1,1)", "-2"},
                              {"=FLOOR.MATH(-2.5)", "-3"},
                              {"=CEILING.MATH(2.5,0)", "0"},
                              {"=CEILING.MATH(7,-2)", "8"},
                              {"=CEILING.MATH(6.7,C1)", "7"},
                              {"=CEILING.PRECISE(-2.5,2)", "-2"},
                              {"=ISO.CEILING(4.3,-2)", "6"},
                              {"=FLOOR.PRECISE(-3.2,-1)", "-4"},
                              {"=FLOOR.PRECISE(5,0)", "0"},
                              {"=MROUND(10,3)", "9"},
                              {"=MROUND(-10,-3)", "-9"},
                              {"=MROUND(5,-2)", "#NUM!"},
                              {"=MROUND(5,0)", "0"},
                              {"=MROUND(1.3,0.2)", "1.4"},
                              {"=PRODUCT(A1:A2)", "0"},
                              {"=SUM(A1:A2)", "0"},
                              {"=PRODUCT(2,3)", "6"},
                              {"=SUM(\"3\",TRUE)", "4"},
                              {"=SUM(B1:B2)", "0"},
                              {"=SUM(\"abc\")", "#VALUE!"},
                              {"=SUM(1,,2)", "3"},
                              {"=SUM(1,#N/A)", "#N/A"},
                              {"=SUM(1E308,1E308)", "#NUM!"},
                              {"=SUM(-0)", "0"},
                              {"=SUMSQ(3,4)", "25"},
                              {"=SUMSQ(B1:B2,2)", "4"},
                              {"=GCD(12,18.9)", "6"},
                              {"=GCD(-1)", "#NUM!"},
                              {"=GCD(2^53)", "#NUM!"},
                              {"=GCD(-0.5)", "#NUM!"},
                              {"=GCD(0,0)", "0"},
                              {"=LCM(4,6)", "12"},
                              {"=LCM(0,5)", "0"},
                              {"=LCM(A1:A2)", "1"},
                              {"=LCM(2^52,2^52-1)", "2.02824096036517E+31"},
                              {"=FACT(170)", "7.25741561530799E+306"},
                              {"=FACT(171)", "#NUM!"},
                              {"=FACT(0.9)", "1"},
                              {"=FACT(-1)", "#NUM!"},
                              {"=FACTDOUBLE(-1)", "1"},
                              {"=FACTDOUBLE(301)", "#NUM!"},
                              {"=FACTDOUBLE(7)", "105"},
                              {"=FACTDOUBLE(-1.5)", "#NUM!"},
                              {"=COMBIN(5,6)", "#NUM!"},
                              {"=COMBIN(5,2)", "10"},
                              {"=COMBIN(60,30)", "1.18264581564861E+17"},
                              {"=COMBIN(1E15,5E14)", "#NUM!"},
                              {"=COMBINA(0,0)", "1"},
                              {"=COMBINA(0,1)", "#NUM!"},
                              {"=COMBINA(4,3)", "20"},
                              {"=PERMUT(5,2)", "20"},
                              {"=PERMUT(1E15,1E15)", "#NUM!"},
                              {"=PERMUTATIONA(-0.5,2)", "#NUM!"},
                              {"=PERMUTATIONA(3,2)", "9"},
                              {"=POWER(0,0)", "#NUM!"},
                              {"=POWER(0,-1)", "#DIV/0!"},
                              {"=POWER(-8,1/3)", "#NUM!"},
                              {"=POWER(-2,3)", "-8"},
                              {"=LOG(8,1)", "#DIV/0!"},
                              {"=LOG(100)", "2"},
                              {"=LOG(8,2)", "3"},
                              {"=LOG(-1)", "#NUM!"},
                              {"=LOG(8,C1)", "0.903089986991943"},
                              {"=LN(0)", "#NUM!"},
                              {"=LOG10(1000)", "3"},
                              {"=SQRT(-1)", "#NUM!"},
                              {"=SQRTPI(1)", "1.77245385090552"},
                              {"=EXP(1000)", "#NUM!"},
                              {"=ODD(0)", "1"},
                              {"=ODD(-2)", "-3"},
                              {"=ODD(1.5)", "3"},
                              {"=EVEN(-1)", "-2"},
                              {"=EVEN(0)", "0"},
                              {"=EVEN(2.1)", "4"},
                              {"=SIGN(-0.1)", "-1"},
                              {"=SIGN(0)", "0"},
                              {"=ABS(-2)", "2"},
                              {"=PI()", "3.14159265358979"},
                              {"=ASIN(2)", "#NUM!"},
                              {"=ACOS(-1)", "3.14159265358979"},
                              {"=ACOSH(0.5)", "#NUM!"},
                              {"=ATANH(1)", "#NUM!"},
                              {"=ATANH(0.5)", "0.549306144334055"},
                              {"=ACOTH(1)", "#NUM!"},
                              {"=ACOTH(2)", "0.549306144334055"},
                              {"=ACOT(0)", "1.5707963267949"},
                              {"=COT(0)", "#DIV/0!"},
                              {"=CSC(0)", "#DIV/0!"},
                              {"=COTH(0)", "#DIV/0!"},
                              {"=CSCH(0)", "#DIV/0!"},
                              {"=SEC(0)", "1"},
                              {"=SECH(1000)", "0"},
                              {"=ATAN2(0,0)", "#DIV/0!"},
                              {"=ATAN2(1,1)", "0.785398163397448"},
                              {"=ATAN2(-1,0)", "3.14159265358979"},
                              {"=DEGREES(PI())", "180"},
                              {"=RADIANS(180)", "3.14159265358979"},
                              {"=SIN(1E300)", "~-0.817881912115909"},
                              {"=SUMPRODUCT({1;2},{1,2})", "#VALUE!"},
                              {"=SUMPRODUCT({1,\"a\"},{3,4})", "3"},
                              {"=SUMPRODUCT({1,2},{3,#N/A})", "#N/A"},
                              {"=SUMPRODUCT({1,\"a\"},{3,#DIV/0!})", "#DIV/0!"},
                              {"=SUMPRODUCT(#REF!,{1})", "#REF!"},
                              {"=SUMPRODUCT({1,2;3,4})", "10"},
                              {"=SEQUENCE(0)", "#CALC!"},
                              {"=SEQUENCE(4000,4000)", "#NUM!"},
                              {"=SEQUENCE(2,2,0.5,0.25)", "{0.5,0.75;1,1.25}"},
                              {"=SEQUENCE(1,3,,2)", "{1,3,5}"},
                              {"=SEQUENCE(#N/A,1/0)", "#N/A"},
                              {"=SEQUENCE(2,1,1E308,1E308)", "{1E+308;#NUM!}"},
                              {"=RANDBETWEEN(1.2,1.8)", "#NUM!"},
                              {"=RANDBETWEEN(1,1)", "1"},
                              {"=RANDBETWEEN(2,\"x\")", "#VALUE!"},
                              {"=ROUND(\"x\",#N/A)", "#VALUE!"},
                              {"=MOD(#N/A,0)", "#N/A"},
                              {"=ABS(\"2024-01-05\")", "45296"},
                              {"=ABS({-1,2})", "{1,2}"},
                          });
}

// to15 writes 15 significant digits rounded from the exact binary value,
// ties to even, and reads them back.
TEST(MathFunctions, To15) {
    // Each pair is an input and the double it must become. 0.1 + 0.2 is 0.30000000000000004, whose
    // first 15 digits read back as 0.3. The 18-digit integer keeps 123456789012346 and fills up
    // with zeros. The smallest subnormal must survive the trip through text, since its shortened
    // form reads back as the same double. Infinity passes through unchanged.
    const std::pair<double, double> cases[] = {
        {267.49999999999997, 267.5},
        {0.1 + 0.2, 0.3},
        {1e308 * 1.7, 1.7e308},
        {-2.675 * 100, -267.5},
        {0.0, 0.0},
        {INFINITY, INFINITY},
        {1.0000000000000002, 1.0},
        {123456789012345678.0, 123456789012346000.0},
        {4.9406564584124654e-324, 4.94065645841247e-324},
        {2.5e-16 + 1e-31, 2.5e-16},
    };
    // No tolerance is allowed: the result has to be the very double that the expected literal
    // denotes, because a neighbour one bit away would defeat the rounding.
    for (auto [x, want] : cases) EXPECT_EQ(math::to15(x), want) << x;
    // NaN stands apart from the table because it never compares equal, not even to itself.
    EXPECT_TRUE(std::isnan(math::to15(NAN)));
}

// The generator: seed from the clock as nanoseconds since 1970 plus one, a
// fixed word for a clock before 1970, one xorshift step per draw.
TEST(MathFunctions, RandomGenerator) {
    // This tick count is the moment 1970 begins, so zero nanoseconds plus one gives 1. The added
    // one also keeps the seed from being zero here, a state that xorshift could never leave, since
    // shifting and xoring zero gives zero again.
    EXPECT_EQ(math::seed_from_ticks(116'444'736'000'000'000ull), 1u);
    // One tick is 100 nanoseconds, so the next count gives 100 + 1 = 101.
    EXPECT_EQ(math::seed_from_ticks(116'444'736'000'000'001ull), 101u);
    // Five ticks lie far before 1970, where an unsigned subtraction would wrap around, so the
    // fixed word is expected instead.
    EXPECT_EQ(math::seed_from_ticks(5), 0x9E3779B97F4A7C15ull);
    // The step shifts left by 13, right by 7 and left by 17, xoring each time: 1 becomes 0x2001,
    // then 0x2041, then 0x40822041. Changing a shift or the order changes the whole sequence.
    EXPECT_EQ(math::xorshift(1), 0x40822041ull);
    // A draw uses the top 53 bits of the word as a fraction. With all bits set that is (2^53 - 1)
    // / 2^53, the largest result, which stays below 1 without rounding up to it.
    EXPECT_EQ(math::draw_of(~0ull), 1 - 0x1.0p-53);
    // 0x7FF sets just the 11 low bits, which are dropped, so the draw is exactly 0. Zero is
    // therefore a possible draw, and 1 is not.
    EXPECT_EQ(math::draw_of(0x7FFull), 0.0);
    for (int i = 0; i < 1000; ++i) {
        double u = math::random();
        // The range is half open, matching the two limits checked above. ASSERT ends the test at
        // the first bad draw instead of reporting up to a thousand of them.
        ASSERT_TRUE(u >= 0 && u < 1) << u;
    }
}

// Draws made at the same moment from several threads never repeat one step.
TEST(MathFunctions, ConcurrentDrawsAreDistinct) {
    constexpr int THREADS = 4, DRAWS = 20'000;
    // The outer vector gets its full size before any thread starts, so it is never reallocated
    // while they run. Each thread appends to its own inner vector, and no lock is needed around
    // the results.
    std::vector<std::vector<double>> drawn(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            // t is captured by value because the loop variable changes while the threads run; by
            // reference, several threads could end up writing to one vector. The calls to random
            // are left unguarded on purpose of the check: the generator itself has to keep them
            // apart.
            for (int i = 0; i < DRAWS; ++i) drawn[t].push_back(math::random());
        });
    // Joining comes before any read of drawn, so every append is finished and visible to this
    // thread.
    for (auto& th : threads) th.join();
    std::vector<double> all;
    for (auto& d : drawn) all.insert(all.end(), d.begin(), d.end());
    // Sorting brings equal draws next to each other, so a single pass over neighbours finds any
    // repeat, whichever threads it came from.
    std::sort(all.begin(), all.end());
    // Among 80,000 draws of 53 bits, an accidental match has a chance of less than one in a
    // million. A repeat therefore points to two threads that took the same generator step.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

}  // namespace TAVRINEL_FILE_LOCAL

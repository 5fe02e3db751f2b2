/*
 * Runs worksheet formulas through function_cases::check, each paired with the result it must show,
 * and covers number bases, bit operations, step and error functions, Bessel functions, complex
 * numbers and unit conversion. Most tables are evaluated over the shared SHEET, so a changed cell
 * there can alter the meaning of rows in several tests. One test leaves the formula path and calls
 * eng::convert directly, because it needs to see the last bit of the result. Many rows pin the
 * error kind rather than a value, and with two bad arguments they also pin which one is reported.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "numeric_cases.h"
#include "tavrinel-calc/functions/engineering/engineering.h"

namespace TAVRINEL_FILE_LOCAL {

namespace eng = tavrinel_calc::functions::engineering;

// C1 is empty; A1:A3 hold complex texts with an empty cell between; B1 a logical.
const function_cases::Cells SHEET = {{"A1", "2i"}, {"A3", "=\"1+i\""}, {"B1", "TRUE"}, {"B2", "3"}};

// Ten digits form a two's complement field, shorter texts are plain positive numbers. Ten binary
// ones are 1023 - 1024 = -1, while nine ones stay 511. Hexadecimal works the same with 40 bits:
// 8000000000 is 2^39, and less 2^40 that gives -549755813888. Binary output therefore covers -512
// to 511, and HEX2BIN of "200" (512) fails although "FFFFFFFE00" (-512) succeeds. An explicit
// minus sign is also read, so "-101" is -5.
TEST(EngineeringFunctions, BaseConversionAndBits) {
    // The places argument pads positive results and must be wide enough but at most 10; a negative
    // number ignores it, so DEC2BIN(-5,3) still writes all ten digits of 1024 - 5 = 1019.
    // Fractions are cut toward zero for DEC2BIN (-1.5 becomes -1) but refused by BIN2DEC and
    // BITAND. The pairs with "x" and -1 fix the order of checks: the first argument is converted
    // and range-checked before the second is looked at, so whichever is bad first decides between
    // #VALUE! and #NUM!.
    function_cases::check(SHEET, {
                                     {"=BIN2DEC(\"1111111111\")", "-1"},
                                     {"=BIN2DEC(\"111111111\")", "511"},
                                     {"=BIN2DEC(\"11111111111\")", "#NUM!"},
                                     {"=BIN2DEC(1111111111)", "-1"},
                                     {"=BIN2DEC(\"-101\")", "-5"},
                                     {"=BIN2DEC(\"+11\")", "3"},
                                     {"=BIN2DEC(\"12\")", "#NUM!"},
                                     {"=BIN2DEC(\"\")", "0"},
                                     {"=BIN2DEC(C1)", "0"},
                                     {"=BIN2DEC(TRUE)", "#VALUE!"},
                                     {"=BIN2DEC(1.5)", "#NUM!"},
                                     {"=BIN2DEC(\" 101 \")", "5"},
                                     {"=BIN2DEC(\"-\")", "#NUM!"},
                                     {"=HEX2DEC(\"ffffffffff\")", "-1"},
                                     {"=HEX2DEC(\"FFFFFFFFFF\")", "-1"},
                                     {"=HEX2DEC(\"8000000000\")", "-549755813888"},
                                     {"=DEC2BIN(-1)", "\"1111111111\""},
                                     {"=DEC2BIN(512)", "#NUM!"},
                                     {"=DEC2BIN(-512)", "\"1000000000\""},
                                     {"=DEC2BIN(5,8)", "\"00000101\""},
                                     {"=DEC2BIN(5,2)", "#NUM!"},
                                     {"=DEC2BIN(5,11)", "#NUM!"},
                                     {"=DEC2BIN(-5,3)", "\"1111111011\""},
                                     {"=DEC2BIN(2.9)", "\"10\""},
                                     {"=DEC2BIN(-1.5)", "\"1111111111\""},
                                     {"=DEC2HEX(255)", "\"FF\""},
                                     {"=DEC2OCT(-1)", "\"7777777777\""},
                                     {"=HEX2BIN(\"FFFFFFFE00\")", "\"1000000000\""},
                                     {"=HEX2BIN(\"200\")", "#NUM!"},
                                     {"=OCT2HEX(\"17\",4)", "\"000F\""},
                                     {"=DEC2HEX(1E300)", "#NUM!"},
                                     {"=BITAND(2^48-1,1)", "1"},
                                     {"=BITAND(2^48,1)", "#NUM!"},
                                     {"=BITAND(1.5,1)", "#NUM!"},
                                     {"=BITXOR(5,3)", "6"},
                                     {"=BITOR(5,3)", "7"},
                                     {"=BITAND(\"x\",-1)", "#VALUE!"},
                                     {"=BITAND(-1,\"x\")", "#NUM!"},
                                     {"=BITLSHIFT(1,47)", "140737488355328"},
                                     {"=BITLSHIFT(1,48)", "#NUM!"},
                                     {"=BITLSHIFT(1,54)", "#NUM!"},
                                     {"=BITRSHIFT(8,2)", "2"},
                                     {"=BITRSHIFT(1,-3)", "8"},
                                     {"=BITRSHIFT(-1,\"x\")", "#NUM!"},
                                 });
}

// A left-out second argument of DELTA and GESTEP counts as 0, and so does the empty cell C1. The
// sums of ERF at opposite arguments must cancel to 0, which needs the odd symmetry kept exactly
// and not just approximately. ERF with two arguments is the integral between them, so equal limits
// give 0 and a lower limit of 0 gives the one-argument form.
TEST(EngineeringFunctions, StepErfBessel) {
    function_cases::check(SHEET, {
                                     {"=DELTA(5)", "0"},
                                     {"=DELTA(0)", "1"},
                                     {"=DELTA(5,5)", "1"},
                                     {"=GESTEP(-1)", "0"},
                                     {"=GESTEP(0)", "1"},
                                     {"=GESTEP(2,3)", "0"},
                                     {"=DELTA(\"x\")", "#VALUE!"},
                                     {"=DELTA(0,C1)", "1"},
                                     {"=ERF(0)", "0"},
                                     {"=ERF(3)+ERF(-3)", "0"},
                                     {"=ERF(1,1)", "0"},
                                     {"=ERF(0,1)=ERF(1)", "TRUE"},
                                     {"=ERF(1)", "~0.84270079295"},
                                     {"=ERF(1E-10)", "~1.1283791671E-10"},
                                     {"=ERF.PRECISE(-0.7)+ERF.PRECISE(0.7)", "0"},
                                     {"=ERFC(1)", "~0.15729920705"},
                                     {"=ERFC.PRECISE(-1)", "~1.84270079295"},
                                     {"=BESSELJ(1,-1)", "#NUM!"},
                                     {"=BESSELJ(1.5,1.9)=BESSELJ(1.5,1)", "TRUE"},
                                     {"=BESSELY(0,1)", "#NUM!"},
                                     {"=BESSELK(-1,1)", "#NUM!"},
                                     {"=BESSELJ(1.9,2)", "~0.32992572769"},
                                     {"=BESSELI(1.5,1)", "~0.98166642858"},
                                     {"=BESSELK(1.5,1)", "~0.277387800456844"},
                                     {"=BESSELY(2.5,1)", "~0.145918138"},
                                     {"=BESSELK(1,4000000000)", "#NUM!"},
                                     {"=BESSELY(1,4E9)", "#NUM!"},
                                     {"=BESSELJ(1,1E12)", "0"},
                                     {"=BESSELI(1,1E12)", "0"},
                                 });
}

// Complex numbers travel as text, so both reading and writing are strict. A coefficient of 1 is
// left out ("3-i"), a zero part is dropped, and only lower-case i or j is a unit. "2e+3i" is read
// as an exponent, 2000i, not as a sum. Inner spaces are refused. A plain real number takes the
// unit of its partner, but texts with i and j cannot be mixed and give #VALUE!.
TEST(EngineeringFunctions, ComplexNumbers) {
    // IMPRODUCT(A1:A3) skips the empty A2: 2i times 1+i is -2+2i, whereas counting the gap as zero
    // would give 0. A logical in a range is #VALUE!. IMSQRT and IMPOWER are expected to show the
    // residue of the polar form: -4 has modulus 4 and angle pi, so its root is 2 at pi/2, and
    // 2*cos(pi/2) is about 1.2E-16 in doubles. Rounding that residue away would break these rows.
    // Zero gives #DIV/0! for IMARGUMENT but #NUM! for IMLN, IMDIV and IMCOT.
    function_cases::check(SHEET, {
                                     {"=COMPLEX(3,4)", "\"3+4i\""},
                                     {"=COMPLEX(3,-1)", "\"3-i\""},
                                     {"=COMPLEX(0,1,\"j\")", "\"j\""},
                                     {"=COMPLEX(3,0)", "\"3\""},
                                     {"=COMPLEX(0,0)", "\"0\""},
                                     {"=COMPLEX(1,2,\"k\")", "#VALUE!"},
                                     {"=COMPLEX(1,2,\"I\")", "#VALUE!"},
                                     {"=COMPLEX(1,2,C1)", "\"1+2i\""},
                                     {"=IMREAL(\"1e-3+2i\")", "0.001"},
                                     {"=IMAGINARY(\"2e+3i\")", "2000"},
                                     {"=IMAGINARY(\"-i\")", "-1"},
                                     {"=IMREAL(C1)", "0"},
                                     {"=IMREAL(\"3+4I\")", "#NUM!"},
                                     {"=IMREAL(\"1,5\")", "#NUM!"},
                                     {"=IMREAL(\"3 + 4i\")", "#NUM!"},
                                     {"=IMREAL(TRUE)", "#VALUE!"},
                                     {"=IMAGINARY(\"3-4.5E-1j\")", "-0.45"},
                                     {"=IMREAL(\"(2)\")", "-2"},
                                     {"=IMAGINARY(\"5i\")", "5"},
                                     {"=IMSUM(\"3+4i\",\"1-j\")", "#VALUE!"},
                                     {"=IMSUM(\"3+4j\",5)", "\"8+4j\""},
                                     {"=IMSUB(5,\"3+4j\")", "\"2-4j\""},
                                     {"=IMPRODUCT(\"2i\",\"2i\")", "\"-4\""},
                                     {"=IMPRODUCT(A1:A3)", "\"-2+2i\""},
                                     {"=IMSUM(A1:B1)", "#VALUE!"},
                                     {"=IMSUM(C1)", "\"0\""},
                                     {"=IMARGUMENT(0)", "#DIV/0!"},
                                     {"=IMLN(0)", "#NUM!"},
                                     {"=IMDIV(1,0)", "#NUM!"},
                                     {"=IMPOWER(0,2)", "\"0\""},
                                     {"=IMPOWER(0,0)", "#NUM!"},
                                     {"=IMDIV(1,3)", "\"0.333333333333333\""},
                                     {"=COMPLEX(1E15,1)", "\"1E+15+i\""},
                                     {"=IMSQRT(-4)", "\"1.22464679914735E-16+2i\""},
                                     {"=IMDIV(\"1+i\",\"1-j\")", "#VALUE!"},
                                     {"=IMABS(\"3+4i\")", "5"},
                                     {"=IMCONJUGATE(\"3+4j\")", "\"3-4j\""},
                                     {"=IMEXP(\"1+i\")", "\"1.46869393991589+2.28735528717884i\""},
                                     {"=IMLN(\"3+4i\")", "\"1.6094379124341+0.927295218001612i\""},
                                     {"=IMLOG10(\"10\")", "\"1\""},
                                     {"=IMLOG2(\"8i\")", "\"3+2.2661800709136i\""},
                                     {"=IMSIN(\"1+i\")", "\"1.29845758141598+0.634963914784736i\""},
                                     {"=IMCOS(\"1+i\")", "\"0.833730025131149-0.988897705762865i\""},
                                     {"=IMTAN(\"1+i\")", "\"0.271752585319512+1.08392332733869i\""},
                                     {"=IMCOT(0)", "#NUM!"},
                                     {"=IMCSCH(0)", "#NUM!"},
                                     {"=IMSECH(\"1+i\")", "\"0.498337030555187-0.591083841721045i\""},
                                     {"=IMPOWER(\"1+i\",2)", "\"1.22464679914735E-16+2i\""},
                                     {"=IMPOWER(\"2\",\"x\")", "#VALUE!"},
                                 });
}

// Unit names are case-sensitive and a prefix is accepted only on some units: "km" works, "kmi"
// does not, and the binary prefixes fit bits and bytes but not metres. On a squared unit the
// prefix is squared too, so 1 km2 is 1000*1000 m2. Temperatures need an offset as well as a
// factor: 1 cel is 1*9/5 + 32 = 33.8 fah.
TEST(EngineeringFunctions, Convert) {
    // The table uses no cell references, hence the empty sheet. The last rows fix how failures
    // rank: arguments are examined from left to right, so a bad number wins over an error in the
    // first unit, and that error wins over one in the second. A number given as a unit is an
    // unknown unit, #N/A, not a type error. A result beyond the double range is #NUM!, as with
    // 1E300 light years in millimetres.
    function_cases::check({}, {
                                  {"=CONVERT(1,\"mi\",\"m\")", "1609.344"},
                                  {"=CONVERT(1,\"lbm\",\"kg\")", "0.45359237"},
                                  {"=CONVERT(1,\"hr\",\"sec\")", "3600"},
                                  {"=CONVERT(12,\"in\",\"ft\")=0.9999999999999998", "TRUE"},
                                  {"=CONVERT(100,\"C\",\"F\")", "212"},
                                  {"=CONVERT(0,\"C\",\"K\")", "273.15"},
                                  {"=CONVERT(0,\"K\",\"Rank\")", "0"},
                                  {"=CONVERT(1,\"mK\",\"K\")", "0.001"},
                                  {"=CONVERT(1,\"byte\",\"bit\")", "8"},
                                  {"=CONVERT(1,\"kibyte\",\"byte\")", "1024"},
                                  {"=CONVERT(1,\"kbyte\",\"byte\")", "1000"},
                                  {"=CONVERT(1,\"m\",\"sec\")", "#N/A"},
                                  {"=CONVERT(1,\"M\",\"m\")", "#N/A"},
                                  {"=CONVERT(1,\"kmi\",\"m\")", "#N/A"},
                                  {"=CONVERT(1,\"kim\",\"m\")", "#N/A"},
                                  {"=CONVERT(1,\"l\",\"m3\")", "0.001"},
                                  {"=CONVERT(1,\"cm3\",\"ml\")=1.0000000000000002", "TRUE"},
                                  {"=CONVERT(1,\"min\",\"sec\")", "60"},
                                  {"=CONVERT(1,\"mm\",\"m\")", "0.001"},
                                  {"=CONVERT(1,\"dam\",\"m\")", "10"},
                                  {"=CONVERT(1,\"km2\",\"m2\")", "1000000"},
                                  {"=CONVERT(1,\"Mibit\",\"bit\")", "1048576"},
                                  {"=CONVERT(1,\"cel\",\"fah\")", "33.8"},
                                  {"=CONVERT(10,\"Reau\",\"C\")", "12.5"},
                                  {"=CONVERT(1E300,\"ly\",\"mm\")", "#NUM!"},
                                  {"=CONVERT(\"x\",1/0,\"m\")", "#VALUE!"},
                                  {"=CONVERT(1,1/0,NA())", "#DIV/0!"},
                                  {"=CONVERT(1,5,\"m\")", "#N/A"},
                              });
}

// The worksheet's = compares to 15 digits; these results must be the exact
// doubles of multiplying first and dividing second.
TEST(EngineeringFunctions, ConvertRoundsAsWritten) {
    using tavrinel_calc::value::Value;
    // Here want is the exact double expected, not a rounded display value, so it has to be written
    // with enough digits to name one double.
    struct Row {
        double x;
        const char* from;
        const char* to;
        double want;
    };
    // In doubles 12 * 0.0254 lands just below 0.3048, and dividing by 0.3048 then gives
    // 0.9999999999999998, two steps under 1. Folding the two factors into one before multiplying
    // can round differently and lose this result.
    const Row rows[] = {
        {12, "in", "ft", 0.9999999999999998}, {1, "cm3", "ml", 1.0000000000000002}, {1, "l", "m3", 0.001}};
    for (const Row& r : rows) {
        // The arguments are built by hand in the order number, from, to, which bypasses formula
        // parsing and the worksheet's comparison.
        const Value args[] = {Value(r.x), Value::text(r.from), Value::text(r.to)};
        Value got = eng::convert(args);
        // Stops the test before number() is asked of a value that may be an error.
        ASSERT_TRUE(got.is_number()) << r.from;
        // EXPECT_EQ demands equality to the last bit; EXPECT_DOUBLE_EQ allows four steps of
        // difference and would accept a plain 1 for the first two rows.
        EXPECT_EQ(got.number(), r.want) << r.from << " to " << r.to;
    }
}

// Values other spreadsheets give, to 15 digits (references: mpmath at 50
// digits); the large arguments need more than the power series.
TEST(EngineeringFunctions, BesselToFifteenDigits) {
    // At x = 19.13 the alternating power series for J has terms above a million while the sum is
    // below 0.1, so about seven digits cancel and 15 correct ones cannot come from it in doubles.
    // The pair at -19.13 and 19.13 checks that order 1 changes sign with x.
    function_cases::check(SHEET, {
                                     {"=BESSELY(19.2,0)", "~-0.0777864721435161"},
                                     {"=BESSELY(17,3)", "~-0.140779535099047"},
                                     {"=BESSELK(0.91,3)", "~9.61181757894629"},
                                     {"=BESSELJ(-19.13,1)", "~0.08515165467821"},
                                     {"=BESSELJ(19.13,1)", "~-0.08515165467821"},
                                     {"=BESSELI(7.5,2)", "~201.605480735806"},
                                 });
}

// The shifts limit the result, not only the argument, to 48 bits: the
// other programs' 2^48 for BITLSHIFT(1,48) is past that limit.
TEST(EngineeringFunctions, ShiftsLimitTheResult) {
    // The largest value allowed is 2^48 - 1 = 281474976710655. A negative count reverses the
    // direction, so BITRSHIFT by -10 multiplies by 1024: 671088735815 overshoots the limit, while
    // 274877906943, which is 2^38 - 1, gives 2^48 - 1024 and just fits. Shifting right drops the
    // low bits, with no rounding.
    function_cases::check(SHEET, {
                                     {"=BITLSHIFT(1,48)", "#NUM!"},
                                     {"=BITRSHIFT(671088735815,-10)", "#NUM!"},
                                     {"=BITLSHIFT(1,47)", "140737488355328"},
                                     {"=BITRSHIFT(671088735815,10)", "655360093"},
                                     {"=BITRSHIFT(274877906943,-10)", "281474976709632"},
                                 });
}

}  // namespace TAVRINEL_FILE_LOCAL

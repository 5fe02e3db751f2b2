/*
 * Pins the probability distributions, their inverses and the statistical tests to known answers at
 * their edges. Most cases are pairs of formula and expected text run by function_cases::check,
 * where a leading "~" goes with a number given to limited digits. Claims about exact bits go
 * through call instead, which runs a function's registered body and hands back the Value itself,
 * free of any text formatting. The tables use an empty sheet except for the statistical tests,
 * which read TEST_SHEET; the tests share no changing state and can run in any order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "numeric_cases.h"
#include "tavrinel-calc/functions/registry.h"

namespace TAVRINEL_FILE_LOCAL {

using function_cases::Case;
using tavrinel_calc::value::ErrorKind;
using tavrinel_calc::value::Value;

// A direct call of a Values row, for results checked to the last bit.
Value call(const char* name, std::vector<Value> args) {
    using namespace tavrinel_calc::functions;
    // The name has to be a registered one, because the lookup result is dereferenced without a
    // check.
    const Def& d = def(*id_of(name));
    // std::get throws if the function is implemented as another kind than Values. The body gets
    // the arguments as they are, so callers pass numbers and logicals already in their final type.
    return std::get<Imp::Values>(d.imp.v).body(args);
}

TEST(ContinuousDistributions, EdgeCases) {
    // When several arguments are errors, the order of evaluation shows and differs by function:
    // LOGNORM.DIST and TDIST report the last argument's error first, BETA.DIST the first one's.
    // Argument errors also precede the domain check, as in BETADIST(4,2,2,1,#REF!). Overflow
    // answers #NUM!: GAMMA(172) is 171!, about 1.2E309 and above the largest double, and
    // FISHERINV(355) needs e^710, whereas -355 makes that power vanish and gives -1. Empty cells
    // as bounds of BETADIST act like omitted bounds, not like zeros.
    function_cases::check({}, {
                                  {"=NORM.DIST(1,0,1,TRUE)", "~0.841344746"},
                                  {"=NORM.DIST(0,0,1,FALSE)", "~0.398942280"},
                                  {"=NORM.DIST(1,0,0,TRUE)", "#NUM!"},
                                  {"=NORMDIST(1,0,1,TRUE)", "~0.841344746"},
                                  {"=NORMSDIST(-1)", "~0.158655254"},
                                  {"=NORM.S.DIST(\"abc\",#N/A)", "#VALUE!"},
                                  {"=NORM.S.DIST(0,\"x\")", "#VALUE!"},
                                  {"=LOGNORM.DIST(#DIV/0!,0,1,#N/A)", "#N/A"},
                                  {"=LOGNORM.DIST(0,0,1,TRUE)", "#NUM!"},
                                  {"=LOGNORM.DIST(1,0,1,FALSE)", "~0.398942280"},
                                  {"=LOGNORMDIST(1,0,1)", "0.5"},
                                  {"=GAUSS(0)", "0"},
                                  {"=GAUSS(1)", "~0.341344746"},
                                  {"=PHI(0)=NORM.S.DIST(0,FALSE)", "TRUE"},
                                  {"=STANDARDIZE(5,3,2)", "1"},
                                  {"=STANDARDIZE(5,3,0)", "#NUM!"},
                                  {"=EXPON.DIST(1,2,TRUE)", "~0.864664717"},
                                  {"=EXPONDIST(1,2,FALSE)", "~0.270670566"},
                                  {"=EXPON.DIST(-1,2,TRUE)", "#NUM!"},
                                  {"=EXPON.DIST(1,0,TRUE)", "#NUM!"},
                                  {"=WEIBULL.DIST(1,2,1,TRUE)", "~0.632120559"},
                                  {"=WEIBULL(0,0.5,1,FALSE)", "#NUM!"},
                                  {"=WEIBULL.DIST(0,1,2,FALSE)", "0.5"},
                                  {"=WEIBULL.DIST(1,0,1,TRUE)", "#NUM!"},
                                  {"=GAMMA(0)", "#NUM!"},
                                  {"=GAMMA(-1)", "#NUM!"},
                                  {"=GAMMA(-1.5)", "~2.3632718"},
                                  {"=GAMMA(5)", "24"},
                                  {"=GAMMA(172)", "#NUM!"},
                                  {"=GAMMALN(0)", "#NUM!"},
                                  {"=GAMMALN(1)", "~0.00000000000000"},
                                  {"=GAMMALN.PRECISE(10)", "~12.801827480081469"},
                                  {"=GAMMA.DIST(0,1,2,FALSE)", "0.5"},
                                  {"=GAMMA.DIST(0,0.5,1,FALSE)", "#NUM!"},
                                  {"=GAMMA.DIST(0,2,1,FALSE)", "0"},
                                  {"=GAMMADIST(2,3,1,TRUE)", "~0.323323584"},
                                  {"=GAMMA.DIST(-1,1,1,TRUE)", "#NUM!"},
                                  {"=CHISQ.DIST(0,2,FALSE)", "0.5"},
                                  {"=CHISQ.DIST(3,2.9,TRUE)=CHISQ.DIST(3,2,TRUE)", "TRUE"},
                                  {"=CHISQ.DIST(1,0.5,TRUE)", "#NUM!"},
                                  {"=CHISQ.DIST(1,1E11,TRUE)", "#NUM!"},
                                  {"=CHISQ.DIST(0,1,FALSE)", "#NUM!"},
                                  {"=CHISQ.DIST(0,3,FALSE)", "0"},
                                  {"=CHISQ.DIST.RT(3.84145882069412,1)", "~0.05"},
                                  {"=CHIDIST(-1,2)", "#NUM!"},
                                  {"=F.DIST(0,2,5,FALSE)", "1"},
                                  {"=F.DIST(0,1,5,FALSE)", "#NUM!"},
                                  {"=F.DIST(0,3,5,FALSE)", "0"},
                                  {"=F.DIST.RT(1,1,1)", "~0.5000000000000"},
                                  {"=FDIST(1,0.5,1)", "#NUM!"},
                                  {"=BETA.DIST(0.5,2,2,TRUE)", "~0.500000000000000"},
                                  {"=BETA.DIST(2,2,2,TRUE,1,3)", "~0.500000000000000"},
                                  {"=BETADIST(0.5,2,2,C1,C2)", "~0.500000000000000"},
                                  {"=BETA.DIST(0,1,2,FALSE)", "#NUM!"},
                                  {"=BETA.DIST(1,2,2,TRUE,1,1)", "#NUM!"},
                                  {"=BETA.DIST(0,2,2,FALSE)", "0"},
                                  {"=BETA.DIST(0,0.5,2,FALSE)", "#NUM!"},
                                  {"=BETA.DIST(0.5,2,2,FALSE)", "~1.5"},
                                  {"=BETA.DIST(0.5,2,2,#N/A,#REF!)", "#N/A"},
                                  {"=BETA.DIST(#DIV/0!,2,2,#N/A)", "#DIV/0!"},
                                  {"=BETADIST(4,2,2,1,#REF!)", "#REF!"},
                                  {"=T.DIST(0,5,TRUE)", "0.5"},
                                  {"=T.DIST.2T(0,5)", "1"},
                                  {"=T.DIST.2T(-1,5)", "#NUM!"},
                                  {"=T.DIST.RT(-1,5)=1-T.DIST.RT(1,5)", "TRUE"},
                                  {"=TDIST(1,5,1.5)", "#NUM!"},
                                  {"=TDIST(1,5,2)=T.DIST.2T(1,5)", "TRUE"},
                                  {"=TDIST(-1,5,1)", "~0.818391266"},
                                  {"=TDIST(-1,5,2)", "#NUM!"},
                                  {"=TDIST(#N/A,5,#REF!)", "#REF!"},
                                  {"=T.DIST(1,0.5,TRUE)", "#NUM!"},
                                  {"=T.DIST(0,1,FALSE)", "~0.318309886"},
                                  {"=FISHER(1)", "#NUM!"},
                                  {"=FISHER(0.5)", "~0.549306144"},
                                  {"=FISHERINV(0)", "0"},
                                  {"=FISHERINV(355)", "#NUM!"},
                                  {"=FISHERINV(-355)", "-1"},
                                  {"=NORM.S.DIST({0,\"x\"},TRUE)", "{0.5,#VALUE!}"},
                              });
}

// Counts are cut toward zero before they are checked: BINOM.DIST(2.9,5.5,0.5,FALSE) is 10 / 32 =
// 0.3125, and -0.5 passes POISSON.DIST as 0, giving e^-1, while a count of -1 is refused.
// HYPGEOM.DIST has a lower limit too: 15 draws from 20 items with 8 successes must contain at
// least 15 + 8 - 20 = 3 of them, so a count of 0 gives #NUM!. BINOM.DIST.RANGE with its last
// argument absent or an empty cell means the single count, not a range down to 0.
TEST(DiscreteDistributions, EdgeCases) {
    // Worked values: HYPGEOM.DIST(1,4,8,20,FALSE) is 8 · 220 / 4845, about 0.363261. The
    // cumulative NEGBINOM.DIST(2,3,0.5,TRUE) adds 0.125 + 0.1875 + 0.1875 = 0.5.
    // BINOM.INV(10,0.5,0.5) is 5, since at most 4 successes have probability 386 / 1024 and at
    // most 5 have 638 / 1024, the first to reach one half. In NEGBINOM.DIST and HYPGEOM.DIST an
    // error in the closing flag is reported ahead of one in the first argument.
    function_cases::check({}, {
                                  {"=BINOM.DIST(2.9,5.5,0.5,FALSE)", "~0.3125"},
                                  {"=BINOM.DIST(2.9,5.5,0.5,FALSE)=BINOM.DIST(2,5,0.5,FALSE)", "TRUE"},
                                  {"=BINOM.DIST(6,5,0.5,TRUE)", "#NUM!"},
                                  {"=BINOM.DIST(-1,5,0.5,TRUE)", "#NUM!"},
                                  {"=BINOM.DIST(5,5,0.5,TRUE)", "~1.00000000000000"},
                                  {"=BINOM.DIST(5,5,0.5,TRUE)<=1", "TRUE"},
                                  {"=BINOM.DIST(0,5,0,FALSE)", "1"},
                                  {"=BINOM.DIST(5,5,1,FALSE)", "1"},
                                  {"=BINOM.DIST(3,5,0,TRUE)", "1"},
                                  {"=BINOMDIST(1,5,1.1,TRUE)", "#NUM!"},
                                  {"=BINOM.DIST(2,5,0.5,\"x\")", "#VALUE!"},
                                  {"=BINOM.DIST.RANGE(10,0.5,3)=BINOM.DIST(3,10,0.5,FALSE)", "TRUE"},
                                  {"=BINOM.DIST.RANGE(10,0.5,4,3)", "#NUM!"},
                                  {"=BINOM.DIST.RANGE(10,0.5,0,10)", "~1.00000000000000"},
                                  {"=BINOM.DIST.RANGE(10,0.5,3,C1)=BINOM.DIST(3,10,0.5,FALSE)", "TRUE"},
                                  {"=BINOM.DIST.RANGE(10,0.5,3,#N/A)", "#N/A"},
                                  {"=BINOM.DIST.RANGE(10,0.5,11)", "#NUM!"},
                                  {"=BINOM.INV(10,0.5,0.5)", "5"},
                                  {"=BINOM.INV(10,0.5,0)", "0"},
                                  {"=BINOM.INV(10,0,0.9)", "0"},
                                  {"=BINOM.INV(10,1,0.9)", "10"},
                                  {"=BINOM.INV(10,0.5,1.1)", "#NUM!"},
                                  {"=CRITBINOM(10,0.5,1)", "10"},
                                  {"=BINOM.INV(-1,0.5,0.5)", "#NUM!"},
                                  {"=NEGBINOM.DIST(0,1,1,FALSE)", "#NUM!"},
                                  {"=NEGBINOMDIST(2,3,0.5)=NEGBINOM.DIST(2,3,0.5,FALSE)", "TRUE"},
                                  {"=NEGBINOMDIST(2,3,0.5)", "~0.1875"},
                                  {"=NEGBINOM.DIST(2,3,0.5,TRUE)", "~0.5"},
                                  {"=NEGBINOM.DIST(#N/A,3,0.5,#REF!)", "#REF!"},
                                  {"=HYPGEOM.DIST(1,4,8,20,FALSE)", "~0.363261"},
                                  {"=HYPGEOMDIST(1,4,8,20)", "~0.363261"},
                                  {"=HYPGEOM.DIST(0,15,8,20,TRUE)", "#NUM!"},
                                  {"=HYPGEOM.DIST(#DIV/0!,4,8,20,\"x\")", "#VALUE!"},
                                  {"=HYPGEOM.DIST(4,4,8,20,TRUE)", "~1.00000000000000"},
                                  {"=HYPGEOM.DIST(5,4,8,20,FALSE)", "#NUM!"},
                                  {"=HYPGEOM.DIST(1,4,8,3,FALSE)", "#NUM!"},
                                  {"=POISSON.DIST(0,0,FALSE)", "1"},
                                  {"=POISSON.DIST(2,0,FALSE)", "0"},
                                  {"=POISSON.DIST(2,0,TRUE)", "1"},
                                  {"=POISSON.DIST(-0.5,1,FALSE)", "~0.367879441171442"},
                                  {"=POISSON(2,3,TRUE)", "~0.423190081"},
                                  {"=POISSON.DIST(1,-1,TRUE)", "#NUM!"},
                              });
}

// Huge counts: the sums skip what cannot change the total, and what is left
// either fits a bounded amount of work or answers #NUM!. The log-gamma terms
// carry only a few digits at 10^12 trials, so there only the range is checked.
TEST(DiscreteDistributions, HugeCountsFinishInBoundedWork) {
    // A steady clock is not moved by changes of the system time, so the measured span can be
    // relied on.
    auto start = std::chrono::steady_clock::now();
    // What decides is how many terms matter, not the number of trials. With 1E12 trials at
    // probability 1E-11 the mean is 10, so a few dozen terms settle BINOM.INV at 10. At
    // probability 0.5 the standard deviation is 500000, millions of terms count, and the answer is
    // #NUM!. Ten thousand trials at 0.5 are still summed in full precision. For HYPGEOM.DIST the
    // 1E3 successes limit the sum, although the population is 2E12.
    function_cases::check({}, {
                                  {"=BINOM.DIST(3,1E12,0.5,TRUE)", "0"},
                                  {"=BINOM.DIST(1E12,1E12,0.5,TRUE)", "#NUM!"},
                                  {"=BINOM.DIST(5E11,1E12,0.5,TRUE)", "#NUM!"},
                                  {"=BINOM.DIST(1000,1E12,1E-10,TRUE)>0.999", "TRUE"},
                                  {"=BINOM.DIST.RANGE(1E12,0.5,0,1E12)", "#NUM!"},
                                  {"=BINOM.DIST.RANGE(1E12,1E-12,0,1E12)>0.999", "TRUE"},
                                  {"=BINOM.INV(1E12,0.5,0.5)", "#NUM!"},
                                  {"=BINOM.INV(1E12,1E-11,0.5)", "10"},
                                  {"=BINOM.INV(1E12,0.5,1E-16)", "0"},
                                  {"=ABS(HYPGEOM.DIST(500,1E12,1E3,2E12,TRUE)-0.5126)<0.01", "TRUE"},
                                  {"=HYPGEOM.DIST(5E11,1E12,1E12,2E12,TRUE)", "#NUM!"},
                                  {"=BINOM.DIST(5000,10000,0.5,TRUE)", "~0.5039893231"},
                              });
    // The limit is wide enough for a slow machine and still catches a plain loop: 1E12 terms at
    // one nanosecond each would take about 1000 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// Skipping the vanishing terms gives the same bits as adding every count.
TEST(DiscreteDistributions, SkipsGiveTheFullSum) {
    // Number of trials and success probability, kept as doubles because they are passed on as
    // numeric Values.
    struct Row {
        double n, p;
    };
    // The three rows put the mass in different places: around 1200 of 4000 with vanishing terms on
    // both sides, around 2997 of 3000 with a long run of vanishing terms first, and around 2.5 of
    // 2500 with the long run last.
    for (Row r : {Row{4000, 0.3}, Row{3000, 0.999}, Row{2500, 0.001}}) {
        double total = 0;
        // The order is part of the check. Floating-point sums depend on the order of their terms,
        // so bit equality holds only if the functions also add upward from 0.
        for (double k = 0; k <= r.n; ++k) {
            total += call("BINOM.DIST", {Value(k), Value(r.n), Value(r.p), Value::boolean(false)}).number();
            // Each cumulative call sums many terms again, so only every 97th count and the last
            // are compared: for n = 4000 that is 0, 97, …, 3977 and 4000, 43 checks. The running
            // total above still takes in every count.
            if (int(k) % 97 != 0 && k != r.n) continue;
            Value cum = call("BINOM.DIST", {Value(k), Value(r.n), Value(r.p), Value::boolean(true)});
            // Rounding can push the total slightly above 1; BINOM.DIST caps it, so the expectation
            // is capped as well.
            ASSERT_EQ(cum.number(), std::min(total, 1.0)) << r.n << " " << r.p << " " << k;
            Value range = call("BINOM.DIST.RANGE", {Value(r.n), Value(r.p), Value(0.0), Value(k)});
            // BINOM.DIST.RANGE is held to the raw total without the cap, so sharing one capped sum
            // between the two functions would break this line whenever the total exceeds 1.
            ASSERT_EQ(range.number(), total) << r.n << " " << r.p << " " << k;
        }
    }
    double total = 0;  // hypergeometric: N = 5000, K = 1200, n = 900; lo = 0
    // The highest possible count is the smaller of 900 draws and 1200 successes, so the loop
    // covers the whole support; the mean is 900 · 1200 / 5000 = 216.
    for (double x = 0; x <= 900; ++x) {
        total += call("HYPGEOM.DIST", {Value(x), Value(900.0), Value(1200.0), Value(5000.0), Value::boolean(false)})
                     .number();
        // The cumulative value is compared at each count here, with no thinning out as in the
        // binomial loop.
        Value cum = call("HYPGEOM.DIST", {Value(x), Value(900.0), Value(1200.0), Value(5000.0), Value::boolean(true)});
        ASSERT_EQ(cum.number(), std::min(total, 1.0)) << x;
    }
}

TEST(InverseDistributions, EdgeCases) {
    // Closed forms back several rows: CHISQ.INV(0.5,2) is 2 · ln 2, about 1.3862944, and
    // T.INV(0.0001,1) is -1 / tan(0.0001 · π), about -3183.0988. Bounds on BETA.INV rescale the
    // result: 0.5 on the interval from 1 to 3 becomes 1 + 0.5 · 2 = 2.
    function_cases::check({}, {
                                  {"=NORM.S.INV(0.5)", "0"},
                                  {"=NORM.S.INV(0)", "#NUM!"},
                                  {"=NORM.S.INV(1)", "#NUM!"},
                                  {"=NORMSINV(0.975)", "~1.959963985"},
                                  {"=NORM.INV(0.975,10,2)", "~13.91992797"},
                                  {"=NORM.INV(0.5,10,0)", "#NUM!"},
                                  {"=NORMINV(2,10,1)", "#NUM!"},
                                  {"=LOGNORM.INV(0.5,0,1)", "1"},
                                  {"=LOGINV(0.5,0,-1)", "#NUM!"},
                                  {"=GAMMA.INV(0,2,3)", "0"},
                                  {"=GAMMA.INV(1,2,3)", "#NUM!"},
                                  {"=GAMMA.INV(0.5,1,1)", "~0.69314718"},
                                  {"=GAMMAINV(0.5,0,1)", "#NUM!"},
                                  {"=BETA.INV(0.5,2,2)", "~0.500000000000000"},
                                  {"=BETA.INV(0.5,2,2,1,3)", "~2.00000000000000"},
                                  {"=BETA.INV(0.5,2,2,3,1)", "#NUM!"},
                                  {"=BETA.INV(0,2,2)", "~3.1e-61"},
                                  {"=BETAINV(0.5,2,2,C1,C2)", "~0.500000000000000"},
                                  {"=BETA.INV(0.5,2,2,#N/A)", "#N/A"},
                                  {"=CHISQ.INV(0.5,2)", "~1.3862944"},
                                  {"=CHISQ.INV(0.5,2.9)=CHISQ.INV(0.5,2)", "TRUE"},
                                  {"=CHISQ.INV(1,2)", "#NUM!"},
                                  {"=CHISQ.INV.RT(0,2)", "#NUM!"},
                                  {"=CHISQ.INV.RT(0.5,2)=CHISQ.INV(0.5,2)", "TRUE"},
                                  {"=CHIINV(0.05,1)", "~3.84145882"},
                                  {"=CHISQ.INV(0.5,0.5)", "#NUM!"},
                                  {"=F.INV(0.5,1,1)", "~1.0000000000"},
                                  {"=F.INV(0.99,1,1)", "~4052.18"},
                                  {"=ABS(F.INV.RT(0.01,1,1)/F.INV(0.99,1,1)-1)<1E-12", "TRUE"},
                                  {"=FINV(0.01,1,1)", "~4052.18"},
                                  {"=F.INV(1.5,1,1)", "#NUM!"},
                                  {"=F.INV(0.5,0,1)", "#NUM!"},
                                  {"=T.INV(0.975,5)", "~2.5705818"},
                                  {"=T.INV(0.0001,1)", "~-3183.0988"},
                                  {"=T.INV(0,5)", "#NUM!"},
                                  {"=T.INV(1,5)", "#NUM!"},
                                  {"=T.INV(0.5,5)", "0"},
                                  {"=TINV(0.05,10)", "~2.2281389"},
                                  {"=T.INV.2T(1,5)", "0"},
                                  {"=T.INV.2T(1.5,5)", "#NUM!"},
                                  {"=T.INV.2T(0.05,0.9)", "#NUM!"},
                              });
    // The Part's odd results, to the last bit: a target of 0 met only at the
    // lower end after 200 halvings of the bracket.
    EXPECT_EQ(call("BETA.INV", {Value(0.0), Value(2.0), Value(2.0)}).number(), std::ldexp(1.0, -201));
    // A bracket from 0 to 6 is 6 · 2^-200 wide after 200 halvings, and its midpoint is 6 · 2^-201.
    // Another starting bracket or number of steps in the search changes this value.
    EXPECT_EQ(call("CHISQ.INV", {Value(0.0), Value(3.0)}).number(), std::ldexp(6.0, -201));
    // The medians of the symmetric distributions are exact, not the end of a
    // bisection that approaches them.
    for (double n : {1.0, 3.0, 5.0, 1e6}) {
        // Compared for equality on purpose: a bisection would stop at a tiny nonzero number. A
        // negative zero would pass, since it equals 0.
        EXPECT_EQ(call("T.INV", {Value(0.5), Value(n)}).number(), 0) << n;
        // A two-tailed probability of 1 leaves one half in each tail, so it asks for the same
        // median as the line above.
        EXPECT_EQ(call("T.INV.2T", {Value(1.0), Value(n)}).number(), 0) << n;
    }
}

// A1:C2 actual and E1:G2 expected counts; A4 and B4 single cells; I1:J2 and
// K1:L2 with an expected 0; M1:N2 with a text; Q1:S2 and Q4:R6 six pairs;
// Q8:Q12 five numbers; T1:T3 text only.
const function_cases::Cells TEST_SHEET = {
    {"A1", "1"}, {"B1", "2"}, {"C1", "3"}, {"A2", "4"}, {"B2", "5"},  {"C2", "6"},  {"E1", "2"},  {"F1", "2"},
    {"G1", "2"}, {"E2", "5"}, {"F2", "5"}, {"G2", "5"}, {"A4", "1"},  {"B4", "2"},  {"I1", "1"},  {"J1", "2"},
    {"I2", "3"}, {"J2", "4"}, {"K1", "0"}, {"L1", "1"}, {"K2", "1"},  {"L2", "1"},  {"M1", "1"},  {"N1", "x"},
    {"M2", "3"}, {"N2", "4"}, {"O1", "2"}, {"P1", "2"}, {"O2", "2"},  {"P2", "2"},  {"Q1", "3"},  {"R1", "5"},
    {"S1", "9"}, {"Q2", "4"}, {"R2", "4"}, {"S2", "8"}, {"Q4", "1"},  {"R4", "2"},  {"Q5", "3"},  {"R5", "5"},
    {"Q6", "6"}, {"R6", "6"}, {"Q8", "1"}, {"Q9", "2"}, {"Q10", "3"}, {"Q11", "4"}, {"Q12", "5"}, {"T1", "a"},
    {"T2", "b"}, {"T3", "c"},
};

// CHISQ.TEST takes its degrees of freedom from the shape. A1:C2 against E1:G2 sums to 0.5 + 0.5 +
// 0.2 + 0.2 = 1.4 with (2 - 1) · (3 - 1) = 2 degrees; a single row or column uses its length less
// 1, and single cells leave none, hence #N/A. A pair with a text is left out of the sum but not
// out of the shape: M1:N2 gives 0.5 + 0.5 + 2 = 3 with 1 degree.
TEST(StatisticalTests, EdgeCases) {
    // The paired T.TEST matches values in row order whatever the shape, so Q1:S2 (3, 5, 9, 4, 4,
    // 8) meets Q4:R6 (1, 2, 3, 5, 6, 6); six against five values is #N/A. Its tails and type are
    // checked before the samples: tails of 3 gives #NUM! even when both samples are errors, yet an
    // error in the type outranks bad tails. Z.TEST cannot derive a deviation from one value, but
    // {4} against 3 with a given deviation of 1 is z = 1, about 0.158655.
    function_cases::check(TEST_SHEET,
                          {
                              {"=CHISQ.TEST(A4,B4)", "#N/A"},
                              {"=CHISQ.TEST(I1:J2,K1:L2)", "#DIV/0!"},
                              {"=CHITEST(M1:N2,O1:P2)", "~0.0832645166635504"},
                              {"=CHISQ.TEST(A1:C2,E1:G2)=CHISQ.DIST.RT(1.4,2)", "TRUE"},
                              {"=CHISQ.TEST(A1:C1,E1:G1)=CHISQ.DIST.RT(1,2)", "TRUE"},
                              {"=CHISQ.TEST(A1:A2,E1:E2)=CHISQ.DIST.RT(0.7,1)", "TRUE"},
                              {"=CHISQ.TEST({1,2,3,4},{2,2,2,2})=CHISQ.DIST.RT(3,3)", "TRUE"},
                              {"=CHISQ.TEST(A1:C2,E1:F2)", "#N/A"},
                              {"=CHISQ.TEST(#REF!,#N/A)", "#REF!"},
                              {"=F.TEST({1,2,3},{1,2,3})", "~1.0000000000000"},
                              {"=F.TEST({1},{1,2})", "#DIV/0!"},
                              {"=F.TEST({2,2,2},{1,2,3})", "#DIV/0!"},
                              {"=FTEST({1,2,3,4},{2,4,6,9})", "~0.201861474799019"},
                              {"=F.TEST(#N/A,#REF!)", "#N/A"},
                              {"=T.TEST(Q1:S2,Q4:R6,2.7,1)=T.TEST(Q1:S2,Q4:R6,2,1)", "TRUE"},
                              {"=T.TEST(1/0,#REF!,3,1)", "#NUM!"},
                              {"=T.TEST(1/0,#REF!,2,4)", "#NUM!"},
                              {"=T.TEST(1,1,3,#N/A)", "#N/A"},
                              {"=T.TEST(1,1,#DIV/0!,#N/A)", "#DIV/0!"},
                              {"=T.TEST(Q1:S2,Q4:R6,1,1)", "~0.107434025824946"},
                              {"=T.TEST(Q1:S2,Q8:Q12,1,1)", "#N/A"},
                              {"=T.TEST({3,3,3},{3,3,3},2,2)", "#DIV/0!"},
                              {"=T.TEST({1,2},{1},2,2)", "#DIV/0!"},
                              {"=TTEST({1,2,3},{1,2,3},2,1)", "#DIV/0!"},
                              {"=T.TEST({1,2,3,4},{3,4,5,6,7},2,2)", "~0.0383337288360"},
                              {"=T.TEST({1,2,3,4},{3,4,5,6,7},2,3)", "~0.0349387823600"},
                              {"=Z.TEST({1,2,3,4,5},3)", "0.5"},
                              {"=Z.TEST(T1:T3,3)", "#N/A"},
                              {"=Z.TEST({4},3)", "#DIV/0!"},
                              {"=Z.TEST({4},3,1)", "~0.158655"},
                              {"=Z.TEST({1,2,3},2,0)", "#DIV/0!"},
                              {"=ZTEST({4},3,)", "#DIV/0!"},
                              {"=Z.TEST({1,2,3},2,-1)", "0.5"},
                              {"=Z.TEST(#N/A,1)", "#N/A"},
                              {"=Z.TEST({1,2},#REF!)", "#REF!"},
                              {"=CONFIDENCE.NORM(0.05,2,100)", "~0.39199280"},
                              {"=CONFIDENCE(0.05,2,1)", "~3.9199280"},
                              {"=CONFIDENCE.NORM(1,2,5)", "#NUM!"},
                              {"=CONFIDENCE.NORM(0.05,2,0.5)", "#NUM!"},
                              {"=CONFIDENCE.T(0.05,2,1)", "#DIV/0!"},
                              {"=CONFIDENCE.T(0.05,1,5)", "~1.2416640"},  // t(0.975; 4) / √5 = 2.7764451 / 2.2360680
                              {"=CONFIDENCE.T(1,1,5)", "#NUM!"},
                              {"=CONFIDENCE.T(0.05,0,5)", "#NUM!"},
                          });
}

// Small upper tails and their inverses keep their digits: they are computed
// on the tail itself, never as 1 minus the lower tail (references: mpmath at
// 40 digits; scipy's own inverses are off in the ninth digit here).
TEST(UpperTails, SmallTailsKeepTheirDigits) {
    // Near 1 a double has steps of about 1.1E-16, so a tail of 1.8E-11 obtained by subtraction
    // would keep only some five digits, and the references listed here would not be met. The t
    // rows also tie together: T.DIST.2T is twice T.DIST.RT, 2 · 7.571358E-9 = 1.514272E-8, and the
    // tail at -7.75 is 1 less the tail at 7.75. The closing rows hold the medians exact,
    // NORM.INV(0.5,7,2) being 7 + 2 · 0.
    function_cases::check({}, {
                                  {"=FDIST(17.87,19,30)", "~1.8090297096238E-11"},
                                  {"=F.DIST.RT(17.87,19,30)", "~1.8090297096238E-11"},
                                  {"=T.DIST.RT(7.75,29)", "~7.571358178831E-9"},
                                  {"=T.DIST.2T(7.75,29)", "~1.514271635766E-8"},
                                  {"=TDIST(7.75,29,1)", "~7.571358178831E-9"},
                                  {"=T.DIST.RT(-7.75,29)", "~0.999999992428642"},
                                  {"=F.INV.RT(1E-10,19,30)", "~15.6715919829343"},
                                  {"=FINV(1E-10,19,30)", "~15.6715919829343"},
                                  {"=CHISQ.INV.RT(1E-12,3)", "~58.9197556832022"},
                                  {"=T.INV(1E-9,4)", "~-234.027610406119"},
                                  {"=T.INV.2T(2E-12,10)", "~40.5320961786626"},
                                  {"=T.INV(0.5,1)", "0"},
                                  {"=T.INV(0.5,3)", "0"},
                                  {"=NORM.S.INV(0.5)", "0"},
                                  {"=NORM.INV(0.5,7,2)", "7"},
                              });
}

}  // namespace TAVRINEL_FILE_LOCAL

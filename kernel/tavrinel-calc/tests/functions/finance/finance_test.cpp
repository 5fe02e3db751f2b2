/*
 * Checks the financial worksheet functions by passing pairs of formula and expected text to
 * function_cases::check, where the text is a value or an error code. The tables share the constant
 * SHEET, whose empty, text and numeric cells show how an argument read from a reference differs
 * from a literal one. Rows with valid input sit beside rows at the edge of the accepted range, so
 * a change in argument checking shows up as well as a change in arithmetic. The day-count and
 * month-shift helpers are also called directly, and the root solver is run beside a recalculated
 * IRR cell to compare both answers.
 */
#include <gtest/gtest.h>

#include "numeric_cases.h"
#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/functions/finance/finance.h"

namespace TAVRINEL_FILE_LOCAL {

using function_cases::Case;
namespace fin = tavrinel_calc::functions::finance;

// C1 is left empty; D1 holds text that is no number.
const function_cases::Cells SHEET = {{"D1", "abc"}, {"E1", "-1000"}, {"E2", "300"}, {"E3", "400"}, {"E4", "500"}};

// Signs follow the direction of the cash, so paying 100 a period yields a positive present value.
// The loan rows hang together: 1000 at 1% over 12 periods costs 88.84878868 a period. The first
// interest is 1000 * 0.01 = 10, which leaves a balance of 921.15121, so the second interest is
// 9.2115121 and the second principal part 79.63727657. Over the whole life the interest is 12 *
// 88.84878868 - 1000 = 66.1854641, the CUMIPMT row.
TEST(FinanceFunctions, TimeValueOfMoney) {
    // At a zero rate PMT is plain division, 1000 / 10, but zero periods give #NUM!. PV takes
    // payment type 2 as payment at the start of the period, 772.1734929 * 1.05 = 810.7821676,
    // while CUMIPMT rejects the same type. DOLLARDE reads the digits after the point by the width
    // of the denominator: with 32, 1.1 means 1 + 10/32 = 1.3125, and a denominator of 16.9 is cut
    // to 16. In the last row the #N/A of the first argument wins over the #VALUE! that the text
    // would cause.
    function_cases::check(SHEET, {
                                     {"=PV(0.05,10,-100)", "~772.1734929"},
                                     {"=FV(0.05,10,-100)", "~1257.78925355"},
                                     {"=PMT(0.01,12,1000)", "~-88.84878868"},
                                     {"=PMT(0,10,1000)", "-100"},
                                     {"=PMT(0,0,1000)", "#NUM!"},
                                     {"=PMT(0.05,0,1000)", "#NUM!"},
                                     {"=NPER(0.01,-100,1000)", "~10.58864446"},
                                     {"=NPER(0,0,100)", "#NUM!"},
                                     {"=NPER(0.01,-5,1000)", "#NUM!"},
                                     {"=RATE(10,-100,800)", "~0.0427749780"},
                                     {"=RATE(60,-1000,50000)", "~0.00618341316"},
                                     {"=RATE(0,-100,800)", "#NUM!"},
                                     {"=RATE(10,100,800)", "#NUM!"},
                                     {"=RATE(10,-100,800,0,0,C1)", "~0.0427749780"},
                                     {"=RATE(10,-100,800,,,)", "~0.0427749780"},
                                     {"=PV(0.05,10,-100,C1)", "~772.1734929"},
                                     {"=PV(C1,10,-100)", "1000"},
                                     {"=PV(0.05,10,-100,0,2)", "~810.7821676"},
                                     {"=CUMIPMT(0.01,12,1000,1,12,2)", "#NUM!"},
                                     {"=IPMT(0.01,1,12,1000,0,1)", "0"},
                                     {"=IPMT(0,3,10,1000)", "0"},
                                     {"=IPMT(0.01,0.5,12,1000)", "#NUM!"},
                                     {"=IPMT(0.01,12,12,1000)", "~-0.87969098"},
                                     {"=IPMT(0.01,1,12,1000)", "-10"},
                                     {"=IPMT(0.01,2,12,1000)", "~-9.2115121"},
                                     {"=PPMT(0.01,2,12,1000)", "~-79.63727657"},
                                     {"=IPMT(0.01,3,12,1000,0,1)", "~-8.33182114"},
                                     {"=CUMIPMT(0.01,12,1000,1,12,0)", "~-66.1854641"},
                                     {"=CUMPRINC(0.01,12,1000,1,12,0)", "~-1000.000000000"},
                                     {"=CUMIPMT(0.01,12,1000,5,4,0)", "#NUM!"},
                                     {"=CUMIPMT(0,12,1000,1,12,0)", "#NUM!"},
                                     {"=CUMIPMT(0.01,1E300,1000,1,1E300,0)", "#NUM!"},
                                     {"=CUMIPMT(1E-9,1E9,1000,1,2,0)", "~-0.000002000"},
                                     {"=ISPMT(0.1,1,0,1000)", "#DIV/0!"},
                                     {"=ISPMT(0.1,1,4,1000)", "-75"},
                                     {"=RRI(10,100,200)", "~0.0717734625"},
                                     {"=RRI(0,100,200)", "#NUM!"},
                                     {"=RRI(10,0,200)", "#NUM!"},
                                     {"=PDURATION(0.025,2000,2200)", "~3.85986616"},
                                     {"=PDURATION(0,1,2)", "#NUM!"},
                                     {"=NOMINAL(0.053543,4)", "~0.05250032"},
                                     {"=NOMINAL(0.05,0.5)", "#NUM!"},
                                     {"=EFFECT(0.0525,4.9)", "~0.0535427"},
                                     {"=EFFECT(0,4)", "#NUM!"},
                                     {"=DOLLARDE(1.02,16)", "1.125"},
                                     {"=DOLLARFR(1.125,16)", "1.02"},
                                     {"=DOLLARDE(1.1,32)", "1.3125"},
                                     {"=DOLLARDE(1.02,0)", "#DIV/0!"},
                                     {"=DOLLARDE(1.02,-1)", "#NUM!"},
                                     {"=DOLLARDE(1.02,16.9)", "1.125"},
                                     {"=PV(\"0.05\",10,-100)", "~772.1734929"},
                                     {"=PV(D1,10,-100)", "#VALUE!"},
                                     {"=PV(#N/A,\"x\",-100)", "#N/A"},
                                 });
}

// Text inside a referenced range is skipped, but text given directly is an error. NPV over D1:E2
// meets "abc", -1000, an empty cell and 300; the two numbers count as periods 1 and 2, giving
// -1000/1.1 + 300/1.21 = -661.157. The skipped cells use up no period. A rate of -1 makes the
// discount factor zero, hence #DIV/0!.
TEST(FinanceFunctions, CashFlows) {
    // XIRR needs as many dates as flows and no date before the first one: 39447 lies one day
    // before 39448 and gives #NUM!. An array passed as the XNPV rate counts by its first element,
    // so {0.09,0.5} discounts at 0.09. FVSCHEDULE multiplies growth factors, 1.09 * 1.11 * 1.1 =
    // 1.33089; empty cells leave the principal unchanged, while a logical in the array is an
    // error. IRR and MIRR need flows of both signs, but report the lack with different codes,
    // #NUM! and #DIV/0!.
    function_cases::check(
        SHEET, {
                   {"=NPV(0.1,100,100)", "~173.5537190"},
                   {"=NPV(-1,100)", "#DIV/0!"},
                   {"=NPV(0.1,D1:E2)", "~-661.1570248"},
                   {"=NPV(0.1,\"x\")", "#VALUE!"},
                   {"=NPV(#N/A,1/0)", "#N/A"},
                   {"=IRR(E1:E4)", "~0.08896339469"},
                   {"=IRR({100,200})", "#NUM!"},
                   {"=IRR(E1:E4,)", "~0.08896339469"},
                   {"=MIRR(E1:E4,0.1,0.12)", "~0.0981566924"},
                   {"=MIRR({5},0.1,0.12)", "#DIV/0!"},
                   {"=MIRR({5,6},0.1,0.12)", "#DIV/0!"},
                   {"=XNPV(0.09,{-10000,2750,4250,3250,2750},{39448,39508,39751,39859,39904})", "~2086.6476020"},
                   {"=XIRR({-10000,2750,4250,3250,2750},{39448,39508,39751,39859,39904})", "~0.3733625335"},
                   {"=XIRR({-10000,2750,4250,3250,2750},{39448,39508,39447,39859,39904})", "#NUM!"},
                   {"=XIRR({-10000,2750,4250,3250,2750},{39448,39508,39751,39859})", "#NUM!"},
                   {"=XIRR({-10000,#DIV/0!,4250},{39448,39508,39751})", "#VALUE!"},
                   {"=XNPV({0.09,0.5},{-10000,2750},{39448,39508})", "~-7288.6824026"},
                   {"=FVSCHEDULE(1,{0.09,0.11,0.1})", "1.33089"},
                   {"=FVSCHEDULE(1,C1:C3)", "1"},
                   {"=FVSCHEDULE(1,{0.1,TRUE})", "#VALUE!"},
               });
}

// DB rounds its rate to three decimals before use: 1 - (0.1)^(1/6) becomes 0.319, and seven months
// of the first year give 1000000 * 0.319 * 7/12 = 186083.33. Because that year is partial, period
// 7 of a six-year life is still valid and period 8 is not. DDB stops at the salvage value: before
// period 10 the book value is 322.1225472, so 22.1225472 is left to take. Period 1.5 yields 384,
// the charge of period 2, which is (2400 - 480) * 0.2.
TEST(FinanceFunctions, Depreciation) {
    // VDB switches to straight line unless its last argument is TRUE. With factor 1.5 over the
    // full life the switch takes the whole 2400 - 300 = 2100, while without it 2400 * (1 -
    // 0.85^10) = 1927.50 is reached. AMORLINC prorates the first period by days, 360 * 134/366 =
    // 131.80. AMORDEGRC works with 0.375 for the rate 0.15 and rounds to whole units: 330 first,
    // then (2400 - 330) * 0.375 = 776.25, giving 776. The rows with 1E300 hold huge lives and
    // periods to a prompt answer, either an error or 0.
    function_cases::check(SHEET, {
                                     {"=SLN(1000,100,10)", "90"},
                                     {"=SLN(1000,100,0)", "#DIV/0!"},
                                     {"=SYD(30000,7500,10,1)", "~4090.9090909"},
                                     {"=SYD(30000,7500,10,0)", "#NUM!"},
                                     {"=SYD(30000,7500,10,11)", "#NUM!"},
                                     {"=DB(1000000,100000,6,1,7)", "186083.333333333"},
                                     {"=DB(1000000,100000,6,7,7)", "~15845.0984738"},
                                     {"=DB(1000000,100000,6,8,7)", "#NUM!"},
                                     {"=DB(1000000,100000,6,1,13)", "#NUM!"},
                                     {"=DB(0,0,6,1)", "0"},
                                     {"=DB(1000,100,1E300,1E10)", "#NUM!"},
                                     {"=DDB(2400,300,10,1)", "480"},
                                     {"=DDB(2400,300,10,10)", "~22.1225472"},
                                     {"=DDB(2400,300,10,1.5)", "384"},
                                     {"=DDB(2400,300,1E300,1E300)", "#NUM!"},
                                     {"=VDB(2400,300,10,0,1)", "480"},
                                     {"=VDB(2400,300,10,0,0.5)", "240"},
                                     {"=VDB(2400,300,10,6,10)", "329.1456"},
                                     {"=VDB(2400,300,10,2,1)", "#NUM!"},
                                     {"=VDB(2400,300,10,0,1,2,\"maybe\")", "#VALUE!"},
                                     {"=VDB(2400,300,10,0,10,1.5,TRUE)", "~1927.50142958"},
                                     {"=VDB(2400,300,10,0,10,1.5)", "2100"},
                                     {"=VDB(2400,300,1E300,0,1E300)", "#NUM!"},
                                     {"=AMORLINC(2400,39679,39813,300,0,0.15,1)", "~131.80327869"},
                                     {"=AMORLINC(2400,39679,39813,300,1,0.15,1)", "360"},
                                     {"=AMORDEGRC(2400,39679,39813,300,0,0.15,1)", "330"},
                                     {"=AMORDEGRC(2400,39679,39813,300,1,0.15,1)", "776"},
                                     {"=AMORLINC(2400,39679,39813,300,1,0.15,2)", "#NUM!"},
                                     {"=AMORDEGRC(2400,39679,39813,300,1,0.15,2)", "#NUM!"},
                                     {"=AMORDEGRC(2400,39679,39813,300,1E300,0.15,1)", "0"},
                                     {"=AMORDEGRC(2400,39679,39813,0,1E300,1E-300,1)", "#NUM!"},
                                 });
}

// The first rows describe one coupon period and must agree with each other. Settlement 39107 lies
// between the coupons 39036 and 39217, so 71 days have passed, 110 remain, and their sum 181 is
// the actual period length. With an empty basis the period is 360 / 2 = 180 days instead. The
// frequency is cut to a whole number, so 2.9 acts as 2, while 3 is refused.
TEST(FinanceFunctions, CouponCalendar) {
    // Coupon dates are tied to the month end of the maturity. For a maturity on 31 August the
    // neighbours of 15 January 2008 are 31 August 2007 (39325) and 29 February 2008 (39507), not a
    // day carried over from a shortened month. In the last row the days to the next coupon are the
    // period less the days passed, 180 - 15 = 165; counting straight from 15 March to 31 August by
    // the same US rule would give 166.
    function_cases::check(SHEET, {
                                     {"=COUPPCD(39107,39767,2,1)", "39036"},
                                     {"=COUPNCD(39107,39767,2,1)", "39217"},
                                     {"=COUPNUM(39107,39767,2,1)", "4"},
                                     {"=COUPDAYBS(39107,39767,2,1)", "71"},
                                     {"=COUPDAYS(39107,39767,2,1)", "181"},
                                     {"=COUPDAYSNC(39107,39767,2,1)", "110"},
                                     {"=COUPNUM(39107,39107,2)", "#NUM!"},
                                     {"=COUPNUM(39107,39767,3)", "#NUM!"},
                                     {"=COUPNUM(39107,39767,2,5)", "#NUM!"},
                                     {"=COUPNUM(39107,39767,2,-1)", "#NUM!"},
                                     {"=COUPNUM(39107,39767,2.9)", "4"},
                                     {"=COUPDAYS(39107,39767,2,C1)", "180"},
                                     {"=COUPNUM(39107,1E15,2)", "#NUM!"},
                                     {"=COUPNUM(1,2958465,4)", "32400"},
                                     {"=COUPPCD(DATE(2008,1,15),DATE(2010,8,31),2)", "39325"},
                                     {"=COUPNCD(DATE(2008,1,15),DATE(2010,8,31),2)", "39507"},
                                     {"=COUPDAYBS(DATE(2008,3,31),DATE(2010,8,31),2,4)", "31"},
                                     {"=COUPDAYSNC(DATE(2008,3,15),DATE(2010,8,31),2,0)", "165"},
                                 });
}

// Pins the two 30/360 day counts, which part ways at month ends, and the month shift. These are
// helpers of the finance namespace called without a workbook, so a failure here points at the
// calendar arithmetic and not at argument handling.
TEST(FinanceFunctions, DayCounts) {
    namespace date = tavrinel_calc::date;
    // One date pair with the day count expected from the US and the European rule.
    struct Row {
        date::Ymd a, b;
        std::int64_t us, europe;
    };
    // The US rule treats the last day of February as day 30, so 29 February to 31 March is 30
    // days; the European rule leaves it at 29 and gets 31. With both dates at the end of February
    // the US count is a full 360. A closing 31 becomes 30 in the US rule when the start is day 30
    // or later, so from 15 January it stays 31 and gives 76, against 75 in the European one.
    const Row rows[] = {
        {{2008, 2, 29}, {2008, 3, 31}, 30, 31},
        {{2007, 2, 28}, {2008, 2, 29}, 360, 361},
        {{2008, 1, 31}, {2008, 3, 31}, 60, 60},
        {{2008, 1, 15}, {2008, 3, 31}, 76, 75},
    };
    for (const Row& r : rows) {
        auto a = date::serial(r.a.year, r.a.month, r.a.day), b = date::serial(r.b.year, r.b.month, r.b.day);
        EXPECT_EQ(fin::days360(a, b), r.us) << a << " " << b;
        EXPECT_EQ(fin::days360_european(a, b), r.europe) << a << " " << b;
    }
    // A start date, a signed number of months, the flag that keeps month ends together, and the
    // date expected.
    struct Move {
        date::Ymd from;
        std::int64_t months;
        bool end_of_month;
        date::Ymd to;
    };
    // A day the target month lacks is clamped: 31 January plus one month is 29 February. The flag
    // matters when the start is a month end with a lower day number than the target's: 28 February
    // 2009 less 12 months is 29 February 2008 with it and 28 February without. The shift of -13
    // months crosses two year boundaries.
    const Move moves[] = {
        {{2008, 1, 31}, 1, false, {2008, 2, 29}},   {{2008, 4, 30}, -2, false, {2008, 2, 29}},
        {{2008, 4, 30}, -2, true, {2008, 2, 29}},   {{2009, 2, 28}, -12, true, {2008, 2, 29}},
        {{2009, 2, 28}, -12, false, {2008, 2, 28}}, {{2008, 1, 15}, -13, false, {2006, 12, 15}},
    };
    // The result is turned back into year, month and day, so a failure reads as a date and not as
    // a serial number.
    for (const Move& m : moves)
        EXPECT_EQ(date::from_serial(
                      fin::add_months(date::serial(m.from.year, m.from.month, m.from.day), m.months, m.end_of_month)),
                  m.to);
}

// MDURATION is DURATION divided by one plus the yield per coupon period: 5.99377496 / (1 + 0.09/2)
// = 5.7356698. The YIELD row settling on 1 September 2008 has one coupon left and can be solved
// directly. The price plus accrued interest is 99.5 + 2.875 * 106/180 = 101.19306, the payoff is
// 102.875, and the gain scaled by 2 * 180/74 gives 0.0808596.
TEST(FinanceFunctions, BondsAndOddPeriods) {
    // An odd first period needs issue before settlement and settlement before the first coupon;
    // equality at either end is #NUM!. Maturity may coincide with the first coupon, and that row
    // is wrapped in ISNUMBER because it tests acceptance, not the price. A text that is no date
    // gives #VALUE!, unlike a frequency or basis out of range, which gives #NUM!.
    function_cases::check(
        SHEET,
        {
            {"=PRICE(DATE(2008,2,15),DATE(2017,11,15),0.0575,0.065,100,2,0)", "~94.6343616"},
            {"=YIELD(DATE(2008,2,15),DATE(2016,11,15),0.0575,95.04287,100,2,0)", "~0.0650000"},
            {"=YIELD(DATE(2008,2,15),DATE(2016,11,15),0.0575,0,100,2,0)", "#NUM!"},
            {"=YIELD(DATE(2008,9,1),DATE(2008,11,15),0.0575,99.5,100,2,0)", "~0.08085962409"},
            {"=DURATION(DATE(2008,1,1),DATE(2016,1,1),0.08,0.09,2,1)", "~5.99377496"},
            {"=MDURATION(DATE(2008,1,1),DATE(2016,1,1),0.08,0.09,2,1)", "~5.7356698"},
            {"=ODDFPRICE(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0785,0.0625,100,2,1)",
             "~113.59771747"},
            {"=ODDFYIELD(DATE(2008,11,11),DATE(2021,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0575,84.5,100,2,0)",
             "~0.0772455"},
            {"=ODDLPRICE(DATE(2008,2,7),DATE(2008,6,15),DATE(2007,10,15),0.0375,0.0405,100,2,0)", "~99.8782860"},
            {"=ODDLYIELD(DATE(2008,4,20),DATE(2008,6,15),DATE(2007,12,24),0.0375,99.875,100,2,0)", "~0.0451922"},
            {"=ODDFPRICE(DATE(2009,3,1),DATE(2021,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0785,0.0625,100,2,1)",
             "#NUM!"},
            {"=ODDFPRICE(DATE(2008,10,15),DATE(2021,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0785,0.0625,100,2,1)",
             "#NUM!"},
            {"=ISNUMBER(ODDFPRICE(DATE(2008,11,11),DATE(2009,3,1),DATE(2008,10,15),DATE(2009,3,1),0.0785,0.0625,100,2,"
             "1))",
             "TRUE"},
            {"=PRICE(DATE(2008,2,15),DATE(2017,11,15),0.0575,0.065,100,3)", "#NUM!"},
            {"=PRICE(DATE(2008,2,15),DATE(2017,11,15),0.0575,0.065,100,2,5)", "#NUM!"},
            {"=PRICE(\"someday\",DATE(2017,11,15),0.0575,0.065,100,2)", "#VALUE!"},
        });
}

// Bill prices run on a 360-day year: 62 days at 0.09 give 100 * (1 - 0.09 * 62/360) = 98.45.
// TBILLEQ compounds half-yearly on long bills: 365 days at 0.0914 give a price of 0.907331 per
// unit, and 2 * (sqrt(1/0.907331) - 1) = 0.09965, where simple interest would give 0.1021. One
// year is the longest term allowed, so a day more is #NUM!.
TEST(FinanceFunctions, DiscountSecurities) {
    // RECEIVED divides by 1 - rate * term; a rate of 4 over 90/360 makes that zero, which is
    // reported as #NUM!. Equal dates are fine for TBILLPRICE, which returns 100, but not for
    // TBILLYIELD, which divides by the days. ACCRINT yields 1000 * 0.1 * 60/360 = 16.67 for either
    // first-interest date, yet that argument must still be readable as a date. An empty par in
    // ACCRINTM stands for 1000.
    function_cases::check(
        SHEET, {
                   {"=TBILLPRICE(DATE(2008,3,31),DATE(2008,6,1),0.09)", "98.45"},
                   {"=TBILLYIELD(DATE(2008,3,31),DATE(2008,6,1),98.45)", "~0.09141696"},
                   {"=TBILLEQ(DATE(2008,3,31),DATE(2008,6,1),0.0914)", "~0.09415149"},
                   {"=TBILLEQ(DATE(2008,3,31),DATE(2009,3,31),0.0914)", "~0.09965155"},
                   {"=TBILLEQ(DATE(2008,3,31),DATE(2009,4,1),0.0914)", "#NUM!"},
                   {"=TBILLPRICE(DATE(2008,3,31),DATE(2008,3,31),0.09)", "100"},
                   {"=TBILLYIELD(DATE(2008,3,31),DATE(2008,3,31),98.45)", "#NUM!"},
                   {"=DISC(DATE(2007,1,25),DATE(2007,6,15),97.975,100,1)", "~0.0524202"},
                   {"=INTRATE(DATE(2008,2,15),DATE(2008,5,15),1000000,1014420,2)", "0.05768"},
                   {"=RECEIVED(DATE(2008,2,15),DATE(2008,5,15),1000000,0.0575,2)", "~1014584.654"},
                   {"=RECEIVED(DATE(2008,2,15),DATE(2008,5,15),1000000,4,2)", "#NUM!"},
                   {"=PRICEDISC(DATE(2008,2,16),DATE(2008,3,1),0.0525,100,2)", "~99.7958333"},
                   {"=YIELDDISC(DATE(2008,2,16),DATE(2008,3,1),99.795,100,2)", "~0.05282257"},
                   {"=DISC(1,1E15,97.975,100,1)", "#NUM!"},
                   {"=PRICEMAT(DATE(2008,2,15),DATE(2008,4,13),DATE(2007,11,11),0.061,0.061,0)", "~99.98449888"},
                   {"=YIELDMAT(DATE(2008,3,15),DATE(2008,11,3),DATE(2007,11,8),0.0625,100.0123,0)", "~0.0609543"},
                   {"=ACCRINT(DATE(2008,3,1),DATE(2008,8,31),DATE(2008,5,1),0.1,1000,2,0)", "~16.6666667"},
                   {"=ACCRINT(DATE(2008,3,1),DATE(2009,8,31),DATE(2008,5,1),0.1,1000,2,0,FALSE)", "~16.6666667"},
                   {"=ACCRINT(DATE(2008,3,1),DATE(2008,8,31),DATE(2008,5,1),0.1,1000,3,0)", "#NUM!"},
                   {"=ACCRINT(DATE(2008,3,1),\"never\",DATE(2008,5,1),0.1,1000,2,0)", "#VALUE!"},
                   {"=ACCRINTM(DATE(2008,4,1),DATE(2008,6,15),0.1,1000,3)", "~20.5479452"},
                   {"=ACCRINTM(DATE(2008,4,1),DATE(2008,6,15),0.1,C1,3)", "~20.5479452"},
               });
}

// Newton's step from the default guess leaves the rates above -1 here; the
// root is then bracketed and closed in.
TEST(FinanceFunctions, ReturnsBeyondNewtonsReach) {
    // For {-100,50} the first step from 0.1 is -54.55 / -41.32, which lands near -1.22, though the
    // root is -0.5. Dates 365 days apart make XIRR solve the same equation. The last two rows have
    // no rate above -1 that balances the flows: one has no change of sign, and in the other the
    // alternating flows sum to a positive value at any positive discount factor.
    function_cases::check(SHEET, {
                                     {"=XIRR({-9730,2724},{44295,44519})", "~-0.874379693660263"},
                                     {"=XIRR({-100,50},{0,365})", "~-0.5000000000000"},
                                     {"=IRR({-100,50})", "-0.5"},
                                     {"=IRR({-100,50},-0.4)", "-0.5"},
                                     {"=IRR({-100,10,10})", "~-0.629843788128358"},
                                     {"=XIRR({-100,50},{0,365},5)", "~-0.5000000000000"},
                                     {"=IRR({-100,-50})", "#NUM!"},
                                     {"=IRR({1,-1,1,-1,1})", "#NUM!"},
                                 });
}

// A guess from which Newton's steps converge keeps its answer to the bit.
TEST(FinanceFunctions, GoodGuessesKeepNewtonsAnswer) {
    // Each list starts with an outlay followed by income, so it has a single rate above -1.
    const std::vector<std::vector<double>> flows = {{-1000, 300, 400, 500}, {-50, 10, 20, 30, 40}, {-1, 0.5, 0.7}};
    for (const auto& v : flows) {
        // Net present value with the first flow undiscounted, the divisor growing by one
        // multiplication per flow. The order of these floating-point steps matters, because the
        // cell is later compared for exact equality; computing powers instead could change the
        // last bits.
        auto f = [&](double r) {
            double sum = 0, d = 1;
            for (double x : v) {
                sum += x / d;
                d *= 1 + r;
            }
            return sum;
        };
        // Starts from 0.1, the guess IRR takes when the formula gives none.
        auto want = fin::solve(f, 0.1, 100);
        ASSERT_TRUE(want);
        // Builds an array literal such as {-1000,300,400,500}. The size test is false while the
        // list holds just the brace, so no comma precedes the first number.
        std::string list = "{";
        for (double x : v) list += (list.size() > 1 ? "," : "") + tavrinel_calc::coerce::general_text(x);
        engine_test::Book b;
        b.set("A1", "=IRR(" + list + "})");
        b.recalc();
        // The comparison is exact on purpose, with no tolerance: a result that is merely close
        // would mean that the cell was solved along another path.
        EXPECT_EQ(b.wb.value(0, 0, 0).number(), *want) << list;
    }
}

// The last periods of the degressive scheme: half of what is left in the
// period that would pass the salvage value, and in the two last periods of
// the life; the documented cases stay.
TEST(FinanceFunctions, DegressiveLastPeriods) {
    // For 2400 the charges run 330, 776, 485, 303, 190 and leave 316. A further 37.5% would leave
    // 197.5, below the salvage value of 300, so period 5 takes half, 158, and period 6 nothing.
    // The 3538 rows reach the end of the life instead: 555 is left before period 5, whose half
    // rounds to 278, then half of 277 rounds to 139, and period 7 gives 0.
    function_cases::check(SHEET, {
                                     {"=AMORDEGRC(2400,39679,39813,300,5,0.15,1)", "158"},
                                     {"=AMORDEGRC(3538,44448,44691,2,4,0.22,0)", "274"},
                                     {"=AMORDEGRC(1012,DATE(2028,2,23),DATE(2028,10,6),165,3,0.2,3)", "137"},
                                     {"=AMORDEGRC(2400,39679,39813,300,0,0.15,1)", "330"},
                                     {"=AMORDEGRC(2400,39679,39813,300,1,0.15,1)", "776"},
                                     {"=AMORDEGRC(2400,39679,39813,300,4,0.15,1)", "190"},
                                     {"=AMORDEGRC(2400,39679,39813,300,6,0.15,1)", "0"},
                                     {"=AMORDEGRC(3538,44448,44691,2,5,0.22,0)", "278"},
                                     {"=AMORDEGRC(3538,44448,44691,2,6,0.22,0)", "139"},
                                     {"=AMORDEGRC(3538,44448,44691,2,7,0.22,0)", "0"},
                                 });
}

// ACCRINT accrues from the issue whatever calc_method says (the function reads
// no eighth argument), so FALSE gives the TRUE value.
TEST(FinanceFunctions, AccruedInterestIgnoresCalcMethod) {
    // The first interest date lies before settlement, the arrangement in which the flag could
    // matter. From issue to settlement there are 490 days on the 30/360 basis, and 6943 * 0.09 *
    // 490/360 = 850.5175.
    function_cases::check(SHEET, {
                                     {"=ACCRINT(40437,DATE(2011,8,20),40934,0.09,6943,4,0,FALSE)", "~850.5175"},
                                     {"=ACCRINT(40437,DATE(2011,8,20),40934,0.09,6943,4,0,TRUE)", "~850.5175"},
                                 });
}

}  // namespace TAVRINEL_FILE_LOCAL

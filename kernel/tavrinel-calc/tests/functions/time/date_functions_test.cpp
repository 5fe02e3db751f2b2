// The date and time functions, working days and year fractions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <random>
#include <unordered_set>

#include "function_rows.h"
#include "tavrinel-calc/functions/time/clock.h"

using function_test::Book;
using function_test::Row;
namespace time_fn = tavrinel_calc::functions::time;

namespace TAVRINEL_FILE_LOCAL {

// Serials used below: 45292 Monday 2024-01-01, 45296 Friday 2024-01-05,
// 45297 Saturday 2024-01-06, 45298 Sunday, 45299 Monday 2024-01-08.
// A1:A3 holidays (a Wednesday, a blank, a Saturday), B1 a word.
void fill(Book& b) {
    b.set("A1", "=DATE(2024,1,3)");
    b.set("A3", "=DATE(2024,1,6)");
    b.set("B1", "x");
}

// Covers out-of-range parts, truncated fractions, the edges of the serial range and which error
// wins. Where two arguments fail, the first one decides: DATE(2024,"x",#REF!) is #VALUE!, not
// #REF!.
TEST(DateFunctions, BuildingAndTakingApart) {
    // Years below 1900 have 1900 added, so 99 means 1999 and 1899 means 3799. Months and days
    // carry over: month 14 of 2024 is February 2025. Only the final serial must be in range:
    // DATE(1900,-12,3000) starts from 1 December 1898, serial -395, and adds 2999 days to reach
    // 2604. Serial 60 is the 29 February 1900 that the numbering counts, so EDATE(60,1) is 29
    // March, 61 + 28 = 89.
    const Row rows[] = {
        {"=DATE(99,1,1)", "36161"},
        {"=DATE(10000,1,1)", "#NUM!"},
        {"=DATE(-1,1,1)", "#NUM!"},
        {"=DATE(2024,14,1)", "45689"},
        {"=DATE(2024,1,0)", "45291"},
        {"=DATE(1900,1,1)", "1"},
        {"=DATE(1901,1,1)", "367"},
        {"=DATE(9999,12,31)", "2958465"},
        {"=DATE(9999,12,32)", "#NUM!"},
        {"=DATE(1900,1,0)", "0"},
        {"=DATE(1900,2,29)", "60"},
        {"=DATE(1900,3,0)", "60"},
        {"=DATE(1900,2,30)", "61"},
        {"=DATE(2024,-1,1)", "45231"},
        {"=DATE(1899,1,1)", "693598"},
        {"=DATE(2024.9,1.9,1.9)", "45292"},
        {"=DATE(2024,1,-1E+30)", "#NUM!"},
        {"=DATE(0,1E+15,1)", "#NUM!"},
        {"=DATE(1900,-12,3000)", "2604"},
        {"=DATE(#N/A,#REF!,1)", "#N/A"},
        {"=DATE(2024,\"x\",#REF!)", "#VALUE!"},
        {"=TIME(25,0,0)=1/24", "TRUE"},
        {"=TIME(0,0,-1)", "#NUM!"},
        {"=TIME(32768,0,0)", "#NUM!"},
        {"=TIME(0,-1,120)*86400", "60"},
        {"=TIME(12,0,0)", "0.5"},
        {"=TIME(24,0,0)", "0"},
        {"=HOUR(0.99999999)", "0"},
        {"=HOUR(-0.5)", "#NUM!"},
        {"=HOUR(1E+10)", "0"},
        {"=HOUR(0.75)", "18"},
        {"=MINUTE(\"12:34:56\")", "34"},
        {"=SECOND(\"12:34:56\")", "56"},
        {"=HOUR(\"noon\")", "#VALUE!"},
        {"=SECOND(TIME(0,0,59.9))", "59"},
        {"=YEAR(2958466)", "#NUM!"},
        {"=YEAR(\"not a date\")", "#VALUE!"},
        {"=YEAR(#DIV/0!)", "#DIV/0!"},
        {"=YEAR(0)", "1900"},
        {"=MONTH(0)", "1"},
        {"=DAY(0)", "0"},
        {"=DAY(60)", "29"},
        {"=MONTH(61)", "3"},
        {"=YEAR(-1)", "#NUM!"},
        {"=DAY(\"2024-03-10\")", "10"},
        {"=YEAR(2958465.9999)", "9999"},
        {"=WEEKDAY(1)", "1"},
        {"=WEEKDAY(1,2)", "7"},
        {"=WEEKDAY(1,3)", "6"},
        {"=WEEKDAY(1,4)", "#NUM!"},
        {"=WEEKDAY(1,1.9)", "1"},
        {"=WEEKDAY(45292,12)", "7"},
        {"=WEEKDAY(45292,16)", "3"},
        {"=WEEKDAY(45292,17)", "2"},
        {"=WEEKDAY(45292,)", "2"},
        {"=WEEKNUM(8)", "2"},
        {"=WEEKNUM(2,2)", "2"},
        {"=WEEKNUM(DATE(2021,1,1),21)", "53"},
        {"=ISOWEEKNUM(DATE(2021,1,1))", "53"},
        {"=WEEKNUM(DATE(2024,12,31),16)", "53"},
        {"=WEEKNUM(45292,99)", "#NUM!"},
        {"=ISOWEEKNUM(DATE(2024,12,30))", "1"},
        {"=EDATE(DATE(2024,1,31),1)", "45351"},
        {"=EDATE(45361,0.9)", "45361"},
        {"=EOMONTH(DATE(2024,3,15),-1)", "45351"},
        {"=EOMONTH(15,1)", "59"},
        {"=EDATE(DATE(1900,1,15),-1)", "#NUM!"},
        {"=EDATE(DATE(9999,12,1),1)", "#NUM!"},
        {"=EDATE(60,1)", "89"},
        {"=EDATE(#N/A,\"x\")", "#N/A"},
        {"=EOMONTH(45361,1E+20)", "#NUM!"},
        {"=DATEVALUE(\"12:00\")", "#VALUE!"},
        {"=DATEVALUE(\"2024-03-10 18:00\")", "45361"},
        {"=TIMEVALUE(\"2024-03-10 06:00\")", "0.25"},
        {"=TIMEVALUE(\"x\")", "#VALUE!"},
        {"=DATEVALUE(5)", "#VALUE!"},
        {"=DAYS(DATE(2024,3,10),DATE(2024,1,1))", "69"},
        {"=DAYS(DATE(2024,1,1),DATE(2024,3,10))", "-69"},
        {"=DAYS(\"x\",#N/A)", "#VALUE!"},
    };
    function_test::check(rows, fill);
}

// The MD rows pin down how days are borrowed from the month before the end date. From 2023-03-31
// to 2024-03-01 that month is February with 29 days, giving 1 + 29 - 31 = -1, so a negative answer
// is expected here. From 2023-12-20 to 2024-01-05 it is 5 + 31 - 20 = 16.
TEST(DateFunctions, DateDifferences) {
    // 43845 is 2020-01-15, 45361 2024-03-10.
    const Row rows[] = {
        {"=DATEDIF(43845,45361,\"Y\")", "4"},
        {"=DATEDIF(43845,45361,\"M\")", "49"},
        {"=DATEDIF(43845,45361,\"D\")", "1516"},
        {"=DATEDIF(43845,45361,\"ym\")", "1"},
        {"=DATEDIF(43845,45361,\"YM\")", "1"},
        {"=DATEDIF(43845,45361,\"MD\")", "24"},
        {"=DATEDIF(43845,45361,\"YD\")", "55"},
        {"=DATEDIF(45361,43845,\"D\")", "#NUM!"},
        {"=DATEDIF(43845,45361,\"X\")", "#NUM!"},
        {"=DATEDIF(43845,45361,\"\")", "#NUM!"},
        {"=DATEDIF(43845,45361,\"YMD\")", "#NUM!"},
        {"=DATEDIF(45322,45351,\"MD\")", "29"},
        {"=DATEDIF(DATE(2023,3,31),DATE(2024,3,1),\"MD\")", "-1"},
        {"=DATEDIF(DATE(2023,12,31),DATE(2024,1,5),\"MD\")", "5"},
        {"=DATEDIF(DATE(2023,12,20),DATE(2024,1,5),\"MD\")", "16"},
        {"=DATEDIF(DATE(2020,2,29),DATE(2021,2,28),\"YD\")", "0"},
        {"=DATEDIF(DATE(2020,2,29),DATE(2021,3,1),\"Y\")", "1"},
    };
    function_test::check(rows, fill);
}

// NETWORKDAYS counts both end dates and turns negative when they are reversed, while WORKDAY does
// not count its start. A holiday listed twice, or one on a weekend, takes away no extra day.
// WORKDAY(45292,5,A1:A3) passes the 2nd, 4th, 5th, 8th and 9th of January, skipping the holiday on
// the 3rd, and gives 45300.
TEST(DateFunctions, WorkingDaysAndYearFractions) {
    // Weekend strings start on Monday, so "1000001" frees Monday and Sunday; with the Wednesday
    // holiday in A1, four of the seven days remain. YEARFRAC basis 1 over several years divides by
    // their mean length: 2023-01-01 to 2025-06-30 is 365 + 366 + 180 = 911 days, over
    // (365+366+365)/3.
    const Row rows[] = {
        {"=NETWORKDAYS(45297,45298)", "0"},
        {"=NETWORKDAYS(45299,45299)", "1"},
        {"=NETWORKDAYS(45299,45292)", "-6"},
        {"=NETWORKDAYS(45292,45299)", "6"},
        {"=NETWORKDAYS(45292,45299,A1:A3)", "5"},
        {"=NETWORKDAYS(45292,45299,A3)", "6"},
        {"=NETWORKDAYS(45292,45299,B1)", "#VALUE!"},
        {"=NETWORKDAYS(45292,45299,{45293,45293})", "5"},
        {"=NETWORKDAYS(\"x\",#N/A)", "#VALUE!"},
        {"=NETWORKDAYS(45292,-1)", "#NUM!"},
        {"=NETWORKDAYS.INTL(45292,45298,\"0000000\")", "7"},
        {"=NETWORKDAYS.INTL(45292,45298,\"1111111\")", "#VALUE!"},
        {"=NETWORKDAYS.INTL(45292,45298,\"000001\")", "#VALUE!"},
        {"=NETWORKDAYS.INTL(45292,45298,11)", "6"},
        {"=NETWORKDAYS.INTL(45292,45298,8)", "#NUM!"},
        {"=NETWORKDAYS.INTL(45292,45298,7)", "5"},
        {"=NETWORKDAYS.INTL(45292,45298,\"1000001\",A1)", "4"},
        {"=NETWORKDAYS.INTL(45292,45298,,A1:A3)", "4"},
        {"=NETWORKDAYS.INTL(45292,45298,\"x\")", "#VALUE!"},
        {"=NETWORKDAYS.INTL(45292,45298,8,B1)", "#NUM!"},
        {"=WORKDAY(45296,1)", "45299"},
        {"=WORKDAY(45299,-1)", "45296"},
        {"=WORKDAY(45298,0)", "45298"},
        {"=WORKDAY(45292,2,A1:A3)", "45295"},
        {"=WORKDAY(45292,5,A1:A3)", "45300"},
        {"=WORKDAY(45292,1.9)", "45293"},
        {"=WORKDAY(1,-1)", "#NUM!"},
        {"=WORKDAY(1,1E+20)", "#NUM!"},
        {"=WORKDAY(1,-1E+20)", "#NUM!"},
        {"=WORKDAY(2958465,1)", "#NUM!"},
        {"=WORKDAY(2958464,1)", "2958465"},
        {"=WORKDAY(#N/A,1,B1)", "#N/A"},
        {"=WORKDAY(45292,\"x\")", "#VALUE!"},
        {"=WORKDAY.INTL(45296,1,\"0000011\")", "45299"},
        {"=WORKDAY.INTL(45296,1,17)", "45298"},
        {"=WORKDAY.INTL(45296,-1,\"0000000\")", "45295"},
        {"=DAYS360(DATE(2024,1,31),DATE(2024,3,1))", "31"},
        {"=DAYS360(DATE(2024,1,31),DATE(2024,3,1),TRUE)", "31"},
        {"=DAYS360(DATE(2023,2,28),DATE(2023,3,31))", "30"},
        {"=DAYS360(DATE(2023,2,28),DATE(2023,3,31),TRUE)", "32"},
        {"=DAYS360(DATE(2024,3,31),DATE(2024,1,31))", "-60"},
        {"=DAYS360(1,2,\"x\")", "#VALUE!"},
        {"=YEARFRAC(45292,45361)=YEARFRAC(45361,45292)", "TRUE"},
        {"=YEARFRAC(45292,45361,5)", "#NUM!"},
        {"=YEARFRAC(45292,45361,-1)", "#NUM!"},
        {"=YEARFRAC(45292,45361,1.9)=YEARFRAC(45292,45361,1)", "TRUE"},
        {"=YEARFRAC(DATE(2024,1,1),DATE(2025,1,1),1)", "1"},
        {"=YEARFRAC(DATE(2023,3,1),DATE(2024,3,1),1)", "1"},
        {"=YEARFRAC(DATE(2023,1,1),DATE(2025,6,30),1)*(365+366+365)/3", "911"},
        {"=YEARFRAC(DATE(2024,1,1),DATE(2024,7,1),2)*360", "182"},
        {"=YEARFRAC(45292,45292)", "0"},
        {"=YEARFRAC(DATE(2023,2,28),DATE(2024,2,29))", "1"},
        {"=YEARFRAC(DATE(2024,1,30),DATE(2024,3,31),4)*360", "60"},
    };
    function_test::check(rows, fill);
}

// In a 1904-system workbook the same bodies see 1900-system serials and the
// working-day count is the same for the same calendar dates.
TEST(DateFunctions, Date1904System) {
    // Serial 0 is 1904-01-01 here, and a date's serial is 1462 lower than in the 1900 system:
    // 2024-01-08 is 45299 - 1462 = 43837. The lower limit moves too, so EDATE(15,-1) would land in
    // December 1903 and gives #NUM!.
    const Row rows[] = {
        {"=YEAR(0)", "1904"},
        {"=EDATE(15,-1)", "#NUM!"},
        {"=YEAR(-1)", "#NUM!"},
        {"=YEAR(\"1905-03-01\")", "1905"},
        {"=DATE(1904,1,2)", "1"},
        {"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,8))", "6"},
        {"=WORKDAY(DATE(2024,1,5),1)=DATE(2024,1,8)", "TRUE"},
        {"=WORKDAY(DATE(2024,1,5),1)", "43837"},
        {"=WORKDAY(0,-1)", "#NUM!"},
        {"=DAYS(DATE(2024,3,10),DATE(2024,1,1))", "69"},
    };
    // This setup replaces fill, so the holiday cells are not there for these rows to use.
    function_test::check(rows, [](Book& b) { b.wb.set_date_system(tavrinel_calc::date::DateSystem::Date1904); });
}

// A day-by-day walk as the working days are defined, to check the closed forms.
struct Walk {
    // Same order as the weekend strings, so position i of a mask maps to element i.
    std::array<bool, 7> weekend;  // Monday first
    std::unordered_set<std::int64_t> holidays;
    // The shift by 5 puts Monday at index 0: 45292 + 5 = 45297 is a multiple of 7. The serial must
    // not be below -5, or the remainder could be negative and the index out of bounds.
    bool working(std::int64_t d) const { return !weekend[std::size_t((d + 5) % 7)] && !holidays.contains(d); }
    // Both ends are included, and the sign is negative when b comes before a, as NETWORKDAYS has
    // it.
    std::int64_t count(std::int64_t a, std::int64_t b) const {
        std::int64_t n = 0;
        for (std::int64_t d = std::min(a, b); d <= std::max(a, b); ++d) n += working(d);
        return b < a ? -n : n;
    }
    // Moves first and counts afterwards, so the start day is never counted, and k = 0 returns it
    // unchanged. An empty result means the walk left the serial range, which the tests read as
    // #NUM!.
    std::optional<std::int64_t> step(std::int64_t d, std::int64_t k) const {
        for (std::int64_t left = k < 0 ? -k : k; left > 0;) {
            d += k < 0 ? -1 : 1;
            // Checked before working(d), which keeps the weekday index valid when walking
            // backwards past serial 1.
            if (d < 1 || d > 2958465) return std::nullopt;
            // A working day takes one off; a day off takes nothing, and the walk goes on.
            left -= working(d);
        }
        return d;
    }
};

TEST(DateFunctions, ClosedFormsAgreeWithWalkingDayByDay) {
    // The fixed seed gives the same books on each run, so a failure can be repeated.
    std::mt19937_64 rng(26);
    for (int round = 0; round < 40; ++round) {
        Walk w{};
        std::string mask;
        for (int i = 0; i < 7; ++i) {
            w.weekend[std::size_t(i)] = rng() % 3 == 0;
            mask += w.weekend[std::size_t(i)] ? '1' : '0';
        }
        // A week with no working day is an error (#VALUE!) in the table above, not a count that
        // can be compared.
        if (mask == "1111111") continue;
        Book b;
        // From base 20 a start can be as low as 10, so stepping back up to 30 working days can
        // pass serial 1 and reach the #NUM! case.
        std::int64_t base = round % 4 == 0 ? 20 : 45000;  // some near the start of the range
        for (int h = 0; h < 12; ++h) {
            std::int64_t d = base + std::int64_t(rng() % 60);
            // A serial drawn twice is kept once here but fills two cells, so the formulas must
            // also count repeated holidays once.
            w.holidays.insert(d);
            b.set("A" + std::to_string(h + 1), std::to_string(d));
        }
        std::vector<std::pair<std::string, std::string>> checks;
        for (int i = 0; i < 10; ++i) {
            // Starts and ends run from 10 before the base to 69 after it, beyond the holidays on
            // both sides, and the end may come before the start.
            std::int64_t start = base + std::int64_t(rng() % 80) - 10, end = base + std::int64_t(rng() % 80) - 10;
            std::int64_t k = std::int64_t(rng() % 61) - 30;
            std::string cell = "C" + std::to_string(i + 1), cell2 = "D" + std::to_string(i + 1);
            b.set(cell, "=NETWORKDAYS.INTL(" + std::to_string(start) + "," + std::to_string(end) + ",\"" + mask +
                            "\",A1:A12)");
            b.set(cell2,
                  "=WORKDAY.INTL(" + std::to_string(start) + "," + std::to_string(k) + ",\"" + mask + "\",A1:A12)");
            checks.emplace_back(cell, std::to_string(w.count(start, end)));
            // Zero days gives the start itself, even on a weekend or holiday, as WORKDAY(45298,0)
            // does above.
            auto reached = k == 0 ? std::optional(start) : w.step(start, k);
            checks.emplace_back(cell2, reached ? std::to_string(*reached) : "#NUM!");
        }
        b.recalc();
        for (const auto& [cell, want] : checks) EXPECT_EQ(b.get(cell), want) << cell << " mask " << mask;
    }
}

// A long count over a whole column of holidays finishes at once: the
// serial range runs out (#NUM!) or the day is found without walking (a
// day-by-day walk over the holiday list takes minutes here).
TEST(DateFunctions, LongWorkingDaySpansFinishQuickly) {
    Book b;
    Walk w{};
    w.weekend[5] = w.weekend[6] = true;
    for (int r = 1; r <= 5000; ++r) {
        // A holiday on every third day from 36529 to 51526, some of them on weekends. The set in
        // the walk must hold the same days as column A.
        b.set("A" + std::to_string(r), std::to_string(36526 + 3 * r));
        w.holidays.insert(36526 + 3 * r);
    }
    b.set("C1", "=WORKDAY(DATE(2000,1,1),1E+9,A:A)");
    // Two million working days are 400,000 weeks, or 2.8 million calendar days, plus some 5000
    // more for the holidays. That ends near 2.84 million, still inside the range.
    b.set("C2", "=WORKDAY(DATE(2000,1,1),2000000,A:A)");
    b.set("C3", "=NETWORKDAYS(1,2958465,A:A)");
    // Going back 2.8 million days from the last serial ends near 158465, later than the last
    // holiday, so the list must not change this answer.
    b.set("C4", "=WORKDAY(2958465,-2000000,A:A)");
    b.recalc();
    EXPECT_EQ(b.get("C1"), "#NUM!");
    // Dereferencing needs a step that stays in range, so a larger count or a later start here must
    // be checked against 2958465 first. The walk is affordable because its holidays are looked up
    // in a hash set.
    EXPECT_EQ(b.get("C2"), std::to_string(*w.step(36526, 2000000)));
    EXPECT_EQ(b.get("C3"), std::to_string(w.count(1, 2958465)));
    EXPECT_EQ(b.get("C4"), std::to_string(*w.step(2958465, -2000000)));
}

// The fields are seconds since 1970 in UTC and nanoseconds within the second.
time_fn::Instant fixed_instant() {
    return {1710109800, 0};
}  // 2024-03-10 22:30 UTC

// Sets TZ for the lifetime of the object.
class TimeZone {
  public:
    explicit TimeZone(const char* tz) {
        // Copied into a string, because the pointer from getenv may no longer hold the old value
        // after setenv.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", tz, 1);
        // Makes the C library take up the new TZ value; the destructor does the same after
        // restoring it.
        tzset();
    }
    ~TimeZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    // Empty when TZ was not set at all, so the destructor removes the variable rather than leaving
    // it as an empty string.
    std::optional<std::string> saved_;
};

// NOW and TODAY read the local wall clock: time zone and daylight saving.
TEST(DateFunctions, NowAndTodayOnTheLocalClock) {
    struct Case {
        const char* tz;
        time_fn::Instant at;
        const char* today;
        double minutes;  // since the local midnight
    };
    // In a TZ string the offset is what is added to local time to reach UTC, so MSK-3 is three
    // hours ahead: 22:30 UTC is 01:30, 90 minutes into the next day. On the daylight saving row
    // the clock reads 18:30, hence 1110, although only 17.5 hours have passed since midnight.
    // Serial 25569 is 1970-01-01, so an instant five seconds earlier is expected to give that
    // midnight.
    const Case cases[] = {
        {"UTC0", fixed_instant(), "45361", 1350},
        {"MSK-3", fixed_instant(), "45362", 90},                     // already the next day in Moscow
        {"EST5EDT,M3.2.0,M11.1.0", fixed_instant(), "45361", 1110},  // daylight saving began that morning
        {"EST5EDT,M3.2.0,M11.1.0", {1704135600, 0}, "45292", 840},   // 2024-01-01 19:00 UTC
        {"MSK-3", {1704135600, 250'000'000}, "45292", 1320 + 0.25 / 60},
        {"UTC0", {-5, 0}, "25569", 0},  // a clock before 1970
    };
    // Static, so that the clock lambda can read it without a capture.
    static time_fn::Instant current;
    for (const Case& c : cases) {
        current = c.at;
        time_fn::Clock previous = time_fn::set_clock([] { return current; });
        {
            // Declared before the book, so the zone holds through the recalculation and is
            // restored before the next case.
            TimeZone zone(c.tz);
            Book b;
            b.set("A1", "=TODAY()");
            b.set("A2", "=(NOW()-TODAY())*1440");
            b.recalc();
            EXPECT_EQ(b.get("A1"), c.today) << c.tz;
            // The tolerance is 60 microseconds, so the quarter second in the Moscow case, about
            // 0.0042 minutes, has to show up in NOW.
            EXPECT_NEAR(std::stod(b.get("A2")), c.minutes, 1e-6) << c.tz;
            EXPECT_TRUE(b.wb.not_built.empty());
        }
        // The clock outlives the book, so it must be put back for later tests. The checks above
        // are EXPECT and not ASSERT, which would return on failure and skip this line.
        time_fn::set_clock(previous);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

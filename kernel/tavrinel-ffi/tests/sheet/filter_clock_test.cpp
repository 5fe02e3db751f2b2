// Dynamic date filters and date-period rules through the handle, on days
// the clock is set to: a year end, a Sunday and the Monday after (the two
// week conventions part there), a leap day.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "book_support.h"
#include "tavrinel-calc/functions/time/clock.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
namespace time_fn = tavrinel_calc::functions::time;
namespace chr = std::chrono;

// The serial of 1970-01-01 in the 1900 date system.
constexpr int UNIX_EPOCH_SERIAL = 25569;

// The check is an EXPECT because the ASSERT macros return without a value and so cannot stand in a
// function that returns one. A malformed date is therefore recorded as a failure, with the text
// that caused it, and the function carries on.
chr::sys_days day_of(const std::string& iso) {
    int y = 0;
    unsigned m = 0, d = 0;
    EXPECT_EQ(std::sscanf(iso.c_str(), "%d-%u-%u", &y, &m, &d), 3) << iso;
    return chr::sys_days(chr::year(y) / chr::month(m) / chr::day(d));
}

// The inverse of day_of. The zero padding matters: the results are compared as plain text with the
// dates in the table, so 3 January must come out as "2027-01-03". That is ten characters and a
// terminator, which fits the buffer.
std::string iso_of(chr::sys_days day) {
    chr::year_month_day ymd(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    return text;
}

// The instant that the installed clock returns. It lives at namespace scope so that the clock's
// lambda can read it without capturing anything, and it is read anew on each call, so assigning to
// it moves the time without installing another clock.
time_fn::Instant fixed_now;

// Noon UTC of `today` is that date on the local clock of every zone within
// eleven hours of UTC; the zone is UTC here anyway.
class FixedClock {
  public:
    // Installs the fixed time for as long as the object lives. The old TZ is copied into a string
    // before setenv, because the pointer from getenv may no longer be good once the environment
    // changes. The instant is set before the clock is installed, so the clock never hands out a
    // value left by an earlier test.
    explicit FixedClock(chr::sys_days today) {
        const char* tz = std::getenv("TZ");
        if (tz) zone_ = tz;
        setenv("TZ", "UTC0", 1);
        set(today);
        previous_ = time_fn::set_clock([] { return fixed_now; });
    }
    // Puts back both pieces of process-wide state, so later tests see the clock and zone they
    // would have had. A TZ that was not set at all is removed again, which is different from
    // setting it to an empty string.
    ~FixedClock() {
        time_fn::set_clock(previous_);
        if (zone_)
            setenv("TZ", zone_->c_str(), 1);
        else
            unsetenv("TZ");
    }
    // A copy would restore the clock and the zone a second time when destroyed, possibly while
    // another FixedClock is in force.
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    // Converts the day to Unix seconds and adds twelve hours. 2027-01-03 is day 20821, giving
    // 20821 * 86400 + 43200 = 1798977600. Being static, it only changes the instant, so a test can
    // move to another day under the FixedClock it already holds.
    static void set(chr::sys_days today) {
        fixed_now = {std::int64_t(today.time_since_epoch().count()) * 86400 + 43200, 0};
    }

  private:
    time_fn::Clock previous_ = nullptr;
    // Empty when TZ was not set on construction.
    std::optional<std::string> zone_;
};

// A sheet of every date from the first day of the year before `today` to the
// last day of the year after, one a row below a header, as serials.
struct DateColumn {
    Book book;
    // The date in row 1; row r holds first + (r - 1) days.
    chr::sys_days first;
    // The number of dates, which is also the index of the last filled row, since the header takes
    // row 0.
    uint32_t rows = 0;

    explicit DateColumn(chr::sys_days today) {
        const chr::year year = chr::year_month_day(today).year();
        // Whole years on both sides are needed so that "lastYear" and "nextYear" lie fully inside
        // the column. For 2026-12-31 the dates go from 2025-01-01 to 2027-12-31; both ends count,
        // hence the + 1 below, and rows is 1095. A leap year in the span makes it 1096.
        first = chr::sys_days((year - chr::years(1)) / chr::January / 1);
        const chr::sys_days end = chr::sys_days((year + chr::years(1)) / chr::December / 31);
        rows = uint32_t((end - first).count() + 1);
        EXPECT_EQ(tavrinel_book_set_input(book, 0, 0, 0, "day"), 0) << last();
        for (uint32_t i = 0; i < rows; ++i) {
            // The cell is given the serial as digits, not a date text. For 2025-01-01, day 20089
            // after the Unix epoch, that is 25569 + 20089 = 45658.
            const auto serial = std::to_string(UNIX_EPOCH_SERIAL + (first + chr::days(i)).time_since_epoch().count());
            EXPECT_EQ(tavrinel_book_set_input(book, 0, i + 1, 0, serial.c_str()), 0) << last();
        }
    }

    // The runs of dates whose rows `passes`, as "from..to" joined by spaces.
    template <class F>
    std::string runs(F&& passes) const {
        // Stays empty if no row passes. A gap in the passing rows gives two runs, so a period with
        // a hole in it cannot match an expected single range.
        std::string out;
        std::optional<uint32_t> open;
        // Goes one step past the last date so that a run reaching the end of the column is still
        // closed. With 1095 rows, "nextYear" opens at i = 730 and is closed at i = 1095, ending on
        // i - 1 = 1094, which is 2027-12-31. The test i < rows comes first, so `passes` is never
        // asked about a row beyond the data.
        for (uint32_t i = 0; i <= rows; ++i) {
            const bool in = i < rows && passes(i + 1);
            if (in && !open) open = i;
            if (!in && open) {
                if (!out.empty()) out += ' ';
                out += iso_of(first + chr::days(*open)) + ".." + iso_of(first + chr::days(i - 1));
                open.reset();
            }
        }
        return out;
    }
};

// One expectation. The name must appear in FILTER_KINDS or RULE_PERIODS, depending on which list
// of a Day holds it, as code_of looks it up there.
struct Period {
    const char* name;
    const char* dates;  // the runs that pass
};

struct Day {
    const char* today;
    std::vector<Period> filters;  // weeks Monday to Sunday
    std::vector<Period> rules;    // weeks Sunday to Saturday
};

// Expected runs are written out as literals, not computed. "last7Days" counts today, so on
// 2026-12-31 it starts on 2026-12-25. "yearToDate" stops at today, so it equals "thisYear" only on
// the year's last day.
const std::vector<Day>& days() {
    static const std::vector<Day> table = {
        {"2026-12-31",  // a Thursday, the year's last day
         {
             {"today", "2026-12-31..2026-12-31"},
             {"yesterday", "2026-12-30..2026-12-30"},
             {"tomorrow", "2027-01-01..2027-01-01"},
             {"thisWeek", "2026-12-28..2027-01-03"},
             {"lastWeek", "2026-12-21..2026-12-27"},
             {"nextWeek", "2027-01-04..2027-01-10"},
             {"thisMonth", "2026-12-01..2026-12-31"},
             {"lastMonth", "2026-11-01..2026-11-30"},
             {"nextMonth", "2027-01-01..2027-01-31"},
             {"thisQuarter", "2026-10-01..2026-12-31"},
             {"lastQuarter", "2026-07-01..2026-09-30"},
             {"nextQuarter", "2027-01-01..2027-03-31"},
             {"thisYear", "2026-01-01..2026-12-31"},
             {"lastYear", "2025-01-01..2025-12-31"},
             {"nextYear", "2027-01-01..2027-12-31"},
             {"yearToDate", "2026-01-01..2026-12-31"},
         },
         {
             {"today", "2026-12-31..2026-12-31"},
             {"yesterday", "2026-12-30..2026-12-30"},
             {"tomorrow", "2027-01-01..2027-01-01"},
             {"last7Days", "2026-12-25..2026-12-31"},
             {"thisWeek", "2026-12-27..2027-01-02"},
             {"lastWeek", "2026-12-20..2026-12-26"},
             {"nextWeek", "2027-01-03..2027-01-09"},
             {"thisMonth", "2026-12-01..2026-12-31"},
             {"lastMonth", "2026-11-01..2026-11-30"},
             {"nextMonth", "2027-01-01..2027-01-31"},
         }},
        {"2027-01-03",  // a Sunday: the last day of a filter week, the first of a rule week
         {
             {"today", "2027-01-03..2027-01-03"},
             {"yesterday", "2027-01-02..2027-01-02"},
             {"tomorrow", "2027-01-04..2027-01-04"},
             {"thisWeek", "2026-12-28..2027-01-03"},
             {"lastWeek", "2026-12-21..2026-12-27"},
             {"nextWeek", "2027-01-04..2027-01-10"},
             {"thisMonth", "2027-01-01..2027-01-31"},
             {"lastMonth", "2026-12-01..2026-12-31"},
             {"nextMonth", "2027-02-01..2027-02-28"},
             {"thisQuarter", "2027-01-01..2027-03-31"},
             {"lastQuarter", "2026-10-01..2026-12-31"},
             {"nextQuarter", "2027-04-01..2027-06-30"},
             {"thisYear", "2027-01-01..2027-12-31"},
             {"lastYear", "2026-01-01..2026-12-31"},
             {"nextYear", "2028-01-01..2028-12-31"},
             {"yearToDate", "2027-01-01..2027-01-03"},
         },
         {
             {"today", "2027-01-03..2027-01-03"},
             {"yesterday", "2027-01-02..2027-01-02"},
             {"tomorrow", "2027-01-04..2027-01-04"},
             {"last7Days", "2026-12-28..2027-01-03"},
             {"thisWeek", "2027-01-03..2027-01-09"},
             {"lastWeek", "2026-12-27..2027-01-02"},
             {"nextWeek", "2027-01-10..2027-01-16"},
             {"thisMonth", "2027-01-01..2027-01-31"},
             {"lastMonth", "2026-12-01..2026-12-31"},
             {"nextMonth", "2027-02-01..2027-02-28"},
         }},
        {"2027-01-04",  // the Monday after
         {
             {"today", "2027-01-04..2027-01-04"},
             {"yesterday", "2027-01-03..2027-01-03"},
             {"tomorrow", "2027-01-05..2027-01-05"},
             {"thisWeek", "2027-01-04..2027-01-10"},
             {"lastWeek", "2026-12-28..2027-01-03"},
             {"nextWeek", "2027-01-11..2027-01-17"},
             {"thisMonth", "2027-01-01..2027-01-31"},
             {"lastMonth", "2026-12-01..2026-12-31"},
             {"nextMonth", "2027-02-01..2027-02-28"},
             {"thisQuarter", "2027-01-01..2027-03-31"},
             {"lastQuarter", "2026-10-01..2026-12-31"},
             {"nextQuarter", "2027-04-01..2027-06-30"},
             {"thisYear", "2027-01-01..2027-12-31"},
             {"lastYear", "2026-01-01..2026-12-31"},
             {"nextYear", "2028-01-01..2028-12-31"},
             {"yearToDate", "2027-01-01..2027-01-04"},
         },
         {
             {"today", "2027-01-04..2027-01-04"},
             {"yesterday", "2027-01-03..2027-01-03"},
             {"tomorrow", "2027-01-05..2027-01-05"},
             {"last7Days", "2026-12-29..2027-01-04"},
             {"thisWeek", "2027-01-03..2027-01-09"},
             {"lastWeek", "2026-12-27..2027-01-02"},
             {"nextWeek", "2027-01-10..2027-01-16"},
             {"thisMonth", "2027-01-01..2027-01-31"},
             {"lastMonth", "2026-12-01..2026-12-31"},
             {"nextMonth", "2027-02-01..2027-02-28"},
         }},
        {"2024-02-29",  // a Thursday, the leap day
         {
             {"today", "2024-02-29..2024-02-29"},
             {"yesterday", "2024-02-28..2024-02-28"},
             {"tomorrow", "2024-03-01..2024-03-01"},
             {"thisWeek", "2024-02-26..2024-03-03"},
             {"lastWeek", "2024-02-19..2024-02-25"},
             {"nextWeek", "2024-03-04..2024-03-10"},
             {"thisMonth", "2024-02-01..2024-02-29"},
             {"lastMonth", "2024-01-01..2024-01-31"},
             {"nextMonth", "2024-03-01..2024-03-31"},
             {"thisQuarter", "2024-01-01..2024-03-31"},
             {"lastQuarter", "2023-10-01..2023-12-31"},
             {"nextQuarter", "2024-04-01..2024-06-30"},
             {"thisYear", "2024-01-01..2024-12-31"},
             {"lastYear", "2023-01-01..2023-12-31"},
             {"nextYear", "2025-01-01..2025-12-31"},
             {"yearToDate", "2024-01-01..2024-02-29"},
         },
         {
             {"today", "2024-02-29..2024-02-29"},
             {"yesterday", "2024-02-28..2024-02-28"},
             {"tomorrow", "2024-03-01..2024-03-01"},
             {"last7Days", "2024-02-23..2024-02-29"},
             {"thisWeek", "2024-02-25..2024-03-02"},
             {"lastWeek", "2024-02-18..2024-02-24"},
             {"nextWeek", "2024-03-03..2024-03-09"},
             {"thisMonth", "2024-02-01..2024-02-29"},
             {"lastMonth", "2024-01-01..2024-01-31"},
             {"nextMonth", "2024-03-01..2024-03-31"},
         }},
    };
    return table;
}

// The dynamic kinds in the interface's numbering.
const char* const FILTER_KINDS[] = {"today",     "yesterday", "tomorrow",  "thisWeek",    "lastWeek",    "nextWeek",
                                    "thisMonth", "lastMonth", "nextMonth", "thisQuarter", "lastQuarter", "nextQuarter",
                                    "thisYear",  "lastYear",  "nextYear",  "yearToDate"};
// The position of a name is the number passed to the interface, so the order must not change. The
// two lists differ: "last7Days" sits at 3 here, so "thisMonth" is 7 as a rule but 6 as a filter.
const char* const RULE_PERIODS[] = {"today",    "yesterday", "tomorrow",  "last7Days", "thisWeek",
                                    "lastWeek", "nextWeek",  "thisMonth", "lastMonth", "nextMonth"};

template <std::size_t N>
int32_t code_of(const char* const (&names)[N], const char* name) {
    for (std::size_t i = 0; i < N; ++i)
        if (std::strcmp(names[i], name) == 0) return int32_t(i);
    // A misspelt name fails the test here; the 0 returned afterwards stands for "today" in both
    // lists and merely lets the run go on.
    ADD_FAILURE() << name;
    return 0;
}

// Builds a condition from zeroed memory, so the fields not set here are zero. The kind given is an
// index into FILTER_KINDS.
TavrinelFilterCond dynamic(int32_t kind) {
    TavrinelFilterCond c;
    std::memset(&c, 0, sizeof c);
    c.kind = 4;
    c.code1 = kind;
    return c;
}

// Builds a rule over one range that starts at row 1, leaving out the header, and ends at the last
// date. The other two entries of the range keep the zero from memset, which is column 0, where the
// dates are.
TavrinelCondRule period_rule(uint32_t period, uint32_t rows) {
    TavrinelCondRule r;
    std::memset(&r, 0, sizeof r);
    r.kind = 10;
    r.param = period;
    r.range_count = 1;
    r.ranges[0][0] = 1;
    r.ranges[0][2] = rows;
    return r;
}

TEST(BookDatePeriods, FiltersOnFixedDays) {
    for (const Day& day : days()) {
        // Declared before the sheet, so it outlives it, and the column is filled and queried under
        // the fixed day. Both are made afresh for each day, and the previous clock is back before
        // the next one is installed.
        FixedClock clock(day_of(day.today));
        DateColumn sheet(day_of(day.today));
        // The range begins at the header in row 0, while runs asks only about rows from 1. A
        // failed ASSERT returns from the test, but the destructors still run and restore the clock
        // and zone.
        ASSERT_EQ(tavrinel_book_set_autofilter(sheet.book, 0, 1, 0, 0, sheet.rows, 0), 0) << last();
        for (const Period& p : day.filters) {
            const TavrinelFilterCond c = dynamic(code_of(FILTER_KINDS, p.name));
            // Sets the condition on the same column for each period in turn. The expected runs
            // hold only if it replaces the one before: "today" and "yesterday" together would let
            // no row through.
            ASSERT_EQ(tavrinel_book_set_filter_cond(sheet.book, 0, 0, &c), 0) << last();
            // Only a result of exactly 1 counts as visible; any other value ends the run.
            EXPECT_EQ(
                sheet.runs([&](uint32_t row) { return tavrinel_book_filter_row_visible(sheet.book, 0, row) == 1; }),
                p.dates)
                << day.today << " " << p.name;
        }
    }
}

TEST(BookDatePeriods, RulesOnFixedDays) {
    for (const Day& day : days()) {
        FixedClock clock(day_of(day.today));
        DateColumn sheet(day_of(day.today));
        for (const Period& p : day.rules) {
            // Drops the rule of the previous period. The hit query below uses the same arguments
            // for each period, so it must find just the rule added in this pass.
            ASSERT_EQ(tavrinel_book_cond_clear(sheet.book, 0), 0) << last();
            const TavrinelCondRule r = period_rule(uint32_t(code_of(RULE_PERIODS, p.name)), sheet.rows);
            ASSERT_EQ(tavrinel_book_cond_add(sheet.book, 0, &r), 0) << last();
            EXPECT_EQ(
                sheet.runs([&](uint32_t row) { return tavrinel_book_cond_formula_hit(sheet.book, 0, 0, row, 0) == 1; }),
                p.dates)
                << day.today << " " << p.name;
        }
    }
}

// A filter tested on one day and again the next, with no edit between,
// follows the clock.
TEST(BookDatePeriods, FilterFollowsTheDayWithoutAnEdit) {
    // One sheet serves both days, since a column built around the Sunday covers 2026 to 2028 and
    // so includes the Monday.
    const auto sunday = day_of("2027-01-03"), monday = day_of("2027-01-04");
    FixedClock clock(sunday);
    DateColumn sheet(sunday);
    ASSERT_EQ(tavrinel_book_set_autofilter(sheet.book, 0, 1, 0, 0, sheet.rows, 0), 0) << last();
    const TavrinelFilterCond c = dynamic(code_of(FILTER_KINDS, "today"));
    ASSERT_EQ(tavrinel_book_set_filter_cond(sheet.book, 0, 0, &c), 0) << last();
    auto visible = [&](uint32_t row) { return tavrinel_book_filter_row_visible(sheet.book, 0, row) == 1; };
    EXPECT_EQ(sheet.runs(visible), "2027-01-03..2027-01-03");
    // Only the instant changes; the book receives no call between the two readings, so a
    // visibility result kept from Sunday would show up here.
    FixedClock::set(monday);
    EXPECT_EQ(sheet.runs(visible), "2027-01-04..2027-01-04");
    // The rule is added while the clock stands at Monday, then read on that day and again after
    // the clock goes back.
    const TavrinelCondRule r = period_rule(uint32_t(code_of(RULE_PERIODS, "today")), sheet.rows);
    ASSERT_EQ(tavrinel_book_cond_add(sheet.book, 0, &r), 0) << last();
    EXPECT_EQ(sheet.runs([&](uint32_t row) { return tavrinel_book_cond_formula_hit(sheet.book, 0, 0, row, 0) == 1; }),
              "2027-01-04..2027-01-04");
    // Moving backwards shows that the rule's answer is not tied to the day it was added or first
    // evaluated.
    FixedClock::set(sunday);
    EXPECT_EQ(sheet.runs([&](uint32_t row) { return tavrinel_book_cond_formula_hit(sheet.book, 0, 0, row, 0) == 1; }),
              "2027-01-03..2027-01-03");
}

}  // namespace TAVRINEL_FILE_LOCAL

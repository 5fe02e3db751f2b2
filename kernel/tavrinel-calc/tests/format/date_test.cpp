/*
 * Checks the conversions between calendar dates and day serials, the reading of dates and times
 * from text, and month names. Small tables pin the edge cases, above all early 1900, where the
 * serials count a 29 February that the calendar lacks. A further test has python3 write out the
 * days up to 9999-12-31 as binary records, reads them through a pipe and compares both directions
 * of the conversion with them.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "testing/reference.h"

#include "tavrinel-calc/format/date.h"

using namespace tavrinel_calc::date;

namespace TAVRINEL_FILE_LOCAL {

// The two functions are not inverse around the extra day: from_serial(60) names 29 February 1900,
// but serial(1900, 2, 29) rolls over to 1 March, 61. Serial 0 reads back as day 0 of January 1900,
// though 31 December 1899 also counts as 0.
TEST(Serial, Table) {
    EXPECT_EQ(serial(1900, 1, 1), 1);
    EXPECT_EQ(serial(1900, 2, 28), 59);
    EXPECT_EQ(serial(1900, 3, 1), 61);
    EXPECT_EQ(serial(1899, 12, 31), 0);
    EXPECT_EQ(serial(2024, 1, 5), 45296);
    EXPECT_EQ(serial(9999, 12, 31), 2958465);
    EXPECT_EQ(serial(1900, 2, 29), 61);
    EXPECT_EQ(from_serial(0), (Ymd{1900, 1, 0}));
    EXPECT_EQ(from_serial(60), (Ymd{1900, 2, 29}));
    EXPECT_EQ(from_serial(61), (Ymd{1900, 3, 1}));
    EXPECT_EQ(from_serial(-1), (Ymd{1899, 12, 30}));
    EXPECT_EQ(from_serial(2958465), (Ymd{9999, 12, 31}));
    // The walk runs from before year 1 to past 9999. 0 and 60 are left out because their dates do
    // not exist in the calendar; 60 would come back as 61.
    for (std::int64_t s = -800000; s < 3000000; s += 997)
        if (s != 0 && s != 60) {
            Ymd d = from_serial(s);
            EXPECT_EQ(serial(d.year, d.month, d.day), s);
        }
}

struct Row {
    const char* text;
    std::optional<double> value;
    DateSystem system = DateSystem::Date1900;
};

// With slashes the month comes before the day, so "13/1/2024" fails. Two-digit years split at 30:
// 29 is 2029, 30 is 1930. Hours may pass 24 while the day stays within 9999-12-31: 71003183 / 24
// is about 2958465.96, still that last day, but 71003184 / 24 is 2958466, one too many.
TEST(ParseDateTime, Table) {
    const Row rows[] = {
        {"2024-01-05", 45296},
        {"2024-01-05", 43834, DateSystem::Date1904},
        {"1904-01-01", 0, DateSystem::Date1904},
        {"1903-12-31", std::nullopt, DateSystem::Date1904},
        {"2024-1-5", 45296},
        {"24-01-05", std::nullopt},
        {"1/5/2024", 45296},
        {"1/5/24", 45296},
        {"2024/1/5", 45296},
        {"January 5, 2024", 45296},
        {"5-Jan-2024", 45296},
        {"jan 5 24", 45296},
        {"5 sept 2024", 45540},
        {"13/1/2024", std::nullopt},
        {"31/12", std::nullopt},
        {"2/30/2024", std::nullopt},
        {"1900-02-29", std::nullopt},
        {"1899-12-31", std::nullopt},
        {"9999-12-31", 2958465},
        {"10000-01-01", std::nullopt},
        {"3:30 pm", 15.5 / 24},
        {"12am", 0},
        {"0:30 am", std::nullopt},
        {"5", std::nullopt},
        {"5p", 17.0 / 24},
        {"12:60", std::nullopt},
        {"1.5:00", std::nullopt},
        {"7:05:30.25", (7 * 3600 + 5 * 60 + 30.25) / 86400},
        {"2024-01-05T12:00", 45296.5},
        {"2024-01-05 12:00", 45296.5},
        {"January 5, 2024 3:00 PM", 45296.625},
        {"2024-01-05t12:00", std::nullopt},
        {"25:00", 25.0 / 24},
        // Hours past the last day the date system shows are no date-time.
        {"222222222922222222:2", std::nullopt},
        {"222222222922222222:2", std::nullopt, DateSystem::Date1904},
        {"71003184:00", std::nullopt},
        {"71003183:00", 71003183.0 / 24},
        {"1/5/29", serial(2029, 1, 5)},
        {"1/5/30", serial(1930, 1, 5)},
    };
    for (const auto& r : rows) {
        auto got = parse_date_time_in(r.text, r.system);
        // Ends the test on a mismatch, so when got holds a value below, r.value does too.
        ASSERT_EQ(got.has_value(), r.value.has_value()) << r.text;
        if (got) {
            EXPECT_NEAR(*got, *r.value, 1e-9) << r.text;
        }
    }
}

// Three or more leading letters of a month's name are enough, in any case; "ma" could be March or
// May, and "mayo" runs past the name.
TEST(MonthName, Table) {
    EXPECT_EQ(month_name("Sept"), 9u);
    EXPECT_EQ(month_name("MAR"), 3u);
    EXPECT_EQ(month_name("ma"), std::nullopt);
    EXPECT_EQ(month_name("mayo"), std::nullopt);
    EXPECT_EQ(month_name("marc"), 3u);
}

// Every day from 1900-01-01 to 9999-12-31 as python's datetime counts it:
// the serial in each date system (1900 with its 29 February, so one less
// before March 1900; 1904 from its first day, the system's range) and the
// calendar date.
struct PyDay {
    std::int32_t s1900, s1904;
    std::uint16_t year;
    std::uint8_t month, day;
};

// '<iiHBB' packs a day into 12 little-endian bytes without padding, at the offsets python_days
// copies from: 0, 4, 8, 10 and 11. 1 January 1900 lies 2 days after base1900, less 1 for coming
// before March, which gives serial 1.
constexpr const char* PYTHON_DAYS = R"(
import sys, struct
from datetime import date
base1900 = date(1899, 12, 30).toordinal()
base1904 = date(1904, 1, 1).toordinal()
march = date(1900, 3, 1).toordinal()
first, last = date(1900, 1, 1).toordinal(), date(9999, 12, 31).toordinal()
out = bytearray()
pack = struct.Struct('<iiHBB').pack
for o in range(first, last + 1):
    d = date.fromordinal(o)
    out += pack(o - base1900 - (1 if o < march else 0), o - base1904, d.year, d.month, d.day)
sys.stdout.buffer.write(out)
)";

// Comes back empty when the script cannot be written or python3 prints nothing; the caller takes
// that as the reference being absent.
std::vector<PyDay> python_days() {
    char path[] = "/tmp/pydaysXXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return {};
    std::string script(PYTHON_DAYS);
    bool ok = write(fd, script.data(), script.size()) == ssize_t(script.size());
    close(fd);
    std::vector<PyDay> days;
    FILE* p = ok ? popen(("/usr/bin/python3 " + std::string(path) + " 2>/dev/null").c_str(), "r") : nullptr;
    if (p) {
        unsigned char rec[12];
        while (fread(rec, 1, sizeof rec, p) == sizeof rec) {
            PyDay d;
            std::memcpy(&d.s1900, rec, 4);
            std::memcpy(&d.s1904, rec + 4, 4);
            std::memcpy(&d.year, rec + 8, 2);
            d.month = rec[10];
            d.day = rec[11];
            days.push_back(d);
        }
        pclose(p);
    }
    unlink(path);
    return days;
}

TEST(Serial, EveryDayAgreesWithPython) {
    const std::vector<PyDay> days = python_days();
    TAVRINEL_REQUIRE_REFERENCE(!days.empty(), "python3 (/usr/bin/python3)");
    // Serials 1 to 2958465 less the 29 February 1900 the calendar lacks.
    ASSERT_EQ(days.size(), 2958464u);
    std::size_t wrong = 0;
    // Gives up after ten wrong days, so a general error does not print millions of failures.
    for (std::size_t k = 0; k < days.size() && wrong < 10; ++k) {
        const PyDay& d = days[k];
        Ymd ymd{d.year, d.month, d.day};
        // Days before 1904 skip the last comparison: 1 January 1900 would be 1 - 1462 = -1461
        // here, but Python, without the extra 29 February, counts -1460.
        bool fine = serial(d.year, d.month, d.day) == d.s1900 && from_serial(d.s1900) == ymd &&
                    (d.s1904 < 0 || serial(d.year, d.month, d.day) - std::int64_t(OFFSET_1904) == d.s1904);
        // Reading the date back from text, in both systems, on a sample.
        if (fine && k % 61 == 0) {
            char iso[16];
            std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", d.year, d.month, d.day);
            auto r1900 = parse_date_time_in(iso, DateSystem::Date1900);
            auto r1904 = parse_date_time_in(iso, DateSystem::Date1904);
            // An empty optional equals no number, so a failed read counts as wrong; before 1904
            // the read has to fail.
            fine = r1900 == double(d.s1900) && (d.s1904 < 0 ? !r1904 : r1904 == double(d.s1904));
        }
        if (!fine) {
            ++wrong;
            // Month and day are 8-bit and would print as characters without the int().
            ADD_FAILURE() << int(d.year) << "-" << int(d.month) << "-" << int(d.day) << ": python " << d.s1900 << "/"
                          << d.s1904 << ", here " << serial(d.year, d.month, d.day);
        }
    }
    // The day the calendar does not have, between 59 and 61.
    EXPECT_EQ(from_serial(60), (Ymd{1900, 2, 29}));
}

}  // namespace TAVRINEL_FILE_LOCAL

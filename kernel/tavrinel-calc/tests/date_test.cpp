/*
 * Checks day serials against calendar dates in both directions, the reading of typed dates and
 * times, and month names. Serial 60 stands for 29 February 1900, a day the calendar lacks, so
 * later serials run one ahead of a true day count. Two rows of the parsing table take their
 * expected value from serial() itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tavrinel-calc/format/date.h"

using namespace tavrinel_calc::date;

namespace {

TEST(Serial, Table) {
    EXPECT_EQ(serial(1900, 1, 1), 1);
    EXPECT_EQ(serial(1900, 2, 28), 59);
    EXPECT_EQ(serial(1900, 3, 1), 61);
    EXPECT_EQ(serial(1899, 12, 31), 0);
    EXPECT_EQ(serial(2024, 1, 5), 45296);
    EXPECT_EQ(serial(9999, 12, 31), 2958465);
    // One-way: 60 reads as 29 February, but that date rolls on to 1 March, 61.
    EXPECT_EQ(serial(1900, 2, 29), 61);
    EXPECT_EQ(from_serial(0), (Ymd{1900, 1, 0}));
    EXPECT_EQ(from_serial(60), (Ymd{1900, 2, 29}));
    EXPECT_EQ(from_serial(61), (Ymd{1900, 3, 1}));
    EXPECT_EQ(from_serial(-1), (Ymd{1899, 12, 30}));
    EXPECT_EQ(from_serial(2958465), (Ymd{9999, 12, 31}));
    // Serials 0 and 60 read as 0 January and 29 February 1900, which are not real dates to convert
    // back.
    for (std::int64_t s = -800000; s < 3000000; s += 997)
        if (s != 0 && s != 60) {
            Ymd d = from_serial(s);
            EXPECT_EQ(serial(d.year, d.month, d.day), s);
        }
}

// A row without a value is text the parser must refuse.
struct Row {
    const char* text;
    std::optional<double> value;
    DateSystem system = DateSystem::Date1900;
};

// The 1904 system counts 1462 days fewer: 45296 - 1462 = 43834. Two-digit years turn at 30: 29 is
// 2029, 30 is 1930.
TEST(ParseDateTime, Table) {
    const Row rows[] = {
        {"2024-01-05", 45296}, {"2024-01-05", 43834, DateSystem::Date1904},
        {"1904-01-01", 0, DateSystem::Date1904}, {"1903-12-31", std::nullopt, DateSystem::Date1904},
        {"2024-1-5", 45296}, {"24-01-05", std::nullopt}, {"1/5/2024", 45296}, {"1/5/24", 45296},
        {"2024/1/5", 45296}, {"January 5, 2024", 45296}, {"5-Jan-2024", 45296}, {"jan 5 24", 45296},
        {"5 sept 2024", 45540}, {"13/1/2024", std::nullopt}, {"31/12", std::nullopt}, {"2/30/2024", std::nullopt},
        {"1900-02-29", std::nullopt}, {"1899-12-31", std::nullopt}, {"9999-12-31", 2958465},
        {"10000-01-01", std::nullopt}, {"3:30 pm", 15.5 / 24}, {"12am", 0}, {"0:30 am", std::nullopt},
        {"5", std::nullopt}, {"5p", 17.0 / 24}, {"12:60", std::nullopt}, {"1.5:00", std::nullopt},
        {"7:05:30.25", (7 * 3600 + 5 * 60 + 30.25) / 86400}, {"2024-01-05T12:00", 45296.5},
        {"2024-01-05 12:00", 45296.5}, {"January 5, 2024 3:00 PM", 45296.625}, {"2024-01-05t12:00", std::nullopt},
        {"25:00", 25.0 / 24}, {"1/5/29", serial(2029, 1, 5)}, {"1/5/30", serial(1930, 1, 5)},
    };
    for (const auto& r : rows) {
        auto got = parse_date_time_in(r.text, r.system);
        ASSERT_EQ(got.has_value(), r.value.has_value()) << r.text;
        // A billionth of a day is under a tenth of a millisecond.
        if (got) EXPECT_NEAR(*got, *r.value, 1e-9) << r.text;
    }
}

// "marc" is accepted as a shortened March; "ma" would fit May as well, and "mayo" runs past the
// name.
TEST(MonthName, Table) {
    EXPECT_EQ(month_name("Sept"), 9u);
    EXPECT_EQ(month_name("MAR"), 3u);
    EXPECT_EQ(month_name("ma"), std::nullopt);
    EXPECT_EQ(month_name("mayo"), std::nullopt);
    EXPECT_EQ(month_name("marc"), 3u);
}

}  // namespace

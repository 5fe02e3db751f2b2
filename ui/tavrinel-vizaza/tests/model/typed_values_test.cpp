// Numbers, dates and times as typed, and numbers written back as input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "oracle.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fill = tavrinel_vizaza::fill;

// The comma is the decimal mark, so "1,000" is one and a point is refused. Spaces, U+00A0 and
// U+202F may group digits, but a tab between digits is refused. A value too small for a double
// becomes zero, while one too large is refused instead of becoming infinity.
TEST(ParseNumber, TypedNumbers) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {" 12 345,67 ", 12345.67},
        {"1\u00a0000", 1000.0},
        {"1\u202f000,5", 1000.5},
        {"1\t000", std::nullopt},
        {"-,5", -0.5},
        {"5,", 5.0},
        {",", std::nullopt},
        {"+1e3", 1000.0},
        {"1E-2", 0.01},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"12%", std::nullopt},
        {"=1", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\u3000 1,5\u2003", 1.5},
        {"1e-400", 0.0},
        {"1e400", std::nullopt},
        {"1,000", 1.0},
        {"1.000,5", std::nullopt},
        {"1,2,3", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1 000 000", 1e6},
        {"--1", std::nullopt},
        {"1-", std::nullopt},
        {"0x10", std::nullopt},
        {"١٢", std::nullopt},
    };
    for (auto [text, value] : cases) EXPECT_EQ(fill::parse_number(text), value) << text;
    // EXPECT_EQ holds -0.0 and 0.0 equal, so the sign kept through underflow needs its own check.
    EXPECT_TRUE(std::signbit(*fill::parse_number("-1e-400")));
}

// The text is rounded to twelve decimals and loses its trailing zeros: 0.1 + 0.2 is
// 0.30000000000000004, which becomes 0,3. Digits are not grouped. A negative value that rounds
// away keeps its sign as "-0", but negative zero itself gives "0".
TEST(NumberInput, TwelveDecimalsAndAComma) {
    const std::pair<double, const char*> cases[] = {
        {3, "3"},
        {-2.5, "-2,5"},
        {0.1 + 0.2, "0,3"},
        {1234.5, "1234,5"},
        {1e15, "1000000000000000"},
        {1e20, "100000000000000000000"},
        {0.5, "0,5"},
        {1.0 / 3, "0,333333333333"},
        {2.0000000000001, "2"},
        {-1e-13, "-0"},
        {-0.0, "0"},
        {999999999999999, "999999999999999"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (auto [x, text] : cases) EXPECT_EQ(fill::number_input(x), text) << x;
}

TEST(NumberInput, ReadsBackToTwelveDecimals) {
    for (double x : {0.1, 123.456789012345, -98765.4321, 1.0 / 7, 7e14 + 0.25, 1e-7}) {
        const auto back = fill::parse_number(fill::number_input(x));
        ASSERT_TRUE(back) << x;
        // Cutting at the twelfth decimal moves a value by up to 5e-13, the bound for values up to
        // 1. Above that the bound grows with the value, to about 4.9e-8 for 98765.4321.
        EXPECT_NEAR(*back, x, 5e-13 * std::max(1.0, std::fabs(x))) << x;
    }
}

// The layout counts as well as the calendar: "001" is refused as a day although its value is 1,
// and a year of two digits is refused. Leap years are Gregorian, so 29 February exists in 2000 but
// not in 1900.
TEST(ParseDate, DayMonthYear) {
    const std::pair<const char*, bool> cases[] = {
        {"29.02.2024", true},  {"29.02.2023", false}, {"29.02.1900", false}, {"29.02.2000", true},
        {"31.04.2024", false}, {"0.1.2024", false},   {" 1.1.2024 ", true},  {"1.1.2024.", false},
        {"001.1.2024", false}, {"01.02.24", false},   {"1. 1.2024", false},  {"2024.01.01", false},
        {"1.13.2024", false},  {"+1.1.2024", true},   {"1.1.-100", true},    {"a.1.2024", false},
        {"31.12.9999", true},  {"", false},
    };
    for (auto [text, ok] : cases) EXPECT_EQ(fill::parse_date(text).has_value(), ok) << text;
    // The result is on the scale of day_number, not a workbook serial; SERIAL_OFFSET still has to
    // be subtracted for that.
    EXPECT_EQ(fill::parse_date("1.1.2024"), fill::day_number(2024, 1, 1));
}

// Counting from 1 March puts the leap day at the end of its year, so 29 February of year 0 is day
// -1.
TEST(DayNumber, FromTheFirstOfMarchOfYearZero) {
    EXPECT_EQ(fill::day_number(0, 3, 1), 0);
    EXPECT_EQ(fill::day_number(1899, 12, 30), 693899);
    EXPECT_EQ(fill::day_number(1970, 1, 1), 719468);
    EXPECT_EQ(fill::day_number(0, 2, 29), -1);
    // The serials of the Gregorian count, before the workbook's 1900 leap day.
    const auto serial = [](std::int64_t y, std::int64_t m, std::int64_t d) {
        return fill::day_number(y, m, d) - fill::SERIAL_OFFSET;
    };
    // A workbook shows 1 January 1900 as 1 because it counts a 29 February 1900 that never was.
    // The Gregorian count gives 2 there, and the two agree from 1 March 1900, serial 61, onward.
    EXPECT_EQ(serial(1900, 1, 1), 2);
    EXPECT_EQ(serial(1900, 2, 28), 60);
    EXPECT_EQ(serial(1900, 3, 1), 61);
    EXPECT_EQ(serial(2024, 1, 1), 45292);
    // civil_date must undo day_number on both sides of day 0. Day -800000 lies more than five
    // 400-year cycles of 146,097 days back, where a division truncated toward zero would pick the
    // wrong cycle.
    for (std::int64_t day : {-800000, -1, 0, 59, 693899, 719468, 3'000'000}) {
        const fill::CivilDate d = fill::civil_date(day);
        EXPECT_EQ(fill::day_number(d.year, d.month, d.day), day) << day;
    }
}

// A time is a fraction of a day: 7:05 is 425 minutes of 1440. Hours stop at 23 and do not wrap
// into a next day, and an hour count too long for 32 bits must be refused as well.
TEST(ExcelTime, HoursMinutesSeconds) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12:00", 0.5},
        {"0:00:01", 1.0 / 86400},
        {"23:59:59", 86399.0 / 86400},
        {"+7:05", (7 * 60 + 5) / 1440.0},
        {"7:5", (7 * 60 + 5) / 1440.0},
        {"24:00", std::nullopt},
        {"7:60", std::nullopt},
        {"7:05:60", std::nullopt},
        {"12", std::nullopt},
        {"1:2:3:4", std::nullopt},
        {"1::2", std::nullopt},
        {"-1:00", std::nullopt},
        {"99999999999:00", std::nullopt},
        {" 9:30 ", 9.5 / 24},
    };
    for (auto [text, value] : cases) {
        const auto got = fill::excel_time(text);
        // Both sides must agree on refusal before either value is read. The values are then
        // compared with a small tolerance, since the order of the divisions can change the last
        // bits.
        ASSERT_EQ(got.has_value(), value.has_value()) << text;
        if (got) EXPECT_DOUBLE_EQ(*got, *value) << text;
    }
}

// Shapes look at the layout and not at ranges, so 99.99.9999 and 99:99 pass here though they name
// no date or time. A date's year may have two digits, unlike in parse_date. time_shape gives the
// number of parts, two or three.
TEST(Shapes, DateAndTimeWords) {
    const std::pair<const char*, bool> dates[] = {{"1.2.24", true},     {"31.12.2024", true}, {"1.2.2024.5", false},
                                                  {"1.2.202", false},   {"1.2.x", false},     {"12345.1.24", false},
                                                  {"99.99.9999", true}, {"1..24", false}};
    for (auto [word, ok] : dates) EXPECT_EQ(fill::date_shape(word), ok) << word;
    EXPECT_EQ(fill::time_shape("9:30"), 2);
    EXPECT_EQ(fill::time_shape("9:30:15"), 3);
    EXPECT_EQ(fill::time_shape("9:3:0:1"), std::nullopt);
    EXPECT_EQ(fill::time_shape("99:99"), 2);
    EXPECT_EQ(fill::time_shape("9:"), std::nullopt);
}

// The code is the number format a typed text asks for, with decimals only if a fraction was typed.
// The input is set just for currency, where the sign must go before the rest reads as a number: "1
// 500,50 руб." becomes "1500,5". A leading apostrophe or equals sign turns the guess off.
TEST(AutoFormat, FreshlyTypedValues) {
    struct Case {
        const char* typed;
        std::optional<std::string> code;
        std::optional<std::string> input;
    } cases[] = {
        {"15%", "0%", std::nullopt},
        {"1,5%", "0.00%", std::nullopt},
        {"abc%", std::nullopt, std::nullopt},
        {"%", std::nullopt, std::nullopt},
        {"100 ₽", "#,##0 ₽", "100"},
        {"1 500,50 руб.", "#,##0.00 ₽", "1500,5"},
        {"20р.", "#,##0 ₽", "20"},
        {"abc ₽", std::nullopt, std::nullopt},
        {"₽", std::nullopt, std::nullopt},
        {"12.03.2024", "dd.mm.yyyy", std::nullopt},
        {"12.03.2024 9:30", "dd.mm.yyyy h:mm", std::nullopt},
        {"9:30", "h:mm", std::nullopt},
        {"9:30:15", "h:mm:ss", std::nullopt},
        {"12.03.2024 abc", std::nullopt, std::nullopt},
        {"1 2 3", std::nullopt, std::nullopt},
        {"'15%", std::nullopt, std::nullopt},
        {"=A1%", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"2026-02-14", "yyyy-mm-dd", std::nullopt},
        {"2026-2-4", "yyyy-mm-dd", std::nullopt},
        {"26-02-14", std::nullopt, std::nullopt},
        {"42", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = fill::auto_format(c.typed);
        ASSERT_EQ(got.has_value(), c.code.has_value()) << c.typed;
        if (!got) continue;
        EXPECT_EQ(got->code, *c.code) << c.typed;
        EXPECT_EQ(got->input, c.input) << c.typed;
    }
}

// Each text is about a megabyte, so a scan of quadratic cost would need some 10^12 steps and the
// test would hardly end. The digits are refused because a number that long is beyond the range of
// a double.
TEST(TypedValues, LongAndStrangeTextsEndQuickly) {
    const std::string spaces(1 << 20, ' ');
    const std::string digits = std::string(1 << 20, '1') + ",5";
    EXPECT_EQ(fill::parse_number(spaces), std::nullopt);
    EXPECT_EQ(fill::parse_number(digits), std::nullopt);
    EXPECT_EQ(fill::parse_date(digits), std::nullopt);
    EXPECT_EQ(fill::excel_time(digits), std::nullopt);
    EXPECT_EQ(fill::auto_format(spaces + "%"), std::nullopt);
    EXPECT_EQ(fill::auto_format(std::string(1 << 20, 'x')), std::nullopt);
}

// Pieces typed values are made of, and some they must refuse.
std::string random_typed(std::mt19937& rng) {
    // Half-built dates and times such as "31.04." and "-02-" are pieces too, since single
    // characters would seldom join into one. Others are digits outside ASCII, a fraction sign and
    // uncommon spaces.
    static const char* const PIECES[] = {
        "0",  "1",      "2",      "5",      "9",      "12",     "2024",   "29", "02",     ",",      ".",
        " ",  "\u00a0", "\u202f", "\t",     "e",      "E",      "+",      "-",  "%",      "\u20bd", "руб.",
        "р.", ":",      "=",      "'",      "\u3000", "\u2003", "\u0661", "x",  "\u00bd", "1e400",  "1e-400",
        "\n", "\u0085", "\u200b", "31.04.", "1.1.",   "23:59",  "-02-",   "inf"};
    std::string s;
    // Zero to eight pieces, so the empty text is drawn as well.
    const std::size_t n = rng() % 9;
    for (std::size_t i = 0; i < n; ++i) s += PIECES[rng() % std::size(PIECES)];
    return s;
}

// The leading x keeps an empty text from becoming an empty line, and "5" becomes x35. Hex is
// needed because the pieces include line breaks, which would split one text into two.
std::string hex(std::string_view s) {
    static const char* DIGITS = "0123456789abcdef";
    std::string out = "x";
    // Taken as unsigned, since a byte above 7F in a signed char would give a negative index.
    for (unsigned char c : s) {
        out += DIGITS[c >> 4];
        out += DIGITS[c & 15];
    }
    return out;
}

// Seventeen significant digits tell any two different doubles apart, so equal strings mean equal
// values, and -0 stays distinct from 0. A lone hyphen stands for a refusal.
std::string shown(std::optional<double> v) {
    if (!v) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", *v);
    return buf;
}

TEST(TypedValues, AgreeWithAModelOfTheirRules) {
    // The fixed seed and plain remainders give the same texts with every standard library, so a
    // failing index can be found again.
    std::mt19937 rng(45205);
    std::vector<std::string> texts;
    std::string input;
    for (int i = 0; i < 100'000; ++i) {
        texts.push_back(random_typed(rng));
        input += hex(texts.back()) + "\n";
    }
    const auto lines = vizaza_test::run_reference("typed_values_model.py", input);
    ASSERT_EQ(lines.size(), texts.size());
    std::size_t numbers = 0, dates = 0, formats = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto day = fill::parse_date(texts[i]);
        const auto format = fill::auto_format(texts[i]);
        // Number, day, time and format, in this order with tabs between, as the model must print
        // them. "12%" gives three hyphens and then "0%|", the bar being followed by the input if
        // there is one.
        const std::string ours = shown(fill::parse_number(texts[i])) + "\t" + (day ? std::to_string(*day) : "-") +
                                 "\t" + shown(fill::excel_time(texts[i])) + "\t" +
                                 (format ? format->code + "|" + format->input.value_or("") : "-");
        ASSERT_EQ(ours, lines[i]) << hex(texts[i]);
        numbers += fill::parse_number(texts[i]).has_value();
        dates += day.has_value();
        formats += format.has_value();
    }
    // The texts reach every reader's accepting paths, not only refusals.
    EXPECT_GT(numbers, 1000u);
    EXPECT_GT(formats, 1000u);
    // A date needs three parts in the right order, which random pieces seldom form, so a single
    // hit is enough here.
    EXPECT_GT(dates, 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL

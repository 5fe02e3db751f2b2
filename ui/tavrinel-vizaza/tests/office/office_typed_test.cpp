// Numbers the window writes as input, read by LibreOffice Calc's ru-RU input
// recognition, and the series dialog beside Calc's fillSeries, in one soffice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "oracle.h"
#include "tavrinel-vizaza/app/cells/fill.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using app::SeriesDialog;

struct Series {
    const char* what;
    const char* mode;
    const char* date_mode;
    double start;
    double step;
    std::uint8_t kind;
    std::uint8_t unit;
};

constexpr std::uint32_t SERIES_CELLS = 40;

const Series SERIES[] = {
    {"linear", "linear", "day", 1, 2, SeriesDialog::ARITHMETIC, 0},
    {"linear with a decimal step", "linear", "day", -3.25, 0.75, SeriesDialog::ARITHMETIC, 0},
    {"growth", "growth", "day", 2, 3, SeriesDialog::GEOMETRIC, 0},
    {"growth below one", "growth", "day", 1000, 0.5, SeriesDialog::GEOMETRIC, 0},
    {"days", "date", "day", 45296.4375, 3, SeriesDialog::DATES, SeriesDialog::DAY},
    {"working days from a Friday", "date", "weekday", 45296, 1, SeriesDialog::DATES, SeriesDialog::WORKDAY},
    // Calc steps calendar days and then moves off a weekend, which differs
    // from counting working days after a weekend start or with steps above
    // one; the series counts working days, so only one-day steps from a
    // weekday are set beside it.
    {"working days from a Wednesday", "date", "weekday", 45293, 1, SeriesDialog::DATES, SeriesDialog::WORKDAY},
    {"months from the 31st", "date", "month", 45322, 1, SeriesDialog::DATES, SeriesDialog::MONTH},
    // From 29 February Calc goes on to 1 March; the series keeps the month
    // and takes its last day, so a plain day is set beside it.
    {"years", "date", "year", 45366, 1, SeriesDialog::DATES, SeriesDialog::YEAR},
};

std::string g17(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

TEST(OfficeTyped, NumbersAndSeriesAsCalcReadsAndFillsThem) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    std::mt19937_64 rng(45205);
    std::vector<double> numbers;
    std::string input;
    for (int i = 0; i < 100'000; ++i) {
        const int shape = static_cast<int>(rng() % 4);
        const double unit = static_cast<double>(rng() % 1'000'000'007) / 1'000'000'007.0;
        double x = 0;
        if (shape == 0) x = std::ldexp(unit, static_cast<int>(rng() % 60) - 10);
        if (shape == 1) x = static_cast<double>(rng() % 10'000'000) / 100;
        if (shape == 2) x = -std::ldexp(unit, static_cast<int>(rng() % 40));
        if (shape == 3) x = std::ldexp(unit, static_cast<int>(rng() % 30) - 30);
        numbers.push_back(x);
        input += "N\t" + app::fill::number_input(x) + "\n";
    }
    for (const Series& s : SERIES)
        input += std::string("S\t") + s.mode + "\t" + s.date_mode + "\t" + g17(s.start) + "\t" + g17(s.step) + "\t" +
                 std::to_string(SERIES_CELLS) + "\n";
    const auto lines = vizaza_test::run_reference("office/office_typed_reference.py", input);
    ASSERT_EQ(lines.size(), numbers.size() + std::size(SERIES));
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        ASSERT_TRUE(lines[i].starts_with("N\t")) << lines[i];
        const std::string text = app::fill::number_input(numbers[i]);
        ASSERT_NE(lines[i], "N\tERR") << text;
        const double read = std::stod(lines[i].substr(2));
        // Twelve decimals kept: what the formula bar shows comes back.
        ASSERT_NEAR(read, numbers[i], 5.000001e-13 + 1e-15 * std::fabs(numbers[i])) << text;
        const auto ours = app::fill::parse_number(text);
        ASSERT_TRUE(ours) << text;
        ASSERT_NEAR(*ours, read, 1e-15 * std::max(1.0, std::fabs(read))) << text;
    }
    for (std::size_t k = 0; k < std::size(SERIES); ++k) {
        const Series& s = SERIES[k];
        App a = blank_app();
        ASSERT_FALSE(a.input_cell(0, 0, app::fill::exact_input(s.start)));
        select(a, 0, 0, SERIES_CELLS, 0);
        SeriesDialog d;
        d.kind = s.kind;
        d.unit = s.unit;
        d.step.text = app::fill::number_input(s.step);
        ASSERT_TRUE(a.apply_series(d)) << s.what;
        const std::string& line = lines[numbers.size() + k];
        ASSERT_TRUE(line.starts_with("S\t")) << line;
        std::vector<double> calc;
        for (std::size_t at = 2; at < line.size();) {
            const std::size_t comma = std::min(line.find(',', at), line.size());
            calc.push_back(std::stod(line.substr(at, comma - at)));
            at = comma + 1;
        }
        ASSERT_EQ(calc.size(), SERIES_CELLS) << s.what;
        for (std::uint32_t r = 0; r < SERIES_CELLS; ++r) {
            const auto v = a.book.value(0, r + 1, 0);
            const double* ours = std::get_if<double>(&v);
            ASSERT_TRUE(ours) << s.what << " row " << r + 1;
            EXPECT_NEAR(*ours, calc[r], 1e-9 * std::max(1.0, std::fabs(calc[r]))) << s.what << " row " << r + 1;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

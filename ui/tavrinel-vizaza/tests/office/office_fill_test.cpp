// Refilled date series beside LibreOffice Calc's fillSeries of the same start,
// unit and step, in one soffice.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace kind = tavrinel_vizaza::app::fill_kind;

struct Start {
    const char* date;
    double serial;
};
// Month ends, a leap day, weekends and a year's end.
const Start STARTS[] = {
    {"31.01.2024", 45322}, {"29.02.2024", 45351}, {"30.12.2023", 45290}, {"06.06.2025", 45814}, {"07.06.2025", 45815},
    {"28.02.2023", 44985}, {"31.08.2025", 45900}, {"31.10.2020", 44135}, {"31.12.1999", 36525},
};
const char* const UNITS[] = {"days", "weekdays", "months", "years"};
constexpr std::uint32_t COUNT = 14;

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The window's cells below the start after a fill down and the refill by unit.
std::string ours(const Start& s, std::uint8_t unit) {
    App a = blank_app();
    if (a.input_cell(0, 0, s.date)) return "input refused";
    if (a.fill_drop({0, 0, 0, 0}, {0, 0, COUNT, 0}, kind::AUTO, 0)) return "fill refused";
    if (auto failed = a.refill(kind::DATES, unit)) return *failed;
    std::string out;
    for (std::uint32_t r = 1; r <= COUNT; ++r) {
        const auto v = a.book.value(0, r, 0);
        const double* d = std::get_if<double>(&v);
        if (!out.empty()) out += '\t';
        out += d ? number(*d) : "not a number";
    }
    return out;
}

TEST(OfficeFill, DateRefillsAsCalcFillsTheSeries) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    std::string input;
    for (const Start& s : STARTS)
        for (std::uint8_t unit = 0; unit < 4; ++unit)
            input += number(s.serial) + "\t" + std::to_string(unit) + "\t1\t" + std::to_string(COUNT) + "\n";
    const auto lines = vizaza_test::run_reference("office/office_fill_reference.py", input);
    ASSERT_EQ(lines.size(), std::size(STARTS) * 4);
    std::size_t at = 0;
    for (const Start& s : STARTS)
        for (std::uint8_t unit = 0; unit < 4; ++unit) {
            const std::string want = lines[at++];
            const std::string got = ours(s, unit);
            // Years from 29 February: the window lands on 28 February,
            // Calc on 1 March (the fill's listed year step).
            if (s.serial == 45351 && unit == 3) {
                EXPECT_NE(got, want) << "the listed difference is gone: " << s.date;
                continue;
            }
            EXPECT_EQ(got, want) << s.date << " by " << UNITS[unit];
        }
}

}  // namespace TAVRINEL_FILE_LOCAL

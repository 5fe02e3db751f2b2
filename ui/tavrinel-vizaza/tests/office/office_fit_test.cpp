// General numbers in narrow columns as LibreOffice Calc draws them in a PDF
// of the same cells and widths: each shortened text Calc shows is the one the
// window's rule picks for a room of that many characters, and where Calc
// shows hashes the rule finds nothing that fits either.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oracle.h"
#include "tavrinel-calc/format/display.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

TEST(OfficeFit, GeneralNumbersShortenAsCalcShowsThem) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    TAVRINEL_REQUIRE_REFERENCE(std::system("command -v pdftotext >/dev/null 2>&1") == 0, "pdftotext");
    struct Case {
        int width;  // 1/100 mm
        double value;
        const char* text;
    };
    // Long decimals, large, small, negative, 1e-7 and 123456789012, each
    // over widths from roomy to too narrow for any form.
    const std::vector<Case> cases = {
        {2500, 65.2857142857143, "65.2857142857143"},
        {1500, 65.2857142857143, "65.2857142857143"},
        {1000, 65.2857142857143, "65.2857142857143"},
        {600, 65.2857142857143, "65.2857142857143"},
        {1500, 370.142857142857, "370.142857142857"},
        {1500, -65.2857142857143, "-65.2857142857143"},
        {1500, 123456789012, "123456789012"},
        {1000, 123456789012, "123456789012"},
        {600, 123456789012, "123456789012"},
        {1500, 1e-7, "1e-7"},
        {600, 1e-7, "1e-7"},
        {1500, 0.000123456789, "0.000123456789"},
        {1500, -0.000123456789, "-0.000123456789"},
        {1000, 1234567.891, "1234567.891"},
        {800, 9.99999, "9.99999"},
        {800, 2.50001, "2.50001"},
        {1500, 1e15, "1e15"},
        {3000, -1234567890.12345, "-1234567890.12345"},
    };
    std::string input;
    for (const auto& c : cases) input += std::to_string(c.width) + " " + c.text + "\n";
    const auto shown = vizaza_test::run_reference("office/office_fit_reference.py", input);
    ASSERT_EQ(shown.size(), cases.size()) << "Calc's PDF has another number of cells";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string& theirs = shown[i];
        const auto ours = tavrinel_calc::display::fit_general(
            cases[i].value, U'.', [&](std::string_view s) { return s.size() <= theirs.size(); });
        if (theirs.find_first_not_of('#') == std::string::npos)
            EXPECT_EQ(ours, std::nullopt) << cases[i].text << " at " << cases[i].width << ": Calc shows hashes";
        else
            EXPECT_EQ(ours, theirs) << cases[i].text << " at " << cases[i].width;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

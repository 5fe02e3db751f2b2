// Row heights and column widths set by number, saved and read by
// LibreOffice Calc, in one soffice.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

constexpr double MM100_PER_POINT = 2540.0 / 72;

// Calc keeps heights in twips after its own rounding: a quarter point and a
// little more off at 409 points.
constexpr double POINTS_TOLERANCE = 0.3;

TEST(OfficeSizes, HeightsWidthsAndHiddenLinesReadBackInCalc) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    struct Case {
        bool rows;
        std::uint32_t first, last;
        const char* typed;
        double size;  // 0: hidden
    } cases[] = {
        {true, 1, 2, "12,75", 12.75}, {true, 5, 5, "409", 409},  {true, 7, 7, "0", 0},
        {false, 1, 2, "20", 20},      {false, 4, 4, "255", 255}, {false, 6, 6, "0", 0},
    };
    App a = blank_app();
    ASSERT_FALSE(a.input_cell(0, 0, "x"));
    std::string input;
    for (const Case& c : cases) {
        if (c.rows)
            select(a, c.first, 0, c.last, 0);
        else
            select(a, 0, c.first, 0, c.last);
        ASSERT_FALSE(a.apply_size(c.rows, c.typed)) << c.typed;
        for (std::uint32_t i = c.first; i <= c.last; ++i)
            input += (c.rows ? "row " + std::to_string(i + 1) : "col " + std::to_string(i)) + "\n";
    }
    const std::filesystem::path file = scratch(".xlsx");
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    const auto lines = vizaza_test::run_reference("office/office_sizes_reference.py", file.string() + "\n" + input);
    std::filesystem::remove(file);
    ASSERT_EQ(lines.size(), 8u);
    // The saved width is the typed characters and 5 px of padding at 7 px a
    // character; Calc scales it by its own character width, the same for
    // every column of the file.
    std::vector<double> per_char;
    std::size_t at = 0;
    for (const Case& c : cases)
        for (std::uint32_t i = c.first; i <= c.last; ++i) {
            double size = 0;
            int visible = -1;
            std::sscanf(lines[at++].c_str(), "%lf %d", &size, &visible);
            EXPECT_EQ(visible, c.size > 0 ? 1 : 0) << c.typed << " line " << i;
            if (c.size == 0) continue;
            if (c.rows)
                EXPECT_NEAR(size / MM100_PER_POINT, c.size, POINTS_TOLERANCE) << c.typed;
            else
                per_char.push_back(size / (c.size + 5.0 / 7));
        }
    ASSERT_EQ(per_char.size(), 3u);
    for (const double p : per_char) {
        EXPECT_NEAR(p, per_char.front(), per_char.front() * 0.01) << "a width out of proportion";
        // A character of the default 11-point face is near 7 px, 185 of a millimetre.
        EXPECT_GT(p, 170);
        EXPECT_LT(p, 215);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

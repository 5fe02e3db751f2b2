// Totals the window writes (AutoSum and the quick-analysis totals), saved
// and recalculated by LibreOffice Calc: the values equal the window's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

// Every number and text the window shows, in the reference's form.
std::vector<std::string> numbers_shown(const App& a, std::size_t index) {
    // Only cells holding a double give a line; texts, booleans, errors and empty cells are passed
    // over. The test filters the reference's lines to kind "n" to match.
    std::vector<std::string> out;
    auto [rows, cols] = a.book.used_range(0);
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < cols; ++c) {
            const auto v = a.book.value(0, r, c);
            if (const double* x = std::get_if<double>(&v)) {
                char buf[64];
                // The lines are compared as strings, so rounding to twelve digits is what absorbs
                // differences in the last bits.
                std::snprintf(buf, sizeof buf, "%.12g", *x);
                out.push_back(std::to_string(index) + "\t0\t" + std::to_string(r) + "\t" + std::to_string(c) + "\tn\t" +
                              buf);
            }
        }
    return out;
}

TEST(Totals, WrittenFormulasRecalculateInTheOfficeSuiteToTheWindowsValues) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    const auto block = [](App& a, std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
        // Decimal commas, as the Russian workbook reads them.
        int n = 3;
        // Walks the block row by row with n rising by 7 and writes n quarters: 3, 10, 17 and 24
        // become "0,75", "2,50", "4,25" and "6,0". Quarters are exact in binary, so the inputs
        // themselves carry no rounding.
        for (std::uint32_t r = r1; r <= r2; ++r)
            for (std::uint32_t c = c1; c <= c2; ++c, n += 7)
                ASSERT_FALSE(a.input_cell(r, c, std::to_string(n / 4) + "," + std::to_string(n % 4 * 25)));
    };
    struct Case {
        const char* what;
        // Fills the workbook and writes the totals. An assertion failing inside ends only this
        // function, not the loop over the cases.
        std::function<void(App&)> make;
    } cases[] = {
        {"block with empty last row and column",
         [&](App& a) {
             block(a, 1, 1, 3, 2);
             // The numbers fill B2:C4 and the selection runs on to D5, which leaves its last row
             // and column empty for the totals.
             select(a, 1, 1, 4, 3);
             ASSERT_FALSE(a.total("СУММ"));
         }},
        {"totals below",
         [&](App& a) {
             block(a, 1, 1, 3, 3);
             // Here the selection is exactly the filled block, so it holds no empty cell for the
             // results.
             select(a, 1, 1, 3, 3);
             ASSERT_FALSE(a.total("СРЗНАЧ"));
         }},
        {"one row to the right",
         [&](App& a) {
             block(a, 1, 1, 1, 3);
             select(a, 1, 1, 1, 3);
             ASSERT_FALSE(a.total("СЧЁТ"));
         }},
        {"one cell, committed",
         [&](App& a) {
             block(a, 1, 1, 4, 1);
             // A single empty cell, B6, is selected under the numbers in B2:B5.
             select(a, 5, 1, 5, 1);
             ASSERT_FALSE(a.total("СУММ"));
             // With one cell selected the total is still an open edit; it must be committed, or
             // the saved file would lack the formula.
             ASSERT_TRUE(a.commit_edit(0, 0));
         }},
        {"share of the total",
         [&](App& a) {
             block(a, 0, 0, 2, 1);
             select(a, 0, 0, 2, 1);
             ASSERT_FALSE(a.run_quick(1, 3));
         }},
        {"running total",
         [&](App& a) {
             block(a, 0, 0, 1, 2);
             select(a, 0, 0, 1, 2);
             ASSERT_FALSE(a.run_quick(1, 4));
         }},
    };
    std::string list;
    std::vector<std::string> want;
    std::vector<fs::path> files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App a = blank_app();
        c.make(a);
        const fs::path file = scratch(".xlsx");
        ASSERT_TRUE(a.book.save_xlsx(file.string()));
        // Read before the push_back, while files.size() is still this workbook's index.
        auto rows = numbers_shown(a, files.size());
        want.insert(want.end(), rows.begin(), rows.end());
        files.push_back(file);
        list += file.string() + "\n";
    }
    std::vector<std::string> got;
    // Drops the text lines, which numbers_shown does not produce.
    for (auto& line : vizaza_test::run_reference("office/office_recalc_reference.py", list))
        if (line.find("\tn\t") != std::string::npos) got.push_back(line);
    // Sorted as strings, row 10 comes before row 2; that does no harm, as both sides are ordered
    // alike.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // Two empty lists would compare equal, so some number must have come back.
    ASSERT_FALSE(got.empty());
    for (const auto& f : files) fs::remove(f);
}

}  // namespace TAVRINEL_FILE_LOCAL

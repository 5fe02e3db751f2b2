// The demonstration table saved and recalculated by LibreOffice Calc holds
// the values the window computed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "oracle.h"
#include "tavrinel-vizaza/main/demo.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

// Fills the demonstration table, saves it, and compares the window's value of each number and text
// cell with what Calc holds after recalculating the file. Both sides become tab-separated lines of
// position, kind and value. Texts are written as the hex of their bytes, "A;" as "413b", so a tab
// or line break inside one cannot split a line.
std::string hex_text(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char ch : s) {
        out += digits[ch >> 4];
        out += digits[ch & 15];
    }
    return out;
}

TEST(OfficeDemo, RecalculatedValuesAreTheWindows) {
    App a = blank_app();
    ASSERT_TRUE(tavrinel_vizaza::demo::fill_demo(a));
    const fs::path file = scratch("-demo.xlsx");
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    std::vector<std::string> want;
    for (std::uint32_t r = 0; r < 12; ++r)
        for (std::uint32_t c = 0; c < 8; ++c) {
            const auto v = a.book.value(0, r, c);
            std::string kind, value;
            if (const double* x = std::get_if<double>(&v)) {
                char buf[64];
                // Twelve significant digits hide differences in the last bits of a double:
                // 0.30000000000000004 prints as 0.3.
                std::snprintf(buf, sizeof buf, "%.12g", *x);
                kind = "n";
                value = buf;
            } else if (std::holds_alternative<book::TextValue>(v)) {
                kind = "t";
                value = hex_text(a.book.text(0, r, c));
            } else {
                // Cells that are neither number nor text give no line.
                continue;
            }
            want.push_back("0\t0\t" + std::to_string(r) + "\t" + std::to_string(c) + "\t" + kind + "\t" + value);
        }
    auto got = vizaza_test::run_reference("office/office_recalc_reference.py", file.string() + "\n");
    fs::remove(file);
    // Sorted as strings, column 10 before column 2, so the order in which the script lists cells
    // does not matter.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    // 12 rows by 8 columns make 96 cells, of which exactly one must be skipped; without this count
    // two empty lists would compare equal.
    ASSERT_EQ(want.size(), 95u);
    EXPECT_EQ(got, want);
}

}  // namespace TAVRINEL_FILE_LOCAL

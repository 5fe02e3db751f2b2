// Sorts and replace-alls of the committed fixtures, saved, against a python
// model of their keys and rules and against LibreOffice Calc's own sort and
// recalculation of the same cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using app::SortLevel;

// Two hex digits a byte, so "к" becomes "d0ba". Tabs and line breaks in a text then cannot split
// the tab-separated job lines. The loop variable is unsigned because a negative char shifted right
// would index before the start of digits.
std::string hex_of(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char ch : s) {
        out += digits[ch >> 4];
        out += digits[ch & 15];
    }
    return out;
}

// Loads a fixture into a blank window. EXPECT is used because ASSERT works only in functions that
// return void. The view is reset after the book is swapped, since it was set up for the blank one.
App opened(const char* name) {
    App a = blank_app();
    auto book = book::Book::open(std::string(TAVRINEL_TEST_DATA) + "/" + name);
    EXPECT_TRUE(book) << book.error();
    a.book = std::move(*book);
    a.reset_view();
    return a;
}

// A line that does not start with "ok" and a tab becomes a failure with its own text. The count
// catches the other case, a script that stops early and reports fewer jobs than it was given.
void expect_ok(const std::vector<std::string>& lines, std::size_t jobs) {
    std::size_t ok = 0;
    for (const auto& line : lines) {
        if (line.rfind("ok\t", 0) == 0)
            ++ok;
        else
            ADD_FAILURE() << line;
    }
    EXPECT_EQ(ok, jobs);
}

TEST(OfficeSort, LevelsOverEveryKindOfValue) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    struct Case {
        const char* levels;  // column:a|d, as the reference reads them
        bool case_sensitive;
        bool office;  // LibreOffice orders these columns as the keys do
    } cases[] = {
        {"0:a", false, true},         {"0:d", false, true},         {"1:a", false, true},
        {"1:d,0:a", false, true},     {"2:a", false, true},         {"3:d", false, true},
        {"0:a,3:a,2:d", false, true}, {"2:a,1:d,0:d", false, true}, {"4:a", false, false},
        {"4:d", false, false},        {"5:a", false, false},        {"5:a", true, false},
        {"5:d,4:a,0:d", true, false}, {"3:a,0:d", true, false},
    };
    std::string list;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        App a = opened("sort.xlsx");
        std::vector<SortLevel> levels;
        // Takes one level at a time up to the comma: "1:d,0:a" gives key 1 descending, then key 0
        // ascending. The order of the levels is their priority in the sort.
        for (std::string_view rest = c.levels; !rest.empty();) {
            const auto comma = rest.find(',');
            const std::string_view one = rest.substr(0, comma);
            // The key is read from a single digit, so a level can name columns 0 to 9 only. The
            // direction is the last character, and anything but "a" means descending.
            levels.push_back({.key = static_cast<std::uint32_t>(one[0] - '0'), .ascending = one.back() == 'a'});
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        ASSERT_FALSE(a.sort_rows_ex({0, 0, 60, 6}, true, levels, c.case_sensitive)) << c.levels;
        const auto file = scratch(".xlsx");
        ASSERT_TRUE(a.book.save_xlsx(file.string()));
        files.push_back(file.string());
        // The script gets the same level text that was parsed above, so both sides sort by one
        // definition. The index ties an answer to its case.
        list += "sort\t" + std::to_string(i) + "\t" + file.string() + "\t" + c.levels + "\t" +
                (c.case_sensitive ? "1" : "0") + "\t" + (c.office ? "1" : "0") + "\n";
    }
    // One run checks all the saved files, so they are removed only after it.
    expect_ok(vizaza_test::run_reference("office/office_sort_reference.py", list), std::size(cases));
    for (const auto& f : files) fs::remove(f);
}

// What the window shows of the first sheet's cells, in the form of the
// recalculation reference.
std::vector<std::string> shown(const App& a) {
    std::vector<std::string> out;
    // The used range is a pair of counts, so the last row read is rows - 1.
    auto [rows, cols] = a.book.used_range(0);
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < cols; ++c) {
            const auto v = a.book.value(0, r, c);
            std::string kind, value;
            if (const double* x = std::get_if<double>(&v)) {
                char buf[64];
                // Twelve significant digits hide differences in the last bits of a double, which
                // two calculation engines may round differently.
                std::snprintf(buf, sizeof buf, "%.12g", *x);
                kind = "n", value = buf;
            } else if (std::holds_alternative<book::TextValue>(v)) {
                kind = "t", value = hex_of(a.book.text(0, r, c));
            } else {
                // Values that are neither a number nor a text are left out, so they take no part
                // in the comparison.
                continue;
            }
            out.push_back("0\t0\t" + std::to_string(r) + "\t" + std::to_string(c) + "\t" + kind + "\t" + value);
        }
    return out;
}

TEST(OfficeReplace, AllOverFiftyThousandCells) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    struct Case {
        const char* find;
        const char* replacement;
        app::FindFlags flags;
    } cases[] = {
        {"кот", "пёс", {}},
        {"Кот", "Лев", {.match_case = true}},
        {"кот", "мышь", {.in_formulas = true}},
    };
    std::string list;
    std::vector<std::string> files;
    std::vector<std::string> want;
    std::string recalc_list;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        App a = opened("replace.xlsx");
        auto n = a.replace_all(c.find, c.replacement, c.flags);
        ASSERT_TRUE(n) << n.error();
        EXPECT_GT(*n, 2000u) << c.find;  // past the find bar's count of one sheet
        // However many cells change, a replace-all has to be a single undo step.
        ASSERT_EQ(a.undo.size(), 1u);
        const auto file = scratch(".xlsx");
        ASSERT_TRUE(a.book.save_xlsx(file.string()));
        files.push_back(file.string());
        // The find and replacement texts go as hex, and the three flags follow in the order match
        // case, whole cell, in formulas.
        list += "replace\t" + std::to_string(i) + "\t" + file.string() + "\t" + hex_of(c.find) + "\t" +
                hex_of(c.replacement) + "\t" + (c.flags.match_case ? "1" : "0") + "\t" +
                (c.flags.whole_cell ? "1" : "0") + "\t" + (c.flags.in_formulas ? "1" : "0") + "\n";
        // Only the replacement inside formulas can change what they calculate, so this one case is
        // recalculated by Calc too. The window's values are taken here because the App ends with
        // this pass of the loop.
        if (c.flags.in_formulas) {
            want = shown(a);
            recalc_list = "recalc\t" + file.string() + "\n";
        }
    }
    expect_ok(vizaza_test::run_reference("office/office_sort_reference.py", list), std::size(cases));

    auto got = vizaza_test::run_reference("office/office_sort_reference.py", recalc_list);
    // set_difference needs both ranges sorted by the same order, and sorting also makes the order
    // in which the script prints cells irrelevant.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    std::vector<std::string> missing, extra;
    std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
    std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
    // Ten lines from each side are enough to see the pattern; a sheet of this size could otherwise
    // print thousands of failures.
    for (std::size_t k = 0; k < std::min<std::size_t>(missing.size(), 10); ++k)
        ADD_FAILURE() << "window only: " << missing[k];
    for (std::size_t k = 0; k < std::min<std::size_t>(extra.size(), 10); ++k)
        ADD_FAILURE() << "office only: " << extra[k];
    // If both lists were empty the differences would be empty too and the test would pass without
    // comparing anything.
    EXPECT_FALSE(got.empty());
    for (const auto& f : files) fs::remove(f);
}

}  // namespace TAVRINEL_FILE_LOCAL

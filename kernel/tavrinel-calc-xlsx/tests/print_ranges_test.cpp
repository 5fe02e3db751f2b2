// Print areas and titles between their defined-name texts and the ranges.
#include <gtest/gtest.h>

#include "tavrinel-calc-xlsx/sheet/print_ranges.h"

namespace print_ranges = tavrinel_calc_xlsx::print_ranges;
using print_ranges::PrintRanges;
using Pair = std::pair<std::uint32_t, std::uint32_t>;

// Ranges are zero-based and inclusive, in the order first row, first column, last row, last
// column, so $D$10:$B$2 has its corners sorted into {1, 1, 9, 3}. Titles hold at most one row pair
// and one column pair, in either order; the same pair twice is accepted, while a second, different
// one gives TITLES_TWICE.
TEST(PrintRanges, ParseTable) {
    struct Case {
        const char* what;
        std::optional<std::string_view> area, titles;
        std::expected<PrintRanges, std::string_view> want;
    } cases[] = {
        {"nothing", std::nullopt, std::nullopt, PrintRanges{}},
        {"rows then columns", std::nullopt, "$1:$2,$A:$B", PrintRanges{{}, Pair{0, 1}, Pair{0, 1}}},
        {"columns then rows", std::nullopt, "Sheet1!$A:$B,Sheet1!$1:$2", PrintRanges{{}, Pair{0, 1}, Pair{0, 1}}},
        {"the same rows twice", std::nullopt, "$1:$2,$1:$2", PrintRanges{{}, Pair{0, 1}, std::nullopt}},
        {"two row pairs", std::nullopt, "$1:$2,$3:$4", std::unexpected(print_ranges::msg::TITLES_TWICE)},
        {"a cell area as titles", std::nullopt, "$A$1:$B$2", std::unexpected(print_ranges::msg::TITLES_NOT_WHOLE)},
        {"rows given bottom first", std::nullopt, "$5:$3", PrintRanges{{}, Pair{2, 4}, std::nullopt}},
        {"corners bottom-right first", "$D$10:$B$2", std::nullopt, PrintRanges{{{1, 1, 9, 3}}, {}, {}}},
        {"two areas and a cell", "$A$1:$B$2,$D$4", std::nullopt, PrintRanges{{{0, 0, 1, 1}, {3, 3, 3, 3}}, {}, {}}},
        {"another sheet", "Other!$A$1", std::nullopt, std::unexpected(print_ranges::msg::NOT_LOCAL)},
        {"titles of another sheet", "$A$1", "Other!$1:$1", std::unexpected(print_ranges::msg::NOT_LOCAL)},
        {"no reference at all", "((", std::nullopt, std::unexpected(print_ranges::msg::INVALID)},
    };
    // The sheet name given here decides what is local: a reference without a sheet passes, one to
    // Other does not.
    for (const auto& c : cases) EXPECT_EQ(PrintRanges::parse(c.area, c.titles, "Sheet1"), c.want) << c.what;
}

// An empty string stands for no defined name. A single cell is still written as a range: {4, 27,
// 4, 27} becomes $AB$5:$AB$5, since Z is column 25 and AA is 26. Apostrophes in the sheet name are
// doubled inside its quotes.
TEST(PrintRanges, NamesTable) {
    struct Case {
        PrintRanges ranges;
        const char* sheet;
        const char* area;
        const char* titles;
    } cases[] = {
        {{}, "Sheet1", "", ""},
        {{{{0, 0, 9, 2}}, Pair{0, 0}, Pair{0, 0}}, "Sheet1", "'Sheet1'!$A$1:$C$10", "'Sheet1'!$1:$1,'Sheet1'!$A:$A"},
        {{{{4, 27, 4, 27}, {0, 0, 1, 1}}, std::nullopt, Pair{1, 3}},
         "O'Brien",
         "'O''Brien'!$AB$5:$AB$5,'O''Brien'!$A$1:$B$2",
         "'O''Brien'!$B:$D"},
        {{{}, Pair{2, 4}, std::nullopt}, "O'Brien", "", "'O''Brien'!$3:$5"},
    };
    for (const auto& c : cases) {
        auto [area, titles] = c.ranges.names(c.sheet);
        EXPECT_EQ(area, c.area);
        EXPECT_EQ(titles, c.titles);
        // An absent name is passed to parse as nullopt, so the empty strings are mapped back
        // first. The views point into area and titles, which live until the iteration ends.
        auto back =
            PrintRanges::parse(area.empty() ? std::nullopt : std::optional<std::string_view>(area),
                               titles.empty() ? std::nullopt : std::optional<std::string_view>(titles), c.sheet);
        EXPECT_EQ(back, c.ranges) << c.area << " " << c.titles;
    }
}

// An autofilter over many rows: thousands of distinct values, a filter
// hiding all rows but ten, its undo and redo, each within its bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/cells_support.h"
#include "tavrinel-vizaza/app/filters/filter_tree.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using Clock = std::chrono::steady_clock;

// Generous for ASan builds on a shared machine; a walk row by row through
// the workbook's visibility goes far past it.
constexpr auto BOUND = std::chrono::seconds(60);

// A tenth of the sheet: all 1,048,575 rows and 100,000 texts take about two
// minutes under the sanitizers (filling 7 s, each filter or undo 8 to 31 s),
// too long for a unit test beside others; every step is linear in the rows.
constexpr std::uint32_t LAST_ROW = 100'000;
constexpr std::uint32_t DISTINCT = 10'000;

std::size_t hidden_count(const App& a) {
    return book::hidden_lines(a.book, 0, true, 0, LAST_ROW).size();
}

// Rows 1.. under "Код" hold DISTINCT texts in turn, so each text stands
// about ten times; the filter is on.
App whole_column() {
    App a = blank_app();
    {
        auto batch = a.book.batch();
        EXPECT_TRUE(a.book.set_input(0, 0, 0, "Код"));
        for (std::uint32_t r = 1; r <= LAST_ROW; ++r)
            if (!a.book.set_input(0, r, 0, "к" + std::to_string(r % DISTINCT))) {
                ADD_FAILURE() << r;
                break;
            }
    }
    select(a, 1, 0, 1, 0);
    EXPECT_FALSE(a.toggle_filter());
    return a;
}

TEST(FilterHostile, AHundredThousandRowsUnderOneFilter) {
    const auto start = Clock::now();
    App a = whole_column();
    ASSERT_TRUE(a.filters[0]);
    EXPECT_EQ(a.filters[0]->range, (grid::Range{0, 0, LAST_ROW, 0}));
    const auto values = a.filter_values(0);
    ASSERT_EQ(values.size(), DISTINCT);
    // к1 stands at rows 1, 10001, ..., 90001: ten of them.
    const std::size_t shown = 10;
    const struct {
        const char* what;
        std::function<void(App&)> act;
        std::size_t hidden;
    } steps[] = {
        {"one text hidden", [](App& a) { ASSERT_FALSE(a.set_filter_value(0, "к1", false)); }, shown},
        {"only that text shown", [](App& a) { ASSERT_FALSE(a.set_filter_only(0, {"к1"})); }, LAST_ROW - shown},
        {"undone", [](App& a) { ASSERT_TRUE(a.undo_step()); }, shown},
        {"redone", [](App& a) { ASSERT_TRUE(a.redo_step()); }, LAST_ROW - shown},
        {"the filter turned off", [](App& a) { ASSERT_FALSE(a.toggle_filter()); }, 0},
        {"and back by undo", [](App& a) { ASSERT_TRUE(a.undo_step()); }, LAST_ROW - shown},
    };
    for (const auto& step : steps) {
        step.act(a);
        EXPECT_EQ(hidden_count(a), step.hidden) << step.what;
        EXPECT_EQ(a.row_axes[0].hidden.size(), step.hidden) << step.what;
    }
    EXPECT_LT(Clock::now() - start, BOUND);
}

// "dd.mm.yyyy" of a day counted from 1 January 2000.
std::string date_text(std::uint32_t days) {
    // Civil date from a day number (days since 1970-01-01).
    std::int64_t z = 10957 + static_cast<std::int64_t>(days) + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", static_cast<int>(d), static_cast<int>(m), static_cast<int>(y));
    return buf;
}

// A column of dates under its filter, sampled as the texts above are: the
// whole sheet's 1,048,575 dates are the bench's. 10,000 days from 1 January
// 2000 (to 18 May 2027) in turn, so each stands ten times; one year hidden
// through its tree row goes to the workbook as one year group, and undo
// shows every row again.
TEST(FilterHostile, AColumnOfDatesGroupedByYear) {
    constexpr std::uint32_t DAYS = 10'000;
    const auto start = Clock::now();
    App a = blank_app();
    {
        auto batch = a.book.batch();
        ASSERT_TRUE(a.book.set_input(0, 0, 0, "Дата"));
        for (std::uint32_t r = 1; r <= LAST_ROW; ++r) {
            ASSERT_TRUE(a.book.set_input(0, r, 0, date_text((r - 1) % DAYS))) << r;
            ASSERT_TRUE(a.book.set_format(0, r, 0, "dd.mm.yyyy")) << r;
        }
    }
    a.load_layout(0);
    select(a, 1, 0, 1, 0);
    ASSERT_FALSE(a.toggle_filter());
    const auto values = a.filter_values_cached(0);
    const auto dates = a.filter_value_dates(0);
    ASSERT_EQ(values->size(), DAYS);
    ASSERT_EQ(dates->size(), DAYS);
    namespace ft = tavrinel_vizaza::app::filter_tree;
    std::vector<std::uint32_t> years;
    std::vector<std::string> of_2001;
    for (const auto& row : ft::tree_rows(*values, *dates, "", {}))
        if (const auto* y = std::get_if<app::TreeRow::Year>(&row.row)) {
            years.push_back(y->year);
            if (y->year == 2001) of_2001 = y->texts;
        }
    // Nothing expanded: one row a year, in order.
    ASSERT_EQ(years.size(), 28u);
    EXPECT_EQ(years.front(), 2000u);
    EXPECT_EQ(years.back(), 2027u);
    ASSERT_EQ(of_2001.size(), 365u);

    ASSERT_FALSE(a.set_filter_many(0, of_2001, false));
    EXPECT_EQ(hidden_count(a), 3650u);
    EXPECT_EQ(a.row_axes[0].hidden.size(), 3650u);
    const auto groups = a.book.filter_dates(0, 0);
    EXPECT_EQ(groups.size(), 27u);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), 20010000u), 0);
    EXPECT_TRUE(std::all_of(groups.begin(), groups.end(), [](std::uint32_t g) { return g % 10000 == 0; }));
    EXPECT_FALSE(a.book.filter_row_visible(0, 367));  // 01.01.2001
    EXPECT_TRUE(a.book.filter_row_visible(0, 366));   // 31.12.2000

    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(hidden_count(a), 0u);
    EXPECT_TRUE(a.book.filter_dates(0, 0).empty());
    EXPECT_LT(Clock::now() - start, BOUND);
}

// Ten thousand condition rows, each OR'ed with the others, over ten
// thousand list rows: every list row against every condition row stays
// within the bound.
TEST(FilterHostile, TenThousandCriteriaRows) {
    constexpr std::uint32_t ROWS = 10'000;
    App a = blank_app();
    {
        auto batch = a.book.batch();
        ASSERT_TRUE(a.book.set_input(0, 0, 0, "Число"));
        ASSERT_TRUE(a.book.set_input(0, 0, 2, "Число"));
        for (std::uint32_t r = 1; r <= ROWS; ++r) {
            ASSERT_TRUE(a.book.set_input(0, r, 0, std::to_string(r - 1)));
            // Even numbers from 0 to twice the list's length: half the list.
            ASSERT_TRUE(a.book.set_input(0, r, 2, std::to_string(2 * (r - 1))));
        }
    }
    const auto start = Clock::now();
    const auto rows = a.adv_matches({0, 0, ROWS, 0}, grid::Range{0, 2, ROWS, 2}, false);
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), ROWS / 2);
    EXPECT_EQ(rows->front(), 1u);
    EXPECT_EQ(rows->back(), ROWS - 1);
    EXPECT_LT(Clock::now() - start, BOUND);
}

// A file's date group of month 13 reads as its whole year; beside it a
// group on column 20,000, past the sheet, which holds nothing there, so the
// workbook's verdict hides every row. Both open and load without a fault.
TEST(FilterHostile, MonthThirteenAndAColumnPastTheSheetFromAFile) {
    if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl";
    const struct {
        const char* what;
        const char* arg;
        std::vector<bool> visible;  // rows 1 to 4
    } cases[] = {
        {"month 13 alone", "", {true, false, true, false}},
        {"beside column 20,000", "far", {false, false, false, false}},
    };
    for (const auto& c : cases) {
        const fs::path file = scratch(".xlsx");
        ASSERT_EQ(
            command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                           "/ui/tavrinel-vizaza/tests/app/filters/make_odd_filter.py '" + file.string() + "' " + c.arg),
            "ok\n")
            << c.what;
        App a = blank_app();
        auto opened = book::Book::open(file.string());
        ASSERT_TRUE(opened) << opened.error();
        a.book = std::move(*opened);
        a.reset_view();
        ASSERT_TRUE(a.filters[0]) << c.what;
        EXPECT_EQ(a.filters[0]->range, (grid::Range{0, 0, 4, 2})) << c.what;
        for (const std::uint32_t col : {0u, 1u}) EXPECT_FALSE(a.filters[0]->filtered(col)) << c.what << " " << col;
        for (std::uint32_t row = 1; row <= 4; ++row)
            EXPECT_EQ(a.book.filter_row_visible(0, row), c.visible[row - 1]) << c.what << " " << row;
        EXPECT_EQ(a.filter_value_dates(2)->size(), 4u) << c.what;
    }
}

// A top-ten count the dialog never hands on (1e309 reads as infinity) is
// refused by the workbook with its own text; the column stays unfiltered.
TEST(FilterHostile, ATopTenCountPastTheDoublesIsRefused) {
    namespace bf = book::filter;
    const struct {
        const char* what;
        bf::Top10 cond;
    } cases[] = {
        {"1e309 items", {.value = std::strtod("1e309", nullptr)}},
        {"1e309 percent", {.percent = true, .value = std::strtod("1e309", nullptr)}},
        {"-1e309 items", {.top = false, .value = -std::strtod("1e309", nullptr)}},
        {"not a number", {.value = std::nan("")}},
        {"the largest double", {.value = 1.7976931348623157e308}},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        put(a, 0, 0, {{"Число"}, {"1"}, {"2"}, {"3"}});
        ASSERT_TRUE(a.book.set_autofilter(0, grid::Range{0, 0, 3, 0}));
        const auto refused = a.book.set_filter_cond(0, 0, c.cond);
        ASSERT_FALSE(refused) << c.what;
        EXPECT_EQ(refused.error(), "N: 1–500 элементов или 1–100 % / 1–500 items or 1–100 %") << c.what;
        EXPECT_FALSE(a.book.filter_cond(0, 0)) << c.what;
        a.reload_filter(0);
        ASSERT_FALSE(a.apply_filter(0)) << c.what;
        EXPECT_TRUE(a.row_axes[0].hidden.empty()) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

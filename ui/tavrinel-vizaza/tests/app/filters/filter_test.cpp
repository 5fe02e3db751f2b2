// The window's autofilter read from the workbook, applied to the rows,
// counted, described, and the range a new filter takes.
#include <gtest/gtest.h>

#include "app/cells_support.h"
#include "tavrinel-vizaza/app/filters/filter.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using app::AutoFilter;
using Texts = std::map<std::uint32_t, std::set<std::string>>;
namespace bf = book::filter;

// Город, Число and Дата over rows 1..5; the filter covers A1:C6.
App city_app() {
    App a = blank_app();
    put(a, 0, 0,
        {{"Город", "Число", "Дата"},
         {"Омск", "5", "15.03.2024"},
         {"Тула", "5", "02.04.2024"},
         {"омск", "7", "10.01.2023"},
         {"Омск", "", "Нет"},
         {"", "9", "15.03.2024"}});
    // The filter goes into the workbook only; a.filters stays unset until a test fills it. EXPECT
    // is used because a fatal assertion can't stand in a function that returns a value.
    EXPECT_TRUE(a.book.set_autofilter(0, grid::Range{0, 0, 5, 2}));
    return a;
}

TEST(LoadBookFilter, Columns) {
    struct Case {
        const char* what;
        std::function<void(App&)> set;
        // Column to the texts it hides: a filter is held as what it leaves out, so picking Омск
        // gives "", Тула and омск.
        Texts hidden;
        // Columns with nothing selected; where the range has data rows, their texts are listed in
        // hidden_texts too.
        std::set<std::uint32_t> none;
        std::size_t conds = 0;
    } cases[] = {
        {"no column filtered", [](App&) {}, {}, {}},
        {"values keep the others' texts, case apart",
         [](App& a) { ASSERT_TRUE(a.book.set_filter_values(0, 0, std::vector<std::string>{"Омск"})); },
         {{0, {"", "Тула", "омск"}}}},
        {"values covering every row give no entry",
         [](App& a) {
             // These are all four texts of Число, the blank of row 4 included. With nothing left
             // to hide the column gets no key, not an empty set.
             ASSERT_TRUE(a.book.set_filter_values(0, 1, std::vector<std::string>{"5", "7", "9", ""}));
         },
         {}},
        {"nothing selected hides every text, the empty one too",
         [](App& a) { ASSERT_TRUE(a.book.set_filter_none_selected(0, 1)); },
         {{1, {"", "5", "7", "9"}}},
         {1}},
        {"a date group of a month shows its dates",
         [](App& a) {
             // Year * 10000 + month * 100 + day, day 0 standing for the whole month. Rows 1 and 5
             // fall inside; the other dates and the text Нет are hidden.
             const std::uint32_t march[] = {20240300};
             ASSERT_TRUE(a.book.set_filter_dates(0, 2, march));
         },
         {{2, {"02.04.2024", "10.01.2023", "Нет"}}}},
        {"a condition and nothing else",
         [](App& a) { ASSERT_TRUE(a.book.set_filter_cond(0, 1, bf::Custom{.op1 = 2, .text1 = "5"})); },
         {},
         {},
         1},
    };
    for (const Case& c : cases) {
        App a = city_app();
        c.set(a);
        const auto f = app::filter::load_book_filter(a.book, 0);
        ASSERT_TRUE(f) << c.what;
        EXPECT_EQ(f->range, (grid::Range{0, 0, 5, 2})) << c.what;
        EXPECT_EQ(f->hidden_texts, c.hidden) << c.what;
        EXPECT_EQ(f->none_selected, c.none) << c.what;
        EXPECT_EQ(f->conds.size(), c.conds) << c.what;
    }
}

TEST(LoadBookFilter, NoneWithoutAFilterAndHeaderOnly) {
    App a = city_app();
    ASSERT_TRUE(a.book.set_autofilter(0, std::nullopt));
    EXPECT_FALSE(app::filter::load_book_filter(a.book, 0));
    // Row 0 is the header, so there are no rows to take texts from, and none_selected alone tells
    // that the column is filtered.
    ASSERT_TRUE(a.book.set_autofilter(0, grid::Range{0, 0, 0, 2}));
    ASSERT_TRUE(a.book.set_filter_none_selected(0, 0));
    const auto f = app::filter::load_book_filter(a.book, 0);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->hidden_texts.empty());
    EXPECT_EQ(f->none_selected, (std::set<std::uint32_t>{0}));
}

TEST(DateGroup, Codes) {
    struct Case {
        // A zero part matches anything: 20240000 takes 9 July 2024, 20240300 takes 31 March but
        // not 1 April.
        std::uint32_t group;
        std::int32_t y, m, d;
        bool in;
    } cases[] = {
        {20240000, 2024, 7, 9, true},  {20240000, 2023, 7, 9, false}, {20240300, 2024, 3, 31, true},
        {20240300, 2024, 4, 1, false}, {20240315, 2024, 3, 15, true}, {20240315, 2024, 3, 16, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::filter::in_date_group(c.group, c.y, c.m, c.d), c.in) << c.group << " " << c.m << " " << c.d;
}

TEST(ApplyFilter, HiddenTextsOverTheWorkbookAndRowsHiddenByHand) {
    App a = city_app();
    // The workbook shows every row; the window's list still hides Тула.
    a.filters[0] = AutoFilter{.range = {0, 0, 5, 2}, .hidden_texts = {{0, {"Тула"}}}};
    // Row 4 holds Омск, which the list lets through, so applying the filter shows it again: inside
    // the range, hiding by hand doesn't outlast the filter.
    ASSERT_TRUE(a.book.set_hidden(0, true, 4, 4, true));  // by hand, passes
    ASSERT_TRUE(a.book.set_hidden(0, true, 0, 0, true));  // the header is never touched
    ASSERT_FALSE(a.apply_filter(0));
    EXPECT_EQ(a.row_axes[0].hidden, (std::set<std::uint32_t>{0, 2}));
    // The workbook's own list hides rows the window's texts let through.
    ASSERT_TRUE(a.book.set_filter_values(0, 1, std::vector<std::string>{"5"}));
    // A row has to pass both filters. The workbook wants 5 and hides rows 3, 4 and 5; the window's
    // list adds row 2 for Тула.
    ASSERT_FALSE(a.apply_filter(0));
    EXPECT_EQ(a.row_axes[0].hidden, (std::set<std::uint32_t>{0, 2, 3, 4, 5}));
}

TEST(ApplyFilter, HeaderOnlyChangesNothing) {
    App a = city_app();
    ASSERT_TRUE(a.book.set_hidden(0, true, 2, 2, true));
    // The range has no data row for none_selected to hide, and row 2 lies outside it, so its
    // hiding by hand stays. The counts are zero of zero, not absent, as column 0 is filtered.
    a.filters[0] = AutoFilter{.range = {0, 0, 0, 2}, .none_selected = {0}};
    ASSERT_FALSE(a.apply_filter(0));
    EXPECT_EQ(a.row_axes[0].hidden, (std::set<std::uint32_t>{2}));
    EXPECT_EQ(a.filter_counts(), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
}

TEST(FilterCounts, OnlyWithAFilteredColumn) {
    struct Case {
        const char* what;
        std::optional<AutoFilter> filter;
        // Shown rows, then all rows under the header. With the header at row 0, hidden rows 1 and
        // 4 leave 3 of 5; with it at row 1, only row 4 is taken off, 3 of 4.
        std::optional<std::pair<std::uint64_t, std::uint64_t>> counts;
    } cases[] = {
        {"no filter", std::nullopt, std::nullopt},
        {"a range, no column filtered", AutoFilter{.range = {0, 0, 5, 2}}, std::nullopt},
        {"texts", AutoFilter{.range = {0, 0, 5, 2}, .hidden_texts = {{0, {"Омск"}}}}, std::pair{3ull, 5ull}},
        {"a condition, rows outside not counted", AutoFilter{.range = {1, 0, 5, 2}, .conds = {{1, bf::Top10{}}}},
         std::pair{3ull, 4ull}},
    };
    for (const Case& c : cases) {
        App a = city_app();
        for (std::uint32_t r : {1u, 4u, 7u}) ASSERT_TRUE(a.book.set_hidden(0, true, r, r, true));
        // The rows were hidden in the workbook directly, so the layout is loaded before the window
        // counts them.
        a.load_layout(0);
        a.filters[0] = c.filter;
        EXPECT_EQ(a.filter_counts(), c.counts) << c.what;
    }
}

TEST(DescribeCond, Words) {
    struct Case {
        // Unknown codes still get words: op 12 gives "?" and kind 40 "вид 40". Month kinds count
        // from 22, so 26 is the fifth, май.
        book::FilterCond cond;
        std::string words;
    } cases[] = {
        {bf::Custom{.op1 = 0, .text1 = "5"}, "равно 5"},
        {bf::Custom{.op1 = 2, .text1 = "1", .op2 = 4, .text2 = "9", .match_all = true}, "больше 1 и меньше 9"},
        {bf::Custom{.op1 = 10, .text1 = "а", .op2 = 11, .text2 = "б", .match_all = false},
         "содержит а или не содержит б"},
        {bf::Custom{.op1 = 12, .text1 = "x"}, "? x"},
        {bf::Top10{.top = true, .percent = false, .value = 10}, "первые 10"},
        {bf::Top10{.top = false, .percent = true, .value = 5}, "последние 5 %"},
        {bf::Top10{.top = true, .percent = false, .value = 2.5}, "первые 2,5"},
        {bf::Dynamic{0}, "сегодня"},
        {bf::Dynamic{17}, "ниже среднего"},
        {bf::Dynamic{18}, "квартал 1"},
        {bf::Dynamic{19}, "квартал 2"},
        {bf::Dynamic{22}, "январь"},
        {bf::Dynamic{26}, "май"},
        {bf::Dynamic{33}, "декабрь"},
        {bf::Dynamic{40}, "вид 40"},
        {bf::Color{.dxf = 0xFF0000, .cell_color = true}, "заливка #ff0000"},
        {bf::Color{.dxf = std::nullopt, .cell_color = false}, "шрифт авто"},
        {bf::Color{.dxf = std::nullopt, .cell_color = true}, "заливка без заливки"},
        {bf::Color{.dxf = 0x00000A, .cell_color = false}, "шрифт #00000a"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::filter::describe_cond(c.cond), c.words) << c.words;
}

TEST(ColorLabel, Forms) {
    // The flag picks the word for a missing colour, true for the font and false for the fill, the
    // reverse of cell_color above. Digits are upper case here, lower case in describe_cond.
    EXPECT_EQ(app::filter::color_label(0x0A0B0C, false), "#0A0B0C");
    EXPECT_EQ(app::filter::color_label(std::nullopt, true), "Авто");
    EXPECT_EQ(app::filter::color_label(std::nullopt, false), "Без заливки");
}

TEST(FilterRegion, Choices) {
    const std::string select(app::SELECT_TABLE_TEXT), needs(app::FILTER_NEEDS_DATA_TEXT);
    struct Case {
        const char* what;
        app::Cell anchor, cursor;
        bool filtered;
        std::expected<grid::Range, std::string> region;
    } cases[] = {
        {"one cell in the table", {2, 1}, {2, 1}, false, grid::Range{0, 0, 5, 2}},
        {"one cell without a block", {20, 9}, {20, 9}, false, std::unexpected(select)},
        {"a single row", {0, 0}, {0, 2}, false, std::unexpected(needs)},
        {"cut to the used range", {0, 0}, {99, 30}, false, grid::Range{0, 0, 5, 2}},
        {"starting beyond the used range", {6, 0}, {9, 2}, false, std::unexpected(select)},
        {"starting right of it", {0, 3}, {9, 5}, false, std::unexpected(select)},
        {"cut to one row", {5, 0}, {9, 2}, false, std::unexpected(needs)},
        {"the sheet's filter wins", {20, 9}, {20, 9}, true, grid::Range{1, 0, 4, 1}},
    };
    for (const Case& c : cases) {
        App a = city_app();
        // Only here is the window's own filter set; the other cases go by the selection although
        // the workbook has a filter on A1:C6.
        if (c.filtered) a.filters[0] = AutoFilter{.range = {1, 0, 4, 1}};
        a.anchor = c.anchor;
        // Equal cells mean one cell, grown to the table around it. A larger selection is cut to
        // the used range instead: rows 5..9 become row 5 alone, too few for a header and data.
        a.cursor = c.cursor;
        EXPECT_EQ(a.filter_region(), c.region) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

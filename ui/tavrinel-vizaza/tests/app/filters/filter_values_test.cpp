// A filter column's distinct texts with counts, its date texts and colours;
// and the drop-down's rows built from them, searched and folded into date
// groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/cells_support.h"
#include "tavrinel-vizaza/app/filters/filter_tree.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using app::FilterDate;
using app::FilterDates;
using app::FilterValues;
using app::TreeRow;
namespace ft = app::filter_tree;

// Column A from row 1 down under a header, the filter over A1:A<n>.
App column_app(const std::vector<std::string>& cells) {
    App a = blank_app();
    // The header's edit names no row or column and lands in A1 by default; cells[r] then goes to
    // row r + 1.
    std::vector<app::Edit> edits{app::Edit{.input = "Столбец"}};
    // An empty string makes no edit, so its cell stays truly blank, unlike the formula ="" that
    // shows an empty text. The range below still covers it, and it is counted.
    for (std::size_t r = 0; r < cells.size(); ++r)
        if (!cells[r].empty()) edits.push_back(app::Edit{.input = cells[r], .row = static_cast<std::uint32_t>(r + 1)});
    EXPECT_FALSE(a.apply(std::move(edits)));
    // With the header in row 0, n cells end at row n, so the size itself is the last row.
    EXPECT_TRUE(a.book.set_autofilter(0, grid::Range{0, 0, static_cast<std::uint32_t>(cells.size()), 0}));
    // set_autofilter changes the workbook alone; the window's copy in a.filters, which the value
    // and colour lists go by, is read here.
    a.reload_filter(0);
    return a;
}

TEST(FilterValues, OrderKindsAndCounts) {
    struct Case {
        const char* what;
        std::vector<std::string> cells;
        // Entries are keyed by shown text, and the uppermost cell with that text decides the
        // place. With the number 5 above the text 5 the entry sorts as a number, 2 then 5; with
        // the text above it follows 10. A blank goes last, but an empty formula text on top sorts
        // as a text, before b.
        FilterValues want;
    } cases[] = {
        {"a number and a text showing 5 are one entry, a number's place",
         {"5", "=\"5\"", "Омск", "", "омск", "=\"\"", "2", "Омск"},
         {{"2", 1}, {"5", 2}, {"Омск", 2}, {"омск", 1}, {"", 2}}},
        {"the text 5 first: a text's place after the numbers", {"=\"5\"", "5", "10"}, {{"10", 1}, {"5", 2}}},
        {"an empty formula text first makes the empty entry a text",
         {"=\"\"", "b", "", "1"},
         {{"1", 1}, {"", 2}, {"b", 1}}},
        {"numbers in value order, negatives first",
         {"10", "-3", "2,5", "0"},
         {{"-3", 1}, {"0", 1}, {"2,5", 1}, {"10", 1}}},
        {"dates among numbers by date",
         {"15.03.2024", "1", "10.01.2023", "15.03.2024"},
         {{"1", 1}, {"10.01.2023", 1}, {"15.03.2024", 2}}},
        {"texts ignoring case, a prefix first", {"бв", "Б", "а", "б"}, {{"а", 1}, {"Б", 1}, {"б", 1}, {"бв", 1}}},
        {"logical and error values are texts", {"ИСТИНА", "=1/0", "3"}, {{"3", 1}, {"#ДЕЛ/0!", 1}, {"ИСТИНА", 1}}},
    };
    for (const Case& c : cases) {
        App a = column_app(c.cells);
        EXPECT_EQ(a.filter_values(0), c.want) << c.what;
    }
}

TEST(FilterValues, HeaderOnlyAndNoFilterGiveNothing) {
    App a = column_app({"1", "2"});
    ASSERT_TRUE(a.book.set_autofilter(0, grid::Range{0, 0, 0, 0}));
    a.reload_filter(0);
    EXPECT_TRUE(a.filter_values(0).empty());
    // The pointer is dereferenced without a check: even with no rows, or no filter at all, an
    // empty list is expected behind it, not null.
    EXPECT_TRUE(a.filter_value_dates(0)->empty());
    EXPECT_TRUE(a.filter_colors(0, false).empty());
    // Only the window's filter is dropped while the workbook keeps its own, so the lists must go
    // by a.filters.
    a.filters[0].reset();
    EXPECT_TRUE(a.filter_values(0).empty());
    EXPECT_TRUE(a.filter_value_dates(0)->empty());
    EXPECT_TRUE(a.filter_colors(0, true).empty());
}

TEST(FilterValues, DatesOfTheUpperRow) {
    App a = column_app({"15.03.2024", "7", "10.01.2023"});
    // Two dates shown alike are one entry; the upper row's date stands.
    ASSERT_FALSE(a.apply({app::Edit{.input = "05.03.2022", .format = "mm.yyyy", .row = 4},
                          app::Edit{.input = "20.03.2022", .format = "mm.yyyy", .row = 5}}));
    ASSERT_TRUE(a.book.set_autofilter(0, grid::Range{0, 0, 5, 0}));
    a.reload_filter(0);
    const FilterValues values = a.filter_values(0);
    const auto shown = std::ranges::find(values, std::string("03.2022"), &app::FilterValue::text);
    ASSERT_NE(shown, values.end());
    EXPECT_EQ(shown->count, 2u);
    // 03.2022 keeps 5 March from row 4, not 20 March from row 5. The plain number 7 has no entry.
    EXPECT_EQ(*a.filter_value_dates(0),
              (FilterDates{{"03.2022", {2022, 3, 5}}, {"10.01.2023", {2023, 1, 10}}, {"15.03.2024", {2024, 3, 15}}}));
}

TEST(FilterValues, HiddenRowsCount) {
    App a = column_app({"Омск", "Тула", "Омск"});
    // All three data rows are hidden, yet the counts stay whole, so a text can still be picked
    // after its rows were filtered out. The colour lists below do skip hidden rows.
    ASSERT_TRUE(a.book.set_hidden(0, true, 1, 3, true));
    EXPECT_EQ(a.filter_values(0), (FilterValues{{"Омск", 2}, {"Тула", 1}}));
}

TEST(FilterValues, CacheFollowsItsKey) {
    App a = column_app({"Омск", "Тула"});
    ASSERT_TRUE(a.book.set_autofilter(0, grid::Range{0, 0, 2, 1}));
    a.reload_filter(0);
    ASSERT_FALSE(a.apply({app::Edit{.input = "x", .row = 1, .col = 1}}));
    const auto first = a.filter_values_cached(0);
    // This compares pointers, not contents: a second call with nothing changed must hand back the
    // very same list.
    EXPECT_EQ(a.filter_values_cached(0), first) << "the same list while nothing moved";
    struct Case {
        const char* what;
        std::function<void(App&)> change;
        std::uint32_t column;
        FilterValues want;
    } cases[] = {
        {"an edit moves the revision",
         [](App& b) { ASSERT_FALSE(b.apply({app::Edit{.input = "Орёл", .row = 2}})); },
         0,
         {{"Омск", 1}, {"Орёл", 1}}},
        {"another column", [](App&) {}, 1, {{"x", 1}, {"", 1}}},
        {"the range grown", [](App& b) { b.filters[0]->range.last_row = 3; }, 1, {{"x", 1}, {"", 2}}},
    };
    // The changes pile up on one app. Column B has x in row 1 and a blank in row 2, so its empty
    // entry counts 1; growing the range to row 3 brings in another blank and makes it 2.
    for (const Case& c : cases) {
        c.change(a);
        EXPECT_EQ(*a.filter_values_cached(c.column), c.want) << c.what;
    }
    // A list handed out earlier stays as it was.
    EXPECT_EQ(*first, (FilterValues{{"Омск", 1}, {"Тула", 1}}));
}

TEST(FilterColors, CountsAndOrder) {
    struct Case {
        const char* what;
        std::function<void(App&)> filter;
        bool font;
        // Rows 5 and 6 are hidden. Skipping them leaves green on rows 2 and 3, and no fill on 7
        // and 8; counting them makes both 3. The text z is in no cell, so having a list of hidden
        // texts is enough to make the column filtered, whether or not it hides a row.
        std::vector<app::FilterColor> want;
    } cases[] = {
        {"fills by count, ties by colour, hidden rows skipped, no fill last",
         [](App&) {},
         false,
         {{0x00FF00, 2}, {0x0000FF, 1}, {0xFF0000, 1}, {std::nullopt, 2}}},
        {"the column's own filter counts hidden rows",
         [](App& a) { a.filters[0]->hidden_texts[0] = {"z"}; },
         false,
         {{0x00FF00, 3}, {0x0000FF, 1}, {0xFF0000, 1}, {std::nullopt, 3}}},
        {"nothing selected alone is no filter of its own",
         [](App& a) { a.filters[0]->none_selected.insert(0); },
         false,
         {{0x00FF00, 2}, {0x0000FF, 1}, {0xFF0000, 1}, {std::nullopt, 2}}},
        {"fonts: one colour, the automatic one last", [](App&) {}, true, {{0x112233, 1}, {std::nullopt, 5}}},
    };
    for (const Case& c : cases) {
        App a = column_app({"a", "b", "c", "d", "e", "f", "g", "h"});
        const auto fill = [&](std::uint32_t row, std::uint32_t rgb) {
            book::CellStyle s;
            s.fill = rgb;
            ASSERT_TRUE(a.book.set_style(0, row, 0, row, 0, s));
        };
        fill(1, 0xFF0000);
        fill(2, 0x00FF00);
        fill(3, 0x00FF00);
        fill(4, 0x0000FF);
        fill(5, 0x00FF00);
        book::CellStyle font_colour;
        // Row 7 gets a font colour and no fill, so it counts under that colour in the font list
        // and under no fill in the other.
        font_colour.color = 0x112233;
        ASSERT_TRUE(a.book.set_style(0, 7, 0, 7, 0, font_colour));
        ASSERT_TRUE(a.book.set_hidden(0, true, 5, 6, true));
        c.filter(a);
        EXPECT_EQ(a.filter_colors(0, c.font), c.want) << c.what;
    }
}

// The lists are read once for the values they sit beside, and again when
// the rows they count or the filter deciding which rows count move.
TEST(FilterColors, KeptUntilTheRowsOrTheFilterMove) {
    App a = column_app({"a", "b", "c", "d"});
    for (const auto& [row, rgb] : {std::pair{1u, 0xFF0000u}, {2u, 0x00FF00u}, {3u, 0x00FF00u}}) {
        book::CellStyle s;
        s.fill = rgb;
        ASSERT_TRUE(a.book.set_style(0, row, 0, row, 0, s));
    }
    using Colors = std::vector<app::FilterColor>;
    // The steps run in order on one app, each starting from the state the one before left behind.
    const struct {
        const char* what;
        std::function<void(App&)> change;
        Colors want;
        std::size_t counted;  // rows in the font list: all automatic
        // Hiding a row starts a new cache, so its count is 1 again. Setting and clearing
        // hidden_texts keeps the cache and only has the colours read again, which takes the count
        // to 2 and then 3.
        std::uint64_t reads;  // of the values' cache as it stands after
    } steps[] = {
        {"first asked", [](App&) {}, {{0x00FF00, 2}, {0xFF0000, 1}, {std::nullopt, 1}}, 4, 1},
        {"asked again", [](App&) {}, {{0x00FF00, 2}, {0xFF0000, 1}, {std::nullopt, 1}}, 4, 1},
        {"a row hidden by hand",
         [](App& a) {
             // Row 2 is one of the two green ones. It is hidden through the window's own command,
             // which works on the selection, not straight in the workbook.
             select(a, 2, 0, 2, 0);
             ASSERT_FALSE(a.hide_lines(true, true));
         },
         {{0x00FF00, 1}, {0xFF0000, 1}, {std::nullopt, 1}},
         3,
         1},
        {"the column filtering itself counts that row",
         [](App& a) { a.filters[0]->hidden_texts[0] = {"d"}; },
         {{0x00FF00, 2}, {0xFF0000, 1}, {std::nullopt, 1}},
         4,
         2},
        {"the filter taken back",
         [](App& a) { a.filters[0]->hidden_texts.clear(); },
         {{0x00FF00, 1}, {0xFF0000, 1}, {std::nullopt, 1}},
         3,
         3},
    };
    for (const auto& step : steps) {
        step.change(a);
        EXPECT_EQ(a.filter_colors(0, false), step.want) << step.what;
        // The font list comes from the same read as the fills: both are asked for in a step, yet
        // the first step ends with one read.
        EXPECT_EQ(a.filter_colors(0, true), (Colors{{std::nullopt, step.counted}})) << step.what;
        // The cache has to exist here although no values were asked for: asking for colours alone
        // fills it.
        ASSERT_TRUE(a.values_cache) << step.what;
        EXPECT_EQ(a.values_cache->color_reads, step.reads) << step.what;
    }
}

TEST(FilterColors, NoFillAtAllIsOneEntry) {
    App a = column_app({"a", "b", "c"});
    EXPECT_EQ(a.filter_colors(0, false), (std::vector<app::FilterColor>{{std::nullopt, 3}}));
}

// Dates of 2023 and 2024 beside two plain values and the empty text.
struct TreeData {
    // 15.03 and 15.03.2024 are two texts of one day, which tells a day from its texts. Март is a
    // plain value that looks like a month name but has no date.
    FilterValues values{{"1", 2},          {"10.01.2023", 1}, {"15.03.2024", 1}, {"15.03", 1}, {"02.04.2024", 1},
                        {"20.04.2024", 1}, {"31.05.2024", 1}, {"Март", 1},       {"", 3}};
    FilterDates dates{{"10.01.2023", {2023, 1, 10}}, {"15.03.2024", {2024, 3, 15}}, {"15.03", {2024, 3, 15}},
                      {"02.04.2024", {2024, 4, 2}},  {"20.04.2024", {2024, 4, 20}}, {"31.05.2024", {2024, 5, 31}}};
};

// The rows in a short form: Y2024+ (expanded), M2024.3-, D15:15.03, V:Март.
std::vector<std::string> shapes(const std::vector<TreeRow>& rows) {
    std::vector<std::string> out;
    for (const TreeRow& r : rows) {
        if (const auto* y = std::get_if<TreeRow::Year>(&r.row))
            out.push_back("Y" + std::to_string(y->year) + (y->expanded ? "+" : "-"));
        else if (const auto* m = std::get_if<TreeRow::Month>(&r.row))
            out.push_back("M" + std::to_string(m->year) + "." + std::to_string(m->month) + (m->expanded ? "+" : "-"));
        else if (const auto* d = std::get_if<TreeRow::Day>(&r.row))
            out.push_back("D" + std::to_string(d->day) + ":" + d->text);
        else
            out.push_back("V:" + std::get<TreeRow::Value>(r.row).text);
    }
    return out;
}

TEST(FilterTree, RowsBySearchAndExpansion) {
    using V = std::vector<std::string>;
    struct Case {
        const char* search;
        // Open groups as year * 100 + month, month 0 for the year itself. 202301 has no effect
        // while 202300 is missing: a month shows only under an open year.
        std::set<std::uint32_t> expanded;
        // Date groups come first, then the plain values in their given order. A search opens the
        // years it finds by itself; the month opens too for ма or март, but not for the single
        // letter м or for digits such as 15. Searching 1 drops April, as neither 02.04.2024 nor
        // 20.04.2024 has that digit.
        V want;
    } cases[] = {
        {"", {}, {"Y2023-", "Y2024-", "V:1", "V:Март", "V:"}},
        {"", {202400}, {"Y2023-", "Y2024+", "M2024.3-", "M2024.4-", "M2024.5-", "V:1", "V:Март", "V:"}},
        {"",
         {202400, 202403, 202301},
         {"Y2023-", "Y2024+", "M2024.3+", "D15:15.03", "D15:15.03.2024", "M2024.4-", "M2024.5-", "V:1", "V:Март",
          "V:"}},
        {" \t ", {}, {"Y2023-", "Y2024-", "V:1", "V:Март", "V:"}},
        {"2024", {}, {"Y2024+", "M2024.3-", "M2024.4-", "M2024.5-"}},
        {"15", {}, {"Y2024+", "M2024.3-"}},
        {"ма", {}, {"Y2024+", "M2024.3+", "D15:15.03", "D15:15.03.2024", "M2024.5+", "D31:31.05.2024", "V:Март"}},
        {"1", {}, {"Y2023+", "M2023.1-", "Y2024+", "M2024.3-", "M2024.5-", "V:1"}},
        {"м", {}, {"Y2024+", "M2024.3-", "M2024.5-", "V:Март"}},
        {"март", {}, {"Y2024+", "M2024.3+", "D15:15.03", "D15:15.03.2024", "V:Март"}},
        {"марта", {}, {"Y2024+", "M2024.3+", "D15:15.03", "D15:15.03.2024"}},
        {"МАРТ", {}, {"Y2024+", "M2024.3+", "D15:15.03", "D15:15.03.2024", "V:Март"}},
        {"нет такого", {}, {}},
    };
    const TreeData t;
    for (const Case& c : cases)
        EXPECT_EQ(shapes(ft::tree_rows(t.values, t.dates, c.search, c.expanded)), c.want) << '"' << c.search << '"';
}

TEST(FilterTree, RowsStandForTheirTexts) {
    const TreeData t;
    const auto rows = ft::tree_rows(t.values, t.dates, "", {202400, 202403});
    ASSERT_EQ(shapes(rows)[1], "Y2024+");
    // A group stands for all its texts, also those under months still closed: April and May are
    // listed here though only March is open.
    EXPECT_EQ(rows[1].values(),
              (std::vector<std::string>{"15.03", "15.03.2024", "02.04.2024", "20.04.2024", "31.05.2024"}));
    EXPECT_EQ(rows[2].values(), (std::vector<std::string>{"15.03", "15.03.2024"}));
    EXPECT_EQ(rows[3].values(), (std::vector<std::string>{"15.03"}));
    // The row of the empty text stands for one text that happens to be empty, not for no texts.
    EXPECT_EQ(rows.back().values(), (std::vector<std::string>{""}));
    EXPECT_EQ(std::get<TreeRow::Value>(rows.back().row).count, 3u);
}

TEST(FilterTree, Matches) {
    const TreeData t;
    struct Case {
        const char* text;
        const char* search;
        // The search is trimmed, put in lower case and looked for as one run of characters, so "15
        // марта" is found and "марта 15" is not. The plain value 1 has no date words to match
        // 2024.
        bool match;
    } cases[] = {
        {"15.03", "марта", true},
        {"15.03", "март", true},
        {"15.03", "2024", true},
        {"15.03", " 15 ", true},
        {"15.03", "15 марта", true},
        {"15.03", "марта 15", false},
        {"", "", true},
        {"", " ", true},
        {"", "а", false},
        {"Март", "мАр", true},
        {"1", "2024", false},
        {"02.04.2024", "апрел", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ft::matches(c.text, t.dates, c.search), c.match) << c.text << " / " << c.search;
    // The month appears in both forms because one needn't contain the other: апрель is not part of
    // апреля.
    EXPECT_EQ(ft::date_haystack("15.03", {2024, 3, 15}), "15.03 15 марта 2024 март");
    // A month outside 1..12 is taken as the nearest valid one, 0 as January and 13 as December.
    EXPECT_EQ(ft::date_haystack("X", {2024, 0, 1}), "x 1 января 2024 январь");
    EXPECT_EQ(ft::date_haystack("X", {2024, 13, 1}), "x 1 декабря 2024 декабрь");
}

TEST(FilterTree, Compress) {
    const TreeData t;
    using S = std::set<std::string>;
    using Codes = std::vector<std::uint32_t>;
    struct Case {
        const char* what;
        S selected;
        // The widest group whose texts are all selected gives one code. 2023 has a single text, so
        // that alone makes 20230000. Both texts of 15 March fill the month, 20240300, while one of
        // them gives the day, 20240315, as there is no finer code.
        Codes want;
    } cases[] = {
        {"everything: one code a year",
         {"10.01.2023", "15.03.2024", "15.03", "02.04.2024", "20.04.2024", "31.05.2024", "1"},
         {20230000, 20240000}},
        {"one March whole and an April day", {"15.03.2024", "15.03", "02.04.2024"}, {20240300, 20240402}},
        {"none", {}, {}},
        {"only plain values", {"1", "Март"}, {}},
        {"one of two texts of a day: the day, not the month", {"15.03"}, {20240315}},
    };
    for (const Case& c : cases) EXPECT_EQ(ft::compress(t.dates, c.selected), c.want) << c.what;
    EXPECT_TRUE(ft::compress({}, {"1"}).empty());
}

TEST(FilterTree, AMebibyteSearchOverManyValues) {
    FilterValues values;
    for (int i = 0; i < 2000; ++i) values.push_back({"значение " + std::to_string(i), 1});
    const TreeData t;
    // 1,048,576 Latin letters, longer than any text here, so nothing can match; the search is
    // still run against 2000 values and the date texts.
    const std::string search(1 << 20, 'a');
    EXPECT_TRUE(ft::tree_rows(values, t.dates, search, {}).empty());
    EXPECT_FALSE(ft::matches("15.03", t.dates, search));
}

}  // namespace TAVRINEL_FILE_LOCAL

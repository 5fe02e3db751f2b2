// The continuation rules of a fill and the edits a fill prepares.
#include <gtest/gtest.h>

#include <memory>

#include "app/app_support.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using book::CellStyle;
using grid::Range;
namespace fill = app::fill;
namespace series = app::series;
namespace kind = app::fill_kind;
using Values = std::vector<std::string>;

// Checks fills from the inside out. The first tests feed plain texts and serials to the fill and
// series functions: extend_with and extend_series_with continue a list of examples, and add_months
// steps dates. The PrepareFill tests then run prepare_fill on a small workbook and compare the
// edits it plans, which it returns without writing them. The last test drops a fill on the App and
// looks at the written cells, the undo count and the selection.
void set(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_FALSE(a.input_cell(row, col, text)) << text;
}

TEST(ExactInput, TheShortestTextThatReadsBack) {
    const std::pair<double, const char*> cases[] = {
        {3, "3"}, {-2, "-2"},      {1.5, "1.5"},           {0.1 + 0.2, "0.30000000000000004"},
        {0, "0"}, {1e25, "1E+25"}, {45296.75, "45296.75"}, {-0.001, "-0.001"},
    };
    // The text has to read back as exactly the same double, which is why 0.1 + 0.2 needs seventeen
    // digits while 1.5 stays short. The decimal mark is a dot here, unlike the comma in the typed
    // values further down.
    for (auto [x, text] : cases) EXPECT_EQ(fill::exact_input(x), text) << x;
}

TEST(AddMonths, MonthEndsAreCutToTheShorterMonth) {
    const auto serial = [](std::int32_t y, std::uint32_t m, std::uint32_t d) { return series::serial_of({y, m, d}); };
    EXPECT_EQ(serial(2024, 1, 1), 45292);
    // The first of March 1900 is 61 and not 60, because the workbook's calendar counts a 29
    // February 1900 that never was.
    EXPECT_EQ(serial(1900, 3, 1), 61);
    EXPECT_EQ(serial(1900, 1, 1), 1);
    // The day is cut only when the month reached is too short, and always from the starting date:
    // 31 January plus two months is 31 March, not 29. A step past the end of 9999 returns the
    // start unchanged.
    struct Case {
        std::int64_t from;
        std::int64_t months;
        std::int64_t to;
    } cases[] = {
        {serial(2024, 1, 31), 1, serial(2024, 2, 29)},  {serial(2024, 1, 31), 2, serial(2024, 3, 31)},
        {serial(2024, 3, 31), -1, serial(2024, 2, 29)}, {serial(2024, 2, 29), 12, serial(2025, 2, 28)},
        {serial(2024, 12, 15), 1, serial(2025, 1, 15)}, {serial(2024, 1, 15), -2, serial(2023, 11, 15)},
        {serial(2023, 5, 31), -3, serial(2023, 2, 28)}, {serial(9999, 12, 1), 1, serial(9999, 12, 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(series::add_months(c.from, c.months), c.to) << c.from << " " << c.months;
    // Serials 59, 60 and 61 surround the extra day in February 1900; 60 must turn into a date and
    // back like its neighbours.
    for (std::int64_t s : {1, 59, 60, 61, 45292, 2'958'465}) {
        auto d = series::date_of(s);
        ASSERT_TRUE(d) << s;
        EXPECT_EQ(series::serial_of(*d), s);
    }
}

TEST(ExtendWith, EachKindOfValueGoesOnItsOwnWay) {
    struct Case {
        const char* what;
        Values values;
        // Rows and columns from one cell to the next: {1, 0} fills down, {0, 1} to the right and
        // {0, -1} to the left. Formulas need it to shift their references.
        fill::StepVector step;
        // The first list is what a plain fill gives, the second what the series mode gives; in
        // this table the two agree. For 1, 2, 6 the fitted line rises by 2.5 around a mean of 3 at
        // the second place, so the fourth value is 8. Two formulas form a period of two, so =A1
        // continues as =A3 and then =A5.
        Values automatic;
        Values as_series;
    } cases[] = {
        {"one number counts on", {"4"}, {1, 0}, {"5", "6", "7"}, {"5", "6", "7"}},
        {"two numbers keep their step", {"1", "3"}, {1, 0}, {"5", "7", "9"}, {"5", "7", "9"}},
        {"a falling run", {"10", "8", "6"}, {1, 0}, {"4", "2", "0"}, {"4", "2", "0"}},
        {"a straight line through uneven steps", {"1", "2", "6"}, {1, 0}, {"8", "10,5", "13"}, {"8", "10,5", "13"}},
        {"percentages", {"10%", "20%"}, {1, 0}, {"30%", "40%", "50%"}, {"30%", "40%", "50%"}},
        {"weekday names walk their list", {"пт"}, {1, 0}, {"сб", "вс", "пн"}, {"сб", "вс", "пн"}},
        {"capitals are kept", {"Январь"}, {0, 1}, {"Февраль", "Март", "Апрель"}, {"Февраль", "Март", "Апрель"}},
        {"all capitals are kept", {"ПН", "ВТ"}, {1, 0}, {"СР", "ЧТ", "ПТ"}, {"СР", "ЧТ", "ПТ"}},
        {"a text ending in a number counts on",
         {"Item 9"},
         {1, 0},
         {"Item 10", "Item 11", "Item 12"},
         {"Item 10", "Item 11", "Item 12"}},
        {"leading zeros are dropped", {"A-007"}, {1, 0}, {"A-8", "A-9", "A-10"}, {"A-8", "A-9", "A-10"}},
        {"plain texts repeat", {"a", "b"}, {1, 0}, {"a", "b", "a"}, {"a", "b", "a"}},
        {"formulas shift by the period", {"=A1", "=B1"}, {1, 0}, {"=A3", "=B3", "=A5"}, {"=A3", "=B3", "=A5"}},
        {"formulas to the left", {"=C1"}, {0, -1}, {"=B1", "=A1", "=#ССЫЛКА!"}, {"=B1", "=A1", "=#ССЫЛКА!"}},
        {"a typed date counts on by days",
         {"30.12.2024"},
         {1, 0},
         {"31.12.2024", "01.01.2025", "02.01.2025"},
         {"31.12.2024", "01.01.2025", "02.01.2025"}},
        {"empty cells stay empty", {""}, {1, 0}, {"", "", ""}, {"", "", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fill::extend_with(c.values, 3, c.step, {}), c.automatic) << c.what;
        EXPECT_EQ(fill::extend_series_with(c.values, 3, c.step, {}), c.as_series) << c.what;
    }
    const fill::Lists custom = {{"север", "юг", "запад", "восток"}};
    // The list goes round: after its last item it starts again with the first.
    EXPECT_EQ(fill::extend_with({"запад"}, 2, {1, 0}, custom), (Values{"восток", "север"}));
}

TEST(ExtendWith, TheContinuationRulesInTheirOrder) {
    // Examples that fit no single rule are repeated in order: 1, empty, 3 is not a run of numbers
    // and starts over with 1. For 1, 2, 4 the line rises by 1.5 around a mean of 7/3 at the second
    // place, so the fourth value is 7/3 + 3, or 5.33. Numbered texts step only when their prefixes
    // agree: Кв3, Кв1 falls by two and goes on below zero.
    struct Case {
        const char* what;
        Values examples;
        std::size_t count;
        Values automatic;
        std::optional<Values> as_series;  // when it differs
    } cases[] = {
        {"two numbers", {"1", "2"}, 3, {"3", "4", "5"}, std::nullopt},
        {"a typed comma", {"10", "7,5"}, 3, {"5", "2,5", "0"}, std::nullopt},
        {"the fitted line, not the last step", {"1", "2", "4"}, 1, {"5,333333333333"}, std::nullopt},
        {"one number counts on", {"5"}, 3, {"6", "7", "8"}, Values{"6", "7", "8"}},
        {"one decimal counts its last digits", {"1,5"}, 2, {"1,6", "1,7"}, Values{"2,5", "3,5"}},
        {"two dates", {"31.01.2024", "01.02.2024"}, 2, {"02.02.2024", "03.02.2024"}, std::nullopt},
        {"one date over a leap day", {"28.02.2024"}, 2, {"29.02.2024", "01.03.2024"}, std::nullopt},
        {"a weekday", {"Пн"}, 2, {"Вт", "Ср"}, std::nullopt},
        {"every second weekday", {"Пн", "Ср"}, 3, {"Пт", "Вс", "Вт"}, std::nullopt},
        {"capitals", {"ПН"}, 1, {"ВТ"}, std::nullopt},
        {"lower case", {"пн"}, 1, {"вт"}, std::nullopt},
        {"round the week", {"воскресенье"}, 1, {"понедельник"}, std::nullopt},
        {"a full month name first", {"май"}, 2, {"июнь", "июль"}, std::nullopt},
        {"two lists are copied", {"апр", "май"}, 3, {"апр", "май", "апр"}, std::nullopt},
        {"an empty cell between numbers", {"1", "", "3"}, 4, {"1", "", "3", "1"}, std::nullopt},
        {"numbered texts", {"Кв1", "Кв3"}, 2, {"Кв5", "Кв7"}, std::nullopt},
        {"numbered texts below zero", {"Кв3", "Кв1"}, 3, {"Кв-1", "Кв-3", "Кв-5"}, std::nullopt},
        {"two prefixes are copied", {"Кв1", "Отчёт1"}, 2, {"Кв1", "Отчёт1"}, std::nullopt},
        {"one formula", {"=A1"}, 2, {"=A2", "=A3"}, std::nullopt},
        {"a formula and a number", {"=A1", "5"}, 2, {"=A3", "5"}, std::nullopt},
        {"nothing wanted", {"1", "2"}, 0, {}, std::nullopt},
        {"no examples", {}, 2, {}, std::nullopt},
        {"sixteen trailing digits are copied", {"x1234567890123456"}, 1, {"x1234567890123456"}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fill::extend_with(c.examples, c.count, {1, 0}, {}), c.automatic) << c.what;
        // Where a case names no separate series result, both functions must agree. They part at
        // 1,5: the automatic fill adds a tenth, the series a whole one.
        EXPECT_EQ(fill::extend_series_with(c.examples, c.count, {1, 0}, {}), c.as_series.value_or(c.automatic))
            << c.what;
    }
}

TEST(ExtendWith, CustomListsAfterTheBuiltInOnes) {
    // The second list shares its items with the built-in month names, so the checks below can show
    // which list is looked in first.
    const fill::Lists custom = {{"Север", "Юг"}, {"апр", "май", "ИЮН"}};
    // Stored items as stored, whatever case the example was typed in.
    EXPECT_EQ(fill::extend_with({"СЕВЕР"}, 3, {1, 0}, custom), (Values{"Юг", "Север", "Юг"}));
    // A built-in list wins over a custom one holding the same item.
    EXPECT_EQ(fill::extend_with({"май"}, 1, {1, 0}, custom), (Values{"июнь"}));
    // Two built-in lists, one custom list holding both.
    EXPECT_EQ(fill::extend_with({"апр", "май"}, 2, {1, 0}, custom), (Values{"ИЮН", "апр"}));
}

TEST(SortListIndex, BuiltInListsOnly) {
    // Spaces, the trailing dot and the case are ignored, and places count from zero, so May, the
    // fifth month, is 4.
    EXPECT_EQ(fill::sort_list_index(2, " Май. "), 4u);
    // List 4 is not a built-in one, so nothing is found even though the word is a month.
    EXPECT_EQ(fill::sort_list_index(4, "май"), std::nullopt);
    // Sunday is at place 6, the last: the week in this list starts with Monday.
    EXPECT_EQ(fill::sort_list_index(0, "ВС"), 6u);
    EXPECT_EQ(fill::sort_list_index(1, "пн"), std::nullopt);
    EXPECT_EQ(fill::builtin_list_name(3), "Январь, Февраль…");
}

TEST(AddMonths, TheSeriesDialogsRows) {
    const auto serial = [](std::int32_t y, std::uint32_t m, std::uint32_t d) { return series::serial_of({y, m, d}); };
    EXPECT_EQ(series::add_months(serial(2024, 1, 31), 1), serial(2024, 2, 29));
    // Thirteen months back from March 2023 is February 2022, so the year has to borrow and the day
    // is cut to 28.
    EXPECT_EQ(series::add_months(serial(2023, 3, 31), -13), serial(2022, 2, 28));
    EXPECT_EQ(series::add_months(serial(2024, 6, 15), -6), serial(2023, 12, 15));
    // The workbook's serials count a 29 February 1900; from 1 March 1900 on
    // they are the Gregorian day numbers less the serial offset.
    for (auto [y, m, d] : {std::tuple{1900, 3u, 1u}, {2024, 1u, 1u}, {1999, 12u, 31u}})
        EXPECT_EQ(serial(y, m, d), fill::day_number(y, m, d) - fill::SERIAL_OFFSET) << y;
    // This day comes before the extra 29 February, where the offset used above does not hold, so
    // it is checked against a plain number.
    EXPECT_EQ(serial(1900, 2, 28), 59);
}

// One expected edit. An absent optional means that the edit leaves that part of the cell alone,
// while an empty string means that it writes an empty one.
struct Filled {
    // Only the first row and column are compared, so the tables give just those two numbers.
    Range at;
    std::optional<std::string> input;
    std::optional<std::string> format;
    std::optional<bool> bold;
};

// Edits are compared by position, so the order in which a plan lists them is part of what is
// tested.
void expect_edits(const std::vector<app::Edit>& edits, const std::vector<Filled>& want, const char* what) {
    // A wrong count leaves the helper here, before the loop could read past the end of the shorter
    // list.
    ASSERT_EQ(edits.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const app::Edit& e = edits[i];
        EXPECT_EQ(e.row, want[i].at.first_row) << what << " #" << i;
        EXPECT_EQ(e.col, want[i].at.first_col) << what << " #" << i;
        EXPECT_EQ(e.input, want[i].input) << what << " #" << i;
        EXPECT_EQ(e.format, want[i].format) << what << " #" << i;
        // Of the style only the bold flag is compared. An edit without a style becomes an empty
        // optional, which differs from a style that is not bold.
        EXPECT_EQ(e.style ? std::optional(e.style->bold) : std::nullopt, want[i].bold) << what << " #" << i;
    }
}

// A1 = 1 (bold, "0.0"), A2 = 2 ("0.00"), A5 = 10, A6 = 20, B1 = =A1, C1 = x.
App fill_app() {
    App a = blank_app();
    set(a, 0, 0, "1");
    set(a, 1, 0, "2");
    set(a, 4, 0, "10");
    set(a, 5, 0, "20");
    set(a, 0, 1, "=A1");
    set(a, 0, 2, "x");
    CellStyle bold;
    bold.bold = true;
    EXPECT_TRUE(a.book.set_style(0, 0, 0, 0, 0, bold));
    EXPECT_TRUE(a.book.set_format(0, 0, 0, "0.0"));
    // A1 and A2 differ in both format and boldness, so a fill from the two shows which source cell
    // each new cell took its look from.
    EXPECT_TRUE(a.book.set_format(0, 1, 0, "0.00"));
    return a;
}

TEST(PrepareFill, LinesPatternsAndKinds) {
    // Edits cover only the cells beyond the source and run outwards from it: filling up from A5:A6
    // lists A4 first and A1 last. Looks repeat with the source's period, so A3 takes A1's and A4
    // takes A2's. Across one row, B1:C1 is a period of two, and =A1 becomes =C1 in D1.
    struct Case {
        const char* what;
        Range source, target;
        std::uint8_t kind;
        std::vector<Filled> edits;
    } cases[] = {
        {"down from A1:A2, patterns A1 A2 A1 A2",
         {0, 0, 1, 0},
         {0, 0, 5, 0},
         kind::AUTO,
         {{{2, 0}, "3", "0.0", true},
          {{3, 0}, "4", "0.00", false},
          {{4, 0}, "5", "0.0", true},
          {{5, 0}, "6", "0.00", false}}},
        {"up from A5:A6, patterns A6 A5 A6 A5",
         {4, 0, 5, 0},
         {0, 0, 5, 0},
         kind::AUTO,
         {{{3, 0}, "0", "", false},
          {{2, 0}, "-10", "", false},
          {{1, 0}, "-20", "", false},
          {{0, 0}, "-30", "", false}}},
        {"a formula copied down",
         {0, 1, 0, 1},
         {0, 1, 2, 1},
         kind::COPY,
         {{{1, 1}, "=A2", "", false}, {{2, 1}, "=A3", "", false}}},
        {"a formula continued down",
         {0, 1, 0, 1},
         {0, 1, 2, 1},
         kind::AUTO,
         {{{1, 1}, "=A2", "", false}, {{2, 1}, "=A3", "", false}}},
        {"to the right in one line",
         {0, 1, 0, 2},
         {0, 1, 0, 4},
         kind::AUTO,
         {{{0, 3}, "=C1", "", false}, {{0, 4}, "x", "", false}}},
        {"to the right in three lines",
         {0, 0, 2, 0},
         {0, 0, 2, 1},
         kind::COPY,
         {{{0, 1}, "1", "0.0", true}, {{1, 1}, "2", "0.00", false}, {{2, 1}, "", "", false}}},
        {"formats only keep the inputs",
         {0, 0, 1, 0},
         {0, 0, 3, 0},
         kind::FORMATS,
         {{{2, 0}, std::nullopt, "0.0", true}, {{3, 0}, std::nullopt, "0.00", false}}},
        {"values only keep formats and styles",
         {0, 0, 1, 0},
         {0, 0, 3, 0},
         kind::VALUES,
         {{{2, 0}, "3", std::nullopt, std::nullopt}, {{3, 0}, "4", std::nullopt, std::nullopt}}},
        {"a series of one number",
         {0, 0, 0, 0},
         {0, 0, 2, 0},
         kind::SERIES,
         {{{1, 0}, "2", "0.0", true}, {{2, 0}, "3", "0.0", true}}},
        {"dates from a text cell fall back to the continuation",
         {0, 2, 0, 2},
         {0, 2, 1, 2},
         kind::DATES,
         {{{1, 2}, "x", "", false}}},
    };
    for (const Case& c : cases) {
        App a = fill_app();
        // The selection passed in is J10, which none of the targets match, so the check below
        // shows that the plan chose the target itself.
        auto plan = app::prepare_fill(a.book, 0, {9, 9, 9, 9}, c.source, c.target, c.kind, 0, {}, nullptr);
        ASSERT_TRUE(plan) << c.what;
        EXPECT_EQ(plan->selection, c.target) << c.what;
        expect_edits(plan->edits, c.edits, c.what);
    }
}

TEST(PrepareFill, DateSeriesStepByTheirUnitAndKeepTheTime) {
    // 5 January 2024 is serial 45296, and 0.75 is three quarters of a day, or 18:00.
    const double friday_six_pm = series::serial_of({2024, 1, 5}) + 0.75;
    const double jan31 = series::serial_of({2024, 1, 31});
    struct Case {
        const char* what;
        double start;
        // The cases use 0 for days, 1 for weekdays, 2 for months and 3 for years. By weekdays, the
        // Friday 45296 is followed by Monday 45299, with 45297 and 45298 left out.
        std::uint8_t unit;
        bool down;
        std::vector<std::int64_t> days;
    } cases[] = {
        {"days", friday_six_pm, 0, true, {45297, 45298, 45299}},
        {"weekdays from a Friday", friday_six_pm, 1, true, {45299, 45300, 45301}},
        {"weekdays back from a Friday", friday_six_pm, 1, false, {45295, 45294, 45293}},
        {"months from a month end",
         jan31,
         2,
         true,
         {series::serial_of({2024, 2, 29}), series::serial_of({2024, 3, 31}), series::serial_of({2024, 4, 30})}},
        {"years from a leap day",
         series::serial_of({2024, 2, 29}),
         3,
         true,
         {series::serial_of({2025, 2, 28}), series::serial_of({2026, 2, 28}), series::serial_of({2027, 2, 28})}},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        set(a, 3, 0, fill::number_input(c.start));
        const Range source{3, 0, 3, 0};
        // The start sits in A4, which leaves three cells to fill in either direction.
        const Range target = c.down ? Range{3, 0, 6, 0} : Range{0, 0, 3, 0};
        auto plan = app::prepare_fill(a.book, 0, source, source, target, kind::DATES, c.unit, {}, nullptr);
        ASSERT_TRUE(plan) << c.what;
        ASSERT_EQ(plan->edits.size(), 3u) << c.what;
        // The expected days are whole numbers, so the start's time of day is added back to each of
        // them. Filling up, the first edit is the cell nearest the start: 45295 for the Friday
        // going back.
        const double fraction = c.start - std::floor(c.start);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(plan->edits[k].input, fill::number_input(static_cast<double>(c.days[k]) + fraction))
                << c.what << " #" << k;
    }
}

TEST(PrepareFill, NothingToFillAndCancelling) {
    App a = fill_app();
    const Range sel{7, 7, 7, 7};
    struct Case {
        const char* what;
        Range source, target;
    } nothing[] = {
        {"the source as the target", {0, 0, 1, 0}, {0, 0, 1, 0}},
        {"200,001 cells", {0, 0, 0, 0}, {0, 0, 200'000, 0}},
        {"a target not past the source", {0, 0, 3, 0}, {0, 0, 2, 0}},
    };
    // A fill with nothing to do is no error: the plan comes back without edits and keeps the
    // selection it was given. That includes a target over the size limit, where rows 0 to 200,000
    // make 200,001 cells, and one that ends before the source does.
    for (const Case& c : nothing) {
        auto plan = app::prepare_fill(a.book, 0, sel, c.source, c.target, kind::AUTO, 0, {}, nullptr);
        ASSERT_TRUE(plan) << c.what;
        EXPECT_TRUE(plan->edits.empty()) << c.what;
        EXPECT_EQ(plan->selection, sel) << c.what;
    }
    app::Cancel cancel;
    // The request is made before the fill starts, and the target leaves 49 cells to fill, so the
    // plan has work to give up. It returns an error rather than the edits made so far.
    cancel.request();
    auto cancelled = app::prepare_fill(a.book, 0, sel, {0, 0, 1, 0}, {0, 0, 50, 0}, kind::AUTO, 0, {}, &cancel);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error(), app::CANCELLED_TEXT);
}

TEST(FillDrop, OneStepAndTheTargetSelected) {
    App a = fill_app();
    const std::size_t steps = a.undo.size();
    ASSERT_FALSE(a.fill_drop({0, 0, 1, 0}, {0, 0, 5, 0}, kind::AUTO, 0));
    EXPECT_EQ(a.undo.size(), steps + 1);
    // The drop writes over what was there: A6 held 20 and now continues 1, 2 with 6.
    EXPECT_EQ(a.book.input(0, 5, 0), "6");
    EXPECT_EQ(a.selection(), (Range{0, 0, 5, 0}));
}

}  // namespace TAVRINEL_FILE_LOCAL

/*
 * Checks which rows an autofilter lets through, by value lists, date groups, rankings, averages,
 * text and number criteria, colours and dynamic periods. Most cases fill a Column, set entries in
 * its filter and compare the rows from passing() with the expected ones; passing() asks both
 * row_visible and a RowFilter, so the two ways must agree. Conditions have to be set before
 * passing() is called, because the RowFilter is built there. Tests of periods also replace the
 * global clock for the length of a scope. The last tests cover how date groups are unpacked, read
 * from XML and matched to serials.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "sheet_xml.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-calc-xlsx/sheet/filter_rows.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/functions/time/clock.h"
#include "tools.h"
#include "zone.h"

namespace filter = tavrinel_calc_xlsx::filter;
namespace book = tavrinel_calc::book;
namespace date = tavrinel_calc::date;
using filter::ColumnCond;
using filter::DateGroup;
using filter::FilterOp;
using tavrinel_calc::value::Value;
using tavrinel_calc_xlsx::sheet_layout::AutoFilter;

namespace TAVRINEL_FILE_LOCAL {

// A one-column sheet: A1 the header, then the values from row 1 down, with
// a filter over A1:A<n+1>.
struct Column {
    book::Workbook wb;
    AutoFilter af;
    // Keyed by sheet row. An entry replaces the whole look of the cell, text included, so the
    // workbook's value is not consulted by view().
    std::map<std::uint32_t, filter::CellLook> looks;

    // The area is first row, first column, last row, last column, all inclusive. Three values fill
    // rows 1 to 3 and give {0, 0, 3, 0}, with row 0 as the header.
    explicit Column(std::vector<Value> values, date::DateSystem system = date::DateSystem::Date1900) {
        wb.set_date_system(system);
        wb.add_sheet("S");
        wb.set_value(0, 0, 0, Value::text("Head"));
        for (std::size_t i = 0; i < values.size(); ++i) wb.set_value(0, std::uint32_t(i + 1), 0, values[i]);
        af.area = {0, 0, std::uint32_t(values.size()), 0};
    }
    // The returned function keeps a pointer to this Column, so it must not outlive it. Numbers are
    // shown cut to whole ones, 2.5 as "2", which is enough for these tests but is no real number
    // format. Blank cells give an empty look.
    filter::CellView view() const {
        return [this](std::uint32_t row, std::uint32_t col) {
            auto it = looks.find(row);
            if (it != looks.end()) return it->second;
            Value v = wb.value(0, row, col);
            if (v.is_text()) return filter::CellLook{std::string(v.text_view()), {}, {}};
            if (v.is_number()) return filter::CellLook{std::to_string(std::int64_t(v.number())), {}, {}};
            return filter::CellLook{};
        };
    }
    // The rows of the data that pass.
    std::vector<std::uint32_t> passing() const {
        std::vector<std::uint32_t> out;
        // One RowFilter serves all rows, while row_visible below starts afresh for each, so
        // anything the RowFilter keeps between rows is checked against a fresh answer.
        filter::RowFilter rows(wb, 0, af);
        for (std::uint32_t r = 1; r <= af.area.last_row; ++r) {
            bool one = filter::row_visible(wb, 0, af, r, view());
            EXPECT_EQ(one, rows.visible(r, view())) << "row " << r;
            if (one) out.push_back(r);
        }
        return out;
    }
};

std::vector<Value> numbers(std::initializer_list<double> xs) {
    std::vector<Value> out;
    for (double x : xs) out.push_back(Value(x));
    return out;
}

TEST(FilterRows, OutsideTheDataRowsAlwaysPass) {
    Column c(numbers({1, 2}));
    // The area moves to rows 3 to 5 while the values stay in rows 1 and 2. Data rows 4 and 5 are
    // therefore blank and do not match "nothing", so they fail, and whatever passes does so by its
    // position.
    c.af.area = {3, 0, 5, 0};
    c.af.values[0] = {"nothing"};
    EXPECT_TRUE(filter::row_visible(c.wb, 0, c.af, 3, c.view()));  // header
    EXPECT_TRUE(filter::row_visible(c.wb, 0, c.af, 2, c.view()));  // above
    EXPECT_TRUE(filter::row_visible(c.wb, 0, c.af, 6, c.view()));  // below
    EXPECT_FALSE(filter::row_visible(c.wb, 0, c.af, 4, c.view()));
    EXPECT_FALSE(filter::row_visible(c.wb, 0, c.af, 5, c.view()));
}

TEST(FilterRows, ValueLists) {
    struct Case {
        const char* what;
        std::vector<std::string> list;
        std::vector<std::uint32_t> passing;
    } cases[] = {
        {"case is ignored", {"Yes"}, {1, 2, 3}},
        {"Cyrillic case too", {"ДА"}, {5}},
        {"an empty text lets blanks through", {"", "no"}, {4, 6}},
        {"nothing listed shows nothing", {}, {}},
    };
    for (const auto& k : cases) {
        // The cells take rows 1 to 6 in this order, so "да" is row 5 and the blank is row 6.
        Column c({Value::text("YES"), Value::text("yes"), Value::text("Yes"), Value::text("no"), Value::text("да"),
                  Value()});
        // The assignment creates the map entry even for an empty list. That entry is still a
        // filter and hides every row, unlike a column that has no entry.
        c.af.values[0] = k.list;
        EXPECT_EQ(c.passing(), k.passing) << k.what;
    }
}

TEST(FilterRows, DateGroups) {
    double march_5_noon = double(date::serial(2024, 3, 5)) + 0.5;
    double april = double(date::serial(2024, 4, 1));
    // Row 3 is text that only looks like a date, row 4 is below the first serial, and row 5 is one
    // past 2958465, the serial of 31 December 9999. No date group may match these three.
    auto cells = [&] {
        return std::vector<Value>{Value(march_5_noon), Value(april), Value::text("05.03.2024"), Value(-1.0),
                                  Value(2958466.0)};
    };
    struct Case {
        std::vector<DateGroup> groups;
        std::vector<std::uint32_t> passing;
    } cases[] = {
        {{{2024, 3, 0}}, {1}},
        {{{2024, 0, 0}}, {1, 2}},
        {{{2024, 3, 5}}, {1}},
        {{{2024, 3, 6}}, {}},
        {{{2023, 0, 0}, {2024, 4, 1}}, {2}},
    };
    for (const auto& k : cases) {
        Column c(cells());
        c.af.dates[0] = k.groups;
        EXPECT_EQ(c.passing(), k.passing);
    }
    // A column with a value list and date groups passes through either.
    Column both(cells());
    both.af.dates[0] = {{2024, 3, 0}};
    // Row 3 comes in through its text and row 1 through the group; April matches neither.
    both.af.values[0] = {"05.03.2024"};
    EXPECT_EQ(both.passing(), (std::vector<std::uint32_t>{1, 3}));
    // In a 1904 workbook the same day has a serial 1,462 lower.
    Column dated({Value(march_5_noon - 1462)}, date::DateSystem::Date1904);
    dated.af.dates[0] = {{2024, 3, 5}};
    EXPECT_EQ(dated.passing(), (std::vector<std::uint32_t>{1}));
}

TEST(FilterRows, TopAndAverageOverTheColumn) {
    // Top10Cond holds top or bottom, percent or count, then the amount. Ten percent of five cells
    // is half a cell, yet one row still passes. The average of 1, 2, 3 and 10 is 4, so only row 4
    // lies above it. The text "9" does not enter the ranking, which leaves 2.0 in row 3 as the top
    // value.
    struct Case {
        const char* what;
        std::vector<Value> cells;
        ColumnCond cond;
        std::vector<std::uint32_t> passing;
    } cases[] = {
        {"top 10 of three takes all", numbers({3, 1, 2}), ColumnCond{filter::Top10Cond{true, false, 10}}, {1, 2, 3}},
        {"top 10 percent of five takes the largest",
         numbers({5, 1, 4, 2, 3}),
         ColumnCond{filter::Top10Cond{true, true, 10}},
         {1}},
        {"bottom 2", numbers({5, 1, 4, 2, 3}), ColumnCond{filter::Top10Cond{false, false, 2}}, {2, 4}},
        {"texts are no numbers and fail",
         {Value::text("9"), Value(1.0), Value(2.0)},
         ColumnCond{filter::Top10Cond{true, false, 1}},
         {3}},
        {"above average", numbers({1, 2, 3, 10}), ColumnCond{filter::DynamicCond{filter::ABOVE_AVERAGE}}, {4}},
        {"below average", numbers({1, 2, 3, 10}), ColumnCond{filter::DynamicCond{filter::BELOW_AVERAGE}}, {1, 2, 3}},
    };
    for (const auto& k : cases) {
        Column c(k.cells);
        c.af.conditions[0] = k.cond;
        EXPECT_EQ(c.passing(), k.passing) << k.what;
    }
}

TEST(FilterRows, CustomCriteriaSeeTheDisplayText) {
    // The comma in "1,5" is a decimal comma. Greater-than passes the number 2 but not the text
    // "2", while not-equal passes texts as well. BeginsWith ignores case, so "ab" finds "ABC".
    struct Case {
        ColumnCond cond;
        std::vector<std::uint32_t> passing;
    } cases[] = {
        {ColumnCond{filter::CustomCond{false, {{FilterOp::GreaterThan, "1,5"}}}}, {1}},
        {ColumnCond{filter::CustomCond{false, {{FilterOp::NotEqual, "1,5"}}}}, {1, 2, 3}},
        {ColumnCond{filter::CustomCond{false, {{FilterOp::BeginsWith, "ab"}}}}, {3}},
        {ColumnCond{filter::CustomCond{true, {{FilterOp::NotContains, ""}}}}, {}},
    };
    for (const auto& k : cases) {
        Column c({Value(2.0), Value::text("2"), Value::text("ABC")});
        c.af.conditions[0] = k.cond;
        EXPECT_EQ(c.passing(), k.passing);
    }
}

// Changed: a date the user wrote in a criterion means the same day in a
// 1904 workbook, whose serials stand 1,462 lower.
TEST(FilterRows, CriterionDatesFollowTheDateSystem) {
    // This is serial 45366 of the 1900 system. A 1904 workbook stores the same day as 43904, so an
    // unshifted 45366 there is a later day and must not match.
    double day = double(date::serial(2024, 3, 15));
    struct Case {
        date::DateSystem system;
        double cell;
        const char* criterion;
        bool passes;
    } cases[] = {
        {date::DateSystem::Date1900, day, "15.03.2024", true},
        {date::DateSystem::Date1904, day - 1462, "15.03.2024", true},
        {date::DateSystem::Date1904, day, "15.03.2024", false},
        {date::DateSystem::Date1904, day - 1462, "15.03.24", true},
        {date::DateSystem::Date1904, day - 1462, "2024-03-15", true},
        // A plain number stays the number written.
        {date::DateSystem::Date1904, day, "45366", true},
    };
    for (const auto& k : cases) {
        Column c({Value(k.cell)}, k.system);
        c.af.conditions[0] = ColumnCond{filter::CustomCond{false, {{FilterOp::Equal, k.criterion}}}};
        // The column has one data row, so a size of 1 means that the row passed.
        EXPECT_EQ(c.passing().size() == 1, k.passes) << k.criterion << " " << int(k.system);
    }
}

TEST(FilterRows, CriterionNumbers) {
    double d15 = double(date::serial(2024, 3, 15));
    // The cell's text is "abc" in all cases, and number matters only when is_number is true. Dates
    // that do not exist must not roll over: for 31.02.2024 the cell holds 2 March, the day a
    // rolling parser would reach. "(100)" is read as -100, but "(abc)" must not become 0. A NaN
    // cell fails the ordering operators and passes only not-equal.
    struct Case {
        FilterOp op;
        const char* criterion;
        bool is_number;
        double number;
        bool passes;
    } cases[] = {
        {FilterOp::GreaterThan, "1,5", true, 2, true},
        {FilterOp::GreaterThan, "1,5", false, 0, false},
        {FilterOp::NotEqual, "1,5", false, 0, true},
        {FilterOp::Equal, "15.03.2024", true, d15, true},
        {FilterOp::Equal, "15.03.24", true, d15, true},
        {FilterOp::Equal, " 15 . 3 . +2024 ", true, d15, true},
        {FilterOp::Equal, "31.02.2024", true, double(date::serial(2024, 3, 2)), false},
        {FilterOp::Equal, "29.02.2023", true, double(date::serial(2023, 3, 1)), false},
        {FilterOp::Equal, "29.02.2024", true, double(date::serial(2024, 2, 29)), true},
        {FilterOp::Equal, "(100)", true, -100, true},
        {FilterOp::Equal, "( 100 )", true, -100, true},
        {FilterOp::Equal, "(abc)", true, 0, false},
        {FilterOp::LessThan, "5", true, std::nan(""), false},
        {FilterOp::NotEqual, "5", true, std::nan(""), true},
        {FilterOp::GreaterThanOrEqual, "5", true, std::nan(""), false},
        {FilterOp::EndsWith, "bc", false, 0, true},
        {FilterOp::NotBeginsWith, "xabc", false, 0, true},
    };
    for (const auto& k : cases)
        EXPECT_EQ(filter::custom_matches(k.op, k.criterion, "abc", k.is_number, k.number), k.passes)
            << int(k.op) << " " << k.criterion;
}

TEST(FilterRows, Colours) {
    auto run = [](ColumnCond cond) {
        // The four numbers only set the height of the column; each row's look comes from the map
        // below.
        Column c(numbers({1, 2, 3, 4}));
        c.looks[1] = {"1", 0xFF0000, {}};
        c.looks[2] = {"2", {}, 0xFF0000};
        c.looks[3] = {"3", 0x00FF00, 0xFF0000};
        c.looks[4] = {"4", {}, {}};
        c.af.conditions[0] = cond;
        return c.passing();
    };
    using V = std::vector<std::uint32_t>;
    // The flag chooses the colour to compare: true takes the look's first colour, false its
    // second. Row 3 has red only as its second colour, so it passes with false and fails with
    // true.
    EXPECT_EQ(run(ColumnCond{filter::ColorCond{true, 0xFF0000, {}, {}}}), (V{1}));
    EXPECT_EQ(run(ColumnCond{filter::ColorCond{false, 0xFF0000, {}, {}}}), (V{2, 3}));
    // A condition without a colour asks for cells that have none in the chosen place, here rows 2
    // and 4.
    EXPECT_EQ(run(ColumnCond{filter::ColorCond{true, {}, {}, {}}}), (V{2, 4}));
    EXPECT_EQ(run(ColumnCond{filter::ColorCond{false, {}, {}, {}}}), (V{1, 4}));
}

// Lives outside FixedToday because the clock function captures nothing and can only reach static
// storage.
tavrinel_calc::functions::time::Instant fixed_now;

// The clock TODAY() reads fixed at a moment, in a time zone.
struct FixedToday {
    // The moment is stored before the clock is installed, so the new clock never returns an old
    // one. set_clock hands back the clock it replaced, which is kept for the destructor.
    FixedToday(const char* tz, std::int64_t seconds) : zone(tz) {
        fixed_now = {seconds, 0};
        previous = tavrinel_calc::functions::time::set_clock([] { return fixed_now; });
    }
    // The body runs before the members are destroyed, so the previous clock is back before zone
    // goes away.
    ~FixedToday() { tavrinel_calc::functions::time::set_clock(previous); }
    sheet_test::Zone zone;
    tavrinel_calc::functions::time::Clock previous;
};

TEST(FilterRows, DynamicPeriodsWithAFixedClock) {
    // These are serials 45291 and 45292. The cell in row 1 gets 0.9 of a day added, so it is late
    // on 31 December and must still count as that day. Row 3 is a date only as text and never
    // passes.
    double dec31 = double(date::serial(2023, 12, 31)), jan1 = double(date::serial(2024, 1, 1));
    struct Case {
        const char* tz;
        std::int64_t seconds;
        std::uint8_t kind;
        date::DateSystem system;
        std::vector<std::uint32_t> passing;
    } cases[] = {
        // 2024-01-01 00:10 in Moscow is still 2023-12-31 in UTC: the local date counts.
        {"MSK-3", 1'704'056'400 + 600, 0, date::DateSystem::Date1900, {2}},
        {"MSK-3", 1'704'056'400 - 600, 0, date::DateSystem::Date1900, {1}},
        {"MSK-3", 1'704'056'400 + 600, 1, date::DateSystem::Date1900, {1}},
        {"UTC0", 1'704'067'200, 12, date::DateSystem::Date1900, {2}},
        {"UTC0", 1'704'067'200, 13, date::DateSystem::Date1900, {1}},
        {"UTC0", 1'704'067'200, 0, date::DateSystem::Date1904, {2}},
    };
    for (const auto& k : cases) {
        // Declared inside the loop so that the clock and zone last through passing() and are
        // restored before the next case.
        FixedToday today(k.tz, k.seconds);
        double shift = k.system == date::DateSystem::Date1904 ? 1462 : 0;
        Column c({Value(dec31 + 0.9 - shift), Value(jan1 - shift), Value::text("01.01.2024")}, k.system);
        c.af.conditions[0] = ColumnCond{filter::DynamicCond{{k.kind}}};
        EXPECT_EQ(c.passing(), k.passing) << k.tz << " " << int(k.kind);
    }
}

TEST(FilterRows, EveryColumnMustPass) {
    book::Workbook wb;
    wb.add_sheet("S");
    for (std::uint32_t r = 1; r <= 3; ++r) {
        wb.set_value(0, r, 2, Value(double(r)));
        wb.set_value(0, r, 3, Value::text(r == 2 ? "x" : "y"));
    }
    AutoFilter af;
    af.area = {0, 2, 3, 3};  // C1:D4
    // Filter entries are keyed by the offset from the area's first column, so 0 is column C and 1
    // is column D. Row 2 is in the top two with its 2 but has "x"; row 1 has "y" but ranks third;
    // only row 3 meets both.
    af.conditions[0] = ColumnCond{filter::Top10Cond{true, false, 2}};
    af.values[1] = {"y"};
    // Numbers get an empty text here, yet row 3 still passes the top two, so the ranking does not
    // depend on the displayed text.
    auto view = [&](std::uint32_t r, std::uint32_t c) {
        Value v = wb.value(0, r, c);
        return filter::CellLook{v.is_text() ? std::string(v.text_view()) : "", {}, {}};
    };
    filter::RowFilter rows(wb, 0, af);
    EXPECT_FALSE(rows.visible(1, view));  // not in the top two
    EXPECT_FALSE(rows.visible(2, view));  // not in the list
    EXPECT_TRUE(rows.visible(3, view));
    // A column past the grid holds nothing.
    AutoFilter wide;
    // 16,383 is the last column of the grid counted from zero. Offset 5 would be column 16,388,
    // which has no cells, so it acts as a blank cell.
    wide.area = {0, 16'383, 3, 16'383};
    wide.values[5] = {""};
    EXPECT_TRUE(filter::row_visible(wb, 0, wide, 1, view));
    wide.values[5] = {"y"};
    EXPECT_FALSE(filter::row_visible(wb, 0, wide, 1, view));
}

TEST(FilterDateGroup, FromPacked) {
    // The packed form is year * 10000 + month * 100 + day, so 20240300 is March 2024 with no day.
    // Years run from 1900 to 9999, month 13 and day 32 are refused, and 20240005 is refused
    // because it has a day without a month.
    struct Case {
        std::uint32_t n;
        std::optional<DateGroup> group;
    } cases[] = {
        {20240315, DateGroup{2024, 3, 15}},
        {20240300, DateGroup{2024, 3, 0}},
        {20240000, DateGroup{2024, 0, 0}},
        {19000000, DateGroup{1900, 0, 0}},
        {99991231, DateGroup{9999, 12, 31}},
        {18991231, std::nullopt},
        {100000000, std::nullopt},
        {20241301, std::nullopt},
        {20240132, std::nullopt},
        {20240005, std::nullopt},
        {0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DateGroup::from_packed(c.n), c.group) << c.n;
}

TEST(FilterDateGroup, Read) {
    // A bad month or day shortens the group instead of rejecting it: month 13 leaves the year, and
    // day 32 leaves year and month. A day is not checked against its month, so 30 February is
    // kept. The unknown grouping "week" reads down to the day. Only the year is required: missing,
    // signed twice, negative or 65536, it gives no group.
    struct Case {
        const char* attrs;
        std::optional<DateGroup> group;
    } cases[] = {
        {R"(year="2024")", DateGroup{2024, 0, 0}},
        {R"(year=" +2024 " month="3" dateTimeGrouping="month")", DateGroup{2024, 3, 0}},
        {R"(year="2024" month="13" dateTimeGrouping="month")", DateGroup{2024, 0, 0}},
        {R"(year="2024" day="5" dateTimeGrouping="day")", DateGroup{2024, 0, 0}},
        {R"(year="2024" month="2" day="30" dateTimeGrouping="minute")", DateGroup{2024, 2, 30}},
        {R"(year="2024" month="2" day="32" dateTimeGrouping="day")", DateGroup{2024, 2, 0}},
        {R"(year="2024" month="2" day="9" dateTimeGrouping="week")", DateGroup{2024, 2, 9}},
        {R"(year="2024" month="2" dateTimeGrouping="year")", DateGroup{2024, 0, 0}},
        {R"(year="65536")", std::nullopt},
        {R"(year="-1")", std::nullopt},
        {R"(year="++1")", std::nullopt},
        {R"(month="1")", std::nullopt},
    };
    for (const auto& c : cases) {
        // The element sits directly in a worksheet only because the parser helper needs a complete
        // document; front() then picks it out.
        auto root = sheet_test::parse(sheet_test::worksheet(std::string("<dateGroupItem ") + c.attrs + "/>"));
        EXPECT_EQ(DateGroup::read(root.elements().front()), c.group) << c.attrs;
    }
}

// The day each serial stands for, as date groups and dynamic periods read
// it, agrees with openpyxl's from_excel for every day both can name, in
// both date systems. Listed apart: serial 60 of the 1900 system, the
// 29 February 1900 that the system counts and from_excel leaves out.
TEST(FilterDateGroup, EveryDayAgreesWithOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("openpyxl"), "python3-openpyxl");
    for (auto [system, name] : {std::pair{date::DateSystem::Date1900, "1900"}, {date::DateSystem::Date1904, "1904"}}) {
        auto file = sheet_test::scratch() / (std::string("days-") + name + ".bin");
        // The script writes one 4-byte little-endian number for each serial, in serial order, so a
        // serial's entry starts at byte 4 * serial.
        ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::script("serial_days.py") + " " + name + " " +
                                    sheet_test::quote(file.string())))
            << sheet_test::last_stderr();
        std::string days = sheet_test::read_file(file);
        // Has to stop the test on a mismatch, because the loop below reads through a raw pointer
        // without checking bounds. The full file is 11,833,864 bytes.
        ASSERT_EQ(days.size(), 4u * 2'958'466);
        std::size_t compared = 0, failures = 0;
        for (std::uint32_t serial = 0; serial < 2'958'466; ++serial) {
            std::uint32_t theirs =
                tavrinel_base::load_le32(reinterpret_cast<const std::uint8_t*>(days.data()) + 4 * std::size_t(serial));
            // Zero marks a serial for which the reference has no date, so there is nothing to
            // compare.
            if (theirs == 0) continue;
            // Three quarters of a day are added to show that the time is cut off and not rounded
            // up to the next day.
            auto ours = filter::ymd(system, double(serial) + 0.75);
            ASSERT_TRUE(ours) << serial;
            std::uint32_t packed = std::uint32_t(ours->year * 10000 + ours->month * 100 + ours->day);
            if (system == date::DateSystem::Date1900 && serial == 60) {
                EXPECT_EQ(packed, 19000229u);
                continue;
            }
            ++compared;
            // Every mismatch is counted but only the first ten are printed, so a systematic error
            // does not flood the log with millions of lines.
            if (packed != theirs && failures++ < 10) ADD_FAILURE() << name << " serial " << serial << ": " << packed;
        }
        EXPECT_EQ(failures, 0u) << name;
        // Guards against a file made mostly of zeros, which would skip nearly every serial and
        // pass with no failures. The bound leaves room for the 1904 system, where serials after
        // 2,957,003 lie beyond the year 9999.
        EXPECT_GT(compared, 2'950'000u) << name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

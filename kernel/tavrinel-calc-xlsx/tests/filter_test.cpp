/*
 * Column filter conditions are checked here in each form they take: parsed from worksheet XML,
 * written back as XML, matched against cells, and packed to bytes and unpacked. Most tests walk a
 * table of inputs and expected results and print the input on failure, so a new rule usually means
 * a new row. Two small helpers build conditions for the tables, one from XML text and one from an
 * operator and its text. The date and selection tests also compare the code with a second
 * calculation: Python's datetime, the TODAY() function, or a full sort.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sstream>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/sheet/filter.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/functions/time/clock.h"
#include "tools.h"
#include "zone.h"

namespace filter = tavrinel_calc_xlsx::filter;
using filter::ColumnCond;
using filter::FilterOp;

namespace TAVRINEL_FILE_LOCAL {

// Wraps the fragment in a filterColumn of a whole worksheet, so a case lists only the child
// elements. An empty result means that the children hold no condition the reader accepts.
std::optional<ColumnCond> read(std::string_view children) {
    auto root = sheet_test::parse(
        sheet_test::worksheet("<filterColumn colId=\"0\">" + std::string(children) + "</filterColumn>"));
    return ColumnCond::read(root.elements().front());
}

// Builds a condition with a single criterion. With one criterion the flag does not change which
// cells pass, but it still counts in comparisons and is written out as and="1".
ColumnCond custom(FilterOp op, std::string text, bool all = false) {
    return ColumnCond{filter::CustomCond{all, {{op, std::move(text)}}}};
}

TEST(FilterRead, PassesAndWildcards) {
    // Asterisks at the ends choose the operator and are stripped, and the rest is unescaped:
    // *a~*b* becomes Contains with a*b. If a bare wildcard remains inside, as in *ab?c*, the
    // criterion stays Equal with its raw text. In *ab~* the last asterisk is escaped, so only the
    // leading one counts and the result is EndsWith ab*. Operators such as greaterThan keep their
    // text untouched. Other rows fix which element wins when two are present, that a third
    // customFilter is dropped, and that type names are case-sensitive.
    struct Case {
        const char* xml;
        std::optional<ColumnCond> cond;
    } cases[] = {
        {"<customFilters><customFilter val=\"abc*\"/></customFilters><top10 val=\"3\"/>",
         custom(FilterOp::BeginsWith, "abc")},
        {"<colorFilter dxfId=\"2\"/><dynamicFilter type=\"today\"/>", ColumnCond{filter::DynamicCond{{0}}}},
        {"<customFilters/>", std::nullopt},
        {"<customFilters><customFilter operator=\"notEqual\" val=\"*abc*\"/></customFilters>",
         custom(FilterOp::NotContains, "abc")},
        {"<customFilters><customFilter val=\"*a~*b*\"/></customFilters>", custom(FilterOp::Contains, "a*b")},
        {"<customFilters><customFilter val=\"*ab?c*\"/></customFilters>", custom(FilterOp::Equal, "*ab?c*")},
        {"<customFilters><customFilter val=\"a*b\"/></customFilters>", custom(FilterOp::Equal, "a*b")},
        {"<customFilters><customFilter val=\"abc~*\"/></customFilters>", custom(FilterOp::Equal, "abc~*")},
        {"<customFilters><customFilter val=\"*\"/></customFilters>", custom(FilterOp::BeginsWith, "")},
        {"<customFilters><customFilter val=\"*abc\"/></customFilters>", custom(FilterOp::EndsWith, "abc")},
        {"<customFilters><customFilter val=\"*ab~*\"/></customFilters>", custom(FilterOp::EndsWith, "ab*")},
        {"<customFilters><customFilter operator=\"greaterThan\" val=\"5*\"/></customFilters>",
         custom(FilterOp::GreaterThan, "5*")},
        {"<customFilters and=\"True\"><customFilter val=\"1\"/></customFilters>", custom(FilterOp::Equal, "1")},
        {"<customFilters and=\"1\"><customFilter val=\"a\"/><customFilter operator=\"lessThan\" val=\"b\"/>"
         "<customFilter val=\"c\"/></customFilters>",
         ColumnCond{filter::CustomCond{true, {{FilterOp::Equal, "a"}, {FilterOp::LessThan, "b"}}}}},
        {"<dynamicFilter type=\"Today\"/>", std::nullopt},
        {"<dynamicFilter type=\"M12\"/>", ColumnCond{filter::DynamicCond{{33}}}},
        {"<colorFilter dxfId=\" +7 \" cellColor=\"0\"/>", ColumnCond{filter::ColorCond{false, {}, 7, {}}}},
        {"<colorFilter dxfId=\"x\"/>", ColumnCond{filter::ColorCond{true, {}, {}, {}}}},
        {"<top10 val=\"abc\"/>", ColumnCond{filter::Top10Cond{true, false, 10}}},
        {"<top10 top=\"0\" percent=\"1\" val=\"5\"/>", ColumnCond{filter::Top10Cond{false, true, 5}}},
        {"<filters><filter val=\"a\"/></filters>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.xml), c.cond) << c.xml;
}

TEST(FilterWrite, Table) {
    // Attributes at their default are left out: the equal operator, and="0", top="1", percent="0"
    // and cellColor="1". Wildcards inside the text are escaped before the operator's own asterisks
    // are added, so Contains a*b gives *a~*b*. Two criteria at most are written, which is why the
    // one named third vanishes.
    struct Case {
        ColumnCond cond;
        const char* xml;
    } cases[] = {
        {custom(FilterOp::Contains, "a*b"), "<customFilters><customFilter val=\"*a~*b*\"/></customFilters>"},
        {custom(FilterOp::NotBeginsWith, "x?", true),
         "<customFilters and=\"1\"><customFilter operator=\"notEqual\" val=\"x~?*\"/></customFilters>"},
        {custom(FilterOp::LessThanOrEqual, "<&\""),
         "<customFilters><customFilter operator=\"lessThanOrEqual\" val=\"&lt;&amp;&quot;\"/></customFilters>"},
        {ColumnCond{filter::CustomCond{
             false, {{FilterOp::Equal, "a"}, {FilterOp::EndsWith, "b"}, {FilterOp::Equal, "third"}}}},
         "<customFilters><customFilter val=\"a\"/><customFilter val=\"*b\"/></customFilters>"},
        {ColumnCond{filter::Top10Cond{true, false, 10}}, "<top10 val=\"10\"/>"},
        {ColumnCond{filter::Top10Cond{false, true, 0.5}}, "<top10 top=\"0\" percent=\"1\" val=\"0.5\"/>"},
        {ColumnCond{filter::DynamicCond{{15}}}, "<dynamicFilter type=\"yearToDate\"/>"},
        {ColumnCond{filter::ColorCond{false, {}, 4, {}}}, "<colorFilter dxfId=\"4\" cellColor=\"0\"/>"},
        {ColumnCond{filter::ColorCond{true, {}, {}, {}}}, "<colorFilter dxfId=\"0\"/>"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.cond.xml(), c.xml) << c.xml;

    // Writing and reading back keeps the condition; an Equal text ending in
    // an asterisk reads back as BeginsWith.
    EXPECT_EQ(read(custom(FilterOp::Contains, "a*b~c").xml()), custom(FilterOp::Contains, "a*b~c"));
    // Equal text goes out unescaped, so ab* looks the same in XML as BeginsWith ab, and the reader
    // picks the latter.
    EXPECT_EQ(read(custom(FilterOp::Equal, "ab*").xml()), custom(FilterOp::BeginsWith, "ab"));
}

// Writing through a registrar hands over the format XML and uses the id it returns, whereas plain
// xml() writes the stored id.
TEST(FilterWrite, ColourFormats) {
    std::vector<std::string> registered;
    auto registrar = [&](std::string_view dxf) {
        registered.emplace_back(dxf);
        // Ids start at 11 and grow by one per call, which keeps them apart from the stored id 3
        // used below. An output of 3 would mean that the registrar's answer was ignored.
        return std::uint64_t(registered.size() + 10);
    };
    ColumnCond red{filter::ColorCond{true, 0xFF0000, 3, {}}};
    EXPECT_EQ(red.xml_with(registrar), "<colorFilter dxfId=\"11\"/>");
    // The six-digit colour gains an opaque FF alpha in front, and the fill carries it as both
    // foreground and background.
    EXPECT_EQ(registered.back(),
              "<dxf><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/><bgColor "
              "rgb=\"FFFF0000\"/></patternFill></fill></dxf>");
    // 0x0000AB checks that leading zeros survive: the text must be FF0000AB, not a shortened
    // number.
    ColumnCond font{filter::ColorCond{false, 0x0000AB, {}, {}}};
    font.xml_with(registrar);
    EXPECT_EQ(registered.back(), "<dxf><font><color rgb=\"FF0000AB\"/></font></dxf>");
    // Without a colour, a cell filter means no fill and is registered as patternType none. The
    // font filter below is registered as the automatic colour instead.
    ColumnCond no_fill{filter::ColorCond{true, {}, 3, {}}};
    no_fill.xml_with(registrar);
    EXPECT_EQ(registered.back(), "<dxf><fill><patternFill patternType=\"none\"/></fill></dxf>");
    ColumnCond auto_font{filter::ColorCond{false, {}, 3, {}}};
    auto_font.xml_with(registrar);
    EXPECT_EQ(registered.back(), "<dxf><font><color auto=\"1\"/></font></dxf>");
    // Changed: a colour read from a file with its differential format keeps
    // that format, so a filter on a themed red fill stays one after a save.
    std::string themed = "<dxf><fill><patternFill><bgColor theme=\"5\"/></patternFill></fill></dxf>";
    auto read_back = read("<colorFilter dxfId=\"3\"/>");
    // The next line dereferences the optional, so the test must stop here if nothing was read.
    ASSERT_TRUE(read_back);
    std::get<filter::ColorCond>(read_back->v).dxf = themed;
    EXPECT_EQ(read_back->xml_with(registrar), "<colorFilter dxfId=\"15\"/>");
    EXPECT_EQ(registered.back(), themed);
    // Five writes gave five registrations, so each xml_with call registers once, and the last id
    // is 5 + 10 = 15.
    EXPECT_EQ(registered.size(), 5u);
}

TEST(FilterMatches, TopAndAverage) {
    // The column is deliberately unsorted, because passing values are collected in row order: top
    // 40 percent gives 5 then 4. The count is 5 * 40 / 100 = 2, while 10 percent gives 0.5, which
    // is rounded down and then raised to 1. The average is 3, and the value 3 itself passes
    // neither the above nor the below test.
    std::vector<double> five = {5, 1, 4, 2, 3};
    struct Case {
        const char* what;
        ColumnCond cond;
        std::vector<double> passing;
    } cases[] = {
        {"top 0 keeps the largest", ColumnCond{filter::Top10Cond{true, false, 0}}, {5}},
        {"top 10 percent of five keeps one", ColumnCond{filter::Top10Cond{true, true, 10}}, {5}},
        {"top 40 percent", ColumnCond{filter::Top10Cond{true, true, 40}}, {5, 4}},
        {"more than the count keeps all", ColumnCond{filter::Top10Cond{true, false, 99}}, {5, 1, 4, 2, 3}},
        {"bottom 2", ColumnCond{filter::Top10Cond{false, false, 2}}, {1, 2}},
        {"NaN count acts as one", ColumnCond{filter::Top10Cond{true, false, std::nan("")}}, {5}},
        {"above average", ColumnCond{filter::DynamicCond{filter::ABOVE_AVERAGE}}, {5, 4}},
        {"below average", ColumnCond{filter::DynamicCond{filter::BELOW_AVERAGE}}, {1, 2}},
    };
    for (const auto& c : cases) {
        std::vector<double> got;
        for (double x : five)
            if (c.cond.matches("", true, x, five)) got.push_back(x);
        EXPECT_EQ(got, c.passing) << c.what;
        // A text cell fails these conditions whatever its number field holds, and with an empty
        // column even a number fails.
        EXPECT_FALSE(c.cond.matches("text", false, 0, five)) << c.what;
        EXPECT_FALSE(c.cond.matches("", true, 5, {})) << c.what;
    }
    std::vector<double> three = {1, 2, 3};
    auto above = ColumnCond{filter::DynamicCond{filter::ABOVE_AVERAGE}};
    EXPECT_TRUE(above.matches("", true, 3, three));
    EXPECT_FALSE(above.matches("", true, 2, three));
    // The condition compares with a threshold and does not count rows, so both sevens pass a top 1
    // filter.
    std::vector<double> ties = {7, 7, 1};
    auto top1 = ColumnCond{filter::Top10Cond{true, false, 1}};
    EXPECT_TRUE(top1.matches("", true, 7, ties));
    // A NaN cell is never selected, even though NaN ranks above 1.0 in the order used to find the
    // threshold.
    std::vector<double> with_nan = {std::nan(""), 1.0};
    EXPECT_FALSE(top1.matches("", true, std::nan(""), with_nan));
}

TEST(FilterMatches, CustomTable) {
    // Text comparison ignores case, for Cyrillic too. A criterion that parses as a number is
    // compared numerically: 5,5 is 5.5, (3) is -3, and 1.2.2024 is read day first as 1 February
    // 2024, serial 45323. Against such a criterion a text cell fails LessThan but passes NotEqual,
    // and a NaN cell likewise passes NotEqual and fails Equal.
    struct Case {
        FilterOp op;
        const char* criterion;
        const char* text;
        bool is_number;
        double number;
        bool passes;
    } cases[] = {
        {FilterOp::BeginsWith, "АБ", "абв", false, 0, true},
        {FilterOp::Contains, "", "anything", false, 0, true},
        {FilterOp::NotEndsWith, "z", "xyz", false, 0, false},
        {FilterOp::GreaterThan, "5", "7", true, 7, true},
        {FilterOp::GreaterThan, "5,5", "5.7", true, 5.7, true},
        {FilterOp::LessThan, "5", "abc", false, 0, false},
        {FilterOp::NotEqual, "5", "abc", false, 0, true},
        {FilterOp::Equal, "1.2.2024", "45323", true, 45323, true},
        {FilterOp::Equal, "(3)", "-3", true, -3, true},
        {FilterOp::Equal, "abc", "ABC", false, 0, true},
        {FilterOp::LessThan, "b", "a", false, 0, true},
        {FilterOp::LessThan, "ab", "a", false, 0, true},
        {FilterOp::NotEqual, "1", "", true, std::nan(""), true},
        {FilterOp::Equal, "1", "", true, std::nan(""), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter::custom_matches(c.op, c.criterion, c.text, c.is_number, c.number), c.passes)
            << int(c.op) << " " << c.criterion << " " << c.text;
    auto both = ColumnCond{filter::CustomCond{true, {{FilterOp::GreaterThan, "1"}, {FilterOp::LessThan, "5"}}}};
    auto either = ColumnCond{filter::CustomCond{false, {{FilterOp::LessThan, "1"}, {FilterOp::GreaterThan, "5"}}}};
    EXPECT_TRUE(both.matches("3", true, 3, {}));
    EXPECT_FALSE(both.matches("7", true, 7, {}));
    EXPECT_TRUE(either.matches("7", true, 7, {}));
    EXPECT_FALSE(either.matches("3", true, 3, {}));
    // With no criteria, the all form passes every cell and the any form passes none, as is usual
    // for empty conjunctions and disjunctions.
    ColumnCond all_of_none{filter::CustomCond{true, {}}}, any_of_none{filter::CustomCond{false, {}}};
    EXPECT_TRUE(all_of_none.matches("", false, 0, {}));
    EXPECT_FALSE(any_of_none.matches("", false, 0, {}));
}

// The tilde escapes itself as well as the wildcards. Unescaping gives nothing when it meets a bare
// wildcard or a lone trailing tilde, which tells a real pattern from literal text.
TEST(FilterEscapes, Table) {
    EXPECT_EQ(filter::escape("a*b?c~"), "a~*b~?c~~");
    EXPECT_EQ(filter::unescape("a~*b~~"), "a*b~");
    EXPECT_EQ(filter::unescape("a*"), std::nullopt);
    EXPECT_EQ(filter::unescape("a?"), std::nullopt);
    EXPECT_EQ(filter::unescape("a~"), std::nullopt);
}

TEST(FilterDates, SerialsAndKinds) {
    using tavrinel_calc::date::DateSystem;
    using tavrinel_calc::date::Ymd;
    // The time of day is dropped, so 2958465.9 is still the last supported day, and the next whole
    // serial has no date. A negative serial is refused before rounding could turn -0.5 into day 0.
    EXPECT_EQ(filter::ymd(DateSystem::Date1900, 2958465.9), (Ymd{9999, 12, 31}));
    EXPECT_EQ(filter::ymd(DateSystem::Date1900, 2958466), std::nullopt);
    EXPECT_EQ(filter::ymd(DateSystem::Date1900, -0.5), std::nullopt);
    EXPECT_EQ(filter::ymd(DateSystem::Date1900, 0.5), tavrinel_calc::date::from_serial(0));
    EXPECT_EQ(filter::ymd(DateSystem::Date1904, 0), (Ymd{1904, 1, 1}));
    // Sunday 2024-03-10 lies in the week of Monday 2024-03-04.
    filter::DynKind this_week{3}, last_month{7}, year_to_date{15};
    EXPECT_TRUE(this_week.date_matches({2024, 3, 10}, {2024, 3, 4}));
    // The week ends with Sunday 10 March, so Monday 11 March already belongs to the next one.
    EXPECT_FALSE(this_week.date_matches({2024, 3, 11}, {2024, 3, 10}));
    // Last month has to step back over the year boundary when today is in January.
    EXPECT_TRUE(last_month.date_matches({2023, 12, 31}, {2024, 1, 15}));
    // Year to date stops at today, so 2 June fails when today is 1 June.
    EXPECT_FALSE(year_to_date.date_matches({2024, 6, 2}, {2024, 6, 1}));
    // Kinds run from 0 to 33, the same range that the comparison with Python loops over.
    EXPECT_EQ(filter::DynKind::from_u8(33), filter::DynKind{33});
    EXPECT_EQ(filter::DynKind::from_u8(34), std::nullopt);
}

TEST(FilterDates, AgreeWithDatetime) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::run("/usr/bin/python3 -c 'import datetime'"), "python3");
    auto out = sheet_test::scratch() / "dyn.txt";
    ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::script("dyn_periods.py") + " " +
                                sheet_test::quote(out.string())))
        << sheet_test::last_stderr();
    std::istringstream lines(sheet_test::read_file(out));
    std::string today, day, bits;
    // Reads dates by fixed position, as in 2024-03-10: four digits of year at 0, two of month at 5
    // and two of day at 8. Dates must be zero-padded for this to work.
    auto ymd = [](const std::string& s) {
        return tavrinel_calc::date::Ymd{std::stoll(s.substr(0, 4)), std::uint32_t(std::stoul(s.substr(5, 2))),
                                        std::uint32_t(std::stoul(s.substr(8, 2)))};
    };
    std::size_t failures = 0;
    while (lines >> today >> day >> bits) {
        // Character k of the third field is the expected answer for kind k, so each line needs at
        // least 34 characters, in the order of DYN_NAMES.
        for (std::uint8_t k = 0; k < 34; ++k) {
            bool got = filter::DynKind{k}.date_matches(ymd(day), ymd(today));
            // The counter grows on mismatches only, since && skips it otherwise. The first 20 are
            // printed, but all are counted for the final check.
            if (got != (bits[k] == '1') && failures++ < 20)
                ADD_FAILURE() << filter::DYN_NAMES[k] << " date " << day << " today " << today;
        }
    }
    EXPECT_EQ(failures, 0u);
}

// The clock callback is a lambda without captures, so the time it returns has to live outside the
// test body.
tavrinel_calc::functions::time::Instant fixed_now;

// Changed: today is the local date of the clock TODAY() reads, not the UTC
// date, so filtering and TODAY() agree just after local midnight east of UTC.
TEST(FilterDates, TodayIsTheDateTodayGives) {
    namespace time_fn = tavrinel_calc::functions::time;
    struct Case {
        const char* tz;
        std::int64_t seconds;
    } cases[] = {
        {"UTC0", 1'704'067'200},         // 2024-01-01 00:00 UTC
        {"MSK-3", 1'704'056'400 + 600},  // 00:10 in Moscow, still 2023-12-31 in UTC
        {"EST5", 1'704'067'200 + 3600},  // 2023-12-31 20:00 in New York
    };
    for (const auto& c : cases) {
        fixed_now = {c.seconds, 0};
        // The earlier clock is kept and put back at the end of each pass, so that later tests do
        // not see the fixed time.
        auto previous = time_fn::set_clock([] { return fixed_now; });
        {
            // The zone must be in force before the recalculation and stay so until both serials
            // are compared, hence the inner block.
            sheet_test::Zone zone(c.tz);
            tavrinel_calc::book::Workbook wb;
            wb.add_sheet("S");
            ASSERT_TRUE(wb.set_input(0, 0, 0, "=TODAY()"));
            wb.recalc();
            auto v = wb.value(0, 0, 0);
            ASSERT_TRUE(v.is_number());
            // The first two cases give 45292, 1 January 2024, and the New York case gives 45291,
            // because the evening there is still in December.
            EXPECT_EQ(filter::today_serial(wb), std::int64_t(v.number())) << c.tz;
            // Serials in the 1904 system are 1462 lower: 45292 becomes 43830. The value of v was
            // taken before the switch, so it still counts from 1900.
            wb.set_date_system(tavrinel_calc::date::DateSystem::Date1904);
            EXPECT_EQ(filter::today_serial(wb) + 1462, std::int64_t(v.number())) << c.tz;
        }
        time_fn::set_clock(previous);
    }
}

TEST(FilterSnapshot, RoundTripAndErrors) {
    using B = tavrinel_wire::Bytes;
    // One condition of each alternative is used. The NaN count passes only if equality treats two
    // NaN counts as the same.
    std::vector<ColumnCond> conds = {
        custom(FilterOp::NotContains, "x"),
        ColumnCond{filter::Top10Cond{false, true, std::nan("")}},
        ColumnCond{filter::DynamicCond{{33}}},
        ColumnCond{filter::ColorCond{false, 0xABCDEF, 9, "<dxf/>"}},
    };
    for (const auto& c : conds) EXPECT_EQ(tavrinel_wire::decode<ColumnCond>(tavrinel_wire::encode(c)), c);
    auto invalid = [](std::string_view w) { return tavrinel_wire::WireError::invalid(w); };
    // The first byte selects the alternative, 0 to 3, so 4 is refused. The next cases reach
    // deeper: operator 12, dynamic kind 34, a flag byte of 2 and an option tag of 2. The last
    // claims 50 criteria with no bytes behind them and must fail on the length limit.
    EXPECT_EQ(tavrinel_wire::decode<ColumnCond>(B{4}).error(), invalid("variant"));
    EXPECT_EQ(tavrinel_wire::decode<ColumnCond>(B{0, 0, 1, 12, 0}).error(), invalid("variant"));
    EXPECT_EQ(tavrinel_wire::decode<ColumnCond>(B{2, 34}).error(), invalid("variant"));
    EXPECT_EQ(tavrinel_wire::decode<ColumnCond>(B{0, 2, 0}).error(), invalid("bool"));
    EXPECT_EQ(tavrinel_wire::decode<ColumnCond>(B{3, 1, 2}).error(), invalid("option"));
    EXPECT_EQ(tavrinel_wire::decode<ColumnCond>(B{0, 0, 50}).error(), tavrinel_wire::WireError::limit("length"));
}

// The threshold of a top or bottom selection, found by a heap for a few
// items and by selection for many, against sorting the whole column by the
// total order; NaNs and signed zeros included.
TEST(FilterMatches, SelectionAgreesWithSorting) {
    // A fixed seed makes every run use the same columns, so a reported round and row can be
    // reproduced.
    std::mt19937_64 rng(5);
    for (int round = 0; round < 60; ++round) {
        // Sizes are powers of two from 1 to 8192, repeating every 14 rounds, to cover small and
        // large columns.
        std::size_t size = std::size_t(1) << (round % 14);
        std::vector<double> column(size);
        // Values are quarters from -25 to 24.75. With only 200 distinct values, large columns are
        // full of ties at the threshold. The cast to signed comes before the subtraction, which
        // would otherwise wrap.
        for (auto& x : column) x = double(std::int64_t(rng() % 200) - 100) / 4;
        if (round % 3 == 1) column[rng() % size] = std::nan("");
        if (round % 5 == 2) column[rng() % size] = -0.0;
        bool top = round % 2 == 0;
        // Rounds 0 and 1 of every four use a count up to 5999, often above the column size; rounds
        // 2 and 3 use a percentage from 0 to 99.
        double val = round % 4 < 2 ? double(rng() % 6000) : double(rng() % 100);
        ColumnCond cond{filter::Top10Cond{top, round % 4 >= 2, val}};
        std::vector<double> sorted = column;
        std::sort(sorted.begin(), sorted.end(), [&](double a, double b) {
            // Maps the bits of a double to an integer with the same order. Flipping the lower bits
            // of negatives puts larger magnitudes lower, and -0.0 becomes -1, just below the 0 of
            // +0.0. A positive NaN lands above infinity. Plain < on NaN would break the ordering
            // that std::sort requires.
            auto key = [](double d) {
                auto bits = std::bit_cast<std::int64_t>(d);
                return bits < 0 ? bits ^ 0x7FFFFFFFFFFFFFFF : bits;
            };
            return top ? key(a) > key(b) : key(a) < key(b);
        });
        // For 8 rows and 30 percent this gives floor(2.4) = 2. The clamp below lifts a count of 0
        // to 1 and limits it to the column size, so the index into sorted stays valid.
        double n = round % 4 >= 2 ? std::max(1.0, std::floor(double(size) * val / 100)) : val;
        std::size_t count = std::clamp<std::size_t>(std::size_t(n), 1, size);
        double threshold = sorted[count - 1];
        std::vector<std::uint8_t> marks(size);
        // The whole-column marking and the per-cell matches call are both held to the same
        // expected value, so they cannot drift apart.
        filter::ColumnThreshold::of(cond, column).mark(column, marks);
        for (std::size_t i = 0; i < size; ++i) {
            // These are ordinary comparisons, unlike the sort: both zeros are equal here, and a
            // NaN threshold lets no row pass.
            bool expected = !std::isnan(column[i]) && (top ? column[i] >= threshold : column[i] <= threshold);
            ASSERT_EQ(bool(marks[i]), expected) << "round " << round << " row " << i;
            ASSERT_EQ(cond.matches("", true, column[i], column), expected) << "round " << round << " row " << i;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

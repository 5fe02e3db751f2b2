// The worksheet text written around the cells, checked against the texts
// the file format expects and read back through SheetLayout::read.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-calc-xlsx/xml_text.h"
#include "tools.h"

namespace sl = tavrinel_calc_xlsx::sheet_layout;
namespace cond = tavrinel_calc_xlsx::cond;
namespace filter = tavrinel_calc_xlsx::filter;
using sl::Merge;
using sl::SheetLayout;

namespace TAVRINEL_FILE_LOCAL {

// sheetFormatPr is written even when a layout sets nothing, so the expected heads below end in
// this text unless a case changes the row format or the columns.
constexpr std::string_view EMPTY_HEAD = R"(<sheetFormatPr defaultRowHeight="15"/>)";

// Cuts the head from the cols element to its end, which works because cols is the last thing
// head_xml writes. A layout with no column settings has no such element and gives an empty string.
std::string cols_of(const SheetLayout& l) {
    std::string h = l.head_xml();
    auto at = h.find("<cols>");
    return at == std::string::npos ? "" : h.substr(at);
}

// tail_xml_with asks this callback for the number of a differential format. No layout here sets a
// conditional format, so a constant is enough.
std::size_t no_dxf(const cond::Dxf&) {
    return 0;
}

// The layout written as a whole worksheet and read back.
SheetLayout round_trip(const SheetLayout& l, std::uint32_t rows) {
    // The head goes before sheetData and the tail after it, the element order a worksheet
    // requires.
    std::string inner = l.head_xml() + "<sheetData>";
    // Only rows below the given count are written, so a row setting at or past it would be lost
    // and the comparison would fail.
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::string a = l.row_attrs(r);
        // row_attrs takes a zero-based row while the r attribute counts from 1. Its text begins
        // with a space, so it joins the tag directly, and a row with no attributes is left out.
        if (!a.empty()) inner += "<row r=\"" + std::to_string(r + 1) + "\"" + a + "/>";
    }
    inner += "</sheetData>" + l.tail_xml_with(no_dxf);
    auto root = sheet_test::parse(sheet_test::worksheet(inner));
    return SheetLayout::read(root.children);
}

TEST(HeadXml, Table) {
    // Applies one change to a fresh default layout, so no case sees the settings of another.
    auto with = [](auto change) {
        SheetLayout l;
        change(l);
        return l.head_xml();
    };
    struct Case {
        const char* what;
        std::string got, want;
    } cases[] = {
        {"empty layout", with([](auto&) {}), std::string(EMPTY_HEAD)},
        {"one frozen row", with([](auto& l) {
             // The pair is frozen rows, then frozen columns. The first cell that scrolls is one
             // past them, so {1, 0} gives A2.
             l.frozen = {1, 0};
         }),
         R"(<sheetViews><sheetView workbookViewId="0"><pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" )"
         R"(state="frozen"/></sheetView></sheetViews>)" +
             std::string(EMPTY_HEAD)},
        {"three rows, two columns", with([](auto& l) {
             // Two columns and three rows put the scrolling pane at column index 2 and row index
             // 3, which is C4. With both splits present the active pane is bottomRight.
             l.frozen = {3, 2};
         }),
         R"(<sheetViews><sheetView workbookViewId="0"><pane xSplit="2" ySplit="3" topLeftCell="C4" )"
         R"(activePane="bottomRight" state="frozen"/></sheetView></sheetViews>)" +
             std::string(EMPTY_HEAD)},
        {"columns only", with([](auto& l) {
             // Past Z the letters double: index 26 is AA, so 27 frozen columns start the scrolling
             // pane at AB. No ySplit is written for zero rows.
             l.frozen = {0, 27};
         }),
         R"(<sheetViews><sheetView workbookViewId="0"><pane xSplit="27" topLeftCell="AB1" activePane="topRight" )"
         R"(state="frozen"/></sheetView></sheetViews>)" +
             std::string(EMPTY_HEAD)},
        {"view attributes without panes", with([](auto& l) { l.raw.view_attrs = R"( zoomScale="150")"; }),
         R"(<sheetViews><sheetView zoomScale="150" workbookViewId="0"/></sheetViews>)" + std::string(EMPTY_HEAD)},
        {"grid lines off", with([](auto& l) { l.show_gridlines = false; }),
         R"(<sheetViews><sheetView showGridLines="0" workbookViewId="0"/></sheetViews>)" + std::string(EMPTY_HEAD)},
        {"grid lines off beside a pane and kept attributes", with([](auto& l) {
             // Fixes the attribute order: showGridLines, then the kept attributes as they stand,
             // then workbookViewId. The kept text brings its own leading space.
             l.show_gridlines = false;
             l.raw.view_attrs = R"( zoomScale="150")";
             l.frozen = {1, 0};
         }),
         R"(<sheetViews><sheetView showGridLines="0" zoomScale="150" workbookViewId="0"><pane ySplit="1" )"
         R"(topLeftCell="A2" activePane="bottomLeft" state="frozen"/></sheetView></sheetViews>)" +
             std::string(EMPTY_HEAD)},
        {"empty view attributes", with([](auto& l) { l.raw.view_attrs = ""; }), std::string(EMPTY_HEAD)},
        {"summary left alone", with([](auto& l) { l.summary_left = true; }),
         R"(<sheetPr><outlinePr summaryBelow="1" summaryRight="0"/></sheetPr>)" + std::string(EMPTY_HEAD)},
        {"summary above alone", with([](auto& l) { l.summary_above = true; }),
         R"(<sheetPr><outlinePr summaryBelow="0" summaryRight="1"/></sheetPr>)" + std::string(EMPTY_HEAD)},
        {"fit to pages", with([](auto& l) {
             // The head carries only the fitToPage flag; the two numbers of the pair do not appear
             // in it.
             l.page_setup.fit = std::pair{1u, 0u};
         }),
         R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)" + std::string(EMPTY_HEAD)},
        {"code name with markup", with([](auto& l) { l.raw.code_name = R"(A&B"<C>)"; }),
         R"(<sheetPr codeName="A&amp;B&quot;&lt;C>"></sheetPr>)" + std::string(EMPTY_HEAD)},
        {"code name, tab colour, summary and fit in order", with([](auto& l) {
             // The children of sheetPr have a fixed sequence in the format: tabColor, outlinePr,
             // pageSetUpPr. The code name is an attribute and is escaped, while the tab colour is
             // put in as ready markup.
             l.raw.code_name = "Sheet1";
             l.raw.tab_color = R"(<tabColor rgb="FFFF0000"/>)";
             l.summary_above = true;
             l.page_setup.fit = std::pair{1u, 1u};
         }),
         R"(<sheetPr codeName="Sheet1"><tabColor rgb="FFFF0000"/><outlinePr summaryBelow="0" summaryRight="1"/>)"
         R"(<pageSetUpPr fitToPage="1"/></sheetPr>)" +
             std::string(EMPTY_HEAD)},
        {"format with every attribute", with([](auto& l) {
             // A default height other than 15 also brings customHeight="1".
             l.default_row_height = 14.4;
             // Widths are written in 256ths, with 7 pixels to a character and 5 of padding. 8.43
             // characters are 59 pixels, 64 with padding; 64 / 7 cut down to a 256th is 2340 / 256
             // = 9.140625.
             l.default_col_width = 8.43;
             // The explicit default width wins over the base width: the column below gets
             // 9.140625, not the 11.42578125 that a base of 10 gives alone.
             l.base_col_width = 10;
             // Keys are zero-based rows and values are levels. The format element takes the
             // deepest level in use, here 2 of {1, 2}.
             l.row_levels = {{3, 1}, {4, 2}};
             l.col_levels = {{1, 3}};
         }),
         R"(<sheetFormatPr defaultRowHeight="14.4" defaultColWidth="9.140625" baseColWidth="10" customHeight="1" )"
         R"(outlineLevelRow="2" outlineLevelCol="3"/><cols><col min="2" max="2" width="9.140625" outlineLevel="3"/>)"
         R"(</cols>)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(HeadXml, ColumnRuns) {
    auto with = [](auto change) {
        SheetLayout l;
        change(l);
        return cols_of(l);
    };
    struct Case {
        const char* what;
        std::string got, want;
    } cases[] = {
        {"three equal and one other", with([](auto& l) {
             // Neighbours with equal settings share one col element, so indexes 0 to 2 become min
             // 1, max 3. 20 characters are 145 pixels with padding, and 145 / 7 cut to a 256th is
             // 20.7109375.
             l.col_widths = {{0, 20}, {1, 20}, {2, 20}, {3, 5}};
         }),
         R"(<cols><col min="1" max="3" width="20.7109375" customWidth="1"/>)"
         R"(<col min="4" max="4" width="5.7109375" customWidth="1"/></cols>)"},
        {"equal widths, not adjacent", with([](auto& l) {
             // Column 1 has no settings, and a run must not bridge it, or it would gain a width of
             // its own.
             l.col_widths = {{0, 20}, {2, 20}};
         }),
         R"(<cols><col min="1" max="1" width="20.7109375" customWidth="1"/>)"
         R"(<col min="3" max="3" width="20.7109375" customWidth="1"/></cols>)"},
        {"hidden without width: 8.43", with([](auto& l) { l.hidden_cols = {4}; }),
         R"(<cols><col min="5" max="5" width="9.140625" hidden="1"/></cols>)"},
        {"base width 10 gives 10.71", with([](auto& l) {
             // Ten characters are 75 pixels with padding, rounded up to a multiple of 8: 80
             // pixels. That is (80 - 5) / 7 = 10.71 characters shown, and 80 / 7 cut to a 256th is
             // 11.42578125 in the file.
             l.base_col_width = 10;
             l.hidden_cols = {0};
         }),
         R"(<cols><col min="1" max="1" width="11.42578125" hidden="1"/></cols>)"},
        {"hidden splits a run", with([](auto& l) {
             l.col_widths = {{0, 20}, {1, 20}};
             l.hidden_cols = {1};
         }),
         R"(<cols><col min="1" max="1" width="20.7109375" customWidth="1"/>)"
         R"(<col min="2" max="2" width="20.7109375" customWidth="1" hidden="1"/></cols>)"},
        {"levels and collapsed", with([](auto& l) {
             // Equal widths are not enough to share a run; level and collapsed mark must match
             // too. The mark sits on column 3, just after the group it belongs to.
             l.col_levels = {{0, 1}, {1, 1}, {2, 2}};
             l.collapsed_cols = {3};
         }),
         R"(<cols><col min="1" max="2" width="9.140625" outlineLevel="1"/>)"
         R"(<col min="3" max="3" width="9.140625" outlineLevel="2"/>)"
         R"(<col min="4" max="4" width="9.140625" collapsed="1"/></cols>)"},
        {"narrow widths in twelfths", with([](auto& l) {
             // Below one character the padding shrinks with the width, at 12 pixels a character:
             // 0.5 is 6 pixels, and 6 / 7 cut to a 256th is 0.85546875. Zero stays zero but still
             // counts as a custom width.
             l.col_widths = {{0, 0.5}, {1, 0}};
         }),
         R"(<cols><col min="1" max="1" width="0.85546875" customWidth="1"/>)"
         R"(<col min="2" max="2" width="0" customWidth="1"/></cols>)"},
        {"last column", with([](auto& l) { l.hidden_cols = {16'383}; }),
         R"(<cols><col min="16384" max="16384" width="9.140625" hidden="1"/></cols>)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(RowAttrs, Table) {
    SheetLayout l;
    // Row 1 stands in both height maps. The custom height must win, 30.75 over 14.4, and only a
    // custom height is marked customHeight.
    l.row_heights = {{0, 20}, {1, 14.4}};
    l.custom_row_heights = {{1, 30.75}};
    l.hidden_rows = {2};
    l.row_levels = {{2, 3}};
    l.collapsed_rows = {3};
    struct Case {
        std::uint32_t row;
        const char* want;
    } cases[] = {
        {0, R"( ht="20")"},
        {1, R"( ht="30.75" customHeight="1")"},
        {2, R"( hidden="1" outlineLevel="3")"},
        {3, R"( collapsed="1")"},
        {4, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(l.row_attrs(c.row), c.want) << c.row;
    EXPECT_EQ(SheetLayout{}.row_attrs(0), "");
}

TEST(TailXml, Table) {
    SheetLayout plain;
    // The page setup's own text ends the tail even for a default layout, so it is taken from there
    // and added to each expected text.
    std::string page = plain.page_setup.tail_xml();
    auto with = [](auto change) {
        SheetLayout l;
        change(l);
        return l.tail_xml_with(no_dxf);
    };
    sl::AutoFilter criteria;
    // An area is first row, first column, last row, last column, zero-based and inclusive: {0, 0,
    // 19, 3} is A1:D20.
    criteria.area = {0, 0, 19, 3};
    criteria.values[2] = {"a&b<c", R"(say "hi")", "x>y"};
    criteria.values[1] = {"one"};
    // A date is year, month, day, and a zero ends it early: {2024, 3, 0} groups by month, {2023,
    // 0, 0} by year.
    criteria.dates[1] = {{2024, 3, 0}, {2023, 0, 0}, {2022, 1, 5}};
    // An entry with no dates still writes its filterColumn, with an empty filters element.
    criteria.dates[3] = {};
    struct Case {
        const char* what;
        std::string got, want;
    } cases[] = {
        {"nothing after the cells", with([](auto&) {}), page},
        {"kept protection", with([](auto& l) { l.raw.protection = R"(<sheetProtection sheet="1" objects="1"/>)"; }),
         R"(<sheetProtection sheet="1" objects="1"/>)" + page},
        {"filter without criteria", with([](auto& l) {
             l.autofilter = sl::AutoFilter{{0, 0, 19, 3}};
         }),
         R"(<autoFilter ref="A1:D20"/>)" + page},
        {"filter on one cell", with([](auto& l) {
             l.autofilter = sl::AutoFilter{{1, 1, 1, 1}};
         }),
         R"(<autoFilter ref="B2:B2"/>)" + page},
        {"values then dates, escaped", with([&](auto& l) { l.autofilter = criteria; }),
         R"(<autoFilter ref="A1:D20"><filterColumn colId="1"><filters><filter val="one"/>)"
         R"(<dateGroupItem year="2024" month="3" dateTimeGrouping="month"/>)"
         R"(<dateGroupItem year="2023" dateTimeGrouping="year"/>)"
         R"(<dateGroupItem year="2022" month="1" day="5" dateTimeGrouping="day"/></filters></filterColumn>)"
         R"(<filterColumn colId="2"><filters><filter val="a&amp;b&lt;c"/><filter val="say &quot;hi&quot;"/>)"
         R"(<filter val="x>y"/></filters></filterColumn>)"
         R"(<filterColumn colId="3"><filters></filters></filterColumn></autoFilter>)" +
             page},
        {"two merges in list order", with([](auto& l) {
             // Merges keep the order of the list; C5:D6 stays ahead of A1:A2.
             l.merges = {{4, 2, 5, 3}, {0, 0, 1, 0}};
         }),
         R"(<mergeCells count="2"><mergeCell ref="C5:D6"/><mergeCell ref="A1:A2"/></mergeCells>)" + page},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(TailXml, ModelledProtectionWinsOverKept) {
    SheetLayout l;
    l.raw.protection = R"(<sheetProtection password="CE4B" sheet="1"/>)";
    l.sheet_protection = tavrinel_calc_xlsx::protect::SheetProtection{};
    std::string t = l.tail_xml_with(no_dxf);
    EXPECT_EQ(t.find(*l.raw.protection), std::string::npos);
    // rfind from position 0 tests for a prefix: the modelled protection must open the tail.
    EXPECT_EQ(t.rfind(l.sheet_protection->xml(), 0), 0u);
}

TEST(TailXml, PrinterSettingsRelationship) {
    SheetLayout l;
    // An empty object will do, since only the relationship reference is checked, not the settings.
    l.raw.printer_settings = std::make_shared<const tavrinel_calc_xlsx::drawing::Drawing>();
    // The default page setup writes no pageSetup element of its own.
    l.page_setup.header_footer.odd_header = "&CPage";
    std::string t = l.tail_xml_with(no_dxf);
    auto set = t.find(R"(<pageSetup r:id="rIdKvPrinter"/>)");
    ASSERT_NE(set, std::string::npos) << t;
    // The header and footer must follow pageSetup directly, as the format orders them.
    EXPECT_EQ(t.find("<headerFooter"), set + std::strlen(R"(<pageSetup r:id="rIdKvPrinter"/>)"));

    // Now the page setup writes a pageSetup element itself. The relationship has to go into that
    // one, and first and last match being equal shows there is no second.
    l.page_setup.landscape = true;
    t = l.tail_xml_with(no_dxf);
    EXPECT_NE(t.find(R"(r:id="rIdKvPrinter")"), std::string::npos) << t;
    EXPECT_EQ(t.find("<pageSetup"), t.rfind("<pageSetup")) << t;

    l.page_setup = {};
    t = l.tail_xml_with(no_dxf);
    EXPECT_NE(t.find(R"(<pageSetup r:id="rIdKvPrinter"/>)"), std::string::npos) << t;
}

// Every column named here has a width of its own: the reader keeps the width
// of a col element without customWidth, so a column written with the
// default width would read back with that width as its own.
TEST(LayoutWrite, ReadsBackEqual) {
    SheetLayout l;
    l.default_row_height = 14.4;
    l.base_col_width = 10;
    l.col_widths = {{0, 8.43}, {1, 8.43}, {5, 30.14}, {6, 0.5}, {7, 255}};
    l.hidden_cols = {1, 7};
    l.col_levels = {{5, 1}};
    l.collapsed_cols = {6};
    l.row_heights = {{2, 12.75}};
    l.custom_row_heights = {{0, 30}};
    l.hidden_rows = {3};
    l.row_levels = {{3, 2}};
    l.collapsed_rows = {4};
    l.summary_left = true;
    l.frozen = {2, 1};
    l.merges = {{0, 0, 1, 1}, {8, 3, 8, 5}};
    l.autofilter = sl::AutoFilter{{9, 0, 40, 2}};
    // A vertical tab is not allowed in XML 1.0, so it comes back only if the writer escapes it and
    // the reader undoes that.
    l.autofilter->values[0] = {"a&<b\"", "x>y", "tab\vhere"};
    l.autofilter->values[1] = {"v"};
    l.autofilter->dates[1] = {{2024, 3, 0}};
    // Ten rows cover the row settings above, which end at index 4.
    SheetLayout back = round_trip(l, 10);
    // Widths and filter are compared on their own first, so a failure names the part. The reader
    // must turn 9.140625 back into exactly 8.43.
    EXPECT_EQ(back.col_widths, l.col_widths);
    EXPECT_EQ(back.autofilter, l.autofilter);
    EXPECT_TRUE(back == l) << l.head_xml() << l.tail_xml_with(no_dxf);
    // A second save writes the same text.
    EXPECT_EQ(back.head_xml(), l.head_xml());
    EXPECT_EQ(back.tail_xml_with(no_dxf), l.tail_xml_with(no_dxf));
}

// Tiny, subnormal, huge, integers above 2^53 and random bit patterns.
std::vector<double> sample_doubles() {
    // The fixed seed gives both number tests the same samples.
    std::mt19937_64 rng(7);
    std::vector<double> values = {
        5e-324, 2.2250738585072014e-308, 1e300, 1.7976931348623157e308, 9007199254740993.0, 18446744073709551616.0, 0.1,
        14.4};
    for (int i = 0; i < 2000; ++i) {
        std::uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // Random bits can also form infinities and NaN, which have no decimal text; they are
        // dropped, and the sign with them.
        if (std::isfinite(d)) values.push_back(std::abs(d));
    }
    // The shift leaves 53 bits, which a double holds exactly; scaling by up to 2^79 then gives
    // large whole numbers.
    for (int i = 0; i < 200; ++i) values.push_back(std::ldexp(double(rng() >> 11), int(rng() % 80)));
    return values;
}

// The number a row height is written as.
std::string written(double v) {
    SheetLayout l;
    // The plain height map is used because a custom height would add a second attribute and spoil
    // the cut below.
    l.row_heights[0] = v;
    std::string a = l.row_attrs(0);
    EXPECT_EQ(a.rfind(" ht=\"", 0), 0u) << a;
    // Drops the five characters before the number and the closing quote: from ht="20" with its
    // leading space, 20 is left. The size check keeps the unsigned subtraction from wrapping.
    return a.size() > 6 ? a.substr(5, a.size() - 6) : std::string();
}

// Every written number reads back to the same double and has no exponent.
TEST(LayoutWrite, NumbersRoundTrip) {
    for (double v : sample_doubles()) {
        std::string text = written(v);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        double back = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(ec, std::errc()) << text;
        // from_chars stops quietly at the first character it cannot use, so the end must be
        // checked as well.
        EXPECT_EQ(end, text.data() + text.size());
        // Compares bits, not values, so a result one unit off in the last place fails.
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
    }
}

// Python's float, an independent decimal reader, gives the same doubles.
TEST(LayoutWrite, NumbersReadBackInPython) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::run("/usr/bin/python3 -c pass"), "python3");
    std::vector<double> values = sample_doubles();
    std::string texts, want;
    char hex[24];
    for (double v : values) {
        texts += written(v) + "\n";
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // Sixteen digits, a line feed and the closing null need 18 of the 24 bytes.
        std::snprintf(hex, sizeof hex, "%016llx\n", static_cast<unsigned long long>(bits));
        want += hex;
    }
    auto in = sheet_test::scratch() / "numbers.txt", out = sheet_test::scratch() / "numbers.bits";
    sheet_test::write_file(in, texts);
    // Python packs and unpacks both as little-endian, so it prints the same 16 digits as above on
    // any host. One process reads all the numbers, one to a line.
    ASSERT_TRUE(
        sheet_test::run("/usr/bin/python3 -c 'import struct,sys\nfor t in open(sys.argv[1]): "
                        "print(\"%016x\" % struct.unpack(\"<Q\", struct.pack(\"<d\", float(t)))[0])' " +
                        sheet_test::quote(in.string()) + " >" + sheet_test::quote(out.string())))
        << sheet_test::last_stderr();
    EXPECT_EQ(sheet_test::read_file(out), want);
}

}  // namespace TAVRINEL_FILE_LOCAL

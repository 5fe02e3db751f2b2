// SheetLayout::read over small worksheets, one behaviour per test.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"

namespace sl = tavrinel_calc_xlsx::sheet_layout;
using sl::Merge;
using sl::SheetLayout;

namespace TAVRINEL_FILE_LOCAL {

// Wraps the fragment in a worksheet element and hands over the root's children, so a test writes
// nothing but the elements it is about.
SheetLayout read(const std::string& inner) {
    auto root = sheet_test::parse(sheet_test::worksheet(inner));
    return SheetLayout::read(root.children);
}

// The loss is not a fixed amount: 20 becomes 19.29, but 1 becomes 0.58 and 0 stays 0. Mind that
// 8.43 stands on both sides: it is the result for 9.140625, while 8.43 in a file means 7.71.
TEST(LayoutRead, WidthsInCharacters) {
    struct Case {
        double file, chars;
    } cases[] = {{8.43, 7.71}, {9.140625, 8.43}, {1, 0.58}, {0, 0}, {0.5, 0.25}, {20, 19.29}, {255, 254.29}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(sl::width_from_file(c.file), c.chars) << c.file;
}

// A row height of 15 and a base width of 8 count as the defaults and leave the fields empty, just
// as if the attributes were absent. Code that reads these fields must take empty as the default,
// not as an error.
TEST(LayoutRead, SheetFormatDefaultsAreNotStored) {
    SheetLayout none = read("<sheetData/>");
    EXPECT_FALSE(none.default_row_height);
    EXPECT_FALSE(none.base_col_width);
    EXPECT_FALSE(none.default_col_width);

    SheetLayout plain = read(R"(<sheetFormatPr defaultRowHeight="15" baseColWidth="8"/>)");
    EXPECT_FALSE(plain.default_row_height);
    EXPECT_FALSE(plain.base_col_width);

    SheetLayout set =
        read(R"(<sheetFormatPr defaultRowHeight=" 14.4 " baseColWidth="10" defaultColWidth="9.140625"/>)");
    // Spaces around a number are ignored, and the default column width is converted like any
    // other: 9.140625 is kept as 8.43.
    EXPECT_EQ(set.default_row_height, 14.4);
    EXPECT_EQ(set.base_col_width, 10);
    EXPECT_EQ(set.default_col_width, 8.43);

    // Negative, infinite and unreadable numbers are unusable.
    SheetLayout bad = read(R"(<sheetFormatPr defaultRowHeight="-3" baseColWidth="inf" defaultColWidth="wide"/>)");
    EXPECT_FALSE(bad.default_row_height);
    EXPECT_FALSE(bad.base_col_width);
    EXPECT_FALSE(bad.default_col_width);
}

// min and max count from one and include both ends, while the set counts from zero. A min of 0 is
// raised to 1, 2.9 is cut to 2, and a max of 20000 stops at the last column, index 16383. A
// reversed range, or one with a missing or unreadable end, gives nothing. For hidden, "true"
// counts but "True" does not.
TEST(LayoutRead, ColumnRanges) {
    struct Case {
        std::string col;
        std::set<std::uint32_t> hidden;
    } cases[] = {
        {R"(<col min="3" max="1" hidden="1"/>)", {}},
        {R"(<col min="0" max="2" hidden="1"/>)", {0, 1}},
        {R"(<col min="2.9" max="3" hidden="true"/>)", {1, 2}},
        {R"(<col min="16383" max="20000" hidden="1"/>)", {16382, 16383}},
        {R"(<col max="2" hidden="1"/>)", {}},
        {R"(<col min="1" max="x" hidden="1"/>)", {}},
        {R"(<col min="1" max="1" hidden="True"/>)", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(read("<cols>" + c.col + "</cols>").hidden_cols, c.hidden) << c.col;
}

// A width without customWidth is kept, as for column 4, but "0" or an unreadable "yes" drops it,
// as for columns 3 and 5. Only the width is dropped: the hidden flag and levels of the same
// element still count. Column 2 is given twice and takes the later 9.140625, that is 8.43.
TEST(LayoutRead, ColumnAttributes) {
    SheetLayout s = read(R"(<cols>
        <col min="1" max="2" width="8.43" customWidth="1"/>
        <col min="3" max="3" width="20" customWidth="0" hidden="1" outlineLevel="9" collapsed="1"/>
        <col min="4" max="4" width="1" outlineLevel="0"/>
        <col min="5" max="5" width="1" customWidth="yes" outlineLevel="2"/>
        <col min="2" max="2" width="9.140625"/>
      </cols>)");
    EXPECT_EQ(s.col_widths, (std::map<std::uint32_t, double>{{0, 7.71}, {1, 8.43}, {3, 0.58}}));
    EXPECT_EQ(s.hidden_cols, (std::set<std::uint32_t>{2}));
    // Level 9 is capped at 7, and level 0 is the same as none, so column 4 has no entry.
    EXPECT_EQ(s.col_levels, (std::map<std::uint32_t, std::uint8_t>{{2, 7}, {4, 2}}));
    EXPECT_EQ(s.collapsed_cols, (std::set<std::uint32_t>{2}));
}

// A row without a number follows the one before it, so the row after 5 is 6, index 5. A number of
// 0 is taken as the first row, and the unreadable "x" after it counts on to index 1. The numbering
// may therefore jump back, and rows need not arrive in ascending order.
TEST(LayoutRead, RowNumbering) {
    SheetLayout s = read(R"(<sheetData>
        <row r="5" hidden="1"/><row hidden="1"/><row r="0" hidden="1"/><row r="x" hidden="1"/>
      </sheetData>)");
    EXPECT_EQ(s.hidden_rows, (std::set<std::uint32_t>{4, 5, 0, 1}));
    SheetLayout first = read(R"(<sheetData><row hidden="1"/><row r="+3" hidden="1"/></sheetData>)");
    // The very first row needs no number either, and a leading plus sign is accepted.
    EXPECT_EQ(first.hidden_rows, (std::set<std::uint32_t>{0, 2}));
}

// Rows treat a missing custom flag the other way round from columns: without customHeight the
// height goes to row_heights, and only a true flag puts it in custom_row_heights. Keeping the two
// apart matters because row_height uses the custom one alone. A negative height is dropped, while
// the level of the same row stays and is capped at 7.
TEST(LayoutRead, RowAttributes) {
    SheetLayout s = read(R"(<sheetData>
        <row r="1" ht="20" customHeight="1"/>
        <row r="2" ht="18.75"/>
        <row r="3" ht="12" customHeight="0" outlineLevel="3" collapsed="1"/>
        <row r="4" ht="-1" outlineLevel="12"/>
      </sheetData>)");
    EXPECT_EQ(s.custom_row_heights, (std::map<std::uint32_t, double>{{0, 20}}));
    EXPECT_EQ(s.row_heights, (std::map<std::uint32_t, double>{{1, 18.75}, {2, 12}}));
    EXPECT_EQ(s.row_levels, (std::map<std::uint32_t, std::uint8_t>{{2, 3}, {3, 7}}));
    EXPECT_EQ(s.collapsed_rows, (std::set<std::uint32_t>{2}));
}

// Rows and columns in any order, and given again: the later element wins.
TEST(LayoutRead, HeightsAndWidthsOutOfOrder) {
    SheetLayout s = read(R"(<sheetData>
        <row r="9" ht="90" customHeight="1"/><row r="3" ht="30" customHeight="1"/>
        <row r="9" ht="91" customHeight="1"/><row r="1" ht="10"/><row r="7" ht="70"/><row r="1" ht="11"/>
      </sheetData>)");
    // Row 9 is given as 90 and then 91, with row 3 in between; the later 91 has to survive the
    // sorting.
    EXPECT_EQ(s.custom_row_heights, (std::map<std::uint32_t, double>{{2, 30}, {8, 91}}));
    EXPECT_EQ(s.row_heights, (std::map<std::uint32_t, double>{{0, 11}, {6, 70}}));

    // Spans over the whole grid, more than the reader holds before folding.
    std::string cols = "<cols>";
    // Six spans of 16,384 columns make 98,304 entries for 16,384 places, with widths 1 to 6 in
    // turn.
    for (int i = 0; i < 6; ++i) cols += R"(<col min="1" max="16384" width=")" + std::to_string(i + 1) + R"("/>)";
    cols += R"(<col min="2" max="2" width="20"/></cols>)";
    SheetLayout wide = read(cols);
    ASSERT_EQ(wide.col_widths.size(), 16'384u);
    // Folding has to keep document order across its rounds: the sixth span beats the five before
    // it, and the single column after it beats the sixth.
    EXPECT_EQ(wide.col_widths.at(0), sl::width_from_file(6));
    EXPECT_EQ(wide.col_widths.at(1), sl::width_from_file(20));
    EXPECT_EQ(wide.col_widths.at(16'383), sl::width_from_file(6));
}

// Row 1048576 is the last of the grid, index 1'048'575, and is kept in full. The next one is
// dropped with its height and flags, not moved back onto the last row.
TEST(LayoutRead, RowsPastTheGridKeepNothing) {
    SheetLayout s = read(R"(<sheetData>
        <row r="1048576" ht="20" hidden="1" outlineLevel="1"/>
        <row r="1048577" ht="20" customHeight="1" hidden="1" collapsed="1"/>
        <row r="4294967295" hidden="1"/><row hidden="1"/><row hidden="1"/>
      </sheetData>)");
    EXPECT_EQ(s.row_heights, (std::map<std::uint32_t, double>{{1'048'575, 20}}));
    EXPECT_TRUE(s.custom_row_heights.empty());
    // The counter stops at its top instead of wrapping round to row 0.
    EXPECT_EQ(s.hidden_rows, (std::set<std::uint32_t>{1'048'575}));
    EXPECT_TRUE(s.collapsed_rows.empty());
}

// The file says where the summary is "below" and "right", and the layout keeps the opposite, so
// both fields are false when nothing is given. A value that is not a known boolean, such as
// "False", also leaves the default.
TEST(LayoutRead, OutlineSummary) {
    struct Case {
        std::string pr;
        bool above, left;
    } cases[] = {
        {R"(<sheetPr><outlinePr summaryBelow="0" summaryRight="false"/></sheetPr>)", true, true},
        {R"(<sheetPr><outlinePr summaryBelow="False" summaryRight="1"/></sheetPr>)", false, false},
        {R"(<sheetPr/>)", false, false},
        {R"(<sheetPr><tabColor rgb="FF00FF00"/><outlinePr summaryBelow="false"/></sheetPr>)", true, false},
    };
    for (const auto& c : cases) {
        SheetLayout s = read(c.pr);
        EXPECT_EQ(s.summary_above, c.above) << c.pr;
        EXPECT_EQ(s.summary_left, c.left) << c.pr;
    }
}

// The pair is rows first, then columns: ySplit 3 and xSplit 2 give {3, 2}. Only the states
// "frozen" and "frozenSplit" count; without a state the pane is a plain split and freezes nothing.
// A fraction is cut, so 1.5 columns is 1, and an unreadable number is 0.
TEST(LayoutRead, FrozenPanes) {
    struct Case {
        std::string pane;
        std::pair<std::uint32_t, std::uint32_t> frozen;
    } cases[] = {
        {R"(<pane xSplit="2" ySplit="3" topLeftCell="C4" state="frozen"/>)", {3, 2}},
        {R"(<pane ySplit="1" state="frozenSplit"/>)", {1, 0}},
        {R"(<pane xSplit="2" ySplit="3" state="split"/>)", {0, 0}},
        {R"(<pane xSplit="2" ySplit="3"/>)", {0, 0}},
        {R"(<pane/>)", {0, 0}},
        {R"(<pane xSplit="1.5" ySplit="bad" state="frozen"/>)", {0, 1}},
        // A pane that would start past the grid stops at its last row and column.
        {R"(<pane xSplit="99999" ySplit="4294967295" state="frozen"/>)", {1'048'575, 16'383}},
    };
    for (const auto& c : cases) {
        SheetLayout s = read("<sheetViews><sheetView workbookViewId=\"0\">" + c.pane + "</sheetView></sheetViews>");
        EXPECT_EQ(s.frozen, c.frozen) << c.pane;
    }
    // Only the first view counts.
    SheetLayout second = read(R"(<sheetViews><sheetView/><sheetView><pane ySplit="1" state="frozen"/></sheetView>
        </sheetViews>)");
    EXPECT_EQ(second.frozen, (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
}

// Grid lines are shown unless the first view turns them off, so a sheet with no views at all has
// them.
TEST(LayoutRead, GridLines) {
    const std::pair<const char*, bool> cases[] = {
        {R"(<sheetViews><sheetView showGridLines="0" workbookViewId="0"/></sheetViews>)", false},
        {R"(<sheetViews><sheetView showGridLines="false"/></sheetViews>)", false},
        {R"(<sheetViews><sheetView showGridLines="1"/></sheetViews>)", true},
        {R"(<sheetViews><sheetView workbookViewId="0"/></sheetViews>)", true},
        // Only the first view counts.
        {R"(<sheetViews><sheetView/><sheetView showGridLines="0"/></sheetViews>)", true},
        {"", true},
    };
    for (const auto& [xml, shown] : cases) EXPECT_EQ(read(xml).show_gridlines, shown) << xml;
}

TEST(LayoutRead, Merges) {
    SheetLayout s = read(R"(<mergeCells count="5">
        <mergeCell ref="A1:B2"/><mergeCell ref="C3"/><mergeCell ref="D4:D4"/>
        <mergeCell ref="F9:E7"/><mergeCell ref="nowhere"/><mergeCell/>
      </mergeCells><mergeCells><mergeCell ref="Z1:Z9"/></mergeCells>)");
    // Bounds are first row, first column, last row, last column, from zero. Merges of one cell are
    // dropped, whether written C3 or D4:D4, and F9:E7 is turned round into E7:F9. References that
    // are missing or unreadable are skipped, and so is the whole second mergeCells list.
    EXPECT_EQ(s.merges, (std::vector<Merge>{{0, 0, 1, 1}, {6, 4, 8, 5}}));
}

TEST(LayoutRead, AutoFilterValuesAndDates) {
    SheetLayout s = read(R"(<autoFilter ref="B2:D9">
        <filterColumn colId="0"><filters><filter val="a &amp; b"/><filter/><filter val=""/></filters></filterColumn>
        <filterColumn colId="1"><filters/></filterColumn>
        <filterColumn colId="2"><filters>
          <dateGroupItem year="2024" month="3" dateTimeGrouping="month"/>
          <dateGroupItem year="2024" month="13" dateTimeGrouping="month"/>
          <dateGroupItem year="2024" day="5" dateTimeGrouping="day"/>
          <dateGroupItem year="2023" month="2" day="9" dateTimeGrouping="hour"/>
          <dateGroupItem year="70000" dateTimeGrouping="year"/>
          <dateGroupItem dateTimeGrouping="year"/>
        </filters></filterColumn>
        <filterColumn colId="x"><filters><filter val="z"/></filters></filterColumn>
      </autoFilter>)");
    ASSERT_TRUE(s.autofilter);
    EXPECT_EQ(s.autofilter->area, (Merge{1, 1, 8, 3}));
    using Values = std::map<std::uint32_t, std::vector<std::string>>;
    // A filter without val is skipped, but an empty val is a real choice and is kept as "".
    // Columns 1 and 2 get an empty list, which is not the same as having no entry. The column with
    // the unreadable id is left out.
    EXPECT_EQ(s.autofilter->values, (Values{{0, {"a & b", ""}}, {1, {}}, {2, {}}}));
    using tavrinel_calc_xlsx::filter::DateGroup;
    using Dates = std::map<std::uint32_t, std::vector<DateGroup>>;
    // Zero stands for a part that is not set. Month 13 is out of range, so only the year remains;
    // day 5 has no month and falls away too. Grouping by hour keeps its day. The year 70000 and
    // the item without a year give no group at all.
    EXPECT_EQ(s.autofilter->dates, (Dates{{2, {{2024, 3, 0}, {2024, 0, 0}, {2024, 0, 0}, {2023, 2, 9}}}}));
    EXPECT_TRUE(s.autofilter->conditions.empty());
}

TEST(LayoutRead, AutoFilterLaterColumnReplacesEarlier) {
    SheetLayout s = read(R"(<autoFilter ref="A1:C9">
        <filterColumn colId="0"><filters><filter val="a"/></filters></filterColumn>
        <filterColumn colId="0"><filters><filter val="b"/></filters></filterColumn>
        <filterColumn colId="1"><filters><filter val="c"/></filters></filterColumn>
        <filterColumn colId="1"><customFilters><customFilter operator="greaterThan" val="5"/></customFilters>
        </filterColumn>
      </autoFilter>)");
    ASSERT_TRUE(s.autofilter);
    using Values = std::map<std::uint32_t, std::vector<std::string>>;
    EXPECT_EQ(s.autofilter->values, (Values{{0, {"b"}}}));
    // Replacing a column clears what it had in the other maps as well: the value "c" of column 1
    // is gone once the condition takes its place.
    EXPECT_EQ(s.autofilter->conditions.count(1), 1u);
}

// Without a readable area the whole filter is dropped, columns included. A single cell is enough
// here, unlike for merges.
TEST(LayoutRead, AutoFilterNeedsAnArea) {
    EXPECT_FALSE(read(R"(<autoFilter><filterColumn colId="0"><filters/></filterColumn></autoFilter>)").autofilter);
    EXPECT_FALSE(read(R"(<autoFilter ref="A1:"/>)").autofilter);
    auto one = read(R"(<autoFilter ref="C3"/>)").autofilter;
    ASSERT_TRUE(one);
    EXPECT_EQ(one->area, (Merge{2, 2, 2, 2}));
}

TEST(LayoutRead, ProtectionAndRanges) {
    SheetLayout s = read(R"(<sheetProtection sheet="1" password="CC3D"/>
      <protectedRanges><protectedRange name="a" sqref="A1:B2"/><protectedRange name="b"/></protectedRanges>)");
    EXPECT_TRUE(s.sheet_protection);
    // The range without sqref covers no cells and is skipped.
    EXPECT_EQ(s.protected_ranges.size(), 1u);
    EXPECT_FALSE(read("<sheetData/>").sheet_protection);
}

TEST(LayoutRead, LeavesThePackageReadersFieldsAlone) {
    SheetLayout s = read(R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>
      <pageSetup orientation="landscape"/><drawing r:id="rId1"/><tableParts count="0"/>)");
    EXPECT_FALSE(s.page_setup.print_area);
    SheetLayout blank;
    // Copying page_setup takes it out of the comparison, as the pageSetup element may have filled
    // it. Equality with a blank layout then shows that the cell, the drawing and the table parts
    // left no trace in the other fields.
    blank.page_setup = s.page_setup;
    EXPECT_EQ(s, blank);
}

}  // namespace TAVRINEL_FILE_LOCAL

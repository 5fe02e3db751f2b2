// Outline groups of rows and columns: grouping to level 7, ungrouping,
// collapsing with inner groups kept, showing a level and the summary side;
// each one whole-workbook step that openpyxl reads back.
#include <gtest/gtest.h>

#include "app/app_support.h"
#include "tavrinel-vizaza/bridge/structure.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using app::LAST_COL;
using app::LAST_ROW;

// Selects the full width up to LAST_COL, so the selection stands for whole rows. Both ends are
// included and counted from 0: rows(a, 1, 4) is rows 2 to 5 on the sheet.
void rows(App& a, std::uint32_t first, std::uint32_t last) {
    select(a, first, 0, last, LAST_COL);
}

// The flag r picks the axis, true for rows and false for columns, as it does in hidden below and
// in the outline calls of the app.
std::uint8_t level(const App& a, bool r, std::uint32_t i) {
    return a.book.outline_at(a.active_sheet, r, i).first;
}

bool hidden(const App& a, bool r, std::uint32_t i) {
    return book::line_hidden(a.book, a.active_sheet, r, i);
}

// Saves to a scratch file and has a Python script print what it finds there, so levels and hidden
// lines are judged by another reader and not by the code that wrote them.
std::string outline(App& a) {
    const fs::path file = scratch(".xlsx");
    EXPECT_TRUE(a.book.save_xlsx(file.string()));
    std::string out = script_output("app/read_outline.py", file);
    fs::remove(file);
    return out;
}

// The cells are entered through the app and may leave undo steps behind. Tests that count steps
// therefore take the size of undo after this call and compare with that.
App with_data() {
    App a = blank_app();
    for (std::uint32_t r = 0; r < 12; ++r) EXPECT_FALSE(a.input_cell(r, 0, std::to_string(r + 1)));
    return a;
}

TEST(Outline, GroupingDeepensToSevenAndNoFurther) {
    App a = with_data();
    // Grouping the same four rows again adds one level a round, so n is both the round and the
    // level expected after it. The eighth attempt below must return an error and leave the
    // workbook, the step count and the last step's name alone.
    for (int n = 1; n <= 7; ++n) {
        rows(a, 1, 4);
        ASSERT_FALSE(a.outline_group(true)) << n;
        EXPECT_EQ(level(a, true, 1), n);
        if (n == 2) EXPECT_EQ(level(a, true, 4), 2);
    }
    const std::string before = dump(a);
    const std::size_t steps = a.undo.size();
    rows(a, 1, 4);
    EXPECT_TRUE(a.outline_group(true));
    EXPECT_EQ(a.undo.size(), steps);
    EXPECT_EQ(dump(a), before);
    EXPECT_EQ(a.undo_names.back(), "Группировать");
}

TEST(Outline, ColumnsOnlyForWholeColumns) {
    struct Case {
        const char* what;
        // Ranges read first row, first column, last row, last column. Column grouping needs a
        // selection from row 0 to LAST_ROW that does not also span every column: the whole sheet
        // meets both conditions and is grouped by rows.
        grid::Range sel;
        bool rows;
        std::uint32_t first, last;
    } cases[] = {
        {"B:D", {0, 1, LAST_ROW, 3}, false, 1, 3},
        {"the whole sheet", {0, 0, LAST_ROW, LAST_COL}, true, 0, LAST_ROW},
        {"a block of cells", {2, 1, 4, 3}, true, 2, 4},
    };
    for (const Case& c : cases) {
        App a = with_data();
        select(a, c.sel.first_row, c.sel.first_col, c.sel.last_row, c.sel.last_col);
        ASSERT_FALSE(a.outline_group(true)) << c.what;
        EXPECT_EQ(level(a, c.rows, c.first), 1) << c.what;
        EXPECT_EQ(level(a, c.rows, c.last), 1) << c.what;
        // The other axis must stay ungrouped. For the block of cells this looks at column C, index
        // 2, which lies inside the selected columns B to D.
        EXPECT_EQ(level(a, !c.rows, c.first), 0) << c.what;
    }
}

TEST(Outline, UngroupShowsACollapsedSpan) {
    App a = with_data();
    rows(a, 1, 3);
    ASSERT_FALSE(a.outline_group(true));
    a.cursor = a.anchor = {4, 0};  // the summary row below
    ASSERT_FALSE(a.outline_detail(false));
    EXPECT_TRUE(hidden(a, true, 2));
    rows(a, 1, 3);
    // Ungrouping has to show the rows again as well as lower their level. Otherwise they would
    // stay hidden with no group left to expand.
    ASSERT_FALSE(a.outline_group(false));
    EXPECT_FALSE(hidden(a, true, 2));
    EXPECT_EQ(level(a, true, 2), 0);
    EXPECT_EQ(a.undo_names.back(), "Разгруппировать");
    // Nothing left to ungroup: the kernel refuses and nothing changes.
    const std::size_t steps = a.undo.size();
    rows(a, 1, 3);
    EXPECT_TRUE(a.outline_group(false));
    EXPECT_EQ(a.undo.size(), steps);
}

TEST(Outline, ExpandingKeepsACollapsedInnerGroup) {
    App a = with_data();
    rows(a, 1, 8);
    ASSERT_FALSE(a.outline_group(true));
    // Rows 3 to 5 now sit at level 2 inside rows 2 to 9 at level 1. Each group's summary is the
    // row just below it, which gives indexes 5 and 9.
    rows(a, 2, 4);
    ASSERT_FALSE(a.outline_group(true));
    // Collapse the inner group (summary row 6), then the outer (row 10).
    a.cursor = a.anchor = {5, 0};
    ASSERT_FALSE(a.outline_detail(false));
    a.cursor = a.anchor = {9, 0};
    ASSERT_FALSE(a.outline_detail(false));
    EXPECT_TRUE(hidden(a, true, 1) && hidden(a, true, 8));
    // The cursor is still on the outer summary, so only the outer group opens. Indexes 1 and 5
    // come back, while 2 to 4 stay hidden because their own group was collapsed separately.
    ASSERT_FALSE(a.outline_detail(true));
    EXPECT_EQ(a.undo_names.back(), "Показать детали");
    EXPECT_FALSE(hidden(a, true, 1));
    EXPECT_FALSE(hidden(a, true, 5));
    EXPECT_TRUE(hidden(a, true, 2) && hidden(a, true, 4));
}

TEST(Outline, SummaryAboveAtTheFirstRowHasNoButton) {
    App a = with_data();
    rows(a, 0, 2);
    ASSERT_FALSE(a.outline_group(true));
    ASSERT_FALSE(a.outline_toggle_summary(true));
    const auto groups = a.outline_groups(true);
    ASSERT_EQ(groups.size(), 1u);
    // With the summary above, a group's button sits one row before its first row. A group starting
    // at row 0 has no such row and gets no button; the second group starts at 5, so its button is
    // at 4.
    EXPECT_FALSE(groups[0].button);
    rows(a, 5, 6);
    ASSERT_FALSE(a.outline_group(true));
    const auto two = a.outline_groups(true);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].button, 4u);
}

TEST(Outline, ShowLevel) {
    struct Case {
        std::uint8_t level;
        std::vector<std::uint32_t> hidden_rows;
    } cases[] = {
        {1, {1, 2, 3, 4, 5, 6, 7, 8}},
        {2, {2, 3, 4}},
        {3, {}},
    };
    for (const Case& c : cases) {
        App a = with_data();
        rows(a, 1, 8);
        ASSERT_FALSE(a.outline_group(true));
        rows(a, 2, 4);
        ASSERT_FALSE(a.outline_group(true));
        // Showing level n hides the rows whose own level is n or more. Rows 2 to 4 are at level 2
        // and the rest of 1 to 8 at level 1, so level 1 hides all eight, level 2 hides three, and
        // level 3 hides none.
        ASSERT_FALSE(a.outline_show_level(true, c.level)) << int(c.level);
        std::vector<std::uint32_t> got;
        for (std::uint32_t r = 0; r < 12; ++r)
            if (hidden(a, true, r)) got.push_back(r);
        EXPECT_EQ(got, c.hidden_rows) << int(c.level);
        EXPECT_EQ(a.undo_names.back(), "Уровень структуры");
    }
}

TEST(Outline, SummaryToggleTwiceIsTwoSteps) {
    App a = with_data();
    const std::size_t steps = a.undo.size();
    ASSERT_FALSE(a.outline_toggle_summary(true));
    // The pair holds the summary side for rows first and for columns second, true meaning below
    // and to the right. Both start as true, and toggling the rows leaves the column side alone.
    EXPECT_EQ(book::outline_summary(a.book, 0), std::pair(false, true));
    ASSERT_FALSE(a.outline_toggle_summary(true));
    EXPECT_EQ(book::outline_summary(a.book, 0), std::pair(true, true));
    EXPECT_EQ(a.undo.size(), steps + 2);
    EXPECT_EQ(a.undo_names.back(), "Параметры структуры");
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(book::outline_summary(a.book, 0), std::pair(false, true));
}

TEST(Outline, NoGroupHere) {
    App a = with_data();
    a.cursor = a.anchor = {3, 3};
    const auto e = a.outline_detail(true);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->starts_with("Здесь нет группы: выделите строки или столбцы и нажмите «Группировать»")) << *e;
}

TEST(Outline, TheSavedFileHoldsLevelsHiddenRowsAndTheSummarySide) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    App a = with_data();
    rows(a, 1, 4);
    ASSERT_FALSE(a.outline_group(true));
    rows(a, 2, 3);
    ASSERT_FALSE(a.outline_group(true));
    // Index 4 is the summary row of the inner group but still belongs to the outer one. Collapsing
    // there hides indexes 2 and 3 and leaves the rest of the outer group visible.
    a.cursor = a.anchor = {4, 0};
    ASSERT_FALSE(a.outline_detail(false));
    ASSERT_FALSE(a.outline_toggle_summary(false));
    select(a, 0, 5, LAST_ROW, 6);
    ASSERT_FALSE(a.outline_group(true));
    const std::string out = outline(a);
    EXPECT_NE(out.find(" below True right False"), std::string::npos) << out;
    // The script counts rows from 1, so index 1 in the app is row 2 here. The number after the row
    // is its level, and the last word tells whether it is hidden.
    EXPECT_NE(out.find(" row 2 1 False"), std::string::npos) << out;
    EXPECT_NE(out.find(" row 3 2 True"), std::string::npos) << out;
    EXPECT_NE(out.find(" row 4 2 True"), std::string::npos) << out;
    EXPECT_NE(out.find(" row 5 1 False"), std::string::npos) << out;
    EXPECT_NE(out.find(" col F 6 7 1 False"), std::string::npos) << out;
}

TEST(Outline, LevelsPastSevenFromAFileAreClampedOrRefused) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    const fs::path file = scratch(".xlsx");
    // The file is written by openpyxl and not by the app, since the app's own grouping stops at 7.
    // Its rows 2 and 3, with levels 9 and 8, are indexes 1 and 2 below.
    const std::string make =
        "/usr/bin/python3 -c \"import openpyxl, sys; wb = openpyxl.Workbook(); ws = wb.active; "
        "ws['A1'] = 1; ws.row_dimensions[2].outlineLevel = 9; ws.row_dimensions[3].outlineLevel = 8; "
        "wb.save(sys.argv[1])\" '" +
        file.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    auto opened = book::Book::open(file.string());
    fs::remove(file);
    if (!opened) return;  // a refusal is an answer too
    App a = blank_app();
    a.book = std::move(*opened);
    a.reset_view();
    EXPECT_LE(a.book.outline_max(0, true), 7);
    for (const auto& g : a.outline_groups(true)) EXPECT_LE(g.level, 7);
    rows(a, 1, 2);
    // Both outcomes are allowed, depending on the level the rows were read with: a refusal with a
    // text, or a deeper group. Either way the level must not pass 7.
    const auto e = a.outline_group(true);
    EXPECT_LE(level(a, true, 1), 7);
    if (e) EXPECT_FALSE(e->empty());
}

}  // namespace TAVRINEL_FILE_LOCAL

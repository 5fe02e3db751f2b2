// The window's copy of each sheet's sizes, hidden lines, merges and frozen
// panes, read from the committed grid workbook, and the small operations the
// grid calls on it.
#include <gtest/gtest.h>

#include <set>

#include "app/app_support.h"
#include "tavrinel-vizaza/bridge/layout.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

// Swaps the blank app's book for the committed one. The tests read the axes, merges and panes
// straight afterwards, so reset_view has to come after the move to bring them in line with the new
// book.
App grid_app() {
    App a = blank_app();
    auto opened = book::Book::open(std::string(TAVRINEL_TEST_DATA) + "/grid.xlsx");
    EXPECT_TRUE(opened) << opened.error();
    a.book = std::move(*opened);
    a.reset_view();
    return a;
}

TEST(LoadLayout, ColumnWidthsInPixels) {
    App a = grid_app();
    const auto& cols = a.col_axes[0];
    EXPECT_EQ(cols.default_size, 64);
    struct Case {
        std::uint32_t col;
        // An empty value means the column has no entry in sizes and takes default_size. Recording
        // just the exceptions keeps the map small.
        std::optional<float> recorded;
        bool hidden;
    } cases[] = {
        {0, std::nullopt, false},  // 8.43 characters: the default
        {1, 6, false},             // 0.5 characters
        {2, 65, false},            // 8.57 characters
        {3, std::nullopt, false},  // 64 pixels set: the default, not recorded
        {4, 145, false},           // 20 characters
        {5, 91, true},             // hidden keeps its size
        {16'383, std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto it = cols.sizes.find(c.col);
        EXPECT_EQ(it == cols.sizes.end() ? std::nullopt : std::optional<float>(it->second), c.recorded) << c.col;
        EXPECT_EQ(cols.hidden.contains(c.col), c.hidden) << c.col;
    }
}

TEST(LoadLayout, ALastColumnOfItsOwnWidthSetsTheDefault) {
    // Every other column then differs from the default and is recorded.
    App a = blank_app();
    // The book is edited directly, which leaves the app's copy stale until load_layout runs. The
    // default becomes 20 * 7 + 5 = 145 pixels.
    ASSERT_TRUE(book::set_col_width(a.book, 0, app::LAST_COL, 20));
    ASSERT_TRUE(book::set_col_width(a.book, 0, 3, 0.5));
    ASSERT_TRUE(a.book.set_hidden(0, false, 7, 8, true));
    a.load_layout(0);
    const auto& cols = a.col_axes[0];
    EXPECT_EQ(cols.default_size, 145);
    // Columns 0 to LAST_COL - 1 are LAST_COL in number; the last column itself equals the default
    // and is left out.
    EXPECT_EQ(cols.sizes.size(), std::size_t{app::LAST_COL});
    EXPECT_EQ(cols.sizes.at(0), 64);
    EXPECT_EQ(cols.sizes.at(3), 6);
    EXPECT_EQ(cols.sizes.at(app::LAST_COL - 1), 64);
    EXPECT_FALSE(cols.sizes.contains(app::LAST_COL));
    EXPECT_EQ(cols.hidden, (std::set<std::uint32_t>{7, 8}));
}

TEST(LoadLayout, UnitConversions) {
    struct Case {
        // The expected values follow two rules. From one character up, the width is 7 pixels a
        // character plus 5, rounded: 8.5 gives 64.5 and so 65. Below one character it is 12 pixels
        // times the fraction, so 0.5 gives 6. Zero and negative widths give 0.
        double characters;
        float px;
    } widths[] = {{8.43, 64}, {8.5, 65}, {8.45, 64}, {0.5, 6}, {0, 0}, {-1, 0}, {1, 12}, {0.99, 12}, {255, 1790}};
    for (const auto& c : widths) EXPECT_EQ(app::col_px(c.characters), c.px) << c.characters;
    struct Row {
        double points;
        // Fifteen points are 22 pixels, so a height is multiplied by 22/15 and rounded: 409.5
        // points give 600.6 and so 601.
        float px;
    } heights[] = {{15, 22}, {30, 44}, {0, 0}, {409.5, 601}, {7.5, 11}};
    for (const auto& c : heights) EXPECT_EQ(app::row_px(c.points), c.px) << c.points;
}

TEST(LoadLayout, RowHeightsHiddenAndFitted) {
    App a = grid_app();
    const auto& rows = a.row_axes[0];
    EXPECT_EQ(rows.default_size, 22);
    EXPECT_EQ(rows.sizes.at(2), 44);       // 30 points
    // Rows differ from columns here: the hidden column 5 above keeps its recorded width, while a
    // hidden row is just marked hidden.
    EXPECT_FALSE(rows.sizes.contains(3));  // hidden 30 points: hidden only
    EXPECT_TRUE(rows.hidden.contains(3));
    EXPECT_TRUE(rows.hidden.contains(5));
    EXPECT_FALSE(rows.hidden.contains(4));
    // The wrapped row takes the height the workbook lays it out with.
    const auto fitted = a.book.auto_row_heights(0, 6, 6);
    ASSERT_EQ(fitted.size(), 1u);
    // Compared with the book's own answer, not a fixed number, because a fitted height can depend
    // on the fonts at hand.
    EXPECT_EQ(rows.size_of(6), app::row_px(fitted[0].first));
}

TEST(LoadLayout, RowsPastTheUsedRangeAndTheLastVisitedOneKeepTheDefault) {
    App a = blank_app();
    // Filling row index 99 makes the used range 100 rows, which sets how far the layout is read.
    ASSERT_TRUE(a.book.set_input(0, 99, 0, "x"));
    // Row 356 (0-based 355) is the last one read: used rows 100 + 256.
    ASSERT_TRUE(book::set_row_height(a.book, 0, 355, 30));
    // Both rows are 30 points high in the book, so the different results below come from the
    // reading limit alone.
    ASSERT_TRUE(book::set_row_height(a.book, 0, 356, 30));
    a.load_layout(0);
    EXPECT_EQ(a.row_axes[0].size_of(355), 44);
    EXPECT_EQ(a.row_axes[0].size_of(356), 22);
}

TEST(LoadLayout, MergesNormalisedAndFrozenPanes) {
    App a = grid_app();
    ASSERT_EQ(a.merges.size(), 2u);
    ASSERT_EQ(a.merges[0].size(), 1u);
    // The order is first row, first column, last row, last column, zero-based and inclusive: this
    // is H2:J4.
    EXPECT_EQ(a.merges[0][0], (grid::Range{1, 7, 3, 9}));
    EXPECT_EQ(a.freezes[0], (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
    EXPECT_EQ(a.freezes[1], (std::pair<std::uint32_t, std::uint32_t>{3, 2}));
}

TEST(LoadLayout, FailingQueriesGiveTheDefaults) {
    App a = grid_app();
    // The book is loaded before the entries are replaced, so sheet 1 already holds real values,
    // such as panes of {3, 2}. The checks below therefore show that a failed query resets old
    // values and does not leave them in place.
    KernelGuard guard;
    // Lambdas without captures convert to the plain function pointers the table holds. They return
    // -1 and leave their output arguments unwritten.
    book::kernel().col_width = [](const TavrinelBook*, std::uint32_t, std::uint32_t, double*) noexcept { return -1; };
    book::kernel().col_widths = [](const TavrinelBook*, std::uint32_t, double*, std::uint32_t*, double*, std::uint64_t,
                                   std::uint64_t*) noexcept { return -1; };
    book::kernel().row_height = [](const TavrinelBook*, std::uint32_t, std::uint32_t, double*) noexcept { return -1; };
    book::kernel().freeze = [](const TavrinelBook*, std::uint32_t, std::uint32_t*, std::uint32_t*) noexcept {
        return -1;
    };
    a.load_layout(1);
    EXPECT_EQ(a.col_axes[1].default_size, 64);
    EXPECT_TRUE(a.col_axes[1].sizes.empty());
    EXPECT_EQ(a.row_axes[1].default_size, 22);
    EXPECT_EQ(a.freezes[1], (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
}

TEST(ResetView, FirstVisibleSheetA1NoHistory) {
    App a = grid_app();
    // The steps up to reset_view move each piece of state away from its initial value; otherwise
    // the checks after it would pass without a reset.
    select(a, 4, 4, 9, 9);
    a.scroll = {100, 200};
    a.active_sheet = 1;
    a.type_into_cell("x");
    a.file_view = true;
    // Gives the history a step, so the empty undo_step below means something.
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "y"));
    a.reset_view();
    EXPECT_EQ(a.active_sheet, 0u);
    EXPECT_EQ(a.anchor, (app::Cell{0, 0}));
    EXPECT_EQ(a.cursor, (app::Cell{0, 0}));
    EXPECT_EQ(a.scroll, (std::pair<double, double>{0, 0}));
    EXPECT_FALSE(a.cell_editor);
    EXPECT_FALSE(a.undo_step());
    EXPECT_FALSE(a.file_view);
}

TEST(Operations, MergeAtAndActiveCell) {
    App a = grid_app();
    EXPECT_EQ(a.merge_at(2, 8), (grid::Range{1, 7, 3, 9}));
    EXPECT_EQ(a.merge_at(1, 7), (grid::Range{1, 7, 3, 9}));
    // Row 0 and row 4 lie directly above and below H2:J4, which pins both edges of the merge.
    EXPECT_FALSE(a.merge_at(0, 7));
    EXPECT_FALSE(a.merge_at(4, 8));
    a.active_sheet = 1;
    // Lookups follow the active sheet: cell (2, 8) was merged on sheet 0 and is not on this one.
    EXPECT_EQ(a.merge_at(5, 3), (grid::Range{5, 1, 5, 3}));
    EXPECT_FALSE(a.merge_at(2, 8));

    select(a, 5, 5, 2, 2);  // anchor F6, head C3
    EXPECT_EQ(a.active_cell(), (app::Cell{5, 5}));
    // The walk decides the active cell while its range equals the selection and its cell lies
    // inside. The selection was made from F6 up to C3, yet matches the normalised range 2..5. In
    // the other cases below the anchor is used.
    a.walk = App::Walk{grid::Range::make(2, 2, 5, 5), {3, 4}};
    EXPECT_EQ(a.active_cell(), (app::Cell{3, 4}));
    a.walk->at = {9, 9};  // outside the range
    EXPECT_EQ(a.active_cell(), (app::Cell{5, 5}));
    a.walk = App::Walk{grid::Range::make(2, 2, 6, 6), {3, 4}};  // another range
    EXPECT_EQ(a.active_cell(), (app::Cell{5, 5}));
}

TEST(Operations, SelAreasGrowOverMerges) {
    App a = grid_app();
    // Rows 0 to 1 joined with the merge's rows 1 to 3 give 0 to 3, and column 8 widens to 7 to 9,
    // so the area becomes H1:J4.
    select(a, 0, 8, 1, 8);  // I1:I2 touches H2:J4
    EXPECT_EQ(a.sel_areas(), (std::vector<grid::Range>{{0, 7, 3, 9}}));
    a.extra_areas = {{10, 0, 10, 0}};
    // The further areas count while areas_origin equals the anchor, so moving the anchor drops
    // them from the result without clearing extra_areas.
    a.areas_origin = a.anchor;
    EXPECT_EQ(a.sel_areas().size(), 2u);
    a.anchor = {0, 9};  // another anchor: the further areas no longer count
    EXPECT_EQ(a.sel_areas().size(), 1u);
}

TEST(Operations, ColumnWidthsWrittenInCharacters) {
    App a = grid_app();
    struct Case {
        float width;
        std::optional<float> kept;
        double characters;  // read back; 8.43 is the default
    } cases[] = {
        {100, 100, 13.57},  // (100 - 5) / 7
        {5, 12, 1.0},       // raised to 12
        {900, 600, 85.0},   // lowered to 600
        {64.3, std::nullopt, 8.43},
    };
    // The cases share column 0, so their order matters: the last one must also remove the 600
    // recorded before it, since 64.3 rounds to the default 64.
    for (const auto& c : cases) {
        a.set_col_width(0, c.width);
        auto it = a.col_axes[0].sizes.find(0);
        EXPECT_EQ(it == a.col_axes[0].sizes.end() ? std::nullopt : std::optional<float>(it->second), c.kept) << c.width;
        // A failed read becomes -5, which matches no expected width. The tolerance covers widths
        // kept to two decimals, such as 13.57 for 95 / 7.
        EXPECT_NEAR(book::col_width(a.book, 0, 0).value_or(-5), c.characters, 0.006) << c.width;
    }
}

TEST(Operations, RowHeightsWrittenInQuarterPoints) {
    App a = grid_app();
    struct Case {
        float height;
        std::optional<float> kept;
        // Pixels are clamped to 8..600, turned into points at 15/22 and rounded to a quarter: 3 is
        // raised to 8, which is 5.45 and so 5.5 points; 1000 is lowered to 600, which is 409.09
        // and so 409.
        double points;
    } cases[] = {{44, 44, 30}, {3, 8, 5.5}, {1000, 600, 409.0}, {22.4f, std::nullopt, 15}};
    for (const auto& c : cases) {
        a.set_row_height(0, c.height);
        auto it = a.row_axes[0].sizes.find(0);
        EXPECT_EQ(it == a.row_axes[0].sizes.end() ? std::nullopt : std::optional<float>(it->second), c.kept)
            << c.height;
        EXPECT_NEAR(book::row_height(a.book, 0, 0).value_or(-5), c.points, 0.001) << c.height;
    }
}

TEST(Operations, SizesReadBackByOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    App a = grid_app();
    // Zero-based column 6 is G and row 9 is row 10 in the output searched below. A separate reader
    // confirms what the file holds, which reading back through the same kernel could not.
    a.set_col_width(6, 100);
    a.set_row_height(9, 44);
    const std::string out = read_layout(a);
    // The file's width holds the 5 px padding: 13.57 characters + 5/7.
    EXPECT_NE(out.find("width 0 G 14.29"), std::string::npos) << out;
    // 44 pixels times 15/22 are 30 points.
    EXPECT_NE(out.find("height 0 10 30.0"), std::string::npos) << out;
}

}  // namespace TAVRINEL_FILE_LOCAL

// Splitting at the active cell, the panes' rectangles, which pane takes the
// press, and the split bars, through whole frames over the grid workbook.
#include <gtest/gtest.h>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/grid/split.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace split = tavrinel_vizaza::app::split;
using tavrinel_vizaza::app::Box;
using tavrinel_vizaza::app::Cell;

App grid_app() {
    App a = blank_app();
    auto opened = tavrinel_vizaza::book::Book::open(std::string(TAVRINEL_TEST_DATA) + "/grid.xlsx");
    EXPECT_TRUE(opened) << opened.error();
    a.book = std::move(*opened);
    a.reset_view();
    return a;
}

// The frame in the constructor lays out the window, so `cells_rect` is already filled in when a
// test reads it or splits the grid.
struct Split {
    Window w{grid_app(), 900, 700};
    Split() { w.frame(); }
    App& app() { return w.app; }
};

// With the cursor at A1 there is no row or column to split before, so the grid is halved. The
// height includes the 22 of the column headings, and no frame runs in between, so `cells_rect` is
// still the unsplit area. Pane 2 is the lower left one.
TEST(Split, AtA1OneHorizontalSplitThroughTheMiddle) {
    Split s;
    ASSERT_TRUE(s.app().toggle_split());
    ASSERT_TRUE(s.app().split);
    EXPECT_FALSE(s.app().split->cols);
    ASSERT_TRUE(s.app().split->rows);
    EXPECT_FLOAT_EQ(*s.app().split->rows, (s.app().cells_rect.height + 22) * 0.5f);
    EXPECT_EQ(s.app().split->active, 2);
    ASSERT_TRUE(s.app().toggle_split());
    EXPECT_FALSE(s.app().split);
}

TEST(Split, AMiddleCellGivesFourPanesStartingAtIt) {
    Split s;
    s.app().anchor = s.app().cursor = {10, 7};
    ASSERT_TRUE(s.app().toggle_split());
    ASSERT_TRUE(s.app().split && s.app().split->rows && s.app().split->cols);
    EXPECT_EQ(s.app().split->active, 3);
    s.w.frame();
    // The active pane (bottom right) begins with the cell's row and column.
    EXPECT_EQ(s.app().first_scrolled(), (Cell{10, 7}));
    EXPECT_EQ(s.app().split->scrolls[0], (std::pair<double, double>{0, 0}));
}

// Sheet 1 starts with frozen panes; a split and a freeze do not exist together on a sheet.
TEST(Split, SplittingUnfreezesAsTheSavedFileShows) {
    Split s;
    s.app().active_sheet = 1;
    s.w.frame();
    ASSERT_TRUE(s.app().toggle_split());
    EXPECT_EQ(s.app().frozen(), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    const std::string out = read_layout(s.app());
    EXPECT_NE(out.find("freeze 1 None"), std::string::npos) << out;
}

// The bar is 5 pixels thick. The split at 10 is raised to 60, so pane 3 starts at 65; the one at
// 5000 is lowered to 300 - 60 = 240, which leaves 55 under the bar. In a 64-wide grid 60 + 5 is
// already too much, and the width is 0 rather than -1.
TEST(Split, PanesKeepSixtyPixelsAndASqueezedOneHasNoSize) {
    App::SplitPanes sp;
    sp.cols = 10;
    sp.rows = 5000;
    const Box grid{0, 0, 400, 300};
    EXPECT_EQ(split::pane(sp, grid, 0), (Box{0, 0, 60, 240}));
    EXPECT_EQ(split::pane(sp, grid, 3), (Box{65, 245, 335, 55}));
    EXPECT_EQ(split::pane(sp, {0, 0, 64, 64}, 3).width, 0);
}

TEST(Split, ThePressedPaneBecomesActiveAndSelectsThere) {
    Split s;
    ASSERT_TRUE(s.app().toggle_split());  // top and bottom, bottom active
    s.w.frame();
    s.app().anchor = s.app().cursor = {0, 0};
    const auto& c = s.app().cells_rect;
    // A cell in the top pane, well inside it.
    const float y = c.y - 22 - 5 - 40;
    // `cells_rect` belongs to the active lower pane, so going up from it crosses the bar into the
    // top pane.
    s.w.click(c.x + 100, y);
    s.w.frame();
    EXPECT_EQ(s.app().split->active, 0);
    EXPECT_NE(s.app().anchor, (Cell{0, 0}));
}

// Without the row bar the upper and lower halves become one, so the lower right pane 3 turns into
// pane 1, the right one. Its scroll must go along, or the view would jump.
TEST(Split, DoubleClickOnTheRowBarLeavesTheActiveHalfWithItsScroll) {
    Split s;
    s.app().anchor = s.app().cursor = {10, 7};
    ASSERT_TRUE(s.app().toggle_split());  // four panes, 3 active
    s.w.frame();
    const auto seen = s.app().scroll;
    const float bar_y = s.app().cells_rect.y - 5 + 2;  // the bottom panes have no column header
    s.w.click(s.app().cells_rect.x + 20, bar_y);
    s.w.click(s.app().cells_rect.x + 20, bar_y);
    s.w.frame();
    ASSERT_TRUE(s.app().split);
    EXPECT_FALSE(s.app().split->rows);
    EXPECT_EQ(s.app().split->active, 1);
    EXPECT_EQ(s.app().scroll, seen);
}

TEST(Split, TheBarStopsAtSixtyPixels) {
    Split s;
    s.app().anchor = s.app().cursor = {10, 7};
    ASSERT_TRUE(s.app().toggle_split());
    s.w.frame();
    // Two pixels into the 5-pixel bar left of the active pane, and 30 down to stay clear of the
    // row bar.
    const float x = s.app().cells_rect.x - 5 + 2, y = s.app().cells_rect.y + 30;
    s.w.press(x, y);
    s.w.frame();
    s.w.move(-500, y);
    s.w.frame();
    s.w.release(-500, y);
    s.w.frame();
    EXPECT_FLOAT_EQ(*s.app().split->cols, 60);
}

}  // namespace TAVRINEL_FILE_LOCAL

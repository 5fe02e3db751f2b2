// Clicks, context clicks and grip drags on the header strips, through whole
// frames of the window over the committed grid workbook.
#include <gtest/gtest.h>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/grid/sheet_view.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
using tavrinel_vizaza::app::Cell;

App grid_app() {
    App a = blank_app();
    auto opened = tavrinel_vizaza::book::Book::open(std::string(TAVRINEL_TEST_DATA) + "/grid.xlsx");
    EXPECT_TRUE(opened) << opened.error();
    a.book = std::move(*opened);
    // Comes after the new book is in place, so the view is reset for that book and not for the
    // blank one.
    a.reset_view();
    return a;
}

struct Grid {
    Window w{grid_app(), 900, 700};
    // The first frame lays out cells_rect, from which the points below are computed.
    Grid() { w.frame(); }
    const tavrinel_vizaza::app::Box& cells() const { return w.app.cells_rect; }
    // The middle of column c's header, and of row r's.
    std::pair<float, float> col_header(std::uint32_t c) const {
        // col_x gives the column's left edge on screen. The strip above the cells is 22 pixels
        // high, so y - 11 is its middle; the strip of row numbers is 46 wide, hence x - 23 for
        // rows.
        const double x = tavrinel_vizaza::app::sheet_view::col_x(w.app, cells(), c);
        const float width = tavrinel_vizaza::app::sheet_view::cols_of(w.app).size_of(c) * w.app.zoom;
        return {static_cast<float>(x) + width / 2 - 2, cells().y - 11};
    }
    std::pair<float, float> row_header(std::uint32_t r) const {
        const double y = tavrinel_vizaza::app::sheet_view::row_y(w.app, cells(), r);
        return {cells().x - 23, static_cast<float>(y) + 6};
    }
    // The right edge of column c (its grip), and the bottom of row r.
    std::pair<float, float> col_grip(std::uint32_t c) const {
        // The right edge of a column is the left edge of the next; one pixel back stays on the
        // column's own side.
        const double x = tavrinel_vizaza::app::sheet_view::col_x(w.app, cells(), c + 1);
        return {static_cast<float>(x) - 1, cells().y - 11};
    }
    std::pair<float, float> row_grip(std::uint32_t r) const {
        const double y = tavrinel_vizaza::app::sheet_view::row_y(w.app, cells(), r + 1);
        return {cells().x - 23, static_cast<float>(y) - 1};
    }
    void click(std::pair<float, float> at, Mods mods = {}) {
        // The keys must be held until the frame has handled the click, then let go so that later
        // clicks in the test are plain.
        w.ia.mods = mods;
        w.click(at.first, at.second);
        w.frame();
        w.ia.mods = {};
    }
    void drag(std::pair<float, float> from, float dx, float dy) {
        // Press, move and release each get a frame of their own, so the grid sees the drag begin,
        // move and end as separate steps.
        w.press(from.first, from.second);
        w.frame();
        w.move(from.first + dx, from.second + dy);
        w.frame();
        w.release(from.first + dx, from.second + dy);
        w.frame();
    }
};

TEST(Headers, CornerSelectsTheWholeSheetWithA1Active) {
    Grid g;
    g.w.app.anchor = g.w.app.cursor = {5, 5};
    g.click({g.w.app.cells_rect.x - 20, g.w.app.cells_rect.y - 10});
    EXPECT_EQ(g.w.app.anchor, (Cell{0, 0}));
    // The cursor takes the far corner, the last of 1,048,576 rows and 16,384 columns counted from
    // zero, while the active cell follows the anchor.
    EXPECT_EQ(g.w.app.cursor, (Cell{1'048'575, 16'383}));
    EXPECT_EQ(g.w.app.active_cell(), (Cell{0, 0}));
}

TEST(Headers, ClicksSelectWholeLines) {
    struct Case {
        const char* what;
        bool column;
        std::uint32_t index;
        Mods mods;
        Cell anchor, head;
    } cases[] = {
        {"column C", true, 2, {}, {0, 2}, {1'048'575, 2}},
        {"Shift on E from B", true, 4, shift, {0, 1}, {1'048'575, 4}},
        {"row 3", false, 2, {}, {2, 0}, {2, 16'383}},
        {"Shift on a row is one row", false, 4, shift, {4, 0}, {4, 16'383}},
    };
    for (const auto& c : cases) {
        Grid g;
        // Starting from B8 shows what Shift keeps: a click on E keeps column B as the anchor but
        // moves it to row 0, while a click on a row drops the old anchor.
        g.w.app.anchor = g.w.app.cursor = {7, 1};
        g.click(c.column ? g.col_header(c.index) : g.row_header(c.index), c.mods);
        EXPECT_EQ(g.w.app.anchor, c.anchor) << c.what;
        EXPECT_EQ(g.w.app.cursor, c.head) << c.what;
    }
}

TEST(Headers, ContextClickKeepsAWholeColumnSelectionAroundIt) {
    {
        Grid g;
        g.w.app.anchor = {0, 1};
        g.w.app.cursor = {1'048'575, 4};
        const auto at = g.col_header(3);
        g.w.ia.on_context_menu(tavrinel_ui::ui::Point{at.first, at.second});
        g.w.frame();
        EXPECT_EQ(g.w.app.anchor, (Cell{0, 1}));
        EXPECT_EQ(g.w.app.cursor, (Cell{1'048'575, 4}));
        ASSERT_TRUE(g.w.app.ctx_menu);
        EXPECT_EQ(g.w.app.ctx_menu->place, tavrinel_vizaza::app::CTX_COLUMNS);
        EXPECT_EQ(g.w.app.ctx_menu->value, 3u);
        EXPECT_FALSE(g.w.app.ctx_menu->focused);
    }
    {
        // Column 7 lies outside the selected columns 1 to 4, so here the context click replaces
        // the selection with that single column.
        Grid g;
        g.w.app.anchor = {0, 1};
        g.w.app.cursor = {1'048'575, 4};
        const auto at = g.col_header(7);
        g.w.ia.on_context_menu(tavrinel_ui::ui::Point{at.first, at.second});
        g.w.frame();
        EXPECT_EQ(g.w.app.anchor, (Cell{0, 7}));
        EXPECT_EQ(g.w.app.cursor, (Cell{1'048'575, 7}));
    }
}

TEST(Headers, GripDragsStopAtTheAxisLimits) {
    struct Case {
        const char* what;
        bool column;
        std::uint32_t index;
        float delta;
        // The size stored for the line after the drag; nullopt means that no entry is left and the
        // line has the default size.
        std::optional<float> kept;
    } cases[] = {
        {"column far left", true, 0, -500, 12},
        {"row far up", false, 0, -500, 8},
        {"column wider", true, 0, 36, 100},
        {"column back within half a unit", true, 2, -1.3f, std::nullopt},  // 65 - 1.3 is within 0.5 of 64
        {"row taller", false, 1, 22, 44},
    };
    // Sizes start at 64 for column A and 22 for the second row, so 64 + 36 = 100 and 22 + 22 = 44.
    // Pulling by -500 stops at 12 for columns and 8 for rows.
    for (const auto& c : cases) {
        Grid g;
        if (c.column) {
            g.drag(g.col_grip(c.index), c.delta, 0);
        } else {
            g.drag(g.row_grip(c.index), 0, c.delta);
        }
        const auto& axis = c.column ? g.w.app.col_axes[0] : g.w.app.row_axes[0];
        auto it = axis.sizes.find(c.index);
        EXPECT_EQ(it == axis.sizes.end() ? std::nullopt : std::optional<float>(it->second), c.kept) << c.what;
        // 255 means no drag is under way; the release must bring the kind back to it.
        EXPECT_EQ(g.w.app.grid_drag.kind, 255) << c.what;
    }
}

TEST(Headers, DoubleClickOnTheGripRightOfCFitsC) {
    Grid g;
    ASSERT_TRUE(g.w.app.book.set_input(0, 0, 2, "довольно длинный текст в столбце C"));
    // D gets a short text so that a fit of the wrong neighbour would change its width of 64.
    ASSERT_TRUE(g.w.app.book.set_input(0, 0, 3, "x"));
    const auto at = g.col_grip(2);
    // Two clicks at one point with no frame between them make the double click.
    g.w.click(at.first, at.second);
    g.w.click(at.first, at.second);
    g.w.frame();
    EXPECT_GT(g.w.app.col_axes[0].size_of(2), 150);
    EXPECT_EQ(g.w.app.col_axes[0].size_of(3), 64);
}

TEST(Headers, RowGripDoubleClickAsksForAFit) {
    Grid g;
    const auto at = g.row_grip(1);
    g.w.click(at.first, at.second);
    g.w.click(at.first, at.second);
    g.w.frame();
    // Unlike a column, which has its new width after the frame, a row only leaves a request, and
    // the test reads that instead of a height.
    ASSERT_TRUE(g.w.app.fit_rows_request);
    EXPECT_EQ(g.w.app.fit_rows_request->range.first_row, 1u);
}

TEST(Headers, HeadingsOffAndZoomKeepTheStripsFixed) {
    Grid g;
    g.w.app.zoom = 4;
    g.w.frame();
    const auto with = g.w.app.cells_rect;
    g.w.app.show_headings = false;
    g.w.frame();
    // At zoom 4 the strips still take 46 and 22 pixels; scaled with the cells they would take 184
    // and 88.
    EXPECT_EQ(g.w.app.cells_rect.x, with.x - 46);
    EXPECT_EQ(g.w.app.cells_rect.y, with.y - 22);
}

}  // namespace TAVRINEL_FILE_LOCAL

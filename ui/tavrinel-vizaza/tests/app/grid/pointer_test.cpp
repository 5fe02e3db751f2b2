// Presses, drags, double clicks and context clicks on the cell area, through
// whole frames of the window over the committed grid workbook.
#include <gtest/gtest.h>

#include "app/frame_harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
using tavrinel_vizaza::app::Cell;
using tavrinel_vizaza::grid::Range;

// Sends pointer events to the middle of named cells and reads back the selection, the drag state,
// the formula editor and the context menu. The workbook is opened in place of the blank one and
// the view is reset to it before the window takes the App over. Grid runs a frame after every
// press, move and release it sends, so each event has taken effect when the next comes. Modifiers
// set by a press stay held through the drag until the release clears them.
App grid_app() {
    App a = blank_app();
    auto opened = tavrinel_vizaza::book::Book::open(std::string(TAVRINEL_TEST_DATA) + "/grid.xlsx");
    EXPECT_TRUE(opened) << opened.error();
    a.book = std::move(*opened);
    a.reset_view();
    return a;
}

struct Grid {
    Window w{grid_app(), 900, 700};
    Grid() { w.frame(); }
    App& app() { return w.app; }
    std::pair<float, float> at(std::uint32_t row, std::uint32_t col) const {
        const auto r = w.app.cell_rect(row, col);
        // EXPECT is used because ASSERT cannot return from a function with a result. A cell that
        // is out of view is recorded as a failure, and the empty box then gives the point 0, 0.
        EXPECT_TRUE(r) << row << "," << col;
        const auto b = r.value_or(tavrinel_vizaza::app::Box{});
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    void press(std::pair<float, float> p, Mods mods = {}) {
        w.ia.mods = mods;
        w.press(p.first, p.second);
        w.frame();
    }
    void move(std::pair<float, float> p) {
        w.move(p.first, p.second);
        w.frame();
    }
    void release(std::pair<float, float> p) {
        w.release(p.first, p.second);
        w.frame();
        w.ia.mods = {};
    }
    void click(std::pair<float, float> p, Mods mods = {}) {
        press(p, mods);
        release(p);
    }
};

TEST(Pointer, MergedCellsSelectTheirTopLeft) {
    Grid g;
    // I3 is in the middle of the merge H2:J4, neither its first row nor its first column, yet
    // anchor and cursor must both land on H2.
    const auto i3 = g.at(2, 8);
    g.press(i3);
    EXPECT_EQ(g.app().anchor, (Cell{1, 7}));
    EXPECT_EQ(g.app().cursor, (Cell{1, 7}));
    g.move(g.at(2, 9));  // still inside H2:J4
    EXPECT_EQ(g.app().cursor, (Cell{1, 7}));
    g.move(g.at(7, 11));  // out of it
    EXPECT_EQ(g.app().cursor, (Cell{7, 11}));
    g.release(g.at(7, 11));
    EXPECT_EQ(g.app().grid_drag.kind, 255);
    // The drag left the merge, but its anchor stays at the merge's top left cell.
    EXPECT_EQ(g.app().anchor, (Cell{1, 7}));
}

TEST(Pointer, ShiftClickAndExtendModeMoveOnlyTheHead) {
    struct Case {
        const char* what;
        Mods mods;
        std::uint8_t mode;
    } cases[] = {{"Shift", shift, 0}, {"extend mode", {}, 1}};
    for (const auto& c : cases) {
        Grid g;
        g.click(g.at(1, 0));
        // Set after the first click, which has to place the anchor as a plain click would.
        g.app().selection_mode = c.mode;
        g.click(g.at(7, 3), c.mods);
        EXPECT_EQ(g.app().anchor, (Cell{1, 0})) << c.what;
        EXPECT_EQ(g.app().cursor, (Cell{7, 3})) << c.what;
    }
}

TEST(Pointer, CtrlClickAndAddModeKeepTheSelectionAndAddAnArea) {
    for (const auto& [mods, mode] : {std::pair{ctrl, std::uint8_t{0}}, std::pair{Mods{}, std::uint8_t{2}}}) {
        Grid g;
        g.click(g.at(1, 0));
        g.app().selection_mode = mode;
        g.click(g.at(7, 3), mods);
        // The area selected first stays first in the list, and the newly clicked cell takes over
        // the anchor.
        const std::vector<Range> want = {Range::make(1, 0, 1, 0), Range::make(7, 3, 7, 3)};
        EXPECT_EQ(g.app().sel_areas(), want) << int{mode};
        EXPECT_EQ(g.app().anchor, (Cell{7, 3})) << int{mode};
    }
}

TEST(Pointer, PointingAtCellsWhileAFormulaWantsAReference) {
    Grid g;
    g.app().cell_editor = tavrinel_vizaza::edit::Editor::typed({0, 0, 0}, "=");
    // While the formula waits for a reference, a press writes the cell's name and the drag
    // rewrites that same reference as a range, B2 and then B2:D5, without adding a second one.
    g.press(g.at(1, 1));
    EXPECT_EQ(g.app().cell_editor->text, "=B2");
    g.move(g.at(4, 3));
    EXPECT_EQ(g.app().cell_editor->text, "=B2:D5");
    g.release(g.at(4, 3));
    EXPECT_EQ(g.app().grid_drag.kind, 255);
    EXPECT_EQ(g.app().anchor, (Cell{0, 0}));  // the selection stays
}

TEST(Pointer, DoubleClickOpensTheEditorWithTheInput) {
    Grid g;
    ASSERT_TRUE(g.app().book.set_input(0, 7, 2, "=1+2"));
    for (const auto& [cell, want] :
         {std::pair{Cell{7, 3}, std::string{}}, std::pair{Cell{7, 2}, std::string{"=1+2"}}}) {
        g.app().cell_editor.reset();
        const auto p = g.at(cell.row, cell.col);
        // Both clicks are sent before a frame is run, so they arrive together as a double click.
        // Grid's own click would put frames between them.
        g.w.click(p.first, p.second);
        g.w.click(p.first, p.second);
        g.w.frame();
        ASSERT_TRUE(g.app().cell_editor) << want;
        EXPECT_EQ(g.app().cell_editor->text, want);
        EXPECT_EQ(g.app().cell_editor->cell, (tavrinel_vizaza::edit::EditedCell{0, cell.row, cell.col}));
        // The editor is closed and a frame run, so the next cell starts with no edit under way.
        g.app().cell_editor.reset();
        g.w.frame();
    }
}

TEST(Pointer, RightClickKeepsTheSelectionAroundIt) {
    Grid g;
    g.app().anchor = {7, 0};
    g.app().cursor = {9, 3};
    // C9 lies inside the selected block A8:D10, so the right click must leave both its ends alone.
    auto p = g.at(8, 2);
    g.w.ia.on_context_menu(tavrinel_ui::ui::Point{p.first, p.second});
    g.w.frame();
    EXPECT_EQ(g.app().anchor, (Cell{7, 0}));
    EXPECT_EQ(g.app().cursor, (Cell{9, 3}));
    ASSERT_TRUE(g.app().ctx_menu);
    EXPECT_EQ(g.app().ctx_menu->place, tavrinel_vizaza::app::CTX_CELLS);
    EXPECT_EQ(g.app().ctx_menu->x, p.first);
    // The first menu is closed before the second right click, which falls outside the selection
    // and must move it to the merge's top left cell.
    g.app().ctx_menu.reset();
    g.w.frame();
    p = g.at(2, 8);  // inside the merge H2:J4, outside the selection
    g.w.ia.on_context_menu(tavrinel_ui::ui::Point{p.first, p.second});
    g.w.frame();
    EXPECT_EQ(g.app().anchor, (Cell{1, 7}));
    EXPECT_EQ(g.app().cursor, (Cell{1, 7}));
}

TEST(Pointer, DragLeavingTheWindowGoesOnAndEndsOnRelease) {
    Grid g;
    g.press(g.at(7, 2));
    // The point is left of and far below the 900 by 700 window. The column stops at the first one,
    // while the row follows the pointer past what the window shows.
    g.move({-300, 5000});
    const Cell head = g.app().cursor;
    EXPECT_EQ(head.col, 0u);
    EXPECT_GT(head.row, 100u);
    g.release({-300, 5000});
    EXPECT_EQ(g.app().grid_drag.kind, 255);
    g.move(g.at(9, 4));
    EXPECT_EQ(g.app().cursor, head);  // nothing follows after the release
}

}  // namespace TAVRINEL_FILE_LOCAL

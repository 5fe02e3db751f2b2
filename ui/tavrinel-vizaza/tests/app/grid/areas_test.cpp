// The selection through the window's keys: walking inside it with Enter
// and Tab, the corners, added areas, the data-edge jumps, the cursor steps
// over merged and hidden cells, the current region, clearing and formatting.
#include "app/frame_harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace vz = tavrinel_vizaza::app;
using tavrinel_vizaza::grid::Range;

// Checks how the selection moves and what acts on it. The state is a pair of cells, the anchor and
// the moving cursor, plus a list of extra areas and an active cell that can walk inside the
// selection. Tests about keys go through a Window, feeding a key and then running a frame; tests
// about the logic alone call the App directly. Rows and columns count from zero, so {1, 0} is A2.
// App calls that can fail return an optional error, so EXPECT_FALSE on them means success.
vz::Cell cell(std::uint32_t r, std::uint32_t c) {
    return {r, c};
}

// Places the selection without any key or frame. The first cell becomes the anchor, where the
// walks start, and the second the moving corner, from which plain steps and jumps go. Extra areas
// are left as they are.
void select(App& a, std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
    a.anchor = {r1, c1};
    a.cursor = {r2, c2};
}

// The active cell after each press of the key.
std::vector<vz::Cell> walk(Window& w, std::uint32_t code, Mods mods, int presses) {
    std::vector<vz::Cell> out;
    // Runs before the first key and is not recorded, so the result has exactly one cell per press.
    w.frame();
    for (int i = 0; i < presses; ++i) {
        w.key(code, mods);
        w.frame();
        out.push_back(w.app.active_cell());
    }
    return out;
}

TEST(Areas, WalksInsideTheSelection) {
    const vz::Cell A1{0, 0}, B1{0, 1}, A2{1, 0}, B2{1, 1};
    struct Case {
        const char* what;
        // The Enter direction as a row and column step: {1, 0} is down, {0, -1} is left. The two
        // Tab rows set it to down and still go by rows, so Tab must not depend on it.
        std::optional<std::pair<std::int32_t, std::int32_t>> enter_move;
        std::uint32_t key;
        Mods mods;
        std::vector<vz::Cell> visits;
    } cases[] = {
        {"Enter, move down: by columns", std::pair{1, 0}, key::Enter, {}, {A2, B1, B2, A1}},
        {"Shift+Enter, move down: backwards", std::pair{1, 0}, key::Enter, shift, {B2, B1, A2, A1}},
        {"Enter, move up: backwards by columns", std::pair{-1, 0}, key::Enter, {}, {B2, B1, A2, A1}},
        {"Enter, move right: by rows", std::pair{0, 1}, key::Enter, {}, {B1, A2, B2, A1}},
        {"Enter, move left: backwards by rows", std::pair{0, -1}, key::Enter, {}, {B2, A2, B1, A1}},
        {"Tab: by rows", std::pair{1, 0}, key::Tab, {}, {B1, A2, B2, A1}},
        {"Shift+Tab: backwards by rows", std::pair{1, 0}, key::Tab, shift, {B2, A2, B1, A1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w(blank_app());
        w.app.settings.enter_move = c.enter_move;
        select(w.app, 0, 0, 1, 1);
        // Four presses over the four cells of A1:B2 come full circle. Moving down from A1 gives
        // A2, then the column ends and the walk goes on at B1, B2 and back to A1.
        EXPECT_EQ(walk(w, c.key, c.mods, 4), c.visits);
        // A walk moves only the active cell; the selected range stays A1:B2.
        EXPECT_EQ(w.app.selection(), (Range{0, 0, 1, 1}));
    }
}

TEST(Areas, NoWalk) {
    {
        Window w(blank_app());
        // With one cell selected there is nothing to walk in, so each Enter moves the selection
        // itself down a row.
        EXPECT_EQ(walk(w, key::Enter, {}, 2), (std::vector{cell(1, 0), cell(2, 0)}));
    }
    {
        // Earlier areas count while the active cell stays on their origin.
        Window w(blank_app());
        w.app.select_areas({Range{5, 5, 6, 6}, Range{0, 0, 1, 1}});
        EXPECT_FALSE(w.app.walks_range());
        // Enter then steps from the moving corner.
        EXPECT_EQ(walk(w, key::Enter, {}, 1), (std::vector{cell(2, 1)}));
        // The step from (1, 1) to (2, 1) also drops the earlier area, leaving a single one-cell
        // selection.
        EXPECT_EQ(w.app.sel_areas().size(), 1u);
    }
}

TEST(Areas, EnterAfterTypingWalksOn) {
    Window w(blank_app());
    select(w.app, 0, 0, 2, 0);
    w.frame();
    // Four entries into the three cells of A1:A3: 1, 2 and 3 fill them, then the walk wraps and 4
    // replaces the 1 in A1. The last Enter leaves the active cell on A2.
    for (const char* text : {"1", "2", "3", "4"}) {
        w.type(text);
        w.frame();
        w.key(key::Enter);
        w.frame();
    }
    EXPECT_EQ(w.app.book.input(0, 0, 0), "4");
    EXPECT_EQ(w.app.book.input(0, 1, 0), "2");
    EXPECT_EQ(w.app.book.input(0, 2, 0), "3");
    EXPECT_EQ(w.app.selection(), (Range{0, 0, 2, 0}));
    EXPECT_EQ(w.app.active_cell(), cell(1, 0));
}

TEST(Areas, NextCorner) {
    struct Case {
        const char* what;
        Range area;
        // An area one row high has only two different corners, so the visits go between them and
        // no press seems to do nothing. Each list ends on the starting corner, which checks the
        // wrap as well.
        std::vector<vz::Cell> visits;
    } cases[] = {
        {"A1:C1", {0, 0, 0, 2}, {cell(0, 2), cell(0, 0)}},
        {"A1:B2 clockwise", {0, 0, 1, 1}, {cell(0, 1), cell(1, 1), cell(1, 0), cell(0, 0)}},
        {"one cell stays", {3, 3, 3, 3}, {cell(3, 3), cell(3, 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App a = blank_app();
        select(a, c.area.first_row, c.area.first_col, c.area.last_row, c.area.last_col);
        std::vector<vz::Cell> got;
        for (std::size_t i = 0; i < c.visits.size(); ++i) {
            a.next_corner();
            got.push_back(a.active_cell());
        }
        EXPECT_EQ(got, c.visits);
    }
}

// Column A: 1..3 in A1:A3, a gap, 5 in A5; B empty; C1 filled.
App column() {
    App a = blank_app();
    // Each cell gets the same text, since jumps depend on which cells are filled and not on their
    // values.
    for (auto [r, c] : {std::pair{0, 0}, {1, 0}, {2, 0}, {4, 0}, {0, 2}}) EXPECT_FALSE(a.input_cell(r, c, "1"));
    return a;
}

TEST(Areas, DataEdgeJumps) {
    struct Case {
        const char* what;
        vz::Cell from;
        std::uint32_t key;
        vz::Cell to;
    } cases[] = {
        {"down a run stops before the gap", {0, 0}, key::Down, {2, 0}},
        {"down from the run's end finds the next", {2, 0}, key::Down, {4, 0}},
        {"down from an empty cell finds the next", {3, 0}, key::Down, {4, 0}},
        {"down past the data goes to the last row", {4, 0}, key::Down, {vz::LAST_ROW, 0}},
        {"an empty column goes to the last row", {0, 1}, key::Down, {vz::LAST_ROW, 1}},
        {"up from below the data", {10, 0}, key::Up, {4, 0}},
        {"up from the top row stays", {0, 0}, key::Up, {0, 0}},
        {"left from column 0 stays", {4, 0}, key::Left, {4, 0}},
        {"right over a gap", {0, 0}, key::Right, {0, 2}},
        {"right past the data goes to the last column", {0, 2}, key::Right, {0, vz::LAST_COL}},
        {"left to the first filled", {0, 5}, key::Left, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w(column());
        select(w.app, c.from.row, c.from.col, c.from.row, c.from.col);
        w.frame();
        w.key(c.key, ctrl);
        w.frame();
        EXPECT_EQ(w.app.cursor, c.to);
        // Without Shift the selection collapses onto the target, so the anchor has to follow the
        // cursor.
        EXPECT_EQ(w.app.anchor, c.to);
    }
}

TEST(Areas, ExtendingJumpMovesOnlyTheMovingCorner) {
    Window w(column());
    w.frame();
    // Shift and Ctrl together: the same jump from A1 to A3, but the anchor stays and the range
    // A1:A3 becomes selected.
    w.key(key::Down, Mods{true, true, false, false});
    w.frame();
    EXPECT_EQ(w.app.anchor, cell(0, 0));
    EXPECT_EQ(w.app.cursor, cell(2, 0));
}

TEST(Areas, JumpOverAMillionRowColumn) {
    App a = blank_app();
    ASSERT_FALSE(a.input_cell(vz::LAST_ROW, 0, "1"));
    a.jump(1, 0, false);
    EXPECT_EQ(a.cursor, cell(vz::LAST_ROW, 0));
    // Nothing is filled above the last row, so the way back ends at row 0 although A1 is empty.
    a.jump(-1, 0, false);
    EXPECT_EQ(a.cursor, cell(0, 0));
}

TEST(Areas, AddedAreas) {
    Window w(blank_app());
    w.app.merges[0] = {Range{4, 2, 6, 3}};
    select(w.app, 0, 0, 1, 1);
    // Cell (5, 3) lies inside the merged range, so the added area grows to the whole of it and the
    // anchor goes to its corner, (4, 2).
    w.app.add_area_at(5, 3);
    EXPECT_EQ(w.app.anchor, cell(4, 2));
    EXPECT_EQ(w.app.sel_areas(), (std::vector{Range{0, 0, 1, 1}, Range{4, 2, 6, 3}}));
    // Shift+F8 and arrows move a new one-cell area, the earlier ones stay.
    w.frame();
    w.key(key::function_key(8), shift);
    // The first Down leaves the merged rows 4 to 6 for row 7, the second reaches row 8. The keys
    // are handled in order within one frame.
    w.key(key::Down);
    w.key(key::Down);
    w.frame();
    EXPECT_EQ(w.app.sel_areas(), (std::vector{Range{0, 0, 1, 1}, Range{4, 2, 6, 3}, Range{8, 2, 8, 2}}));
}

TEST(Steps, MergedHiddenAndEdges) {
    struct Case {
        const char* what;
        vz::Cell from;
        std::int32_t dr, dc;
        vz::Cell to;
    } cases[] = {
        {"down out of a merged range", {2, 1}, 1, 0, {5, 1}},
        {"down into a merged range lands on its corner", {1, 1}, 1, 0, {2, 1}},
        {"right out of a merged range", {2, 1}, 0, 1, {2, 3}},
        {"down onto hidden rows skips them", {6, 0}, 1, 0, {10, 0}},
        {"up over hidden rows", {10, 0}, -1, 0, {6, 0}},
        {"up from row 0", {0, 0}, -1, 0, {0, 0}},
        {"down at the last row stays though hidden", {vz::LAST_ROW - 1, 0}, 1, 0, {vz::LAST_ROW, 0}},
        {"left from column 0", {3, 0}, 0, -1, {3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App a = blank_app();
        a.merges[0] = {Range{2, 1, 4, 2}};
        // Rows 7 to 9 are hidden, so a step down from 6 lands on 10. The last row is hidden too:
        // with no visible row beyond it, the step from the row above stops on it anyway.
        a.row_axes[0].hidden = {7, 8, 9, vz::LAST_ROW};
        select(a, c.from.row, c.from.col, c.from.row, c.from.col);
        a.step(c.dr, c.dc, false);
        EXPECT_EQ(a.cursor, c.to);
        EXPECT_EQ(a.anchor, c.to);
    }
}

TEST(Steps, CurrentRegion) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> filled;
        vz::Cell at;
        // The region always includes the starting cell, even an empty one. Only a cell past the
        // last filled row and column gets none: (1, 1) still has a region when just (2, 2) and (3,
        // 3) are filled.
        std::optional<Range> region;
    } cases[] = {
        {"a block", {{1, 1}, {1, 2}, {2, 1}, {2, 2}}, {1, 1}, Range{1, 1, 2, 2}},
        {"a diagonal neighbour counts", {{2, 2}, {3, 3}}, {1, 1}, Range{1, 1, 3, 3}},
        {"an empty cell touching diagonally", {{0, 0}, {5, 5}}, {1, 1}, Range{0, 0, 1, 1}},
        {"no neighbour: the cell itself", {{0, 0}, {5, 5}}, {3, 3}, Range{3, 3, 3, 3}},
        {"outside the used range: none", {{0, 0}}, {4, 4}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App a = blank_app();
        for (auto [r, col] : c.filled) ASSERT_FALSE(a.input_cell(r, col, "1"));
        EXPECT_EQ(a.current_region(c.at.row, c.at.col), c.region);
    }
}

TEST(Steps, ClearingTouchesTheUsedRangeAndKeepsFormats) {
    App a = blank_app();
    ASSERT_FALSE(a.input_cell(0, 0, "1"));
    ASSERT_FALSE(a.input_cell(2, 1, "текст"));
    // Sets only the format, as an undo step of its own, before the cell gets a value.
    ASSERT_FALSE(a.apply({vz::Edit{.format = "dd.mm.yyyy", .sheet = 0, .row = 1, .col = 0}}));
    ASSERT_FALSE(a.input_cell(1, 0, "45000"));
    select(a, 0, 0, vz::LAST_ROW, vz::LAST_COL);
    EXPECT_FALSE(a.clear_selection());
    for (auto [r, c] : {std::pair{0, 0}, {1, 0}, {2, 1}}) EXPECT_EQ(a.book.input(0, r, c), "");
    // Two inputs, the format, the third input and the clearing: five steps. The clearing is a
    // single step that lists just the three filled cells, although the whole sheet was selected.
    ASSERT_EQ(a.undo.size(), 5u);
    const auto& cleared = std::get<vz::step::Cells>(a.undo.back()).changes;
    EXPECT_EQ(cleared.size(), 3u);
    ASSERT_FALSE(a.input_cell(1, 0, "45001"));
    // The new number 45001 is shown as a date, which proves that the clearing removed the content
    // of A2 and kept its format.
    EXPECT_EQ(a.book.text(0, 1, 0), "16.03.2023");
}

TEST(Steps, ClearingAProtectedCellSaysSo) {
    App a = blank_app();
    ASSERT_FALSE(a.input_cell(0, 0, "1"));
    ASSERT_FALSE(a.input_cell(1, 0, "2"));
    // Unlocks A1 alone, so A2 stays locked once the sheet is protected. Both values are entered
    // earlier, because protection would refuse the one for A2.
    ASSERT_TRUE(a.book.set_cell_protection(0, 0, 0, 0, 0, false, false));
    ASSERT_TRUE(a.book.protect_sheet(0, "", 0));
    select(a, 0, 0, 1, 0);
    const auto error = a.clear_selection();
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    // The unlocked cell before the protected one is cleared and recorded.
    EXPECT_EQ(a.book.input(0, 0, 0), "");
    EXPECT_EQ(a.book.input(0, 1, 0), "2");
    // Two inputs plus the partial clearing. The call reports an error, yet the cell already
    // cleared has its own undo step, so the change can be taken back.
    ASSERT_EQ(a.undo.size(), 3u);
    EXPECT_EQ(std::get<vz::step::Cells>(a.undo.back()).changes.size(), 1u);
}

TEST(Steps, Formatting) {
    App a = blank_app();
    // A whole sheet is cut to the used range; one cell is used unclipped.
    ASSERT_FALSE(a.input_cell(1, 1, "5"));
    select(a, 0, 0, vz::LAST_ROW, vz::LAST_COL);
    EXPECT_FALSE(a.format_selection("0%"));
    EXPECT_EQ(a.book.format(0, 1, 1), "0%");
    // J10 lies outside the used range, which so far ends at B2. Clipping it would leave nothing to
    // format, hence the exception for one cell.
    select(a, 9, 9, 9, 9);
    EXPECT_FALSE(a.format_selection("0.00"));
    EXPECT_EQ(a.book.format(0, 9, 9), "0.00");
    // More than 200,000 cells after clipping changes nothing.
    ASSERT_FALSE(a.input_cell(200'000, 1, "1"));
    const std::size_t steps = a.undo.size();
    // 200,001 rows by 2 columns are 400,002 cells, all inside the used range after the input
    // above, so clipping cannot bring the count under the limit.
    select(a, 0, 0, 200'000, 1);
    const auto refused = a.format_selection("0");
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->starts_with("Слишком большой диапазон для одной операции"));
    // The refusal comes before any change: no undo step is added and no cell gets the format.
    EXPECT_EQ(a.undo.size(), steps);
    EXPECT_EQ(a.book.format(0, 200'000, 1), "");
}

}  // namespace TAVRINEL_FILE_LOCAL

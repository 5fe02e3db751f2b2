// Moving a block through the workbook, copying it with its references
// shifted, and cutting it for the next paste; by call and by dragging the
// selection's outline in frames of the window.
#include <gtest/gtest.h>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
using book::CellStyle;
using grid::Range;

// Checks moves, copies and cuts of cell blocks on an App whose first sheet holds the small block
// from block_app. The direct tests call move_range, move_block or cut_selection and compare
// inputs, formats, selection and undo count with those taken before. The Drag tests reach the same
// result through mouse events, with a frame run after each so that the window handles it. Step
// counts are compared as differences, because building the block may record steps of its own.
void set(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_FALSE(a.input_cell(row, col, text)) << text;
}

// Sets the selection straight on the App, with no input event. Extra areas are cleared so that the
// range is the only thing selected; cutting with several areas is refused.
void select(App& a, Range r) {
    a.anchor = {r.first_row, r.first_col};
    a.cursor = {r.last_row, r.last_col};
    a.extra_areas.clear();
}

// A1:B2 = 1, =A1*10 / =$A$1+B1 (bold), empty; C1 = 5.
App block_app() {
    App a = blank_app();
    set(a, 0, 0, "1");
    set(a, 0, 1, "=A1*10");
    set(a, 1, 0, "=$A$1+B1");
    set(a, 0, 2, "5");
    CellStyle bold;
    bold.bold = true;
    EXPECT_TRUE(a.book.set_style(0, 1, 0, 1, 0, bold));
    // The format sits on A1 and the bold on A2, so a test can tell whether each was carried to the
    // right offset in the destination.
    EXPECT_TRUE(a.book.set_format(0, 0, 0, "0.00"));
    return a;
}

TEST(MoveRange, ADropOnItsOwnPlaceRecordsNothing) {
    App a = block_app();
    const std::size_t steps = a.undo.size();
    for (bool copy : {false, true}) {
        EXPECT_FALSE(a.move_block(0, {0, 0, 1, 1}, 0, {0, 0, 1, 1}));
        if (!copy) EXPECT_EQ(a.undo.size(), steps);
    }
}

TEST(MoveRange, ACopyShiftsReferencesAndIsOneStep) {
    App a = block_app();
    // D5 gets an italic style before the copy, while its source A1 has none. A copy that skipped
    // cells without a style would leave the italic behind.
    ASSERT_TRUE(a.book.set_style(0, 4, 3, 4, 3, [] {
        CellStyle s;
        s.italic = true;
        return s;
    }()));
    const std::size_t steps = a.undo.size();
    // Both ranges are two by two and A1 goes to D5, so the shift is four rows down and three
    // columns right.
    ASSERT_FALSE(a.move_range({0, 0, 1, 1}, {4, 3, 5, 4}, true));
    EXPECT_EQ(a.undo.size(), steps + 1);
    EXPECT_EQ(a.undo_names.back(), app::COPYING_NAME);
    EXPECT_FALSE(a.pending_step_name);
    EXPECT_EQ(a.book.input(0, 4, 3), "1");
    // B1 lands on E5 and its relative A1 shifts with it to D5. In the formula from A2, B1 becomes
    // E5 while $A$1 stays as it is.
    EXPECT_EQ(a.book.input(0, 4, 4), "=D5*10");
    EXPECT_EQ(a.book.input(0, 5, 3), "=$A$1+E5");
    EXPECT_EQ(a.book.format(0, 4, 3), "0.00");
    EXPECT_TRUE(book::cell_style(a.book, 0, 5, 3).bold);
    EXPECT_FALSE(book::cell_style(a.book, 0, 4, 3).italic);  // the default style replaced it
    EXPECT_EQ(a.selection(), (Range{4, 3, 5, 4}));
    EXPECT_EQ(a.book.input(0, 0, 1), "=A1*10");  // the source stays
}

TEST(MoveRange, AMoveIsOneWholeWorkbookStepUndoneOnTheSourceSheet) {
    App a = block_app();
    ASSERT_TRUE(a.add_sheet());
    a.switch_sheet(0);
    const std::size_t steps = a.undo.size();
    // The block goes six rows down and five columns right, so A1 lands on F7 and B1 on G7.
    ASSERT_FALSE(a.move_range({0, 0, 1, 1}, {6, 5, 7, 6}, false));
    ASSERT_EQ(a.undo.size(), steps + 1);
    // The step holds the whole workbook, so one undo puts back the source and empties the
    // destination together.
    EXPECT_TRUE(std::holds_alternative<app::step::WholeBook>(a.undo.back()));
    EXPECT_EQ(a.undo_names.back(), app::MOVING_NAME);
    EXPECT_EQ(a.book.input(0, 0, 0), "");
    // The reference follows the moved cell: A1 is now F7, so the formula that pointed at it does
    // too. C1 lies outside the block and keeps its 5.
    EXPECT_EQ(a.book.input(0, 6, 6), "=F7*10");
    EXPECT_EQ(a.book.input(0, 0, 2), "5");
    EXPECT_EQ(a.selection(), (Range{6, 5, 7, 6}));
    EXPECT_TRUE(a.dirty);
    // The undo is made from the second sheet, to see that it brings the user back to the sheet
    // where the block was.
    a.switch_sheet(1);
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.active_sheet, 0u);
    EXPECT_EQ(a.book.input(0, 0, 1), "=A1*10");
    EXPECT_EQ(a.book.input(0, 6, 6), "");
    ASSERT_TRUE(a.redo_step());
    EXPECT_EQ(a.book.input(0, 6, 6), "=F7*10");
}

TEST(MoveRange, RefusalsChangeNothing) {
    struct Case {
        const char* what;
        // Runs the refused action and returns its error text, or nothing when the action went
        // through.
        std::function<std::optional<std::string>(App&)> run;
        std::string_view error;
    } cases[] = {
        {"a move of 200,001 cells",
         [](App& a) {
             // Rows count from zero and the last one is included, so 0 to 200,000 is 200,001 cells
             // in one column.
             return a.move_range({0, 0, 200'000, 0}, {0, 1, 200'000, 1}, false);
         },
         app::TOO_LARGE_TEXT},
        {"a copy of 200,001 cells",
         [](App& a) {
             return a.move_range({0, 0, 200'000, 0}, {0, 1, 200'000, 1}, true);
         },
         app::TOO_LARGE_TEXT},
        {"a cut of several areas",
         [](App& a) {
             a.extra_areas = {{0, 0, 0, 0}, {5, 5, 5, 5}};
             a.areas_origin = a.anchor;
             auto r = a.cut_selection();
             // cut_selection returns the text or an error, the other way round from move_range. A
             // cut that succeeds is turned into an empty optional here, so the check for an error
             // below fails for it.
             return r ? std::optional<std::string>() : std::optional(r.error());
         },
         app::SEVERAL_AREAS_TEXT},
    };
    for (const Case& c : cases) {
        App a = block_app();
        const std::size_t steps = a.undo.size();
        const auto error = c.run(a);
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(*error, c.error) << c.what;
        EXPECT_EQ(a.undo.size(), steps) << c.what;
        EXPECT_FALSE(a.cut_pending) << c.what;
        EXPECT_EQ(a.book.input(0, 0, 1), "=A1*10") << c.what;
    }
}

TEST(MoveRange, AWorkbookThatRefusesTheMoveKeepsEverything) {
    App a = block_app();
    // The guard is created before the kernel's function is replaced, so that the replacement does
    // not outlast this test.
    KernelGuard guard;
    // Stands in for the kernel's move: it touches no cell and returns a failure code, so whatever
    // changes afterwards was done by the App itself.
    book::kernel().move_range = [](TavrinelBook*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                   uint32_t) noexcept { return -3; };
    const std::size_t steps = a.undo.size();
    EXPECT_TRUE(a.move_range({0, 0, 1, 1}, {6, 5, 7, 6}, false));
    EXPECT_EQ(a.undo.size(), steps);
    EXPECT_EQ(a.book.input(0, 0, 1), "=A1*10");
}

TEST(CutSelection, APartlyCoveredMergeIsCutWhole) {
    App a = block_app();
    ASSERT_TRUE(book::merge(a.book, 0, 1, 1, 2, 3));  // B2:D3
    // The merge went directly into the book, so the layout is loaded again before the App works
    // with the selection.
    a.load_layout(0);
    select(a, {0, 0, 1, 1});
    auto text = a.cut_selection();
    ASSERT_TRUE(text);
    ASSERT_TRUE(a.cut_pending);
    // The selection A1:B2 touches only the merge's corner B2. The cut range grows to A1:D3 to hold
    // all of B2:D3.
    EXPECT_EQ(a.cut_pending->range, (Range{0, 0, 2, 3}));
    select(a, {10, 0, 10, 0});
    ASSERT_FALSE(a.paste_text(*text));
    const auto merges = a.book.merges(0);
    ASSERT_EQ(merges.size(), 1u);
    // The paste at A11 shifts the block ten rows down, so B2:D3 becomes B12:D13. A single merge in
    // the list shows that the one at the source is gone.
    EXPECT_EQ(merges[0], (Range{11, 1, 12, 3}));
}

// The selection's outline dragged in frames of the window.
struct Drag {
    Window w{block_app(), 900, 700};
    // One frame is run first, so that the window has laid out its cells before a test asks for
    // their rectangles.
    Drag() { w.frame(); }
    std::pair<float, float> centre(std::uint32_t row, std::uint32_t col) const {
        const auto b = w.app.cell_rect(row, col).value_or(app::Box{});
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    // From just inside the bottom edge of the selection's last cell to a
    // cell's centre.
    void drag(std::uint32_t row, std::uint32_t col, Mods mods) {
        const auto sel = w.app.selection();
        const auto from = w.app.cell_rect(sel.last_row, sel.last_col);
        // A failed ASSERT leaves only this helper, not the test that called it; the checks after
        // the drag then fail as well.
        ASSERT_TRUE(from);
        // One unit above the bottom edge is still on the outline. The middle of the cell would
        // select cells instead of dragging the block.
        const float x = from->x + from->width / 2, y = from->y + from->height - 1;
        w.press(x, y);
        w.frame();
        const auto [tx, ty] = centre(row, col);
        w.move(tx, ty);
        w.frame();
        // The modifiers are set only after the move has had its frame, so it is the keys held at
        // the release that choose between moving and copying.
        w.ia.mods = mods;
        w.release(tx, ty);
        w.frame();
        w.ia.mods = {};
    }
};

TEST(BlockDrag, TheOutlineMovesOrWithCtrlCopiesTheBlock) {
    struct Case {
        const char* what;
        Mods mods;
        std::string_view name;
        const char* source_after;
    } cases[] = {
        {"a plain drag moves", {}, app::MOVING_NAME, ""},
        {"Ctrl held copies", ctrl, app::COPYING_NAME, "=A1*10"},
    };
    for (const Case& c : cases) {
        Drag d;
        select(d.w.app, {0, 0, 1, 1});
        // The new selection needs a frame before the press, so that its outline is there to be
        // grabbed.
        d.w.frame();
        const std::size_t steps = d.w.app.undo.size();
        // Grabbed at B2's lower edge, dropped on F9: the block lands at E8.
        d.drag(8, 5, c.mods);
        ASSERT_EQ(d.w.app.undo.size(), steps + 1) << c.what;
        EXPECT_EQ(d.w.app.undo_names.back(), c.name) << c.what;
        // From B2 to F9 is seven rows down and four columns right, so B1 lands on F8. Both cases
        // give the same formula here; only the source cell tells a move from a copy.
        EXPECT_EQ(d.w.app.book.input(0, 7, 5), "=E8*10") << c.what;
        EXPECT_EQ(d.w.app.book.input(0, 0, 1), c.source_after) << c.what;
        EXPECT_EQ(d.w.app.selection(), (Range{7, 4, 8, 5})) << c.what;
    }
}

TEST(BlockDrag, APressInsideTheBlockStillSelectsCells) {
    Drag d;
    select(d.w.app, {0, 0, 1, 1});
    d.w.frame();
    const std::size_t steps = d.w.app.undo.size();
    // The centre of B2 is away from the outline, so the press starts an ordinary selection and the
    // block shrinks to that one cell.
    const auto [x, y] = d.centre(1, 1);
    d.w.press(x, y);
    d.w.frame();
    d.w.release(x, y);
    d.w.frame();
    EXPECT_EQ(d.w.app.selection(), (Range{1, 1, 1, 1}));
    EXPECT_EQ(d.w.app.undo.size(), steps);
}

}  // namespace TAVRINEL_FILE_LOCAL

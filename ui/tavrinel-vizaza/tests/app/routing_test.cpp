// The keyboard routing at the end of the frame, one row per key of each
// receiver and of the gate and Escape steps: the state before, the keys, and
// the state after.
#include <functional>

#include "frame_harness.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/app/routing.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace vz = tavrinel_vizaza::app;
using tavrinel_vizaza::edit::Editor;

// One table entry. run_rows gives it a fresh window, applies before to the App, queues input, and
// lets after check the resulting state. The callbacks are std::function so that plain functions
// such as none and capturing lambdas such as those from press fit the same table.
struct Row {
    const char* what;
    std::function<void(App&)> before;
    std::function<void(Window&)> input;
    std::function<void(const App&)> after;
};

// Queues the codes in order for one frame, all with the same modifiers. No frame runs between
// them, so a row using this also tests that a later key sees the state an earlier one left. Keys
// with differing modifiers need separate w.key calls.
void keys(Window& w, std::initializer_list<std::uint32_t> codes, Mods mods = {}) {
    for (auto k : codes) w.key(k, mods);
}
// Captures by value because the returned lambda runs later, from run_rows, when these parameters
// are gone. cell_at and walked_to do the same.
auto press(std::uint32_t code, Mods mods = {}) {
    return [=](Window& w) { w.key(code, mods); };
}
// Leaves the harness's app as it comes: cursor and anchor at {0, 0}, with "1" stored in that cell.
// The expected values of many rows depend on that start.
void none(App&) {}
// Expects a single-cell selection: the anchor must have followed the cursor. Rows about extending
// compare cursor and anchor separately instead.
auto cell_at(std::uint32_t r, std::uint32_t c) {
    return [=](const App& a) {
        EXPECT_EQ(a.cursor, (vz::Cell{r, c}));
        EXPECT_EQ(a.anchor, a.cursor);
    };
}
// For moves within a selected range, where the range itself stays and only the active cell
// travels. Comparing the cursor here would test the range's corner, not the walk.
auto walked_to(std::uint32_t r, std::uint32_t c) {
    return [=](const App& a) { EXPECT_EQ(a.active_cell(), (vz::Cell{r, c})); };
}
// For rows that only need the key to go through a frame without trouble; it compares no state.
void nothing(const App&) {}
void at(App& a, std::uint32_t r, std::uint32_t c) {
    a.cursor = a.anchor = {r, c};
}
// Opens an editor on sheet 0, row 0, column 0, the cell the harness's cursor starts on. With
// typing true, arrows commit the text and move, or point at cells in a formula; with typing false,
// they move the caret inside the text.
void editing(App& a, const char* text, bool typing = true) {
    a.cell_editor = typing ? Editor::typed({0, 0, 0}, text) : Editor::make({0, 0, 0}, text, false);
}
auto F = [](unsigned n) { return key::function_key(n); };

// Each row gets its own window and app, so no row sees what another one changed and rows can be
// added or reordered freely. The trace puts the row's text into any failure message, which
// otherwise would show only the line of a shared lambda.
void run_rows(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Window w(frame_app());
        r.before(w.app);
        // The window's first frame, as the shell paints it before any input.
        w.frame();
        // Input is only queued here; the frame that follows handles it. A row that needs two steps
        // handled separately calls w.frame() inside its own input.
        r.input(w);
        w.frame();
        r.after(w.app);
    }
}

TEST(Routing, Grid) {
    const std::vector<Row> rows = {
        {"typing 12 starts a typing editor and handles no key", none,
         [](Window& w) {
             w.type("12");
             // The Down is queued in the same frame as the text that opens the editor. It must
             // neither move the grid nor commit the new editor, so the cursor stays at {0, 0} and
             // the editor stays open.
             w.key(key::Down);
         },
         [](const App& a) {
             // ASSERT rather than EXPECT, since the next lines dereference the optional. It
             // returns from this lambda only, so the remaining rows still run.
             ASSERT_TRUE(a.cell_editor);
             EXPECT_EQ(a.cell_editor->text, "12");
             EXPECT_TRUE(a.cell_editor->typing);
             EXPECT_EQ(a.cursor, (vz::Cell{0, 0}));
         }},
        {"control characters only start nothing", none, [](Window& w) { w.type("\x01\x1b"); },
         [](const App& a) { EXPECT_FALSE(a.cell_editor); }},
        {"Enter moves down", none, press(key::Enter), cell_at(1, 0)},
        {"Shift+Enter moves up", [](App& a) { at(a, 3, 0); }, press(key::Enter, shift), cell_at(2, 0)},
        {"Enter with no move setting", [](App& a) { a.settings.enter_move.reset(); }, press(key::Enter), nothing},
        {"Enter walks a selection",
         [](App& a) {
             // With the anchor still at {0, 0} this selects rows 0 to 2 of the first column. Enter
             // steps the active cell from row 0 to row 1 instead of collapsing the range.
             a.cursor = {2, 0};
         },
         press(key::Enter), walked_to(1, 0)},
        {"Escape clears the notice, the mode and the cut",
         [](App& a) {
             // All three are set together because one Escape has to clear them all, not just the
             // first one it finds.
             a.say("x", false);
             a.selection_mode = 2;
             a.cut_pending = vz::CutMark{};
         },
         press(key::Escape),
         [](const App& a) {
             EXPECT_FALSE(a.notice);
             EXPECT_EQ(a.selection_mode, 0);
             EXPECT_FALSE(a.cut_pending);
         }},
        {"Shift+Backspace collapses to the cursor",
         [](App& a) {
             a.select_areas(
                 {tavrinel_vizaza::grid::Range::make(0, 0, 1, 1), tavrinel_vizaza::grid::Range::make(4, 4, 6, 6)});
         },
         press(key::Backspace, shift),
         [](const App& a) {
             EXPECT_TRUE(a.extra_areas.empty());
             EXPECT_EQ(a.anchor, a.cursor);
             // The cursor is in the last area given to select_areas, at its far corner: {4, 4, 6,
             // 6} ends at {6, 6}. The earlier area is dropped.
             EXPECT_EQ(a.cursor, (vz::Cell{6, 6}));
         }},
        {"Delete clears the selection", none, press(key::Delete),
         [](const App& a) { EXPECT_EQ(a.book.input(0, 0, 0), ""); }},
        {"Backspace clears the selection", none, press(key::Backspace),
         [](const App& a) { EXPECT_EQ(a.book.input(0, 0, 0), ""); }},
        {"Tab", none, press(key::Tab), cell_at(0, 1)},
        {"Shift+Tab", [](App& a) { at(a, 0, 3); }, press(key::Tab, shift), cell_at(0, 2)},
        {"Tab walks a selection",
         [](App& a) {
             // Selects columns 0 to 2 of the first row, with the active cell at column 0.
             // Shift+Tab steps back from the first cell, so it wraps round to the last one, column
             // 2.
             a.cursor = {0, 2};
         },
         press(key::Tab, shift), walked_to(0, 2)},
        {"Down", none, press(key::Down), cell_at(1, 0)},
        {"Shift+Left", [](App& a) { at(a, 2, 2); }, press(key::Left, shift),
         [](const App& a) {
             EXPECT_EQ(a.cursor, (vz::Cell{2, 1}));
             // The anchor stays where the selection began, so the range now covers columns 1 and 2
             // of row 2.
             EXPECT_EQ(a.anchor, (vz::Cell{2, 2}));
         }},
        {"Ctrl+Right jumps past the row's data to the sheet's edge", none, press(key::Right, ctrl),
         cell_at(0, vz::LAST_COL)},
        {"End then Up jumps", none,
         [](Window& w) {
             keys(w, {key::End, key::Up});
         },
         [](const App& a) {
             // End mode lasts for one arrow key. It is switched off even here, where the cursor is
             // already in the top row and cannot move.
             EXPECT_FALSE(a.end_mode);
             EXPECT_EQ(a.cursor, (vz::Cell{0, 0}));
         }},
        {"F8 then Right twice extends", none,
         [](Window& w) {
             keys(w, {F(8), key::Right, key::Right});
         },
         [](const App& a) {
             // Mode 1 makes plain arrows behave as if Shift were held: two Rights take the cursor
             // to column 2 while the anchor stays at column 0.
             EXPECT_EQ(a.selection_mode, 1);
             EXPECT_EQ(a.cursor, (vz::Cell{0, 2}));
             EXPECT_EQ(a.anchor, (vz::Cell{0, 0}));
         }},
        {"F8 twice returns to normal", none,
         [](Window& w) {
             keys(w, {F(8), F(8)});
         },
         [](const App& a) { EXPECT_EQ(a.selection_mode, 0); }},
        {"Shift+F8 then Right moves the added area", none,
         [](Window& w) {
             // Two separate calls because only F8 carries Shift. With Shift on the arrow as well,
             // the area would be extended instead of moved, as the next row shows.
             w.key(F(8), shift);
             w.key(key::Right);
         },
         [](const App& a) {
             EXPECT_EQ(a.selection_mode, 2);
             // The original cell is kept as its own area and the area being added moves alone,
             // from column 0 to column 1. The current area comes last in the list.
             EXPECT_EQ(a.sel_areas(), (std::vector{tavrinel_vizaza::grid::Range{0, 0, 0, 0},
                                                   tavrinel_vizaza::grid::Range{0, 1, 0, 1}}));
         }},
        {"add mode with Shift extends", [](App& a) { a.selection_mode = 2; }, press(key::Down, shift),
         [](const App& a) {
             // Mode 2 is the one in which a plain arrow moves the area; holding Shift leaves the
             // anchor behind and grows it.
             EXPECT_EQ(a.cursor, (vz::Cell{1, 0}));
             EXPECT_EQ(a.anchor, (vz::Cell{0, 0}));
         }},
        {"Ctrl+F1 collapses the ribbon band", none, press(F(1), ctrl),
         [](const App& a) {
             EXPECT_TRUE(a.ribbon_collapsed);
             // Checks the layout as well as the flag: in an 800 by 600 window the collapsed ribbon
             // band is still 35 high, not gone.
             EXPECT_EQ(vz::bands_for({0, 0, 800, 600}, a.ribbon_collapsed, true, false).ribbon.h, 35);
         }},
        {"F1 alone does nothing", none, press(F(1)), [](const App& a) { EXPECT_FALSE(a.ribbon_collapsed); }},
        {"F2 edits the stored input", none, press(F(2)),
         [](const App& a) {
             ASSERT_TRUE(a.cell_editor);
             EXPECT_EQ(a.cell_editor->text, "1");
             // The caret starts after the last character of the stored "1", and typing is false,
             // so arrows would then move the caret rather than commit.
             EXPECT_EQ(a.cell_editor->caret, 1u);
             EXPECT_FALSE(a.cell_editor->typing);
         }},
        {"Shift+F2 opens the note editor", none, press(F(2), shift), [](const App& a) { EXPECT_TRUE(a.note_editor); }},
        {"Shift+F3", none, press(F(3), shift), [](const App& a) { EXPECT_TRUE(a.fn_wizard); }},
        {"F3", none, press(F(3)), nothing},
        {"F4 with nothing to repeat", none, press(F(4)),
         [](const App& a) {
             ASSERT_TRUE(a.notice);
             EXPECT_EQ(a.notice->text, vz::NOTHING_TO_REPEAT_TEXT);
         }},
        {"Shift+F4", none, press(F(4), shift), nothing},
        {"F4 while extending", [](App& a) { a.selection_mode = 1; }, press(F(4)), nothing},
        {"F5 opens Go To", none, press(F(5)), [](const App& a) { EXPECT_TRUE(a.goto_dialog); }},
        {"F7 opens the spelling dialog", none, press(F(7)), [](const App& a) { EXPECT_TRUE(a.spell_dialog); }},
        {"Ctrl+F7", none, press(F(7), ctrl), nothing},
        {"F9 says the workbook is recalculated", none, press(F(9)),
         [](const App& a) {
             ASSERT_TRUE(a.notice);
             EXPECT_EQ(a.notice->text, "Книга пересчитана — формулы пересчитываются при каждом изменении");
             EXPECT_FALSE(a.notice->error);
             // The notice lapses 4000 ticks of the app's own clock after it was raised. Comparing
             // with a.now keeps the check independent of real time.
             EXPECT_EQ(a.notice->expires, a.now + 4000);
         }},
        {"Shift+F11 inserts a sheet", none, press(F(11), shift),
         [](const App& a) { EXPECT_EQ(a.book.sheet_count(), 5u); }},
        {"F12 opens the save dialog", none, press(F(12)), [](const App& a) { EXPECT_TRUE(a.file_dialog); }},
        {"F6 and F10 are ignored", none,
         [](Window& w) {
             keys(w, {F(6), F(10)});
         },
         nothing},
        {"PageDown moves a page", none, press(key::PageDown), cell_at(30, 0)},
        {"Shift+PageUp", [](App& a) { at(a, 40, 0); }, press(key::PageUp, shift),
         [](const App& a) {
             // Shift+PageUp moves by the same page of 30 rows as PageDown at zoom 1: 40 - 30 = 10.
             // Only the cursor moves, so rows 10 to 40 end up selected.
             EXPECT_EQ(a.cursor, (vz::Cell{10, 0}));
             EXPECT_EQ(a.anchor, (vz::Cell{40, 0}));
         }},
        {"PageDown at zoom 2", [](App& a) { a.zoom = 2; }, press(key::PageDown), cell_at(14, 0)},
        {"PageDown with rows of no height", [](App& a) { a.row_axes[0].default_size = 0; }, press(key::PageDown),
         cell_at(699, 0)},
        {"Ctrl+PageDown skips the hidden sheet", none, press(key::PageDown, ctrl),
         [](const App& a) { EXPECT_EQ(a.active_sheet, 2u); }},
        {"Ctrl+PageDown on the last visible sheet", [](App& a) { a.switch_sheet(2); }, press(key::PageDown, ctrl),
         [](const App& a) { EXPECT_EQ(a.active_sheet, 2u); }},
        {"Ctrl+PageUp on the first sheet", none, press(key::PageUp, ctrl),
         [](const App& a) { EXPECT_EQ(a.active_sheet, 0u); }},
        {"Ctrl+PageUp skips back", [](App& a) { a.switch_sheet(2); }, press(key::PageUp, ctrl),
         [](const App& a) { EXPECT_EQ(a.active_sheet, 0u); }},
        {"Home", [](App& a) { at(a, 5, 3); }, press(key::Home),
         [](const App& a) {
             EXPECT_EQ(a.cursor, (vz::Cell{5, 0}));
             EXPECT_EQ(a.anchor, a.cursor);
         }},
        {"Shift+Home keeps the anchor", [](App& a) { at(a, 5, 3); }, press(key::Home, shift),
         [](const App& a) {
             EXPECT_EQ(a.cursor, (vz::Cell{5, 0}));
             EXPECT_EQ(a.anchor, (vz::Cell{5, 3}));
         }},
        {"Ctrl+Home", [](App& a) { at(a, 5, 3); }, press(key::Home, ctrl),
         [](const App& a) {
             EXPECT_EQ(a.cursor, (vz::Cell{0, 0}));
             EXPECT_EQ(a.anchor, a.cursor);
         }},
        {"Ctrl+End goes to the used range's end", [](App& a) { at(a, 5, 3); }, press(key::End, ctrl),
         [](const App& a) {
             // The end of the used range is its last row paired with its last column, here row 19
             // and column 5, wherever the cursor started.
             EXPECT_EQ(a.cursor, (vz::Cell{19, 5}));
             EXPECT_EQ(a.anchor, a.cursor);
         }},
        {"Ctrl+Shift+End extends", [](App& a) { at(a, 5, 3); }, press(key::End, Mods{true, true, false, false}),
         [](const App& a) {
             EXPECT_EQ(a.cursor, (vz::Cell{19, 5}));
             EXPECT_EQ(a.anchor, (vz::Cell{5, 3}));
         }},
        {"End toggles End mode", none, press(key::End), [](const App& a) { EXPECT_TRUE(a.end_mode); }},
        {"End twice", none,
         [](Window& w) {
             keys(w, {key::End, key::End});
         },
         [](const App& a) { EXPECT_FALSE(a.end_mode); }},
    };
    run_rows(rows);
}

// These steps run ahead of the grid's own keys and can end the routing. The rows therefore use
// input which visibly changes the state in the Grid test, so that a step letting it through would
// show.
TEST(Routing, GateAndEscape) {
    const std::vector<Row> rows = {
        {"the page-layout view drops typed text", [](App& a) { a.page_layout_view = true; },
         [](Window& w) {
             w.type("12");
             // F9 in the grid raises a notice and typed text opens an editor, so the absence of
             // both shows that neither the text nor the key got past the gate.
             w.key(F(9));
         },
         [](const App& a) {
             EXPECT_FALSE(a.cell_editor);
             EXPECT_FALSE(a.notice);
         }},
        {"a modal takes no routing", [](App& a) { a.close_warning = true; },
         [](Window& w) {
             w.type("12");
             // F8 would set selection_mode to 1 if it reached the grid.
             w.key(F(8));
         },
         [](const App& a) {
             EXPECT_FALSE(a.cell_editor);
             EXPECT_EQ(a.selection_mode, 0);
         }},
        {"Escape closes the pop-out", [](App& a) { a.ribbon_collapsed = a.ribbon_popped = true; }, press(key::Escape),
         [](const App& a) { EXPECT_FALSE(a.ribbon_popped); }},
        {"Escape for the pop-out ends the routing",
         [](App& a) {
             a.ribbon_collapsed = a.ribbon_popped = true;
             a.selection_mode = 1;
         },
         [](Window& w) {
             // Both presses fall in one frame. The first closes the pop-out and the rest of that
             // frame's keys are not routed; otherwise the second Escape would reach the grid and
             // reset selection_mode to 0.
             keys(w, {key::Escape, key::Escape});
         },
         [](const App& a) { EXPECT_EQ(a.selection_mode, 1); }},
        {"Escape drops the format painter, the drawing tool and the toggled pop-up",
         [](App& a) {
             a.brush = vz::format::Brush{};
             a.brush_keep = true;
             a.toggled_popup = 4;
             a.border_draw_mode = 1;
         },
         press(key::Escape),
         [](const App& a) {
             EXPECT_FALSE(a.brush);
             EXPECT_FALSE(a.brush_keep);
             // 255 stands for "none" in both of these fields; 0 is not the cleared state, unlike
             // in selection_mode.
             EXPECT_EQ(a.toggled_popup, 255);
             EXPECT_EQ(a.border_draw_mode, 255);
         }},
    };
    run_rows(rows);
}

TEST(Routing, NameBox) {
    // field_with leaves the caret at the end of the text, which is why typing "B" gives "A5B" and
    // Backspace removes the 5.
    const auto open = [](App& a) { a.name_box_editor = vz::field_with("A5"); };
    const std::vector<Row> rows = {
        {"typed text goes in", open, [](Window& w) { w.type("B"); },
         [](const App& a) { EXPECT_EQ(a.name_box_editor->text, "A5B"); }},
        {"Delete takes the character after the caret", open,
         [](Window& w) {
             keys(w, {key::Home, key::Delete});
         },
         [](const App& a) { EXPECT_EQ(a.name_box_editor->text, "5"); }},
        {"Ctrl+A and typing replace the text", open,
         [](Window& w) {
             // The second flag of Mods is Ctrl and the first is Shift. The frame after the key
             // makes the selection exist before the text arrives, so the row does not depend on
             // how a single frame orders keys against text.
             w.key('a', {false, true, false, false});
             w.frame();
             w.type("C3");
         },
         [](const App& a) { EXPECT_EQ(a.name_box_editor->text, "C3"); }},
        {"Tab is ignored", open, press(key::Tab), [](const App& a) { EXPECT_EQ(a.name_box_editor->text, "A5"); }},
        {"Backspace", open, press(key::Backspace), [](const App& a) { EXPECT_EQ(a.name_box_editor->text, "A"); }},
        {"Left then typed text", open,
         [](Window& w) {
             // The caret goes from 2 to 1 and must be there before "x" is typed, hence the frame
             // in between: "A" + "x" + "5".
             w.key(key::Left);
             w.frame();
             w.type("x");
         },
         [](const App& a) { EXPECT_EQ(a.name_box_editor->text, "Ax5"); }},
        {"Enter goes to the reference", open, press(key::Enter),
         [](const App& a) {
             EXPECT_FALSE(a.name_box_editor);
             // Ranges count from zero as first row, first column, last row, last column, so A5 is
             // row 4, column 0.
             EXPECT_EQ(a.selection(), (tavrinel_vizaza::grid::Range{4, 0, 4, 0}));
         }},
        {"Escape closes it", open, press(key::Escape), [](const App& a) { EXPECT_FALSE(a.name_box_editor); }},
    };
    run_rows(rows);
}

// The same key does different things depending on how the editor was opened and what its text is,
// so the rows pair a typing editor, an edit-mode one and an unfinished formula with the same
// arrows.
TEST(Routing, CellEditor) {
    const std::vector<Row> rows = {
        {"typing 12 then Down commits and moves", [](App& a) { editing(a, "12"); }, press(key::Down),
         [](const App& a) {
             EXPECT_FALSE(a.cell_editor);
             EXPECT_EQ(a.book.input(0, 0, 0), "12");
             EXPECT_EQ(a.cursor, (vz::Cell{1, 0}));
         }},
        {"typing 12, F2, then Down leaves the editor", [](App& a) { editing(a, "12"); },
         [](Window& w) {
             // F2 turns the typing editor into an edit-mode one, so the Down after it no longer
             // commits. The caret stays at the end, 2, and the cell keeps its old "1".
             keys(w, {F(2), key::Down});
         },
         [](const App& a) {
             ASSERT_TRUE(a.cell_editor);
             EXPECT_EQ(a.cell_editor->caret, 2u);
             EXPECT_EQ(a.book.input(0, 0, 0), "1");
         }},
        {"Down points at the cell below", [](App& a) { editing(a, "=СУММ("); }, press(key::Down),
         [](const App& a) { EXPECT_EQ(a.cell_editor->text, "=СУММ(A2"); }},
        {"a second Down moves the pointed cell", [](App& a) { editing(a, "=СУММ("); },
         [](Window& w) {
             // The second Down replaces the reference the first one wrote, A2 becoming A3, instead
             // of adding another after it.
             keys(w, {key::Down, key::Down});
         },
         [](const App& a) { EXPECT_EQ(a.cell_editor->text, "=СУММ(A3"); }},
        {"Shift+Down then points at a range", [](App& a) { editing(a, "=СУММ("); },
         [](Window& w) {
             // Two plain Downs bring the pointed cell to A3. Shift then keeps A3 as the fixed end
             // and moves the other, giving A3:A4.
             keys(w, {key::Down, key::Down});
             w.key(key::Down, shift);
         },
         [](const App& a) { EXPECT_EQ(a.cell_editor->text, "=СУММ(A3:A4"); }},
        {"Shift+Down with nothing to point at", [](App& a) { editing(a, "12"); }, press(key::Down, shift),
         [](const App& a) { EXPECT_EQ(a.cell_editor->text, "12"); }},
        {"typed text goes in at the caret", [](App& a) { editing(a, "12"); }, [](Window& w) { w.type("3"); },
         [](const App& a) { EXPECT_EQ(a.cell_editor->text, "123"); }},
        {"Enter commits with the Enter move", [](App& a) { editing(a, "7"); }, press(key::Enter),
         [](const App& a) {
             EXPECT_EQ(a.book.input(0, 0, 0), "7");
             EXPECT_EQ(a.cursor, (vz::Cell{1, 0}));
         }},
        {"Enter inside a walked selection walks",
         [](App& a) {
             // Order matters to the reader only: the range is rows 0 to 2 and the editor is on its
             // first cell, which is also the active one.
             a.cursor = {2, 0};
             editing(a, "5");
         },
         press(key::Enter),
         [](const App& a) {
             EXPECT_EQ(a.book.input(0, 0, 0), "5");
             // The selection must survive the commit. Collapsing it would still put the active
             // cell at {1, 0}, so this check is what tells walking from an ordinary Enter move.
             EXPECT_EQ(a.sel_areas().back(), (tavrinel_vizaza::grid::Range{0, 0, 2, 0}));
             EXPECT_EQ(a.active_cell(), (vz::Cell{1, 0}));
         }},
        {"Alt+Enter inside it is the shortcuts' line break",
         [](App& a) {
             a.cursor = {2, 0};
             editing(a, "5");
         },
         press(key::Enter, alt),
         [](const App& a) {
             // Nothing is committed: the book still holds "1" while the editor gains the line
             // break at its caret.
             EXPECT_EQ(a.book.input(0, 0, 0), "1");
             ASSERT_TRUE(a.cell_editor);
             EXPECT_EQ(a.cell_editor->text, "5\n");
         }},
        {"Tab commits and moves right", [](App& a) { editing(a, "7"); }, press(key::Tab),
         [](const App& a) {
             EXPECT_EQ(a.cursor, (vz::Cell{0, 1}));
         }},
        {"Escape closes without committing and drops an error",
         [](App& a) {
             editing(a, "7");
             // An error notice is raised along with the editor because a single Escape has to
             // remove both, leaving the stored "1" untouched.
             a.say("ошибка", true);
         },
         press(key::Escape),
         [](const App& a) {
             EXPECT_FALSE(a.cell_editor);
             EXPECT_FALSE(a.notice);
             EXPECT_EQ(a.book.input(0, 0, 0), "1");
         }},
        {"F9 evaluates in the editor", [](App& a) { editing(a, "=1+1"); }, press(F(9)),
         [](const App& a) { EXPECT_EQ(a.cell_editor->text, "=2"); }},
        {"Backspace", [](App& a) { editing(a, "abc", false); }, press(key::Backspace),
         [](const App& a) { EXPECT_EQ(a.cell_editor->text, "ab"); }},
        {"Ctrl+Backspace deletes a word", [](App& a) { editing(a, "ab cd", false); }, press(key::Backspace, ctrl),
         [](const App& a) { EXPECT_EQ(a.cell_editor->text, "ab "); }},
        {"Home then Delete", [](App& a) { editing(a, "abc", false); },
         [](Window& w) {
             keys(w, {key::Home, key::Delete});
         },
         [](const App& a) { EXPECT_EQ(a.cell_editor->text, "bc"); }},
        {"Left moves the caret in edit mode", [](App& a) { editing(a, "abc", false); }, press(key::Left),
         [](const App& a) { EXPECT_EQ(a.cell_editor->caret, 2u); }},
        {"Shift+Left selects", [](App& a) { editing(a, "abc", false); }, press(key::Left, shift),
         [](const App& a) {
             EXPECT_EQ(a.cell_editor->caret, 2u);
             EXPECT_EQ(a.cell_editor->anchor, 3u);
         }},
        {"Left in typing mode commits and moves",
         [](App& a) {
             // The shared helper edits column 0, from which Left could not move. Cursor and editor
             // are therefore both placed on column 1, and must agree, so that the move to column 0
             // is visible.
             at(a, 0, 1), a.cell_editor = Editor::typed({0, 0, 1}, "x");
         },
         press(key::Left),
         [](const App& a) {
             EXPECT_EQ(a.cursor, (vz::Cell{0, 0}));
         }},
        {"F4 cycles the reference", [](App& a) { editing(a, "=A1", false); }, press(F(4)),
         [](const App& a) { EXPECT_EQ(a.cell_editor->text, "=$A$1"); }},
        {"other keys are ignored", [](App& a) { editing(a, "abc", false); },
         [](Window& w) {
             // Both keys act in the grid, opening Go To and moving a page; with an editor open
             // they must leave its text alone.
             keys(w, {F(5), key::PageDown});
         },
         [](const App& a) { EXPECT_EQ(a.cell_editor->text, "abc"); }},
    };
    run_rows(rows);
}

TEST(Routing, FindBar) {
    // Returns a setup step rather than performing it, so the table can name the variant. The flag
    // is captured by value since the step runs after this call has returned.
    const auto open = [](bool replace) {
        return [replace](App& a) {
            a.find = vz::App::FindBar{};
            a.find->replace_row = replace;
        };
    };
    // Puts the cursor at {5, 5}, beyond the cells the searches are expected to find, so a hit
    // proves that the search moved. The text pointer is kept in the lambda, which is fine for the
    // string literals passed here.
    const auto query = [](const char* text, std::uint8_t options = 0) {
        return [text, options](App& a) {
            a.find = vz::App::FindBar{};
            a.find->query = vz::field_with(text);
            a.find->options = options;
            at(a, 5, 5);
        };
    };
    const std::vector<Row> rows = {
        {"typed text goes in the query", open(false), [](Window& w) { w.type("abc"); },
         [](const App& a) { EXPECT_EQ(a.find->query.text, "abc"); }},
        {"Enter finds forward", query("текст"), press(key::Enter),
         [](const App& a) {
             // The only match lies at {1, 1}, before the starting cell {5, 5}, so a forward search
             // reaches it only by wrapping round the end of the sheet.
             EXPECT_EQ(a.anchor, (vz::Cell{1, 1}));
             EXPECT_EQ(a.find->matches, 1u);
         }},
        {"Shift+Enter finds backward", query("1"), press(key::Enter, shift),
         [](const App& a) {
             EXPECT_EQ(a.anchor, (vz::Cell{0, 0}));
         }},
        {"Enter without a match says so", query("нет такого"), press(key::Enter),
         [](const App& a) {
             EXPECT_EQ(a.notice->text, "«нет такого» на листе не найдено");
             EXPECT_TRUE(a.notice->error);
         }},
        {"the option bits reach the search", query("ТЕКСТ", 1), press(key::Enter),
         [](const App& a) { EXPECT_EQ(a.find->matches, 0u); }},
        {"Alt+Enter selects every match", query("текст"), press(key::Enter, alt),
         [](const App& a) {
             EXPECT_EQ(a.notice->text, "Выделено совпадений: 1");
             EXPECT_FALSE(a.notice->error);
         }},
        {"Alt+Enter with no query", open(false), press(key::Enter, alt),
         [](const App& a) {
             EXPECT_EQ(a.notice->text, vz::ENTER_QUERY_TEXT);
             EXPECT_TRUE(a.notice->error);
         }},
        {"Tab moves to the replacement", open(true),
         [](Window& w) {
             // The frame lets Tab switch fields before the "z" is typed, so the text is known to
             // go to the replacement and not the query.
             w.key(key::Tab);
             w.frame();
             w.type("z");
         },
         [](const App& a) {
             EXPECT_EQ(a.find->replacement.text, "z");
             EXPECT_TRUE(a.find->in_replacement);
         }},
        {"Tab without the replace row", open(false), press(key::Tab),
         [](const App& a) { EXPECT_FALSE(a.find->in_replacement); }},
        {"Enter in the replacement replaces",
         [](App& a) {
             a.find = vz::App::FindBar{};
             // The query is left empty here, so there is nothing to replace and the match count
             // must stay 0.
             a.find->replace_row = a.find->in_replacement = true;
         },
         press(key::Enter), [](const App& a) { EXPECT_EQ(a.find->matches, 0u); }},
        {"Enter in the replacement replaces the active match",
         [](App& a) {
             a.find = vz::App::FindBar{};
             a.find->query = vz::field_with("текст");
             a.find->replacement = vz::field_with("слово");
             a.find->replace_row = a.find->in_replacement = true;
             // The replacement acts on the match under the cursor, so the cursor is put on the
             // cell holding it.
             at(a, 1, 1);
         },
         press(key::Enter),
         [](const App& a) {
             EXPECT_EQ(a.book.input(0, 1, 1), "слово");
             // The count is taken again after the replacement: the sheet's only match has just
             // been overwritten, so 1 becomes 0.
             EXPECT_EQ(a.find->matches, 0u);
         }},
        {"Backspace, Home and Right edit the query",
         [](App& a) {
             a.find = vz::App::FindBar{};
             a.find->query = vz::field_with("abc");
         },
         [](Window& w) {
             // Backspace leaves "ab", Home takes the caret to 0 and Right to 1, all within one
             // frame.
             keys(w, {key::Backspace, key::Home, key::Right});
         },
         [](const App& a) {
             EXPECT_EQ(a.find->query.text, "ab");
             EXPECT_EQ(a.find->query.caret, 1u);
         }},
        {"Escape closes it", open(false), press(key::Escape), [](const App& a) { EXPECT_FALSE(a.find); }},
    };
    run_rows(rows);
}

// Floods a single frame with far more input than a person could produce. Everything must be
// consumed in that frame, with no queue left over and no text cut short.
TEST(Routing, HostileInputStaysBounded) {
    for (std::uint8_t level : {vz::KEYTIPS_OFF, vz::KEYTIPS_TABS}) {
        Window w(frame_app());
        w.app.keytip_level = level;
        // Even steps send the letter and odd ones Down, so there are 5000 Downs, and the letter
        // comes first. As a key the letter does not move the grid's cursor; only the Downs count.
        for (int i = 0; i < 10'000; ++i) w.key(i % 2 ? key::Down : static_cast<std::uint32_t>(U'ф'));
        w.frame();
        EXPECT_TRUE(w.ia.keys.empty());
        // With the key tips on, the first Down turned them off and the rest
        // reached the grid.
        EXPECT_EQ(w.app.cursor.row, level == vz::KEYTIPS_OFF ? 5000u : 4999u);
    }
    Window w(frame_app());
    // One mebibyte arrives as a single piece of text, 1 << 20 = 1048576 bytes, and all of it must
    // end up in one editor.
    w.type(std::string(1 << 20, 'x'));
    w.frame();
    ASSERT_TRUE(w.app.cell_editor);
    EXPECT_EQ(w.app.cell_editor->text.size(), std::size_t{1} << 20);
}

// A page is the number of whole rows that fit, less one, and never under 1. For 700 high and rows
// of 22: 700 / 22 = 31.8, so 31 - 1 = 30; at zoom 2 the rows are 44 high, so 15 - 1 = 14. A zero,
// negative or NaN row height counts as 1, giving 699, and a zoom of 0 counts as 1. The huge
// viewport shows the upper limit, since its quotient would not fit the 32-bit result.
TEST(Routing, PageRows) {
    struct Case {
        float viewport, row, zoom;
        std::uint32_t page;
    } cases[] = {
        {700, 22, 1, 30},
        {700, 22, 2, 14},
        {22, 22, 1, 1},
        {10, 22, 1, 1},
        {700, 0, 1, 699},
        {700, -5, 1, 699},
        {700, 22, 0, 30},
        {0, 22, 1, 1},
        {1e30f, 22, 1, 1'999'999},
        {std::numeric_limits<float>::quiet_NaN(), 22, 1, 1},
        {700, std::numeric_limits<float>::quiet_NaN(), 1, 699},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vz::page_rows(c.viewport, c.row, c.zoom), c.page) << c.viewport << " " << c.row << " " << c.zoom;
}

TEST(Routing, KeyTipBadgesSitOnTheirWidgets) {
    using tavrinel_ui::ui::Id;
    // A badge shows while its letters begin with the prefix typed so far. An empty prefix fits
    // everything; "ЖЫ" does not begin with "Я", so it is hidden.
    struct Case {
        const char* letters;
        const char* prefix;
        bool shown;
    } cases[] = {{"Я", "", true}, {"ЯЖЫ", "", true}, {"ЯЖЫ", "Я", true}, {"ЖЫ", "Я", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letters);
        vz::Plan plan;
        const Id widget = Id::of("test.widget");
        // Stands in for a real region: it only registers the widget's rectangle, x 100 to 160 and
        // y 250 to 270, under the id that keytip_targets refers to. The captures by reference are
        // valid because the plan is used only within this loop pass.
        plan.regions[1].step = [&](vz::App&, vz::Pass& pass) {
            pass.ui.interaction.label(widget, {100, 250, 60, 20}, "Кнопка");
        };
        plan.keytip_targets = [&](const vz::App&) { return std::vector<vz::KeytipTarget>{{c.letters, widget}}; };
        Window w(frame_app(), 400, 400);
        w.app.keytip_level = vz::KEYTIPS_TABS;
        w.app.keytip_prefix = c.prefix;
        w.frame(plan);
        // The pixels are read after a second frame, when the widget's rectangle has already been
        // registered by an earlier one.
        w.frame(plan);
        // The expected badge is as wide as its full letters plus 6, at least 14, even when a
        // prefix is already typed. It is centred on the widget, so a width of 14 spans x 123 to
        // 137. It is 14 high from y 263, which centres it on the widget's bottom edge at 270.
        const float width = std::max(fonts().width(c.letters, {10, tavrinel_ui::text::Weight::SemiBold}) + 6, 14.0f);
        const float left = 100 + (60 - width) / 2, top = 263;
        const std::uint32_t ink = packed(vz::palette(Look::Light)[vz::colour::text]);
        // The left edge may fall on a fraction of a pixel, so the probes round inwards: ceil gives
        // the first fully covered column, and floor(left + width) - 1 the last.
        EXPECT_EQ(w.pixel(std::ceil(left), top + 7) == ink, c.shown) << "left edge";
        EXPECT_EQ(w.pixel(std::floor(left + width) - 1, top + 7) == ink, c.shown) << "right edge";
        EXPECT_EQ(w.pixel(130, top + 1) == ink, c.shown) << "top";
        EXPECT_EQ(w.pixel(130, top + 13) == ink, c.shown) << "bottom";
        // These probes lie just outside the badge and must differ from its colour whether or not
        // it is shown. With the ones above they pin its height to rows 263 through 276.
        EXPECT_NE(w.pixel(std::floor(left) - 1, top + 7), ink);
        EXPECT_NE(w.pixel(130, top - 1), ink);
        EXPECT_NE(w.pixel(130, top + 14), ink);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

// Blocks of cells inserted and deleted with their neighbours shifted, the
// keys and dialog that reach them, and moves and copies with insertion.
#include <gtest/gtest.h>

#include "app/app_support.h"
#include "tavrinel-vizaza/model/refs.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using app::LAST_COL;
using app::LAST_ROW;

// Types text into the active sheet by its A1 name. It returns void because the ASSERT macros need
// that, and a failed assertion leaves only put, not the test that called it.
void put(App& a, const std::string& cell, const std::string& text) {
    const auto r = refs::parse_ref(cell);
    ASSERT_TRUE(r) << cell;
    ASSERT_FALSE(a.input_cell(r->row, r->col, text)) << text;
}

// Gives the displayed text, not the typed input. The name is parsed without an assertion, so pass
// only valid A1 names.
std::string at(const App& a, const std::string& cell) {
    const auto r = refs::parse_ref(cell);
    return a.book.text(a.active_sheet, r->row, r->col);
}

// A1:C3 holds its own names in lower case: a1, b1, …
App grid3() {
    // Each cell's text is its starting address, so after a shift the text found in a cell tells
    // where it came from.
    App a = blank_app();
    for (char c = 'A'; c <= 'C'; ++c)
        for (int r = 1; r <= 3; ++r) {
            const std::string name = std::string(1, c) + std::to_string(r);
            put(a, name, std::string(1, char(c - 'A' + 'a')) + std::to_string(r));
        }
    return a;
}

TEST(ShiftCells, ShiftsTheNeighbours) {
    struct Case {
        const char* what;
        // Ranges are zero-based and inclusive, in the order first row, first column, last row,
        // last column: {0, 0, 1, 0} is A1:A2.
        grid::Range block;
        // The two flags give four moves. With insert, down pushes the neighbours down and
        // otherwise right; without it, down pulls them up and otherwise left.
        bool insert, down;
        std::vector<std::pair<std::string, std::string>> expect;
    } cases[] = {
        {"insert B2 shifting right", {1, 1, 1, 1}, true, false, {{"B2", ""}, {"C2", "b2"}, {"D2", "c2"}, {"B1", "b1"}}},
        {"insert B2:B3 shifting down",
         {1, 1, 2, 1},
         true,
         true,
         {{"B2", ""}, {"B4", "b2"}, {"B5", "b3"}, {"C2", "c2"}}},
        {"delete A1:A2 shifting left",
         {0, 0, 1, 0},
         false,
         false,
         {{"A1", "b1"}, {"B1", "c1"}, {"C1", ""}, {"A3", "a3"}}},
        {"delete B1 shifting up", {0, 1, 0, 1}, false, true, {{"B1", "b2"}, {"B2", "b3"}, {"B3", ""}, {"A1", "a1"}}},
    };
    for (const Case& c : cases) {
        App a = grid3();
        const std::string before = dump(a);
        // The call returns an optional error text, so an empty optional is success.
        ASSERT_FALSE(a.shift_cells(c.block, c.insert, c.down)) << c.what;
        for (const auto& [cell, text] : c.expect) EXPECT_EQ(at(a, cell), text) << c.what << " " << cell;
        // The selection ends on the block itself, also after a deletion, when those cells hold
        // what moved in.
        EXPECT_EQ(a.selection(), c.block) << c.what;
        EXPECT_EQ(a.undo_names.back(), c.insert ? "Вставка ячеек" : "Удаление ячеек") << c.what;
        // One undo must restore the whole sheet, which shows that a shift is recorded as a single
        // step.
        ASSERT_TRUE(a.undo_step()) << c.what;
        EXPECT_EQ(dump(a), before) << c.what;
    }
}

TEST(ShiftCells, InsertionStopsAtTheSheetsEdge) {
    struct Case {
        const char* what;
        // The one filled cell decides the outcome: a shift is refused only if it would push this
        // cell off the sheet. A two-row block would take B1048575 to row 1048577, past the last
        // row, while D1048576 lies outside the shifted column B and stays.
        std::string filled;
        grid::Range block;
        bool down;
        bool refused;
    } cases[] = {
        {"input on the last row under the block", "B1048576", {0, 1, 0, 1}, true, true},
        {"input on the last row beside the block", "D1048576", {0, 1, 0, 1}, true, false},
        {"a two-row block reaching the row above the last", "B1048575", {0, 1, 1, 1}, true, true},
        {"input in the last column of the block's row", "XFD1", {0, 0, 0, 0}, false, true},
        {"an empty last part", "B1000", {0, 1, 0, 1}, true, false},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        put(a, c.filled, "edge");
        const auto e = a.shift_cells(c.block, true, c.down);
        EXPECT_EQ(e.has_value(), c.refused) << c.what << ": " << e.value_or("");
        if (e) {
            EXPECT_TRUE(e->starts_with("Ячейки не помещаются: данные дошли бы до края листа")) << *e;
            // The step of put is the only one left, so a refused shift records nothing.
            EXPECT_TRUE(a.undo.size() == 1u) << c.what;  // the typed input only
        }
    }
}

TEST(ShiftCells, KeysActOnWholeLinesAndOtherwiseOpenTheDialog) {
    struct Case {
        const char* what;
        grid::Range sel;
        bool insert;
        bool dialog;
        // The choice preselected in the dialog: 1 for the wide selection, 0 for the tall one and
        // for a single cell. Cases that open no dialog ignore it.
        std::uint8_t option;
    } cases[] = {
        {"whole rows", {1, 0, 2, LAST_COL}, true, false, 0},
        {"the whole sheet deletes rows", {0, 0, LAST_ROW, LAST_COL}, false, false, 0},
        {"whole columns", {0, 1, LAST_ROW, 1}, false, false, 0},
        {"1 × 5", {0, 0, 0, 4}, true, true, 1},
        {"5 × 1", {0, 0, 4, 0}, true, true, 0},
        {"one cell", {2, 2, 2, 2}, false, true, 0},
    };
    for (const Case& c : cases) {
        App a = grid3();
        select(a, c.sel.first_row, c.sel.first_col, c.sel.last_row, c.sel.last_col);
        // Filling the grid has already recorded steps, so the checks below compare with this count
        // rather than with zero.
        const std::size_t steps = a.undo.size();
        // Opening the dialog counts as success too, so no error is expected in either branch.
        EXPECT_FALSE(a.cells_key(c.insert)) << c.what;
        EXPECT_EQ(a.cells_dialog.has_value(), c.dialog) << c.what;
        if (c.dialog) {
            EXPECT_EQ(a.cells_dialog->option, c.option) << c.what;
            EXPECT_EQ(a.cells_dialog->insert, c.insert) << c.what;
            // The dialog alone changes nothing in the sheet; the step comes once a choice is
            // applied.
            EXPECT_EQ(a.undo.size(), steps) << c.what;
        } else {
            EXPECT_EQ(a.undo.size(), steps + 1) << c.what;
        }
    }
}

TEST(ShiftCells, DialogRowsAndColumnsKeepTheSelection) {
    App a = grid3();
    select(a, 1, 1, 1, 1);
    // Option 2 works on whole rows and 3 on whole columns. With B2 selected, this deletes row 2,
    // so a3 moves up into A2, and the insertion below opens an empty column B.
    ASSERT_FALSE(a.apply_cells(false, 2));
    EXPECT_EQ(at(a, "A2"), "a3");
    EXPECT_EQ(a.selection(), (grid::Range{1, 1, 1, 1}));
    ASSERT_FALSE(a.apply_cells(true, 3));
    EXPECT_EQ(at(a, "B1"), "");
    EXPECT_EQ(at(a, "C1"), "b1");
    EXPECT_EQ(a.selection(), (grid::Range{1, 1, 1, 1}));
}

TEST(ShiftCells, MoveAndCopyWithInsertion) {
    struct Case {
        const char* what;
        grid::Range source, target;
        bool copy;
        std::vector<std::pair<std::string, std::string>> expect;
        // Where the block ends up, which differs from target when a move closes a gap before it.
        // A1:C1 goes in ahead of row 3, then the emptied row 1 closes, so the block lands on row
        // 2: {1, 0, 1, 2}. A copy leaves no gap and ends on the target.
        grid::Range selection;
        std::string name;
    } cases[] = {
        // A1:A3 to C1: the block ends in column B once the source's gap closes.
        {"move A1:A3 to C1",
         {0, 0, 2, 0},
         {0, 2, 2, 2},
         false,
         {{"A1", "b1"}, {"B1", "a1"}, {"B3", "a3"}, {"C1", "c1"}, {"D1", ""}},
         {0, 1, 2, 1},
         "Перемещение со сдвигом"},
        {"copy A1:A3 to C1",
         {0, 0, 2, 0},
         {0, 2, 2, 2},
         true,
         {{"A1", "a1"}, {"B1", "b1"}, {"C1", "a1"}, {"D1", "c1"}, {"C3", "a3"}},
         {0, 2, 2, 2},
         "Копирование со вставкой"},
        {"move C1:C3 to A1",
         {0, 2, 2, 2},
         {0, 0, 2, 0},
         false,
         {{"A1", "c1"}, {"B1", "a1"}, {"C1", "b1"}, {"D1", ""}},
         {0, 0, 2, 0},
         "Перемещение со сдвигом"},
        {"move A1:C1 down to A3",
         {0, 0, 0, 2},
         {2, 0, 2, 2},
         false,
         {{"A1", "a2"}, {"A2", "a1"}, {"A3", "a3"}, {"C2", "c1"}},
         {1, 0, 1, 2},
         "Перемещение со сдвигом"},
    };
    for (const Case& c : cases) {
        App a = grid3();
        const std::string before = dump(a);
        const std::size_t steps = a.undo.size();
        ASSERT_FALSE(a.move_insert(c.source, c.target, c.copy)) << c.what;
        for (const auto& [cell, text] : c.expect) EXPECT_EQ(at(a, cell), text) << c.what << " " << cell;
        EXPECT_EQ(a.selection(), c.selection) << c.what;
        // A move both opens and closes a gap, yet it must add just one step for one undo to
        // reverse it.
        ASSERT_EQ(a.undo.size(), steps + 1) << c.what;
        EXPECT_EQ(a.undo_names.back(), c.name) << c.what;
        ASSERT_TRUE(a.undo_step()) << c.what;
        EXPECT_EQ(dump(a), before) << c.what;
    }
}

TEST(ShiftCells, CopyShiftsFormulas) {
    App a = blank_app();
    put(a, "A1", "2");
    put(a, "B1", "=A1*10");
    // A1:B1 is copied three rows down to A4:B4, so the relative reference moves along from A1 to
    // A4. A4 holds the copied 2, hence 20 in B4.
    ASSERT_FALSE(a.move_insert({0, 0, 0, 1}, {3, 0, 3, 1}, true));
    EXPECT_EQ(a.book.input(0, 3, 1), "=A4*10");
    EXPECT_EQ(at(a, "B4"), "20");
}

TEST(ShiftCells, Refusals) {
    struct Case {
        const char* what;
        std::function<std::optional<std::string>(App&)> run;
        // Empty means that any non-empty message will do.
        std::string error;
    } cases[] = {
        {"a block of 200,001 cells moved",
         [](App& a) {
             // Rows 0 to 200'000 inclusive make 200,001 cells in one column.
             return a.move_insert({0, 0, 200'000, 0}, {0, 3, 200'000, 3}, false);
         },
         "Слишком большой диапазон"},
        {"a block cutting a merge",
         [](App& a) {
             // A1:B2 is merged first. Inserting at B1 would push column B down while column A
             // stays, tearing the merge apart.
             select(a, 0, 0, 1, 1);
             if (auto e = a.merge_and_center()) return e;
             return a.shift_cells({0, 1, 0, 1}, true, true);
         },
         ""},
    };
    for (const Case& c : cases) {
        App a = grid3();
        const std::string before = dump(a);
        const auto e = c.run(a);
        ASSERT_TRUE(e) << c.what;
        if (!c.error.empty()) EXPECT_TRUE(e->starts_with(c.error)) << c.what << ": " << *e;
        if (c.error.empty()) EXPECT_FALSE(e->empty()) << c.what;
        // The merge made inside run has already changed the sheet, so comparing with the earlier
        // dump makes sense only for the other case.
        if (c.error.empty()) continue;
        EXPECT_EQ(dump(a), before) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

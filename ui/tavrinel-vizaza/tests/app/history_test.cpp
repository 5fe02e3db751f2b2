/*
 * Tests the undo and redo history of the app: what an edit records, how a step is replayed, how
 * the history is kept within its limits and how steps get their names. Edits and commands go
 * through the app, which puts a step, its weight and its name on three parallel undo lists; undo
 * and redo move all three across together. Failures and cancellation are produced by swapping
 * functions in the table that book::kernel() returns, which is global state. Where openpyxl is
 * present, some round trips are compared as dumps of the saved file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "app_support.h"
#include "tavrinel-base/sanitizers.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-vizaza/app/history/step_names.h"
#include "tavrinel-vizaza/app/history_budget.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using app::Cmd;
using app::Edit;
namespace cmd = app::cmd;
namespace step = app::step;

// Only the text is set. Format and style stay empty, which asks for no change of either.
Edit input(std::uint32_t row, std::uint32_t col, std::string text, std::uint32_t sheet = 0) {
    return Edit{.input = std::move(text), .sheet = sheet, .row = row, .col = col};
}

// std::get throws if the step is of another kind. The reference points into the step, so it is
// good only while the history keeps that step in place.
const step::Cells& cells_of(const app::Step& s) {
    return std::get<step::Cells>(s);
}

// Calls of the deferred input write, and the call that fails.
int& writes() {
    // The kernel table holds plain function pointers, which can't carry captures, so the counters
    // are statics. They outlive a test: each test that installs counted_write sets them first.
    static int n = 0;
    return n;
}
int& failing_write() {
    static int n = 0;
    return n;
}
// Points at a local of the test that sets it, so it must be null again before that local goes
// away.
app::Cancel*& cancel_on_second() {
    static app::Cancel* c = nullptr;
    return c;
}

// Counts from 1, so a failing_write() of 0 lets each call through.
int counted_write(TavrinelBook* b, uint32_t s, uint32_t r, uint32_t c, const char* t) noexcept {
    const int n = ++writes();
    // A null book makes the real library call fail, so the app gets a genuine error code and not
    // an invented one.
    if (n == failing_write()) return tavrinel_book_set_input_deferred(nullptr, s, r, c, t);
    // The request comes before the second write, yet that write still goes through: the cancelled
    // run ends with two changes, not one.
    if (n == 2 && cancel_on_second()) cancel_on_second()->request();
    return tavrinel_book_set_input_deferred(b, s, r, c, t);
}

TEST(EditSteps, NothingChangedRecordsNothing) {
    App a = fixture_app();
    struct Case {
        const char* shows;
        Edit edit;
    } cases[] = {
        {"the value the cell has", input(0, 0, "10")},
        {"a default style on an unstyled cell", Edit{.style = book::CellStyle{}, .row = 20, .col = 20}},
        {"the format the cell has", Edit{.format = "0%", .row = 0, .col = 3}},
        {"nothing asked", Edit{.row = 1, .col = 1}},
    };
    for (const auto& c : cases) {
        // apply returns an optional error, so false means success. These edits succeed and still
        // leave no step behind, which keeps an undo from appearing to do nothing.
        EXPECT_FALSE(a.apply({c.edit})) << c.shows;
        EXPECT_TRUE(a.undo.empty()) << c.shows;
        EXPECT_FALSE(a.dirty) << c.shows;
    }
}

TEST(EditSteps, FormulaCellsToCheckStopAtTheLimit) {
    App a = blank_app();
    // One place is left in the list. The formula in row 0 takes it, "5" is no formula, and "=2+2"
    // finds the list full and is not added, while the edit itself raises no error.
    a.cells_to_check.assign(app::CELLS_TO_CHECK_LIMIT - 1, app::SheetCell{});
    EXPECT_FALSE(a.apply({input(0, 0, "=1+1"), input(1, 0, "5"), input(2, 0, "=2+2")}));
    ASSERT_EQ(a.cells_to_check.size(), app::CELLS_TO_CHECK_LIMIT);
    EXPECT_EQ(a.cells_to_check.back(), (app::SheetCell{0, 0, 0}));
}

TEST(EditSteps, PercentGetsAFormatOnlyWithoutOne) {
    App a = fixture_app();
    // "5%" brings "0%" and "12,5%" brings "0.00%", since it has a fraction. The cell at row 1,
    // column 3 already has a format and keeps it; "%" and "abc%" hold no number and bring none.
    struct Case {
        std::uint32_t row, col;
        const char* text;
        const char* want;
    } cases[] = {
        {20, 0, "5%", "0%"}, {1, 3, "5%", "#,##0.00"}, {21, 0, "12,5%", "0.00%"}, {22, 0, "%", ""}, {23, 0, "abc%", ""},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(a.apply({input(c.row, c.col, c.text)})) << c.text;
        EXPECT_EQ(a.book.format(0, c.row, c.col), c.want) << c.text;
    }
}

TEST(EditSteps, AFailingThirdEditKeepsTheFirstTwo) {
    KernelGuard guard;
    App a = fixture_app();
    block_failure() = {.failing = 3};
    book::kernel().write_block = failing_block_write;
    // A failure part way doesn't roll back. The run stops at the third edit and the two already
    // written become one step, so a single undo can take them back.
    auto error = a.apply({input(0, 0, "1"), input(1, 0, "2"), input(2, 0, "3"), input(3, 0, "4"), input(4, 0, "5")});
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    ASSERT_EQ(a.undo.size(), 1u);
    const auto& changes = cells_of(a.undo[0]).changes;
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].after.input, "2");
    // The cell of the failed edit keeps the fixture's value.
    EXPECT_EQ(a.book.input(0, 2, 0), "30");
    // Recalculated once at the end: the formulas over the two cells follow.
    EXPECT_EQ(a.book.text(0, 0, 1), "2");
    EXPECT_EQ(a.book.text(0, 1, 1), "4");
}

TEST(EditSteps, ACancelledRunKeepsWhatItWrote) {
    KernelGuard guard;
    App a = fixture_app();
    app::Cancel cancel;
    writes() = 0;
    failing_write() = 0;
    cancel_on_second() = &cancel;
    book::kernel().set_input_deferred = counted_write;
    std::vector<app::SheetCell> check;
    // apply_to_book is called directly because it takes the Cancel object, and it hands back the
    // changes along with the error without pushing a step.
    auto done =
        app::apply_to_book(a.book, {input(0, 0, "1"), input(1, 0, "2"), input(2, 0, "3")}, check, &cancel, nullptr);
    // cancel dies with this test, while the static pointer would live on into later ones.
    cancel_on_second() = nullptr;
    ASSERT_TRUE(done.error);
    EXPECT_EQ(*done.error, app::CANCELLED_TEXT);
    // The request made during the second write is noticed before the third, so two changes are
    // reported and the third cell keeps its 30.
    EXPECT_EQ(done.changes.size(), 2u);
    EXPECT_EQ(a.book.input(0, 1, 0), "2");
    EXPECT_EQ(a.book.input(0, 2, 0), "30");
}

TEST(EditSteps, EveryPushEmptiesRedoSetsDirtyAndDropsTraces) {
    App a = fixture_app();
    EXPECT_FALSE(a.apply({input(0, 0, "1")}));
    EXPECT_FALSE(a.apply({input(0, 0, "2")}));
    ASSERT_TRUE(a.undo_step());
    ASSERT_EQ(a.redo.size(), 1u);
    struct Case {
        const char* shows;
        app::Step step;
    } cases[] = {
        {"cells", step::Cells{}},
        {"hidden", step::Hidden{}},
        {"notes", step::NoteEdit{}},
    };
    for (auto& c : cases) {
        // The three redo lists are parallel and must grow together; a step without its weight and
        // name would put them out of line.
        a.redo.emplace_back(step::Hidden{});
        a.redo_weights.push_back(1);
        a.redo_names.emplace_back("x");
        a.dirty = false;
        a.traces = tavrinel_vizaza::trace::Traces{};
        // The revision is compared with its value just before the push, since the edits and the
        // undo above have already raised it.
        const auto revision = a.edit_revision;
        a.push_step(std::move(c.step));
        EXPECT_TRUE(a.redo.empty() && a.redo_weights.empty() && a.redo_names.empty()) << c.shows;
        EXPECT_TRUE(a.dirty) << c.shows;
        EXPECT_FALSE(a.traces) << c.shows;
        EXPECT_EQ(a.edit_revision, revision + 1) << c.shows;
        // No name is pending here, so push_step falls back to the general one.
        EXPECT_EQ(a.undo_names.back(), "Изменение") << c.shows;
    }
    EXPECT_FALSE(a.redo_step());
}

TEST(UndoRedo, CellsGoBackNewestFirstAndForwardOldestFirst) {
    App a = fixture_app();
    // One cell twice in one step shows the order.
    EXPECT_FALSE(a.apply({input(0, 0, "1"), input(2, 2, "x"), input(1, 1, "y"), input(0, 0, "2")}));
    ASSERT_TRUE(a.undo_step());
    // The step holds 10 to 1 and then 1 to 2 for this cell. Undoing the newest change first gives
    // 1 and then 10; the other order would end at 1.
    EXPECT_EQ(a.book.input(0, 0, 0), "10");
    EXPECT_EQ(a.book.input(0, 2, 2), "текст 3");
    // The selection becomes the box around all changed cells: (0,0), (2,2) and (1,1) span rows 0
    // to 2 and columns 0 to 2.
    EXPECT_EQ(a.anchor, (app::Cell{0, 0}));
    EXPECT_EQ(a.cursor, (app::Cell{2, 2}));
    // Moved away first, so the box seen after the redo must have been set by the redo.
    a.anchor = a.cursor = {9, 9};
    ASSERT_TRUE(a.redo_step());
    EXPECT_EQ(a.book.input(0, 0, 0), "2");
    EXPECT_EQ(a.book.input(0, 1, 1), "y");
    EXPECT_EQ(a.anchor, (app::Cell{0, 0}));
    EXPECT_EQ(a.cursor, (app::Cell{2, 2}));
    // Apply, undo and redo raise the revision by one each. It never goes back on an undo, so equal
    // revisions can't stand for different contents here.
    EXPECT_EQ(a.edit_revision, 3u);
}

TEST(UndoRedo, EveryStepKindComesBackAsTheSavedFileHeldIt) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    // The word before the colon groups the cases by the kind of step they are there for. Each case
    // needs a selection and a sheet on which the command really changes something.
    struct Case {
        const char* shows;
        Cmd command;
        std::uint32_t sheet;
        grid::Range sel;
    } cases[] = {
        {"cells: clear", cmd::ClearContents{}, 0, grid::Range::make(0, 0, 3, 2)},
        {"cells: number format", cmd::NumberFormat{"0.000"}, 0, grid::Range::make(0, 0, 2, 3)},
        {"cells: fill", cmd::FillDown{}, 0, grid::Range::make(0, 2, 4, 2)},
        {"lines: insert rows", cmd::InsertRows{}, 0, grid::Range::make(1, 0, 2, 0)},
        {"lines: delete rows", cmd::DeleteRows{}, 0, grid::Range::make(1, 0, 2, 0)},
        {"lines: delete columns", cmd::DeleteColumns{}, 0, grid::Range::make(0, 0, 0, 0)},
        {"hidden: hide rows", cmd::Hide{true}, 0, grid::Range::make(4, 0, 8, 0)},
        {"hidden: show rows", cmd::Unhide{true}, 0, grid::Range::make(4, 0, 8, 0)},
        {"merging: merge", cmd::MergeCenter{}, 0, grid::Range::make(0, 0, 1, 2)},
        {"merging: unmerge", cmd::MergeCenter{}, 0, grid::Range::make(0, 5, 0, 5)},
        {"note: delete", cmd::DeleteNote{}, 0, grid::Range::make(4, 4, 4, 4)},
        {"whole book: insert sheet", cmd::InsertSheet{}, 0, grid::Range::make(0, 0, 0, 0)},
        {"whole book: delete sheet", cmd::DeleteSheet{}, 1, grid::Range::make(0, 0, 0, 0)},
        {"whole book: hide sheet", cmd::HideSheet{}, 1, grid::Range::make(0, 0, 0, 0)},
        {"whole book: move sheet", cmd::MoveSheet{1}, 0, grid::Range::make(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        // A fresh app for each case makes the command's step the only one in the history.
        App a = fixture_app();
        a.active_sheet = c.sheet;
        select(a, c.sel.first_row, c.sel.first_col, c.sel.last_row, c.sel.last_col);
        const std::string before = dump(a);
        app::Requests req;
        a.run(c.command, req);
        // A confirmation may show; no error.
        EXPECT_FALSE(a.notice && a.notice->error) << c.shows << ": " << a.notice->text;
        ASSERT_EQ(a.undo.size(), 1u) << c.shows;
        const std::string after = dump(a);
        // A command that changed nothing would pass the round trip for free, so the two dumps must
        // differ.
        EXPECT_NE(before, after) << c.shows;
        ASSERT_TRUE(a.undo_step()) << c.shows;
        // The whole saved file is compared, so a format, merge, note or sheet order that undo
        // missed would show up even though no line here names it.
        EXPECT_EQ(dump(a), before) << c.shows;
        ASSERT_TRUE(a.redo_step()) << c.shows;
        EXPECT_EQ(dump(a), after) << c.shows;
    }
}

TEST(UndoRedo, ADeletionWithoutACopyBringsBackBlankWholeRows) {
    KernelGuard guard;
    App a = fixture_app();
    // A lambda without captures converts to the table's function pointer. Returning null stands
    // for a copy that could not be taken.
    book::kernel().snapshot = [](const TavrinelBook*) noexcept -> TavrinelBookSnapshot* { return nullptr; };
    select(a, 2, 1, 3, 1);
    app::Requests req;
    a.run(cmd::DeleteRows{}, req);
    ASSERT_EQ(a.undo.size(), 1u);
    // The deletion still goes ahead and is still recorded, just with an empty copy.
    EXPECT_FALSE(std::get<step::Lines>(a.undo[0]).copy);
    EXPECT_EQ(a.book.input(0, 2, 0), "50");
    ASSERT_TRUE(a.undo_step());
    // With no copy the undo can only insert two blank rows. Row 4 held 50, moved up to row 2 on
    // the deletion and is now back at row 4, while the contents of rows 2 and 3 are lost.
    EXPECT_EQ(a.book.input(0, 2, 0), "");
    EXPECT_EQ(a.book.input(0, 3, 0), "");
    EXPECT_EQ(a.book.input(0, 4, 0), "50");
    // The command was run on column 1 alone, but the undo selects the restored rows across their
    // full width.
    EXPECT_EQ(a.anchor, (app::Cell{2, 0}));
    EXPECT_EQ(a.cursor, (app::Cell{3, app::LAST_COL}));
}

TEST(UndoRedo, ASheetOperationWithoutACopyChangesNothing) {
    KernelGuard guard;
    struct Case {
        const char* shows;
        bool fail_first;
    } cases[] = {{"no copy before", true}, {"no copy after", false}};
    for (const auto& c : cases) {
        App a = fixture_app();
        const std::string before = have_openpyxl() ? dump(a) : std::string();
        // Static, because a lambda that becomes a function pointer can't capture a local. It is
        // set to 0 for each case, since its value would otherwise carry over.
        static int calls;
        calls = 0;
        // The unary plus turns both lambdas into function pointers; without it the two branches
        // would have two unrelated closure types.
        book::kernel().snapshot =
            c.fail_first ? +[](const TavrinelBook*) noexcept -> TavrinelBookSnapshot* { return nullptr; }
                         : +[](const TavrinelBook* b) noexcept -> TavrinelBookSnapshot* {
              // The first copy is real and the second fails, which is the case where there is a
              // state before the operation but none after it.
              return ++calls == 1 ? tavrinel_book_snapshot(b) : nullptr;
          };
        app::Requests req;
        a.run(cmd::DeleteSheet{}, req);
        // The working table is back before the checks, so the dump below doesn't run on a failing
        // snapshot.
        book::kernel() = book::Kernel{};
        ASSERT_TRUE(a.notice) << c.shows;
        EXPECT_EQ(a.notice->text, app::NO_COPY_TEXT) << c.shows;
        EXPECT_TRUE(a.undo.empty()) << c.shows;
        // Without both copies the operation could not be undone and redone, so it is refused as a
        // whole: a notice, no step, and all three sheets still there.
        EXPECT_EQ(a.book.sheet_count(), 3u) << c.shows;
        if (have_openpyxl()) EXPECT_EQ(dump(a), before) << c.shows;
    }
}

TEST(UndoRedo, HidingRowsKeepsARowHiddenBefore) {
    App a = fixture_app();
    // The test rests on the fixture having row 6 hidden already, in the middle of the span hidden
    // next.
    ASSERT_TRUE(book::line_hidden(a.book, 0, true, 6));
    select(a, 4, 0, 8, 0);
    app::Requests req;
    a.run(cmd::Hide{true}, req);
    for (std::uint32_t r = 4; r <= 8; ++r) EXPECT_TRUE(book::line_hidden(a.book, 0, true, r)) << r;
    ASSERT_TRUE(a.undo_step());
    // Showing the whole span again would reveal row 6 as well. The step must therefore know which
    // rows were hidden before it ran.
    for (std::uint32_t r = 4; r <= 8; ++r) EXPECT_EQ(book::line_hidden(a.book, 0, true, r), r == 6) << r;
    // Hiding left the active cell just past the span; undo leaves it there.
    EXPECT_EQ(a.anchor, (app::Cell{9, 0}));
}

TEST(UndoRedo, ASheetOperationOnTheSameSheetKeepsSelectionAndScroll) {
    App a = fixture_app();
    ASSERT_EQ(a.rename_sheet(0, "Новое имя"), std::nullopt);
    ASSERT_EQ(a.undo.size(), 1u);
    // Selection and scroll are set after the rename, so the step can't hold them. Undo must leave
    // them as they are, since the active sheet stays the same.
    select(a, 5, 5, 7, 6);
    a.scroll = {30, 40};
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.book.sheet_name(0), "Данные");
    EXPECT_EQ(a.anchor, (app::Cell{5, 5}));
    EXPECT_EQ(a.cursor, (app::Cell{7, 6}));
    EXPECT_EQ(a.scroll, std::make_pair(30.0, 40.0));
    ASSERT_TRUE(a.redo_step());
    EXPECT_EQ(a.cursor, (app::Cell{7, 6}));
}

TEST(UndoRedo, RowEditsReorderAndClear) {
    App a = blank_app();
    EXPECT_FALSE(a.apply({input(10, 0, "десять"), input(10, 1, "=A11"), input(12, 0, "двенадцать"),
                          input(12, 1, "=A13*2"), Edit{.format = "0.0", .row = 12, .col = 1}}));
    // Columns 0 to 1 of the block starting at row 10 are refilled from rows 12 and 10, in that
    // order. Two rows go in and row 12, the last of the block, is left over and cleared: 3 rows by
    // 2 columns make 6 edits.
    auto edits = a.row_edits(0, 1, 10, {12, 10}, 12);
    ASSERT_EQ(edits.size(), 6u);
    struct Want {
        std::uint32_t row, col;
        const char* input;
        // Relative references move with their row. "=A13*2" goes up two rows and becomes "=A11*2",
        // bringing its "0.0" along; "=A11" goes down one and becomes "=A12".
        const char* format;
    } want[] = {{10, 0, "двенадцать", ""}, {10, 1, "=A11*2", "0.0"}, {11, 0, "десять", ""},
                {11, 1, "=A12", ""},       {12, 0, "", ""},          {12, 1, "", ""}};
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(edits[k].row, want[k].row) << k;
        EXPECT_EQ(edits[k].col, want[k].col) << k;
        // Input and format are present even where they are empty, because an unset field would
        // leave the old content in the cell.
        EXPECT_EQ(*edits[k].input, want[k].input) << k;
        EXPECT_EQ(*edits[k].format, want[k].format) << k;
        EXPECT_TRUE(edits[k].style) << k;
    }
    // A first column past the last one is an empty span and gives no edits.
    EXPECT_TRUE(a.row_edits(3, 2, 10, {12, 10}, 12).empty());
    EXPECT_FALSE(a.apply(std::move(edits)));
    EXPECT_EQ(a.book.input(0, 12, 1), "");
    EXPECT_EQ(a.book.format(0, 12, 1), "");
}

TEST(UndoRedo, ANewEditAfterUndoEndsTheRedoChain) {
    App a = fixture_app();
    EXPECT_FALSE(a.apply({input(0, 0, "1")}));
    ASSERT_TRUE(a.undo_step());
    EXPECT_FALSE(a.apply({input(0, 1, "2")}));
    EXPECT_FALSE(a.redo_step());
    // The new edit is the only step left, so the first undo succeeds and the second finds nothing.
    EXPECT_FALSE(a.undo_step() && a.undo_step());
    EXPECT_FALSE(App(blank_app()).undo_step());
}

TEST(UndoRedo, AFailingReplayLeavesANoticeThatStaysAndRedoBringsTheCellsBack) {
    KernelGuard guard;
    App a = fixture_app();
    EXPECT_FALSE(a.apply({input(0, 0, "1"), input(1, 0, "2"), input(2, 0, "3")}));
    writes() = 0;
    // Undo runs newest first, so write 1 restores row 2 to "30" and write 2, for row 1, fails and
    // leaves its "2".
    failing_write() = 2;
    book::kernel().set_input_deferred = counted_write;
    ASSERT_TRUE(a.undo_step());
    ASSERT_TRUE(a.notice);
    EXPECT_TRUE(a.notice->error);
    // The notice about a failed replay doesn't time out, since the book is now neither in the old
    // state nor the new one.
    EXPECT_EQ(a.notice->expires, app::NEVER);
    EXPECT_TRUE(a.undo.empty());
    // The step crosses to redo although its replay failed. It still holds its after images, and
    // that is what lets the redo below repair the cells.
    EXPECT_EQ(a.redo.size(), 1u);
    EXPECT_EQ(a.book.input(0, 2, 0), "30");
    EXPECT_EQ(a.book.input(0, 1, 0), "2");
    // The redo needs a working table, otherwise it would fail in the same way.
    book::kernel() = book::Kernel{};
    ASSERT_TRUE(a.redo_step());
    EXPECT_EQ(a.book.input(0, 2, 0), "3");
    EXPECT_EQ(a.book.input(0, 1, 0), "2");
    EXPECT_EQ(a.undo_weights.size(), 1u);
}

TEST(UndoRedo, EveryKernelCallFailingLeavesAConsistentHistory) {
    KernelGuard guard;
    App a = fixture_app();
    app::Requests req;
    // The seven commands below give the history several kinds of step, so that replaying them goes
    // through most of the functions replaced further down.
    select(a, 1, 0, 2, 0);
    a.run(cmd::ClearContents{}, req);
    a.run(cmd::DeleteRows{}, req);
    a.run(cmd::InsertSheet{}, req);
    // Back to the first sheet, where the remaining commands have their cells and the note.
    a.active_sheet = 0;
    select(a, 0, 0, 1, 1);
    a.run(cmd::MergeCenter{}, req);
    select(a, 5, 0, 6, 0);
    a.run(cmd::Hide{true}, req);
    select(a, 2, 4, 2, 4);  // the note moved up with the deleted rows
    a.run(cmd::DeleteNote{}, req);
    select(a, 0, 3, 0, 3);
    a.run(cmd::InsertColumns{}, req);
    const std::size_t steps = a.undo.size();
    ASSERT_EQ(steps, 7u);
    // Starts as a working table. Each replacement calls the real function with a null book, so the
    // error codes are the library's own and the book is not touched.
    book::Kernel failing;
    failing.restore = [](TavrinelBook*, const TavrinelBookSnapshot*) noexcept {
        return tavrinel_book_restore(nullptr, nullptr);
    };
    failing.set_input_deferred = [](TavrinelBook*, uint32_t, uint32_t, uint32_t, const char*) noexcept {
        return tavrinel_book_set_input_deferred(nullptr, 0, 0, 0, nullptr);
    };
    failing.set_cell_style = [](TavrinelBook*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                const TavrinelCellStyle*) noexcept {
        return tavrinel_book_set_cell_style(nullptr, 0, 0, 0, 0, 0, nullptr);
    };
    failing.unmerge = [](TavrinelBook*, uint32_t, uint32_t, uint32_t) noexcept {
        return tavrinel_book_unmerge(nullptr, 0, 0, 0);
    };
    failing.insert_rows = [](TavrinelBook*, uint32_t, uint32_t, uint32_t) noexcept {
        return tavrinel_book_insert_rows(nullptr, 0, 0, 0);
    };
    // Inserting and deleting rows or columns share one signature, so a single failing function
    // serves all four.
    failing.delete_rows = failing.insert_cols = failing.delete_cols = failing.insert_rows;
    failing.set_format = [](TavrinelBook*, uint32_t, uint32_t, uint32_t, const char*) noexcept {
        return tavrinel_book_set_format(nullptr, 0, 0, 0, nullptr);
    };
    failing.recalculate = [](TavrinelBook*) noexcept { return tavrinel_book_recalculate(nullptr); };
    failing.set_hidden = [](TavrinelBook*, uint32_t, uint8_t, uint32_t, uint32_t, uint8_t) noexcept {
        return tavrinel_book_set_hidden(nullptr, 0, 0, 0, 0, 0);
    };
    failing.set_hidden_rows = [](TavrinelBook*, uint32_t, uint32_t, uint32_t, const uint32_t*, uint64_t) noexcept {
        return tavrinel_book_set_hidden_rows(nullptr, 0, 0, 0, nullptr, 0);
    };
    failing.set_comment = [](TavrinelBook*, uint32_t, uint32_t, uint32_t, const char*, const char*) noexcept {
        return tavrinel_book_set_comment(nullptr, 0, 0, 0, nullptr, nullptr);
    };
    failing.merge = [](TavrinelBook*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) noexcept {
        return tavrinel_book_merge(nullptr, 0, 0, 0, 0, 0);
    };
    book::kernel() = failing;
    // undo_step tells whether there was a step to move, not whether its replay worked, so it
    // returns true even here.
    for (std::size_t k = 0; k < steps; ++k) EXPECT_TRUE(a.undo_step());
    EXPECT_FALSE(a.undo_step());
    // Steps, weights and names must stay equally long through failures too; a list that fell
    // behind would pair later steps with the wrong weight or name.
    EXPECT_EQ(a.redo.size(), steps);
    EXPECT_EQ(a.redo_weights.size(), steps);
    EXPECT_EQ(a.redo_names.size(), steps);
    ASSERT_TRUE(a.notice);
    EXPECT_EQ(a.notice->expires, app::NEVER);
    for (std::size_t k = 0; k < steps; ++k) EXPECT_TRUE(a.redo_step());
    EXPECT_EQ(a.undo.size(), steps);
    EXPECT_EQ(a.undo_weights.size(), steps);
    book::kernel() = book::Kernel{};
    // The steps kept their data through both failing passes, so with a working table they still
    // lead back to the fixture's three sheets and its 20 in row 1.
    for (std::size_t k = 0; k < steps; ++k) EXPECT_TRUE(a.undo_step());
    EXPECT_EQ(a.book.sheet_count(), 3u);
    EXPECT_EQ(a.book.input(0, 1, 0), "20");
}

// Limits.

std::uint64_t weight_sum(const App& a) {
    // Undo and redo draw on one byte budget, so both are added up.
    std::uint64_t s = 0;
    for (auto w : a.undo_weights) s += w;
    for (auto w : a.redo_weights) s += w;
    return s;
}

TEST(HistoryLimits, TheStepPastTheLimitDropsTheOldest) {
    App a = blank_app();
    // 501 pushes against a limit of 500 steps drop exactly one, "шаг 0", which leaves "шаг 1" at
    // the front.
    for (int k = 0; k < 501; ++k) {
        a.pending_step_name = "шаг " + std::to_string(k);
        a.push_step(step::Hidden{});
    }
    EXPECT_EQ(a.undo.size(), 500u);
    EXPECT_EQ(a.undo_weights.size(), 500u);
    EXPECT_EQ(a.dropped_steps, 1u);
    EXPECT_EQ(a.undo_names.front(), "шаг 1");
}

TEST(HistoryLimits, OneHeavyStepStaysAlone) {
    App a = blank_app();
    a.push_step(step::Hidden{});
    a.push_step(step::Hidden{});
    auto kept = book::keep(a.book);
    ASSERT_TRUE(kept);
    // The size is only claimed, nothing of 300 MiB is allocated. It puts this step over the whole
    // budget by itself.
    kept->bytes = 300ull << 20;
    a.push_step(step::WholeBook{*kept, *kept, 0, 0});
    // The two small steps go, but the newest is kept even though it is over the budget, so the
    // last action can still be undone.
    ASSERT_EQ(a.undo.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<step::WholeBook>(a.undo[0]));
    EXPECT_GT(a.undo_weights[0], app::HISTORY_BYTES);
    EXPECT_EQ(a.dropped_steps, 2u);
}

TEST(HistoryLimits, RedoStepsGoFromTheFarEnd) {
    App a = blank_app();
    for (const char* n : {"один", "два", "три", "четыре"}) {
        a.pending_step_name = n;
        // A thousand numbers per step make the list the main part of the weight, so the four steps
        // weigh nearly the same.
        a.push_step(step::Hidden{.was_hidden = std::vector<std::uint32_t>(1000)});
    }
    a.pending_step_name.reset();
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(a.undo_step());
    // The back of the redo list is the next step to redo, so "четыре" at the front is the farthest
    // from the present.
    ASSERT_EQ(a.redo_names, (std::vector<std::string>{"четыре", "три", "два"}));
    // The limit has room for one undo and one redo step. "четыре" and then "три" are dropped from
    // the far end, and "один" and "два" stay, the two next to the present state.
    ASSERT_TRUE(a.set_history_limits(a.undo_weights[0] + a.redo_weights[0] + 1, 500));
    EXPECT_EQ(a.undo_names, std::vector<std::string>{"один"});
    EXPECT_EQ(a.redo_names, std::vector<std::string>{"два"});
    EXPECT_EQ(a.dropped_steps, 2u);
}

TEST(HistoryLimits, SharedCopyWeighedOnceAndNames) {
    App a = fixture_app();
    auto one = book::keep(a.book);
    auto two = book::keep(a.book);
    ASSERT_TRUE(one && two);
    EXPECT_GT(one->bytes, 0u);
    std::uint64_t direct = 0;
    ASSERT_EQ(tavrinel_book_retained_bytes(one->copy->handle(), &direct), 0);
    // Just taken, a copy shares every page with the book: it weighs its own parts.
    EXPECT_LT(one->bytes, direct);
    EXPECT_EQ(two->bytes, one->bytes);
    // With the same copy on both sides its bytes are counted once. Two separate copies add the
    // second one's bytes and one more holder, though they show the same book.
    const auto shared = app::step_weight(step::WholeBook{*one, *one, 0, 0}, "");
    const auto separate = app::step_weight(step::WholeBook{*one, *two, 0, 0}, "");
    EXPECT_EQ(shared, app::STEP_RECORD + one->bytes + app::SHARED_HOLDER + 24 + app::WEIGHT_ENTRY);
    EXPECT_EQ(separate - shared, two->bytes + app::SHARED_HOLDER);
    // An empty name costs a flat 24; otherwise it is the bytes plus 40. Bytes, not letters:
    // "Очистка" has 7 letters and takes 14 bytes in UTF-8.
    EXPECT_EQ(app::name_weight(""), 24u);
    EXPECT_EQ(app::name_weight("0123456789"), 50u);
    EXPECT_EQ(app::name_weight("Очистка"), 14u + 40u);
}

// The history's copies, each once.
std::vector<const book::Kept*> history_copies(App& a) {
    // The pointers lead into the steps themselves, so the result is good only until the history
    // changes. Copies are told apart by their shared pointer, not by their contents.
    std::vector<const book::Kept*> out;
    for (auto* steps : {&a.undo, &a.redo})
        for (app::Step& s : *steps)
            for (const book::Kept* k : app::kept_copies(s))
                if (std::ranges::none_of(out, [&](const book::Kept* o) { return o->copy == k->copy; }))
                    out.push_back(k);
    return out;
}

// What the copies keep alive together that the book does not, by the
// kernel's own walk: the book weighed first, then the copies on the same counter.
std::uint64_t owned_apart(App& a) {
    tavrinel_calc::memory::Counter c;
    a.book.handle()->weigh(c);
    const std::uint64_t base = c.total;
    for (const book::Kept* k : history_copies(a)) k->copy->handle()->weigh(c);
    return c.total - base;
}

// Seeded runs of whole-book steps (sorts, removals of duplicates, row
// deletions) among cell and style edits, undos and redos: after each, the
// copies' weights add up to at least what they own apart from the book;
// and most runs weigh less than the copies as whole books.
TEST(HistoryLimits, CopiesWeighWhatTheyOwnApartFromTheBook) {
    constexpr std::uint32_t ROWS = 2'500;
    // A number from 0 to 49 is appended to the word, so no cell is blank: "" and 7 give "7", while
    // "=A1*2" and 7 give "=A1*27". Few distinct values over many rows make sure there are
    // duplicates.
    const std::vector<std::string> words = {"кот", "Кот", "ёж", "слон", "1", "2,5", "=A1*2", ""};
    // Set once and kept over all seeds: one moment at which two or more copies weigh less than
    // they would as whole books is enough.
    bool lighter = false;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        // The standard fixes the output of mt19937 for a given seed, so a failing seed draws the
        // same numbers again.
        std::mt19937 rng(seed);
        App a = blank_app();
        {
            // These writes go to the book directly and leave no steps. The inner block ends the
            // batch before the first step is taken.
            auto batch = a.book.batch();
            for (std::uint32_t r = 0; r < ROWS; ++r)
                for (std::uint32_t c = 0; c < 2; ++c)
                    (void)a.book.set_input(0, r, c, words[rng() % words.size()] + std::to_string(rng() % 50));
        }
        std::vector<std::string> done;
        for (int k = 0; k < 24; ++k) {
            const auto row = static_cast<std::uint32_t>(rng() % ROWS);
            app::Requests req;
            // 0 to 4 change the book, 5 undoes and the remaining value, 6, redoes.
            switch (rng() % 7) {
                case 0: {
                    const app::SortLevel level{.key = rng() % 2u, .ascending = rng() % 2 == 0};
                    EXPECT_FALSE(a.sort_rows_ex({0, 0, ROWS - 1, 1}, false, std::span(&level, 1), false));
                    done.push_back("sort");
                    break;
                }
                case 1: {
                    const std::uint32_t cols[] = {rng() % 2u};
                    EXPECT_TRUE(a.remove_duplicates({0, 0, ROWS - 1, 1}, false, cols));
                    done.push_back("dedup");
                    break;
                }
                case 2:
                    EXPECT_FALSE(a.apply({input(row, rng() % 3, "правка " + std::to_string(k))}));
                    done.push_back("edit");
                    break;
                case 3:
                    // The end is clamped to the last filled row, as a start near the bottom plus
                    // up to 299 would run past it.
                    select(a, row, 0, std::min<std::uint32_t>(row + rng() % 300, ROWS - 1), 1);
                    a.run(cmd::Bold{}, req);
                    done.push_back("bold");
                    break;
                case 4:
                    select(a, row, 0, std::min<std::uint32_t>(row + rng() % 5, ROWS - 1), 1);
                    a.run(cmd::DeleteRows{}, req);
                    done.push_back("delete rows");
                    break;
                case 5:
                    // The result is ignored: with an empty history this is simply a round in which
                    // nothing happens.
                    a.undo_step();
                    done.push_back("undo");
                    break;
                default:
                    a.redo_step();
                    done.push_back("redo");
                    break;
            }
            const auto copies = history_copies(a);
            std::uint64_t weighed = 0, whole = 0;
            for (const book::Kept* c : copies) {
                weighed += c->bytes;
                std::uint64_t n = 0;
                // The copy's size as a whole book, including the pages it shares, for comparison
                // with its weight in the history.
                ASSERT_EQ(tavrinel_book_retained_bytes(c->copy->handle(), &n), 0);
                whole += n;
            }
            // The operations so far, printed with the seed, show which sequence led to a failure.
            const std::string trail = testing::PrintToString(done);
            // Too high a weight only drops steps early. Too low a weight would let the history
            // hold more memory than its budget allows, so this is the direction that is checked.
            EXPECT_GE(weighed, owned_apart(a)) << "seed " << seed << ": " << trail;
            // A deletion's copy can come to own every page below it; most steps share.
            lighter = lighter || (copies.size() >= 2 && weighed < whole);
        }
    }
    EXPECT_TRUE(lighter);
}

TEST(HistoryLimits, AWeightIsASecondWalkOfTheSameData) {
    App a = fixture_app();
    select(a, 0, 0, 3, 2);
    app::Requests req;
    a.run(cmd::ClearContents{}, req);
    ASSERT_EQ(a.undo.size(), 1u);
    const auto& changes = cells_of(a.undo[0]).changes;
    tavrinel_calc::memory::Counter c;
    // The sizes are written as plain numbers and not taken from the app's constants, so a change
    // there doesn't quietly change the expected sum too.
    c.add(112);
    // Capacity and not size, because the vector holds on to its spare room as well.
    c.allocation(changes.capacity() * 128);
    for (const auto& ch : changes)
        for (const app::Snap* s : {&ch.before, &ch.after}) {
            // A string within the inline capacity lives inside the record already counted. A
            // longer one has its own block, with one byte more for the terminator.
            for (const std::string* t : {&s->input, &s->format})
                if (t->capacity() > std::string().capacity()) c.allocation(t->capacity() + 1);
            if (s->style) {
                c.add(104);
                if (s->style->font.capacity() > std::string().capacity()) c.allocation(s->style->font.capacity() + 1);
            }
        }
    c.add(std::string("Очистка").size() + 40);
    c.add(8);
    // The walk above repeats the weighing by other means, so any part that one of them leaves out
    // makes the totals differ.
    EXPECT_EQ(a.undo_weights[0], c.total);

    // The 29 characters don't fit the inline buffer of the usual std::string implementations, so
    // the input's block is added below without a test for it.
    app::step::Merging m{
        .cells = {{0, 0, app::Snap{"a long enough input text here", "", book::CellStyle{.bold = true}}}},
        .ranges = {{0, 0, 1, 1}}};
    tavrinel_calc::memory::Counter d;
    d.add(112);
    d.allocation(m.cells.capacity() * 64);
    d.allocation(m.cells[0].image.input.capacity() + 1);
    d.add(104);
    d.allocation(m.ranges.capacity() * 16);
    // 24 for the empty name and 8 for the entry in the list of weights.
    d.add(24 + 8);
    EXPECT_EQ(app::step_weight(m, ""), d.total);
}

TEST(HistoryLimits, Refusals) {
    App a = blank_app();
    // A zero in either place refuses the whole call, so the valid half of {10, 0} isn't taken over
    // either.
    struct Case {
        std::uint64_t bytes;
        std::size_t steps;
    } cases[] = {{0, 10}, {10, 0}, {0, 0}};
    for (const auto& c : cases) {
        auto r = a.set_history_limits(c.bytes, c.steps);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), app::ZERO_LIMITS_TEXT);
        EXPECT_EQ(a.history_byte_limit, app::HISTORY_BYTES);
        EXPECT_EQ(a.history_step_limit, app::HISTORY_STEPS);
    }
    // The limits passed next are valid ones; the running job alone is the reason for the refusal.
    a.bulk_job = app::BulkJob{};
    auto r = a.set_history_limits(10, 10);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), app::JOB_RUNNING_TEXT);
}

std::uint64_t resident_bytes() {
    // Linux gives VmRSS in units of 1024 bytes, and stoull skips the blanks after the colon. Where
    // there is no such file or line the result is 0.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

TEST(HistoryLimits, HundredThousandStepsStayWithinTheBudget) {
    App a = blank_app();
    const std::uint64_t start = resident_bytes();
    for (int k = 0; k < 100'000; ++k) {
        step::Cells s;
        // 200 characters keep a step small, so in this loop the count of 500 is reached long
        // before the byte budget.
        s.changes.push_back({app::Snap{std::string(200, 'x'), "", {}}, app::Snap{}, 0, 0, 0});
        a.push_step(std::move(s));
        ASSERT_LE(a.undo.size(), 500u);
    }
    // Steps of a mebibyte each: the byte budget binds before the count.
    for (int k = 0; k < 1000; ++k) {
        step::Cells s;
        s.changes.push_back({app::Snap{std::string(1 << 20, 'y'), "", {}}, app::Snap{}, 0, 0, 0});
        a.push_step(std::move(s));
        // Checked after each push, because the budget must hold throughout and not just at the
        // end.
        ASSERT_LE(weight_sum(a), app::HISTORY_BYTES);
    }
    EXPECT_LT(a.undo.size(), 260u);
    // 101,000 steps were pushed and fewer than 260 are left, so at least 100,741 have been
    // dropped.
    EXPECT_GT(a.dropped_steps, 100'000u);
    // 64 MiB on top of the budget for whatever else the process takes up in the meantime.
    std::uint64_t allowance = app::HISTORY_BYTES + (64u << 20);
    // The address checker's shadow of what is live, and the freed blocks it
    // holds back.
    if constexpr (tavrinel_base::sanitizers::ADDRESS) allowance += app::HISTORY_BYTES / 8 + (256u << 20) + (64u << 20);
    // Growth since the start is what counts, so the memory the test program held before doesn't
    // use up the allowance.
    EXPECT_LT(resident_bytes() - std::min(start, resident_bytes()), allowance);
}

// Names.

TEST(StepNames, CommandNames) {
    App a = blank_app();
    struct Case {
        Cmd command;
        const char* want;
        const char* with_ribbon;  // the label the pop-up menus' rows will give
    } cases[] = {
        {cmd::Bold{}, "Полужирный", nullptr},
        {cmd::ClearAll{}, "Очистка", nullptr},
        {cmd::NumberFormat{"0%"}, "Процентный", nullptr},
        {cmd::NumberFormat{"0.000"}, "Числовой формат", nullptr},
        {cmd::FontSizeStep{true}, "Увеличить кегль", nullptr},
        {cmd::Borders{3}, "Границы", nullptr},
        {cmd::PasteAs{9, true}, "Вставка", nullptr},
        {cmd::InsertSheet{}, "Новый лист", nullptr},
        {cmd::Replace{}, "Замена", nullptr},
        {cmd::PasteSpecial{}, "Специальная вставка", nullptr},
        {cmd::Subtotals{}, "Изменение", "Промежуточный итог…"},
        {cmd::Cut{}, "Вырезать", nullptr},
        {cmd::PasteAs{1, false}, "Вставка", "Значения"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a.command_name(c.command), c.want) << c.command.name();
        // The cases with a third text have no ribbon label at this point, so command_name falls
        // back to "Изменение" or "Вставка". That text itself is not compared.
        if (c.with_ribbon) EXPECT_FALSE(app::ribbon_label(c.command)) << c.command.name();
    }
    // The results fix an order: trailing ellipses are cut first and the arrow after them. "Формат…
    // ▾" ends in the arrow, so it loses only that and keeps its ellipsis, while "……" loses both.
    struct Label {
        const char* label;
        const char* want;
    } labels[] = {{"Промежуточный итог…", "Промежуточный итог"},
                  {"Вставить ▾", "Вставить"},
                  {"Формат… ▾", "Формат…"},
                  {"……", ""},
                  {"Вырезать", "Вырезать"}};
    for (const auto& l : labels) EXPECT_EQ(app::label_name(l.label), l.want) << l.label;
}

// What the window does outside a named command names its own step; inside
// one the command's name holds.
TEST(StepNames, EveryStepSaysWhatItDid) {
    // An ASSERT inside one of these lambdas leaves only the lambda; the checks after the call in
    // the loop still run.
    struct Case {
        const char* want;
        std::function<void(App&)> act;
    } cases[] = {
        {"Замена", [](App& a) { ASSERT_TRUE(a.replace_all("a", "b", {})); }},
        {"Замена",
         [](App& a) {
             select(a, 0, 0, 0, 0);
             ASSERT_TRUE(a.replace_current("a", "b", {}));
         }},
        {"Вставка строк", [](App& a) { EXPECT_FALSE(a.insert_lines(true)); }},
        {"Вставка столбцов", [](App& a) { EXPECT_FALSE(a.insert_lines(false)); }},
        {"Удаление строк", [](App& a) { EXPECT_FALSE(a.delete_lines(true)); }},
        {"Удаление столбцов", [](App& a) { EXPECT_FALSE(a.delete_lines(false)); }},
        {"Новый лист", [](App& a) { ASSERT_TRUE(a.add_sheet()); }},
        {"Новый лист",
         [](App& a) {
             app::Requests r;
             a.run(cmd::InsertSheet{}, r);
         }},
        {"Специальная вставка",
         [](App& a) {
             app::Requests r;
             a.run(cmd::Copy{}, r);
             select(a, 4, 4, 4, 4);
             EXPECT_FALSE(a.paste_special_ex(0, false, 0, false));
         }},
        // A command that names its step keeps its name.
        {"Полужирный", [](App& a) { a.named("Полужирный", [&] { ASSERT_TRUE(a.replace_all("a", "b", {})); }); }},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        ASSERT_FALSE(a.apply({input(0, 0, "a")}));
        select(a, 0, 0, 0, 0);
        const std::size_t before = a.undo_names.size();
        c.act(a);
        // The setup edit has a name of its own, so the list must have grown before back() can
        // speak for the action.
        ASSERT_GT(a.undo_names.size(), before) << c.want;
        EXPECT_EQ(a.undo_names.back(), c.want);
        // A name left pending would be given to the next, unrelated step.
        EXPECT_FALSE(a.pending_step_name) << c.want;
    }
}

TEST(StepNames, FilterChangesNameThemselvesOutsideACommand) {
    App a = fixture_app();
    // The rows are hidden between two captures and the pair is returned as before and after, which
    // is all that change_filter needs for a step.
    const auto change = [&] {
        a.change_filter(app::filter_names::SET_MANY, 0, 1, 11, [&] {
            auto before = app::FilterState::capture(a.book, 0, 1, 11, std::nullopt);
            (void)a.book.set_hidden(0, true, 3, 4, true);
            return std::optional{std::pair{before, app::FilterState::capture(a.book, 0, 1, 11, std::nullopt)}};
        });
    };
    change();
    ASSERT_EQ(a.undo_names.size(), 1u);
    EXPECT_EQ(a.undo_names.back(), "Фильтр по значениям");
    EXPECT_FALSE(a.pending_step_name);
    // The second run hides rows that are hidden already and still makes a step, now under the
    // outer name and not the filter's own.
    a.named("Сортировка", change);
    EXPECT_EQ(a.undo_names.back(), "Сортировка");
    ASSERT_TRUE(a.undo_step());
    ASSERT_TRUE(a.undo_step());
    EXPECT_FALSE(book::line_hidden(a.book, 0, true, 3));
    // Both undos are through: rows 3 and 4 show again, while row 6, hidden in the fixture from the
    // start, must not be revealed with them.
    EXPECT_TRUE(book::line_hidden(a.book, 0, true, 6));
    ASSERT_TRUE(a.redo_step());
    EXPECT_TRUE(book::line_hidden(a.book, 0, true, 4));
}

TEST(StepNames, UndoNamesNewestFirstAndNamedRestoresTheOuterName) {
    App a = blank_app();
    EXPECT_TRUE(a.undo_name_list().empty());
    app::Requests req;
    a.run(cmd::NumberFormat{"0"}, req);
    select(a, 0, 0, 0, 0);
    EXPECT_FALSE(a.apply({input(0, 0, "5")}));
    a.run(cmd::ClearContents{}, req);
    // undo_names grows at the back, and this list turns it round for display. The plain edit in
    // the middle had no command and so has the general name.
    ASSERT_EQ(a.undo_name_list(), (std::vector<std::string>{"Очистка", "Изменение", "Числовой формат"}));

    a.pending_step_name = "Внешняя";
    // An inner call that records nothing must still put the outer name back, otherwise the outer
    // command's next step would lose its name.
    a.named("Внутренняя", [] {});
    EXPECT_EQ(a.pending_step_name, "Внешняя");
    a.named("Внутренняя", [&] { a.run(cmd::Bold{}, req); });
    EXPECT_EQ(a.pending_step_name, "Внешняя");
    a.pending_step_name.reset();
    // With nothing pending outside, nothing may be left pending afterwards.
    a.named("Внутренняя", [] {});
    EXPECT_FALSE(a.pending_step_name);
}

}  // namespace TAVRINEL_FILE_LOCAL

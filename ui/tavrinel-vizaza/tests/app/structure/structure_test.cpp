// Hiding, inserting and deleting whole lines and the merge commands, with
// their limits, selections after them and their undo.
#include <gtest/gtest.h>

#include "app/app_support.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/refs.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using app::LAST_COL;
using app::LAST_ROW;

// Takes zero-based coordinates, which lets the tests fill blocks in loops.
void put(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_FALSE(a.input_cell(row, col, text)) << text;
}

// Turns success into an empty string, so that a result can be compared with the expected text and
// printed when it differs.
std::string error_of(const std::optional<std::string>& e) {
    return e.value_or("");
}

// The flag rows picks the axis that i counts along: true for rows, false for columns.
bool hidden(const App& a, bool rows, std::uint32_t i) {
    return book::line_hidden(a.book, a.active_sheet, rows, i);
}

TEST(Structure, HidingCoversMergesAndKeepsTheLimit) {
    struct Case {
        const char* what;
        bool rows;
        grid::Range sel;
        std::optional<grid::Range> merge;
        // The span can be wider than the selection. Column B alone is selected, but the merge
        // B4:D4 runs through it, so columns 1 to 3 are hidden together.
        std::uint32_t first, last;  // expected hidden span
        std::string error;
    } cases[] = {
        {"columns through part of a merge", false, {0, 1, 5, 1}, grid::Range{3, 1, 3, 3}, 1, 3, ""},
        {"10,000 rows", true, {0, 0, 9'999, 0}, std::nullopt, 0, 9'999, ""},
        {"10,001 rows", true, {0, 0, 10'000, 0}, std::nullopt, 0, 0, "Слишком много строк или столбцов"},
        {"down to the sheet's last row",
         true,
         {LAST_ROW - 3, 0, LAST_ROW, 0},
         std::nullopt,
         LAST_ROW - 3,
         LAST_ROW,
         ""},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        if (c.merge) {
            select(a, c.merge->first_row, c.merge->first_col, c.merge->last_row, c.merge->last_col);
            ASSERT_FALSE(a.merge_variant(2)) << c.what;
        }
        select(a, c.sel.first_row, c.sel.first_col, c.sel.last_row, c.sel.last_col);
        // Counted after the merge, which records a step of its own, so that only hiding is
        // measured.
        const std::size_t steps = a.undo.size();
        const std::string e = error_of(a.hide_lines(c.rows, true));
        if (!c.error.empty()) {
            EXPECT_TRUE(e.starts_with(c.error)) << c.what << ": " << e;
            EXPECT_EQ(a.undo.size(), steps) << c.what;
            continue;
        }
        ASSERT_EQ(e, "") << c.what;
        EXPECT_TRUE(hidden(a, c.rows, c.first) && hidden(a, c.rows, c.last)) << c.what;
        if (c.first > 0) EXPECT_FALSE(hidden(a, c.rows, c.first - 1)) << c.what;
        // The active cell goes just past the span, or stays on the last line.
        const std::uint32_t next = std::min(c.last + 1, c.rows ? LAST_ROW : LAST_COL);
        // Rows 0 to 9'999 put the cursor on row 10'000; a span ending on LAST_ROW has nothing
        // after it, so the cursor stays there.
        EXPECT_EQ(c.rows ? a.cursor.row : a.cursor.col, next) << c.what;
        EXPECT_TRUE(a.anchor == a.cursor) << c.what;
        ASSERT_TRUE(a.undo_step()) << c.what;
        EXPECT_FALSE(hidden(a, c.rows, c.first)) << c.what;
    }
}

TEST(Structure, ShowingHasNoLimit) {
    App a = blank_app();
    // Rows 6 and 7 are hidden in the book directly, so the only hide_lines call in this test is
    // the one that shows them, and that is what the undo below reverses.
    ASSERT_TRUE(a.book.set_hidden(0, true, 5, 6, true));
    a.load_layout(0);
    // 20,000 rows are twice what hiding accepts. Showing them must succeed and, unlike hiding,
    // leave the anchor and cursor in place.
    select(a, 0, 0, 19'999, 0);
    ASSERT_FALSE(a.hide_lines(true, false));
    EXPECT_FALSE(hidden(a, true, 5));
    EXPECT_EQ(a.anchor.row, 0u);
    EXPECT_EQ(a.cursor.row, 19'999u);
    ASSERT_TRUE(a.undo_step());
    EXPECT_TRUE(hidden(a, true, 5) && hidden(a, true, 6));
    EXPECT_FALSE(hidden(a, true, 4));
}

TEST(Structure, DeletionIsCutToTheUsedRange) {
    struct Case {
        const char* what;
        bool rows;
        // These selections reach far past the data, and only their used part counts towards the
        // limit: columns B to LAST_COL come down to B:E, four columns, and are accepted.
        grid::Range sel;
        std::vector<std::pair<std::string, std::string>> after;  // A1 cell, displayed text
        std::string error;
    } cases[] = {
        // The data fill A1:E3; column F holds nothing.
        {"rows far below the data", true, {500, 0, 900, LAST_COL}, {{"A3", "a3"}, {"E1", "e1"}}, ""},
        {"whole columns B onwards", false, {0, 1, LAST_ROW, LAST_COL}, {{"A1", "a1"}, {"B1", ""}}, ""},
        {"rows 2 and 3", true, {1, 0, 2, LAST_COL}, {{"A1", "a1"}, {"A2", ""}}, ""},
        {"10,001 used rows", true, {0, 0, LAST_ROW, LAST_COL}, {}, "Слишком много строк или столбцов"},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        for (std::uint32_t r = 0; r < 3; ++r)
            for (std::uint32_t col = 0; col < 5; ++col)
                put(a, r, col, std::string(1, char('a' + col)) + std::to_string(r + 1));
        // The value in row index 10'000 stretches the used range to 10,001 rows, one over the
        // limit, so selecting the whole sheet is now refused.
        if (!c.error.empty()) put(a, 10'000, 0, "far");
        select(a, c.sel.first_row, c.sel.first_col, c.sel.last_row, c.sel.last_col);
        const std::string e = error_of(a.delete_lines(c.rows));
        if (!c.error.empty()) {
            EXPECT_TRUE(e.starts_with(c.error)) << c.what << ": " << e;
            continue;
        }
        ASSERT_EQ(e, "") << c.what;
        for (const auto& [cell, text] : c.after) {
            const auto ref = refs::parse_ref(cell);
            EXPECT_EQ(a.book.text(0, ref->row, ref->col), text) << c.what << " " << cell;
        }
        // The whole lines stay selected, for a second Ctrl+- on the next ones.
        EXPECT_EQ(a.selection(), c.sel) << c.what;
    }
    // A selection of cells deletes their rows and keeps its first cell.
    App a = blank_app();
    // Column A holds 1 to 6, each number naming its original row.
    for (std::uint32_t r = 0; r < 6; ++r) put(a, r, 0, std::to_string(r + 1));
    select(a, 3, 0, 3, 0);
    ASSERT_FALSE(a.delete_lines(true));
    // Only one cell was selected, so the selection must not grow to the whole row that was
    // deleted.
    EXPECT_TRUE(a.anchor == a.cursor);
    // Row 4 selected, deleted twice: rows 4 and 5 go.
    select(a, 3, 0, 3, LAST_COL);
    // The deletion above took the 4, so row 4 now holds 5. Deleting here twice takes 5 and then 6,
    // which leaves row 4 empty and 3 still in row 3.
    ASSERT_FALSE(a.delete_lines(true));
    // No new selection is needed in between, since the whole row stays selected after the first
    // deletion.
    ASSERT_FALSE(a.delete_lines(true));
    EXPECT_EQ(a.book.text(0, 3, 0), "");
    EXPECT_EQ(a.book.text(0, 2, 0), "3");
}

TEST(Structure, DeletingFarBelowTheDataDeletesOneRow) {
    App a = blank_app();
    put(a, 2, 0, "data");
    select(a, 500, 0, 900, LAST_COL);
    ASSERT_FALSE(a.delete_lines(true));
    // The step is a variant; get_if gives null for another kind of step, so the pointer is
    // asserted before its fields are read.
    const auto* lines = std::get_if<app::step::Lines>(&a.undo.back());
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->first, 500u);
    // 401 rows were selected but none holds data, so the deletion shrinks to the first selected
    // row instead of covering them all.
    EXPECT_EQ(lines->count, 1u);
    EXPECT_EQ(a.book.text(0, 2, 0), "data");
}

TEST(Structure, UndoOfADeletionBringsBackValuesFormulasAndNotes) {
    App a = blank_app();
    put(a, 0, 0, "5");
    put(a, 1, 0, "=A1*2");
    // A chain through the row to be deleted: A1 is 5, A2 is 10 and A3 is 11. The undo has to bring
    // back A2 as well as the reference to it in A3.
    put(a, 2, 0, "=A2+1");
    ASSERT_FALSE(a.set_note(1, 0, app::NoteText{"проверить", "тест"}));
    const std::string before = dump(a);
    select(a, 1, 0, 1, LAST_COL);
    ASSERT_FALSE(a.delete_lines(true));
    // Without this check, the comparison after the undo would also pass for a deletion that did
    // nothing.
    EXPECT_NE(dump(a), before);
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(dump(a), before);
    EXPECT_EQ(a.book.text(0, 2, 0), "11");
}

TEST(Structure, InsertionLimits) {
    struct Case {
        const char* what;
        bool rows;
        // As many lines are inserted as are selected, so the limit applies to the selection:
        // indexes 0 to 9'999 are just allowed, 0 to 10'000 are one too many. The sheet has more
        // than 10,001 columns, so that refusal comes from the limit and not from the edge.
        grid::Range sel;
        std::string error;
    } cases[] = {
        {"10,000 rows", true, {0, 0, 9'999, 0}, ""},
        {"10,001 rows", true, {0, 0, 10'000, 0}, "Выделите строки, перед которыми вставить новые (до 10 000)"},
        {"10,001 columns", false, {0, 0, 0, 10'000}, "Выделите столбцы, перед которыми вставить новые (до 10 000)"},
        {"two columns", false, {0, 2, 0, 3}, ""},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        put(a, 0, 0, "x");
        put(a, 0, 4, "y");
        select(a, c.sel.first_row, c.sel.first_col, c.sel.last_row, c.sel.last_col);
        const std::size_t steps = a.undo.size();
        const std::string e = error_of(a.insert_lines(c.rows));
        if (!c.error.empty()) {
            EXPECT_TRUE(e.starts_with(c.error)) << c.what << ": " << e;
            // A refused insertion leaves the undo stack as it was after the two inputs.
            EXPECT_EQ(a.undo.size(), steps) << c.what;
            continue;
        }
        EXPECT_EQ(e, "") << c.what;
        EXPECT_EQ(a.undo.size(), steps + 1) << c.what;
        // The selection stays where it was.
        EXPECT_EQ(a.selection(), c.sel) << c.what;
    }
}

TEST(Structure, ToggleUnmergesWhatItTouches) {
    App a = blank_app();
    select(a, 1, 1, 2, 2);
    ASSERT_FALSE(a.merge_and_center());
    ASSERT_EQ(a.merges[0].size(), 1u);
    // A selection touching the merge only at its corner.
    select(a, 2, 2, 4, 4);
    // The selection C3:E5 shares only C3 with the merge B2:C3. Any overlap makes the toggle
    // unmerge, and it does not merge the new selection in the same call.
    ASSERT_FALSE(a.merge_and_center());
    EXPECT_TRUE(a.merges[0].empty());
    // One step for the merge and one for its removal.
    EXPECT_EQ(a.undo.size(), 2u);
}

TEST(Structure, MergeNoticeCountsLostValuesAndUndoBringsThemBack) {
    App a = blank_app();
    put(a, 0, 0, "first");
    // The values are named by position, as in v4 for row 1, column 1. All four lie outside the
    // top-left cell, whose text survives the merge, so the notice counts 4 and not 5.
    for (auto [r, c] : {std::pair{0u, 2u}, {1u, 1u}, {2u, 0u}, {2u, 2u}}) put(a, r, c, "v" + std::to_string(r * 3 + c));
    ASSERT_TRUE(a.book.set_format(0, 1, 1, "0.00"));
    const std::string before = dump(a);
    select(a, 0, 0, 2, 2);
    ASSERT_FALSE(a.merge_and_center());
    ASSERT_TRUE(a.notice);
    EXPECT_EQ(a.notice->text, "Объединено; значений удалено: 4 — вернуть можно отменой");
    // The notice has no expiry time, so the hint about undo does not vanish by itself.
    EXPECT_EQ(a.notice->expires, app::NEVER);
    EXPECT_FALSE(a.notice->error);
    EXPECT_EQ(a.book.text(0, 1, 1), "");
    // After the merge the selection collapses to the top-left cell of the block.
    EXPECT_TRUE(a.anchor == (app::Cell{0, 0}) && a.cursor == (app::Cell{0, 0}));
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(dump(a), before);
}

TEST(Structure, MergeMessages) {
    struct Case {
        const char* what;
        // The variants are 1 for one merge per row, 2 for a single block and 3 for unmerging.
        std::optional<std::uint8_t> variant;  // none: the toggle
        // The large ranges just pass 200,000 cells: 200,001 rows in one column, or 100,001 rows in
        // two columns, which is 200,002. Merging across a single column is refused since each row
        // would merge only one cell.
        grid::Range sel;
        std::string error;
    } cases[] = {
        {"toggle on one cell", std::nullopt, {0, 0, 0, 0}, "Выделите несколько ячеек, чтобы объединить их"},
        {"toggle over 200,000 cells", std::nullopt, {0, 0, 200'000, 0}, "Слишком большой диапазон"},
        {"across one column", 1, {0, 0, 4, 0}, "Выделите несколько ячеек, чтобы объединить их"},
        {"merge one cell", 2, {3, 3, 3, 3}, "Выделите несколько ячеек, чтобы объединить их"},
        {"unmerge without merges", 3, {0, 0, 3, 3}, "В выделении нет объединённых ячеек"},
        {"merge over 200,000 cells", 2, {0, 0, 100'000, 1}, "Слишком большой диапазон"},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        select(a, c.sel.first_row, c.sel.first_col, c.sel.last_row, c.sel.last_col);
        const std::string e = error_of(c.variant ? a.merge_variant(*c.variant) : a.merge_and_center());
        EXPECT_TRUE(e.starts_with(c.error)) << c.what << ": " << e;
        // Nothing was typed beforehand, so an empty stack proves that the refusal recorded no
        // step.
        EXPECT_TRUE(a.undo.empty()) << c.what;
    }
}

TEST(Structure, MergeVariants) {
    struct Case {
        const char* what;
        std::uint8_t variant;
        std::vector<std::string> merges;  // as openpyxl names them
        bool centred;
        // The expected cursor. Merging across leaves it at the end of the selection, D4, while the
        // other two variants put it on the first cell, B2.
        app::Cell selection_head;
    } cases[] = {
        {"across three rows", 1, {"B2:D2", "B3:D3", "B4:D4"}, false, {3, 3}},
        {"into one", 2, {"B2:D4"}, false, {1, 1}},
        {"unmerge", 3, {}, false, {1, 1}},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        put(a, 1, 1, "text");
        // One merge already inside, which each variant replaces.
        select(a, 2, 2, 3, 3);
        ASSERT_FALSE(a.merge_and_center());
        select(a, 1, 1, 3, 3);
        ASSERT_FALSE(a.merge_variant(c.variant)) << c.what;
        std::vector<std::string> got;
        for (const auto& m : a.merges[0]) got.push_back(m.a1());
        // Sorted so that the comparison does not depend on the order in which the merges are
        // stored.
        std::ranges::sort(got);
        EXPECT_EQ(got, c.merges) << c.what;
        // Unlike merge_and_center, the variants leave the alignment of B2 alone. The earlier
        // centred merge covers C3:D4 and does not reach this cell.
        EXPECT_EQ(book::cell_style(a.book, 0, 1, 1).h_align, 0) << c.what;
        EXPECT_TRUE(a.cursor == c.selection_head) << c.what;
        EXPECT_TRUE(std::holds_alternative<app::step::WholeBook>(a.undo.back())) << c.what;
        ASSERT_TRUE(a.undo_step()) << c.what;
        // The undo must remove the new merges and also restore the one they replaced.
        ASSERT_EQ(a.merges[0].size(), 1u) << c.what;
        EXPECT_EQ(a.merges[0][0].a1(), "C3:D4") << c.what;
    }
}

TEST(Structure, SavedFileHoldsMergesAndHiddenLines) {
    // The checks below look for openpyxl's view of the saved file, so the test depends on that
    // package.
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    App a = blank_app();
    select(a, 0, 0, 2, 2);
    // Variant 1 over A1:C3 gives three merges, one for each row, as the dump must list them.
    ASSERT_FALSE(a.merge_variant(1));
    select(a, 4, 1, 4, 1);
    EXPECT_TRUE(a.merge_and_center());  // one cell: refused, nothing saved
    select(a, 0, 4, 0, 5);
    ASSERT_FALSE(a.hide_lines(false, true));
    const std::string out = dump(a);
    EXPECT_NE(out.find(" merges ['A1:C1', 'A2:C2', 'A3:C3']"), std::string::npos) << out;
    // The pattern stops after 'E', so whatever follows it in the list of hidden columns is not
    // checked here.
    EXPECT_NE(out.find(" hidden cols ['E'"), std::string::npos) << out;
}

}  // namespace TAVRINEL_FILE_LOCAL

// Pasting the window's own copy, a foreign text or a waiting cut, and the
// clipboard panel's entries.
#include <gtest/gtest.h>

#include "app/app_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using book::CellStyle;
using grid::Range;

// Drives a whole App through copy, cut and paste and checks the cells, undo steps, selection and
// clipboard panel that result. Tests build a small sheet, place the selection, copy or cut it,
// move the selection and then paste through paste_text, paste_clip or paste_all_clips. The App
// itself carries the state between those calls, in clip, clips, cut_pending and paste_mark, so
// their order matters. A value returned by input_cell or paste_text means a refusal, which is why
// success is asserted as false.
void set(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_FALSE(a.input_cell(row, col, text)) << text;
}

// Writes the selection state directly. Extra areas left from before are dropped, so the selection
// is exactly this one rectangle.
void select(App& a, Range r) {
    a.anchor = {r.first_row, r.first_col};
    a.cursor = {r.last_row, r.last_col};
    a.extra_areas.clear();
}

// A1:B2 = 1, =A1+1 / 3, bold 4.
App two_by_two() {
    App a = blank_app();
    set(a, 0, 0, "1");
    set(a, 0, 1, "=A1+1");
    set(a, 1, 0, "3");
    set(a, 1, 1, "4");
    CellStyle bold;
    bold.bold = true;
    EXPECT_TRUE(a.book.set_style(0, 1, 1, 1, 1, bold));
    return a;
}

// Tells a move from a plain paste: a moved cut leaves a WholeBook step on the undo stack, a pasted
// copy does not.
bool whole_book(const app::Step& s) {
    return std::holds_alternative<app::step::WholeBook>(s);
}

TEST(PasteText, TheOwnCopyCarriesInputsStylesAndTheMark) {
    struct Case {
        const char* what;
        std::string pasted;  // how the text comes back; empty: as copied
        bool own;
    } cases[] = {
        {"the same text", "", true},
        {"a trailing line end", "\r\n", true},
        {"another program's text", "x\ty", false},
    };
    for (const Case& c : cases) {
        App a = two_by_two();
        select(a, {0, 0, 1, 1});
        std::string text = a.copy_selection();
        // The line end is added to the copied text, while any other non-empty value replaces it.
        if (c.pasted == "\r\n")
            text += c.pasted;
        else if (!c.pasted.empty())
            text = c.pasted;
        // A mark from elsewhere is planted first, so the own copy must replace it and the foreign
        // text must clear it.
        a.paste_mark = app::PasteMark{{9, 9, 9, 9}, 0, 0};
        select(a, {3, 3, 3, 3});
        const std::size_t steps = a.undo.size();
        ASSERT_FALSE(a.paste_text(text)) << c.what;
        EXPECT_EQ(a.undo.size(), steps + 1) << c.what;
        EXPECT_EQ(a.undo_names.back(), app::PASTING_NAME) << c.what;
        if (c.own) {
            // B1 lands in E4, three rows and three columns on, so its =A1+1 becomes =D4+1.
            EXPECT_EQ(a.book.input(0, 3, 4), "=D4+1") << c.what;
            EXPECT_TRUE(book::cell_style(a.book, 0, 4, 4).bold) << c.what;
            ASSERT_TRUE(a.paste_mark) << c.what;
            EXPECT_EQ(a.paste_mark->range, (Range{3, 3, 4, 4})) << c.what;
            // The mark has to carry the revision reached after the paste's own edits.
            EXPECT_EQ(a.paste_mark->revision, a.edit_revision) << c.what;
        } else {
            EXPECT_EQ(a.book.input(0, 3, 3), "x") << c.what;
            EXPECT_EQ(a.book.input(0, 3, 4), "y") << c.what;
            EXPECT_FALSE(a.paste_mark) << c.what;
        }
        // The selection grows from D4 to what was pasted: D4:E5 for the copied block, D4:E4 for
        // the foreign row.
        EXPECT_EQ(a.selection(), c.own ? (Range{3, 3, 4, 4}) : (Range{3, 3, 3, 4})) << c.what;
    }
}

// Cutting only notes the block; the cells stay until the paste. If the cut no longer holds by
// then, the paste is a copy and A1 keeps its 1.
TEST(PasteText, AValidCutMovesTheBlockAndAStaleOneCopies) {
    struct Case {
        const char* what;
        std::function<void(App&)> between;
        bool moved;
    } cases[] = {
        {"nothing in between", [](App&) {}, true},
        {"a cell edited in between", [](App& a) { set(a, 9, 9, "x"); }, false},
        {"an undone step in between", [](App& a) { a.undo_step(); }, false},
        {"the cut given up with Escape", [](App& a) { a.cut_pending.reset(); }, false},
    };
    for (const Case& c : cases) {
        App a = two_by_two();
        set(a, 20, 0, "anything");  // something to undo
        select(a, {0, 0, 1, 1});
        auto text = a.cut_selection();
        ASSERT_TRUE(text) << c.what;
        c.between(a);
        select(a, {3, 3, 3, 3});
        ASSERT_FALSE(a.paste_text(*text)) << c.what;
        EXPECT_EQ(whole_book(a.undo.back()), c.moved) << c.what;
        // Both ways give =D4+1: a copy shifts the reference by three, and in a move A1 lies inside
        // the block and travels with it.
        EXPECT_EQ(a.book.input(0, 3, 4), "=D4+1") << c.what;
        EXPECT_EQ(a.book.input(0, 0, 0), c.moved ? "" : "1") << c.what;
        if (c.moved) {
            EXPECT_EQ(a.undo_names.back(), app::MOVING_NAME) << c.what;
            EXPECT_FALSE(a.cut_pending) << c.what;
            // With the clip gone, the next paste of this text has nothing to match and enters the
            // shown values, not the formulas.
            EXPECT_FALSE(a.clip) << c.what;
            EXPECT_FALSE(a.notice) << c.what;
            // A second paste of the same text is a plain one.
            select(a, {10, 0, 10, 0});
            ASSERT_FALSE(a.paste_text(*text)) << c.what;
            EXPECT_FALSE(whole_book(a.undo.back())) << c.what;
            EXPECT_EQ(a.book.input(0, 10, 0), "1") << c.what;
            EXPECT_EQ(a.book.input(0, 10, 1), "2") << c.what;  // the shown value
        }
    }
}

TEST(PasteText, ACutWhoseBlockAFormulaEditRemovedPastesTheText) {
    App a = two_by_two();
    select(a, {0, 0, 1, 1});
    auto text = a.cut_selection();
    ASSERT_TRUE(text);
    select(a, {0, 0, 0, 0});
    // A1 goes with the deleted line, so the cut block is no longer whole. The text taken at the
    // cut still supplies the 1 for F6.
    ASSERT_FALSE(a.delete_lines(true));
    select(a, {5, 5, 5, 5});
    ASSERT_FALSE(a.paste_text(*text));
    EXPECT_FALSE(whole_book(a.undo.back()));
    EXPECT_EQ(a.book.input(0, 5, 5), "1");
}

TEST(ClipboardPanel, AnEntryPastesWithItsInputsAndAWaitingCutDecides) {
    App a = two_by_two();
    select(a, {1, 0, 1, 0});
    a.copy_selection();  // 3
    select(a, {0, 0, 1, 1});
    ASSERT_TRUE(a.cut_selection());
    // The newest entry comes first: index 0 is the cut block, index 1 the copied 3.
    ASSERT_EQ(a.clips.size(), 2u);
    select(a, {6, 6, 6, 6});
    // The cut's own entry while the cut is valid moves the block.
    auto moved = a.paste_clip(0);
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_TRUE(whole_book(a.undo.back()));
    EXPECT_EQ(a.book.input(0, 6, 7), "=G7+1");
    EXPECT_EQ(a.book.input(0, 0, 1), "");
    // The older entry pastes as a copy with its input.
    select(a, {8, 0, 8, 0});
    auto copied = a.paste_clip(1);
    ASSERT_TRUE(copied);
    EXPECT_EQ(*copied, "3");
    EXPECT_EQ(a.book.input(0, 8, 0), "3");
    // Index 2 is one past the last entry and must come back as an error.
    auto missing = a.paste_clip(2);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), app::NO_CLIP_TEXT);
}

TEST(ClipboardPanel, PasteAllPutsTheOldestFirstOneBelowTheOther) {
    App a = blank_app();
    // Three copies of 3, 1 and 2 rows, oldest first.
    const std::vector<Range> blocks = {{0, 0, 2, 0}, {0, 1, 0, 1}, {0, 2, 1, 2}};
    // Letters name the column and digits the row, so b0 is the text of B1.
    for (std::uint32_t c = 0; c < 3; ++c)
        for (std::uint32_t r = 0; r < 3; ++r) set(a, r, c, std::string(1, char('a' + c)) + std::to_string(r));
    for (const Range& b : blocks) {
        select(a, b);
        a.copy_selection();
    }
    select(a, {0, 5, 0, 5});
    const std::size_t steps = a.undo.size();
    auto pasted = a.paste_all_clips();
    ASSERT_TRUE(pasted) << pasted.error();
    EXPECT_EQ(*pasted, 3u);
    EXPECT_EQ(a.undo.size(), steps + 3);
    // The blocks of 3, 1 and 2 rows start at rows 0, 3 and 4 of column F, and row 6 stays empty.
    // The count of 3 above is of clips, not rows, and each clip is its own undo step.
    const std::pair<std::uint32_t, const char*> expect[] = {{0, "a0"}, {1, "a1"}, {2, "a2"}, {3, "b0"},
                                                            {4, "c0"}, {5, "c1"}, {6, ""}};
    for (auto [row, text] : expect) EXPECT_EQ(a.book.input(0, row, 5), text) << row;
}

TEST(ClipboardPanel, CaptionsNameTheSheetAndTheRange) {
    App a = blank_app();
    ASSERT_TRUE(a.book.rename_sheet(0, "Данные"));
    set(a, 2, 2, "x");
    // C3 is filled, so the used cells reach the corner of B2:C3 and the copy keeps its full
    // extent.
    select(a, {1, 1, 2, 2});
    a.copy_selection();
    select(a, {1, 1, 1, 1});
    a.copy_selection();
    EXPECT_EQ(a.clip_source(0), "Данные!B2");
    EXPECT_EQ(a.clip_source(1), "Данные!B2:C3");
    EXPECT_FALSE(a.clip_source(2));
    app::Clip moved = *a.clips[1];
    moved.sheet = 5;  // its sheet deleted
    a.clips[1] = app::shared_clip(std::move(moved));
    // The book has no sheet 5, so a question mark takes the place of the name while the range is
    // still shown.
    EXPECT_EQ(a.clip_source(1), "?!B2:C3");
}

}  // namespace TAVRINEL_FILE_LOCAL

// The ribbon's format commands: one row per command, the state before, the
// command, and the state after.
#include <gtest/gtest.h>

#include <functional>

#include "app/styling/styling_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace styling_test;
namespace cmd = tavrinel_vizaza::app::cmd;
using tavrinel_vizaza::app::Cmd;
using tavrinel_vizaza::app::LAST_ROW;
using tavrinel_vizaza::grid::Range;

// The defaults describe the common row: the command returns no error and adds one undo step. Rows
// that are refused or change nothing set both fields or the last one.
struct Row {
    const char* what;
    std::function<void(App&)> before;
    Cmd command;
    std::function<void(App&)> after;
    // Empty demands an empty answer; other text is compared as the beginning of the answer.
    std::string error = {};
    int steps = 1;  // steps the command adds
};

void sel(App& a, std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
    select(a, r1, c1, r2, c2);
}

TEST(FormatCommands, EachCommandFromAStateToAState) {
    // The rows lean on cells that styling_app() has already styled and filled, so a change to that
    // fixture can break rows here. Each row gets a fresh App and cannot see what another row did.
    const std::vector<Row> rows = {
        {"bold by the bold active cell, A1 plain-bold stays", [](App& a) { sel(a, 0, 0, 1, 1); }, cmd::Bold{},
         [](App& a) {
             for (std::uint32_t r = 0; r < 2; ++r)
                 for (std::uint32_t c = 0; c < 2; ++c) EXPECT_FALSE(style_at(a, r, c).bold);
             // Only A1 was bold: one cell changed.
             ASSERT_FALSE(a.undo.empty());
         }},
        {"bold by a plain active cell", [](App& a) { sel(a, 1, 1, 0, 0); }, cmd::Bold{},
         [](App& a) {
             // The selection is made backwards, from B2 to A1, so the active cell is the plain B2.
             // Its state decides for the whole block: B2 is not bold, so every cell becomes bold
             // and A1 stays so.
             EXPECT_TRUE(style_at(a, 0, 0).bold);
             EXPECT_TRUE(style_at(a, 1, 0).bold);
         }},
        {"bold given again makes them all bold",
         [](App& a) {
             // The first Bold belongs to the preparation: it clears the block because A1 is bold.
             // The second, which is the one measured, then finds a plain active cell and sets all
             // four.
             sel(a, 0, 0, 1, 1);
             run(a, cmd::Bold{});
         },
         cmd::Bold{},
         [](App& a) {
             for (std::uint32_t r = 0; r < 2; ++r)
                 for (std::uint32_t c = 0; c < 2; ++c) EXPECT_TRUE(style_at(a, r, c).bold);
         }},
        {"italic", [](App& a) { sel(a, 5, 0, 5, 1); }, cmd::Italic{},
         [](App& a) { EXPECT_TRUE(style_at(a, 5, 1).italic); }},
        {"underline", [](App& a) { sel(a, 1, 0, 1, 0); }, cmd::Underline{},
         [](App& a) { EXPECT_FALSE(style_at(a, 1, 0).underline); }},
        {"strike", [](App& a) { sel(a, 1, 1, 1, 1); }, cmd::Strikethrough{},
         [](App& a) { EXPECT_FALSE(style_at(a, 1, 1).strike); }},
        {"wrap asks for the rows' fit", [](App& a) { sel(a, 4, 0, 4, 2); }, cmd::WrapText{},
         [](App& a) {
             // Besides setting the style, the command leaves a request in fit_rows_request that
             // names the selected range, since wrapped text may need taller rows.
             EXPECT_TRUE(style_at(a, 4, 2).wrap);
             ASSERT_TRUE(a.fit_rows_request);
             EXPECT_EQ(a.fit_rows_request->range, (Range{4, 0, 4, 2}));
         }},
        {"centre given twice resets to general", [](App& a) { sel(a, 0, 0, 0, 1); }, cmd::AlignHorizontal{2},
         [](App& a) {
             // The command is given once here; the first giving is the alignment the fixture's A1
             // already has. Asking for the active cell's own alignment writes 0, and B1 follows
             // A1.
             EXPECT_EQ(style_at(a, 0, 0).h_align, 0);
             EXPECT_EQ(style_at(a, 0, 1).h_align, 0);
         }},
        {"right on a general cell", [](App& a) { sel(a, 4, 0, 4, 0); }, cmd::AlignHorizontal{3},
         [](App& a) { EXPECT_EQ(style_at(a, 4, 0).h_align, 3); }},
        {"top given twice resets to bottom", [](App& a) { sel(a, 1, 0, 1, 1); }, cmd::AlignVertical{1},
         [](App& a) {
             EXPECT_EQ(style_at(a, 1, 0).v_align, 0);
             EXPECT_EQ(style_at(a, 1, 1).v_align, 0);
         }},
        {"indent on a centred cell keeps it centred", [](App& a) { sel(a, 6, 0, 6, 0); }, cmd::Indent{true},
         [](App& a) {
             // An indent leaves an alignment that is already set alone: centre (2) stays while
             // indent goes up to 1. Compare the next row, where a general cell (0) is turned to
             // left (1) along with the indent.
             EXPECT_EQ(style_at(a, 6, 0).h_align, 2);
             EXPECT_EQ(style_at(a, 6, 0).indent, 1);
         }},
        {"indent on a general cell makes it left", [](App& a) { sel(a, 4, 1, 4, 1); }, cmd::Indent{true},
         [](App& a) {
             EXPECT_EQ(style_at(a, 4, 1).h_align, 1);
             EXPECT_EQ(style_at(a, 4, 1).indent, 1);
         }},
        {"indent stops at 15", [](App& a) { sel(a, 7, 0, 7, 0); }, cmd::Indent{true},
         [](App& a) { EXPECT_EQ(style_at(a, 7, 0).indent, 15); }, "", 0},
        {"outdent stops at 0", [](App& a) { sel(a, 4, 1, 4, 1); }, cmd::Indent{false},
         [](App& a) { EXPECT_EQ(style_at(a, 4, 1).indent, 0); }, "", 0},
        {"size 14 stores 1400", [](App& a) { sel(a, 4, 0, 4, 0); }, cmd::FontSize{14},
         [](App& a) {
             // Sizes are held in hundredths of a point, so 14 becomes 1400 and 11.5 would be 1150.
             // A new size also asks for the rows to be fitted.
             EXPECT_EQ(style_at(a, 4, 0).size, 1400u);
             EXPECT_TRUE(a.fit_rows_request);
         }},
        {"grow at 11.5 gives 12", [](App& a) { sel(a, 2, 0, 2, 1); }, cmd::FontSizeStep{true},
         [](App& a) {
             // The step is worked out once, from the active A3, and the result is written to the
             // whole selection. B3 therefore lands on 1200 too, and is not stepped from its own
             // size.
             EXPECT_EQ(style_at(a, 2, 0).size, 1200u);
             EXPECT_EQ(style_at(a, 2, 1).size, 1200u) << "another size jumps to it too";
         }},
        {"grow at 72 does nothing", [](App& a) { sel(a, 3, 0, 3, 0); }, cmd::FontSizeStep{true},
         [](App& a) { EXPECT_EQ(style_at(a, 3, 0).size, 7200u); }, "", 0},
        {"shrink at 8 does nothing", [](App& a) { sel(a, 5, 0, 5, 0); }, cmd::FontSizeStep{false},
         [](App& a) { EXPECT_EQ(style_at(a, 5, 0).size, 800u); }, "", 0},
        {"grow from the default", [](App& a) { sel(a, 9, 2, 9, 2); }, cmd::FontSizeStep{true},
         [](App& a) { EXPECT_EQ(style_at(a, 9, 2).size, 1200u); }},
        {"shrink from the default", [](App& a) { sel(a, 9, 2, 9, 2); }, cmd::FontSizeStep{false},
         [](App& a) { EXPECT_EQ(style_at(a, 9, 2).size, 1000u); }},
        {"text colour kept for the button", [](App& a) { sel(a, 9, 0, 9, 0); }, cmd::FontColor{0x00FF00},
         [](App& a) {
             // A chosen colour goes to two places: the cell's style and font_color, which the
             // button offers next time.
             EXPECT_EQ(style_at(a, 9, 0).color, 0x00FF00u);
             EXPECT_EQ(a.font_color, 0x00FF00u);
         }},
        {"automatic text colour leaves the button's", [](App& a) { sel(a, 0, 1, 0, 1); }, cmd::FontColor{std::nullopt},
         [](App& a) {
             // With no colour given, the cell's own colour is removed but font_color keeps its
             // earlier red, so the button still has something to apply. The fill row below follows
             // the same rule.
             EXPECT_FALSE(style_at(a, 0, 1).color);
             EXPECT_EQ(a.font_color, 0xFF0000u);
         }},
        {"no fill", [](App& a) { sel(a, 0, 0, 0, 0); }, cmd::FillColor{std::nullopt},
         [](App& a) {
             EXPECT_FALSE(style_at(a, 0, 0).fill);
             EXPECT_EQ(a.fill_color, 0xFFFF00u);
         }},
        {"clear formats", [](App& a) { sel(a, 0, 0, 1, 1); }, cmd::ClearFormats{},
         [](App& a) {
             // Formats go, contents stay: the style is back to the default, B1's number format
             // equals that of C6 outside the selection, and A1 still holds its input "11". The
             // clear-all row expects the input to be emptied as well.
             EXPECT_EQ(style_at(a, 0, 0), CellStyle{});
             EXPECT_EQ(a.book.format(0, 0, 1), a.book.format(0, 5, 2));
             EXPECT_EQ(a.book.input(0, 0, 0), "11");
         }},
        {"clear all", [](App& a) { sel(a, 0, 0, 1, 1); }, cmd::ClearAll{},
         [](App& a) {
             EXPECT_EQ(style_at(a, 1, 1), CellStyle{});
             EXPECT_EQ(a.book.input(0, 0, 0), "");
         }},
        {"auto-fit of whole columns on the used rows", [](App& a) { sel(a, 0, 0, LAST_ROW, 1); }, cmd::AutoFit{false},
         [](App& a) {
             // The selection reaches LAST_ROW, but the request ends at row index 9, the last used
             // one, which spares measuring the empty rows below. Nothing in the workbook has
             // changed yet, so no step is recorded.
             ASSERT_TRUE(a.fit_cols_request);
             EXPECT_EQ(a.fit_cols_request->range, (Range{0, 0, 9, 1}));
         },
         "", 0},
        {"freeze in A1", [](App& a) { sel(a, 0, 0, 0, 0); }, cmd::FreezePanes{},
         [](App& a) {
             // A1 has no rows above it and no columns to its left, so there is nothing to freeze:
             // the command answers with a hint, the state stays {0, 0} and no step is added.
             EXPECT_EQ(a.frozen(), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
         },
         "Выделите ячейку ниже и правее закрепляемых строк и столбцов", 0},
        {"freeze at C3", [](App& a) { sel(a, 2, 2, 2, 2); }, cmd::FreezePanes{},
         [](App& a) {
             // The pair counts frozen rows, then frozen columns. With C3 active, the two rows
             // above and the two columns to the left are held, giving {2, 2}.
             EXPECT_EQ(a.frozen(), (std::pair<std::uint32_t, std::uint32_t>{2, 2}));
         },
         "", 1},
        {"freeze panes again unfreezes",
         [](App& a) {
             sel(a, 2, 2, 2, 2);
             ASSERT_TRUE(a.set_freeze(1, 1));
         },
         cmd::FreezePanes{},
         [](App& a) {
             // An existing freeze is removed whatever cell is active: with {1, 1} frozen and C3
             // selected the result is {0, 0}, not {2, 2}.
             EXPECT_EQ(a.frozen(), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
         },
         "", 1},
        {"the top row twice", [](App& a) { ASSERT_TRUE(a.set_freeze(1, 0)); }, cmd::FreezeAt{1, 0},
         [](App& a) {
             // FreezeAt works as a switch: asking for the {1, 0} that is already in force takes it
             // off.
             EXPECT_EQ(a.frozen(), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
         },
         "", 1},
        {"notes without notes", [](App& a) { sel(a, 0, 0, 1, 1); }, cmd::ClearNotes{}, [](App&) {},
         "В выделении нет примечаний", 0},
        {"links without links", [](App& a) { sel(a, 0, 0, 1, 1); }, cmd::ClearLinks{}, [](App&) {},
         "В выделении нет гиперссылок", 0},
        {"notes", [](App& a) { sel(a, 4, 0, 4, 2); }, cmd::ClearNotes{},
         [](App& a) { EXPECT_FALSE(a.book.comment(0, 4, 0)); }},
        {"links", [](App& a) { sel(a, 4, 0, 4, 2); }, cmd::ClearLinks{},
         [](App& a) { EXPECT_FALSE(a.book.hyperlink(0, 4, 1)); }},
    };
    for (const Row& r : rows) {
        App a = styling_app();
        r.before(a);
        // Counted after the preparation, because that may run commands of its own whose steps must
        // not be charged to the command under test.
        const std::size_t steps = a.undo.size();
        const std::string error = run(a, r.command);
        // starts_with("") is true for any text, so the prefix alone would let an unexpected error
        // pass. The second half closes that gap: with "" expected and "x" returned it compares
        // true with false and the row fails.
        EXPECT_TRUE(error.starts_with(r.error) && (r.error.empty() == error.empty())) << r.what << ": " << error;
        EXPECT_EQ(a.undo.size(), steps + r.steps) << r.what;
        r.after(a);
    }
}

TEST(FormatCommands, StepsCarryTheRibbonsNames) {
    struct Case {
        Cmd command;
        const char* name;
    } cases[] = {
        {cmd::Bold{}, "Полужирный"},
        {cmd::Italic{}, "Курсив"},
        {cmd::Borders{3}, "Границы"},
        {cmd::FontSizeStep{true}, "Увеличить кегль"},
        {cmd::FreezePanes{}, "Закрепить области"},
    };
    for (const Case& c : cases) {
        App a = styling_app();
        // A5:C5 suits all five commands; in particular it lies below the first row, so FreezePanes
        // is not refused as it would be in A1.
        select(a, 4, 0, 4, 2);
        run(a, c.command);
        const auto names = a.undo_name_list();
        ASSERT_FALSE(names.empty()) << c.name;
        // The newest step is looked for at the front of the list, and by containment, so the entry
        // may carry more text than the command's name.
        EXPECT_NE(names.front().find(c.name), std::string::npos) << names.front();
    }
}

TEST(FormatCommands, FreezingIsUndoneAndRedone) {
    App a = styling_app();
    select(a, 2, 2, 2, 2);
    EXPECT_EQ(run(a, cmd::FreezePanes{}), "");
    // The freeze has to be part of the recorded state: undo must bring back {0, 0} and redo {2, 2}
    // without the command being run again.
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.frozen(), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
    ASSERT_TRUE(a.redo_step());
    EXPECT_EQ(a.frozen(), (std::pair<std::uint32_t, std::uint32_t>{2, 2}));
}

TEST(FormatCommands, BoldAndUndoOverTwoHundredThousandCells) {
    App a = blank_app();
    // One value in the far corner stretches the used range over the whole selection, 1000 rows by
    // 200 columns, which makes 200,000 cells.
    ASSERT_FALSE(a.input_cell(999, 199, "1"));
    select(a, 0, 0, 999, 199);
    EXPECT_EQ(run(a, cmd::Bold{}), "");
    EXPECT_TRUE(style_at(a, 500, 100).bold);
    ASSERT_TRUE(a.undo_step());
    EXPECT_FALSE(style_at(a, 500, 100).bold);
}

// A refusal part-way (the second note's removal) gives the workbook back:
// the first note stays and no step is recorded. Likewise for the sizes.
TEST(FormatCommands, ARefusalPartWayChangesNothing) {
    // Declared before the App, so it is destroyed after it; the App thus never outlives the guard
    // while the kernel table is replaced.
    app_test::KernelGuard guard;
    App a = styling_app();
    // Written before the table is replaced, so it does not count as a call. With the note the
    // fixture has in A5, the selection A5:C7 holds two notes to remove.
    ASSERT_TRUE(a.book.set_comment(0, 6, 2, "Вторая", "Автор"));  // C7
    select(a, 4, 0, 6, 2);
    // The replacement must be a plain function pointer, so its lambda cannot capture; a static
    // counter is reachable without capturing. It is set to zero by hand because a static keeps its
    // value if the test is repeated in one process.
    static int calls;
    calls = 0;
    auto failing = book::kernel();
    failing.set_comment = [](TavrinelBook* b, uint32_t s, uint32_t r, uint32_t c, const char* t,
                             const char* au) noexcept {
        // Calling the real function with a null book yields a genuine failure result without
        // building one here. Only call number 2 is diverted; the first, and any that come later,
        // reach the real book.
        if (++calls == 2) return tavrinel_book_set_comment(nullptr, 0, 0, 0, nullptr, nullptr);
        return tavrinel_book_set_comment(b, s, r, c, t, au);
    };
    book::kernel() = failing;
    const std::size_t steps = a.undo.size();
    EXPECT_FALSE(run(a, cmd::ClearNotes{}).empty());
    EXPECT_EQ(a.undo.size(), steps);
    EXPECT_TRUE(a.book.comment(0, 4, 0)) << "the note removed first is back";
    EXPECT_TRUE(a.book.comment(0, 6, 2));
}

// The sheet becomes protected between the first link's removal and the
// second's: the kernel refuses the second, and the command gives back the
// first link and the unprotected sheet, with the kernel's refusal as notice.
TEST(FormatCommands, LinksRefusedPartWayChangeNothing) {
    app_test::KernelGuard guard;
    App a = styling_app();
    ASSERT_TRUE(a.book.set_hyperlink(0, 6, 2, "https://example.org/", ""));  // C7
    // Makes sure that the fixture still supplies the first link. Without it C7 would hold the only
    // one, and the refusal on the second removal would never come.
    ASSERT_TRUE(a.book.hyperlink(0, 4, 1));                                  // B5, the fixture's
    select(a, 4, 0, 6, 2);
    static int calls;
    calls = 0;
    auto protecting = book::kernel();
    protecting.set_hyperlink = [](TavrinelBook* b, uint32_t s, uint32_t r, uint32_t c, const char* to, const char* at,
                                  const char* tip) noexcept {
        // Protecting the sheet just ahead of the second call lets that call go through unchanged
        // and be refused by the kernel itself, so the notice carries its real text.
        if (++calls == 2) (void)tavrinel_book_protect_sheet(b, s, 1, "", 0);
        return tavrinel_book_set_hyperlink(b, s, r, c, to, at, tip);
    };
    book::kernel() = protecting;
    const std::size_t steps = a.undo.size();
    const std::string notice = run(a, cmd::ClearLinks{});
    // Exactly two also means that no set_hyperlink call follows the refusal: the first link does
    // not come back by being set again through this table.
    EXPECT_EQ(calls, 2) << "the first removal went through before the refusal";
    EXPECT_EQ(a.undo.size(), steps);
    EXPECT_TRUE(a.book.hyperlink(0, 4, 1)) << "the link removed first is back";
    EXPECT_TRUE(a.book.hyperlink(0, 6, 2));
    EXPECT_FALSE(a.book.sheet_protected(0)) << "the protection made part-way is gone too";
    // The notice is the kernel's own refusal of a link on a protected sheet.
    book::kernel() = book::Kernel{};
    // Repeats the situation with the default table in place. The sheet has to be protected anew,
    // since the rollback removed the protection, and an empty target is the same removal the
    // command asked for. The two texts must be equal, so the kernel's words reach the user
    // unaltered.
    ASSERT_TRUE(a.book.protect_sheet(0, "", 0));
    const auto refused = a.book.set_hyperlink(0, 6, 2, "", "");
    ASSERT_FALSE(refused);
    EXPECT_EQ(notice, refused.error());
}

}  // namespace TAVRINEL_FILE_LOCAL

// The print ranges dialog: opened on the sheet's texts, edited as a user
// types, applied as one undoable step or refused with the kernel's text.
#include <gtest/gtest.h>

#include "app/dialog_clicks.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace pr = tavrinel_vizaza::print_ranges;

// Checks the print ranges on two levels. The PrintRanges tests call set_print_ranges on an App and
// read the outcome from the book, the app's setup record and the undo list; the PrintRangesFrame
// tests put the App in a Window through Opened and drive the dialog with keys, clicks and frames.
// Both mostly start from the sheet made here, with r1 to r60 in column A of sheet 0.
// set_print_ranges on the App returns an error text or nothing, so EXPECT_FALSE on it means the
// ranges were taken.
App sheet_with_rows() {
    App a = blank_app();
    for (std::uint32_t r = 0; r < 60; ++r) EXPECT_TRUE(a.book.set_input(0, r, 0, "r" + std::to_string(r + 1)));
    a.reset_view();
    return a;
}

TEST(PrintRangesDialog, OpensOnTheSheetsTexts) {
    App a = sheet_with_rows();
    a.open_print_ranges_dialog();
    ASSERT_TRUE(a.print_ranges);
    EXPECT_EQ(a.print_ranges->areas.text, "");
    EXPECT_EQ(a.print_ranges->titles.text, "");
    EXPECT_EQ(a.print_ranges->areas.caret, 0u);
    EXPECT_EQ(a.print_ranges->titles.caret, 0u);
    EXPECT_EQ(a.print_ranges->focus, 0u);
    EXPECT_FALSE(a.print_ranges->error);
    // This writes straight to the book, so the dialog is opened again to pick up the new texts.
    ASSERT_TRUE(a.book.set_print_ranges(0, "A1:A20,A30:A40", "$1:$2"));
    a.open_print_ranges_dialog();
    EXPECT_EQ(a.print_ranges->areas.text, a.book.print_ranges(0)->first);
    EXPECT_EQ(a.print_ranges->areas.caret, a.print_ranges->areas.text.size());
    // The titles come back with the sheet's name in front, not as they were entered.
    EXPECT_EQ(a.print_ranges->titles.text, "Лист1!$1:$2");
}

TEST(PrintRanges, TwoEmptyTextsRemoveBothInOneStep) {
    App a = sheet_with_rows();
    ASSERT_TRUE(a.book.set_print_ranges(0, "A1:A20", "$1:$1"));
    // The ranges above were written past the app, so its record is read again; otherwise the area
    // would not be there to disappear.
    a.reload_setup(0);
    a.open_print();
    // A page other than the first shows that new ranges send the preview back to page 0.
    a.print_view->page = 3;
    EXPECT_FALSE(a.set_print_ranges("", ""));
    EXPECT_EQ(*a.book.print_ranges(0), (std::pair<std::string, std::string>{"", ""}));
    EXPECT_FALSE(a.sheet_setup().print_area);
    EXPECT_EQ(a.print_view->page, 0u);
    // The direct write to the book left no step, so this one entry holds both removals and a
    // single undo restores areas and titles together.
    ASSERT_EQ(a.undo.size(), 1u);
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.book.print_ranges(0)->second, "Лист1!$1:$1");
    EXPECT_FALSE(a.book.print_ranges(0)->first.empty());
    EXPECT_TRUE(a.sheet_setup().print_area);
}

TEST(PrintRanges, TextsTheKernelCannotReadAreRefusedWithItsText) {
    struct Case {
        const char* areas;
        const char* titles;
    };
    // A1:B2 is a good area but neither whole rows nor whole columns, so it fails as titles; row
    // 1048577 is one past the sheet's last.
    for (const Case c : {Case{"A1:B2", "A1:B2"}, Case{"нет такой", ""}, Case{"A1:XFD1048577", ""}}) {
        App a = sheet_with_rows();
        ASSERT_TRUE(a.book.set_print_ranges(0, "A1:A5", ""));
        const auto error = a.set_print_ranges(c.areas, c.titles);
        ASSERT_TRUE(error) << c.areas << " | " << c.titles;
        EXPECT_FALSE(error->empty());
        EXPECT_EQ(a.book.print_ranges(0)->second, "");
        EXPECT_TRUE(a.undo.empty());
    }
}

TEST(PrintRanges, ReadByOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("openpyxl"), "python3-openpyxl");
    App a = sheet_with_rows();
    EXPECT_FALSE(a.set_print_ranges("A1:A20,A30:A40", "1:2"));
    const fs::path path = scratch(".xlsx");
    ASSERT_TRUE(a.book.save_xlsx(path.string()));
    const auto lines = vizaza_test::run_reference("bridge/saved_page_setup.py", read_all(path));
    fs::remove(path);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Лист1 area $A$1:$A$20,$A$30:$A$40"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Лист1 titles $1:$2"), lines.end());
}

struct Opened {
    Window w;
    explicit Opened(App a, float width = 1200) : w(std::move(a), width, 800) {
        w.app.open_print_ranges_dialog();
        w.frame();
    }
};

TEST(PrintRangesFrame, EmptyFieldsAppliedCloseWithTheNotice) {
    App a = sheet_with_rows();
    ASSERT_TRUE(a.book.set_print_ranges(0, "A1:A5", "$1:$1"));
    Opened o(std::move(a));
    ASSERT_TRUE(click_and_settle(o.w, "Очистить"));
    ASSERT_TRUE(o.w.app.print_ranges);
    EXPECT_EQ(o.w.app.print_ranges->areas.text, "");
    ASSERT_TRUE(click_and_settle(o.w, "Применить"));
    EXPECT_FALSE(o.w.app.print_ranges);
    EXPECT_EQ(*o.w.app.book.print_ranges(0), (std::pair<std::string, std::string>{"", ""}));
    ASSERT_TRUE(o.w.app.notice);
    EXPECT_EQ(o.w.app.notice->text, pr::SAVED_TEXT);
    EXPECT_FALSE(o.w.app.notice->error);
}

TEST(PrintRangesFrame, AnErrorStaysUntilTextIsTyped) {
    Opened o(sheet_with_rows());
    o.w.key(key::Tab);
    o.w.frame();
    o.w.type("A1:B2");
    o.w.key(key::Enter);
    o.w.frame();
    ASSERT_TRUE(o.w.app.print_ranges);
    ASSERT_TRUE(o.w.app.print_ranges->error);
    // Deleting a character changes the text but leaves the error standing.
    o.w.key(key::Backspace);
    o.w.frame();
    EXPECT_TRUE(o.w.app.print_ranges->error);
    EXPECT_EQ(o.w.app.print_ranges->titles.text, "A1:B");
    // The 2 restores the very text that was refused, A1:B2, and the error still goes: typing
    // clears it, not a new reading of the text.
    o.w.type("2");
    o.w.frame();
    EXPECT_FALSE(o.w.app.print_ranges->error);
    EXPECT_TRUE(o.w.app.undo.empty());
}

TEST(PrintRangesFrame, TabTwiceReturnsAndEscapeCloses) {
    Opened o(sheet_with_rows());
    o.w.key(key::Tab);
    o.w.frame();
    EXPECT_EQ(o.w.app.print_ranges->focus, 1u);
    o.w.key(key::Tab, shift);
    o.w.frame();
    EXPECT_EQ(o.w.app.print_ranges->focus, 0u);
    o.w.type("A1:A9");
    o.w.key(key::Escape);
    o.w.frame();
    EXPECT_FALSE(o.w.app.print_ranges);
    EXPECT_EQ(o.w.app.book.print_ranges(0)->first, "");
}

TEST(PrintRangesFrame, ANarrowWindowNarrowsTheCard) {
    struct Case {
        float window;
        float card;
    };
    // The card is the window less 24, at most 680: 704 gives 680 and 703 gives 679. The field is
    // 40 narrower than the card, so a window of 500 leaves it 436.
    for (const Case c : {Case{1200, 680}, Case{704, 680}, Case{703, 679}, Case{500, 476}}) {
        EXPECT_FLOAT_EQ(pr::card_width(c.window), c.card) << c.window;
        Opened o(sheet_with_rows(), c.window);
        const auto field = node_named(o.w, pr::AREAS_LABEL);
        ASSERT_TRUE(field) << c.window;
        EXPECT_FLOAT_EQ(field->rect.w, c.card - 40) << c.window;
    }
}

TEST(PrintRangesFrame, AClickOutsideTheCardDoesNothing) {
    Opened o(sheet_with_rows());
    // The cursor is checked as well, because a click let through to the grid could move it.
    o.w.click(5, 400);
    o.w.frame();
    EXPECT_TRUE(o.w.app.print_ranges);
    EXPECT_EQ(o.w.app.cursor, (app::Cell{0, 0}));
}

}  // namespace TAVRINEL_FILE_LOCAL

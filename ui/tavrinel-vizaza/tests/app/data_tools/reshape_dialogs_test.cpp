// The clean data dialog and the comparison report as a person clicks them.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/dialog_clicks.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace cmp = tavrinel_vizaza::compare;
namespace fs = std::filesystem;

// Sets a cell of sheet 0 by zero-based row and column. A failed ASSERT here leaves this helper
// only; the calling test goes on.
void put(App& a, std::uint32_t row, std::uint32_t col, std::string_view text) {
    const auto done = a.book.set_input(0, row, col, text);
    ASSERT_TRUE(done) << text << ": " << done.error();
}

// Three cells to tidy (spaces, a number stored as text, a tab) and one that
// stays; the used range is A1:C4.
App untidy_app() {
    App a = blank_app();
    put(a, 0, 0, "  a   b ");
    // The apostrophe stores the number as text, with a space between thousands and a decimal
    // comma; cleaning has to read both to make it a number.
    put(a, 1, 0, "'1 234,50");
    put(a, 2, 0, "x\ty");
    // Nothing to clean here, but as the lowest and rightmost cell it stretches the used range to
    // C4.
    put(a, 3, 2, "ровно");
    return a;
}

// The text as shown, unlike book.input, which also gives back a leading apostrophe.
std::string cell_text(const App& a, std::uint32_t row, std::uint32_t col) {
    return a.book.text(0, row, col);
}

TEST(CleanDataDialog, RangeLineOfTheStoredRange) {
    struct Case {
        const char* name;
        tavrinel_vizaza::app::Cell anchor, cursor;
        const char* line;
    };
    // Two corners at (0,0) and (1,1) are taken as they are, A1:B2. A single cell, here C3, stands
    // for the whole used range instead.
    const Case cases[] = {
        {"selected block", {0, 0}, {1, 1}, "Диапазон: A1:B2"},
        {"one cell: the used range from A1", {2, 2}, {2, 2}, "Диапазон: A1:C4"},
    };
    for (const Case& c : cases) {
        App a = untidy_app();
        a.anchor = c.anchor;
        a.cursor = c.cursor;
        // The selection must be in place before the dialog opens, since the range comes from it.
        // After the move into the window the test works through w.app.
        a.open_clean_data();
        Window w(std::move(a), 1200, 800);
        w.frame();
        EXPECT_TRUE(node_named(w, c.line)) << c.name;
        EXPECT_TRUE(node_named(w, "Очистить данные")) << c.name;
    }
}

TEST(CleanDataDialog, PreviewFollowsTheOptionsAndNothingToChangeCloses) {
    App a = untidy_app();
    a.open_clean_data();
    Window w(std::move(a), 1200, 800);
    w.frame();
    EXPECT_TRUE(node_named(w, "Будет изменено ячеек: 3"));
    // Each option off in turn: the count drops as its cells leave the list.
    const char* const after[] = {"Будет изменено ячеек: 2", "Будет изменено ячеек: 1", "Менять нечего",
                                 "Менять нечего"};
    // Options stay off once clicked, so the counts run 3, 2, 1 and then nothing. The array above
    // needs an entry for each label, as i indexes both.
    for (std::size_t i = 0; i < tavrinel_vizaza::app::CLEAN_DATA_LABELS.size(); ++i) {
        ASSERT_TRUE(click_and_settle(w, tavrinel_vizaza::app::CLEAN_DATA_LABELS[i])) << i;
        EXPECT_TRUE(node_named(w, after[i])) << i;
    }
    const auto& o = w.app.clean_data_dialog->options;
    // The fourth option, dates, has no matching cell on this sheet, which is why the last two
    // expected lines are the same. This check shows that its click was taken too.
    EXPECT_FALSE(o.spaces || o.nonprint || o.numbers || o.dates);
    // With nothing to change, Enter still closes the dialog. It ends with a plain notice, not an
    // error, and records no undo step.
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.clean_data_dialog);
    EXPECT_EQ(w.app.notice->text, "Менять нечего");
    EXPECT_FALSE(w.app.notice->error);
    EXPECT_TRUE(w.app.undo.empty());
}

// The count is kept between frames: an edit of the workbook counts again.
TEST(CleanDataDialog, PreviewFollowsAnEditBehindIt) {
    App a = untidy_app();
    a.open_clean_data();
    Window w(std::move(a), 1200, 800);
    w.frame();
    EXPECT_TRUE(node_named(w, "Будет изменено ячеек: 3"));
    // input_cell returns something that tests true on failure, hence ASSERT_FALSE. C4 held a tidy
    // word and now has spaces at both ends, so it joins the three cells already counted.
    ASSERT_FALSE(w.app.input_cell(3, 2, "  два  "));
    // The preview is brought up to date while a frame is drawn, so the new count can be looked up
    // only after this.
    w.frame();
    EXPECT_TRUE(node_named(w, "Будет изменено ячеек: 4"));
}

TEST(CleanDataDialog, CleanIsOneStepAndEscapeChangesNothing) {
    {
        App a = untidy_app();
        a.open_clean_data();
        Window w(std::move(a), 1200, 800);
        w.frame();
        // Escape drops the dialog without applying the preview: the spaces stay and there is
        // nothing to undo.
        w.key(key::Escape);
        w.frame();
        EXPECT_FALSE(w.app.clean_data_dialog);
        EXPECT_EQ(cell_text(w.app, 0, 0), "  a   b ");
        EXPECT_TRUE(w.app.undo.empty());
    }
    App a = untidy_app();
    a.open_clean_data();
    Window w(std::move(a), 1200, 800);
    w.frame();
    ASSERT_TRUE(click_and_settle(w, "Очистить"));
    EXPECT_FALSE(w.app.clean_data_dialog);
    EXPECT_EQ(w.app.notice->text, "Изменено ячеек: 3");
    // Three cells changed, yet they form one step, so the single undo_step below must bring all of
    // them back.
    EXPECT_EQ(w.app.undo.size(), 1u);
    EXPECT_EQ(cell_text(w.app, 0, 0), "a b");
    // The cell must now hold a real number; comparing the shown text could not tell it from text
    // that looks like one.
    EXPECT_TRUE(std::holds_alternative<double>(w.app.book.value(0, 1, 0)));
    EXPECT_EQ(cell_text(w.app, 2, 0), "xy");  // the tab goes before the spaces are joined
    EXPECT_EQ(cell_text(w.app, 3, 2), "ровно");
    ASSERT_TRUE(w.app.undo_step());
    EXPECT_EQ(cell_text(w.app, 0, 0), "  a   b ");
    // Undo restores the input as typed, apostrophe included, so the cell is text again.
    EXPECT_EQ(w.app.book.input(0, 1, 0), "'1 234,50");
}

TEST(CleanDataDialog, AFailedCleanKeepsTheDialogAndItsOptions) {
    App a = untidy_app();
    // Protecting the sheet makes the later write fail. The dialog itself still opens on a
    // protected sheet.
    ASSERT_TRUE(a.book.protect_sheet(0, "", 0));
    a.open_clean_data();
    Window w(std::move(a), 1200, 800);
    w.frame();
    // Turning dates off first makes the options differ from those the dialog opens with, so a
    // dialog rebuilt after the failure would be noticed.
    ASSERT_TRUE(click_and_settle(w, tavrinel_vizaza::app::CLEAN_DATA_LABELS[3]));
    w.key(key::Enter);
    w.frame();
    // ASSERT, because the next lines read through the dialog.
    ASSERT_TRUE(w.app.clean_data_dialog);
    EXPECT_FALSE(w.app.clean_data_dialog->options.dates);
    EXPECT_TRUE(w.app.clean_data_dialog->options.spaces);
    EXPECT_TRUE(w.app.notice->error);
    // The failed clean leaves the cell as it was.
    EXPECT_EQ(cell_text(w.app, 0, 0), "  a   b ");
}

// Kinds as the report words them: 0 value, 1 formula, 2 result, 3 added, 4 removed, 5 new sheet, 6
// missing sheet. Row and column are zero-based.
cmp::Diff diff(std::string sheet, std::uint32_t row, std::uint32_t col, std::uint8_t kind, std::string old_text = "1",
               std::string new_text = "2") {
    // The members of Diff come in another order than the parameters: sheet, both texts, then row,
    // column and kind.
    return {std::move(sheet), std::move(old_text), std::move(new_text), row, col, kind};
}

// Places a ready report in the app, so the dialog can be drawn without two files to compare.
App with_report(App a, cmp::CompareDialog report) {
    a.compare_report = std::move(report);
    return a;
}

TEST(CompareDialog, SummaryLine) {
    struct Case {
        const char* name;
        cmp::CompareDialog report;
        const char* line;
    };
    std::vector<cmp::Diff> limit(cmp::MAX_DIFFS, diff("Л", 0, 0, 0));
    // A full list of equal value differences. With the last field of the report true the total
    // reads "5000+", while the count by kind stays a plain 5000.
    const Case cases[] = {
        {"none", {"b.xlsx", {}, {}, 0, false}, "Отличий нет: книги совпадают"},
        {"each kind",
         {"b.xlsx",
          {diff("Л", 0, 0, 0), diff("Л", 0, 1, 1), diff("Л", 0, 2, 2), diff("Л", 0, 3, 3), diff("Л", 0, 4, 3),
           diff("Л", 0, 5, 4), diff("Н", 0, 0, 5)},
          {},
          0,
          false},
         "Отличий: 7 — значения 1, формулы 1, результаты 1, добавлено 2, удалено 1"},
        {"the limit",
         {"b.xlsx", limit, {}, 0, true},
         "Отличий: 5000+ — значения 5000, формулы 0, результаты 0, добавлено 0, удалено 0"},
        {"large sheets skipped",
         {"b.xlsx", {}, {"Большой", "Ещё"}, 0, false},
         "Отличий нет: книги совпадают; пропущены большие листы: Большой, Ещё"},
    };
    // In the "each kind" case the groups add up to 1 + 1 + 1 + 2 + 1 = 6 although the total is 7:
    // the new sheet counts in the total but has no group of its own.
    for (const Case& c : cases) {
        // The line is checked twice, as the function returns it and as the window draws it.
        EXPECT_EQ(cmp::summary(c.report), c.line) << c.name;
        Window w(with_report(blank_app(), c.report), 1200, 800);
        w.frame();
        EXPECT_TRUE(node_named(w, c.line)) << c.name;
        EXPECT_TRUE(node_named(w, "Сравнение книг: «b.xlsx» → текущая")) << c.name;
    }
}

TEST(CompareDialog, RowNames) {
    App a = blank_app();
    // Read before the app is moved into the window; the names expected below are built from it.
    const std::string s = a.book.sheet_name(0);
    struct Case {
        cmp::Diff diff;
        std::string name;
    };
    // Column 27 is AB, since Z is 25 and AA is 26, and row 2 is shown as 3. An empty side reads
    // "(пусто)", and the two sheet kinds name the sheet without any cell.
    const Case cases[] = {
        {diff(s, 0, 0, 0, "1", "2"), "Значение: " + s + "!A1 1 → 2"},
        {diff(s, 2, 27, 3, "", "x"), "Добавлено: " + s + "!AB3 (пусто) → x"},
        {diff(s, 9, 1, 4, "y", ""), "Удалено: " + s + "!B10 y → (пусто)"},
        {diff(s, 0, 0, 1, "1", "=1"), "Формула: " + s + "!A1 1 → =1"},
        {diff("Новый", 0, 0, 5, "", ""), "Новый лист: Новый"},
        {diff("Старый", 0, 0, 6, "", ""), "Нет листа: Старый"},
    };
    cmp::CompareDialog report{"b.xlsx", {}, {}, 0, false};
    // The six rows share one report, few enough to be on screen together without scrolling.
    for (const Case& c : cases) report.diffs.push_back(c.diff);
    Window w(with_report(std::move(a), report), 1200, 800);
    w.frame();
    for (const Case& c : cases) EXPECT_TRUE(node_named(w, c.name)) << c.name;
}

TEST(CompareDialog, WheelMovesOnlyALongerList) {
    // Nine rows fit the list exactly, so it must not move; twelve leave three to scroll.
    for (const std::uint32_t count : {9u, 12u}) {
        App a = blank_app();
        cmp::CompareDialog report{"b.xlsx", {}, {}, 0, false};
        for (std::uint32_t r = 0; r < count; ++r) report.diffs.push_back(diff(a.book.sheet_name(0), r, 0, 0));
        Window w(with_report(std::move(a), report), 1200, 800);
        w.frame();
        const auto first = node_named(w, "Значение: " + w.app.book.sheet_name(0) + "!A1 1 → 2");
        ASSERT_TRUE(first);
        // The pointer has to be over the list for the wheel to act on it.
        w.move(first->rect.x + 10, first->rect.y + 10);
        // Five steps are more than the three a list of twelve can move, so this also checks the
        // stop at the end: 12 - 9 = 3, and 9 - 9 = 0 for the short list.
        for (int i = 0; i < 5; ++i) {
            w.wheel(1);
            w.frame();
        }
        ASSERT_TRUE(w.app.compare_report);
        EXPECT_EQ(w.app.compare_report->scroll, count - 9) << count;
        w.wheel(-1);
        w.frame();
        // One step back gives 2 for twelve rows. The condition keeps count - 10 from wrapping
        // round for nine, since count is unsigned.
        EXPECT_EQ(w.app.compare_report->scroll, count > 9 ? count - 10 : 0) << count;
    }
}

TEST(CompareDialog, ClickGoesToTheCellUnlessItsSheetIsGone) {
    App a = blank_app();
    ASSERT_TRUE(a.book.add_sheet("Второй"));
    a.reset_view();
    cmp::CompareDialog report{
        "b.xlsx", {diff("Удалённый", 4, 4, 0), diff("Второй", 6, 2, 0), diff("Нет", 0, 0, 6, "", "")}, {}, 0, false};
    Window w(with_report(std::move(a), report), 1200, 800);
    w.frame();
    // The report may name a sheet the workbook does not have. Clicking such a row must leave the
    // report open and the view where it was.
    ASSERT_TRUE(click_and_settle(w, "Значение: Удалённый!E5 1 → 2"));
    EXPECT_TRUE(w.app.compare_report);
    ASSERT_TRUE(click_and_settle(w, "Нет листа: Нет"));
    EXPECT_TRUE(w.app.compare_report);
    // Checked after both clicks that lead nowhere, so the change to sheet 1 below can come only
    // from the third.
    EXPECT_EQ(w.app.active_sheet, 0u);
    ASSERT_TRUE(click_and_settle(w, "Значение: Второй!C7 1 → 2"));
    EXPECT_FALSE(w.app.compare_report);
    EXPECT_EQ(w.app.active_sheet, 1u);
    // Row 6, column 2 is C7; the selection becomes that one cell, and the report has closed.
    EXPECT_EQ(w.app.selection(), (grid::Range{6, 2, 6, 2}));
}

TEST(CompareDialog, SelectDifferencesOnTheActiveSheet) {
    {
        App a = blank_app();
        cmp::CompareDialog report{"b.xlsx", {diff("Другой", 1, 1, 0)}, {}, 0, false};
        Window w(with_report(std::move(a), report), 1200, 800);
        w.frame();
        // The only difference is on another sheet, so there is nothing to select: the report stays
        // open and the notice is an error.
        ASSERT_TRUE(click_and_settle(w, "Выделить отличия на листе"));
        EXPECT_TRUE(w.app.compare_report);
        EXPECT_EQ(w.app.notice->text, "На этом листе отличий нет!");
        EXPECT_TRUE(w.app.notice->error);
    }
    App a = blank_app();
    const std::string s = a.book.sheet_name(0);
    // Two of the three differences, B2 and A4, are on the active sheet. The third must not be
    // counted.
    cmp::CompareDialog report{
        "b.xlsx", {diff(s, 1, 1, 0), diff(s, 3, 0, 3, "", "z"), diff("Другой", 0, 0, 0)}, {}, 0, false};
    Window w(with_report(std::move(a), report), 1200, 800);
    w.frame();
    ASSERT_TRUE(click_and_settle(w, "Выделить отличия на листе"));
    EXPECT_FALSE(w.app.compare_report);
    EXPECT_EQ(w.app.notice->text, "Выделено отличий: 2");
    EXPECT_FALSE(w.app.notice->error);
    // The cells do not touch, so each becomes an area of its own.
    EXPECT_EQ(w.app.sel_areas().size(), 2u);
}

TEST(CompareDialog, EnterEscapeAndCloseEndIt) {
    for (const char* how : {"enter", "escape", "button"}) {
        Window w(with_report(blank_app(), {"b.xlsx", {}, {}, 0, false}), 1200, 800);
        w.frame();
        // Compared as string_view, because == on two const char* would compare addresses.
        if (std::string_view(how) == "button") {
            ASSERT_TRUE(click_and_settle(w, "Закрыть"));
        } else {
            w.key(std::string_view(how) == "enter" ? key::Enter : key::Escape);
            w.frame();
        }
        EXPECT_FALSE(w.app.compare_report) << how;
    }
}

TEST(CompareDialog, ThePickedFileIsComparedOnlyFromTheComparisonsPick) {
    App a = blank_app();
    put(a, 0, 0, "1");
    // The process id in the name keeps test runs going on at the same time from sharing one file.
    const fs::path file = fs::temp_directory_path() / ("vizaza-compare-pick-" + std::to_string(::getpid()) + ".xlsx");
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    // Changed after saving, so the file holds 1 and the book 2: exactly the one difference
    // expected at the end.
    put(a, 0, 0, "2");
    EXPECT_FALSE(a.compare_picked(file.string()));  // no dialog open for it
    a.open_compare_pick();
    ASSERT_TRUE(a.file_dialog);
    // The comparison's dialog goes away with no file picked. Its claim on the next picked file
    // must not pass to the Open dialog that follows.
    a.file_dialog.reset();
    a.open_dialog();  // a later Open dialog is not the comparison's
    EXPECT_FALSE(a.compare_picked(file.string()));
    EXPECT_FALSE(a.compare_report);
    // Asking again renews the claim, and the same path that was turned down twice is now compared.
    a.open_compare_pick();
    EXPECT_TRUE(a.compare_picked(file.string()));
    ASSERT_TRUE(a.compare_report);
    EXPECT_EQ(a.compare_report->diffs.size(), 1u);
    fs::remove(file);
}

}  // namespace TAVRINEL_FILE_LOCAL

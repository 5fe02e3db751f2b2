// Protection from the window's side: the strength rating, the password
// dialog's steps, the commands that lift a protection without a password,
// the ranges dialog's add and delete, the edit guard and the history.
#include <gtest/gtest.h>

#include "app/app_support.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace protect = tavrinel_vizaza::app::protect;
using protect::Task;

// One typed cell, so the history has something in it.
App with_history() {
    // Ends with the undo list empty and one step in redo. The first edit is undone, the second
    // drops that redo step and is undone in turn, so a caller that finds redo.size() still 1 knows
    // the history was kept, and one that finds it empty knows it was dropped.
    App a = blank_app();
    a.cell_editor = edit::Editor::typed({0, 5, 5}, "7");
    EXPECT_TRUE(a.commit_edit(0, 0));
    EXPECT_EQ(a.undo.size(), 1u);
    EXPECT_TRUE(a.undo_step());
    a.cell_editor = edit::Editor::typed({0, 5, 6}, "8");
    // A new edit after an undo must discard the redo step of the first one, hence one undo step
    // and no redo on the next line.
    EXPECT_TRUE(a.commit_edit(0, 0));
    EXPECT_TRUE(a.undo.size() == 1u && a.redo.empty());
    EXPECT_TRUE(a.undo_step());
    EXPECT_FALSE(a.redo.empty());
    return a;
}

// Names and weights are kept in containers beside the steps, so dropping the history has to empty
// them too. After with_history the undo side is already empty, which leaves the redo side to show
// that a command really dropped something.
void expect_no_history(const App& a) {
    EXPECT_TRUE(a.undo.empty());
    EXPECT_TRUE(a.redo.empty());
    EXPECT_TRUE(a.undo_names.empty());
    EXPECT_TRUE(a.redo_names.empty());
    EXPECT_TRUE(a.undo_weights.empty());
}

// The rows fit one reading: under 8 characters rates 1, and from 8 on each further kind of
// character adds one, as does reaching 12 characters, up to 3. So "abcd1234" has 8 characters of
// two kinds and rates 2, and "abcdefghij12" gains one more for its length. Length counts
// characters, not bytes: "пароль" is 6 characters in 12 bytes and still rates 1.
TEST(Protection, Strength) {
    struct Row {
        const char* password;
        std::uint8_t rating;
    } rows[] = {
        {"", 0},
        {"a", 1},
        {"1", 1},
        {" ", 1},
        {"abcdefg", 1},
        {"abcdefgh", 1},
        {"abcd1234", 2},
        {"abcd1234!", 3},
        {"abc!", 1},
        {"abc!defgh", 2},
        {"abcdefghijkl", 2},
        {"abcdefghij12", 3},
        {"пароль12", 2},
        {"парольпароль", 2},
        {"пароль", 1},
        {"пароль1", 1},
        {"пар оль", 1},
    };
    for (const Row& r : rows) EXPECT_EQ(protect::strength(r.password), r.rating) << r.password;
    EXPECT_EQ(protect::strength_label(0), "без пароля — снять защиту сможет любой");
    EXPECT_EQ(protect::strength_label(3), "надёжный");
}

// The step changes the texts of a protecting task, whose second step asks for the password again.
// The sheet's name appears only in the titles that have a place for it; the other tasks are given
// it as well and leave it out.
TEST(Protection, TitlesAndLabelsFollowTheTaskAndStep) {
    struct Row {
        Task kind;
        std::uint8_t step;
        const char* title;
        const char* label;
    } rows[] = {
        {Task::ProtectSheet, 1, "🔒 Защита листа «Лист1»", "Пароль для снятия защиты (необязательно)"},
        {Task::ProtectWorkbook, 1, "📘 Защита структуры книги", "Пароль для снятия защиты (необязательно)"},
        {Task::ProtectSheet, 2, "🔒 Подтверждение пароля", "Введите пароль ещё раз"},
        {Task::UnprotectSheet, 1, "🔓 Снять защиту листа «Лист1»", "Пароль"},
        {Task::UnprotectWorkbook, 1, "🔓 Снять защиту книги", "Пароль"},
        {Task::UnlockRange, 1, "🔒 Диапазон защищён паролем", "Пароль"},
    };
    for (const Row& r : rows) {
        protect::ProtectDialog d;
        d.kind = r.kind;
        d.step = r.step;
        EXPECT_EQ(protect::title(d, "Лист1"), r.title);
        EXPECT_EQ(protect::field_label(d), r.label);
    }
}

TEST(Protection, AnEmptyPasswordProtectsAtOnce) {
    App a = with_history();
    // A false result means success: the dialog is open right after it.
    EXPECT_FALSE(a.open_protect_sheet());
    ASSERT_TRUE(a.protect_dialog);
    EXPECT_EQ(a.protect_dialog->kind, Task::ProtectSheet);
    EXPECT_EQ(a.protect_dialog->permissions, protect::START_PERMISSIONS);
    EXPECT_EQ(a.protect_dialog->step, 1);
    // With no password there is nothing to repeat, so the first confirmation protects the sheet
    // and step 2 is skipped. Closed is only an answer to the caller: the dialog object stays in
    // the App until it is reset, as this test does itself further down.
    EXPECT_EQ(a.confirm_protect(*a.protect_dialog), protect::Outcome::Closed);
    const std::string name = a.book.sheet_name(0);
    EXPECT_EQ(a.notice->text, "🔒 Лист «" + name + "» защищён без пароля");
    EXPECT_EQ(a.protection_status(), "🔒 Лист «" + name + "» защищён");
    expect_no_history(a);
    // The command on a sheet protected without a password lifts it at once.
    a.protect_dialog.reset();
    // The notice is emptied first, so that its absence after the command proves the lifting shows
    // none.
    a.notice.reset();
    EXPECT_FALSE(a.open_protect_sheet());
    EXPECT_FALSE(a.protect_dialog);
    EXPECT_FALSE(a.notice);
    EXPECT_FALSE(a.book.sheet_protection(0)->on);
    EXPECT_FALSE(a.protection_status());
    expect_no_history(a);
}

TEST(Protection, TheWorkbookWithoutAPasswordIsUnprotectedAtOnce) {
    App a = with_history();
    // Protection goes on through the book, with no dialog, so the command below meets a workbook
    // that is already protected without a password.
    ASSERT_TRUE(a.book.protect_workbook(true, ""));
    EXPECT_FALSE(a.open_protect_workbook());
    EXPECT_FALSE(a.protect_dialog);
    EXPECT_FALSE(a.notice);
    EXPECT_FALSE(a.book.workbook_protection()->on);
    expect_no_history(a);
    // The same command now finds no protection and asks for a password instead: it works as a
    // switch on the current state.
    EXPECT_FALSE(a.open_protect_workbook());
    ASSERT_TRUE(a.protect_dialog);
    EXPECT_EQ(a.protect_dialog->kind, Task::ProtectWorkbook);
    // A workbook's dialog starts with no permission bits, unlike a sheet's, which starts with
    // START_PERMISSIONS.
    EXPECT_EQ(a.protect_dialog->permissions, 0u);
}

TEST(Protection, ConfirmationStepAndMismatch) {
    App a = with_history();
    ASSERT_FALSE(a.open_protect_sheet());
    // A reference into the optional in the App; it holds only while the dialog is neither reset
    // nor replaced, so nothing below may reopen it.
    auto& d = *a.protect_dialog;
    d.password.text = "секрет12";
    // A password that isn't empty only moves the dialog to step 2; the sheet is not protected
    // until the repeated password matches.
    EXPECT_EQ(a.confirm_protect(d), protect::Outcome::Stays);
    EXPECT_EQ(d.step, 2);
    // Same length and same characters in another order, so only a comparison of the whole text can
    // tell them apart.
    d.confirm.text = "секрет21";
    EXPECT_EQ(a.confirm_protect(d), protect::Outcome::Stays);
    EXPECT_EQ(d.error, std::string(protect::MISMATCH_TEXT));
    // A mismatch empties the repeated password alone. The first one and the step stay, so the user
    // can simply try again.
    EXPECT_TRUE(d.confirm.text.empty());
    EXPECT_EQ(d.password.text, "секрет12");
    EXPECT_EQ(d.step, 2);
    // Going back clears the error but keeps the first password, so the next confirmation moves on
    // to step 2 without retyping it.
    protect::back(d);
    EXPECT_EQ(d.step, 1);
    EXPECT_FALSE(d.error);
    EXPECT_EQ(d.password.text, "секрет12");
    // Neither the mismatch nor the way back may have protected anything.
    EXPECT_FALSE(a.book.sheet_protection(0)->on);
    EXPECT_EQ(a.confirm_protect(d), protect::Outcome::Stays);
    d.confirm.text = "секрет12";
    // Permissions are read when the protection is applied, not when step 1 is left: a change made
    // at step 2 still reaches the sheet, here as 0.
    d.permissions = 0;
    EXPECT_EQ(a.confirm_protect(d), protect::Outcome::Closed);
    const auto p = a.book.sheet_protection(0);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->on && p->has_password);
    EXPECT_EQ(p->permissions, 0u);
    EXPECT_EQ(a.notice->text, "🔒 Лист «" + a.book.sheet_name(0) + "» защищён паролем");
    EXPECT_EQ(*a.protection_status(), "🔒 Лист «" + a.book.sheet_name(0) + "» защищён паролем");
    // No password reaches the notice.
    EXPECT_EQ(a.notice->text.find("секрет"), std::string::npos);
    expect_no_history(a);
}

TEST(Protection, AWrongPasswordIsShownAndEmptied) {
    App a = blank_app();
    ASSERT_FALSE(a.protect_sheet("верный", 3));
    // This sheet has a password, so the command can't lift the protection at once and opens the
    // dialog that asks for it.
    ASSERT_FALSE(a.open_protect_sheet());
    auto& d = *a.protect_dialog;
    EXPECT_EQ(d.kind, Task::UnprotectSheet);
    // Three wrong answers in a row must each leave the dialog open with an error and an emptied
    // field, and must not keep the right password from working afterwards. The text is set anew in
    // each turn because the refusal emptied it.
    for (int i = 0; i < 3; ++i) {
        d.password.text = "неверный";
        EXPECT_EQ(answer_password(a), protect::Outcome::Stays);
        ASSERT_TRUE(d.error);
        EXPECT_TRUE(d.password.text.empty());
        EXPECT_TRUE(a.book.sheet_protection(0)->on);
    }
    // Six Cyrillic letters of two bytes each and the NUL make 13 bytes. The length has to be
    // given, since a string built from the bare literal would end at the NUL. The refusal names
    // the NUL, and the sheet stays protected for the right password below.
    EXPECT_EQ(a.unprotect_sheet(std::string("вер\0ный", 13)).value_or("").find("NUL") != std::string::npos, true);
    d.password.text = "верный";
    EXPECT_EQ(answer_password(a), protect::Outcome::Closed);
    EXPECT_FALSE(a.book.sheet_protection(0)->on);
    EXPECT_EQ(a.notice->text, "🔓 Защита листа «" + a.book.sheet_name(0) + "» снята");
}

TEST(Protection, RangesDialogAddsAndNumbers) {
    App a = with_history();
    // Rows and columns count from 0, so {1, 1} to {3, 2} is B2:C4.
    a.anchor = {1, 1};
    a.cursor = {3, 2};
    a.open_protect_ranges();
    ASSERT_TRUE(a.ranges_dialog);
    auto& d = *a.ranges_dialog;
    EXPECT_EQ(d.name.text, "Диапазон1");
    EXPECT_EQ(d.cells.text, "B2:C4");
    EXPECT_EQ(d.focus, 0u);
    d.password.text = "п";
    a.add_listed_range(d);
    // The error is dereferenced only when the check fails, and then it holds a text.
    EXPECT_FALSE(d.error) << *d.error;
    EXPECT_EQ(a.notice->text, "Диапазон «Диапазон1» добавлен");
    // After an addition the dialog is ready for the next one: a new number in the name, the
    // selection's cells again and an empty password.
    EXPECT_EQ(d.name.text, "Диапазон2");
    EXPECT_EQ(d.cells.text, "B2:C4");
    EXPECT_TRUE(d.password.text.empty());
    // A name differing only in case is refused; the fields stay.
    d.name.text = "диапазон1";
    // The refused addition must leave the text as typed, so that the user can correct it.
    a.add_listed_range(d);
    EXPECT_EQ(d.error, std::string("Диапазон с таким именем уже есть"));
    EXPECT_EQ(d.name.text, "диапазон1");
    // Adding records no step and keeps the history.
    EXPECT_EQ(a.redo.size(), 1u);
    // Six more ranges join "Диапазон1", making 7. Each takes the proposed B2:C4, so overlapping
    // ranges are accepted, and the first of them has to clear the error left by the refusal above.
    for (int i = 2; i <= 7; ++i) {
        d.name.text = "R" + std::to_string(i);
        a.add_listed_range(d);
        ASSERT_FALSE(d.error) << *d.error;
    }
    EXPECT_EQ(a.book.protected_ranges(0).size(), 7u);
    // Rows are deleted by index and the later ones move up: with index 0 gone, "R2" is first.
    a.remove_listed_range(d, 0);
    EXPECT_EQ(a.book.protected_ranges(0).size(), 6u);
    EXPECT_EQ(a.book.protected_ranges(0).front().name, "R2");
    // An index past the end gives an error and deletes nothing.
    a.remove_listed_range(d, 99);
    EXPECT_TRUE(d.error);
    // Deleting leaves the redo step in place as well, unlike putting a protection on or lifting
    // it, which drops the history.
    EXPECT_EQ(a.redo.size(), 1u);
}

TEST(Protection, AMergedCellProposesItsWholeArea) {
    App a = blank_app();
    ASSERT_TRUE(book::merge(a.book, 0, 1, 1, 2, 3));
    // The merge was made on the book itself, so the sheet's layout is loaded again before the
    // dialog asks for the selection's area.
    a.load_layout(0);
    // One selected cell, the corner of the merge over rows 1 to 2 and columns 1 to 3, has to give
    // B2:D3 and not B2.
    a.anchor = a.cursor = {1, 1};
    a.open_protect_ranges();
    EXPECT_EQ(a.ranges_dialog->cells.text, "B2:D3");
}

TEST(Protection, TheGuardStopsTypingIntoLockedCells) {
    struct Row {
        bool formula;
        bool in_range;
    } rows[] = {{false, false}, {true, false}, {false, true}};
    for (const Row& r : rows) {
        App a = blank_app();
        ASSERT_TRUE(a.book.set_input(0, 2, 2, r.formula ? "=1+1" : "5"));
        // Row 2, column 2 is C3, the cell typed into below. The range goes in before the sheet is
        // protected, because the ranges dialog refuses changes afterwards.
        if (r.in_range) ASSERT_TRUE(a.book.add_protected_range(0, "Д", "C3", "пароль"));
        ASSERT_FALSE(a.protect_sheet("", 3));
        a.cell_editor = edit::Editor::typed({0, 2, 2}, "9");
        // The guard drops the open editor, so the typed "9" never reaches the book. The argument
        // is the current time, from which the card's end is reckoned.
        a.protect_guard_editor(1000);
        EXPECT_FALSE(a.cell_editor);
        EXPECT_EQ(a.book.input(0, 2, 2), r.formula ? "=1+1" : "5");
        // A cell in a range with a password gets a question instead of the card: the dialog
        // remembers the cell's row, and the right answer opens the range.
        if (r.in_range) {
            EXPECT_FALSE(a.protect_notice);
            ASSERT_TRUE(a.protect_dialog);
            EXPECT_EQ(a.protect_dialog->kind, Task::UnlockRange);
            EXPECT_EQ(protect::title(*a.protect_dialog, ""), "🔒 Диапазон защищён паролем");
            EXPECT_EQ(a.protect_dialog->row, 2u);
            a.protect_dialog->password.text = "пароль";
            EXPECT_EQ(answer_password(a), protect::Outcome::Closed);
            EXPECT_EQ(a.notice->text, protect::UNLOCKED_TEXT);
            // The same typing is let through now, although the sheet itself is still protected.
            a.cell_editor = edit::Editor::typed({0, 2, 2}, "9");
            a.protect_guard_editor(1000);
            EXPECT_TRUE(a.cell_editor);
            continue;
        }
        ASSERT_TRUE(a.protect_notice);
        EXPECT_EQ(a.protect_notice->until, 1000 + protect::CARD_MS);
        EXPECT_EQ(a.protect_notice->formula, r.formula);
        // The card is due up to but not including its end: shown at 1000, it stands at 8999 and is
        // gone at 9000.
        EXPECT_TRUE(a.protect_card_due(8999));
        EXPECT_FALSE(a.protect_card_due(9000));
        // Unprotecting dismisses the card at once.
        a.protect_guard_editor(1000);
        a.cell_editor = edit::Editor::typed({0, 2, 2}, "9");
        a.protect_guard_editor(2000);
        ASSERT_TRUE(a.protect_notice);
        // The protection has no password, so this call lifts it at once, and the card that spoke
        // of it must go too.
        EXPECT_FALSE(a.open_protect_sheet());
        EXPECT_FALSE(a.protect_notice);
    }
    // An editor on an unlocked cell, or on another sheet, is left alone.
    App a = blank_app();
    // Cells are locked unless told otherwise, as C3 was above; this unlocks A1 alone.
    ASSERT_TRUE(a.book.set_cell_protection(0, 0, 0, 0, 0, false, false));
    ASSERT_FALSE(a.protect_sheet("", 3));
    a.cell_editor = edit::Editor::typed({0, 0, 0}, "9");
    a.protect_guard_editor(1);
    EXPECT_TRUE(a.cell_editor);
    // The guard goes by the sheet the editor belongs to: this one names sheet 1, while only sheet
    // 0 is protected.
    a.cell_editor = edit::Editor::typed({1, 4, 4}, "9");
    a.protect_guard_editor(1);
    EXPECT_TRUE(a.cell_editor);
}

TEST(Protection, HostilePasswordsAreRefusedInBoundedTime) {
    App a = blank_app();
    ASSERT_FALSE(a.protect_sheet("x", 3));
    // 1 << 20 is 1,048,576 characters; a password of that length has to come back as a refusal.
    const std::string huge(1 << 20, 'p');
    EXPECT_TRUE(a.unprotect_sheet(huge));
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(a.unprotect_sheet("wrong" + std::to_string(i)));
    EXPECT_TRUE(a.book.sheet_protection(0)->on);
    // The right password still works after 21 refusals, so failed tries do not lock the sheet for
    // good.
    EXPECT_FALSE(a.unprotect_sheet("x"));
}

}  // namespace TAVRINEL_FILE_LOCAL

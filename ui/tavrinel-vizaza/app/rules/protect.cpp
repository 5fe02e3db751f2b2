// Sheet, workbook and range protection: the password dialog's record and
// its confirming steps, the ranges dialog's add and delete, the guard
// that stops typing into locked cells, and the history emptied whenever a
// protection changes.
#include <pthread.h>

#include <algorithm>
#include <system_error>

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/rules/rule_frames.h"
#include "tavrinel-vizaza/app/rules/rules.h"

namespace tavrinel_vizaza::app {

namespace protect {

// Rates from 0 to 3, with 0 for the empty password alone. "abc" rates 1. "abcd1234" rates 2, one
// point for eight characters and one for mixing letters and digits. "abcd1234!" rates 3 through
// its symbol.
std::uint8_t strength(std::string_view password) {
    namespace props = tavrinel_unicode::props;
    if (password.empty()) return 0;
    std::size_t n = 0;
    bool digit = false, alphabetic = false, other = false;
    for (std::size_t pos = 0; pos < password.size();) {
        // next_utf8 moves pos past a whole character, so n counts characters and not bytes: eight
        // Cyrillic letters count as 8.
        const char32_t c = tavrinel_unicode::utf::next_utf8(password, pos);
        ++n;
        if (c >= U'0' && c <= U'9') digit = true;
        const bool alpha = props::is_alphabetic(c);
        if (alpha) alphabetic = true;
        // White space counts towards the length but not as a symbol.
        if (!alpha && !props::is_numeric(c) && !props::is_white_space(c)) other = true;
    }
    std::uint8_t s = n >= 8 ? 1 : 0;
    if (digit && alphabetic) ++s;
    // Length from twelve up and a symbol share a single point, so having both adds no more than
    // one.
    if (n >= 12 || other) return static_cast<std::uint8_t>(s + 1);
    // A short password of one kind has no points here but still rates 1, as 0 is kept for no
    // password.
    return std::max<std::uint8_t>(s, 1);
}

std::string_view strength_label(std::uint8_t rating) {
    switch (rating) {
        case 0:
            return "без пароля — снять защиту сможет любой";
        case 1:
            return "слабый";
        case 2:
            return "средний";
        default:
            return "надёжный";
    }
}

// The caret and the anchor are offsets into the text, so they go back to 0 together with it.
void wipe(tavrinel_ui::textfield::LineEdit& editor) {
    wipe_text(editor.text);
    editor.caret = editor.anchor = 0;
}

// However the dialog is closed, destroying its record wipes both fields, so closing code needs no
// wipe of its own.
ProtectDialog::~ProtectDialog() {
    wipe(password);
    wipe(confirm);
}

RangesDialog::~RangesDialog() {
    wipe(password);
}

// The second step has a title of its own, whichever protecting task it belongs to. The sheet name
// is used only by the two sheet tasks.
std::string title(const ProtectDialog& d, std::string_view sheet) {
    if (protecting(d.kind) && d.step == 2) return "🔒 Подтверждение пароля";
    switch (d.kind) {
        case Task::ProtectSheet:
            return "🔒 Защита листа «" + std::string(sheet) + "»";
        case Task::ProtectWorkbook:
            return "📘 Защита структуры книги";
        case Task::UnprotectSheet:
            return "🔓 Снять защиту листа «" + std::string(sheet) + "»";
        case Task::UnlockRange:
            return "🔒 Диапазон защищён паролем";
        case Task::UnprotectWorkbook:
            return "🔓 Снять защиту книги";
    }
    return {};
}

// Only protecting tasks reach step 2, so testing the step first is enough.
std::string_view field_label(const ProtectDialog& d) {
    if (d.step == 2) return "Введите пароль ещё раз";
    if (protecting(d.kind)) return "Пароль для снятия защиты (необязательно)";
    return "Пароль";
}

}  // namespace protect

using protect::ProtectDialog;
using protect::Task;

namespace {

// Room the password fields start with: typing a password of ordinary
// length never moves it, so no copy of its start is left in freed memory.
constexpr std::size_t PASSWORD_ROOM = 256;

// The room is reserved before any typing, while the fields are empty. Only protecting a sheet
// starts with permissions; the other tasks have none.
ProtectDialog opened_as(Task kind) {
    ProtectDialog d;
    d.password.text.reserve(PASSWORD_ROOM);
    d.confirm.text.reserve(PASSWORD_ROOM);
    d.kind = kind;
    d.permissions = kind == Task::ProtectSheet ? protect::START_PERMISSIONS : 0;
    return d;
}

}  // namespace

// Takes the result of a book call that has already run. On an error nothing here changes and the
// history stays. On success the history is emptied, the book counts as unsaved, and edit_revision
// moves on only for a sheet's own protection. An empty return means success.
std::optional<std::string> App::protection_changed(book::Result<> done, bool sheet) {
    if (!done) return done.error();
    clear_history();
    dirty = true;
    if (sheet) ++edit_revision;
    return {};
}

// One command for both directions. An unprotected sheet opens the protecting dialog, a sheet with
// a password opens the one that asks for it, and a sheet protected without a password is
// unprotected at once with no dialog.
std::optional<std::string> App::open_protect_sheet() {
    commit_edit(0, 0);
    protect_notice.reset();
    const auto p = book.sheet_protection(active_sheet);
    if (p && p->on && !p->has_password) return protection_changed(book.unprotect_sheet(active_sheet, ""), true);
    protect_dialog = opened_as(p && p->on ? Task::UnprotectSheet : Task::ProtectSheet);
    return {};
}

// The same three cases as open_protect_sheet, for the workbook. The book removes this protection
// through protect_workbook with false.
std::optional<std::string> App::open_protect_workbook() {
    commit_edit(0, 0);
    const auto p = book.workbook_protection();
    if (p && p->on && !p->has_password) return protection_changed(book.protect_workbook(false, ""), false);
    protect_dialog = opened_as(p && p->on ? Task::UnprotectWorkbook : Task::ProtectWorkbook);
    return {};
}

void App::open_protect_ranges() {
    commit_edit(0, 0);
    protect::RangesDialog d;
    d.password.text.reserve(PASSWORD_ROOM);
    // Suggests a name from the number of ranges: with two on the sheet, the stem is followed by 3.
    d.name.set_text(std::string(protect::RANGE_NAME_STEM) +
                    std::to_string(book.protected_ranges(active_sheet).size() + 1));
    const grid::Range r = widened_selection();
    d.cells.set_text(grid::Range{r.first_row, r.first_col, r.last_row, r.last_col}.a1());
    ranges_dialog = std::move(d);
}

std::optional<std::string> App::protect_sheet(std::string_view password, std::uint32_t permissions) {
    return protection_changed(book.protect_sheet(active_sheet, password, permissions), true);
}

// The card about a locked cell is dropped only on success; after a wrong password it still
// applies.
std::optional<std::string> App::unprotect_sheet(std::string_view password) {
    auto failed = protection_changed(book.unprotect_sheet(active_sheet, password), true);
    if (!failed) protect_notice.reset();
    return failed;
}

std::optional<std::string> App::protect_workbook(std::string_view password) {
    return protection_changed(book.protect_workbook(true, password), false);
}

std::optional<std::string> App::unprotect_workbook(std::string_view password) {
    return protection_changed(book.protect_workbook(false, password), false);
}

// Gives nothing while no book is open or the active index is past the last sheet, so it can be
// asked at such moments too.
std::optional<std::string> App::protection_status() const {
    if (!book.handle() || active_sheet >= book.sheet_count()) return std::nullopt;
    const auto p = book.sheet_protection(active_sheet);
    if (!p || !p->on) return std::nullopt;
    return "🔒 Лист «" + book.sheet_name(active_sheet) + "» защищён" + (p->has_password ? " паролем" : "");
}

// Protecting with a password takes two confirmations: the first moves to step 2, the second
// compares and stores. An empty password skips step 2 and protects at once. The unprotecting tasks
// only start a check here and stay open until poll_password_check closes them.
protect::Outcome App::confirm_protect(ProtectDialog& d) {
    if (protect::protecting(d.kind) && d.step == 1 && !d.password.text.empty()) {
        d.step = 2;
        d.error.reset();
        return protect::Outcome::Stays;
    }
    // Only the repeated password is wiped, so the user types that one again and the first is kept.
    if (protect::protecting(d.kind) && d.step == 2 && d.confirm.text != d.password.text) {
        d.error = std::string(protect::MISMATCH_TEXT);
        protect::wipe(d.confirm);
        return protect::Outcome::Stays;
    }
    if (!protect::protecting(d.kind)) {
        start_password_check(d);
        return protect::Outcome::Stays;
    }
    const std::string name = book.sheet_name(active_sheet);
    // A reference, so no further copy of the password is made. It is wiped on failure only after
    // its last use.
    const std::string& password = d.password.text;
    std::optional<std::string> failed;
    std::string done;
    if (d.kind == Task::ProtectSheet) {
        failed = protect_sheet(password, d.permissions);
        done = "🔒 Лист «" + name + "» защищён" + (password.empty() ? " без пароля" : " паролем");
    } else {
        failed = protect_workbook(password);
        done = "📘 Структура книги защищена";
    }
    if (failed) {
        d.error = std::move(*failed);
        protect::wipe(d.password);
        return protect::Outcome::Stays;
    }
    say(std::move(done), false);
    return protect::Outcome::Closed;
}

// Prepares the attempt on the calling thread, runs it on a worker, and leaves the result for
// poll_password_check to apply. The dialog stays open and the frame is not held up meanwhile.
void App::start_password_check(ProtectDialog& d) {
    // A second try while one runs is refused.
    if (password_check) {
        d.error = std::string(protect::CHECK_BUSY_TEXT);
        return;
    }
    const book::Guarded what = d.kind == Task::UnprotectSheet      ? book::Guarded::Sheet
                               : d.kind == Task::UnprotectWorkbook ? book::Guarded::Workbook
                                                                   : book::Guarded::Range;
    auto attempt = book.try_password(what, active_sheet, d.row, d.col, d.password.text);
    if (!attempt) {
        d.error = std::move(attempt.error());
        protect::wipe(d.password);
        return;
    }
    protect::PasswordCheck check;
    check.kind = d.kind;
    // Remembered so that an answer arriving after another book was opened is dropped.
    check.book_id = book.id();
    check.done = d.kind == Task::UnprotectSheet ? "🔓 Защита листа «" + book.sheet_name(active_sheet) + "» снята"
                 : d.kind == Task::UnprotectWorkbook ? std::string("Защита книги снята")
                                                     : std::string(protect::UNLOCKED_TEXT);
    // Filled before the thread starts, so the worker finds the attempt in place and needs no lock.
    check.shared->attempt.emplace(std::move(*attempt));
    try {
        // The lambda holds its own copies of shared and wake, so moving check into the app below
        // does not disturb the running thread.
        check.thread = std::jthread([shared = check.shared, wake = wake] {
            pthread_setname_np(pthread_self(), "vizaza-password");
            (void)shared->attempt->run();
            // Set after run has finished, with release order, so a reader that acquires the flag
            // also sees the result. wake comes after it, so the frame it causes finds the check
            // finished.
            shared->finished.store(true, std::memory_order_release);
            if (wake) wake();
        });
    } catch (const std::system_error& e) {
        // password_check has not been set yet, so after a failed start the user can try again.
        d.error = std::string(THREAD_FAILED_TEXT) + e.code().message();
        return;
    }
    // From here on a second attempt is refused as busy, until poll_password_check takes the record
    // out.
    password_check = std::move(check);
    d.error.reset();
}

// True means that a check has ended, even if its result was dropped or the password was wrong.
// False means there was none or it is still running.
bool App::poll_password_check() {
    if (!password_check || password_check->running()) return false;
    // Taken out before anything else, so each result is handled once and a new check may start
    // whatever the outcome.
    protect::PasswordCheck check = std::move(*password_check);
    password_check.reset();
    // The worker has already set its flag, so this waits at most for its wake call to return.
    if (check.thread.joinable()) check.thread.join();
    // The dialog was closed, or another book opened, meanwhile: nothing to apply.
    const bool waiting = protect_dialog && protect_dialog->kind == check.kind && book.id() == check.book_id;
    if (!waiting) return true;
    // The book changes only here, on the polling thread. A refusal keeps the dialog open with its
    // error shown and the password wiped.
    auto applied = book.apply_password(*check.shared->attempt);
    if (!applied) {
        protect_dialog->error = std::move(applied.error());
        protect::wipe(protect_dialog->password);
        return true;
    }
    // Unlocking a range lasts for the session and changes nothing saved.
    if (check.kind != Task::UnlockRange) {
        (void)protection_changed({}, check.kind == Task::UnprotectSheet);
        if (check.kind == Task::UnprotectSheet) protect_notice.reset();
    }
    protect_dialog.reset();
    say(std::move(check.done), false);
    return true;
}

// The first password stays, so the user can correct it; step 2 then starts with an empty field.
void protect::back(ProtectDialog& d) {
    d.step = 1;
    wipe(d.confirm);
    d.error.reset();
}

// On an error the fields stay as typed, ready to be corrected. On success the name and the
// password are cleared for the next range, and the cells are left as they were.
void App::add_listed_range(protect::RangesDialog& d) {
    if (auto added = book.add_protected_range(active_sheet, d.name.text, d.cells.text, d.password.text); !added) {
        d.error = added.error();
        return;
    }
    dirty = true;
    say("Диапазон «" + std::string(tavrinel_unicode::props::trim_white_space(d.name.text)) + "» добавлен", false);
    protect::wipe(d.name);
    // Counted after the adding, so the suggested number already allows for the new range.
    d.name.set_text(std::string(protect::RANGE_NAME_STEM) +
                    std::to_string(book.protected_ranges(active_sheet).size() + 1));
    protect::wipe(d.password);
    d.error.reset();
}

// index is a position among the ranges of the active sheet, and the book is left to refuse a bad
// one.
void App::remove_listed_range(protect::RangesDialog& d, std::uint32_t index) {
    if (auto removed = book.remove_protected_range(active_sheet, index); !removed) {
        d.error = removed.error();
        return;
    }
    dirty = true;
}

// Runs at the start of every locked card frame. State 0 leaves the editor open. Otherwise the
// editor is closed and its text is not stored: state 1 brings up the card, and other states open
// the password dialog for the range.
void App::protect_guard_editor(std::uint64_t now_ms) {
    if (!cell_editor || cell_editor->cell.sheet != active_sheet) return;
    // Copied before the editor is reset, since both branches below still need the cell.
    const std::uint32_t row = cell_editor->cell.row, col = cell_editor->cell.col;
    const std::int32_t state = book.cell_edit_state(active_sheet, row, col);
    if (state == 0) return;
    cell_editor.reset();
    paren_pair.reset();
    if (state == 1) {
        // Records whether the cell holds a formula, which chooses between the card's two texts.
        protect_notice = protect::ProtectNotice{now_ms + protect::CARD_MS, row, col,
                                                book.input(active_sheet, row, col).starts_with('=')};
        return;
    }
    ProtectDialog d = opened_as(Task::UnlockRange);
    // The cell goes with the dialog, because start_password_check passes it on to find the range
    // being unlocked.
    d.row = row;
    d.col = col;
    protect_dialog = std::move(d);
}

// Also clears the notice once its time has come or the protection is off. A notice until 5000 is
// still due at 4999 and gone at 5000.
bool App::protect_card_due(std::uint64_t now_ms) {
    if (!protect_notice) return false;
    const auto p = book.sheet_protection(active_sheet);
    if (now_ms >= protect_notice->until || !p || !p->on) protect_notice.reset();
    return protect_notice.has_value();
}

}  // namespace tavrinel_vizaza::app

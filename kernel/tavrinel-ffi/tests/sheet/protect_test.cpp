// Sheet, workbook-structure and range protection through the C interface.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "book_support.h"
#include "tavrinel-calc-xlsx/sheet/protect.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_protect.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
namespace guard = tavrinel_ffi::sheet_protect;

// Clears both the locked and the hidden flag of one cell. Call it before the sheet is protected,
// because a protected sheet refuses to change cell protection. A failed ASSERT here leaves this
// helper only, and the calling test goes on.
void unlock_style(TavrinelBook* b, uint32_t row, uint32_t col) {
    ASSERT_EQ(tavrinel_book_set_cell_protection(b, 0, row, col, row, col, 0, 0), 0) << last();
}

TEST(BookProtection, GuardedOperationsOnAProtectedSheet) {
    // One row per guarded operation this interface has: with the allowed bit
    // it passes the guard, without it the sheet refuses.
    struct Case {
        const char* what;
        uint32_t bit;  // 0: no bit lets it through
        std::function<int(TavrinelBook*)> call;
    };
    const Case cases[] = {
        {"cell protection", 0,
         [](TavrinelBook* b) { return tavrinel_book_set_cell_protection(b, 0, 0, 0, 0, 0, 0, 0); }},
        {"add range", 0, [](TavrinelBook* b) { return tavrinel_book_add_protected_range(b, 0, "r", "A1", nullptr); }},
        {"remove range", 0, [](TavrinelBook* b) { return tavrinel_book_remove_protected_range(b, 0, 0); }},
    };
    for (const auto& c : cases) {
        Book b;
        // Every one of the 15 permission bits is granted, and the calls must still be refused. The
        // book has no ranges, so removing range 0 also shows that the guard answers before the
        // index is looked at.
        ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0x7FFF), 0);
        EXPECT_EQ(c.call(b), -3) << c.what;
        EXPECT_EQ(last(), guard::SHEET_TEXT) << c.what;
    }
    // The bit rules of kind 1, row by row.
    const uint32_t bits[] = {0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x800, 0x2000};
    // Each bit is tested from both sides: granted alone it is enough, and with the other bits
    // granted but this one missing the action is refused. For 0x4 the second mask is 0x7FFB. A
    // rule tied to the wrong bit fails one of the two.
    for (uint32_t bit : bits) {
        Book with, without;
        ASSERT_EQ(tavrinel_book_protect_sheet(with, 0, 1, nullptr, bit), 0);
        ASSERT_EQ(tavrinel_book_protect_sheet(without, 0, 1, nullptr, 0x7FFF & ~bit), 0);
        EXPECT_EQ(guard::guard(*with.b, 0, guard::Action::allowed(bit)), 0) << bit;
        EXPECT_EQ(guard::guard(*without.b, 0, guard::Action::allowed(bit)), -3) << bit;
        EXPECT_EQ(last(), guard::SHEET_TEXT);
    }
}

TEST(BookProtection, TypingIntoLockedAndUnlockedCells) {
    Book b;
    // The cell is unlocked while the sheet is still open; cells are locked by default, which is
    // why A1 needs no preparation.
    unlock_style(b, 0, 1);
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 3), 0);
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 0, 1, "ok"), 0);
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "no"), -3);
    EXPECT_EQ(last(), guard::LOCKED_CELL_TEXT);
    // The edit state tells in advance what typing would meet: 1 for a locked cell, 0 for one that
    // can be edited, and 2, in the tests below, for a range waiting for its password.
    EXPECT_EQ(tavrinel_book_cell_edit_state(b, 0, 0, 0), 1);
    EXPECT_EQ(tavrinel_book_cell_edit_state(b, 0, 0, 1), 0);
    // The guard runs before the sheet test: a sheet out of range passes it.
    EXPECT_EQ(tavrinel_book_set_input(b, 7, 0, 0, "x"), -3);
    EXPECT_EQ(last(), "нет листа 7 из 1 / sheet out of range");
}

TEST(BookProtection, PasswordRangesUnlockOneAtATime) {
    Book b;
    // The first two ranges overlap in B2, which is row 1, column 1, and the third has no password.
    // The ranges are added before the sheet is protected, since adding one afterwards is refused.
    ASSERT_EQ(tavrinel_book_add_protected_range(b, 0, "First", "A1:B2", "one"), 0) << last();
    ASSERT_EQ(tavrinel_book_add_protected_range(b, 0, "Second", "B2:C3", "two"), 0) << last();
    ASSERT_EQ(tavrinel_book_add_protected_range(b, 0, "Open", "E5", nullptr), 0) << last();
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, "sheet", 3), 0);
    // The code -6 asks for a password, unlike the plain refusal -3. Where two ranges cover the
    // cell, the message names the first of them.
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 1, 1, "x"), -6);
    EXPECT_EQ(last(), "Ячейка в диапазоне «First», защищённом паролем: введите пароль диапазона.");
    EXPECT_EQ(tavrinel_book_cell_edit_state(b, 0, 1, 1), 2);
    // E5 lies in the range without a password, so typing there needs no unlocking.
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 4, 4, "open"), 0);
    // The password of the second range does not open B2 while the first is still locked: the
    // unlock is matched against the range the message names. After the right password, one
    // unlocked range is enough to edit the cell, though the second also covers it.
    EXPECT_EQ(tavrinel_book_unlock_protected_range(b, 0, 1, 1, "two"), -6);
    EXPECT_EQ(last(), guard::WRONG_PASSWORD_TEXT);
    EXPECT_EQ(tavrinel_book_unlock_protected_range(b, 0, 1, 1, "one"), 0);
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 1, 1, "x"), 0);
    // B2 lies in both: only the first was unlocked, and C3 is the second's alone.
    uint8_t unlocked = 9;
    uint64_t length = 0;
    // The name does not fit into a buffer of capacity 0, so the call returns -3, yet it still
    // fills in the unlocked flag. The 9 set before shows that the flag was really written.
    ASSERT_EQ(tavrinel_book_protected_range(b, 0, 1, 0, nullptr, 0, &length, nullptr, &unlocked), -3);
    EXPECT_EQ(unlocked, 0);
    EXPECT_EQ(tavrinel_book_set_input(b, 0, 2, 2, "x"), -6);
    EXPECT_EQ(tavrinel_book_unlock_protected_range(b, 0, 9, 9, "one"), -3);
    EXPECT_EQ(last(), guard::NOT_IN_RANGE_TEXT);
}

TEST(BookProtection, LargeRectanglesCountUnlockedStylesOnly) {
    Book b;
    // The range has no password and covers 20 columns by 10,000 rows, so every cell of it may be
    // edited although its style is locked.
    ASSERT_EQ(tavrinel_book_add_protected_range(b, 0, "All", "A1:T10000", nullptr), 0);
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 3), 0);
    const guard::Rect big{0, 0, 9999, 19};  // 200,000 cells
    // For a rectangle this large the ranges are not taken into account, so it is refused although
    // each of its cells could be edited. The small one, 100 × 20 = 2,000 cells, is allowed through
    // the same range.
    EXPECT_EQ(guard::guard(*b.b, 0, guard::Action::cells_of(big)), -3);
    EXPECT_EQ(last(), guard::LOCKED_CELL_TEXT);
    const guard::Rect small{0, 0, 99, 19};
    EXPECT_EQ(guard::guard(*b.b, 0, guard::Action::cells_of(small)), 0);
    // The protection has to come off first, because cell styles cannot be unlocked on a protected
    // sheet. Once the styles themselves are unlocked, the large rectangle passes.
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 0, nullptr, 0), 0);
    ASSERT_EQ(tavrinel_book_set_cell_protection(b, 0, 0, 0, 9999, 19, 0, 0), 0);
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 3), 0);
    EXPECT_EQ(guard::guard(*b.b, 0, guard::Action::cells_of(big)), 0);
}

TEST(BookProtection, SheetProtectPasswordsAndReports) {
    Book b;
    // Starting values that differ from the expected answers, so an output left unwritten fails the
    // checks below. A sheet without protection reports the permissions 3 and no password.
    uint8_t on = 9, has = 9;
    int32_t allowed = -1;
    ASSERT_EQ(tavrinel_book_sheet_protection(b, 0, &on, &allowed, &has), 0);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(allowed, 3);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(tavrinel_book_protect_sheet(b, 0, 0, "whatever", 0), 0);  // not protected: nothing to check
    // The mask carries a bit beyond the 15 known ones; it is dropped, and 0x10004 is reported back
    // as 4.
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, "secret", 0x10004), 0);
    ASSERT_EQ(tavrinel_book_sheet_protection(b, 0, &on, &allowed, &has), 0);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(allowed, 4);
    EXPECT_EQ(has, 1);
    // A protected sheet cannot be protected again, not even to change its password; it has to be
    // unprotected first.
    EXPECT_EQ(tavrinel_book_protect_sheet(b, 0, 1, "again", 0), -3);
    EXPECT_EQ(last(), guard::SHEET_PROTECTED_TEXT);
    // Passwords are compared with their case, so "Secret" does not match "secret", and the failed
    // attempt leaves the sheet protected.
    EXPECT_EQ(tavrinel_book_protect_sheet(b, 0, 0, "Secret", 0), -6);
    EXPECT_EQ(last(), guard::WRONG_PASSWORD_TEXT);
    EXPECT_EQ(tavrinel_book_protect_sheet(b, 0, 0, "secret", 0), 0);
    // Protected without a password, the sheet can be opened with any text, since there is nothing
    // to compare it with.
    EXPECT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0), 0);
    EXPECT_EQ(tavrinel_book_protect_sheet(b, 0, 0, "anything", 0), 0);
    // The password text is read before the book is looked at.
    EXPECT_EQ(tavrinel_book_protect_sheet(nullptr, 0, 1, "\xff", 0), -3);
    EXPECT_EQ(last(), "пароль / password не UTF-8 / пароль / password is not UTF-8");
}

TEST(BookProtection, WorkbookStructureIsCopiedOnWrite) {
    Book b;
    // The snapshot is taken before the change and must go on reporting an unprotected workbook. If
    // the two books shared the protection without copying it on write, the snapshot would change
    // as well.
    Book before(tavrinel_book_snapshot(b));
    ASSERT_EQ(tavrinel_book_protect_workbook(b, 1, "book"), 0);
    uint8_t on = 0, has = 0;
    ASSERT_EQ(tavrinel_book_workbook_protection(b, &on, &has), 0);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(has, 1);
    ASSERT_EQ(tavrinel_book_workbook_protection(before, &on, &has), 0);
    EXPECT_EQ(on, 0);
    // Structure protection belongs to the workbook, so the sheet index passed along plays no part
    // in the answer expected here.
    EXPECT_EQ(guard::guard(*b.b, 0, guard::Action::structure()), -3);
    EXPECT_EQ(last(), guard::STRUCTURE_TEXT);
    // The order of checks matches the one for sheets: protecting twice gives -3, a wrong password
    // gives -6, and letter case counts.
    EXPECT_EQ(tavrinel_book_protect_workbook(b, 1, nullptr), -3);
    EXPECT_EQ(last(), guard::BOOK_PROTECTED_TEXT);
    EXPECT_EQ(tavrinel_book_protect_workbook(b, 0, "BOOK"), -6);
    EXPECT_EQ(tavrinel_book_protect_workbook(b, 0, "book"), 0);
    EXPECT_EQ(guard::guard(*b.b, 0, guard::Action::structure()), 0);
}

TEST(BookProtection, RangeNamesAndAddresses) {
    Book b;
    ASSERT_EQ(tavrinel_book_add_protected_range(b, 0, "budget", "A1:B3 D4", nullptr), 0);
    struct Case {
        const char* name;
        const char* address;
        const char* message;
    };
    // Each case has one defect. Names are compared without surrounding spaces and without regard
    // to case, so " Budget " collides with "budget", and a name of spaces alone counts as empty.
    const Case cases[] = {
        {" Budget ", "C1", "Диапазон с таким именем уже есть"},
        {"  ", "C1", "Введите имя диапазона"},
        {"other", "zz", "Неверный адрес диапазона"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tavrinel_book_add_protected_range(b, 0, c.name, c.address, nullptr), -3) << c.name;
        EXPECT_EQ(last(), c.message) << c.name;
    }
    // Both texts are invalid UTF-8 here, and the message is about the address, so the address is
    // read before the name.
    EXPECT_EQ(tavrinel_book_add_protected_range(b, 0, "\xff", "\xfe", nullptr), -3);
    EXPECT_EQ(last(), "адрес / address не UTF-8 / адрес / address is not UTF-8");
    // None of the refused calls above may leave a range behind, so the count is still one.
    EXPECT_EQ(tavrinel_book_protected_range_count(b, 0), 1u);
    // The fourth argument selects the text: 1 gives the address, 0 the name. Both areas of the
    // address come back as they were typed, separated by a space.
    std::string address = read_text([&](char* d, uint64_t c, uint64_t* l) {
        return tavrinel_book_protected_range(b, 0, 0, 1, d, c, l, nullptr, nullptr);
    });
    EXPECT_EQ(address, "A1:B3 D4");
    // With a single range the valid index is 0, so 1 is already outside.
    EXPECT_EQ(tavrinel_book_remove_protected_range(b, 0, 1), -3);
    EXPECT_EQ(last(), "нет диапазона 1 / no range 1");
    EXPECT_EQ(tavrinel_book_remove_protected_range(b, 0, 0), 0);
    Book fresh;
    // The sheet is added to the workbook directly, not through the C interface. Asking it for a
    // range must answer that there is no such range, not that the sheet is out of range.
    fresh.b->workbook.add_sheet("Two");
    uint64_t length = 0;
    EXPECT_EQ(tavrinel_book_protected_range(fresh, 1, 0, 0, nullptr, 0, &length, nullptr, nullptr), -3);
    EXPECT_EQ(last(), "нет диапазона 0 / no range 0");
}

TEST(BookProtection, HiddenFormulaOfAProtectedSheet) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "=1+2"), 0);
    ASSERT_EQ(tavrinel_book_set_cell_protection(b, 0, 0, 0, 0, 0, 1, 1), 0);
    uint8_t locked = 0, hidden = 0;
    ASSERT_EQ(tavrinel_book_cell_protection(b, 0, 0, 0, &locked, &hidden), 0);
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(hidden, 1);
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 3), 0);
    // The 7 has to be overwritten: a hidden formula reads as an empty input with success, not as
    // an error. The cell's value stays visible, and the formula itself comes back once the
    // protection is removed.
    uint64_t length = 7;
    EXPECT_EQ(tavrinel_book_cell_input(b, 0, 0, 0, nullptr, 0, &length), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(text(b, 0, 0, 0), "3");
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(input(b, 0, 0, 0), "=1+2");
    // Back to the default style: no entry is kept.
    ASSERT_EQ(tavrinel_book_set_cell_protection(b, 0, 0, 0, 0, 0, 1, 0), 0);
    EXPECT_TRUE(b.b->cell_styles.empty());
    // Rows and columns 0 to 2,000 make 2,001 × 2,001 = 4,004,001 cells, just over the limit. The
    // next call covers far fewer, 1,048,577 cells, and is refused because its last row lies
    // outside the sheet.
    EXPECT_EQ(tavrinel_book_set_cell_protection(b, 0, 0, 0, 2000, 2000, 1, 0), -3);
    EXPECT_EQ(last(), "область больше 4 млн ячеек / range too large");
    EXPECT_EQ(tavrinel_book_set_cell_protection(b, 0, 0, 0, 1048576, 0, 1, 0), -3);
    EXPECT_EQ(last(), "область вне листа / range out of sheet");
}

// A password tried with its hash on another thread, as the window tries
// one: the try is made against the stored form at once, run without the
// book, and applied only while the stored form is the one tried.
TEST(BookProtection, APasswordTriedOnAnotherThreadIsAppliedAsItRan) {
    // The field which selects what is being opened: 0 the sheet, 1 the workbook, 2 the range at
    // the given cell. The three passwords differ, so a try checked against the wrong protection
    // would be noticed, as when the sheet's password is typed for the range.
    struct Case {
        const char* what;
        uint32_t which;
        const char* typed;
        int run;    // the hash's answer
        int apply;  // what applying gives
        bool still_protected;
    } cases[] = {
        {"the sheet, the right password", 0, "sheet", 0, 0, false},
        {"the sheet, a wrong one", 0, "Sheet", -6, -6, true},
        {"the workbook, the right password", 1, "book", 0, 0, false},
        {"the workbook, a wrong one", 1, "", -6, -6, true},
        {"the range at B2, the right password", 2, "range", 0, 0, false},
        {"the range at B2, a wrong one", 2, "sheet", -6, -6, true},
    };
    for (const Case& c : cases) {
        Book b;
        ASSERT_EQ(tavrinel_book_add_protected_range(b, 0, "First", "A1:B2", "range"), 0) << last();
        ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, "sheet", 3), 0);
        ASSERT_EQ(tavrinel_book_protect_workbook(b, 1, "book"), 0);
        TavrinelPasswordTry* attempt = nullptr;
        ASSERT_EQ(tavrinel_book_password_try(b, c.which, 0, 1, 1, c.typed, &attempt), 0) << c.what << last();
        // Not run yet: nothing is applied.
        EXPECT_EQ(tavrinel_book_password_apply(b, attempt), -6) << c.what;
        int ran = 1;
        // The run takes the attempt alone and no book, which is what allows it on another thread.
        // The join comes before ran is read and before the attempt is applied, so the two threads
        // never touch either at the same time.
        std::thread([&] { ran = tavrinel_password_try_run(attempt); }).join();
        EXPECT_EQ(ran, c.run) << c.what;
        EXPECT_EQ(tavrinel_book_password_apply(b, attempt), c.apply) << c.what;
        // The caller owns the attempt and frees it after the last use; applying it does not
        // release it.
        tavrinel_password_try_free(attempt);
        uint8_t on = 0, has = 0;
        int32_t allowed = 0;
        if (c.which == 0) ASSERT_EQ(tavrinel_book_sheet_protection(b, 0, &on, &allowed, &has), 0);
        if (c.which == 1) ASSERT_EQ(tavrinel_book_workbook_protection(b, &on, &has), 0);
        // A range has no on flag to query, so the edit state stands in: 2 means that the cell
        // still waits for the password, and this is turned into the same 0 or 1 as the other
        // kinds.
        if (c.which == 2) on = tavrinel_book_cell_edit_state(b, 0, 1, 1) == 2;
        EXPECT_EQ(on != 0, c.still_protected) << c.what;
    }
}

TEST(BookProtection, ATriedPasswordMeetsTheProtectionAsItIsWhenApplied) {
    Book b;
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, "old", 3), 0);
    TavrinelPasswordTry* attempt = nullptr;
    ASSERT_EQ(tavrinel_book_password_try(b, 0, 0, 0, 0, "old", &attempt), 0);
    // The attempt has succeeded against the stored form of "old", so only the change made
    // afterwards can be the reason for the refusal below.
    ASSERT_EQ(tavrinel_password_try_run(attempt), 0);
    // The sheet was given another password meanwhile: the old one unprotects nothing.
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 0, "old", 0), 0);
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, "new", 3), 0);
    // The answer is -3, not the -6 of a wrong password: the attempt matched, but what it matched
    // is no longer stored. Applying it anyway would open a sheet whose present password was never
    // given.
    EXPECT_EQ(tavrinel_book_password_apply(b, attempt), -3);
    EXPECT_EQ(tavrinel_book_cell_edit_state(b, 0, 0, 0), 1);
    tavrinel_password_try_free(attempt);
    // Kinds and places that are not there.
    EXPECT_EQ(tavrinel_book_password_try(b, 3, 0, 0, 0, "x", &attempt), -3);
    // A failed try sets the output pointer to null, so the caller has nothing to run or free;
    // until this call it still held the address of the attempt freed above.
    EXPECT_EQ(attempt, nullptr);
    EXPECT_EQ(tavrinel_book_password_try(b, 2, 0, 9, 9, "x", &attempt), -3);
    EXPECT_EQ(last(), guard::NOT_IN_RANGE_TEXT);
    EXPECT_EQ(tavrinel_book_password_try(b, 0, 0, 0, 0, "x", nullptr), -3);
    EXPECT_EQ(tavrinel_password_try_run(nullptr), -3);
    EXPECT_EQ(tavrinel_book_password_apply(b, nullptr), -3);
}

// A stored spin count above the bound keeps its refusal: the try is not
// made, so nothing is ever hashed.
TEST(BookProtection, AStoredSpinCountAboveTheBoundIsRefusedBeforeAnyHash) {
    namespace protect = tavrinel_calc_xlsx::protect;
    // The two values are the smallest count above the bound and the largest a 32-bit field can
    // hold.
    for (const uint32_t spins : {protect::MAX_SPIN_COUNT + 1, 0xFFFFFFFFu}) {
        Book b;
        ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, "x", 3), 0);
        // The sheet is protected in the usual way and the count is then altered in the stored
        // form, as a loaded file might hold it. The reference reaches into the book itself, so the
        // next call sees the change.
        auto& stored = b.b->layout_of(0)->sheet_protection->password;
        ASSERT_TRUE(stored.hash);
        stored.hash->spin_count = spins;
        TavrinelPasswordTry* attempt = nullptr;
        // The password is the right one, so the refusal comes from the count alone. The number of
        // hashing rounds grows with it, and a huge count could keep a thread busy for a very long
        // time.
        EXPECT_EQ(tavrinel_book_password_try(b, 0, 0, 0, 0, "x", &attempt), -3) << spins;
        EXPECT_EQ(last(), guard::SPIN_COUNT_TEXT) << spins;
        EXPECT_EQ(attempt, nullptr);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

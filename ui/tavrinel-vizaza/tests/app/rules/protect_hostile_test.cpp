// Protection against hostile files and hostile typing: stored hashes no
// writer would make, a million wrong passwords, the old 16-bit hash of a
// committed workbook, and a sheet of ten thousand validation rules.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>

#include "app/app_support.h"
#include "tavrinel-base/sanitizers.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "testing/reference.h"

#if defined(TAVRINEL_ADDRESS_SANITIZER)
// The address sanitizer's count of live heap bytes; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace protect = tavrinel_vizaza::app::protect;
using protect::Task;

constexpr std::string_view WRONG = "Неверный пароль. Проверьте раскладку клавиатуры и Caps Lock.";

// Bytes the heap holds now, the kernel's included.
std::size_t live_bytes() {
#if defined(TAVRINEL_ADDRESS_SANITIZER)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

App opened(const fs::path& file) {
    App a = blank_app();
    auto loaded = book::Book::open(file.string());
    EXPECT_TRUE(loaded) << loaded.error();
    if (loaded) a.book = std::move(*loaded);
    a.reset_view();
    return a;
}

// A window over a workbook a script made, the file removed again.
App made_by(const std::string& script, const std::string& args) {
    const fs::path file = scratch(".xlsx");
    const std::string out =
        command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) + "/ui/tavrinel-vizaza/tests/app/" +
                       script + " '" + file.string() + "' " + args + " 2>&1");
    EXPECT_EQ(out, "ok\n");
    App a = opened(file);
    fs::remove(file);
    return a;
}

// The first sheet protected by "верный" stored with that spin count and form.
App stored_hash(const std::string& spins, const std::string& form) {
    return made_by("make_stored_hash.py", spins + " " + form);
}

bool sheet_on(const App& a) {
    const auto p = a.book.sheet_protection(0);
    return p && p->on;
}

TEST(HostileProtection, StoredHashesEndWithTheirMessageOrResult) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "openpyxl");
    struct Row {
        const char* spins;
        const char* form;
        // The message for the right password, none when it unprotects;
        // a wrong one then gets `wrong`.
        std::optional<std::string_view> right;
        std::string_view wrong;
    } rows[] = {
        // A count of 0 hashes once.
        {"0", "plain", std::nullopt, WRONG},
        {"1", "plain", std::nullopt, WRONG},
        // Never run: a file may not keep the window busy for hours.
        {"4000000000", "plain", "cannot check the password: the file's spin count is above 10,000,000", ""},
        {"10000001", "plain", "cannot check the password: the file's spin count is above 10,000,000", ""},
        {"1", "short", "cannot check the password: the file's hash has the wrong length", ""},
        {"1", "bigsalt", std::nullopt, WRONG},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.spins) + " " + r.form);
        App a = stored_hash(r.spins, r.form);
        ASSERT_TRUE(sheet_on(a));
        ASSERT_FALSE(a.open_protect_sheet());
        ASSERT_TRUE(a.protect_dialog);
        auto& d = *a.protect_dialog;
        EXPECT_EQ(d.kind, Task::UnprotectSheet);
        d.password.text = "неверный";
        EXPECT_EQ(answer_password(a), protect::Outcome::Stays);
        ASSERT_TRUE(d.error);
        if (r.right) {
            // The file's fault, in both languages, for any password.
            EXPECT_NE(d.error->find(*r.right), std::string::npos) << *d.error;
            EXPECT_TRUE(d.error->starts_with("Пароль не проверить: ")) << *d.error;
        } else {
            EXPECT_EQ(*d.error, r.wrong);
        }
        EXPECT_TRUE(d.password.text.empty());
        EXPECT_TRUE(sheet_on(a));
        d.password.text = "верный";
        if (r.right) {
            EXPECT_EQ(answer_password(a), protect::Outcome::Stays);
            EXPECT_NE(d.error->find(*r.right), std::string::npos) << *d.error;
            EXPECT_TRUE(sheet_on(a));
        } else {
            EXPECT_EQ(answer_password(a), protect::Outcome::Closed);
            EXPECT_FALSE(sheet_on(a));
        }
    }
}

TEST(HostileProtection, AMillionWrongPasswordsAtOneSpin) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "openpyxl");
    App a = stored_hash("1", "plain");
    ASSERT_TRUE(sheet_on(a));
    // The first tries fill what the kernel and the window keep between calls.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.unprotect_sheet("неверный"), std::string(WRONG));
    const std::size_t before = live_bytes();
    int refused = 0;
    for (int i = 0; i < 1'000'000; ++i)
        if (a.unprotect_sheet(i % 2 ? "неверный" : "верныйй") == std::string(WRONG)) ++refused;
    const std::size_t after = live_bytes();
    EXPECT_EQ(refused, 1'000'000);
    EXPECT_LT(after, before + (1u << 20)) << before << " → " << after;
    EXPECT_TRUE(sheet_on(a));
    EXPECT_FALSE(a.unprotect_sheet("верный"));
    EXPECT_FALSE(sheet_on(a));
}

// Each try at 100,000 rounds costs a tenth of a second optimised and several
// times that under the sanitizers, so the run tries a sample of 24; memory is
// measured over the last 16.
TEST(HostileProtection, WrongPasswordsThroughTheDialogAtFullSpins) {
    App a = blank_app();
    ASSERT_FALSE(a.protect_sheet("верный", 3));
    ASSERT_FALSE(a.open_protect_sheet());
    auto& d = *a.protect_dialog;
    ASSERT_EQ(d.kind, Task::UnprotectSheet);
    std::size_t before = 0;
    int refused = 0;
    constexpr int TRIES = 24;
    for (int i = 0; i < TRIES; ++i) {
        if (i == 8) before = live_bytes();
        d.password.text = "неверный" + std::to_string(i);
        if (answer_password(a) == protect::Outcome::Stays && d.error == std::string(WRONG) && d.password.text.empty())
            ++refused;
    }
    EXPECT_EQ(refused, TRIES);
    EXPECT_LT(live_bytes(), before + (1u << 20));
    EXPECT_TRUE(sheet_on(a));
    d.password.text = "верный";
    EXPECT_EQ(answer_password(a), protect::Outcome::Closed);
    EXPECT_FALSE(sheet_on(a));
}

// A stored spin count of millions keeps the hash running for seconds: it
// runs off the window thread, the dialog marked busy meanwhile, a second
// try refused, and its answer applied when it comes.
TEST(HostileProtection, TheHashRunsOffTheWindowThreadAndASecondTryIsRefused) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "openpyxl");
    struct Row {
        const char* typed;
        bool lifts;
    } rows[] = {{"неверный", false}, {"верный", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        App a = stored_hash("300000", "plain");
        ASSERT_FALSE(a.open_protect_sheet());
        auto& d = *a.protect_dialog;
        d.password.text = r.typed;
        EXPECT_EQ(a.confirm_protect(d), protect::Outcome::Stays);
        // Running: nothing decided yet, and the dialog waits without an error.
        ASSERT_TRUE(a.password_check);
        EXPECT_FALSE(d.error);
        EXPECT_TRUE(sheet_on(a));
        d.password.text = "верный";
        EXPECT_EQ(a.confirm_protect(d), protect::Outcome::Stays);
        EXPECT_EQ(d.error, std::string(protect::CHECK_BUSY_TEXT));
        d.error.reset();
        take_password_answer(a);
        EXPECT_FALSE(a.password_check);
        EXPECT_EQ(sheet_on(a), !r.lifts);
        EXPECT_EQ(a.protect_dialog.has_value(), !r.lifts);
        if (!r.lifts) EXPECT_EQ(a.protect_dialog->error, std::string(WRONG));
    }
    // The dialog closed while the hash runs: its answer changes nothing.
    App a = stored_hash("300000", "plain");
    ASSERT_FALSE(a.open_protect_sheet());
    a.protect_dialog->password.text = "верный";
    EXPECT_EQ(a.confirm_protect(*a.protect_dialog), protect::Outcome::Stays);
    a.protect_dialog.reset();
    take_password_answer(a);
    EXPECT_TRUE(sheet_on(a));
}

// The committed workbook carries only the old 16-bit hashes, as its script
// writes them.
TEST(LegacyProtection, TheOldHashUnprotectsWithItsPasswordOnly) {
    App a = opened(fs::path(TAVRINEL_TEST_DATA) / "legacy-protect.xlsx");
    ASSERT_TRUE(sheet_on(a));
    EXPECT_EQ(a.protection_status(), "🔒 Лист «Отчёт» защищён паролем");
    ASSERT_TRUE(a.book.workbook_protection()->on);
    EXPECT_TRUE(a.book.workbook_protection()->has_password);
    EXPECT_FALSE(a.book.set_input(0, 1, 1, "7"));
    struct Row {
        bool sheet;
        const char* password;
        bool lifts;
    } rows[] = {
        {true, "kvartal3", false},  {true, "Kvartal33", false}, {true, "Kniga77", false}, {true, "Kvartal3", true},
        {false, "Kvartal3", false}, {false, "", false},         {false, "Kniga77", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.password);
        ASSERT_FALSE(r.sheet ? a.open_protect_sheet() : a.open_protect_workbook());
        ASSERT_TRUE(a.protect_dialog);
        auto& d = *a.protect_dialog;
        EXPECT_EQ(d.kind, r.sheet ? Task::UnprotectSheet : Task::UnprotectWorkbook);
        d.password.text = r.password;
        const auto outcome = answer_password(a);
        if (r.lifts) {
            EXPECT_EQ(outcome, protect::Outcome::Closed);
        } else {
            EXPECT_EQ(outcome, protect::Outcome::Stays);
            EXPECT_EQ(d.error, std::string(WRONG));
        }
        a.protect_dialog.reset();
    }
    EXPECT_FALSE(sheet_on(a));
    EXPECT_FALSE(a.book.workbook_protection()->on);
    EXPECT_TRUE(a.book.set_input(0, 1, 1, "7"));
}

// Ten thousand rules, one a row of column A (whole numbers 1 to 10), with
// every hundredth value 50.
TEST(HostileValidation, TenThousandRulesOnASheet) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "openpyxl");
    App a = made_by("make_many_validations.py", "10000");
    ASSERT_EQ(book::validation_count(a.book, 0), 10'000u);
    EXPECT_EQ(a.circle_invalid().value_or(0), 100u);
    a.cell_editor = edit::Editor::typed({0, 9'998, 0}, "50");
    EXPECT_FALSE(a.commit_edit(0, 0));
    EXPECT_TRUE(a.cell_editor);
    ASSERT_TRUE(a.notice);
    EXPECT_EQ(a.notice->text, "Правило 9999");
    a.cell_editor = edit::Editor::typed({0, 9'998, 0}, "5");
    EXPECT_TRUE(a.commit_edit(0, 0));
    EXPECT_EQ(a.book.input(0, 9'998, 0), "5");
    // One rule over them all cuts every one of them away, as one step.
    const std::size_t steps = a.undo.size();
    book::ValidationRule list;
    list.kind = 3;
    list.formula1 = "да;нет";
    ASSERT_FALSE(a.set_validation_rule({0, 0, 9'999, 0}, list));
    EXPECT_EQ(book::validation_count(a.book, 0), 1u);
    EXPECT_EQ(a.undo.size(), steps + 1);
    ASSERT_TRUE(a.undo_step());
    ASSERT_EQ(book::validation_count(a.book, 0), 10'000u);
    EXPECT_EQ(a.book.validation_at_cell(0, 4'321, 0)->error, "Правило 4322");
    const fs::path file = scratch(".xlsx");
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    App again = opened(file);
    fs::remove(file);
    EXPECT_EQ(book::validation_count(again.book, 0), 10'000u);
}

}  // namespace TAVRINEL_FILE_LOCAL

// The password dialog and the locked-cell card as the window's frame draws
// them: the five tasks, the two stages, what the field shows and tells, the
// keys it ignores, the card's place, no password left in the window's
// record, and what a saved file keeps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "app/app_support.h"
#include "app/bars/bars_support.h"
#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/rules/locked_card.h"
#include "tavrinel-vizaza/app/rules/rule_frames.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
using bars_test::click_named;
using bars_test::rect_of;
namespace vz = tavrinel_vizaza::app;
namespace protect = vz::protect;
namespace key = tavrinel_platform::key;
using protect::Task;

constexpr char PASSWORD[] = "Бюджет-2027";
// The first stage of protecting a sheet and of protecting the workbook share this label. The tasks
// that lift a protection show the plain "Пароль".
constexpr char FIELD[] = "Пароль для снятия защиты (необязательно)";

// The frame after the password's hash, which runs off the window thread, has ended.
void answered(Window& w) {
    while (w.app.password_check && w.app.password_check->running()) ::usleep(1000);
    // The frame that takes the finished answer: it closes the dialog or sets its error. A caller
    // that looks for the error among the drawn nodes runs one more frame. With no check under way
    // the wait ends at once.
    w.frame();
}

// No notice and an empty one both read as "", which lets a table row ask for no notice with an
// empty string.
std::string notice_text(const App& a) {
    return a.notice ? a.notice->text : "";
}

// The frame after the command draws what it opened, so callers can look up nodes and click them at
// once. The command's requests are dropped.
void run(Window& w, const vz::Cmd& c) {
    vz::Requests req;
    w.app.run(c, req);
    w.frame();
}

// The box's height, from where its buttons sit below its title.
float box_height(const Window& w, std::string_view title) {
    // The height is measured from the title's top to 50 below the top of ОК: a box of 220 has ОК
    // 170 below its title. A missing title or button gives -1, which no expected height equals.
    const auto t = rect_of(w, title);
    const auto ok = rect_of(w, "ОК");
    if (!t || !ok) return -1;
    return ok->y + 50 - t->y;
}

App fresh() {
    return blank_app();
}

// A sheet protected with the password, a workbook likewise, and a
// password range over C3 of a protected sheet.
App sheet_with_password() {
    App a = blank_app();
    // A false result means the protection was set, as an error text would be returned otherwise.
    // The 3 is the mask of what stays allowed, bits 0 and 1.
    EXPECT_FALSE(a.protect_sheet(PASSWORD, 3));
    return a;
}
App book_with_password() {
    App a = blank_app();
    EXPECT_FALSE(a.protect_workbook(PASSWORD));
    return a;
}
App range_with_password() {
    App a = blank_app();
    EXPECT_TRUE(a.book.add_protected_range(0, "Факт", "C3", PASSWORD));
    // The sheet's own password is empty, so the only password in this book is that of the range.
    EXPECT_FALSE(a.protect_sheet("", 3));
    return a;
}

void open_unlock(Window& w) {
    w.app.anchor = w.app.cursor = {2, 2};
    w.frame();
    // Typing into the locked C3, which lies in the password range, is what raises the dialog. The
    // character serves only as the trigger.
    w.type("9");
    w.frame();
    // A failed ASSERT leaves this helper alone and not the test that called it, so a caller that
    // depends on the dialog checks it again.
    ASSERT_TRUE(w.app.protect_dialog);
    w.frame();
}

TEST(ProtectDialog, TitlesLabelsAndSizes) {
    struct Case {
        const char* name;
        // A function rather than an App, so that each case builds its own book when its turn
        // comes.
        std::function<App()> app;
        std::function<void(Window&)> open;
        const char* title;
        const char* label;
        float height;
    } cases[] = {
        {"protect the sheet", fresh, [](Window& w) { run(w, vz::cmd::ProtectSheet{}); }, "🔒 Защита листа «Лист1»",
         FIELD, 470},
        {"repeat the sheet's password", fresh,
         [](Window& w) {
             run(w, vz::cmd::ProtectSheet{});
             w.type("пароль");
             w.key(key::Enter);
             // The first frame takes Enter and moves to the second stage; the second draws that
             // stage, whose title and label are then looked up.
             w.frame();
             w.frame();
         },
         "🔒 Подтверждение пароля", "Введите пароль ещё раз", 270},
        {"unprotect the sheet", sheet_with_password, [](Window& w) { run(w, vz::cmd::ProtectSheet{}); },
         "🔓 Снять защиту листа «Лист1»", "Пароль", 220},
        {"protect the workbook", fresh, [](Window& w) { run(w, vz::cmd::ProtectWorkbook{}); },
         "📘 Защита структуры книги", FIELD, 270},
        {"unprotect the workbook", book_with_password, [](Window& w) { run(w, vz::cmd::ProtectWorkbook{}); },
         "🔓 Снять защиту книги", "Пароль", 220},
        {"unlock a range", range_with_password, open_unlock, "🔒 Диапазон защищён паролем", "Пароль", 220},
    };
    for (const auto& c : cases) {
        Window w(c.app());
        c.open(w);
        ASSERT_TRUE(w.app.protect_dialog) << c.name;
        EXPECT_EQ(box_height(w, c.title), c.height) << c.name;
        const auto field = node_named(w, c.label);
        ASSERT_TRUE(field) << c.name;
        EXPECT_EQ(field->value, "") << c.name;
        EXPECT_TRUE(node_named(w, "Показать пароль")) << c.name;
        // Only the first stage of protecting a sheet is 470 high, so the height doubles as the
        // mark of the one box that must show the permission boxes.
        EXPECT_EQ(node_named(w, "Выделять заблокированные ячейки").has_value(), c.height == 470) << c.name;
    }
}

TEST(ProtectDialog, BulletsCountCharacters) {
    // Characters are counted, not bytes: "пароль" is 12 bytes and gives 6 bullets, "a😀b" is 6
    // bytes and gives 3. The row of a million letters shows the cap of 512.
    struct Case {
        std::string text;
        std::size_t bullets;
    } cases[] = {{"", 0}, {"abcde", 5}, {"пароль", 6}, {"a😀b", 3}, {std::string(1 << 20, 'x'), 512}};
    for (const auto& c : cases) {
        const std::string b = protect::bullets(c.text);
        // A bullet is three bytes in UTF-8, so 6 bullets are 18 bytes and the capped row is 1,536.
        EXPECT_EQ(b.size(), c.bullets * std::strlen("•")) << c.text.size();
    }
}

TEST(ProtectDialog, TheFieldNeverTellsThePassword) {
    Window w(blank_app());
    run(w, vz::cmd::ProtectSheet{});
    w.type("abcde");
    w.frame();
    EXPECT_EQ(w.app.protect_dialog->password.text, "abcde");
    EXPECT_FALSE(w.app.protect_dialog->show_password);
    // The node's value stays empty while the dialog holds the real text, so whatever reads the
    // accessibility nodes learns nothing of it, not even its length.
    EXPECT_EQ(node_named(w, FIELD)->value, "");
    click_named(w, "Показать пароль");
    EXPECT_TRUE(w.app.protect_dialog->show_password);
    w.frame();
    EXPECT_EQ(node_named(w, FIELD)->value, "");
    // Showing the password changes only what is drawn. The names of the nodes are searched too,
    // since the revealed text could otherwise turn up as the name of one.
    for (const auto& n : w.ia.access_nodes()) EXPECT_EQ(n.name.find("abcde"), std::string::npos) << n.name;
}

TEST(ProtectDialog, Steps) {
    struct Case {
        const char* name;
        std::function<App()> app;
        vz::Cmd open;
        std::function<void(Window&)> act;
        bool open_after;
        // 1 is the stage that asks for the password and 2 the one that asks for it again. Rows
        // that end with the dialog closed carry a 0 that is not compared.
        std::uint8_t step;  // while open
        const char* error;  // shown while open, empty for none
        const char* notice;
    } cases[] = {
        {"an empty password protects at once", fresh, vz::cmd::ProtectSheet{},
         [](Window& w) {
             // With nothing typed there is nothing to repeat, so Enter skips the second stage and
             // the notice says that no password was set.
             w.key(key::Enter);
             w.frame();
         },
         false, 0, "", "🔒 Лист «Лист1» защищён без пароля"},
        {"a password asks again", fresh, vz::cmd::ProtectSheet{},
         [](Window& w) {
             w.type("abc");
             w.key(key::Enter);
             w.frame();
         },
         true, 2, "", ""},
        {"the same password protects", fresh, vz::cmd::ProtectWorkbook{},
         [](Window& w) {
             w.type("abc");
             w.key(key::Enter);
             w.frame();
             w.type("abc");
             w.frame();
             click_named(w, "ОК");
         },
         false, 0, "", "📘 Структура книги защищена"},
        {"a mismatch stays at the second stage", fresh, vz::cmd::ProtectSheet{},
         [](Window& w) {
             w.type("abc");
             w.key(key::Enter);
             w.frame();
             w.type("abd");
             w.key(key::Enter);
             // The first frame compares the two passwords and sets the error. The second draws it,
             // which the lookup by the error's text needs.
             w.frame();
             w.frame();
         },
         true, 2, protect::MISMATCH_TEXT.data(), ""},
        {"typing after a mismatch clears the error", fresh, vz::cmd::ProtectSheet{},
         [](Window& w) {
             w.type("abc");
             w.key(key::Enter);
             w.frame();
             w.type("abd");
             w.key(key::Enter);
             w.frame();
             // Any change of the repetition drops the old error, so a single letter is enough; the
             // dialog stays at the second stage.
             w.type("a");
             w.frame();
             w.frame();
         },
         true, 2, "", ""},
        {"← Назад empties the repetition", fresh, vz::cmd::ProtectSheet{},
         [](Window& w) {
             w.type("abc");
             w.key(key::Enter);
             w.frame();
             w.type("ab");
             w.frame();
             click_named(w, "← Назад");
         },
         true, 1, "", ""},
        {"a wrong password is told inside", sheet_with_password, vz::cmd::ProtectSheet{},
         [](Window& w) {
             w.type("не тот");
             w.key(key::Enter);
             // Enter only starts the hash here. The wait below takes its answer, and one more
             // frame draws the error inside the dialog.
             w.frame();
             answered(w);
             w.frame();
         },
         true, 1, "Неверный пароль. Проверьте раскладку клавиатуры и Caps Lock.", ""},
        {"the right password unprotects", sheet_with_password, vz::cmd::ProtectSheet{},
         [](Window& w) {
             w.type(PASSWORD);
             w.key(key::Enter);
             w.frame();
             answered(w);
         },
         false, 0, "", "🔓 Защита листа «Лист1» снята"},
        {"the workbook's password", book_with_password, vz::cmd::ProtectWorkbook{},
         [](Window& w) {
             w.type(PASSWORD);
             w.key(key::Enter);
             w.frame();
             answered(w);
         },
         false, 0, "", "Защита книги снята"},
        {"Escape closes", fresh, vz::cmd::ProtectSheet{},
         [](Window& w) {
             w.type("abc");
             w.key(key::Escape);
             w.frame();
         },
         false, 0, "", ""},
        {"Escape wins over ОК in one frame", fresh, vz::cmd::ProtectSheet{},
         [](Window& w) {
             // The key and the click fall into one frame. Were ОК to win, the empty password would
             // protect the sheet at once and leave a notice, which the row expects to be empty.
             w.key(key::Escape);
             click_named(w, "ОК");
         },
         false, 0, "", ""},
        {"Отмена", fresh, vz::cmd::ProtectSheet{}, [](Window& w) { click_named(w, "Отмена"); }, false, 0, "", ""},
    };
    for (const auto& c : cases) {
        Window w(c.app());
        run(w, c.open);
        ASSERT_TRUE(w.app.protect_dialog) << c.name;
        c.act(w);
        // An ASSERT, because the checks below read the dialog whenever the row says it is open.
        ASSERT_EQ(w.app.protect_dialog.has_value(), c.open_after) << c.name;
        if (c.open_after) {
            EXPECT_EQ(w.app.protect_dialog->step, c.step) << c.name;
            EXPECT_EQ(w.app.protect_dialog->error.value_or(""), c.error) << c.name;
            // The error must be drawn as well as stored. In a row without one the lookup is for an
            // empty name, and no node may have that.
            EXPECT_EQ(node_named(w, c.error).has_value(), std::string_view(c.error) != "") << c.name;
        }
        EXPECT_EQ(notice_text(w.app), c.notice) << c.name;
    }
}

TEST(ProtectDialog, AWrongPasswordIsEmptiedForTheNextTry) {
    Window w(sheet_with_password());
    run(w, vz::cmd::ProtectSheet{});
    w.type("не тот");
    w.key(key::Enter);
    w.frame();
    answered(w);
    // The dialog stays open but its field is cleared, so the next try does not append to the wrong
    // text. The protection stays on.
    EXPECT_EQ(w.app.protect_dialog->password.text, "");
    EXPECT_TRUE(w.app.book.sheet_protection(0)->on);
}

TEST(ProtectDialog, TabReachesNeitherTheEyeNorTheBoxes) {
    Window w(blank_app());
    run(w, vz::cmd::ProtectSheet{});
    w.type("a");
    // Four Tabs are pressed to give the focus a chance to wander to the eye or a box.
    for (int i = 0; i < 4; ++i) {
        w.key(key::Tab);
        w.frame();
    }
    w.key(key::Enter);
    w.frame();
    w.frame();
    ASSERT_TRUE(w.app.protect_dialog);
    // Enter still confirmed the typed "a" and moved on to the repetition, which it would not do
    // from a focused box. No node has the focus, and neither the eye nor a permission changed.
    EXPECT_EQ(w.app.protect_dialog->step, 2);
    EXPECT_FALSE(w.ia.focused_id());
    EXPECT_FALSE(w.app.protect_dialog->show_password);
    EXPECT_EQ(w.app.protect_dialog->permissions, protect::START_PERMISSIONS);
}

TEST(ProtectDialog, TheBoxesChooseWhatStaysAllowed) {
    Window w(blank_app());
    run(w, vz::cmd::ProtectSheet{});
    click_named(w, "Выделять заблокированные ячейки");
    click_named(w, "Сортировать");
    click_named(w, "Изменять объекты");
    // Both selections are allowed at the start. The first click takes one away and leaves bit 1;
    // the other two add bits 10 and 13, so the mask is 2 + 1024 + 8192 = 9218.
    EXPECT_EQ(w.app.protect_dialog->permissions, (1u << 1) | (1u << 10) | (1u << 13));
    w.key(key::Enter);
    w.frame();
    ASSERT_FALSE(w.app.protect_dialog);
    // No password was typed, so Enter protects at once, and the book must hold the very mask the
    // dialog showed.
    EXPECT_EQ(w.app.book.sheet_protection(0)->permissions, (1u << 1) | (1u << 10) | (1u << 13));
}

TEST(ProtectDialog, AnUnlockedRangeTakesTyping) {
    Window w(range_with_password());
    open_unlock(w);
    w.type(PASSWORD);
    w.key(key::Enter);
    w.frame();
    answered(w);
    ASSERT_FALSE(w.app.protect_dialog);
    EXPECT_EQ(notice_text(w.app), protect::UNLOCKED_TEXT);
    // The cell has to be typed into again, as the 9 that raised the dialog was not kept: otherwise
    // the input below would be "99".
    w.type("9");
    w.frame();
    w.key(key::Enter);
    w.frame();
    EXPECT_EQ(w.app.book.input(0, 2, 2), "9");
}

TEST(ProtectDialog, HostilePasswordsStayBounded) {
    // A megabyte of text, control characters, bytes that are not valid UTF-8, and 255 letters.
    // None is the password, so each must end with the dialog open and the sheet still protected.
    const std::string cases[] = {std::string(1 << 20, 'p'), std::string("\x01\x02\x1b\x7f"), "\xff\xfe\xc3(",
                                 std::string(255, 'z')};
    for (const std::string& typed : cases) {
        Window w(sheet_with_password());
        run(w, vz::cmd::ProtectSheet{});
        w.paste(typed);
        w.frame();
        w.key(key::Enter);
        w.frame();
        answered(w);
        ASSERT_TRUE(w.app.protect_dialog) << typed.size();
        EXPECT_TRUE(w.app.book.sheet_protection(0)->on) << typed.size();
        // Only the last row contains "zzz"; for it, no node may tell the pasted text as its value.
        for (const auto& n : w.ia.access_nodes()) EXPECT_EQ(n.value.find("zzz"), std::string::npos);
    }
}

// The window's record never keeps a password's bytes once the dialog or
// a stage is left: the App object's own memory is scanned for them.
bool holds(const App& a, std::string_view secret) {
    // Only the object's own bytes are scanned, not memory its strings own on the heap. An optional
    // keeps its value inside itself, so what a closed dialog left behind is still within this
    // range.
    const auto* bytes = reinterpret_cast<const char*>(&a);
    return std::string_view(bytes, sizeof(App)).find(secret) != std::string_view::npos;
}

TEST(ProtectDialog, NoPasswordStaysInTheWindowsRecord) {
    // In UTF-8 these are 9 and 11 bytes, short enough for the buffer inside a std::string, where
    // holds() can see them. PASSWORD has 17 bytes, which libstdc++ puts on the heap, out of its
    // sight.
    constexpr char FIRST[] = "Пр0ба";    // short: kept inside the string itself
    constexpr char SECOND[] = "Втор0й";  //
    struct Case {
        const char* name;
        std::function<void(Window&)> act;
    } cases[] = {
        {"Escape at the second stage",
         [&](Window& w) {
             w.type(FIRST);
             w.key(key::Enter);
             w.frame();
             w.type(SECOND);
             w.frame();
             w.key(key::Escape);
             w.frame();
         }},
        {"a mismatch, then ← Назад, then Отмена",
         [&](Window& w) {
             w.type(FIRST);
             w.key(key::Enter);
             w.frame();
             w.type(SECOND);
             w.key(key::Enter);
             w.frame();
             // Typed once more after the mismatch, so the repetition holds text at the moment the
             // stage is left.
             w.type(SECOND);
             w.frame();
             click_named(w, "← Назад");
             // The buffer itself is zeroed, not only emptied.
             const std::string& confirm = w.app.protect_dialog->confirm.text;
             // The view runs to the capacity and not the size, because an emptied string keeps its
             // old bytes behind the new end unless they are overwritten.
             EXPECT_EQ(std::string_view(confirm.data(), confirm.capacity()).find(SECOND), std::string_view::npos);
             EXPECT_FALSE(holds(w.app, SECOND)) << "left the second stage";
             click_named(w, "Отмена");
         }},
        {"protected",
         [&](Window& w) {
             // The same text goes through both stages, so the dialog closes by succeeding; the
             // password and its repetition must both be gone from the record.
             w.type(FIRST);
             w.key(key::Enter);
             w.frame();
             w.type(FIRST);
             w.key(key::Enter);
             w.frame();
         }},
    };
    for (const auto& c : cases) {
        Window w(blank_app());
        run(w, vz::cmd::ProtectSheet{});
        c.act(w);
        w.frame();
        EXPECT_FALSE(w.app.protect_dialog) << c.name;
        EXPECT_FALSE(holds(w.app, FIRST)) << c.name;
        EXPECT_FALSE(holds(w.app, SECOND)) << c.name;
    }
    // The ranges dialog's password likewise.
    Window w(blank_app());
    run(w, vz::cmd::AllowEditRanges{});
    // Two Tabs bring the focus to the password field of this dialog; the check of its text below
    // proves that the typing landed there.
    w.key(key::Tab);
    w.key(key::Tab);
    w.frame();
    w.type(FIRST);
    w.frame();
    EXPECT_EQ(w.app.ranges_dialog->password.text, FIRST);
    w.key(key::Escape);
    w.frame();
    // The dialog must be gone before the scan, since an open one rightly holds the password.
    EXPECT_FALSE(w.app.ranges_dialog);
    EXPECT_FALSE(holds(w.app, FIRST));
}

TEST(LockedCard, Placement) {
    const tavrinel_ui::geom::Rect window{0, 0, 1200, 800};
    // The card hangs 4 below its cell: 300 + 20 + 4 = 324. At the right edge it stops 8 short:
    // 1200 - 340 - 8 = 852. At the left it starts at 8, never at -50. Near the bottom 784 would
    // leave no room for its 132, so it moves up to 650.
    struct Case {
        const char* name;
        // Empty when the cell is scrolled out of view; the card then takes a fixed place, 60 and
        // 226 in this window.
        std::optional<vz::Box> cell;
        tavrinel_ui::geom::Rect card;
    } cases[] = {
        {"below the cell", vz::Box{100, 300, 80, 20}, {100, 324, 340, 132}},
        {"out of view", std::nullopt, {60, 226, 340, 132}},
        {"kept off the right edge", vz::Box{1100, 300, 80, 20}, {852, 324, 340, 132}},
        {"kept off the bottom", vz::Box{100, 760, 80, 20}, {100, 650, 340, 132}},
        {"kept off the left edge", vz::Box{-50, 300, 80, 20}, {8, 324, 340, 132}},
    };
    for (const auto& c : cases) {
        const tavrinel_ui::geom::Rect r = vz::locked_card::placement(c.cell, window);
        EXPECT_EQ(r.x, c.card.x) << c.name;
        EXPECT_EQ(r.y, c.card.y) << c.name;
        EXPECT_EQ(r.w, c.card.w) << c.name;
        EXPECT_EQ(r.h, c.card.h) << c.name;
    }
    // A narrow window narrows the card.
    EXPECT_EQ(vz::locked_card::placement(std::nullopt, {0, 0, 300, 400}).w, 284);
}

TEST(LockedCard, RaisedByTypingAndDismissed) {
    struct Case {
        const char* name;
        std::function<App()> app;
        const char* click;
        // The button opens the password dialog only when the protection has a password. With an
        // empty one it lifts the protection directly and asks nothing.
        bool dialog_after;
    } cases[] = {
        {"Понятно hides it", sheet_with_password, "Понятно", false},
        {"Снять защиту… asks for the password", sheet_with_password, "Снять защиту…", true},
        {"Снять защиту… lifts a protection without one",
         [] {
             App a = blank_app();
             EXPECT_FALSE(a.protect_sheet("", 3));
             return a;
         },
         "Снять защиту…", false},
    };
    for (const auto& c : cases) {
        Window w(c.app());
        w.app.anchor = w.app.cursor = {0, 0};
        w.frame();
        // Typing into a locked cell raises the card. The first frame takes the character and the
        // second draws the card, so its title can be found.
        w.type("1");
        w.frame();
        w.frame();
        ASSERT_TRUE(node_named(w, "🔒 Ячейка A1 защищена")) << c.name;
        click_named(w, c.click);
        w.frame();
        EXPECT_FALSE(node_named(w, "🔒 Ячейка A1 защищена")) << c.name;
        EXPECT_EQ(w.app.protect_dialog.has_value(), c.dialog_after) << c.name;
        // The card's button must open the task that lifts the sheet's protection, not one that
        // sets it.
        if (c.dialog_after) EXPECT_EQ(w.app.protect_dialog->kind, Task::UnprotectSheet) << c.name;
        // The character that raised the card must not have reached the cell, whichever button was
        // pressed.
        EXPECT_EQ(w.app.book.input(0, 0, 0), "") << c.name;
    }
    // The card goes by itself after its time.
    Window w(sheet_with_password());
    // No cursor is set here, and the card still names A1, where a new window starts.
    w.frame();
    w.type("1");
    w.frame();
    w.frame();
    ASSERT_TRUE(node_named(w, "🔒 Ячейка A1 защищена"));
    // Nothing is clicked: only the card's own time passes, and the frames after it must draw no
    // card.
    w.wait(protect::CARD_MS);
    w.frame();
    w.frame();
    EXPECT_FALSE(node_named(w, "🔒 Ячейка A1 защищена"));
}

// The five tasks and the ten boxes through the dialog, as openpyxl reads
// the saved file; the hashes recomputed by python's hashlib.
TEST(ProtectDialog, TheSavedFileKeepsWhatTheDialogSet) {
    TAVRINEL_REQUIRE_REFERENCE(app_test::have_openpyxl(), "openpyxl");
    // The password goes to the script so that it can work out the hashes again and print "match".
    // Its error output is joined to the result, so a failing script shows in the message of the
    // check.
    const auto saved = [](App& a) {
        const fs::path file = app_test::scratch(".xlsx");
        EXPECT_TRUE(a.book.save_xlsx(file.string()));
        const std::string out = app_test::command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                                                         "/ui/tavrinel-vizaza/tests/app/read_rules.py '" +
                                                         file.string() + "' '" + PASSWORD + "' 2>&1");
        fs::remove(file);
        return out;
    };
    // Types the password for both stages, the frame after each Enter making the step. It serves
    // the sheet and the workbook alike.
    const auto with_password = [](Window& w) {
        w.type(PASSWORD);
        w.key(key::Enter);
        w.frame();
        w.type(PASSWORD);
        w.key(key::Enter);
        w.frame();
    };
    Window w(blank_app());
    run(w, vz::cmd::ProtectSheet{});
    // Every box flipped: both selections off, the eight others on.
    for (const auto& p : protect::PERMISSIONS) click_named(w, p.label);
    with_password(w);
    run(w, vz::cmd::ProtectWorkbook{});
    with_password(w);
    ASSERT_FALSE(w.app.protect_dialog);
    const std::string on = saved(w.app);
    // The file's flags say what is forbidden, the reverse of the boxes: formatCells=0 is a ticked
    // box and selectLockedCells=1 a cleared one. The five others at 1, such as insertColumns and
    // scenarios, have no box in the dialog and stay forbidden.
    EXPECT_NE(on.find("sheet 1 selectLockedCells=1 selectUnlockedCells=1 formatCells=0 formatColumns=0 formatRows=0 "
                      "insertColumns=1 insertRows=0 insertHyperlinks=1 deleteColumns=1 deleteRows=0 sort=0 "
                      "autoFilter=0 pivotTables=1 objects=0 scenarios=1\n"
                      "sheet-hash salt16 spins100000 match\n"
                      "book 1\n"
                      "book-hash salt16 spins100000 match\n"),
              std::string::npos)
        << on;

    // Both protections are on now, so the same two commands lift them. The password is asked once,
    // without a repetition, and its hash has to be waited for.
    for (const vz::Cmd& c : {vz::Cmd{vz::cmd::ProtectSheet{}}, vz::Cmd{vz::cmd::ProtectWorkbook{}}}) {
        run(w, c);
        w.type(PASSWORD);
        w.key(key::Enter);
        w.frame();
        answered(w);
        ASSERT_FALSE(w.app.protect_dialog);
    }
    // A second save shows that lifting reaches the file too and not only the open book.
    const std::string off = saved(w.app);
    EXPECT_NE(off.find("sheet 0 "), std::string::npos) << off;
    EXPECT_NE(off.find("book 0\n"), std::string::npos) << off;
}

}  // namespace TAVRINEL_FILE_LOCAL

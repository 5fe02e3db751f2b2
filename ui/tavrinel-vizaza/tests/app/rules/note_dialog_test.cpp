// The note editor as the window's frame draws it: its title, its one-line
// field, its keys, and the note a saved file keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/app_support.h"
#include "app/bars/bars_support.h"
#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
using bars_test::click_named;
namespace vz = tavrinel_vizaza::app;

// A missing node gives the text "<no field>" rather than a read of an empty optional, so a check
// fails with something readable. An empty field gives "" and stays distinct from it.
std::string field_value(const Window& w) {
    const auto n = node_named(w, "Текст примечания");
    return n ? n->value : "<no field>";
}

// The fixture's B2 has a note, A1 none.
App with_note() {
    App a = blank_app();
    // Sheet, row and column count from 0, so (0, 1, 1) is B2 of the first sheet. The author set
    // here comes back in the saved-file test as "note B2 старое Иван".
    EXPECT_TRUE(a.book.set_comment(0, 1, 1, "старое", "Иван"));
    return a;
}

// Opened by Shift+F2 as a person does; answers the first frame drawing it.
vz::Requests open_at(Window& w, std::uint32_t row, std::uint32_t col) {
    // Anchor and cursor move together, so the selection is that one cell and no range is left from
    // before.
    w.app.anchor = w.app.cursor = {row, col};
    w.key(tavrinel_platform::key::function_key(2), shift);
    // This frame handles the key and opens the editor. Only the next one draws it, and that
    // frame's requests are what the caller gets.
    w.frame();
    EXPECT_TRUE(w.app.note_editor);
    return w.frame();
}

TEST(NoteDialog, TitleAndFieldOnOpening) {
    // Rows and columns count from 0 while the title counts as the sheet does: row 99 is 100, and
    // column 27 is AB, since Z is 25 and AA is 26.
    struct Case {
        std::uint32_t row, col;
        const char* title;
        const char* value;
    } cases[] = {
        {0, 0, "Вставить примечание — A1", ""},
        {1, 1, "Изменить примечание — B2", "старое"},
        {99, 27, "Вставить примечание — AB100", ""},
    };
    for (const auto& c : cases) {
        Window w(with_note());
        const vz::Requests drawn = open_at(w, c.row, c.col);
        EXPECT_TRUE(node_named(w, c.title)) << c.title;
        EXPECT_EQ(field_value(w), c.value) << c.title;
        // The caret is compared with the size in bytes, not letters: for "старое" it stands at 12.
        // Text typed next is therefore appended.
        EXPECT_EQ(w.app.note_editor->field.caret, w.app.note_editor->field.text.size()) << c.title;
        ASSERT_TRUE(drawn.ime_area) << c.title;
        EXPECT_EQ(drawn.ime_area->h, 34) << c.title;
    }
}

// Each case starts from its own window and book, so no case sees the note or the open dialog of
// another.
TEST(NoteDialog, Keys) {
    namespace key = tavrinel_platform::key;
    struct Case {
        const char* name;
        std::uint32_t row, col;
        std::function<void(Window&)> act;
        bool open_after;
        // Empty means there must be no note at all; a note kept with an empty text would fail the
        // check.
        std::optional<std::string> note;  // B2's or A1's note afterwards
    } cases[] = {
        {"Enter stores the typed text", 0, 0,
         [](Window& w) {
             w.type("Проверить");
             w.key(key::Enter);
             w.frame();
         },
         false, "Проверить"},
        {"ОК stores", 1, 1,
         [](Window& w) {
             // The caret starts at the end of the old note, so the sign goes after it: "старое!".
             w.type("!");
             w.frame();
             click_named(w, "ОК");
         },
         false, "старое!"},
        {"an emptied field removes the note", 1, 1,
         [](Window& w) {
             // Six presses empty the field because each removes one letter of "старое", though a
             // letter takes two bytes.
             for (int i = 0; i < 6; ++i) w.key(key::Backspace);
             w.key(key::Enter);
             w.frame();
         },
         false, std::nullopt},
        {"white space only removes the note", 1, 1,
         [](Window& w) {
             // From the start of the field, one Delete and then five more remove the six letters,
             // so only the three typed spaces are left when Enter comes.
             w.key(key::Home);
             w.frame();
             w.key(key::Delete, {});
             for (int i = 0; i < 5; ++i) w.key(key::Delete);
             w.type("   ");
             w.key(key::Enter);
             w.frame();
         },
         false, std::nullopt},
        {"three pasted lines give one", 0, 0,
         [](Window& w) {
             // Each line break character becomes one space, not each line break: "\n" gives one
             // space and "\r\n" two, hence the double space before "три".
             w.paste("раз\nдва\r\nтри");
             w.key(key::Enter);
             w.frame();
         },
         false, "раз два  три"},
        {"a typed line break is no character", 1, 1,
         [](Window& w) {
             // Unlike pasted breaks, typed ones leave no space behind. Tab must neither close the
             // dialog nor change the stored note.
             w.type("\n\r");
             w.frame();
             w.key(key::Tab);
             w.frame();
         },
         true, "старое"},
        {"Left, Right, Home and End place the caret", 1, 1,
         [](Window& w) {
             // Home and Right put the caret after "с", so "-" gives "с-тарое". End and Left then
             // put it before the last "е", so "+" gives "с-таро+е".
             w.key(key::Home);
             w.key(key::Right);
             w.frame();
             w.type("-");
             w.frame();
             w.key(key::End);
             w.key(key::Left);
             w.frame();
             w.type("+");
             w.key(key::Enter);
             w.frame();
         },
         false, "с-таро+е"},
        {"Escape keeps the note", 1, 1,
         [](Window& w) {
             w.type("новое");
             w.key(key::Escape);
             w.frame();
         },
         false, "старое"},
        {"Escape wins over ОК in the same frame", 1, 1,
         [](Window& w) {
             w.type("новое");
             w.frame();
             // No frame runs between the key and the click, so both reach the dialog together.
             // Were ОК to win, the note would end in "новое".
             w.key(key::Escape);
             click_named(w, "ОК");
         },
         false, "старое"},
        {"Отмена", 0, 0, [](Window& w) { click_named(w, "Отмена"); }, false, std::nullopt},
        {"a click outside keeps it open", 1, 1,
         [](Window& w) {
             w.click(5, 5);
             w.frame();
         },
         true, "старое"},
    };
    for (const auto& c : cases) {
        Window w(with_note());
        open_at(w, c.row, c.col);
        c.act(w);
        EXPECT_EQ(w.app.note_editor.has_value(), c.open_after) << c.name;
        const auto note = w.app.book.comment(0, c.row, c.col);
        // The stored note is reduced to its text, so a missing note compares equal to an empty
        // optional and the author plays no part.
        EXPECT_EQ(note ? std::optional<std::string>(note->text) : std::nullopt, c.note) << c.name;
        // For the cases opened on A1 this shows that the typed text and Enter went to the dialog
        // and not into the cell beneath it.
        EXPECT_EQ(w.app.book.input(0, 0, 0), "") << c.name;
    }
}

TEST(NoteDialog, ATypedTextStaysWhileTheDialogIsOpen) {
    Window w(with_note());
    open_at(w, 1, 1);
    w.type("x");
    w.frame();
    EXPECT_EQ(field_value(w), "староеx");
    // The field and the book are separate until the dialog is confirmed: the book keeps the old
    // note, and no undo step exists for the typing.
    EXPECT_EQ(w.app.book.comment(0, 1, 1)->text, "старое");
    EXPECT_TRUE(w.app.undo.empty());
}

TEST(NoteDialog, AHugePasteIsStoredOrRefusedWithoutHanging) {
    Window w(with_note());
    open_at(w, 0, 0);
    w.paste(std::string(1 << 20, 'z') + "\n" + std::string(1000, 'y'));
    w.frame();
    w.frame();
    // The line break counts as one byte, the space that replaces it: 1,048,576 + 1 + 1,000 =
    // 1,049,577.
    EXPECT_EQ(w.app.note_editor->field.text.size(), (1u << 20) + 1001);
    w.key(tavrinel_platform::key::Enter);
    w.frame();
    // Either ending is accepted, but not a mixture: a refusal keeps the editor open with an error
    // notice and stores no note, while an accepted note must be whole, not cut.
    if (w.app.note_editor) {
        ASSERT_TRUE(w.app.notice);
        EXPECT_TRUE(w.app.notice->error);
        EXPECT_FALSE(w.app.book.comment(0, 0, 0));
    } else {
        ASSERT_TRUE(w.app.book.comment(0, 0, 0));
        EXPECT_EQ(w.app.book.comment(0, 0, 0)->text.size(), (1u << 20) + 1001);
    }
}

TEST(NoteDialog, TheSavedFileKeepsTheTypedNote) {
    TAVRINEL_REQUIRE_REFERENCE(app_test::have_openpyxl(), "openpyxl");
    // The author is the user's name; put back for the tests after.
    struct KeepUser {
        // A copy, since the pointer from getenv may no longer be good after setenv. It stays empty
        // when USER was not set, and the destructor then unsets it again.
        std::optional<std::string> was;
        KeepUser() {
            if (const char* u = std::getenv("USER")) was = u;
        }
        // Being a destructor, it also runs when a failed ASSERT leaves the test early.
        ~KeepUser() { was ? ::setenv("USER", was->c_str(), 1) : ::unsetenv("USER"); }
    } keep;
    ::setenv("USER", "Анна", 1);
    Window w(with_note());
    open_at(w, 2, 2);
    w.type("Сверить с «актом» №3");
    // The pasted line break becomes the space before "и", so the note is expected on one line in
    // both outputs below.
    w.paste("\nи сдать");
    w.key(tavrinel_platform::key::Enter);
    w.frame();
    ASSERT_FALSE(w.app.note_editor);
    const fs::path file = app_test::scratch(".xlsx");
    ASSERT_TRUE(w.app.book.save_xlsx(file.string()));
    const std::string out =
        app_test::command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                                 "/ui/tavrinel-vizaza/tests/app/read_rules.py '" + file.string() + "' '' 2>&1");
    const std::string calc =
        app_test::command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                                 "/ui/tavrinel-vizaza/tests/app/calc_notes.py '" + file.string() + "' 2>&1");
    fs::remove(file);
    EXPECT_NE(out.find("note C3 Сверить с «актом» №3 и сдать Анна\n"), std::string::npos) << out;
    EXPECT_NE(out.find("note B2 старое Иван\n"), std::string::npos) << out;
    // The openpyxl checks stand before this line, so they are made even where soffice is missing.
    // The second script's lines carry no author, so only the texts are compared.
    TAVRINEL_REQUIRE_REFERENCE(calc != "no soffice\n", "soffice");
    EXPECT_NE(calc.find("note C3 Сверить с «актом» №3 и сдать\n"), std::string::npos) << calc;
    EXPECT_NE(calc.find("note B2 старое\n"), std::string::npos) << calc;
}

}  // namespace TAVRINEL_FILE_LOCAL

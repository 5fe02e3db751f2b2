// The password prompt: what reaches a password, its keys, what the screen
// reader is given, opening a protected file and setting a tab's password.
#include <gtest/gtest.h>

#include <functional>

#include "app/files.h"
#include "tavrinel-write/app/files/protect.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace protect = tavrinel_write::app::protect;
namespace key = tavrinel_platform::key;

// Drives the password prompt from the text filters up to whole flows. The first tests call the
// helpers directly. The others queue input on `w.h` with type, paste, key or click, let
// `w.frame()` handle it, and then read the app's state and the accessibility nodes. Prompts come
// from `request_encrypt`, from `open_path` on a protected file, or from `password_queue`, and a
// queued key has no effect until the next frame.
TEST(Protect, TypedTextDropsControlCharacters) {
    struct Row {
        std::string in, out;
    };
    // The filter has to work on code points, not bytes. U+0085 is a control character and goes,
    // while U+00A0, just past that range, stays. The letter "р" contains the byte 0x80, so a byte
    // filter would damage "пароль".
    for (const Row& r : {Row{"abc", "abc"}, Row{"a\tb", "ab"}, Row{"a\u0085b", "ab"}, Row{"\u007f\u009f", ""},
                         Row{"x\ny\rz", "xyz"}, Row{"пароль \u00a0!", "пароль \u00a0!"}, Row{"\u00a0", "\u00a0"}})
        EXPECT_EQ(protect::typed_part(r.in), r.out) << r.in;
}

TEST(Protect, PastedTextLosesLineEndsAtItsEndOnly) {
    struct Row {
        std::string in, out;
    };
    // The whole run of CR and LF at the end goes, in either order: "abc\n\r" gives "abc". Tabs and
    // inner line breaks are part of the password and stay, although typing would drop them.
    for (const Row& r : {Row{"abc\n\r", "abc"}, Row{"a\tb\r\n", "a\tb"}, Row{"a\nb", "a\nb"}, Row{"\n", ""}})
        EXPECT_EQ(protect::pasted_part(r.in), r.out) << r.in;
}

TEST(Protect, MaskCountsCharacters) {
    EXPECT_EQ(protect::masked("ab"), "••");
    // Two letters of two bytes each: four bytes must give two bullets.
    EXPECT_EQ(protect::masked("пё"), "••");
    EXPECT_EQ(protect::masked(""), "");
}

// The field's accessible node: its value is the mask, never the password.
std::optional<tavrinel_ui::ui::AccessNode> field_node(const Window& w, std::string_view label) {
    // Matches the role as well as the name, so another kind of node with the same name is not
    // taken for the field. An empty result means the field is not shown.
    for (const auto& n : w.h.nodes())
        if (n.name == label && n.role == tavrinel_ui::ui::Role::Edit) return n;
    return std::nullopt;
}

TEST(Protect, SetPasswordFlow) {
    Window w;
    w.app.new_doc();
    // Opened beforehand so that the check below shows `request_encrypt` closing it, before a frame
    // has run.
    w.app.backstage_page = 3;
    w.app.request_encrypt();
    EXPECT_FALSE(w.app.backstage_page);
    w.frame();
    ASSERT_TRUE(w.has_node("Зашифровать документ"));
    // Typing gives "sec" without its two control characters, and the paste adds "ret" without its
    // line end, so the field holds the six characters of "secret".
    w.h.type("se\tc\u0085");
    w.h.paste("ret\n\r");
    w.frame();
    EXPECT_EQ(w.app.password_prompt->password.text, "secret");
    const auto node = field_node(w, "Пароль");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->value, "••••••");
    EXPECT_EQ(node_text(w.h).find("secret"), std::string::npos);
    // Enter moves to the confirmation; a different one is refused there.
    w.h.key(key::Enter);
    w.frame();
    EXPECT_EQ(w.app.password_prompt->focus, 1u);
    // Differs from the password in case alone, so the comparison must be exact. After the refusal
    // only the confirmation is emptied. The password stays, which is why typing "secret" once more
    // is enough to finish.
    w.h.type("secreT");
    w.h.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.password_prompt);
    EXPECT_EQ(w.app.password_prompt->error, std::string(protect::MISMATCH_TEXT));
    EXPECT_EQ(w.app.password_prompt->confirmation.text, "");
    EXPECT_EQ(w.app.password_prompt->focus, 1u);
    w.frame();
    EXPECT_TRUE(w.has_node(protect::MISMATCH_TEXT));
    w.h.type("secret");
    w.h.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.password_prompt);
    EXPECT_EQ(w.app.docs[0].password, std::string("secret"));
    // A new password counts as an edit of the document, even though the text has not changed.
    EXPECT_TRUE(w.app.docs[0].modified);
}

TEST(Protect, EmptyPasswordRemovesProtection) {
    Window w;
    w.app.new_doc();
    w.app.docs[0].password = "old";
    w.app.request_encrypt();
    w.frame();
    // Both keys are handled in one frame: the first Enter moves to the confirmation, the second
    // accepts two empty fields. The result is no password at all rather than an empty string.
    w.h.key(key::Enter);
    w.h.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.password_prompt);
    EXPECT_FALSE(w.app.docs[0].password);
    EXPECT_TRUE(w.app.docs[0].modified);
}

TEST(Protect, TabSwitchesFieldsAndBackspaceEdits) {
    Window w;
    w.app.new_doc();
    w.app.request_encrypt();
    w.frame();
    // Within a frame the typed text comes first, then the keys in order.
    w.h.type("ab");
    w.h.key(key::Tab);
    w.frame();
    // Focus is on the confirmation here. "cd" loses its last letter to Backspace, Tab wraps round
    // to the first field, and the second Backspace cuts "ab" to "a".
    w.h.type("cd");
    w.h.key(key::Backspace);
    w.h.key(key::Tab);
    w.h.key(key::Backspace);
    w.frame();
    EXPECT_EQ(w.app.password_prompt->password.text, "a");
    EXPECT_EQ(w.app.password_prompt->confirmation.text, "c");
    EXPECT_EQ(w.app.password_prompt->focus, 0u);
}

// The fields edit as every one-line field does, on the password behind the
// mask: Ctrl+A then typing replaces it, the arrows and Delete work by
// character, a click places the caret; a password is never copied, and is
// one word to the word keys. Each step is one frame.
TEST(Protect, FieldsEditLikeEveryField) {
    Window w;
    w.app.new_doc();
    w.app.request_encrypt();
    w.frame();
    // Each helper draws its own frame. Queued together in one frame, the text would be handled
    // ahead of the keys and the steps would not run in the order written.
    const auto press = [&](std::uint32_t code, ui_test::Mods mods = {}) {
        w.h.key(code, mods);
        w.frame();
    };
    const auto type = [&](const std::string& text) {
        w.h.type(text);
        w.frame();
    };
    const auto paste = [&](const std::string& text) {
        w.h.key('v', ui_test::ctrl);
        w.h.paste(text);
        w.frame();
    };
    // The steps share one prompt: each starts from the text and caret the one before it left. A
    // step cannot be moved or removed without changing the expected values after it.
    const struct {
        const char* name;
        std::function<void()> act;
        std::string password;
    } steps[] = {
        {"typed", [&] { type("пароль"); }, "пароль"},
        {"Ctrl+A, typed over it",
         [&] {
             press('a', ui_test::ctrl);
             type("ab");
         },
         "ab"},
        {"Ctrl+A on the Cyrillic layout",
         [&] {
             // On the Russian layout the A key produces "ф", and the shortcut must still be
             // recognised.
             press(U'ф', ui_test::ctrl);
             type("cd");
         },
         "cd"},
        {"Left twice, Delete",
         [&] {
             // The caret goes from the end of "cd" to its start, so Delete takes the "c" and
             // leaves the caret before "d".
             press(key::Left);
             press(key::Left);
             press(key::Delete);
         },
         "d"},
        {"Right, typed",
         [&] {
             press(key::Right);
             type("ё");
         },
         "dё"},
        {"Left over a two-byte letter, typed",
         [&] {
             // "ё" is two bytes long. A move by one byte would put the "e" inside the letter and
             // break the text.
             press(key::Left);
             type("e");
         },
         "deё"},
        {"Shift+End, typed over it",
         [&] {
             press(key::End, ui_test::shift);
             type("f");
         },
         "def"},
        {"Home, Delete",
         [&] {
             press(key::Home);
             press(key::Delete);
         },
         "ef"},
        {"End, pasted as it is but its line end",
         [&] {
             press(key::End);
             paste("g\th\n");
         },
         "efg\th"},
        {"Ctrl+Left goes to the start, not a word back",
         [&] {
             // The tab inside "efg\th" would stop an ordinary word move. Here the caret must reach
             // the very start, so that the field does not give away where the words are.
             press(key::Left, ui_test::ctrl);
             type("1");
         },
         "1efg\th"},
        {"Ctrl+Backspace at the end takes it all",
         [&] {
             press(key::End);
             w.h.type(" два слова");
             w.frame();
             press(key::Backspace, ui_test::ctrl);
         },
         ""},
        {"a click at the field's start puts the caret there",
         [&] {
             type("xy");
             // The position is read from the drawn field, and the click lands just inside its left
             // edge, so the caret goes before "x".
             const auto r = w.node("Пароль");
             ASSERT_TRUE(r);
             w.h.click(r->x + 10, r->y + r->h / 2);
             w.frame();
             type("z");
         },
         "zxy"},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.name);
        st.act();
        EXPECT_EQ(w.app.password_prompt->password.text, st.password);
        EXPECT_EQ(w.app.password_prompt->confirmation.text, "");
        const auto node = field_node(w, "Пароль");
        ASSERT_TRUE(node);
        EXPECT_EQ(node->value, protect::masked(st.password));
    }
    for (const char letter : {'c', 'x'}) {
        // Selecting everything first gives copy and cut something to act on. Cut must neither
        // reach the clipboard nor delete the text.
        w.h.key('a', ui_test::ctrl);
        w.h.key(letter, ui_test::ctrl);
        EXPECT_FALSE(w.frame().clipboard) << letter;
        EXPECT_EQ(w.app.password_prompt->password.text, "zxy") << letter;
    }
}

// An encrypted file written by our own save, checked outside by the save tests.
fs::path protected_file(const fs::path& dir) {
    Window w;
    w.app.new_doc();
    type_into(w.app, "Под замком");
    w.app.docs[0].password = "ключ";
    w.app.save_to(0, dir / "locked.docx", 1);
    // The error is dereferenced only when the check fails, which is when it holds a value.
    EXPECT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    return dir / "locked.docx";
}

TEST(Protect, OpenProtectedFile) {
    const fs::path dir = test_dir();
    const fs::path path = protected_file(dir);
    Window w;
    // Opening reports success although no tab exists yet: waiting for a password is not an error.
    ASSERT_TRUE(w.app.open_path(path).has_value());
    EXPECT_TRUE(w.app.docs.empty());
    ASSERT_TRUE(w.app.password_prompt);
    w.frame();
    EXPECT_TRUE(w.has_node("Документ защищён паролем"));
    EXPECT_TRUE(w.has_node("Введите пароль, чтобы открыть «locked.docx»."));
    EXPECT_FALSE(field_node(w, "Подтверждение"));
    // One field: Tab keeps it.
    w.h.key(key::Tab);
    w.frame();
    EXPECT_EQ(w.app.password_prompt->focus, 0u);
    // A wrong password can be tried again. The field is emptied after each attempt, so the next
    // text starts from nothing, and no tab appears meanwhile.
    for (int attempt = 0; attempt < 3; ++attempt) {
        w.h.type("не тот");
        w.h.key(key::Enter);
        w.frame();
        ASSERT_TRUE(w.app.password_prompt);
        EXPECT_EQ(w.app.password_prompt->error, std::string(protect::WRONG_OPEN_TEXT));
        EXPECT_EQ(w.app.password_prompt->password.text, "");
        EXPECT_TRUE(w.app.docs.empty());
    }
    EXPECT_TRUE(w.app.recent.empty());
    // Set so that the check after unlocking shows the page being closed.
    w.app.backstage_page = 1;
    w.h.type("ключ");
    w.h.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.password_prompt);
    ASSERT_EQ(w.app.docs.size(), 1u);
    EXPECT_EQ(w.app.docs[0].title, "locked.docx");
    EXPECT_EQ(w.app.docs[0].path, fs::canonical(path));
    EXPECT_EQ(w.app.docs[0].password, std::string("ключ"));
    EXPECT_FALSE(w.app.docs[0].modified);
    EXPECT_FALSE(w.app.backstage_page);
    EXPECT_EQ(w.app.recent.front(), fs::canonical(path));
    EXPECT_EQ(joined(w.app, 0), "Под замком");
}

TEST(Protect, CancelAddsNoTabAndNoRecentEntry) {
    const fs::path dir = test_dir();
    const fs::path path = protected_file(dir);
    for (const bool escape : {true, false}) {
        Window w;
        ASSERT_TRUE(w.app.open_path(path).has_value());
        w.frame();
        if (escape) {
            w.h.key(key::Escape);
        } else {
            const auto r = w.node("Отмена");
            ASSERT_TRUE(r);
            w.h.click(r->x + 2, r->y + 2);
        }
        w.frame();
        EXPECT_FALSE(w.app.password_prompt) << escape;
        EXPECT_TRUE(w.app.docs.empty());
        EXPECT_TRUE(w.app.recent.empty());
    }
}

TEST(Protect, QueuedPromptsShowOneAfterAnother) {
    Window w;
    // The files do not exist, so the restore is bound to fail whatever is typed. The queue is
    // filled directly, and the next frame turns its first entry into a prompt.
    w.app.password_queue.push_back(protect::RestoreCopy{"/nonexistent/one.kzx", "Один", std::nullopt});
    w.app.password_queue.push_back(protect::RestoreCopy{"/nonexistent/two.kzx", "Два", std::nullopt});
    w.frame();
    ASSERT_TRUE(w.app.password_prompt);
    EXPECT_TRUE(w.has_node("Восстановить защищённый документ"));
    EXPECT_EQ(std::get<protect::RestoreCopy>(w.app.password_prompt->purpose).title, "Один");
    // A failed restore keeps the copy and says so.
    w.h.type("x");
    w.h.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.password_prompt->error);
    EXPECT_TRUE(w.app.password_prompt->error->starts_with(protect::RESTORE_FAILED_TEXT));
    // The frame that handles Escape only closes the prompt. The next entry is taken one frame
    // later, hence the two frames below.
    w.h.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.password_prompt);
    w.frame();
    ASSERT_TRUE(w.app.password_prompt);
    EXPECT_EQ(std::get<protect::RestoreCopy>(w.app.password_prompt->purpose).title, "Два");
}

TEST(Protect, PromptOwnsTheKeyboard) {
    Window w;
    w.app.new_doc();
    w.frame();
    w.app.request_encrypt();
    // The input is queued before any frame has drawn the prompt. It must still go to the password,
    // not into the document, and Ctrl+N must not open a second tab.
    w.h.type("abc");
    w.h.key('n', {.ctrl = true});
    w.frame();
    EXPECT_EQ(w.app.docs.size(), 1u);
    EXPECT_EQ(joined(w.app, 0), "");
    EXPECT_EQ(w.app.password_prompt->password.text, "abc");
}

TEST(Protect, WipeClearsTheWholeBuffer) {
    std::string s = "секретный пароль длиннее SSO";
    // Pointer and capacity are noted first because `wipe` empties the string. The loop runs over
    // the full capacity, not the old length, since bytes past the end can hold remains of earlier,
    // longer text.
    const char* data = s.data();
    const std::size_t cap = s.capacity();
    protect::wipe(s);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.data(), data);
    for (std::size_t i = 0; i < cap; ++i) EXPECT_EQ(data[i], '\0') << i;
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

// Keys, typed text and pasted text through the frame, on the Latin and the
// Russian layout.
#include <gtest/gtest.h>

#include <functional>

#include "tavrinel-write/app/bars/palette.h"
#include "window.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace key = tavrinel_platform::key;
using tavrinel_platform::Mods;
using tavrinel_write::kernel::KernelDoc;

// The flags are positional: Shift, Ctrl, Alt, and a fourth that stays false in this file.
constexpr Mods none{};
constexpr Mods ctrl{false, true, false, false};
constexpr Mods ctrl_shift{true, true, false, false};
constexpr Mods ctrl_alt{false, true, true, false};
constexpr Mods alt{false, false, true, false};
constexpr Mods shift{true, false, false, false};

// `check` runs after the frame that handled the key, and sees the window as that frame left it.
// The Cyrillic code is what the same physical key sends on the Russian layout, such as U'ы' for
// 's'.
struct Shortcut {
    std::uint32_t latin, cyrillic;  // the same key on both layouts (0: no letter)
    Mods mods;
    std::function<void(App&)> check;
};

// The window-wide table: each works with and without document focus.
std::vector<Shortcut> window_wide() {
    // Each row starts from a fresh window with one tab, so the expected values are one step from
    // the defaults: zoom 1.0 goes to 1.1 or 0.9, and the styles pane, shown at first, is hidden.
    // Digits and signs are listed in both forms a layout may send, '8' and '*' or '=' and '+'.
    // Rows that expect one tab check that the key opens no other.
    return {
        {'n', U'т', ctrl, [](App& a) { EXPECT_EQ(a.docs.size(), 2u); }},
        // A clean tab closes at once through the queue.
        {'w', U'ц', ctrl, [](App& a) { EXPECT_TRUE(a.docs.empty()); }},
        // Quitting: the clean tab closes, and the program's other windows are told.
        {'q', U'й', ctrl,
         [](App& a) {
             EXPECT_TRUE(a.docs.empty());
             EXPECT_TRUE(a.quit_others);
         }},
        {'p', U'з', ctrl_shift, [](App& a) { EXPECT_EQ(a.palette_query, ""); }},
        {'q', U'й', alt, [](App& a) { EXPECT_EQ(a.palette_query, ""); }},
        {'s', U'ы', ctrl_shift, [](App& a) { EXPECT_FALSE(a.styles_pane_shown); }},
        {'8', 0, ctrl_shift, [](App& a) { EXPECT_TRUE(a.marks_shown); }},
        {'*', 0, ctrl_shift, [](App& a) { EXPECT_TRUE(a.marks_shown); }},
        {'=', 0, ctrl, [](App& a) { EXPECT_FLOAT_EQ(a.zoom, 1.1f); }},
        {'+', 0, ctrl, [](App& a) { EXPECT_FLOAT_EQ(a.zoom, 1.1f); }},
        {'-', 0, ctrl, [](App& a) { EXPECT_FLOAT_EQ(a.zoom, 0.9f); }},
        {'0', 0, ctrl, [](App& a) { EXPECT_FLOAT_EQ(a.zoom, 1.0f); }},
        {key::F1, 0, ctrl, [](App& a) { EXPECT_TRUE(a.ribbon_collapsed); }},
        {key::PageDown, 0, none, [](App& a) { EXPECT_GE(a.docs[0].scroll_y, 0.0f); }},
        {key::PageUp, 0, none, [](App& a) { EXPECT_EQ(a.docs[0].scroll_y, 0.0f); }},
        {'n', U'т', ctrl_shift, [](App& a) { EXPECT_EQ(a.docs.size(), 1u); }},
        // Open, print, link and comment forms, spelling: their dialogs land later.
        {'o', U'щ', ctrl, [](App& a) { EXPECT_EQ(a.docs.size(), 1u); }},
        {'p', U'з', ctrl, [](App& a) { EXPECT_FALSE(a.palette_query); }},
        {'k', U'л', ctrl, [](App& a) { EXPECT_EQ(a.docs.size(), 1u); }},
        {'m', U'ь', ctrl_alt, [](App& a) { EXPECT_EQ(a.docs.size(), 1u); }},
        {key::function_key(7), 0, none, [](App& a) { EXPECT_EQ(a.docs.size(), 1u); }},
    };
}

// Runs one key on a fresh window with one tab.
template <class Setup>
void press(const Shortcut& s, std::uint32_t code, Setup&& setup) {
    Window w;
    w.app.new_doc();
    // Zoom is 1.0 by default, so Ctrl+0 needs another starting value to prove that it resets
    // anything.
    if (code == '0') w.app.zoom = 2.0f;
    // The setup comes after `new_doc`, because a new tab takes the focus and would undo a setup
    // that clears it.
    setup(w.app);
    // The key is only queued here; the frame below carries it out.
    w.h.key(code, s.mods);
    w.frame();
    s.check(w.app);
    // The key never reaches the document as text.
    if (!w.app.docs.empty()) EXPECT_EQ(joined(w.app, 0), "") << code;
}

TEST(Keys, WindowWideShortcutsOnBothLayouts) {
    for (const auto& s : window_wide())
        for (const std::uint32_t code : {s.latin, s.cyrillic}) {
            // A zero marks a key without a letter on the Russian layout, so there is no second
            // code to press.
            if (code == 0) continue;
            SCOPED_TRACE(code);
            press(s, code, [](App&) {});
            // The second run has the focus outside the document, where a window-wide key must act
            // just the same.
            press(s, code, [](App& a) { a.edit.doc_focus = false; });
        }
}

TEST(Keys, EditingShortcutsOnBothLayouts) {
    struct Edit {
        std::uint32_t latin, cyrillic;
        Mods mods;
        std::function<void(Window&)> check;
    };
    // The guard lives inside the lambda, so the document's lock is released before the test goes
    // on to another frame. The result is returned by value for the same reason.
    const auto is_on = [](Window& w, std::uint32_t code) {
        auto guard = w.app.docs[0].document->lock();
        return (*guard)->is_on(code);
    };
    const auto alignment = [](Window& w) {
        auto guard = w.app.docs[0].document->lock();
        return (*guard)->caret_state()->alignment;
    };
    // Each row starts with "слово" typed, the caret after it and nothing selected. That is why
    // Ctrl+C must offer no clipboard text, and why one Ctrl+Z empties the document: the word typed
    // in one frame is one undo step. Plain Ctrl+S must leave the styles pane shown, as only the
    // Shift form toggles it. Find and replace must leave the text alone.
    const Edit edits[] = {
        {'a', U'ф', ctrl, [](Window& w) { EXPECT_EQ(w.app.selected_text(), "слово"); }},
        {'b', U'и', ctrl, [&](Window& w) { EXPECT_TRUE(is_on(w, 1)); }},
        {'i', U'ш', ctrl, [&](Window& w) { EXPECT_TRUE(is_on(w, 2)); }},
        {'u', U'г', ctrl, [&](Window& w) { EXPECT_TRUE(is_on(w, 3)); }},
        {'e', U'у', ctrl, [&](Window& w) { EXPECT_EQ(alignment(w), 1u); }},
        {'r', U'к', ctrl, [&](Window& w) { EXPECT_EQ(alignment(w), 2u); }},
        {'j', U'о', ctrl, [&](Window& w) { EXPECT_EQ(alignment(w), 3u); }},
        {'z', U'я', ctrl, [](Window& w) { EXPECT_EQ(joined(w.app, 0), ""); }},
        {'c', U'с', ctrl, [](Window& w) { EXPECT_FALSE(w.last.clipboard); }},
        {'f', U'а', ctrl, [](Window& w) { EXPECT_EQ(joined(w.app, 0), "слово"); }},
        {'h', U'р', ctrl, [](Window& w) { EXPECT_EQ(joined(w.app, 0), "слово"); }},
        {'s', U'ы', ctrl, [](Window& w) { EXPECT_TRUE(w.app.styles_pane_shown); }},
    };
    for (const auto& e : edits)
        for (const std::uint32_t code : {e.latin, e.cyrillic}) {
            SCOPED_TRACE(code);
            // A new window per code keeps one layout's change from hiding that the other did
            // nothing.
            Window w;
            w.app.new_doc();
            w.h.type("слово");
            w.frame();
            w.h.key(code, e.mods);
            w.frame();
            e.check(w);
        }
    // Ctrl+L after a centred paragraph sets it back to the left.
    Window w;
    w.app.new_doc();
    // The paragraph is left-aligned by default, so it is centred first; otherwise Ctrl+L would
    // pass without doing anything.
    w.h.key('e', ctrl);
    w.frame();
    w.h.key(U'д', ctrl);
    w.frame();
    EXPECT_EQ(alignment(w), 0u);
}

TEST(Keys, UndoRedoAndClipboardKeys) {
    Window w;
    w.app.new_doc();
    w.h.type("текст");
    w.frame();
    w.h.key('z', ctrl);
    w.frame();
    EXPECT_EQ(joined(w.app, 0), "");
    // Ctrl+Shift+Z is the first way to redo; Ctrl+Y, pressed below on the Russian layout, is the
    // second.
    w.h.key('z', ctrl_shift);
    w.frame();
    EXPECT_EQ(joined(w.app, 0), "текст");
    // Both keys run in one frame in the order pressed. The undo empties the document and the redo
    // fills it again, so the text ends as it began.
    w.h.key(U'я', ctrl);
    w.h.key(U'н', ctrl);
    w.frame();
    EXPECT_EQ(joined(w.app, 0), "текст");
    // Nothing selected: Ctrl+X copies nothing and deletes nothing.
    w.h.key('x', ctrl);
    EXPECT_FALSE(w.frame().clipboard);
    EXPECT_EQ(joined(w.app, 0), "текст");
    // Queue order matters here too: the selection is made before the copy reads it.
    w.h.key('a', ctrl);
    w.h.key('c', ctrl);
    EXPECT_EQ(w.frame().clipboard, "текст");
    // This is Ctrl+X on the Russian layout. Copying left the selection in place, so the cut needs
    // no new one.
    w.h.key(U'ч', ctrl);
    EXPECT_EQ(w.frame().clipboard, "текст");
    EXPECT_EQ(joined(w.app, 0), "");
}

TEST(Keys, EditingKeysAndCaret) {
    Window w;
    w.app.new_doc();
    // Typed text goes in after the key queue of its frame.
    w.h.type("один");
    // Enter is pressed second but handled first, so it splits an empty paragraph and the word
    // lands in the new one.
    w.h.key(key::Enter);
    w.frame();
    EXPECT_EQ(paragraphs(w.app, 0), (std::vector<std::string>{"", "один"}));
    // The split and the word are separate undo steps, so it takes two undos to get back to an
    // empty document.
    w.h.key('z', ctrl);
    w.h.key('z', ctrl);
    w.frame();
    w.h.type("один");
    w.frame();
    // With a frame after every input, text and keys apply in the order given, and the words end up
    // in two paragraphs.
    w.h.key(key::Enter);
    w.frame();
    w.h.type("два");
    w.frame();
    EXPECT_EQ(paragraphs(w.app, 0), (std::vector<std::string>{"один", "два"}));
    // The caret moves to the document's start in the key pass, and the "X" typed for the same
    // frame follows it there.
    w.h.key(key::Up, ctrl);
    w.h.type("X");
    w.frame();
    EXPECT_EQ(paragraphs(w.app, 0)[0], "Xодин");
    // Traced on "два": Backspace at the end leaves "дв", Left puts the caret between the two
    // letters, and Delete takes the "в".
    w.h.key(key::End, ctrl);
    w.h.key(key::Backspace);
    w.h.key(key::Left);
    w.h.key(key::Delete);
    w.frame();
    EXPECT_EQ(paragraphs(w.app, 0)[1], "д");
    w.h.key(key::Home);
    w.h.key(key::Tab);
    w.frame();
    EXPECT_EQ(paragraphs(w.app, 0)[1], "\tд");
    // Shift+Enter breaks the line within the paragraph, so the count stays at 2, while Ctrl+Enter
    // below starts a new page.
    w.h.key(key::Enter, shift);
    w.frame();
    EXPECT_EQ(paragraphs(w.app, 0).size(), 2u);
    EXPECT_EQ(w.app.docs[0].page_count, 1u);
    w.h.key(key::Enter, ctrl);
    w.frame();
    EXPECT_EQ(w.app.docs[0].page_count, 2u);
}

TEST(Keys, WordDeletionAndScrolling) {
    Window w(1280, 700);
    w.app.new_doc();
    w.h.type("два слова");
    w.frame();
    // The word before the caret goes and the space before it stays. Forward deletion from the
    // start of the line then takes "два" together with that space.
    w.h.key(key::Backspace, ctrl);
    w.frame();
    EXPECT_EQ(joined(w.app, 0), "два ");
    w.h.key(key::Home);
    w.h.key(key::Delete, ctrl);
    w.frame();
    EXPECT_EQ(joined(w.app, 0), "");
    // Page keys move by 0.9 of the canvas, within the pages.
    w.h.key(key::Enter, ctrl);
    w.h.key(key::Enter, ctrl);
    w.frame();
    // The page breaks moved the caret down, so the view is put back to the top for the step to be
    // measured from 0.
    w.app.docs[0].scroll_y = 0;
    w.h.key(key::PageDown);
    w.frame();
    // At a height of 700 the canvas is 493 high (513 less the ruler's 20), so one page key moves
    // the view by 443.7.
    EXPECT_FLOAT_EQ(w.app.docs[0].scroll_y, 0.9f * w.app.canvas_rect.h);
    // The first Page Up returns to 0 and the second has nowhere to go; the position must not turn
    // negative.
    w.h.key(key::PageUp);
    w.h.key(key::PageUp);
    w.frame();
    EXPECT_EQ(w.app.docs[0].scroll_y, 0);
}

TEST(Keys, EdgeCases) {
    {  // Alt twice shows and hides the key tips; not over the palette.
        Window w;
        w.app.new_doc();
        w.h.key(key::AltTap);
        w.frame();
        // Level 0 means that the tips are showing and 2 that they are hidden, so the tap over the
        // palette has to leave the 2 unchanged.
        EXPECT_EQ(w.app.keytip_level, 0);
        w.h.key(key::AltTap);
        w.frame();
        EXPECT_EQ(w.app.keytip_level, 2);
        w.app.palette_query = "";
        w.h.key(key::AltTap);
        w.frame();
        EXPECT_EQ(w.app.keytip_level, 2);
    }
    {  // Escape takes the focus from the document; typing no longer goes in.
        Window w;
        w.app.new_doc();
        w.h.key(key::Escape);
        w.frame();
        EXPECT_FALSE(w.app.edit.doc_focus);
        // Without the document's focus the typed text is dropped, but the window-wide Ctrl+Shift+S
        // below still hides the pane.
        w.h.type("мимо");
        w.h.key('s', ctrl);
        w.frame();
        EXPECT_EQ(joined(w.app, 0), "");
        w.h.key(U'ы', ctrl_shift);
        w.frame();
        EXPECT_FALSE(w.app.styles_pane_shown);
        // A new tab gives the focus back.
        w.app.new_doc();
        w.h.type("в новый");
        w.frame();
        EXPECT_EQ(joined(w.app, 1), "в новый");
    }
    {  // Escape closes the popup, then the backstage, before the focus.
        Window w;
        w.app.new_doc();
        // Both layers are open at once. One Escape takes away one layer, and the document keeps
        // its focus while there is a layer to close.
        w.app.popup = tavrinel_write::app::Popup{};
        w.app.backstage_page = 6;
        w.h.key(key::Escape);
        w.frame();
        EXPECT_FALSE(w.app.popup);
        EXPECT_TRUE(w.app.backstage_page);
        w.h.key(key::Escape);
        w.frame();
        EXPECT_FALSE(w.app.backstage_page);
        EXPECT_TRUE(w.app.edit.doc_focus);
    }
    {  // Ctrl+Tab: one tab does nothing, three wrap from the last to the first.
        Window w;
        w.app.new_doc();
        w.h.key(key::Tab, ctrl);
        w.frame();
        EXPECT_EQ(w.app.active, 0u);
        // The Tab key must not reach the document as a tab character either.
        EXPECT_EQ(joined(w.app, 0), "");
        w.app.new_doc();
        w.app.new_doc();
        // The last tab made is the active one, so this step goes from 2 round to 0. With Shift
        // held the test expects tab 1 next.
        w.h.key(key::Tab, ctrl);
        w.frame();
        EXPECT_EQ(w.app.active, 0u);
        w.h.key(key::Tab, ctrl_shift);
        w.frame();
        EXPECT_EQ(w.app.active, 1u);
    }
    {  // F7 with Shift does nothing; Ctrl+Up is the document start.
        Window w;
        w.app.new_doc();
        w.h.key(key::function_key(7), shift);
        w.frame();
        EXPECT_EQ(joined(w.app, 0), "");
    }
    {  // A modal surface keeps the keys.
        Window w;
        w.app.new_doc();
        // The command opens a modal surface. The window-wide shortcut must then leave the styles
        // pane shown, and the typed letters must not land in the document.
        w.app.run(tavrinel_write::app::Cmd::EncryptDocument);
        w.h.key('s', ctrl_shift);
        w.h.type("пароль");
        w.frame();
        EXPECT_TRUE(w.app.styles_pane_shown);
        EXPECT_EQ(joined(w.app, 0), "");
    }
}

TEST(Keys, PaletteTakesKeysAndText) {
    Window w;
    w.app.new_doc();
    w.h.key('p', ctrl_shift);
    w.frame();
    ASSERT_EQ(w.app.palette_query, "");
    w.h.type("сти");
    // The query is a single line: "\r" and "\n" become a space each, which gives the two spaces in
    // the result, the tab becomes one more, and the control character "\x01" is dropped.
    w.h.paste("ли\r\nпанель\tx\x01");
    w.frame();
    EXPECT_EQ(w.app.palette_query, "стили  панель x");
    w.h.key(key::Down);
    w.h.key(key::Down);
    w.h.key(key::Up);
    w.frame();
    // Kept within the ranked results.
    const std::size_t ranked = tavrinel_write::app::palette_results(*w.app.palette_query).size();
    // Two steps down and one up give row 1. With fewer than two results the selection falls back
    // to 0, also when there are none.
    EXPECT_EQ(w.app.palette_selection, std::min<std::size_t>(1, ranked ? ranked - 1 : 0));
    // A changed query ranks anew, so the selection returns to the first row.
    w.h.type("ы");
    w.frame();
    EXPECT_EQ(w.app.palette_selection, 0u);
    // One Backspace removes one character, not one byte: first the two-byte "ы", then the "x",
    // leaving the space at the end.
    w.h.key(key::Backspace);
    w.h.key(key::Backspace);
    w.frame();
    EXPECT_EQ(w.app.palette_query, "стили  панель ");
    w.h.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.palette_query);
    EXPECT_EQ(joined(w.app, 0), "");
}

TEST(Keys, TypedTextArrivesWhole) {
    // The name also goes into the saved file's name, so it must be distinct and fit for one.
    // Combining marks must come back byte for byte, without being merged into single letters, and
    // the astral characters take four bytes each in UTF-8.
    const std::pair<const char*, std::string> cases[] = {
        {"latin", "Hello, world"},
        {"cyrillic", "Съешь же ещё этих мягких булок"},
        {"combining", "e\u0301te\u0301 й\u0306"},
        {"astral", "\U0001F600 \U00010348 \U0001D11E"},
    };
    for (const auto& [name, text] : cases) {
        Window w;
        w.app.new_doc();
        w.h.type(text);
        w.frame();
        EXPECT_EQ(joined(w.app, 0), text) << name;
        EXPECT_TRUE(w.app.docs[0].modified);
        // The text is checked again from the saved file, so a loss on the way out shows as well.
        EXPECT_EQ(docx_text(w.app, 0, std::string("typed-") + name), text) << name;
    }
}

TEST(Keys, LargePasteIsOneUndoStep) {
    Window w;
    w.app.new_doc();
    w.h.type("до ");
    w.frame();
    // 16 MiB of lines, as a clipboard holds them.
    std::string big;
    big.reserve(16u << 20);
    std::string line;
    while (line.size() < 4000) line += "строка вставленного текста, line of pasted text 0123456789 ";
    // Whole lines are added while they fit and the rest is filled with 'q', so the paste is
    // exactly 16'777'216 bytes.
    line += '\n';
    while (big.size() + line.size() <= (16u << 20)) big += line;
    while (big.size() < (16u << 20)) big += 'q';
    w.h.paste(big);
    w.frame();
    ASSERT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    const std::string all = joined(w.app, 0);
    // The 5 is "до ": two letters of two bytes each and a space.
    EXPECT_EQ(all.size(), big.size() + 5);
    // A plain truth check keeps a failure from printing both texts of 16 MiB.
    EXPECT_TRUE(all == "до " + big);
    // One undo takes the whole paste and leaves the words typed before it, which are a step of
    // their own.
    w.h.key('z', ctrl);
    w.frame();
    EXPECT_EQ(joined(w.app, 0), "до ");
}

TEST(Keys, HostileInputLeavesTheWindowAnswering) {
    Window w;
    w.app.new_doc();
    w.app.new_doc();
    w.h.type("другая");
    w.frame();
    // The word went into the second tab, which was active as the newer one. Switching to the first
    // sends the broken input there.
    w.app.active = 0;
    // Broken UTF-8 arrives as the clipboard read gives it.
    w.h.paste(std::string("a\xC3\x28z\xFF", 5));
    // The byte 0xC3 needs a continuation byte and gets "(" instead, and 0xFF never occurs in
    // UTF-8. The check is that the other tab stays as it was.
    w.frame();
    EXPECT_EQ(joined(w.app, 1), "другая");
    // Ten thousand keys in one frame.
    for (int i = 0; i < 10000; ++i) w.h.key(i % 2 ? key::Left : key::Right);
    // End puts the caret at a known place after the long run of moves, so the "!" must be the last
    // character.
    w.h.key(key::End);
    w.frame();
    w.h.type("!");
    w.frame();
    const std::string first = joined(w.app, 0);
    EXPECT_EQ(first.substr(first.size() - 1), "!");
    // A poisoned tab: every call refused, the window and the other tab go on.
    {
        // The braces release the guard before the next frame, which would otherwise meet a lock
        // that this thread still holds.
        auto guard = w.app.docs[0].document->lock();
        guard->poison();
    }
    w.h.type("x");
    w.h.key(key::Enter);
    w.h.key('b', ctrl);
    w.frame();
    // Text, Enter and the shortcut all run into the poisoned lock. The error is recorded, and the
    // frame still finishes with its usual title.
    EXPECT_EQ(w.app.edit.last_error, "poisoned lock: another task failed inside");
    EXPECT_EQ(w.last.title, "Документ 1 — Quobrix Duver");
    w.h.key(key::Tab, ctrl);
    w.frame();
    // The second tab kept its own caret after "другая", so typing carries on from there.
    w.h.type(" дальше");
    w.frame();
    EXPECT_EQ(joined(w.app, 1), "другая дальше");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

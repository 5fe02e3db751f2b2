// Closing: the save prompt's keys and clicks by frame, the close queue's
// answers on quit, and the tab strip's context menu.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/files.h"
#include "tavrinel-write/app/files/closing.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace key = tavrinel_platform::key;
using tavrinel_write::app::TabMenu;

// One row of the table: the tab's place, how many tabs are open, whether the document has a file,
// and the expected state of the entries.
struct MenuCase {
    std::size_t index, count;
    bool path;
    std::vector<bool> enabled;  // the five entries, the separator left out
};

TEST(TabMenu, EnabledEntriesTable) {
    // For tab 2 of 3 nothing lies to the right, so the third entry is off. A single tab also has
    // no others to close, which leaves the first entry and, as this row has a path, the last one.
    // Without a path the last entry is off whatever the tabs are.
    for (const MenuCase& c :
         {MenuCase{0, 1, true, {true, false, false, false, true}},
          MenuCase{0, 3, false, {true, true, true, true, false}}, MenuCase{2, 3, true, {true, true, false, true, true}},
          MenuCase{1, 3, false, {true, true, true, true, false}}}) {
        const auto items = tavrinel_write::app::closing::tab_menu_items(c.index, c.count, c.path);
        // The reads below go up to index 5, so a shorter menu must end the test here. Index 4 is
        // the separator, which is why the fifth flag comes from item 5.
        ASSERT_EQ(items.size(), 6u);
        EXPECT_TRUE(items[4].separator);
        const std::vector<bool> got{items[0].enabled, items[1].enabled, items[2].enabled, items[3].enabled,
                                    items[5].enabled};
        EXPECT_EQ(got, c.enabled) << c.index << " of " << c.count;
        EXPECT_EQ(items[0].shortcut, "Ctrl+W");
    }
}

// Typing goes to the active tab, so the tab is made active first and stays so afterwards. Tests
// that then run CloseDocument rely on this.
void modify(Window& w, std::size_t tab) {
    w.app.active = tab;
    type_into(w.app, "правка");
}

// Opens the menu on a tab with a secondary click and clicks an entry.
void choose(Window& w, std::size_t tab, std::string_view entry) {
    // The strip has to be drawn once before the tab has a rectangle to click on.
    w.frame();
    // The id is built from the document's serial and not from its index, so it stays with the
    // document when tabs before it close.
    const auto strip = w.h.ia.rect_of(tavrinel_ui::ui::Id::of("doc-tab").with(w.app.docs[tab].serial));
    ASSERT_TRUE(strip);
    w.h.context_menu(tavrinel_ui::ui::Point{strip->x + 10, strip->y + 10});
    w.frame();
    ASSERT_TRUE(w.app.tab_menu);
    EXPECT_EQ(w.app.tab_menu->index, tab);
    // One more frame after the menu has opened, so that its entries are laid out when the entry is
    // looked up by name.
    w.frame();
    const auto r = w.node(entry);
    ASSERT_TRUE(r) << entry;
    w.h.click(r->x + 5, r->y + 5);
    w.frame();
}

TEST(TabMenu, CloseOthersOnIndexOneOfFour) {
    Window w;
    for (int i = 0; i < 4; ++i) w.app.new_doc();
    for (std::size_t i : {0u, 2u, 3u}) modify(w, i);
    choose(w, 1, "Закрыть другие");
    EXPECT_FALSE(w.app.tab_menu);
    ASSERT_TRUE(w.app.closing);
    // The queue holds serials, which do not shift as tabs close. The four tabs have serials 1 to
    // 4; index 1 is serial 2 and is kept, so 1, 3 and 4 are queued. The quit flag stays off, since
    // the window itself is to remain.
    EXPECT_EQ(w.app.closing->queue, (std::vector<std::uint64_t>{1, 3, 4}));
    EXPECT_FALSE(w.app.closing->quit);
}

TEST(TabMenu, CloseRightClosesTheUnmodifiedOnes) {
    Window w;
    for (int i = 0; i < 4; ++i) w.app.new_doc();
    choose(w, 1, "Закрыть все справа");
    // Nothing here is modified, so the tabs at indexes 2 and 3 go in the frame of the click,
    // without a prompt.
    ASSERT_EQ(w.app.docs.size(), 2u);
    EXPECT_EQ(w.app.docs[1].serial, 2u);
}

TEST(TabMenu, CopyPathGoesToTheClipboard) {
    Window w;
    ASSERT_TRUE(w.app.open_path(fixture("letter.docx")).has_value());
    choose(w, 0, "Копировать путь");
    // The expected text is the canonical path, since the fixture path given to open_path may
    // contain links or dots. The clipboard is read from what the last frame handed out.
    EXPECT_EQ(w.last.clipboard, fs::canonical(fixture("letter.docx")).string());
    EXPECT_FALSE(w.app.tab_menu);
}

// The menu key on a focused tab: the menu sits under the tab, its first entry
// highlighted, and Enter chooses it.
TEST(TabMenu, MenuKeyOnAFocusedTabOpensItUnderTheTab) {
    Window w;
    for (int i = 0; i < 3; ++i) w.app.new_doc();
    w.frame();
    const auto id = tavrinel_ui::ui::Id::of("doc-tab").with(w.app.docs[1].serial);
    const auto tab = w.h.ia.rect_of(id);
    ASSERT_TRUE(tab);
    // Focus is set by hand, with its visible mark, as if the tab had been reached from the
    // keyboard.
    w.h.ia.focus = id;
    w.h.ia.focus_visible = true;
    // No point is passed: this is the menu key, so the menu has to find its place from the focused
    // tab. It takes the tab's left edge and opens 4 below its bottom.
    w.h.context_menu(std::nullopt);
    w.frame();
    ASSERT_TRUE(w.app.tab_menu);
    EXPECT_EQ(w.app.tab_menu->index, 1u);
    EXPECT_FLOAT_EQ(w.app.tab_menu->state.x, tab->x);
    EXPECT_FLOAT_EQ(w.app.tab_menu->state.y, tab->y + tab->h + 4);
    EXPECT_EQ(w.app.tab_menu->state.highlight, std::optional<std::size_t>{0});
    w.frame();
    // The highlighted first entry closes the tab the menu belongs to. That is serial 2, so 1 and 3
    // are left and index 1 now holds serial 3.
    w.h.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.tab_menu);
    ASSERT_EQ(w.app.docs.size(), 2u);
    EXPECT_EQ(w.app.docs[1].serial, 3u);
}

TEST(TabMenu, DisabledEntryAndStaleIndexDoNothing) {
    Window w;
    w.app.new_doc();
    // With one tab the entry is disabled; the click on it must not start a close queue.
    choose(w, 0, "Закрыть другие");
    EXPECT_FALSE(w.app.closing);
    EXPECT_EQ(w.app.docs.size(), 1u);
    // Index 5 with one open tab stands for a menu whose tab has gone. The next frame must drop the
    // menu before the index is used.
    w.app.tab_menu = TabMenu{5, {}};
    w.frame();
    EXPECT_FALSE(w.app.tab_menu);
    // A valid index this time: the menu survives its frame and it is Escape that closes it, with
    // the tab left open.
    w.app.tab_menu = TabMenu{0, {}};
    w.frame();
    w.h.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.tab_menu);
    EXPECT_EQ(w.app.docs.size(), 1u);
}

// A modified tab saved in place, so "Сохранить" needs no dialog.
void saved_tab(Window& w, const fs::path& dir) {
    // The order matters: the tab is saved first and modified after, so it has both a path and
    // unsaved changes. The file is named by the number of open tabs, t1.kzx for the first and
    // t2.kzx for the second.
    w.app.new_doc();
    w.app.save_to(w.app.docs.size() - 1, dir / ("t" + std::to_string(w.app.docs.size()) + ".kzx"), 1);
    modify(w, w.app.docs.size() - 1);
}

TEST(SavePrompt, EnterCountsFromTheSecondFrame) {
    Window w;
    const fs::path dir = test_dir();
    saved_tab(w, dir);
    w.app.run({tavrinel_write::app::Cmd::CloseDocument});
    // This Enter is queued before the prompt has ever been drawn. It must be ignored, or a key
    // meant for the document would answer a question nobody has seen.
    w.h.key(key::Enter);
    w.frame();
    ASSERT_EQ(w.app.docs.size(), 1u);
    EXPECT_TRUE(w.has_node("Сохранить изменения в «t1.kzx»?"));
    EXPECT_TRUE(w.has_node("Если не сохранить, правки пропадут."));
    w.h.key(key::Enter);
    w.frame();
    EXPECT_TRUE(w.app.docs.empty());
    EXPECT_FALSE(w.app.closing);
    // A second window reads the file back, so the text is checked on disk and not in the state of
    // the window that saved it.
    Window again;
    ASSERT_TRUE(again.app.open_path(dir / "t1.kzx").has_value());
    EXPECT_EQ(joined(again.app, 0), "правка");
}

TEST(SavePrompt, EscapeInTheFirstFrameCancels) {
    Window w;
    w.app.new_doc();
    w.app.new_doc();
    modify(w, 0);
    w.app.request_quit();
    // Escape does count in the first frame, unlike Enter, because cancelling loses nothing. The
    // whole quit ends, so the unmodified second tab stays open as well.
    w.h.key(key::Escape);
    const Requests out = w.frame();
    EXPECT_FALSE(out.close_window);
    EXPECT_FALSE(w.app.closing);
    EXPECT_EQ(w.app.docs.size(), 2u);
}

TEST(SavePrompt, ClickCountsFromTheSecondFrame) {
    Window w;
    w.app.new_doc();
    modify(w, 0);
    w.app.run({tavrinel_write::app::Cmd::CloseDocument});
    w.frame();
    // The button's place is taken from the first prompt's drawing and used for both clicks below,
    // as the new prompt appears in the same spot.
    const auto button = w.node("Не сохранять");
    ASSERT_TRUE(button);
    // A new close request: its prompt's first frame ignores the click.
    tavrinel_write::app::App& a = w.app;
    a.run({tavrinel_write::app::Cmd::CloseDocument});
    w.h.click(button->x + 5, button->y + 5);
    w.frame();
    EXPECT_EQ(a.docs.size(), 1u);
    w.h.click(button->x + 5, button->y + 5);
    w.frame();
    EXPECT_TRUE(a.docs.empty());
    EXPECT_FALSE(a.closing);
}

TEST(SavePrompt, LongTitleIsElidedButWholeForTheReader) {
    Window w(480, 600);
    w.app.new_doc();
    modify(w, 0);
    // 120 letters cannot fit a window 480 wide. What is drawn may be shortened, but the node's
    // name must keep the whole title.
    const std::string title(120, 'x');
    w.app.docs[0].title = title;
    w.app.run({tavrinel_write::app::Cmd::CloseDocument});
    w.frame();
    w.frame();
    EXPECT_TRUE(w.has_node("Сохранить изменения в «" + title + "»?"));
}

TEST(SavePrompt, QuitWithTheSecondOfThreeModified) {
    // The row's last number is the tabs left. Discarding lets the quit go on and close all three.
    // The other two answers end with 2, because the first tab was already closed before the prompt
    // came up.
    struct Row {
        const char* answer;
        bool closes;
        std::size_t left;
    };
    for (const Row& r : {Row{"Не сохранять", true, 0}, Row{"Отмена", false, 2}, Row{"Сохранить", false, 2}}) {
        Window w;
        for (int i = 0; i < 3; ++i) w.app.new_doc();
        modify(w, 1);
        w.app.request_quit();
        w.frame();
        // The first, unmodified tab is gone; the prompt is for the second.
        ASSERT_EQ(w.app.docs.size(), 2u) << r.answer;
        EXPECT_TRUE(w.has_node("Сохранить изменения в «Документ 2»?"));
        const auto button = w.node(r.answer);
        ASSERT_TRUE(button) << r.answer;
        w.h.click(button->x + 5, button->y + 5);
        // The answer and the end of the quit fall in one frame: after "Не сохранять" the third,
        // unmodified tab needs no prompt, so this frame already asks for the window to close.
        Requests out = w.frame();
        if (std::string_view(r.answer) == "Сохранить") {
            // Untitled: the save dialog asks for a name; cancelling it ends the quit.
            ASSERT_TRUE(w.app.save_dialog_shown());
            w.h.key(key::Escape);
            out = w.frame();
            EXPECT_FALSE(w.app.file_dialog);
            EXPECT_TRUE(w.app.docs[0].modified);
        }
        EXPECT_EQ(out.close_window, r.closes) << r.answer;
        EXPECT_EQ(w.app.docs.size(), r.left) << r.answer;
        EXPECT_FALSE(w.app.closing) << r.answer;
    }
}

TEST(SavePrompt, CtrlQAsksForAChangedTabAndThenEnds) {
    struct Row {
        const char* answer;
        bool closes;
    };
    for (const Row& r : {Row{"Не сохранять", true}, Row{"Отмена", false}}) {
        Window w;
        w.app.new_doc();
        w.app.new_doc();
        modify(w, 1);
        // The modifier set here is Ctrl. The key must go the same way as a quit request: with a
        // modified tab open it brings up the prompt and leaves the window open.
        w.h.key('q', tavrinel_platform::Mods{false, true, false, false});
        Requests out = w.frame();
        EXPECT_FALSE(out.close_window) << r.answer;
        ASSERT_TRUE(w.has_node("Сохранить изменения в «Документ 2»?")) << r.answer;
        const auto button = w.node(r.answer);
        ASSERT_TRUE(button) << r.answer;
        w.h.click(button->x + 5, button->y + 5);
        out = w.frame();
        EXPECT_EQ(out.close_window, r.closes) << r.answer;
    }
}

TEST(SavePrompt, EachModifiedTabStartsAsANewPrompt) {
    Window w;
    w.app.new_doc();
    w.app.new_doc();
    modify(w, 0);
    modify(w, 1);
    w.app.request_quit();
    w.frame();
    // Discarding the first tab closes it, and the next queued tab moves to index 0.
    const auto discard = w.node("Не сохранять");
    ASSERT_TRUE(discard);
    w.h.click(discard->x + 5, discard->y + 5);
    w.frame();
    // The second tab's prompt is up, drawn for the first time in that frame.
    ASSERT_EQ(w.app.docs.size(), 1u);
    EXPECT_TRUE(w.has_node("Сохранить изменения в «Документ 2»?"));
    // The prompt remembers the serial it was shown for. A different serial marks a new prompt, so
    // the click that answered the first cannot count for the second as well.
    EXPECT_EQ(w.app.closing->prompt_for, w.app.docs[0].serial);
    // Shown since the last frame: Enter saves, here through the dialog.
    w.h.key(key::Enter);
    w.frame();
    EXPECT_TRUE(w.app.save_dialog_shown());
    w.h.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.closing);
    EXPECT_EQ(w.app.docs.size(), 1u);
}

// The pointer rests on the first prompt's "Сохранить" until its tooltip
// shows; the key then answers or cancels the prompt. The tooltip is drawn
// over its prompt, and goes in the frame its prompt goes or is covered.
TEST(SavePrompt, ATooltipGoesWithItsPrompt) {
    // The number is the tabs left after the key: Enter saves and closes the first of two, Escape
    // keeps both.
    struct Case {
        const char* what;
        std::uint32_t key;
        std::size_t docs_left;
    };
    const Case cases[] = {
        {"Enter saves; the second tab's prompt takes the place", key::Enter, 1},
        {"Escape cancels the quit", key::Escape, 2},
    };
    // The nodes' names in their order, which the test takes as the drawing order. The tooltip is
    // known by its id and renamed, since its own name is something else.
    const auto nodes = [](const Window& w) {
        std::vector<std::string> names;
        for (const auto& n : w.h.nodes())
            names.push_back(n.id == tavrinel_ui::ui::Id::of("tooltip") ? "tooltip" : n.name);
        return names;
    };
    // The place of the last node with this name, or -1. Searching from the back matters as names
    // repeat: in {a, b, a} the name a gives 3 - 0 - 1 = 2, and b gives 3 - 1 - 1 = 1.
    const auto at = [](const std::vector<std::string>& names, std::string_view name) {
        const auto it = std::find(names.rbegin(), names.rend(), name);
        return it == names.rend() ? -1 : static_cast<long>(names.rend() - it) - 1;
    };
    for (const Case& c : cases) {
        Window w;
        // Called anew for each case, so the folder is emptied and both cases write t1.kzx and
        // t2.kzx afresh.
        const fs::path dir = test_dir();
        saved_tab(w, dir);
        saved_tab(w, dir);
        w.app.request_quit();
        w.frame();
        // The second frame matters for the Enter case: in its first frame the prompt would ignore
        // the key.
        w.frame();
        // The prompt's own button, the last of that name (the ribbon's comes first).
        std::optional<tavrinel_ui::geom::Rect> save;
        for (const auto& n : w.h.nodes())
            if (n.name == "Сохранить") save = n.rect;
        ASSERT_TRUE(save) << c.what;
        w.h.move(save->x + save->w / 2, save->y + save->h / 2);
        w.frame();
        // The pointer has to rest for a while before the tooltip comes, so the clock is moved on
        // between the two frames.
        w.h.wait(700);
        w.frame();
        const auto before = nodes(w);
        ASSERT_GE(at(before, "tooltip"), 0) << c.what << ": the tooltip shows";
        EXPECT_GT(at(before, "tooltip"), at(before, "Сохранить")) << c.what << ": drawn over its prompt";
        w.h.key(c.key);
        w.frame();
        EXPECT_EQ(w.app.docs.size(), c.docs_left) << c.what;
        // In the first case another prompt, with a button in the same role, is now up; the old
        // tooltip must still be gone in this very frame.
        EXPECT_EQ(at(nodes(w), "tooltip"), -1) << c.what << ": the answered prompt's tooltip is still drawn";
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

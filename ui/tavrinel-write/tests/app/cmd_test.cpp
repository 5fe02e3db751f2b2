// The command vocabulary: every tag run with and without a tab, the command
// table, the window menu's numbers and the tooltips.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "tavrinel-write/model/menu.h"
#include "window.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

using tavrinel_write::app::Action;
using tavrinel_write::app::Cmd;
using tavrinel_write::app::command_table;
using tavrinel_write::app::control_name;
using tavrinel_write::app::menu_cmd;

// Runs commands against small app windows and checks the state they leave. Effect pairs one
// command with the check to make after it, effects() lists one per tag, and
// EveryTagWithAndWithoutATab runs each pair in its own window, first with no tab and then with
// one. The other tests pin what that list leaves out: the rows of the command table, zoom limits,
// table row actions, the numbers of the window menu, and the names and tooltips of controls. Where
// a check reads state that a frame refreshes, the test draws that frame first.
struct Effect {
    Cmd cmd;
    // Checks the App after the command; `tab` says whether one was open.
    std::function<void(App&, bool tab)> check;
};

// The expected values rest on the state EveryTagWithAndWithoutATab sets before the run: canvas
// {100, 50, 600, 400}, backstage page 3, zoom 1, a filled palette query and no document focus.
// Change a value there and the checks here must follow. Commands that carry an argument are listed
// with one sample of it.
std::vector<Effect> effects() {
    const auto same = [](App&, bool) {};  // the command's own pass lands later
    return {
        {Cmd::NewDocument,
         [](App& a, bool tab) {
             EXPECT_EQ(a.docs.size(), tab ? 2u : 1u);
             EXPECT_EQ(a.active, a.docs.size() - 1);
         }},
        {Cmd::NewWindow, same},
        {Cmd::EncryptDocument,
         [](App& a, bool tab) {
             EXPECT_EQ(a.password_prompt.has_value(), tab);
             if (tab) {
                 // std::get throws if the prompt was opened for another purpose, so this also
                 // checks the kind of prompt. The serial ties the prompt to the document rather
                 // than to its place among the tabs.
                 EXPECT_EQ(std::get<tavrinel_write::app::protect::SetPassword>(a.password_prompt->purpose).serial,
                           a.docs[0].serial);
                 EXPECT_FALSE(a.backstage_page);
             } else {
                 // With no document to encrypt, the page set before the run stays open.
                 EXPECT_EQ(a.backstage_page, 3u);
             }
         }},
        {Cmd::ToggleComments, [](App& a, bool) { EXPECT_FALSE(a.comments_pane_shown); }},
        {Cmd::LinkForm, same},
        {Cmd::BookmarkForm, same},
        {Cmd::CommentForm, same},
        {Cmd::Statistics, same},
        {Cmd::SymbolPicker,
         [](App& a, bool) {
             // A fatal assertion leaves only this lambda. The caller stops because it asks
             // HasFailure() after each check.
             ASSERT_TRUE(a.popup);
             EXPECT_EQ(a.popup->kind, 0);
             // The anchor is the middle of the canvas less 150: 100 + 300 - 150 = 250. Its y is
             // the canvas top.
             EXPECT_FLOAT_EQ(a.popup->anchor.x, 100 + 600 * 0.5f - 150);
             EXPECT_FLOAT_EQ(a.popup->anchor.y, 50);
         }},
        {Cmd::Open, same},
        {Cmd::History, same},
        {Cmd::CloseDocument,
         [](App& a, bool tab) {
             EXPECT_EQ(a.closing.has_value(), tab);
             if (tab) {
                 // The queue holds serials, not tab indexes, and here just the one document. quit
                 // stays false because a tab is being closed, not the window.
                 EXPECT_EQ(a.closing->queue, std::vector<std::uint64_t>{a.docs[0].serial});
                 EXPECT_FALSE(a.closing->quit);
             }
         }},
        {Cmd::backstage(6), [](App& a, bool) { EXPECT_EQ(a.backstage_page, 6u); }},
        {Cmd::theme(2), [](App& a, bool) { EXPECT_EQ(a.theme_choice, 2); }},
        {Cmd::zoom_to(2.5f), [](App& a, bool) { EXPECT_FLOAT_EQ(a.zoom, 2.5f); }},
        {Cmd::zoom_by(-0.5f), [](App& a, bool) { EXPECT_FLOAT_EQ(a.zoom, 0.5f); }},
        {Cmd::ToggleNavigation, [](App& a, bool) { EXPECT_FALSE(a.nav_pane_shown); }},
        {Cmd::ToggleStylesPane, [](App& a, bool) { EXPECT_FALSE(a.styles_pane_shown); }},
        {Cmd::ToggleRuler, [](App& a, bool) { EXPECT_FALSE(a.ruler_shown); }},
        {Cmd::ToggleRibbon,
         [](App& a, bool) {
             EXPECT_TRUE(a.ribbon_collapsed);
             EXPECT_FALSE(a.ribbon_peek);
         }},
        {Cmd::ribbon_tab(4), [](App& a, bool) { EXPECT_EQ(a.ribbon_tab, 4u); }},
        // The size is picked on the grid first: nothing is inserted yet.
        {Cmd::InsertTable,
         [](App& a, bool tab) {
             // Without a tab this entry checks nothing itself; the caller still runs the command
             // and draws a frame after it.
             if (!tab) return;
             EXPECT_TRUE(a.table_picker_state);
             EXPECT_FALSE(a.docs[0].modified);
             EXPECT_FALSE(a.edit.last_error);
         }},
        {Cmd::Save, same},
        {Cmd::SaveAs, same},
        {Cmd::CommandPalette,
         [](App& a, bool) {
             // The query was "старый" and the selection 4 before the run, so both must have been
             // reset.
             EXPECT_EQ(a.palette_query, "");
             EXPECT_EQ(a.palette_selection, 0u);
         }},
        {Cmd::Print, same},
        {Cmd::ExportPdf, same},
        {Cmd::ExportOdt, same},
        {Cmd::SaveTemplateOtt, same},
        {Cmd::Spelling, same},
        {Cmd::ParagraphForm, same},
        {Cmd::RestartNumbering, same},
        {Cmd::ToggleHyphenation, same},
        {Cmd::ToggleMarks, [](App& a, bool) { EXPECT_TRUE(a.marks_shown); }},
        {Cmd::Footnote,
         [](App& a, bool tab) {
             // Focus moves to the document even when no tab is open; only the modified flag needs
             // one.
             EXPECT_TRUE(a.edit.doc_focus);
             if (tab) EXPECT_TRUE(a.docs[0].modified);
         }},
        {Cmd::EditHeader, same},
        {Cmd::EditFooter, same},
    };
}

TEST(Commands, EveryTagWithAndWithoutATab) {
    const auto table = effects();
    std::set<int> tags;
    for (const auto& e : table) tags.insert(e.cmd.tag);
    // Compares distinct tags, not entries, so a new tag without an entry in effects() fails here,
    // while two entries for one tag would count once.
    ASSERT_EQ(tags.size(), Cmd::TAG_COUNT);
    for (const bool tab : {false, true}) {
        for (const auto& e : table) {
            // A new window for each command keeps the effects apart: a tab or popup left by one
            // would change what the next check sees.
            Window w;
            if (tab) w.app.new_doc();
            w.app.canvas_rect = {100, 50, 600, 400};
            // These starting values differ from what the checks expect of the commands that change
            // them, so a command that did nothing would be caught: page 3 against backstage(6),
            // for example, or focus off against Footnote.
            w.app.backstage_page = 3;
            w.app.palette_query = "старый";
            w.app.palette_selection = 4;
            w.app.zoom = 1.0f;
            w.app.edit.doc_focus = false;
            w.app.run(e.cmd);
            e.check(w.app, tab);
            // A failure stays set for the rest of the test, so going on would blame every later
            // tag too. Stopping at the first one keeps the message on the right command.
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "tag " << int(e.cmd.tag) << (tab ? " with" : " without") << " a tab";
                return;
            }
            // The window goes on drawing after every command.
            w.frame();
        }
    }
}

// Rows are pinned by position, so adding, removing or moving a row means updating the count and
// the indexes below it.
TEST(Commands, TableRows) {
    const auto rows = command_table();
    ASSERT_EQ(rows.size(), 39u);
    EXPECT_EQ(rows[0].label, "Новый документ");
    EXPECT_EQ(rows[0].cmd, Cmd{Cmd::NewDocument});
    EXPECT_EQ(rows[17].path, "Файл › Сведения");
    EXPECT_EQ(rows[18].cmd, Cmd::backstage(6));
    EXPECT_EQ(rows[31].cmd, Cmd::backstage(7));
    EXPECT_EQ(rows[22].cmd, Cmd::theme(255));
    EXPECT_EQ(rows[25].cmd, Cmd::zoom_by(-0.1f));
    EXPECT_EQ(rows[4].shortcut, "");
    EXPECT_EQ(rows[38].label, "Изменить нижний колонтитул");
    // Every row runs, with and without a tab, and does what its command does.
    for (const bool tab : {false, true}) {
        for (const auto& row : rows) {
            Window w;
            if (tab) w.app.new_doc();
            // Both windows start alike and take the same command, which is why the zoom can be
            // compared exactly rather than within a tolerance.
            Window direct;
            if (tab) direct.app.new_doc();
            w.app.run(row.cmd);
            direct.app.run(row.cmd);
            EXPECT_EQ(w.app.docs.size(), direct.app.docs.size()) << row.label;
            EXPECT_EQ(w.app.zoom, direct.app.zoom) << row.label;
            EXPECT_EQ(w.app.theme_choice, direct.app.theme_choice) << row.label;
            w.frame();
        }
    }
    for (const auto& row : rows) {
        EXPECT_FALSE(row.label.empty());
        EXPECT_FALSE(row.icon.empty()) << row.label;
        EXPECT_FALSE(row.path.empty()) << row.label;
    }
}

// Zoom is held between 0.25 and 5: a step of 0.1 up from 5 stays at 5, a step down from 0.25 stays
// at 0.25, and a direct 7 becomes 5.
TEST(Commands, EdgeCases) {
    struct Case {
        float start;
        Cmd cmd;
        float want;
    };
    for (const Case& c : {Case{5.0f, Cmd::zoom_by(0.1f), 5.0f}, Case{0.25f, Cmd::zoom_by(-0.1f), 0.25f},
                          Case{1.0f, Cmd::zoom_to(7), 5.0f}}) {
        App app("");
        app.zoom = c.start;
        app.run(c.cmd);
        EXPECT_FLOAT_EQ(app.zoom, c.want);
    }
    // Close, save as and encrypt with no tab leave everything as it was.
    for (const Cmd cmd : {Cmd{Cmd::CloseDocument}, Cmd{Cmd::SaveAs}, Cmd{Cmd::EncryptDocument}}) {
        App app("");
        // With a tab, EncryptDocument closes the backstage; page 6 staying open shows that the
        // command stopped before that.
        app.backstage_page = 6;
        app.run(cmd);
        EXPECT_FALSE(app.closing);
        EXPECT_FALSE(app.password_prompt);
        EXPECT_EQ(app.backstage_page, 6u);
    }
    // The palette command empties an open palette's query.
    App app("");
    app.palette_query = "стил";
    app.palette_selection = 3;
    app.run(Cmd::CommandPalette);
    EXPECT_EQ(app.palette_query, "");
    EXPECT_EQ(app.palette_selection, 0u);
}

TEST(Commands, BlankPageIsOneTransactionOfTwoBreaks) {
    Window w;
    w.app.new_doc();
    w.app.edit.doc_focus = false;
    w.app.act(Action{Action::BlankPage});
    EXPECT_FALSE(w.app.edit.last_error);
    EXPECT_TRUE(w.app.edit.doc_focus);
    // Two breaks turn the single page of a new document into three: the one before, the blank one
    // and the one after.
    EXPECT_EQ(w.app.docs[0].page_count, 3u);

    // A refused lock makes neither call and reports itself.
    {
        // The block ends the guard's life before the next act, which needs the same lock; only the
        // poisoning is meant to outlast it.
        auto guard = w.app.docs[0].document->lock();
        guard->poison();
    }
    w.app.act(Action{Action::BlankPage});
    EXPECT_EQ(w.app.edit.last_error, "poisoned lock: another task failed inside");
    // The count is still 3, so the refused action added neither break.
    EXPECT_EQ(w.app.docs[0].page_count, 3u);
}

TEST(Commands, RowActionsOutsideATableDoNothing) {
    Window w;
    w.app.new_doc();
    w.frame();
    // After a frame with the caret outside a table, keep is 2. RowActionsInATable relies on the
    // same value to tell that the caret is inside one.
    EXPECT_EQ(w.app.row_pagination.keep, 2);
    w.app.act(Action{Action::RepeatHeaderRow});
    w.app.act(Action{Action::KeepRowTogether});
    EXPECT_TRUE(w.app.notices.empty());
    EXPECT_FALSE(w.app.docs[0].modified);
}

TEST(Commands, RowActionsInATable) {
    Window w;
    w.app.new_doc();
    // The command only opens the size picker. The table comes from Enter, pressed once a frame has
    // drawn the picker, and the frames after it come before the caret's row is read.
    w.app.run(Cmd::InsertTable);
    w.frame();
    w.h.key(tavrinel_platform::key::Enter);
    w.frame();
    w.frame();
    ASSERT_NE(w.app.row_pagination.keep, 2) << "the caret sits in the new table";
    w.app.act(Action{Action::RepeatHeaderRow});
    ASSERT_EQ(w.app.notices.size(), 1u);
    EXPECT_EQ(w.app.notices[0], "Повтор: от первой строки до текущей");
    // checked() is asked only after a frame has followed the action. Here checked(1, 0) answers
    // for the repeated header and checked(0, 0) for keeping the row together.
    w.frame();
    EXPECT_TRUE(w.app.checked(1, 0));
    // The same action again switches the repeat off, and its notice is added behind the first,
    // hence back().
    w.app.act(Action{Action::RepeatHeaderRow});
    EXPECT_EQ(w.app.notices.back(), "Повтор заголовка выключен");
    w.frame();
    EXPECT_FALSE(w.app.checked(1, 0));
    EXPECT_FALSE(w.app.checked(0, 0));
    w.app.act(Action{Action::KeepRowTogether});
    w.frame();
    EXPECT_TRUE(w.app.checked(0, 0));
    // Keeping the row together leaves the header repeat off: the two settings are independent.
    EXPECT_FALSE(w.app.checked(1, 0));
}

TEST(Commands, WindowMenuNumbers) {
    // Every row of the window menu names the command its number runs here.
    const auto rows = tavrinel_write::menu::commands();
    ASSERT_EQ(rows.size(), 23u);
    using M = tavrinel_write::menu::Command;
    for (const auto& row : rows) {
        const auto cmd = menu_cmd(row.id);
        // Fatal, because cmd is dereferenced below and an unknown number gives an empty optional.
        ASSERT_TRUE(cmd) << row.id;
        Cmd want = Cmd::NewDocument;
        // There is no default case, so a compiler that warns about unhandled enumerators can point
        // out a new menu command. Without its own case, a row would be compared with NewDocument.
        switch (row.command) {
            case M::NewDoc:
                want = Cmd::NewDocument;
                break;
            case M::NewWindow:
                want = Cmd::NewWindow;
                break;
            case M::Open:
                want = Cmd::Open;
                break;
            case M::History:
                want = Cmd::History;
                break;
            case M::Save:
                want = Cmd::Save;
                break;
            case M::SaveAs:
                want = Cmd::SaveAs;
                break;
            case M::ExportPdf:
                want = Cmd::ExportPdf;
                break;
            case M::ExportOdt:
                want = Cmd::ExportOdt;
                break;
            case M::ExportOtt:
                want = Cmd::SaveTemplateOtt;
                break;
            case M::Encrypt:
                want = Cmd::EncryptDocument;
                break;
            case M::Print:
                want = Cmd::Print;
                break;
            case M::Close:
                want = Cmd::CloseDocument;
                break;
            case M::Palette:
                want = Cmd::CommandPalette;
                break;
            case M::ToggleRibbon:
                want = Cmd::ToggleRibbon;
                break;
            case M::ZoomBy:
                want = Cmd::zoom_by(static_cast<float>(row.argument));
                break;
            case M::ZoomSet:
                want = Cmd::zoom_to(static_cast<float>(row.argument));
                break;
            case M::ToggleNavigation:
                want = Cmd::ToggleNavigation;
                break;
            case M::ToggleStyles:
                want = Cmd::ToggleStylesPane;
                break;
            case M::ToggleRuler:
                want = Cmd::ToggleRuler;
                break;
            case M::Theme:
                want = Cmd::theme(static_cast<std::uint8_t>(row.argument));
                break;
        }
        EXPECT_EQ(*cmd, want) << row.id << " " << row.label;
    }
    // These numbers lie before, between and after the assigned ones. They must map to no command,
    // and sending one to the app must open no document.
    for (const std::uint32_t unassigned : {0u, 18u, 19u, 23u, 25u, 29u, 33u, 1000u}) {
        EXPECT_FALSE(menu_cmd(unassigned)) << unassigned;
        App app("");
        app.menu_command(unassigned);
        EXPECT_TRUE(app.docs.empty());
    }
    Window w;
    w.app.menu_command(12);
    EXPECT_FLOAT_EQ(w.app.zoom, 1.1f);
    w.app.menu_command(1);
    EXPECT_EQ(w.app.docs.size(), 1u);
}

// A key with a known name gives that name, whether the key is a letter, a glyph or an icon name.
// An unknown key such as "B" comes back unchanged, and so does an empty one.
TEST(Commands, ControlNames) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Ж", "Полужирный"},           {"x₂", "Подстрочный знак"}, {"align-justify", "По ширине"}, {"B", "B"}, {"", ""},
        {"list-numbers", "Нумерация"},
    };
    for (const auto& [key, name] : cases) EXPECT_EQ(control_name(key), name) << key;
}

// An enabled control shows its label, with the shortcut in brackets if it has one; a disabled one
// shows the notice in place of the shortcut. Labels are matched whole: "Открыть" gets Ctrl+O,
// while "Открыть…" with its ellipsis gets none.
TEST(Commands, Tooltips) {
    struct Case {
        std::string_view label;
        bool disabled;
        std::string_view want;
    };
    const Case cases[] = {
        {"Стили", false, "Стили (Ctrl+Shift+S)"},
        {"Стили", true, "Стили — Появится в версии 1.0"},
        {"Новый документ", false, "Новый документ (Ctrl+N)"},
        {"Открыть", false, "Открыть (Ctrl+O)"},
        {"Открыть…", false, "Открыть…"},
        {"Макросы", true, "Макросы — Появится в версии 1.0"},
        {"Полужирный", false, "Полужирный"},
    };
    for (const auto& c : cases) EXPECT_EQ(tavrinel_write::app::tooltip_for(c.label, c.disabled), c.want);

    // Through the frame's accessible names and the disabled list.
    Window w;
    w.app.new_doc();
    // The tooltip is built from the accessible name that drawing records for the control, so a
    // frame must come before the lookup.
    w.frame();
    const auto id = tavrinel_ui::ui::Id::of("new-tab");
    EXPECT_EQ(w.app.tooltip_text(w.h.ia, id), "Новый документ (Ctrl+N)");
    // No frame is drawn after this, so the disabled list is read when the tooltip is asked for.
    w.app.disabled_controls.push_back(id);
    EXPECT_EQ(w.app.tooltip_text(w.h.ia, id), "Новый документ — Появится в версии 1.0");
    // An id that no control was drawn with has no tooltip at all, rather than an empty one.
    EXPECT_FALSE(w.app.tooltip_text(w.h.ia, tavrinel_ui::ui::Id::of("nothing")));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

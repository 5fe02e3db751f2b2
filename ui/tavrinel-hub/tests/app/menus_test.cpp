// The menu model, its commands, the create menu and the modal dialogs, run
// over the real App in the headless driver.
#include <gtest/gtest.h>

#include "app/hand_dictionary.h"
#include "app/hand_recovery.h"
#include "main/hub_window.h"
#include "tavrinel-hub/app/dialogs/close_wait.h"
#include "tavrinel-hub/app/menus.h"
#include "tavrinel-platform/keys.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

using hub_test::hold_recovery;
// The view a row of the close-wait table answers after the window is made.
hub_test::HandRecovery* held = nullptr;

namespace key = tavrinel_platform::key;
using app::Page;
using tavrinel_platform::MenuItem;
using tavrinel_platform::MenuModel;

// Gives one line of text per menu item, so that a whole menu can be compared as a list of strings
// and a mismatch reads plainly in the test log. An item with id 3 and the key ',' becomes
// "Параметры… (3 key ,)", and " shift" would follow the key. Separators and standard items carry
// no label, so they return early.
std::string shown(const MenuItem& i) {
    switch (i.kind) {
        case MenuItem::Kind::Separator:
            return "-";
        case MenuItem::Kind::Standard:
            return "standard " + std::to_string(i.role);
        case MenuItem::Kind::Item:
            break;
    }
    // NO_KEY is tested before the cast, so the marker for "no shortcut" never turns into a
    // character. The cast keeps one char, which is enough for the keys in the expected table: ',',
    // 'n', 'o' and 'f'.
    std::string key = i.key == MenuItem::NO_KEY ? "" : " key " + std::string(1, static_cast<char>(i.key));
    return i.label + " (" + std::to_string(i.id) + key + (i.shift ? " shift" : "") + ")";
}

// Pins titles, order, ids and shortcuts together. The ids in brackets are the numbers that the
// Commands test hands to menu_command, so renumbering an item means changing both tables.
TEST(Menus, TheFourMenus) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"Quobrix",
         {"О программе Quobrix (1)", "Проверить обновления… (2)", "-", "Параметры… (3 key ,)", "-", "standard 1",
          "standard 2", "standard 3", "-", "standard 4"}},
        {"Файл", {"Новый документ (4 key n)", "Новая таблица (5)", "Открыть… (6 key o)"}},
        {"Правка",
         {"standard 5", "standard 6", "-", "standard 7", "standard 8", "standard 9", "standard 10", "-",
          "Найти (7 key f)"}},
        {"Окно", {"standard 11", "standard 12", "-", "Главная (8)"}},
    };
    const auto menus = app::menus();
    // Fatal on purpose: the loop below indexes expected by the position in menus, and a longer
    // menu list would read past its end.
    ASSERT_EQ(menus.size(), expected.size());
    for (std::size_t m = 0; m < menus.size(); ++m) {
        EXPECT_EQ(menus[m].title, expected[m].first);
        std::vector<std::string> items;
        for (const auto& i : menus[m].items) items.push_back(shown(i));
        EXPECT_EQ(items, expected[m].second) << menus[m].title;
    }
}

// Calls menu_command directly with each number and checks every visible effect, including those
// that must not happen. Each row gets a fresh Driven, so no command sees the state left by the one
// before.
TEST(Menus, Commands) {
    struct Row {
        std::uint32_t number;
        Page page;
        std::vector<Launch> launches;
        bool dialog = false;
        bool search = false;
    };
    // The numbers 0, 9 and 0xFFFFFFFF belong to no item in the menus above: they must leave the
    // page alone, launch nothing and open nothing. Rows 4 and 5 differ just in the first field of
    // the launch, 0 against 1.
    const Row rows[] = {
        {0, Page::Recent, {}},
        {1, Page::Settings, {}},
        {2, Page::Updates, {}},
        {3, Page::Settings, {}},
        {4, Page::Recent, {{0, std::nullopt, std::nullopt}}},
        {5, Page::Recent, {{1, std::nullopt, std::nullopt}}},
        {6, Page::Recent, {}, true},
        {7, Page::Recent, {}, false, true},
        {8, Page::Home, {}},
        {9, Page::Recent, {}},
        {0xFFFFFFFF, Page::Recent, {}},
    };
    for (const Row& r : rows) {
        Driven d;
        // No row leads to Recent, so a page that still reads Recent proves that the command did
        // not navigate.
        d.app().page = Page::Recent;
        d.app().notices_open = true;
        d.app().query = "отчёт";
        d.driver->frame();
        d.app().menu_command(r.number, d.driver->now());
        EXPECT_EQ(d.app().page, r.page) << r.number;
        EXPECT_EQ(d.launcher->launches, r.launches) << r.number;
        EXPECT_EQ(d.app().file_dialog.has_value(), r.dialog) << r.number;
        EXPECT_EQ(d.app().search_focused, r.search) << r.number;
        // Commands 1 and 3 both end on Settings, but only 1 closes the notices. That is why
        // notices_open is set to true before each command.
        EXPECT_EQ(d.app().notices_open, r.number != 1) << r.number;
        if (r.search) {
            // The whole query selected, the caret at its end.
            EXPECT_EQ(d.app().search.anchor, 0u);
            // The caret is a byte offset, not a count of letters: "отчёт" has five letters of two
            // bytes each in UTF-8, so the caret stands at 10.
            EXPECT_EQ(d.app().search.caret, std::string("отчёт").size());
        }
    }
}

// Drives choose_create by index, without the menu on screen. Index 2 is the separator, which the
// keyboard cannot reach, yet a direct call with it must still do nothing.
TEST(CreateMenu, Choices) {
    struct Row {
        std::size_t index;
        Page page;
        std::vector<Launch> launches;
    };
    const Row rows[] = {
        {0, Page::Home, {{0, std::nullopt, std::nullopt}}},
        {1, Page::Home, {{1, std::nullopt, std::nullopt}}},
        {2, Page::Home, {}},  // the separator
        {3, Page::Templates, {}},
    };
    // Fatal because the next line reads element 2, and because the indices in the rows only make
    // sense for a list of four.
    ASSERT_EQ(app::create_items().size(), 4u);
    EXPECT_FALSE(app::create_items()[2].selectable());
    for (const Row& r : rows) {
        Driven d;
        // A non-zero selection to start from, so that the reset to 0 on the way to the templates
        // page can be seen. With the default left in place the check in the loop could pass
        // without any reset.
        d.app().selected = 3;
        d.app().choose_create(r.index, d.driver->now());
        EXPECT_EQ(d.app().page, r.page) << r.index;
        EXPECT_EQ(d.launcher->launches, r.launches) << r.index;
        if (r.index == 3) EXPECT_EQ(d.app().selected, 0u);
    }
}

TEST(CreateMenu, KeyboardSkipsTheSeparator) {
    Driven d;
    d.driver->frame();
    // The menu state is put straight into the app, and the frame after it draws the menu before
    // the first key arrives. The highlight moves from index 0 to 1 and then to 3. If the separator
    // took a stop, the second Down would rest on 2 and Enter would not reach the templates.
    d.app().create_menu = tavrinel_ui::menu::MenuState::open(300, 200, true, app::create_items());
    d.driver->frame();
    d.driver->key(key::Down);  // "Таблица"
    d.driver->key(key::Down);  // past the separator to "Из шаблона…"
    d.driver->key(key::Enter);
    EXPECT_EQ(d.app().page, Page::Templates);
    EXPECT_FALSE(d.app().create_menu.has_value());
    EXPECT_TRUE(d.launcher->launches.empty());
}

// Tests the wording as a plain function of the state, with no window. Empty retry and anyway texts
// belong to the states that are merely waiting, where the dialog offers nothing but staying.
TEST(CloseWait, Texts) {
    using app::dialogs::CloseWaitState;
    struct Row {
        CloseWaitState state;
        const char* title;
        const char* body;
        const char* retry;
        const char* anyway;
    };
    // Two rules show in the rows. Queued actions outrank the settings: with settings_failed and
    // dictionary_pending both set, the texts speak of the actions. The body names what is pending,
    // not what failed: recovery failed with the dictionary merely pending still mentions both.
    const Row rows[] = {
        {{},
         "Сохранение параметров перед закрытием…",
         "Окно закроется после подтверждения записи. Можно остаться в Vav.",
         "",
         ""},
        {{.settings_failed = true},
         "Параметры ещё не сохранены",
         "Повторите запись, останьтесь в Vav или закройте без этих изменений.",
         "Повторить запись",
         "Закрыть без сохранения настроек"},
        {{.recovery_pending = true},
         "Завершение операций перед закрытием…",
         "Окно закроется после подтверждения действий и записи параметров. Можно остаться в Vav.",
         "",
         ""},
        {{.dictionary_pending = true, .dictionary_failed = true},
         "Действия ещё не подтверждены",
         "Запись словаря могла выполниться. Повтор проверит прежнюю версию; закрытие не отменяет выполненную запись.",
         "Повторить действия",
         "Закрыть без ожидания действий"},
        {{.recovery_pending = true, .recovery_failed = true},
         "Действия ещё не подтверждены",
         "Удаление могло выполниться. Повтор заново проверит копию; закрытие не отменяет уже выполненное удаление.",
         "Повторить действия",
         "Закрыть без ожидания действий"},
        {{.recovery_pending = true, .recovery_failed = true, .dictionary_pending = true},
         "Действия ещё не подтверждены",
         "Удаление и запись словаря могли выполниться. Повтор проверит прежние данные; закрытие не отменяет "
         "выполненные действия.",
         "Повторить действия",
         "Закрыть без ожидания действий"},
        // A failure flag without its actions queued is no failure.
        {{.recovery_failed = true, .dictionary_failed = true},
         "Сохранение параметров перед закрытием…",
         "Окно закроется после подтверждения записи. Можно остаться в Vav.",
         "",
         ""},
        {{.settings_failed = true, .dictionary_pending = true},
         "Действия ещё не подтверждены",
         "Запись словаря могла выполниться. Повтор проверит прежнюю версию; закрытие не отменяет выполненную запись.",
         "Повторить действия",
         "Закрыть без ожидания действий"},
    };
    for (const Row& r : rows) {
        const auto t = app::dialogs::close_wait_texts(r.state);
        EXPECT_EQ(t.title, r.title);
        // The title is streamed as the row's label, but several rows share one title, so the body
        // in the failure message is what tells them apart.
        EXPECT_EQ(t.body, r.body) << r.title;
        EXPECT_EQ(t.retry, r.retry) << r.title;
        EXPECT_EQ(t.close_anyway, r.anyway) << r.title;
    }
}

// Each row queues some work, asks the window to close, acts on the dialog, then checks whether the
// window closed and whether the request still stands. pending_after is false in two different
// cases: the user chose to stay, which withdraws the request, or the window has closed.
TEST(CloseWait, ButtonsAndKeysWithTheirViews) {
    struct Row {
        const char* name;
        std::function<void(app::App&)> set_up;
        std::function<void(Driven&)> act;
        bool closes;
        bool pending_after;
    };
    const Row rows[] = {
        {"only Остаться while waiting", [](app::App& a) { hold_recovery(a); },
         [](Driven& d) {
             // With work still running and nothing failed there is nothing to retry, so staying is
             // the one choice offered.
             EXPECT_TRUE(d.has("Остаться"));
             EXPECT_FALSE(d.has("Повторить действия"));
             EXPECT_FALSE(d.has("Закрыть без ожидания действий"));
         },
         false, true},
        {"Escape stays", [](app::App& a) { hold_recovery(a); }, [](Driven& d) { d.driver->key(key::Escape); }, false,
         false},
        {"Остаться stays", [](app::App& a) { a.dictionary_view = queued_dictionary(false); },
         [](Driven& d) { ASSERT_TRUE(d.driver->click_named("Остаться")); }, false, false},
        {"the work done closes by itself", [](app::App& a) { held = &hold_recovery(a); },
         [](Driven& d) {
             // Answers the held request through the pointer that this row's set_up stored. The
             // pointer belongs to this row's app, so no other row may use it. The frame that
             // follows sees no work left and closes the window without a further press.
             hub_test::rw::Reply done;
             done.result = 0;
             held->answer(done);
             d.driver->frame();
         },
         true, false},
        {"retry keeps the dialog and clears the failures", [](app::App& a) { hold_recovery(a, true); },
         [](Driven& d) {
             // A fatal assertion inside a lambda leaves only the lambda. The checks after act in
             // the loop still run, so a missed click can show up there as a second failure.
             ASSERT_TRUE(d.driver->click_named("Повторить действия"));
             EXPECT_FALSE(d.app().recovery_view->delete_failed());
         },
         false, true},
        {"close anyway", [](app::App& a) { a.dictionary_view = queued_dictionary(true); },
         [](Driven& d) { ASSERT_TRUE(d.driver->click_named("Закрыть без ожидания действий")); }, true, false},
        {"typed text and keys go nowhere", [](app::App& a) { hold_recovery(a); },
         [](Driven& d) {
             // Without the dialog, Ctrl+O is the shortcut of the menu's open command and would
             // bring up the file dialog, and typed letters could reach the search query. Both must
             // stay untouched while the dialog is up.
             d.driver->type("abc");
             d.driver->key('o', tavrinel_platform::Mods{.ctrl = true});
             EXPECT_EQ(d.app().query, "");
             EXPECT_FALSE(d.app().file_dialog.has_value());
         },
         false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Driven d;
        r.set_up(d.app());
        d.driver->frame();
        // False means the close is put off, not refused: the request is remembered in
        // close_pending and the dialog appears with the next frame.
        EXPECT_FALSE(d.app().request_close());
        bool closed = d.driver->frame().close;
        ASSERT_FALSE(closed);
        // Either title will do, since some rows start with work in progress and others with work
        // that has already failed.
        EXPECT_TRUE(d.has("Завершение операций перед закрытием…") || d.has("Действия ещё не подтверждены"));
        r.act(d);
        // Asks the host instead of running another frame, because the frame that closed the window
        // may already have run inside act.
        closed = d.driver->host().closed();
        EXPECT_EQ(closed, r.closes);
        EXPECT_EQ(d.app().close_pending, r.pending_after);
    }
}

// Both presses go straight to the interaction state and share the single frame that follows. The
// first drops the question, and the second must find nothing there to act on.
TEST(Rollback, OneEscapeDropsTheQuestionAndStartsNothing) {
    Driven d;
    d.driver->frame();
    EXPECT_FALSE(d.app().rollback_skip);
    // The argument is the version to return to. The other version in the texts, 0.9.4, is the one
    // being left, and it is the one the skip check names.
    d.app().updater.ask_rollback("0.9.3");
    d.driver->frame();
    EXPECT_TRUE(d.has("Вернуться к 0.9.3?"));
    EXPECT_TRUE(d.has("Пропустить 0.9.4 и не предлагать снова"));
    auto& in = d.driver->host().interaction();
    in.on_key(key::Escape, {});
    in.on_key(key::Escape, {});
    d.driver->frame();
    EXPECT_FALSE(d.app().updater.confirm_rollback.has_value());
    EXPECT_FALSE(d.has("Вернуться к 0.9.3?"));
}

// The check and the cancel button are separate: a click on the check sets rollback_skip and leaves
// the question open, or the click on cancel after it would find no button.
TEST(Rollback, SkipCheckFlipsAndCancelDrops) {
    Driven d;
    d.driver->frame();
    d.app().updater.ask_rollback("0.9.3");
    d.driver->frame();
    ASSERT_TRUE(d.driver->click_named("Пропустить 0.9.4 и не предлагать снова"));
    EXPECT_TRUE(d.app().rollback_skip);
    ASSERT_TRUE(d.driver->click_named("Отмена"));
    EXPECT_FALSE(d.app().updater.confirm_rollback.has_value());
    // Nothing beneath took the clicks.
    EXPECT_EQ(d.app().page, Page::Home);
}

TEST(Rollback, BodyNamesBothVersions) {
    // The argument order matters: first the version to restart with, then the one that stays on
    // disk. Swapped arguments would still give a fluent text, but with the wrong promise.
    EXPECT_EQ(app::rollback_body("0.9.3", "0.9.4"),
              "Quobrix перезапустится с версией 0.9.3. Открытые документы сохранятся, документы, словари, шаблоны "
              "и настройки не изменятся. Версия 0.9.4 останется на диске.");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test

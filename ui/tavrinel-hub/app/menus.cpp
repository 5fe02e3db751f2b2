/*
 * Builds the window's menu model and carries out the commands of its entries: page switches,
 * launches, the file dialog and the search field. Menu entries are told apart by command number in
 * menu_command, while the create menu is settled by item position in choose_create. Both start a
 * new document through App::open with no path, which leaves errors and notices to that one place.
 */
#include "tavrinel-hub/app/menus.h"

#include <array>

#include "tavrinel-hub/app/app.h"

namespace tavrinel_hub::app {

namespace {

using tavrinel_platform::MenuItem;
using tavrinel_platform::MenuModel;

MenuItem item(std::uint32_t id, const char* label, char32_t key = MenuItem::NO_KEY) {
    return MenuItem{id, label, MenuItem::Kind::Item, 0, key, false};
}

MenuItem standard(std::uint8_t role) {
    return MenuItem::standard(role);
}

// These numbers travel through App::open to the launcher, which compares them with broker::AppKind
// values cast to the same type. They have to agree with that enum.
constexpr std::uint8_t KIND_WRITE = 0;
constexpr std::uint8_t KIND_VIZAZA = 1;

// Positions in create_items(), where 2 is the separator. Inserting or moving an item there means
// renumbering here.
enum CreateIndex : std::size_t { CREATE_DOCUMENT = 0, CREATE_WORKBOOK = 1, CREATE_FROM_TEMPLATE = 3 };

}  // namespace

std::vector<MenuModel> menus() {
    const MenuItem line = MenuItem::separator();
    return {
        {"Quobrix",
         {item(command::ABOUT, "О программе Quobrix"), item(command::CHECK_UPDATES, "Проверить обновления…"), line,
          item(command::SETTINGS, "Параметры…", U','), line, standard(1), standard(2), standard(3), line, standard(4)}},
        {"Файл",
         {item(command::NEW_DOCUMENT, "Новый документ", U'n'), item(command::NEW_WORKBOOK, "Новая таблица"),
          item(command::OPEN, "Открыть…", U'o')}},
        {"Правка",
         {standard(5), standard(6), line, standard(7), standard(8), standard(9), standard(10), line,
          item(command::FIND, "Найти", U'f')}},
        {"Окно", {standard(11), standard(12), line, item(command::HOME, "Главная")}},
    };
}

std::span<const tavrinel_ui::menu::MenuItem> create_items() {
    // Static, because the returned span owns nothing and must stay valid after the call.
    static const std::array<tavrinel_ui::menu::MenuItem, 4> items = {
        tavrinel_ui::menu::MenuItem{"Документ", {}, true, false},
        tavrinel_ui::menu::MenuItem{"Таблица", {}, true, false},
        tavrinel_ui::menu::MenuItem::line(),
        tavrinel_ui::menu::MenuItem{"Из шаблона…", {}, true, false},
    };
    return items;
}

void App::menu_command(std::uint32_t number, std::uint64_t now) {
    switch (number) {
        case command::ABOUT:
            page = Page::Settings;
            // ABOUT and SETTINGS lead to the same page; SETTINGS leaves notices_open as it was.
            notices_open = false;
            break;
        case command::CHECK_UPDATES:
            page = Page::Updates;
            break;
        case command::SETTINGS:
            page = Page::Settings;
            break;
        case command::NEW_DOCUMENT:
            open(KIND_WRITE, std::nullopt, now);
            break;
        case command::NEW_WORKBOOK:
            open(KIND_VIZAZA, std::nullopt, now);
            break;
        case command::OPEN:
            open_file_dialog();
            break;
        case command::FIND:
            focus_search();
            break;
        case command::HOME:
            page = Page::Home;
            break;
        default:
            break;
    }
}

// Loads the current query into the field and selects all of it, so that typing replaces it: "abc"
// gives anchor 0 and caret 3. The text is set first because the caret is taken from its size.
void App::focus_search() {
    search_focused = true;
    search.set_text(query);
    search.anchor = 0;
    search.caret = search.text.size();
}

void App::create_menu_step(tavrinel_ui::widgets::Ui& ui, std::uint64_t now) {
    if (!create_menu) return;
    auto state = *create_menu;
    // The menu counts as closed until the outcome says otherwise. Dismissal therefore needs no
    // code of its own, and a chosen command runs with the menu already gone. While it stays open,
    // the working copy is stored back with whatever this frame changed in it.
    create_menu.reset();
    const auto outcome = ui.menu(tavrinel_ui::ui::Id::of("create-menu"), state, create_items());
    using Kind = tavrinel_ui::menu::MenuOutcome::Kind;
    if (outcome.kind == Kind::Open) {
        create_menu = state;
        return;
    }
    if (outcome.kind != Kind::Chosen) return;
    choose_create(outcome.index, now);
}

void App::choose_create(std::size_t index, std::uint64_t now) {
    switch (index) {
        case CREATE_DOCUMENT:
            open(KIND_WRITE, std::nullopt, now);
            break;
        case CREATE_WORKBOOK:
            open(KIND_VIZAZA, std::nullopt, now);
            break;
        case CREATE_FROM_TEMPLATE:
            page = Page::Templates;
            // The templates page starts at its first entry rather than at an index left from
            // elsewhere.
            selected = 0;
            break;
        default:
            break;  // the separator
    }
}

}  // namespace tavrinel_hub::app

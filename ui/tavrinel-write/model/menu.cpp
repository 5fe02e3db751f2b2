/*
 * Holds the writer's menu commands in one constant table and builds the native menu bar from it.
 * menus lays out the five menus by id, item turns an id into a platform menu entry through
 * command, and whoever receives a chosen id can use the same lookup to find what to run. Labels,
 * keys and ids therefore have a single source.
 */
#include "tavrinel-write/model/menu.h"

#include <string>

namespace tavrinel_write::menu {

namespace {

constexpr char32_t NO_KEY = MenuItem::NO_KEY;

// Ids must stay unique, since command returns the first match. Three letters appear twice and
// differ by shift alone: U'p' without it is id 5, with it id 10; n and s are shared the same way.
constexpr std::array<MenuCommand, 23> COMMANDS{{
    {"Новый", U'n', 1, false, Command::NewDoc},
    {"Новое окно", U'n', 6, true, Command::NewWindow},
    {"Открыть…", U'o', 2, false, Command::Open},
    {"История версий…", NO_KEY, 30, false, Command::History},
    {"Сохранить", U's', 8, false, Command::Save},
    {"Сохранить как…", NO_KEY, 9, false, Command::SaveAs},
    {"Экспорт в PDF…", NO_KEY, 4, false, Command::ExportPdf},
    {"Экспорт в ODT…", NO_KEY, 31, false, Command::ExportOdt},
    {"Сохранить шаблон OTT…", NO_KEY, 32, false, Command::ExportOtt},
    {"Зашифровать паролем…", NO_KEY, 7, false, Command::Encrypt},
    {"Печать…", U'p', 5, false, Command::Print},
    {"Закрыть", U'w', 3, false, Command::Close},
    {"Палитра команд", U'p', 10, true, Command::Palette},
    {"Свернуть ленту", NO_KEY, 11, false, Command::ToggleRibbon},
    {"Увеличить", U'=', 12, false, Command::ZoomBy, 0.1},
    {"Уменьшить", U'-', 13, false, Command::ZoomBy, -0.1},
    {"Реальный размер", U'0', 14, false, Command::ZoomSet, 1.0},
    {"Навигация", NO_KEY, 15, false, Command::ToggleNavigation},
    {"Стили", U's', 16, true, Command::ToggleStyles},
    {"Линейка", NO_KEY, 17, false, Command::ToggleRuler},
    {"Светлая тема", NO_KEY, 20, false, Command::Theme, 0},
    {"Тёмная тема", NO_KEY, 21, false, Command::Theme, 1},
    {"Тема как в системе", NO_KEY, 22, false, Command::Theme, 255},
}};

// The lookup result is dereferenced unchecked, so an id must have a row in COMMANDS before it is
// used in menus.
MenuItem item(std::uint32_t id) {
    const MenuCommand& row = *command(id);
    return MenuItem{row.id, std::string(row.label), MenuItem::Kind::Item, 0, row.key, row.shift};
}

}  // namespace

std::span<const MenuCommand> commands() {
    return COMMANDS;
}

// Ids have gaps (18, 19 and 23 to 29), so a row is found by scanning, not by indexing; an id in a
// gap gives null.
const MenuCommand* command(std::uint32_t id) {
    for (const MenuCommand& row : COMMANDS)
        if (row.id == id) return &row;
    return nullptr;
}

std::vector<MenuModel> menus(std::string_view app_name) {
    const MenuItem line = MenuItem::separator();
    // Numbers given to standard are not looked up in COMMANDS: standard(1) and item(1) are
    // unrelated entries.
    auto standard = MenuItem::standard;
    return {
        {std::string(app_name), {standard(0), line, standard(1), standard(2), standard(3), line, standard(4)}},
        {"Файл",
         {item(1), item(6), item(2), item(30), line, item(8), item(9), line, item(4), item(31), item(32), item(7),
          item(5), line, item(3)}},
        {"Правка", {standard(5), standard(6), line, standard(7), standard(8), standard(9), standard(10)}},
        {"Вид",
         {item(10), item(11), line, item(12), item(13), item(14), line, item(15), item(16), item(17), line, item(20),
          item(21), item(22)}},
        {"Окно", {standard(11), standard(12)}},
    };
}

}  // namespace tavrinel_write::menu

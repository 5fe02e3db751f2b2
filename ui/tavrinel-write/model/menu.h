#pragma once
// The writer's menu bar as data, carried in the window configuration for a
// window layer that shows a native menu. The commands run through the App.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tavrinel-platform/window.h"

namespace tavrinel_write::menu {

using tavrinel_platform::MenuItem;
using tavrinel_platform::MenuModel;

// What an entry asks the App to run.
enum class Command : std::uint8_t {
    NewDoc,
    NewWindow,
    Open,
    History,
    Save,
    SaveAs,
    ExportPdf,
    ExportOdt,
    ExportOtt,
    Encrypt,
    Print,
    Close,
    Palette,
    ToggleRibbon,
    ZoomBy,
    ZoomSet,
    ToggleNavigation,
    ToggleStyles,
    ToggleRuler,
    Theme,
};

struct MenuCommand {
    std::string_view label;
    char32_t key;
    std::uint32_t id;
    bool shift;
    Command command;
    // The zoom step or value, or the theme (0 light, 1 dark, 255 the system's).
    double argument = 0;
};

// The 23 rows every menu entry of the writer comes from, in menu order.
std::span<const MenuCommand> commands();
// The row of a menu command id; ids 1 to 17, 20 to 22 and 30 to 32 have one.
const MenuCommand* command(std::uint32_t id);

// Five menus: `app_name` (the writer passes "Quobrix Duver"), "Файл",
// "Правка", "Вид", "Окно".
std::vector<MenuModel> menus(std::string_view app_name);

}  // namespace tavrinel_write::menu

#pragma once
// The application menu model the window is given, the commands its entries
// carry, and the home page's create menu.

#include <cstdint>
#include <span>
#include <vector>

#include "tavrinel-platform/window.h"
#include "tavrinel-ui/menu.h"

namespace tavrinel_hub::app {

// The command numbers of the menu model; 0 and any other number do nothing.
namespace command {
inline constexpr std::uint32_t ABOUT = 1;
inline constexpr std::uint32_t CHECK_UPDATES = 2;
inline constexpr std::uint32_t SETTINGS = 3;
inline constexpr std::uint32_t NEW_DOCUMENT = 4;
inline constexpr std::uint32_t NEW_WORKBOOK = 5;
inline constexpr std::uint32_t OPEN = 6;
inline constexpr std::uint32_t FIND = 7;
inline constexpr std::uint32_t HOME = 8;
}  // namespace command

// "Quobrix", "Файл", "Правка", "Окно".
std::vector<tavrinel_platform::MenuModel> menus();

// The create menu: "Документ", "Таблица", a separator, "Из шаблона…".
std::span<const tavrinel_ui::menu::MenuItem> create_items();

}  // namespace tavrinel_hub::app

#pragma once
// The spreadsheet's application menus as data for a window layer that shows
// native menus, and the App command behind each numbered entry.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tavrinel-platform/window.h"
#include "tavrinel-vizaza/app/cmd.h"

namespace tavrinel_vizaza::menu {

using tavrinel_platform::MenuItem;
using tavrinel_platform::MenuModel;

inline constexpr std::uint32_t SLOTS = 30;

// Five menus: the given title (the window passes "Quobrix Vizaza"), "Файл",
// "Правка", "Вид", "Окно".
std::vector<MenuModel> menus(std::string_view title);

// The command of item `number`; nothing outside 1 to 30 or for an empty slot.
std::optional<app::Cmd> command(std::uint32_t number);

}  // namespace tavrinel_vizaza::menu

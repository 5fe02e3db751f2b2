#pragma once
// The rows of the ribbon's static menus: what each row says and runs. The
// pop-ups draw them and the command palette lists them, so they sit below both.
#include <span>
#include <string_view>

#include "tavrinel-vizaza/app/cmd.h"

namespace tavrinel_vizaza::app {

// One row of a static menu: label, icon name (empty: none) and its command.
struct MenuRow {
    std::string_view label;
    std::string_view icon;
    Cmd command;
};

// The rows of a static menu; empty for a kind drawn otherwise.
std::span<const MenuRow> menu_rows(format::MenuKind kind);

}  // namespace tavrinel_vizaza::app

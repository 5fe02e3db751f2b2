#pragma once
// The quick-analysis pop-up beside the selection: three tabs over the tiles
// of the chosen one, each tile one quick-analysis operation.
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/styling/popup_menus.h"

namespace tavrinel_vizaza::app::format {

struct QuickTile {
    std::string_view label;
    std::string_view icon;
};

inline constexpr std::array<std::string_view, 3> QUICK_TABS = {"Форматирование", "Итоги", "Таблицы"};

// The tiles of a tab; tabs past the last show the last one's.
std::span<const QuickTile> quick_tiles(std::uint8_t tab);

// Tile i of the pop-up.
PopupRect quick_tile_rect(const PopupRect& popup, std::size_t i);

// The tabs and tiles in the pop-up's box: a tab click selects it, a tile
// click answers the command that runs it.
std::optional<Cmd> quick_analysis(App& app, Pass& pass, const PopupRect& box);

// The pop-up while the quick-analysis button (or its command) opened it:
// placed under its anchor, closed by Escape or a press outside both, and the
// chosen tile run after it closes.
void quick_popup_frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app::format

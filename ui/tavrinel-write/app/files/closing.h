#pragma once
// The save prompt shown while the close queue waits on a modified tab, and
// the tab strip's context menu.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ui/menu.h"

namespace tavrinel_write::app::closing {

inline constexpr std::string_view SAVE_LABEL = "Сохранить";
inline constexpr std::string_view DISCARD_LABEL = "Не сохранять";
inline constexpr std::string_view CANCEL_LABEL = "Отмена";
inline constexpr std::string_view PROMPT_NOTE = "Если не сохранить, правки пропадут.";

std::string prompt_title(std::string_view tab_title);

// The tab menu's six entries for the tab at `index` of `count`.
std::vector<tavrinel_ui::menu::MenuItem> tab_menu_items(std::size_t index, std::size_t count, bool has_path);

}  // namespace tavrinel_write::app::closing

#pragma once
// The print view's header and footer menus: the ready-made texts, a line,
// and the editor.
#include <cstddef>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "tavrinel-ui/menu.h"

namespace tavrinel_vizaza::print {

inline constexpr std::string_view HF_EDITOR_LABEL = "Настроить…";

std::vector<tavrinel_ui::menu::MenuItem> hf_menu_items();

// A chosen row: the stored text of a ready-made header or footer, or the editor.
struct OpenHfEditor {
    bool operator==(const OpenHfEditor&) const = default;
};
using HfMenuChoice = std::variant<std::string_view, OpenHfEditor>;
// Nothing for the line and for a row past the menu.
std::optional<HfMenuChoice> hf_menu_choice(std::size_t row);

}  // namespace tavrinel_vizaza::print

#pragma once
// Paragraph styles under their Russian display names: which display name a
// document's style goes by, and which of its styles a display name picks.
#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tavrinel-write/bridge/queries.h"

namespace tavrinel_write::app::styles {

struct DisplayName {
    std::string_view name;
    std::array<std::string_view, 4> aliases;  // empty ones unused
};

inline constexpr std::array<DisplayName, 11> DISPLAY_NAMES = {{
    {"Обычный", {"Normal", "Обычный"}},
    {"Без интервала", {"No Spacing", "Без интервала"}},
    {"Заголовок 1", {"heading 1", "Heading 1", "Заголовок 1"}},
    {"Заголовок 2", {"heading 2", "Heading 2", "Заголовок 2"}},
    {"Заголовок 3", {"heading 3", "Heading 3", "Заголовок 3"}},
    {"Название", {"Title", "Название"}},
    {"Подзаголовок", {"Subtitle", "Подзаголовок"}},
    {"Цитата", {"Quote", "Цитата"}},
    {"Выделенная цитата", {"Intense Quote", "Выделенная цитата"}},
    {"Абзац списка", {"List Paragraph", "Абзац списка"}},
    {"Подпись", {"caption", "Caption", "Название объекта", "Подпись"}},
}};

// Equal but for the case of ASCII letters.
bool same_ascii_folded(std::string_view a, std::string_view b);
// The display name a style of this name goes by, if any.
std::optional<std::string_view> display_name(std::string_view style_name);
// The display name of the caret paragraph's style: an empty identifier is
// the default paragraph style.
std::optional<std::string_view> caret_display(std::span<const kernel::StyleInfo> list, std::string_view caret_style);
// The first paragraph style the display name (or any of its aliases) names.
const kernel::StyleInfo* pick(std::span<const kernel::StyleInfo> list, std::string_view display);

}  // namespace tavrinel_write::app::styles

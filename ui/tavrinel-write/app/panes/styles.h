#pragma once
// The styles pane at the right edge: ten common paragraph styles as cards,
// each name drawn close to its style; the caret's style is marked and a
// click applies a card's style to the current paragraphs.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrinel-write/kernel/queries.h"

namespace tavrinel_write::app::styles_pane {

inline constexpr std::string_view TITLE = "Стили";
inline constexpr std::string_view MARK = "¶";

struct Card {
    std::string_view name;
    float size = 13;
    bool semibold = false;
    bool accent = false;
    bool italic = false;
};
inline constexpr std::array<Card, 10> CARDS = {{
    {"Обычный", 13},
    {"Без интервала", 13},
    {"Заголовок 1", 17, true, true},
    {"Заголовок 2", 15, true, true},
    {"Заголовок 3", 13, true, true},
    {"Название", 20},
    {"Подзаголовок", 13, false, false, true},
    {"Цитата", 13, false, false, true},
    {"Абзац списка", 13},
    {"Подпись", 11},
}};

inline constexpr float card_height(const Card& c) {
    return c.size + 14 > 30 ? c.size + 14 : 30;
}
inline constexpr float CARD_GAP = 2;

// A paragraph style's Russian display name and the names documents give it
// (compared ignoring ASCII case).
struct DisplayName {
    std::string_view name;
    std::array<std::string_view, 4> aliases;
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

// The display name of the caret's paragraph style (an empty identifier is
// the document's default paragraph style); none for a style of the user's own.
std::optional<std::string_view> display_name(std::string_view caret_style, std::span<const kernel::StyleInfo> styles);
// The identifier of the document's paragraph style a display name stands for.
std::optional<std::string> style_for(std::string_view name, std::span<const kernel::StyleInfo> styles);
// The card marked: the caret's style's card, or with no name the last picked.
std::optional<std::size_t> marked(std::optional<std::string_view> caret_name, std::uint64_t picked);

std::string missing_style(std::string_view name);

}  // namespace tavrinel_write::app::styles_pane

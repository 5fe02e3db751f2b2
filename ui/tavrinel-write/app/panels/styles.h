#pragma once
// The styles pane at the right edge: ten common paragraph styles as cards,
// each name drawn close to its style; the caret's style is marked and a
// click applies a card's style to the current paragraphs.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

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

// The card marked: the caret's style's card, or with no name the last picked.
std::optional<std::size_t> marked(std::optional<std::string_view> caret_name, std::uint64_t picked);

}  // namespace tavrinel_write::app::styles_pane

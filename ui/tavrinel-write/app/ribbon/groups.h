#pragma once
// What the ribbon's groups hold beyond the tables of ribbon.h: the font
// block's size steps, the style gallery's cards and how many fit. The
// drawing itself is `App::group_items` (app.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-ui/widgets.h"

namespace tavrinel_write::app::groups {

// The size the caret's text has when it has no character style.
inline constexpr std::uint32_t DEFAULT_HALF_POINTS = 22;
inline constexpr float PARAGRAPH_WIDTH = 138;
inline constexpr float GALLERY_WIDTH = 190;
inline constexpr float ITEM_GAP = 4;
inline constexpr float CARD_PITCH = 82;

// The veil over a control that does nothing yet.
void dim(tavrinel_ui::widgets::Ui& ui, const tavrinel_ui::geom::Rect& r);

// The next listed size above (or below) the current one, in half points;
// none at the end of the list.
std::optional<std::uint32_t> step_size(std::uint32_t half_points, bool up);

// "11" for 22 half points, "10,5" for 21.
std::string size_text(std::uint32_t half_points);

// Cards the gallery shows from x in a rectangle whose right edge is `right`.
std::size_t gallery_cards(float x, float right);

struct Card {
    std::string_view name;
    float size;
    bool bold, accent, italic, secondary;
};

inline constexpr std::array<Card, 7> CARDS{{
    {"Обычный", 13, false, false, false, false},
    {"Без интервала", 13, false, false, false, false},
    {"Заголовок 1", 15, true, true, false, false},
    {"Заголовок 2", 13, true, true, false, false},
    {"Название", 17, false, false, false, false},
    {"Подзаголовок", 13, false, false, false, true},
    {"Цитата", 13, false, false, true, true},
}};

// The font block's second row, and the kernel's toggle code of each of its
// first six toggles.
inline constexpr std::array<std::string_view, 8> FORMAT_TOGGLES{"Ж", "К", "Ч", "ab", "x₂", "x²", "✎", "A"};
inline constexpr std::array<std::uint32_t, 6> TOGGLE_CODES{1, 2, 3, 4, 7, 6};
inline constexpr std::array<std::string_view, 5> PARAGRAPH_ROW1{"list-bullets", "list-numbers", "outdent", "indent",
                                                                "pilcrow"};
inline constexpr std::array<std::string_view, 4> ALIGNMENTS{"align-left", "align-center", "align-right",
                                                            "align-justify"};

}  // namespace tavrinel_write::app::groups

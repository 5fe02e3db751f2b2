#pragma once
// What hangs on single cells over the grid: note markers and cards, the
// total row's function drop-down, the list rule's drop-down, following a
// link by Ctrl+click, and the active cell's tip.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

struct Pass;

namespace cell_marks {

inline constexpr std::uint32_t NOTE_RED = 0xd13438ff;
inline constexpr std::uint32_t TIP_FILL = 0xffffe8ff;
inline constexpr std::uint32_t TIP_TEXT = 0x202020ff;
// A card shows this many wrapped lines at most: a note of thousands of
// lines costs no more than a card's worth.
inline constexpr unsigned CARD_LINES = 24;
inline constexpr float TIP_WIDTH = 240;
inline constexpr float TIP_TEXT_WIDTH = 220;

inline constexpr std::array<std::string_view, 9> TOTAL_FUNCTIONS = {
    "Нет",      "Сумма", "Среднее", "Количество", "Количество чисел", "Максимум", "Минимум", "Стандартное отклонение",
    "Дисперсия"};

inline constexpr std::string_view LINK_REFUSED_TEXT = validation::LINK_REFUSED_TEXT;
inline constexpr std::string_view LINK_TIP_TEXT = "Ctrl+щелчок — перейти по ссылке";

// The tip of the active cell: its title (may be empty) and message.
struct Tip {
    std::string title;
    std::string message;
};
std::optional<Tip> tip_for(const App& app, std::uint32_t row, std::uint32_t col);

// Where a note card of `width` × `height` goes for a cell: 8 px right of it
// when it fits inside the window, else 248 px left of the cell but never
// closer than 4 px to the window's left edge; its top the cell's, moved up
// to end 4 px above the window's bottom, and never above 4.
tavrinel_ui::geom::Rect note_place(const Box& cell, float width, float height, const tavrinel_ui::geom::Rect& window);

// Ctrl+click on a link, as `App::follow_link` follows it.
void follow_link(App& app, const book::Hyperlink& link, Requests& requests);

// Region 5 of the frame.
void frame(App& app, Pass& pass);

}  // namespace cell_marks

}  // namespace tavrinel_vizaza::app

#pragma once
// The Go To Special dialog's state: the kind of cells to select and, for
// constants and formulas, the value types taken.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::app {

struct GoSpecial {
    bool numbers = true;
    bool text = true;
    bool logicals = true;
    bool errors = true;
    std::uint8_t kind = 1;  // "Константы"
};

inline constexpr std::array<std::string_view, 11> GO_SPECIAL_KINDS = {
    "Примечания",           "Константы",       "Формулы",          "Пустые ячейки",   "Текущая область",
    "Последняя ячейка",     "Проверка данных", "Условные форматы", "Влияющие ячейки", "Зависимые ячейки",
    "Только видимые ячейки"};
inline constexpr std::string_view SPECIAL_SHEET_SCOPE_TEXT = "Поиск — по всему листу (занятой области)";
inline constexpr std::string_view SPECIAL_SELECTION_SCOPE_TEXT = "Поиск — в выделенных ячейках";
inline constexpr std::string_view SPECIAL_COUNT_TEXT = "Выделено областей: ";
inline constexpr std::string_view SPECIAL_NONE_TEXT = "Не найдено ни одной ячейки, удовлетворяющей указанным условиям";
// Each range is looked through for at most this many cells, and at most
// this many areas are selected: whole columns cannot stall the window.
inline constexpr std::size_t MAX_SPECIAL_CELLS = 200'000;
inline constexpr std::size_t MAX_SPECIAL_AREAS = 4000;

namespace go_special {
// Rectangles covering exactly the given (row, column) cells: runs along
// the rows, stacked where a run continues the one above.
std::vector<grid::Range> cells_to_areas(std::vector<std::pair<std::uint32_t, std::uint32_t>> cells);
}  // namespace go_special

}  // namespace tavrinel_vizaza::app

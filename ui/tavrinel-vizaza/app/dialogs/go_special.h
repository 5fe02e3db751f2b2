#pragma once
// The Go To Special dialog's state: the kind of cells to select and, for
// constants and formulas, the value types taken.
#include <array>
#include <cstdint>
#include <string_view>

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

}  // namespace tavrinel_vizaza::app

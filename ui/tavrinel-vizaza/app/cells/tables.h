#pragma once
// The texts and choices of the table commands, the style gallery and the
// totals drop-down.
#include <array>
#include <string_view>

namespace tavrinel_vizaza::app {

inline constexpr std::string_view DEFAULT_TABLE_STYLE = "TableStyleMedium2";
inline constexpr std::string_view NOT_IN_TABLE_TEXT = "Курсор не в таблице";
inline constexpr std::string_view ALREADY_IN_TABLE_TEXT =
    "Ячейка уже в таблице — стиль меняется в «Форматировать как таблицу»";
inline constexpr std::string_view STRIPES_SWITCHED_TEXT = "Полосы строк переключены";

struct TableTile {
    std::string_view style;
    std::string_view label;
};
inline constexpr std::array<TableTile, 8> TABLE_GALLERY = {{
    {"TableStyleMedium2", "Синий, средний"},
    {"TableStyleMedium3", "Оранжевый, средний"},
    {"TableStyleMedium4", "Серый, средний"},
    {"TableStyleMedium5", "Золотой, средний"},
    {"TableStyleMedium6", "Голубой, средний"},
    {"TableStyleMedium7", "Зелёный, средний"},
    {"TableStyleLight9", "Синий, светлый"},
    {"TableStyleDark2", "Синий, тёмный"},
}};

// In menu order; the position is the workbook's function number.
inline constexpr std::array<std::string_view, 9> TABLE_TOTAL_FUNCTIONS = {
    "Нет",      "Сумма", "Среднее", "Количество", "Количество чисел", "Максимум", "Минимум", "Стандартное отклонение",
    "Дисперсия"};

}  // namespace tavrinel_vizaza::app

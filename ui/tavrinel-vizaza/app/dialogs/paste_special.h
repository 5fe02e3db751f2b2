#pragma once
// The Paste Special dialog's choice: what part of the copied block goes in,
// the arithmetic with the cells already there, blanks skipped, transposed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel_vizaza::app {

struct PasteChoice {
    bool transpose = false;
    bool skip_blanks = false;
    std::uint8_t operation = 0;  // none, add, subtract, multiply, divide
    std::uint8_t what = 1;       // values
};

struct PasteWhat {
    std::string_view label;
    std::uint8_t code;
};
// Code 4, the link, has a button of its own.
inline constexpr std::array<PasteWhat, 8> PASTE_WHAT = {{{"Всё", 0},
                                                         {"Значения", 1},
                                                         {"Формулы", 2},
                                                         {"Форматы", 3},
                                                         {"Значения и форматы чисел", 5},
                                                         {"Формулы и форматы чисел", 6},
                                                         {"Без рамки", 7},
                                                         {"Ширины столбцов", 8}}};
inline constexpr std::uint8_t PASTE_LINK = 4;
inline constexpr std::array<std::string_view, 5> PASTE_OPERATIONS = {"Нет", "Сложить", "Вычесть", "Умножить",
                                                                     "Разделить"};
inline constexpr std::string_view NOTHING_COPIED_TEXT = "Сначала скопируйте ячейки в Quobrix Vizaza";
inline constexpr std::string_view NO_PASTE_TEXT = "Нечего менять: вставки не было";
inline constexpr std::string_view PASTE_CHANGED_TEXT = "После вставки книга менялась";
// A single copied cell fills at most this many cells of the selection.
inline constexpr std::size_t MAX_SPECIAL_FILL_CELLS = 200'000;
// Larger clips or selections go to the background job.
inline constexpr std::size_t SPECIAL_FOREGROUND_CELLS = 4095;

namespace paste_special {
// The target's new input under an operation with the copied number: a
// formula wrapped as "=(…)+5", else the number worked out; dividing by
// exactly 0 gives the formula "=7/0".
std::string op_input(std::uint8_t operation, std::string_view input, double target, double source);
// "=B7", "=$B$7", "=Лист2!B7" or "='Итоги 2024'!B7".
std::string link_input(std::optional<std::string_view> sheet, std::uint32_t row, std::uint32_t col, bool absolute);
}  // namespace paste_special

}  // namespace tavrinel_vizaza::app

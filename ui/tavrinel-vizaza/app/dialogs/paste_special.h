#pragma once
// The Paste Special dialog's choice: what part of the copied block goes in,
// the arithmetic with the cells already there, blanks skipped, transposed.
#include <array>
#include <cstdint>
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

}  // namespace tavrinel_vizaza::app

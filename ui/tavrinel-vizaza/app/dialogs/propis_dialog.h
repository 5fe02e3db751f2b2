#pragma once
// The amount in words dialog's state: where the number is read and where
// its words go, the focused field, kopecks in words, the currency.
#include <array>
#include <cstdint>
#include <string_view>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-vizaza/model/edit.h"

namespace tavrinel_vizaza::app {

struct PropisDialog {
    tavrinel_ui::textfield::LineEdit source;
    tavrinel_ui::textfield::LineEdit target;
    std::size_t focus = 0;
    bool cents = false;
    std::uint8_t currency = 0;  // roubles, US dollars, euros, none
};

inline constexpr std::array<std::string_view, 4> PROPIS_CURRENCIES = {"Рубли", "Доллары США", "Евро", "Без валюты"};
inline constexpr std::uint8_t PROPIS_NO_CURRENCY = 3;
inline constexpr std::string_view PROPIS_BAD_SOURCE_TEXT = "«Число из ячейки» — не адрес ячейки";
inline constexpr std::string_view PROPIS_BAD_TARGET_TEXT = "«Поместить в ячейку» — не адрес ячейки";

}  // namespace tavrinel_vizaza::app

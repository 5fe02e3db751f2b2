#pragma once
// The card beside a locked cell that someone tried to type into.
#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app::locked_card {

inline constexpr std::string_view SHEET_TEXT =
    "Лист защищён от изменений. Снять защиту: Рецензирование → Снять защиту листа.";
inline constexpr std::string_view FORMULA_TEXT =
    "Здесь формула — её нельзя заменить значением. Снять защиту: Рецензирование → Снять защиту листа.";

// Drawn in the grid's marks, while the card is due.
void frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app::locked_card

#pragma once
// The card beside a locked cell that someone tried to type into.
#include <optional>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app::locked_card {

inline constexpr std::string_view SHEET_TEXT =
    "Лист защищён от изменений. Снять защиту: Рецензирование → Снять защиту листа.";
inline constexpr std::string_view FORMULA_TEXT =
    "Здесь формула — её нельзя заменить значением. Снять защиту: Рецензирование → Снять защиту листа.";

// The card's place: below the cell, kept inside the window.
tavrinel_ui::geom::Rect placement(const std::optional<Box>& cell, const tavrinel_ui::geom::Rect& window);

// Drawn with the protection dialog, while the card is due.
void frame(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app::locked_card

#pragma once
// The twelve named cell styles of the cell-style gallery.
#include <array>
#include <cstdint>
#include <string_view>

#include "tavrinel-vizaza/bridge/cells.h"

namespace tavrinel_vizaza::app::cell_styles {

inline constexpr std::array<std::string_view, 12> NAMES{"Обычный",  "Хороший",     "Нейтральный", "Плохой",
                                                        "Ввод",     "Вывод",       "Вычисление",  "Примечание",
                                                        "Название", "Заголовок 1", "Заголовок 2", "Итог"};

// Keeps the font name, wrapping and alignment, resets the rest, then sets
// style `index`'s colours, borders, size and weight; an index past the
// last only resets.
void apply_cell_style(std::uint64_t index, book::CellStyle& style);

}  // namespace tavrinel_vizaza::app::cell_styles

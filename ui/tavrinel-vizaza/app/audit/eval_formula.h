#pragma once
// The evaluate-formula dialog: the active cell's formula computed piece by
// piece, each piece in a spare cell inside a snapshot and restore pair.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavrinel_vizaza::eval_formula {

struct EvalDialog {
    std::optional<std::pair<std::size_t, std::size_t>> step;  // bytes of the piece to compute next
    std::optional<std::pair<std::size_t, std::size_t>> last;  // where the last value went
    std::string formula;                                      // without the "="
    std::uint32_t row = 0, col = 0, sheet = 0;
    bool finished = false;
};

// The sheet's last cell: ordinary formulas do not refer to it.
inline constexpr std::uint32_t SPARE_ROW = 1'048'575;
inline constexpr std::uint32_t SPARE_COL = 16'383;
inline constexpr std::string_view NO_FORMULA_TEXT = "В ячейке нет формулы";
inline constexpr std::string_view NO_SNAPSHOT_TEXT = "Не удалось запомнить книгу для вычисления";
inline constexpr std::string_view F9_NEEDS_FORMULA_TEXT = "F9 вычисляет часть формулы: начните ввод со знака «=»";

}  // namespace tavrinel_vizaza::eval_formula

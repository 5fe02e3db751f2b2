// The gate through which a sheet's print ranges are set: a print-area or
// print-titles formula must name explicit references of that sheet only.
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "tavrinel-calc/formula/ast.h"

namespace tavrinel_calc_xlsx::print_ranges {

namespace msg {
inline constexpr std::string_view INVALID = "Не удалось разобрать диапазоны печати / invalid print ranges";
inline constexpr std::string_view NOT_LOCAL =
    "Печать требует явных диапазонов этого листа; исправьте имя с #REF!, внешней ссылкой или формулой / explicit "
    "local print references required";
}  // namespace msg

// The references of `text` in written order, or one of the two messages.
// Coordinates and kinds are kept as parsed; corners are not ordered here.
std::expected<std::vector<tavrinel_calc::ast::Reference>, std::string_view> references(std::string_view text,
                                                                                       std::string_view sheet);

}  // namespace tavrinel_calc_xlsx::print_ranges

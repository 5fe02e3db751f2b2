// Numbers, date-times and logical words read from the text of a cell or a
// formula argument, the way formulas read them.
#pragma once

#include <optional>
#include <string_view>

#include "tavrinel-calc/format/date.h"

namespace tavrinel_calc::number_text {

// A number, a percentage, a date or a time, or a number in parentheses
// (negative); white space around it is ignored.
std::optional<double> parse_number_in(std::string_view text, date::DateSystem system);
// As `parse_number_in` in the 1900 date system.
std::optional<double> parse_number(std::string_view text);
// Sign, currency sign, thousands separators, point, exponent and trailing
// percent signs, nothing else; the text is already trimmed.
std::optional<double> plain_number(std::string_view trimmed);
// "true"/"false" with ASCII letters folded, exact length.
std::optional<bool> logical_word(std::string_view s);

}  // namespace tavrinel_calc::number_text

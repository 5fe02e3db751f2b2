// Conversions between value kinds as formulas expect them, and the one
// ordering of values used by comparison, sorting and lookups.
#pragma once

#include <compare>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc::coerce {

using value::ErrorKind;
using value::Text;

using value::Value;

std::expected<double, ErrorKind> to_number_in(const Value& v, date::DateSystem system);
std::optional<double> parse_number_in(std::string_view text, date::DateSystem system);
std::optional<double> parse_number(std::string_view text);
std::optional<double> plain_number(std::string_view trimmed);
std::expected<Text, ErrorKind> to_text(const Value& v);
std::expected<bool, ErrorKind> to_bool(const Value& v);
std::string general_text(double x);
std::weak_ordering cmp_numbers(double a, double b);
std::weak_ordering compare(const Value& a, const Value& b);

// "true"/"false" with ASCII letters folded, exact length.
std::optional<bool> logical_word(std::string_view s);

// Full Unicode lower-case mapping, character by character, no final-sigma rule.
std::string fold(std::string_view s);
// Texts equal after `fold`.
bool name_equal(std::string_view a, std::string_view b);

}  // namespace tavrinel_calc::coerce

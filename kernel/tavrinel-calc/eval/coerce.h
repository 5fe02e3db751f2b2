// Conversions between value kinds as formulas expect them, and the one
// ordering of values used by comparison, sorting and lookups.
#pragma once

#include <compare>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-calc/casefold.h"
#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/format/number_text.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc::coerce {

using value::ErrorKind;
using value::Text;

using value::Value;

std::expected<double, ErrorKind> to_number_in(const Value& v, date::DateSystem system);
std::expected<Text, ErrorKind> to_text(const Value& v);
std::expected<bool, ErrorKind> to_bool(const Value& v);
std::string general_text(double x);
std::weak_ordering cmp_numbers(double a, double b);
std::weak_ordering compare(const Value& a, const Value& b);

// Reading numbers from text lives with the formats, case folding with the
// values; formulas reach both through here.
using casefold::fold;
using casefold::name_equal;
using number_text::logical_word;
using number_text::parse_number;
using number_text::parse_number_in;
using number_text::plain_number;

}  // namespace tavrinel_calc::coerce

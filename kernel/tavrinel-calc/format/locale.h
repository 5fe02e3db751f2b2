// Local forms of formulas and numbers: the English (canonical) and Russian
// locale records, text-level translation of formulas, and number reading.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "tavrinel-calc/format/date.h"

namespace tavrinel_calc::locale {

using Pair = std::pair<std::string_view, std::string_view>;

struct Locale {
    std::string_view code;
    std::string_view true_word;
    std::string_view false_word;
    std::span<const Pair> functions;  // (canonical, local)
    std::span<const Pair> errors;     // (canonical, local)
    char32_t decimal;
    char32_t arg_sep;
    char32_t col_sep;
    char32_t row_sep;
};

inline constexpr std::size_t RU_FUNCTION_COUNT = 455;
extern const Pair RU_FUNCTIONS[RU_FUNCTION_COUNT];

extern const Locale EN;
extern const Locale RU;

// The record of a locale code, none for an unknown one.
const Locale* by_code(std::string_view code);

std::string convert(std::string_view text, const Locale& from, const Locale& to);
std::string to_canonical(std::string_view text, const Locale& loc);
std::string to_local(std::string_view text, const Locale& loc);
std::optional<double> parse_number_in(std::string_view text, const Locale& loc, date::DateSystem system);

}  // namespace tavrinel_calc::locale

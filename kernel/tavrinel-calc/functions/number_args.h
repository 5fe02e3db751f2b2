// Reading the arguments of the numeric functions and shaping their results,
// the same way in every numeric family.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <expected>
#include <span>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc::functions {

// A computed number as a worksheet result: not finite is #NUM!, -0 is 0.
inline value::Value number_result(double x) {
    if (!std::isfinite(x)) return value::Value(value::ErrorKind::Num);
    return value::Value(x == 0 ? 0.0 : x);
}

// One argument as a number, numeric and date text read in the 1900 system.
inline std::expected<double, value::ErrorKind> number_arg(const value::Value& v) {
    return coerce::to_number_in(v, date::DateSystem::Date1900);
}

// Every given argument read as a number (absent ones read as 0); the first
// error in argument order wins.
template <std::size_t N>
std::expected<std::array<double, N>, value::ErrorKind> number_args(std::span<const value::Value> args) {
    std::array<double, N> out{};
    for (std::size_t i = 0; i < N && i < args.size(); ++i) {
        TAVRINEL_LET(x, number_arg(args[i]));
        out[i] = x;
    }
    return out;
}

// An optional argument counts as given only when present and not empty: an
// omitted argument and an empty cell both take the default.
inline bool given(std::span<const value::Value> args, std::size_t i) {
    return i < args.size() && !args[i].is_empty();
}

// Counts and bases are truncated toward zero after reading.
inline double trunc(double x) {
    return std::trunc(x);
}

}  // namespace tavrinel_calc::functions

#pragma once
// The text functions that join values into one text, render values and
// arrays as text, format numbers as text and read numbers from text.

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "tavrinel-calc/eval/eval.h"

namespace tavrinel_calc::functions::text {

// One value as VALUETOTEXT writes it: `strict` quotes texts. An array has no such form.
std::expected<std::string, value::ErrorKind> value_to_text(const value::Value& v, bool strict);
// Fixed-point text of x with `decimals` places (negative ones round to tens,
// hundreds and so on), thousands grouped with ",", `prefix` after the sign.
std::string fixed(double x, std::int64_t decimals, bool grouping, std::string_view prefix);
// To 15 significant decimal digits.
double to15(double x);

eval::Ev concatenate(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev concat(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev textjoin(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev arraytotext(eval::Eval& ev, std::span<const ast::Expr> args);
value::Value valuetotext(std::span<const value::Value> args);
value::Value text_fn(date::DateSystem dates, std::span<const value::Value> args);
value::Value fixed_fn(std::span<const value::Value> args);
value::Value dollar(std::span<const value::Value> args);
value::Value value_fn(date::DateSystem dates, std::span<const value::Value> args);
value::Value text_fn(date::DateSystem dates, std::span<const value::Value> args);
value::Value numbervalue(std::span<const value::Value> args);

}  // namespace tavrinel_calc::functions::text

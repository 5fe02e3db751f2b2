#pragma once
// Working days between dates and from a date (weekends and holidays passed
// over), and the day-count conventions of DAYS360 and YEARFRAC.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "tavrinel-calc/eval/eval.h"

namespace tavrinel_calc::functions::time {

// Non-working days of the week, Monday first.
using WeekendMask = std::array<bool, 7>;

// The weekend argument: none or empty for Saturday and Sunday, a code, or
// seven "0"/"1" characters from Monday.
std::expected<WeekendMask, value::ErrorKind> weekend_mask(const value::Value* v);
// The holiday argument as whole 1900-system serials; none for an absent one.
std::expected<std::vector<std::int64_t>, value::ErrorKind> holidays(eval::Eval& ev, const ast::Expr* arg);

eval::Ev networkdays(eval::Eval& ev, std::span<const ast::Expr> args, bool intl);
eval::Ev workday(eval::Eval& ev, std::span<const ast::Expr> args, bool intl);
value::Value days360(std::span<const value::Value> args);
value::Value yearfrac(std::span<const value::Value> args);
// The year fraction between two whole 1900-system serials (either order) in
// day-count basis 0 (US 30/360), 1 (actual/actual), 2 (actual/360),
// 3 (actual/365) or 4 (European 30/360); none for another basis.
std::optional<double> year_frac(std::int64_t a, std::int64_t b, std::uint64_t basis);

eval::Ev networkdays_fn(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev networkdays_intl(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev workday_fn(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev workday_intl(eval::Eval& ev, std::span<const ast::Expr> args);

}  // namespace tavrinel_calc::functions::time

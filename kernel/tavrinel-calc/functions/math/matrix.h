#pragma once
// SUBTOTAL, AGGREGATE and PERCENTOF, the matrix functions, series and number
// conversions: rows of the math table whose bodies belong to the table module
// with the database functions.

#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "tavrinel-calc/functions/registry.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc::functions::table {

// The nineteen computations of SUBTOTAL and AGGREGATE over collected values.
std::expected<double, value::ErrorKind> apply_fn(std::uint32_t fn, std::span<const value::Value> values,
                                                 std::optional<double> k);

eval::Ev subtotal(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev aggregate(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev mmult(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev mdeterm(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev minverse(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev munit(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev sumx2my2(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev sumx2py2(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev sumxmy2(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev multinomial(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev seriessum(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev randarray(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev percentof(eval::Eval& ev, std::span<const ast::Expr> args);
value::Value base(std::span<const value::Value> args);
value::Value decimal(std::span<const value::Value> args);
value::Value roman(std::span<const value::Value> args);
value::Value arabic(std::span<const value::Value> args);

}  // namespace tavrinel_calc::functions::table

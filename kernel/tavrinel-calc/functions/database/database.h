#pragma once
// The database functions (DSUM, DCOUNT, ...). Their module (table) also holds
// SUBTOTAL, AGGREGATE, PERCENTOF, the matrices, series and number
// conversions, which sit with the math rows: math/matrix.h.

#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "tavrinel-calc/functions/registry.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc::functions::table {

extern const Def DEFS[12];

eval::Ev dsum(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev daverage(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev dcount(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev dcounta(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev dget(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev dmax(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev dmin(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev dproduct(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev dstdev(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev dstdevp(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev dvar(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev dvarp(eval::Eval& ev, std::span<const ast::Expr> args);
}  // namespace tavrinel_calc::functions::table

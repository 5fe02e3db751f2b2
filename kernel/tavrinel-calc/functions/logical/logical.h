/*
 * Declares the table of logical functions and the bodies its rows point to. A body taking the
 * evaluator and expressions receives its arguments unevaluated, so it decides what to compute and
 * when; a body taking only values gets finished arguments and has no evaluator to call. The row
 * made for a body has to match its shape.
 */
#pragma once
// The logical functions' rows of the function table.

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::logical {

// The bound is part of the array's type, so a definition written with another bound does not
// compile against this declaration.
extern const Def DEFS[20];

// Bodies (logical.cpp).
eval::Ev if_fn(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev ifs_fn(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev iferror(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev ifna(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev and_fn(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev or_fn(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev xor_fn(eval::Eval& ev, std::span<const ast::Expr> args);
value::Value not_fn(std::span<const value::Value> args);
value::Value true_fn(std::span<const value::Value> args);
value::Value false_fn(std::span<const value::Value> args);
eval::Ev switch_fn(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev let_fn(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev lambda_fn(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev map_fn(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev reduce(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev scan(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev byrow(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev bycol(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev makearray(eval::Eval& ev, std::span<const ast::Expr> args);

}  // namespace tavrinel_calc::functions::logical

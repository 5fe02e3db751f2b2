/*
 * Declares the information functions and their table, with two shapes of body. Those taking Values
 * are entered with values_row and work on finished arguments; those taking an Eval and expressions
 * are entered with lazy_row and evaluate for themselves. The shape must agree with the kind of
 * row.
 */
#pragma once
// The information functions: what a value or a reference is, where a
// reference points and what a cell holds.

#include <span>

#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::info {

extern const Def DEFS[21];

// Apart from NA, these read args[0] without checking the count, so they rely on the minimum of one
// argument stated in their rows.
value::Value isnumber(std::span<const value::Value> args);
value::Value istext(std::span<const value::Value> args);
value::Value isnontext(std::span<const value::Value> args);
value::Value islogical(std::span<const value::Value> args);
value::Value isblank(std::span<const value::Value> args);
value::Value iserror(std::span<const value::Value> args);
value::Value iserr(std::span<const value::Value> args);
value::Value isna(std::span<const value::Value> args);
value::Value iseven(std::span<const value::Value> args);
value::Value isodd(std::span<const value::Value> args);
value::Value n(std::span<const value::Value> args);
value::Value na(std::span<const value::Value> args);
value::Value error_type(std::span<const value::Value> args);
// The expression is passed on unevaluated, so the body can tell a reference from the value it
// holds.
eval::Ev isref(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev isformula(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev formulatext(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev type(eval::Eval& ev, std::span<const ast::Expr> args);
// SHEET and SHEETS may be called without arguments and test for that before reading args[0].
eval::Ev sheet(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev sheets(eval::Eval& ev, std::span<const ast::Expr> args);

}  // namespace tavrinel_calc::functions::info

#pragma once
// ROW, COLUMN, ROWS, COLUMNS and AREAS: rows of the lookup table whose
// bodies belong to the information module.

#include <span>

#include "tavrinel-calc/eval/eval.h"

namespace tavrinel_calc::functions::info {

eval::Ev row(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev column(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev rows(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev columns(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev areas(eval::Eval& ev, std::span<const ast::Expr> args);

}  // namespace tavrinel_calc::functions::info

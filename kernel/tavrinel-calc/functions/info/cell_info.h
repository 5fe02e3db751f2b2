#pragma once
// CELL and INFO, rows of the information table.

#include <span>

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::misc {

eval::Ev cell(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev info(eval::Eval& ev, std::span<const ast::Expr> args);

}  // namespace tavrinel_calc::functions::misc

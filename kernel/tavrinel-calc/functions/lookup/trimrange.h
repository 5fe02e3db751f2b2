#pragma once
// TRIMRANGE, a row of the lookup table.

#include <span>

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::misc {

eval::Ev trimrange(eval::Eval& ev, std::span<const ast::Expr> args);

}  // namespace tavrinel_calc::functions::misc

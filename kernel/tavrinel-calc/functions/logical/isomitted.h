#pragma once
// ISOMITTED, a row of the logical table.

#include <span>

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::misc {

eval::Ev isomitted(eval::Eval& ev, std::span<const ast::Expr> args);

}  // namespace tavrinel_calc::functions::misc

#pragma once
// The lookup functions' rows of the function table.

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::lookup {

extern const Def DEFS[26];

// Bodies (indirect.cpp).
eval::Ev indirect(eval::Eval& ev, std::span<const ast::Expr> args);

}  // namespace tavrinel_calc::functions::lookup

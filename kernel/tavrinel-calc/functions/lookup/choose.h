#pragma once
// CHOOSE: a row of the lookup table whose body belongs to the logical module.

#include <span>

#include "tavrinel-calc/eval/eval.h"

namespace tavrinel_calc::functions::logical {

eval::Ev choose(eval::Eval& ev, std::span<const ast::Expr> args);

}  // namespace tavrinel_calc::functions::logical

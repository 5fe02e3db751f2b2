#pragma once
// The misc functions' rows of the function table: regular expressions, CELL,
// INFO, ISOMITTED and TRIMRANGE.

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::misc {

extern const Def DEFS[7];

eval::Ev regextest(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev regexextract(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev regexreplace(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev cell(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev info(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev isomitted(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev trimrange(eval::Eval& ev, std::span<const ast::Expr> args);

}  // namespace tavrinel_calc::functions::misc

#pragma once
// The regular-expression functions. CELL, INFO, ISOMITTED and TRIMRANGE share
// their module (misc) but sit with their categories' rows: info/cell_info.h,
// logical/isomitted.h, lookup/trimrange.h.

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::functions::misc {

extern const Def DEFS[3];

eval::Ev regextest(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev regexextract(eval::Eval& ev, std::span<const ast::Expr> args);
eval::Ev regexreplace(eval::Eval& ev, std::span<const ast::Expr> args);

}  // namespace tavrinel_calc::functions::misc

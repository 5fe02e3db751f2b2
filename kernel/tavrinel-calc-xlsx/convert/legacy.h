// Formulas saved without dynamic arrays compute as their saving program did:
// each range in a place that takes one value is narrowed to the formula's
// own row or column before the operation.
#pragma once

#include <optional>

#include "tavrinel-calc/formula/ast.h"

namespace tavrinel_calc_xlsx::convert {

// The tree with silent intersections round the range operands of one-value
// places (operators, value arguments of functions), or nothing when it has
// none. Arguments of functions that take ranges keep their ranges, and those
// that take arrays are left whole.
std::optional<tavrinel_calc::ast::Expr> narrow_operands(const tavrinel_calc::ast::Expr& e);

}  // namespace tavrinel_calc_xlsx::convert

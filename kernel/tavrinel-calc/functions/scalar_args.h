#pragma once
// One argument of the regular-expression, CELL, INFO and TRIMRANGE functions
// read as a text or an optional number.

#include <cstddef>
#include <expected>
#include <span>

#include "tavrinel-calc/formula/ast.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc::eval {
class Eval;
}

namespace tavrinel_calc::functions::misc {

// The argument reduced to one value and converted to text.
std::expected<value::Text, value::ErrorKind> text_arg(eval::Eval& ev, const ast::Expr& e);
// Argument `i` as a number (1900 dates), or `def` when it is absent or omitted.
std::expected<double, value::ErrorKind> opt_num(eval::Eval& ev, std::span<const ast::Expr> args, std::size_t i,
                                                double def);

}  // namespace tavrinel_calc::functions::misc

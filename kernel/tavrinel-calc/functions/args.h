// Argument readers shared by the functions that evaluate their own arguments.
#pragma once

#include <expected>
#include <span>
#include <vector>

#include "tavrinel-calc/eval.h"

namespace tavrinel_calc::functions {

std::vector<value::Value> values(eval::Eval& ev, std::span<const ast::Expr> args);
std::expected<std::vector<double>, value::ErrorKind> numbers(eval::Eval& ev, std::span<const ast::Expr> args, bool a_flag);
std::expected<value::SharedArray, value::ErrorKind> array_arg(eval::Eval& ev, const ast::Expr& arg);

}  // namespace tavrinel_calc::functions

// Argument readers shared by the functions that evaluate their own arguments.
#pragma once

#include <expected>
#include <span>
#include <vector>

#include "tavrinel-calc/eval/eval.h"

namespace tavrinel_calc::functions {

std::vector<value::Value> values(eval::Eval& ev, std::span<const ast::Expr> args);
std::expected<std::vector<double>, value::ErrorKind> numbers(eval::Eval& ev, std::span<const ast::Expr> args,
                                                             bool a_flag);
std::expected<value::SharedArray, value::ErrorKind> array_arg(eval::Eval& ev, const ast::Expr& arg);

// An argument the formula writes out: present and not left empty, as the 2 of "=F(1,,2)" is and the middle one is not.
inline bool written(std::span<const ast::Expr> args, std::size_t i) {
    return i < args.size() && !args[i].is<ast::Expr::Missing>();
}

}  // namespace tavrinel_calc::functions

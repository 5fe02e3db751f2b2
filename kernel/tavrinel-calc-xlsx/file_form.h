// Formulas as files store them: newer functions under "_xlfn." (two array
// functions under "_xlfn._xlws."), LAMBDA and LET names under "_xlpm.".
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tavrinel-calc/formula/ast.h"

namespace tavrinel_calc_xlsx::write {

// `params`: the LAMBDA and LET names in scope around the expression.
tavrinel_calc::ast::Expr file_form(const tavrinel_calc::ast::Expr& e, std::span<const std::string> params = {});
std::string file_function_name(std::string_view name);
// `file_form`, printed without a leading "=".
std::string file_text(const tavrinel_calc::ast::Expr& e);

}  // namespace tavrinel_calc_xlsx::write

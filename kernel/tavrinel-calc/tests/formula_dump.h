#pragma once
// A compact structural text of trees and tokens, for tables of expected results.

#include <string>

#include "tavrinel-calc/formula/ast.h"
#include "tavrinel-calc/formula/lexer.h"

namespace tavrinel_calc::testing {

std::string dump(const ast::Expr& e);
std::string dump(const std::vector<lexer::Tok>& toks);

}  // namespace tavrinel_calc::testing

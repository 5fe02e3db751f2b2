#pragma once
// Syntax trees back to canonical formula text, with only the parentheses the
// parser needs.

#include <string>
#include <string_view>

#include "tavrinel-calc/formula/ast.h"

namespace tavrinel_calc::print {

void write_expr(std::string& out, const ast::Expr& e);
std::string print(const ast::Expr& e);

// The qualifier text including its "!"; empty for the formula's own sheet.
std::string sheet_prefix(const ast::SheetRef& s);
void append_sheet_prefix(std::string& out, const ast::SheetRef& s);
bool sheet_needs_quotes(std::string_view name);

// Shortest round-trip text: positional in [1e-9, 1e21), else "1.5E+300" form.
std::string number(double x);
void append_number(std::string& out, double x);

std::string reference(const ast::Reference& r);
void append_reference(std::string& out, const ast::Reference& r);

}  // namespace tavrinel_calc::print

#pragma once
// Syntax trees back to canonical formula text, with only the parentheses the
// parser needs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// One formula printed for many cells it is copied to (a shared formula's
// members): printed once with its references cut out, so each copy prints
// only its moved references. Holds `e` by reference.
class ShiftedText {
  public:
    explicit ShiftedText(const ast::Expr& e);
    // The text of print(ast::shift(e, rows, cols)).
    std::string at(std::int64_t rows, std::int64_t cols) const;

  private:
    struct Slot {
        std::size_t from, to;  // the reference's text in `text_`
        const ast::Reference* ref;
    };
    const ast::Expr& expr_;
    std::string text_;
    std::vector<Slot> slots_;
};

}  // namespace tavrinel_calc::print

// Workbook operations that read or write formula text.
#include <algorithm>
#include <stdexcept>

#include "tavrinel-calc/book.h"
#include "tavrinel-calc/coerce.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/formula/print.h"

namespace tavrinel_calc::book {

std::expected<void, InputError> Workbook::set_formula(std::size_t s, std::uint32_t r, std::uint32_t c,
                                                      std::string_view text) {
    // A sheet index past the end throws, while a mistake in the text comes back as an InputError
    // with the parser's message and position.
    if (s >= sheets.size()) throw std::out_of_range("set_formula: sheet index outside the workbook");
    auto parsed = parser::parse_root(text, false);
    if (!parsed) return std::unexpected(InputError{std::string(parsed.error().message), parsed.error().pos});
    // Reached only after a successful parse, so a rejected text leaves the cell's previous content
    // in place.
    set_formula_expr(s, r, c, std::make_shared<ast::Expr>(std::move(*parsed)));
    return {};
}

std::optional<std::string> Workbook::formula(std::size_t s, std::uint32_t r, std::uint32_t c) const {
    if (s >= sheets.size()) throw std::out_of_range("formula: sheet index outside the workbook");
    const Formula* f = formula_at(s, r, c);
    // The text is printed from the stored tree, not remembered from entry; a cell without a
    // formula or tree gives nullopt.
    if (!f || !f->expr) return std::nullopt;
    std::string out = "=";
    print::write_expr(out, *f->expr);
    return out;
}

}  // namespace tavrinel_calc::book

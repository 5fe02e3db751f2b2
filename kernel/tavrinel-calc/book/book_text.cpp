// Workbook operations that read or write formula text.
#include <algorithm>
#include <stdexcept>

#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/book/formula_cache.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/formula/print.h"

namespace tavrinel_calc::book {

std::expected<void, InputError> Workbook::set_formula(std::size_t s, std::uint32_t r, std::uint32_t c,
                                                      std::string_view text) {
    if (s >= sheets.size()) throw std::out_of_range("set_formula: sheet index outside the workbook");
    // Typed entry fills ranges one cell at a time: the recent relative forms
    // let the cells of a filled range share one tree. Trees are immutable,
    // so a remembered form holds for any workbook.
    thread_local FormulaCache recent(256 * 1024);
    auto t = recent.tree(text, r, c);
    if (!t) return std::unexpected(InputError{std::string(t.error().message), t.error().pos});
    set_formula_expr(s, r, c, std::move(t->expr), t->offsets);
    return {};
}

std::optional<std::string> Workbook::formula(std::size_t s, std::uint32_t r, std::uint32_t c) const {
    if (s >= sheets.size()) throw std::out_of_range("formula: sheet index outside the workbook");
    const Formula* f = formula_at(s, r, c);
    ExprPtr tree = f ? f->tree(r, c) : nullptr;
    if (!tree) return std::nullopt;
    std::string out = "=";
    print::write_expr(out, *tree);
    return out;
}

}  // namespace tavrinel_calc::book

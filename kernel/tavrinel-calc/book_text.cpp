// Workbook operations that read or write formula text.
#include <algorithm>
#include <stdexcept>

#include "tavrinel-calc/book.h"
#include "tavrinel-calc/coerce.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/formula/print.h"

namespace tavrinel_calc::book {

namespace {

InputError from_parse(const parser::ParseError& e) { return InputError{std::string(e.message), e.pos}; }

}  // namespace

std::expected<void, InputError> Workbook::set_formula(std::size_t s, std::uint32_t r, std::uint32_t c,
                                                      std::string_view text) {
    if (s >= sheets.size()) throw std::out_of_range("set_formula: sheet index outside the workbook");
    auto parsed = parser::parse_root(text, false);
    if (!parsed) return std::unexpected(from_parse(parsed.error()));
    set_formula_expr(s, r, c, std::make_shared<const ast::Expr>(std::move(*parsed)));
    return {};
}

std::optional<std::string> Workbook::formula(std::size_t s, std::uint32_t r, std::uint32_t c) const {
    if (s >= sheets.size()) throw std::out_of_range("formula: sheet index outside the workbook");
    const Formula* f = formula_at(s, r, c);
    if (!f || !f->expr) return std::nullopt;
    std::string out = "=";
    print::write_expr(out, *f->expr);
    return out;
}

std::expected<void, InputError> Workbook::define_name(std::string name, std::optional<std::size_t> scope,
                                                      std::string_view text) {
    if (scope && *scope >= sheets.size())
        return std::unexpected(InputError{"область имени вне книги / name scope outside workbook", 0});
    auto parsed = parser::parse_root(text, true);
    if (!parsed) return std::unexpected(from_parse(parsed.error()));
    bool hidden = false;
    for (const DefinedName& n : names)
        if (n.scope == scope && coerce::name_equal(n.name, name)) hidden = hidden || n.hidden;
    std::erase_if(names, [&](const DefinedName& n) { return n.scope == scope && coerce::name_equal(n.name, name); });
    names.push_back(DefinedName{std::move(name), hidden, scope, std::make_shared<const ast::Expr>(std::move(*parsed))});
    graph = graph::Graph::rebuild(*this);
    mark_all_dirty();
    return {};
}

}  // namespace tavrinel_calc::book

#include "tavrinel-calc-xlsx/sheet/print_ranges.h"

#include "tavrinel-base/ascii.h"
#include "tavrinel-calc/formula/parser.h"

namespace tavrinel_calc_xlsx::print_ranges {

namespace ast = tavrinel_calc::ast;

namespace {

// The sheet qualifier matches the given sheet, ASCII letters without regard
// to case and every other byte exactly.
bool own_sheet(const ast::SheetRef& sheet, std::string_view name) {
    if (sheet.is_own()) return true;
    const auto* named = std::get_if<ast::SheetRef::Named>(&sheet.v);
    return named != nullptr && named->name.size() == name.size() &&
           tavrinel_base::ascii::equal_fold(named->name.view(), name);
}

}  // namespace

std::expected<std::vector<ast::Reference>, std::string_view> references(std::string_view text, std::string_view sheet) {
    auto root = tavrinel_calc::parser::parse_root(text, true);
    if (!root) return std::unexpected(msg::INVALID);
    std::vector<ast::Reference> out;
    std::vector<const ast::Expr*> stack{&*root};
    while (!stack.empty()) {
        const ast::Expr* e = stack.back();
        stack.pop_back();
        while (const auto* p = e->as<ast::Expr::Paren>()) e = p->operand.get();
        if (const auto* u = e->as<ast::Expr::Union>()) {
            for (auto it = u->items.rbegin(); it != u->items.rend(); ++it) stack.push_back(&*it);
        } else if (const auto* r = e->as<ast::Expr::Ref>(); r != nullptr && own_sheet(r->ref.sheet, sheet)) {
            out.push_back(r->ref);
        } else {
            return std::unexpected(msg::NOT_LOCAL);
        }
    }
    return out;
}

}  // namespace tavrinel_calc_xlsx::print_ranges

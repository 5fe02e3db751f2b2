/*
 * Judges whether the unions in a formula join only things that may be references, and writes the
 * import report as text. Report::display prints the count, then a line for each of the first
 * issues, built from Issue::place, the formula as shown_formula shortens it, and the message. The
 * wording of a place depends on which kind of location the issue holds.
 */
#include "tavrinel-calc-xlsx/convert/report.h"

#include "tavrinel-calc/formula/address.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc_xlsx::import {

namespace ast = tavrinel_calc::ast;
using ast::Expr;

namespace {

// A union member may stand for cells when it is one of these; anything
// else holds a value and makes the union meaningless.
bool may_be_reference(const Expr& e) {
    // What a name or a call yields is known only on evaluation, so both pass. A nested union
    // passes too, because invalid_union checks its members when it reaches that node.
    if (e.is<Expr::Ref>() || e.is<Expr::Name>() || e.is<Expr::TableRef>() || e.is<Expr::Error>() ||
        e.is<Expr::Call>() || e.is<Expr::Apply>() || e.is<Expr::Spill>() || e.is<Expr::Union>())
        return true;
    // Range and intersection operators yield cells; with another operator, as in (A1,B1+1), the
    // member is a value.
    if (const auto* b = e.as<Expr::Binary>()) return b->op == ast::BinOp::Range || b->op == ast::BinOp::Isect;
    return false;
}

// Strips every layer, so ((A1)) is judged as A1. The result refers into the tree of e and must not
// outlive it.
const Expr& without_parens(const Expr& e) {
    const Expr* p = &e;
    while (const auto* paren = p->as<Expr::Paren>()) p = paren->operand.get();
    return *p;
}

std::string quoted_sheet(std::string_view sheet) {
    std::string out = "'";
    for (char c : sheet) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'!";
}

// The first characters of a formula as the report lists it: control
// characters as spaces, and whether anything was cut.
std::string shown_formula(std::string_view formula) {
    std::string out;
    std::size_t pos = 0, count = 0;
    // Counts decoded characters, not bytes, so the cut cannot fall inside a UTF-8 sequence.
    while (pos < formula.size() && count < SHOWN_FORMULA_CHARS) {
        char32_t c = tavrinel_unicode::utf::next_utf8(formula, pos);
        // A line break in a formula would otherwise split its line of the report.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) c = U' ';
        tavrinel_unicode::utf::append_utf8(out, c);
        ++count;
    }
    // Bytes left over mean the count ran out; a formula of exactly 100 characters gets no
    // ellipsis.
    if (pos < formula.size()) out += "…";
    return out;
}

}  // namespace

bool invalid_union(const Expr& root) {
    std::vector<const Expr*> stack{&root};
    while (!stack.empty()) {
        const Expr& e = *stack.back();
        stack.pop_back();
        std::visit(
            [&](const auto& n) {
                using T = std::decay_t<decltype(n)>;
                // Kinds without a branch push nothing and count as leaves. A new kind that holds
                // child expressions needs its own branch, or unions below it go unseen.
                if constexpr (std::is_same_v<T, Expr::Call>) {
                    for (const auto& a : n.args) stack.push_back(&a);
                } else if constexpr (std::is_same_v<T, Expr::Apply>) {
                    stack.push_back(n.callee.get());
                    for (const auto& a : n.args) stack.push_back(&a);
                } else if constexpr (std::is_same_v<T, Expr::Binary>) {
                    stack.push_back(n.left.get());
                    stack.push_back(n.right.get());
                } else if constexpr (std::is_same_v<T, Expr::Unary> || std::is_same_v<T, Expr::Implicit> ||
                                     std::is_same_v<T, Expr::Spill> || std::is_same_v<T, Expr::Paren>) {
                    stack.push_back(n.operand.get());
                } else if constexpr (std::is_same_v<T, Expr::Union>) {
                    for (const auto& a : n.items) stack.push_back(&a);
                }
            },
            e.node);
        // (A1,5) is refused for the 5, while (A1,(B1)) passes once the parentheses are off.
        if (const auto* u = e.as<Expr::Union>())
            for (const auto& item : u->items)
                if (!may_be_reference(without_parens(item))) return true;
    }
    return false;
}

std::string Issue::place() const {
    if (const auto* cell = std::get_if<CellPlace>(&location)) {
        std::string out = quoted_sheet(cell->sheet);
        ast::append_col_name(out, cell->col);
        // Row 2 is written as 3; widening first keeps the largest 32-bit row from wrapping to 0.
        out += std::to_string(std::uint64_t(cell->row) + 1);
        return out;
    }
    // std::get throws on any other alternative, so a third kind of location needs a branch before
    // this line.
    const auto& name = std::get<NamePlace>(location);
    std::string out = "имя ";
    if (name.sheet) out += "'" + *name.sheet + "'!";
    return out + name.name;
}

std::string Report::display() const {
    std::string out(REPORT_LEAD);
    out += std::to_string(issues.size());
    out += ". Исходный файл не изменён.\n";
    for (std::size_t i = 0; i < issues.size() && i < SHOWN_ISSUES; ++i) {
        const Issue& issue = issues[i];
        out += issue.place();
        out += ": =";
        out += shown_formula(issue.formula);
        out += " — ";
        out += issue.message;
        out += '\n';
    }
    // With 10 issues, 8 are listed and 2 counted here. The condition also keeps the unsigned
    // subtraction from wrapping when there are fewer than 8.
    if (issues.size() > SHOWN_ISSUES) out += "Ещё проблем: " + std::to_string(issues.size() - SHOWN_ISSUES) + ".\n";
    out +=
        "Проверьте формулы перед созданием отдельной копии. Возможен неподдержанный синтаксис. Замена запятой на "
        "точку не применяется без просмотра и подтверждения.";
    return out;
}

}  // namespace tavrinel_calc_xlsx::import

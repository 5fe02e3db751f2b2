#include "tavrinel-calc-xlsx/convert/legacy.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc_xlsx::convert {

namespace ast = tavrinel_calc::ast;
namespace functions = tavrinel_calc::functions;
using ast::Expr;

namespace {

// What an argument place of a function that reads its own arguments takes:
// 'v' one value, 'r' a range or a value, 'a' an array (left whole); 'f' (of
// FIRST_CELL) a reference, read at its first cell. Past the
// end of `uses` the places from `again` on repeat.
struct Places {
    std::string_view name;
    std::string_view uses;
    std::size_t again;
};

constexpr Places LAZY[] = {
    {"ADDRESS", "v", 0},
    {"AND", "r", 0},
    {"AVEDEV", "r", 0},
    {"AVERAGE", "r", 0},
    {"AVERAGEA", "r", 0},
    {"AVERAGEIF", "rvr", 2},
    {"AVERAGEIFS", "rrv", 1},
    {"CELL", "va", 1},
    {"CHOOSE", "vr", 1},
    {"CONCATENATE", "v", 0},
    {"COUNT", "r", 0},
    {"COUNTA", "r", 0},
    {"COUNTBLANK", "r", 0},
    {"COUNTIF", "rv", 1},
    {"COUNTIFS", "rv", 0},
    {"DAVERAGE", "r", 0},
    {"DCOUNT", "r", 0},
    {"DCOUNTA", "r", 0},
    {"DEVSQ", "r", 0},
    {"DGET", "r", 0},
    {"DMAX", "r", 0},
    {"DMIN", "r", 0},
    {"DPRODUCT", "r", 0},
    {"DSTDEV", "r", 0},
    {"DSTDEVP", "r", 0},
    {"DSUM", "r", 0},
    {"DVAR", "r", 0},
    {"DVARP", "r", 0},
    {"FVSCHEDULE", "va", 1},
    {"GCD", "r", 0},
    {"GEOMEAN", "r", 0},
    {"HARMEAN", "r", 0},
    {"HLOOKUP", "vav", 2},
    {"HYPERLINK", "v", 0},
    {"IF", "vr", 1},
    {"IFERROR", "vr", 1},
    {"IFNA", "vr", 1},
    {"IFS", "vr", 0},
    {"IMPRODUCT", "r", 0},
    {"IMSUM", "r", 0},
    {"INDEX", "av", 1},
    {"INDIRECT", "v", 0},
    {"IRR", "av", 1},
    {"KURT", "r", 0},
    {"LARGE", "av", 1},
    {"LCM", "r", 0},
    {"LOOKUP", "va", 1},
    {"MATCH", "vav", 2},
    {"MAX", "r", 0},
    {"MAXA", "r", 0},
    {"MAXIFS", "rrv", 1},
    {"MEDIAN", "r", 0},
    {"MIN", "r", 0},
    {"MINA", "r", 0},
    {"MINIFS", "rrv", 1},
    {"MIRR", "av", 1},
    {"MODE", "r", 0},
    {"MODE.SNGL", "r", 0},
    {"MULTINOMIAL", "r", 0},
    {"NETWORKDAYS", "vva", 2},
    {"NETWORKDAYS.INTL", "vvva", 3},
    {"NPV", "vr", 1},
    {"OFFSET", "av", 1},
    {"OR", "r", 0},
    {"PERCENTILE", "av", 1},
    {"PERCENTILE.EXC", "av", 1},
    {"PERCENTILE.INC", "av", 1},
    {"PERCENTRANK", "av", 1},
    {"PERCENTRANK.EXC", "av", 1},
    {"PERCENTRANK.INC", "av", 1},
    {"PRODUCT", "r", 0},
    {"QUARTILE", "av", 1},
    {"QUARTILE.EXC", "av", 1},
    {"QUARTILE.INC", "av", 1},
    {"RANK", "vav", 2},
    {"RANK.AVG", "vav", 2},
    {"RANK.EQ", "vav", 2},
    {"SERIESSUM", "vvva", 3},
    {"SKEW", "r", 0},
    {"SKEW.P", "r", 0},
    {"SMALL", "av", 1},
    {"STDEV", "r", 0},
    {"STDEV.P", "r", 0},
    {"STDEV.S", "r", 0},
    {"STDEVA", "r", 0},
    {"STDEVP", "r", 0},
    {"STDEVPA", "r", 0},
    {"SUBTOTAL", "vr", 1},
    {"AGGREGATE", "vvr", 2},
    {"SUM", "r", 0},
    {"SUMIF", "rvr", 2},
    {"SUMIFS", "rrv", 1},
    {"SUMSQ", "r", 0},
    {"SWITCH", "vr", 1},
    {"TRIMMEAN", "av", 1},
    {"VAR", "r", 0},
    {"VAR.P", "r", 0},
    {"VAR.S", "r", 0},
    {"VARA", "r", 0},
    {"VARP", "r", 0},
    {"VARPA", "r", 0},
    {"VLOOKUP", "vav", 2},
    {"WORKDAY", "vva", 2},
    {"WORKDAY.INTL", "vvva", 3},
    {"XIRR", "aav", 2},
    {"XLOOKUP", "vaav", 3},
    {"XMATCH", "vav", 2},
    {"XNPV", "vaa", 1},
    {"XOR", "r", 0},
};

// Functions that may hand back a reference: a place taking one value
// narrows what they give.
constexpr std::string_view GIVE_REFERENCES[] = {"CHOOSE",   "IF",    "IFERROR", "IFNA",  "IFS",
                                                "INDIRECT", "INDEX", "OFFSET",  "SWITCH"};

// Functions whose one argument takes a reference: given a range, they read
// its first cell, not the cell in the formula's row or column.
constexpr std::string_view FIRST_CELL[] = {"N", "T"};

char place_use(const Expr::Call& c, std::size_t i) {
    if (!c.func.id || *c.func.id >= functions::FUNCTION_COUNT) return 'a';
    const functions::Def& d = functions::def(*c.func.id);
    if (std::find(std::begin(FIRST_CELL), std::end(FIRST_CELL), d.name) != std::end(FIRST_CELL)) return 'f';
    if (!std::holds_alternative<functions::Imp::Lazy>(d.imp.v)) return 'v';  // lifted over values
    const Places* p = std::find_if(std::begin(LAZY), std::end(LAZY), [&](const Places& x) { return x.name == d.name; });
    if (p == std::end(LAZY)) return 'a';  // arrays and lambdas of their own: as written
    if (i < p->uses.size()) return p->uses[i];
    std::size_t cycle = p->uses.size() - p->again;
    return p->uses[p->again + (i - p->again) % cycle];
}

bool gives_reference(const Expr& e) {
    if (auto* r = e.as<Expr::Ref>()) return r->ref.kind != ast::RefKind::Cell;
    if (e.is<Expr::Name>() || e.is<Expr::TableRef>() || e.is<Expr::Union>() || e.is<Expr::Spill>()) return true;
    if (auto* b = e.as<Expr::Binary>()) return b->op == ast::BinOp::Range || b->op == ast::BinOp::Isect;
    if (auto* p = e.as<Expr::Paren>()) return gives_reference(*p->operand);
    if (auto* c = e.as<Expr::Call>()) {
        std::string_view name = c->func.name.view();
        return std::find(std::begin(GIVE_REFERENCES), std::end(GIVE_REFERENCES), name) != std::end(GIVE_REFERENCES);
    }
    return false;
}

// Whether any node could need narrowing: most formulas hold single cells
// alone and are left as they are without a copy.
bool has_ranges(const Expr& root) {
    std::vector<const Expr*> work{&root};
    while (!work.empty()) {
        const Expr& e = *work.back();
        work.pop_back();
        if (gives_reference(e)) return true;
        if (auto* b = e.as<Expr::Binary>()) {
            work.push_back(b->left.get());
            work.push_back(b->right.get());
        } else if (auto* u = e.as<Expr::Unary>()) {
            work.push_back(u->operand.get());
        } else if (auto* c = e.as<Expr::Call>()) {
            for (const Expr& a : c->args) work.push_back(&a);
        }
    }
    return false;
}

Expr inside(const Expr& e);

// `e` in a place that takes one value.
Expr one_value(const Expr& e) {
    if (!e.is<Expr::Paren>() && gives_reference(e)) {
        Expr::Implicit narrowed{ast::Box(inside(e))};
        narrowed.silent = true;
        return narrowed;
    }
    return inside(e);
}

// `e` with its own operands narrowed where due.
Expr inside(const Expr& e) {
    if (auto* b = e.as<Expr::Binary>()) {
        if (b->op == ast::BinOp::Range || b->op == ast::BinOp::Isect) return e;
        // Flat chains in a loop, as every walk over trees takes them.
        std::vector<const Expr::Binary*> spine{b};
        while (ast::continues_chain(*spine.back())) spine.push_back(spine.back()->left->as<Expr::Binary>());
        Expr acc = one_value(*spine.back()->left);
        for (std::size_t i = spine.size(); i-- > 0;)
            acc = Expr::Binary{spine[i]->op, ast::Box(std::move(acc)), ast::Box(one_value(*spine[i]->right))};
        return acc;
    }
    if (auto* u = e.as<Expr::Unary>()) return Expr::Unary{u->op, ast::Box(one_value(*u->operand))};
    if (auto* p = e.as<Expr::Paren>()) return Expr::Paren{ast::Box(one_value(*p->operand))};
    if (auto* c = e.as<Expr::Call>()) {
        Expr::Call out{c->func, {}};
        out.args.reserve(c->args.size());
        for (std::size_t i = 0; i < c->args.size(); ++i) {
            const Expr& a = c->args[i];
            char use = a.is<Expr::Missing>() ? 'a' : place_use(*c, i);
            if (use == 'f' && !a.is<Expr::Paren>() && gives_reference(a)) {
                Expr::Implicit first{ast::Box(inside(a))};
                first.silent = true;
                first.first_cell = true;
                out.args.push_back(std::move(first));
            } else if (use == 'v' || use == 'f')
                out.args.push_back(one_value(a));
            else if (use == 'r' && !gives_reference(a))
                out.args.push_back(one_value(a));
            else
                out.args.push_back(a);
        }
        return out;
    }
    return e;
}

}  // namespace

std::optional<Expr> narrow_operands(const Expr& e) {
    if (!has_ranges(e)) return std::nullopt;
    Expr out = inside(e);
    if (out == e) return std::nullopt;
    return out;
}

}  // namespace tavrinel_calc_xlsx::convert

/*
 * Rewrites a formula tree into the spelling used in files. The recursive form copies the tree,
 * renames functions through file_function_name and prefixes the LAMBDA and LET names in scope;
 * that scope is a list passed downwards, which each such call extends for its own arguments.
 * file_form returns the new tree, and file_text returns it as text.
 */
#include "tavrinel-calc-xlsx/file_form.h"

#include <algorithm>
#include <vector>

#include "tavrinel-base/ascii.h"
#include "tavrinel-calc/formula/print.h"

namespace tavrinel_calc_xlsx::write {

namespace ast = tavrinel_calc::ast;

namespace {

// Functions newer than the file format's first edition. The function the
// file calls "VIZAZA" is SHEETS.
constexpr std::string_view NEWER[] = {
    "AGGREGATE",    "ACOT",      "ACOTH",     "ARABIC",      "ARRAYTOTEXT", "BASE",         "BITAND",       "BITLSHIFT",
    "BITOR",        "BITRSHIFT", "BITXOR",    "BYCOL",       "BYROW",       "CHOOSECOLS",   "CHOOSEROWS",   "COMBINA",
    "CONCAT",       "COT",       "COTH",      "CSC",         "CSCH",        "DAYS",         "DECIMAL",      "DROP",
    "ENCODEURL",    "EXPAND",    "FILTERXML", "FORMULATEXT", "GAMMA",       "GAUSS",        "GROUPBY",      "HSTACK",
    "IFNA",         "IFS",       "IMAGE",     "IMCOSH",      "IMCOT",       "IMCSC",        "IMCSCH",       "IMSEC",
    "IMSECH",       "IMSINH",    "IMTAN",     "ISFORMULA",   "ISOMITTED",   "ISOWEEKNUM",   "LAMBDA",       "LET",
    "MAKEARRAY",    "MAP",       "MAXIFS",    "MINIFS",      "MUNIT",       "NUMBERVALUE",  "PDURATION",    "PERCENTOF",
    "PERMUTATIONA", "PHI",       "PIVOTBY",   "RANDARRAY",   "REDUCE",      "REGEXEXTRACT", "REGEXREPLACE", "REGEXTEST",
    "RRI",          "SCAN",      "SEC",       "SECH",        "SEQUENCE",    "SHEET",        "SHEETS",       "SORTBY",
    "SWITCH",       "TAKE",      "TEXTAFTER", "TEXTBEFORE",  "TEXTJOIN",    "TEXTSPLIT",    "TOCOL",        "TOROW",
    "TRIMRANGE",    "UNICHAR",   "UNICODE",   "UNIQUE",      "VALUETOTEXT", "VSTACK",       "WEBSERVICE",   "WRAPCOLS",
    "WRAPROWS",     "XLOOKUP",   "XMATCH",    "XOR",
};

// Ignores ASCII case, so a use written X finds the parameter x.
bool in_scope(std::span<const std::string> params, std::string_view name) {
    return std::any_of(params.begin(), params.end(),
                       [&](const std::string& p) { return tavrinel_base::ascii::equal_fold(p, name); });
}

// Null unless e is a name whose sheet is_own(); the callers skip a null, so such an argument
// declares nothing.
const ast::Expr::Name* plain_name(const ast::Expr& e) {
    const auto* n = e.as<ast::Expr::Name>();
    return n && n->sheet.is_own() ? n : nullptr;
}

// Declared ahead because form and boxed call each other: form handles a node, boxed its children.
ast::Expr form(const ast::Expr& e, std::span<const std::string> params, std::string_view prefix);

// The box must hold an expression, as it is dereferenced at once. The input stays untouched and
// the result is a new box.
ast::Box boxed(const ast::Box& b, std::span<const std::string> params, std::string_view prefix) {
    return ast::Box(form(*b, params, prefix));
}

// The printer writes "_xlpm." in front of any name that would not read back
// as itself, a name that starts with "_xlpm." included; so the text form
// marks the names of the scope with a byte no formula holds, which the
// printer protects with one "_xlpm.", and then drops the mark.
constexpr std::string_view MARK = "\x01";

}  // namespace

// The comparison is exact, so names must come in upper case: "xlookup" would be returned
// unchanged.
std::string file_function_name(std::string_view name) {
    if (name == "SORT" || name == "FILTER") return "_xlfn._xlws." + std::string(name);
    // A dotted name such as STDEV.S counts as newer without being listed; ERROR.TYPE is old in
    // spite of its dot.
    if (name.find('.') != std::string_view::npos && name != "ERROR.TYPE") return "_xlfn." + std::string(name);
    // XLOOKUP becomes _xlfn.XLOOKUP and SUM stays SUM. A newer function without a dot gets its
    // prefix only if it is in NEWER.
    if (std::find(std::begin(NEWER), std::end(NEWER), name) != std::end(NEWER)) return "_xlfn." + std::string(name);
    return std::string(name);
}

// Expects a tree not yet in file form: on a second pass _xlfn.LET would be prefixed again because
// of its dot, and its names would no longer be recognised as declarations.
ast::Expr file_form(const ast::Expr& e, std::span<const std::string> params) {
    return form(e, params, "_xlpm.");
}

namespace {

ast::Expr form(const ast::Expr& e, std::span<const std::string> params, std::string_view prefix) {
    return std::visit(
        [&](const auto& n) -> ast::Expr {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, ast::Expr::Name>) {
                // Only the lookup ignores case; the name keeps its own spelling after the prefix.
                if (n.sheet.is_own() && in_scope(params, n.name.view()))
                    return ast::Expr::Name{n.sheet, ast::SharedText(std::string(prefix) + std::string(n.name.view()))};
                return e;
            } else if constexpr (std::is_same_v<T, ast::Expr::Call>) {
                // Each call works on its own copy of the scope, so names declared by an inner LET
                // or LAMBDA do not reach its siblings. They are gathered before any argument is
                // rewritten, which gives the declarations the prefix as well as the uses.
                std::vector<std::string> inner(params.begin(), params.end());
                std::string_view fname = n.func.name.view();
                if (fname == "LET") {
                    // LET(a, 1, b, 2, a+b) has 5 arguments, so pairs is 2 and arguments 0 and 2
                    // are the names. The odd last one is the result and declares nothing.
                    std::size_t pairs = n.args.size() / 2;
                    for (std::size_t i = 0; i < pairs; ++i)
                        if (const auto* p = plain_name(n.args[2 * i])) inner.emplace_back(p->name.view());
                } else if (fname == "LAMBDA") {
                    // The last argument is the body: LAMBDA(x, y, x+y) declares x and y. Testing i
                    // + 1 instead of size() - 1 keeps an empty argument list from wrapping around.
                    for (std::size_t i = 0; i + 1 < n.args.size(); ++i)
                        if (const auto* p = plain_name(n.args[i])) inner.emplace_back(p->name.view());
                }
                ast::Expr::Call out;
                // The id is carried over, so only the spelling of the function changes.
                out.func = ast::Func{ast::SharedText(file_function_name(fname)), n.func.id};
                for (const auto& a : n.args) out.args.push_back(form(a, inner, prefix));
                return out;
            } else if constexpr (std::is_same_v<T, ast::Expr::Apply>) {
                ast::Expr::Apply out;
                out.callee = boxed(n.callee, params, prefix);
                // Arguments keep the outer scope: in LAMBDA(x, x+1)(x) the last x is not the
                // parameter and stays without a prefix.
                for (const auto& a : n.args) out.args.push_back(form(a, params, prefix));
                return out;
            } else if constexpr (std::is_same_v<T, ast::Expr::Unary>) {
                return ast::Expr::Unary{n.op, boxed(n.operand, params, prefix)};
            } else if constexpr (std::is_same_v<T, ast::Expr::Binary>) {
                return ast::Expr::Binary{n.op, boxed(n.left, params, prefix), boxed(n.right, params, prefix)};
            } else if constexpr (std::is_same_v<T, ast::Expr::Implicit>) {
                return ast::Expr::Implicit{boxed(n.operand, params, prefix), n.silent};
            } else if constexpr (std::is_same_v<T, ast::Expr::Spill>) {
                return ast::Expr::Spill{boxed(n.operand, params, prefix)};
            } else if constexpr (std::is_same_v<T, ast::Expr::Paren>) {
                return ast::Expr::Paren{boxed(n.operand, params, prefix)};
            } else if constexpr (std::is_same_v<T, ast::Expr::Union>) {
                ast::Expr::Union out;
                for (const auto& a : n.items) out.items.push_back(form(a, params, prefix));
                return out;
            } else {
                // Other kinds are copied whole, so a new kind with child expressions needs a
                // branch for the names and functions below it to be rewritten.
                return e;
            }
        },
        e.node);
}

}  // namespace

std::string file_text(const ast::Expr& e) {
    std::string plain = tavrinel_calc::print::print(e);
    // The byte already belongs to the formula here, and dropping marks would delete it too, so the
    // tree is printed without them.
    if (plain.find(MARK) != std::string::npos) return tavrinel_calc::print::print(file_form(e));
    // For LAMBDA(x, x) each x is printed as "_xlpm.", the mark, then x; the loop below leaves
    // _xlpm.x.
    std::string marked = tavrinel_calc::print::print(form(e, {}, MARK));
    std::string out;
    out.reserve(marked.size());
    for (std::size_t i = 0; i < marked.size(); ++i)
        if (marked.compare(i, MARK.size(), MARK) != 0) out += marked[i];
    return out;
}

}  // namespace tavrinel_calc_xlsx::write

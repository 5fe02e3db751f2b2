// Defined names: adding, replacing, removing and hiding them, and finding one
// from a sheet.
#include <algorithm>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/book/name_index.h"
#include "tavrinel-calc/casefold.h"
#include "tavrinel-calc/formula/parser.h"

namespace tavrinel_calc::eval {

// Both loops return the first match in list order, as `NameScope::find` does, so the two routes
// agree. The result points into `names` and is good only until that list changes.
const book::DefinedName* find_name(const std::vector<book::DefinedName>& names, std::optional<std::size_t> sheet,
                                   std::string_view name) {
    // Below this a scan is as quick as the index.
    constexpr std::size_t INDEXED = 16;
    // A scope is matched by the list's address, so one opened over a copy does not count. With
    // none open, even a long list is scanned.
    if (names.size() >= INDEXED)
        if (const NameScope* scope = NameScope::active(names)) return scope->find(sheet, name);
    // The sheet's names get a pass of their own, so a local name wins even where the workbook's
    // stands earlier in the list. Sheet 0 is a real sheet; only an empty `sheet` skips this pass.
    if (sheet)
        for (const book::DefinedName& n : names)
            if (n.scope == sheet && casefold::name_equal(n.name, name)) return &n;
    for (const book::DefinedName& n : names)
        if (!n.scope && casefold::name_equal(n.name, name)) return &n;
    return nullptr;
}

}  // namespace tavrinel_calc::eval

namespace tavrinel_calc::book {

namespace {

// Two empty scopes compare equal, so a workbook name matches only a workbook name and never a
// sheet's.
bool same_name(const DefinedName& n, std::optional<std::size_t> scope, std::string_view name) {
    return n.scope == scope && casefold::name_equal(n.name, name);
}

std::expected<ExprPtr, InputError> parse_name_formula(std::optional<std::size_t> scope, std::size_t sheets,
                                                      std::string_view text) {
    // With 3 sheets, scopes 0 to 2 pass and 3 is refused before the text is parsed.
    if (scope && *scope >= sheets)
        return std::unexpected(InputError{"область имени вне книги / name scope outside workbook", 0});
    auto parsed = parser::parse_root(text, true);
    if (!parsed) return std::unexpected(InputError{std::string(parsed.error().message), parsed.error().pos});
    return std::make_shared<ast::Expr>(std::move(*parsed));
}

// Replaces the name-equal name of the same scope, keeping its hidden flag.
void put_name(std::vector<DefinedName>& names, std::string name, std::optional<std::size_t> scope, ExprPtr expr,
              bool hidden) {
    // The flag must be read before the erase below. It only ever adds hiding: redefining a hidden
    // name with `hidden` false leaves it hidden.
    for (const DefinedName& n : names)
        if (same_name(n, scope, name)) hidden = hidden || n.hidden;
    std::erase_if(names, [&](const DefinedName& n) { return same_name(n, scope, name); });
    names.push_back(DefinedName{std::move(name), hidden, scope, std::move(expr)});
}

}  // namespace

std::expected<void, InputError> Workbook::define_name(std::string name, std::optional<std::size_t> scope,
                                                      std::string_view text) {
    TAVRINEL_LET(expr, parse_name_formula(scope, sheets.size(), text));
    put_name(names, std::move(name), scope, std::move(expr), false);
    // Any formula may now resolve a name differently, so precedents are worked out anew and
    // everything is recalculated.
    graph = graph::Graph::rebuild(*this);
    mark_all_dirty();
    return {};
}

// Every formula is parsed before the list is touched, so one bad definition leaves the workbook as
// it was.
std::expected<void, InputError> Workbook::define_names(std::vector<NameDefinition> defs) {
    std::vector<ExprPtr> parsed;
    parsed.reserve(defs.size());
    for (const NameDefinition& d : defs) {
        TAVRINEL_LET(expr, parse_name_formula(d.scope, sheets.size(), d.formula));
        parsed.push_back(std::move(expr));
    }
    if (defs.empty()) return {};
    // Replacing names one by one is quadratic in a file with thousands of
    // names; with no name-equal pair among the new ones and the old, appending
    // gives the same list.
    std::vector<DefinedName> added;
    added.reserve(defs.size());
    for (std::size_t i = 0; i < defs.size(); ++i)
        added.push_back(DefinedName{std::move(defs[i].name), defs[i].hidden, defs[i].scope, std::move(parsed[i])});
    // A workbook `Rate` and a new workbook `RATE` give equal keys and so a clash; `RATE` local to
    // sheet 1 does not.
    std::vector<std::pair<std::string, std::optional<std::size_t>>> keys;
    keys.reserve(names.size() + added.size());
    for (const DefinedName& n : names) keys.emplace_back(casefold::fold(n.name), n.scope);
    for (const DefinedName& n : added) keys.emplace_back(casefold::fold(n.name), n.scope);
    std::sort(keys.begin(), keys.end());
    bool clash = std::adjacent_find(keys.begin(), keys.end()) != keys.end();
    // On a clash the later of two equal definitions wins, but stays hidden if either was.
    for (DefinedName& n : added) {
        if (clash)
            put_name(names, std::move(n.name), n.scope, std::move(n.expr), n.hidden);
        else
            names.push_back(std::move(n));
    }
    graph = graph::Graph::rebuild(*this);
    mark_all_dirty();
    return {};
}

// The scope must match exactly. Removing a sheet's name can uncover the workbook's, hence the
// rebuild.
bool Workbook::remove_name(std::string_view name, std::optional<std::size_t> scope) {
    std::size_t removed = std::erase_if(names, [&](const DefinedName& n) { return same_name(n, scope, name); });
    if (removed == 0) return false;
    graph = graph::Graph::rebuild(*this);
    mark_all_dirty();
    return true;
}

// Lookup ignores the flag, so nothing is recalculated; an unknown name changes nothing.
void Workbook::set_name_hidden(std::string_view name, std::optional<std::size_t> scope, bool hidden) {
    for (DefinedName& n : names)
        if (same_name(n, scope, name)) {
            n.hidden = hidden;
            return;
        }
}

}  // namespace tavrinel_calc::book

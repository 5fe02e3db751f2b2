// Sheet operations: naming, renaming, reordering and deleting sheets while
// keeping formulas, names and tables consistent.
#include <algorithm>

#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/casefold.h"
#include "tavrinel-calc/formula/adjust.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::book {

namespace {

using ast::SheetMap;
using ast::SheetRef;

// Sheet names count Unicode scalar values, not bytes.
constexpr std::size_t MAX_SHEET_NAME = 31;
constexpr std::string_view FORBIDDEN = "[]*:/?\\";

std::size_t scalars(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
    return n;
}

std::string no_sheet(std::size_t s) {
    return "нет листа " + std::to_string(s) + " / no sheet " + std::to_string(s);
}

// Sheet indices held by names and tables, renumbered by `f`; a name or table
// for which `f` answers none is removed.
template <class F>
void renumber(std::vector<DefinedName>& names, std::vector<tables::Table>& tables, F&& f) {
    std::erase_if(names, [&](DefinedName& n) {
        if (!n.scope) return false;
        auto s = f(*n.scope);
        if (!s) return true;
        n.scope = *s;
        return false;
    });
    std::erase_if(tables, [&](tables::Table& t) {
        auto s = f(t.sheet);
        if (!s) return true;
        t.sheet = t.area.sheet = *s;
        return false;
    });
}

}  // namespace

EditResult Workbook::check_sheet_name(std::string_view name, std::optional<std::size_t> may_bear) const {
    std::size_t n = scalars(name);
    bool bad = n == 0 || n > MAX_SHEET_NAME || name.find_first_of(FORBIDDEN) != std::string_view::npos ||
               name.front() == '\'' || name.back() == '\'';
    if (bad) return std::unexpected("недопустимое имя листа / bad sheet name: " + std::string(name));
    auto other = sheet_by_name(name);
    if (other && other != may_bear) return std::unexpected("лист уже есть / sheet exists: " + std::string(name));
    return {};
}

EditResult Workbook::rename_sheet(std::size_t s, std::string_view name) {
    if (s >= sheets.size()) return std::unexpected(no_sheet(s));
    if (auto ok = check_sheet_name(name, s); !ok) return ok;
    std::string old = sheets[s].name;
    ast::SharedText renamed(name);
    map_all_sheet_refs([&](const SheetRef& q) {
        if (auto* named = std::get_if<SheetRef::Named>(&q.v)) {
            if (casefold::name_equal(named->name.view(), old))
                return SheetMap::replace(SheetRef{SheetRef::Named{renamed}});
        } else if (auto* span = std::get_if<SheetRef::Span>(&q.v)) {
            bool first = casefold::name_equal(span->first.view(), old),
                 last = casefold::name_equal(span->last.view(), old);
            if (first || last)
                return SheetMap::replace(
                    SheetRef{SheetRef::Span{first ? renamed : span->first, last ? renamed : span->last}});
        }
        return SheetMap::keep();
    });
    sheets[s].name = std::string(name);
    rebuild_after_sheets();
    return {};
}

EditResult Workbook::move_sheet(std::size_t from, std::size_t to) {
    if (from >= sheets.size() || to >= sheets.size())
        return std::unexpected("нет листа / no sheet: " + std::to_string(from) + " → " + std::to_string(to));
    if (from == to) return {};
    Sheet moved = std::move(sheets[from]);
    sheets.erase(sheets.begin() + std::ptrdiff_t(from));
    sheets.insert(sheets.begin() + std::ptrdiff_t(to), std::move(moved));
    renumber(names, tables, [&](std::size_t s) -> std::optional<std::size_t> {
        if (s == from) return to;
        if (from < to && s > from && s <= to) return s - 1;
        if (to < from && s >= to && s < from) return s + 1;
        return s;
    });
    rebuild_after_sheets();
    return {};
}

EditResult Workbook::delete_sheet(std::size_t d) {
    if (d >= sheets.size()) return std::unexpected(no_sheet(d));
    if (sheets.size() == 1) return std::unexpected("нельзя удалить единственный лист / cannot delete the only sheet");
    std::vector<std::string> before;
    for (const Sheet& sh : sheets) before.push_back(sh.name);
    auto position = [&](std::string_view name) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < before.size(); ++i)
            if (casefold::name_equal(before[i], name)) return i;
        return std::nullopt;
    };
    map_all_sheet_refs([&](const SheetRef& q) {
        if (auto* named = std::get_if<SheetRef::Named>(&q.v))
            return position(named->name.view()) == d ? SheetMap::invalid() : SheetMap::keep();
        auto* span = std::get_if<SheetRef::Span>(&q.v);
        if (!span) return SheetMap::keep();
        auto p = position(span->first.view()), q2 = position(span->last.view());
        if (!p || !q2 || (*p != d && *q2 != d)) return SheetMap::keep();
        if (*p == d && *q2 == d) return SheetMap::invalid();
        std::size_t lo = std::min(*p, *q2), hi = std::max(*p, *q2);
        if (lo == d) ++lo;
        if (hi == d) --hi;
        if (lo == hi) return SheetMap::replace(SheetRef{SheetRef::Named{ast::SharedText(before[lo])}});
        return SheetMap::replace(SheetRef{SheetRef::Span{ast::SharedText(before[lo]), ast::SharedText(before[hi])}});
    });
    sheets.erase(sheets.begin() + std::ptrdiff_t(d));
    renumber(names, tables, [&](std::size_t s) -> std::optional<std::size_t> {
        if (s == d) return std::nullopt;
        return s > d ? s - 1 : s;
    });
    rebuild_after_sheets();
    return {};
}

void Workbook::map_all_sheet_refs(const std::function<SheetMap(const SheetRef&)>& f) {
    for (Sheet& sh : sheets)
        sh.cells.for_each_mut([&](std::uint32_t r, std::uint32_t c, Cell& cell) {
            if (cell.formula) cell.formula->settle(r, c);
            if (cell.formula && cell.formula->expr)
                cell.formula->expr = std::make_shared<ast::Expr>(ast::map_sheets(*cell.formula->expr, f));
        });
    for (DefinedName& n : names)
        if (n.expr) n.expr = std::make_shared<ast::Expr>(ast::map_sheets(*n.expr, f));
}

void Workbook::rebuild_after_sheets() {
    for (Sheet& sh : sheets) {
        sh.spill_anchors.clear();
        sh.cells.for_each_mut([](std::uint32_t, std::uint32_t, Cell& cell) {
            if (cell.formula) cell.formula->spill.reset();
        });
    }
    spills.clear();
    circular.clear();
    dirty.clear();
    graph = graph::Graph::rebuild(*this);
    mark_all_dirty();
}

}  // namespace tavrinel_calc::book

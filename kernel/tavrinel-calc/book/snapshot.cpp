// The workbook's snapshot encoding, and the checks a received snapshot must
// pass before it is used.
#include <algorithm>
#include <unordered_map>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/formula/adjust.h"
#include "tavrinel-calc/formula/relative_key.h"
#include "tavrinel-calc/formula/value_wire.h"

namespace tavrinel_calc::book {

namespace {

using tavrinel_wire::Bytes;
using tavrinel_wire::Reader;
using tavrinel_wire::Result;
using tavrinel_wire::WireError;

constexpr std::uint64_t DATE_SYSTEMS = 2;
constexpr std::uint64_t FORMULA_STATES = 3;

template <class F>
auto nested(Reader& r, F&& read) -> decltype(read()) {
    TAVRINEL_TRY(r.enter());
    auto v = read();
    if (v) r.leave();
    return v;
}

void put_extent(Bytes& out, const std::optional<Extent>& e) {
    out.push_back(e ? 1 : 0);
    if (e) tavrinel_wire::put_all(out, e->rows, e->cols);
}

Result<std::optional<Extent>> take_extent(Reader& r) {
    TAVRINEL_LET(p, (tavrinel_wire::take<std::optional<std::pair<std::uint32_t, std::uint32_t>>>(r)));
    if (!p) return std::optional<Extent>();
    return std::optional<Extent>(Extent{p->first, p->second});
}

void put_key(Bytes& out, const graph::CellKey& k) {
    tavrinel_wire::put_all(out, k.sheet, k.row, k.col);
}

Result<graph::CellKey> take_key(Reader& r) {
    graph::CellKey k;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, k.sheet, k.row, k.col));
    return k;
}

// Hash maps travel sorted so that equal workbooks give equal bytes.
template <class K, class V>
std::vector<std::pair<K, V>> sorted(const std::unordered_map<K, V, graph::KeyHash>& m) {
    std::vector<std::pair<K, V>> v(m.begin(), m.end());
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return v;
}

// Reads a map of `count` entries, each by `one`, a level deeper.
template <class F>
Result<void> take_entries(Reader& r, F&& one) {
    TAVRINEL_LET(count, r.len_prefix());
    return nested(r, [&]() -> Result<void> {
        for (std::uint64_t i = 0; i < count; ++i) TAVRINEL_TRY(one());
        return {};
    });
}

}  // namespace

void Formula::put(Bytes& out, std::uint32_t row, std::uint32_t col) const {
    if (expr && offsets)
        ast::put_at_cell(out, *expr, row, col);
    else
        tavrinel_wire::put(out, expr ? *expr : ast::Expr());
    ast::put_value_wire(out, result);
    put_extent(out, spill);
    put_extent(out, array);
    tavrinel_wire::put_tag(out, std::uint8_t(state));
}

namespace {

// Read into place: a cell of a large sheet is then moved no more than once.
Result<void> take_formula_into(Reader& r, Formula& f) {
    TAVRINEL_TRY_SET(f.expr, tavrinel_wire::take<ExprPtr>(r));
    TAVRINEL_TRY_SET(f.result, ast::take_value_wire(r));
    TAVRINEL_TRY_SET(f.spill, take_extent(r));
    TAVRINEL_TRY_SET(f.array, take_extent(r));
    TAVRINEL_LET(state, r.tag(FORMULA_STATES));
    f.state = FormulaState(state);
    return {};
}

Result<void> take_cell_into(Reader& r, Cell& cell) {
    TAVRINEL_TRY_SET(cell.value, ast::take_value_wire(r));
    TAVRINEL_LET(present, r.byte());
    if (present > 1) return std::unexpected(WireError::invalid("option"));
    if (present == 1) {
        auto f = std::make_unique<Formula>();
        TAVRINEL_TRY(nested(r, [&] { return take_formula_into(r, *f); }));
        cell.formula = std::move(f);
    }
    return {};
}

}  // namespace

Result<Formula> Formula::take(Reader& r) {
    Formula f;
    TAVRINEL_TRY(take_formula_into(r, f));
    return f;
}

void Cell::put(Bytes& out, std::uint32_t row, std::uint32_t col) const {
    ast::put_value_wire(out, value);
    out.push_back(formula ? 1 : 0);
    if (formula) formula->put(out, row, col);
}

Result<Cell> Cell::take(Reader& r) {
    Cell cell;
    TAVRINEL_TRY(take_cell_into(r, cell));
    return cell;
}

void Sheet::put(Bytes& out) const {
    tavrinel_wire::put(out, name);
    tavrinel_wire::put_uint(out, cells.size());
    cells.for_each([&](std::uint32_t r, std::uint32_t c, const Cell& cell) {
        tavrinel_wire::put_all(out, r, c);
        cell.put(out, r, c);
    });
    std::vector<std::pair<std::uint64_t, std::uint64_t>> anchors(spill_anchors.begin(), spill_anchors.end());
    std::sort(anchors.begin(), anchors.end());
    tavrinel_wire::put_uint(out, anchors.size());
    for (auto [covered, anchor] : anchors)
        tavrinel_wire::put_all(out, packed_row(covered), packed_col(covered), packed_row(anchor), packed_col(anchor));
    tavrinel_wire::put_all(out, hidden_rows, filtered_rows);
}

Result<Sheet> Sheet::take(Reader& r) {
    Sheet sh;
    TAVRINEL_TRY_SET(sh.name, tavrinel_wire::take<std::string>(r));
    // A row starts with room for as many cells as the row before it had, so
    // that a table's rows do not grow cell by cell.
    std::optional<std::uint32_t> at_row;
    std::size_t in_row = 0;
    TAVRINEL_TRY(take_entries(r, [&]() -> Result<void> {
        std::uint32_t row = 0, col = 0;
        TAVRINEL_TRY(tavrinel_wire::take_all(r, row, col));
        if (row != at_row) {
            if (in_row > 1) sh.cells.reserve_row(row, in_row);
            at_row = row;
            in_row = 0;
        }
        ++in_row;
        // A repeated key: the later entry wins. A cell read only in part
        // goes with the sheet, which the error discards.
        return take_cell_into(r, sh.cells.set(row, col, Cell()));
    }));
    TAVRINEL_TRY(take_entries(r, [&]() -> Result<void> {
        std::uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        TAVRINEL_TRY(tavrinel_wire::take_all(r, r1, c1, r2, c2));
        sh.spill_anchors[pack(r1, c1)] = pack(r2, c2);
        return {};
    }));
    TAVRINEL_TRY(tavrinel_wire::take_all(r, sh.hidden_rows, sh.filtered_rows));
    return sh;
}

void DefinedName::put(Bytes& out) const {
    tavrinel_wire::put_all(out, name, hidden, scope);
    tavrinel_wire::put(out, expr ? *expr : ast::Expr());
}

Result<DefinedName> DefinedName::take(Reader& r) {
    DefinedName n;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, n.name, n.hidden, n.scope));
    TAVRINEL_TRY_SET(n.expr, tavrinel_wire::take<ExprPtr>(r));
    return n;
}

void ExternalSheet::put(Bytes& out) const {
    tavrinel_wire::put(out, name);
    tavrinel_wire::put_uint(out, cells.size());
    for (const auto& [key, v] : cells) {
        tavrinel_wire::put_all(out, key.first, key.second);
        ast::put_value_wire(out, v);
    }
}

Result<ExternalSheet> ExternalSheet::take(Reader& r) {
    ExternalSheet sh;
    TAVRINEL_TRY_SET(sh.name, tavrinel_wire::take<std::string>(r));
    TAVRINEL_TRY(take_entries(r, [&]() -> Result<void> {
        std::uint32_t row = 0, col = 0;
        TAVRINEL_TRY(tavrinel_wire::take_all(r, row, col));
        TAVRINEL_LET(v, ast::take_value_wire(r));
        sh.cells.insert_or_assign({row, col}, std::move(v));
        return {};
    }));
    return sh;
}

void ExternalBook::put(Bytes& out) const {
    tavrinel_wire::put_all(out, name, sheets);
}

Result<ExternalBook> ExternalBook::take(Reader& r) {
    ExternalBook b;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, b.name, b.sheets));
    return b;
}

void Workbook::put(Bytes& out) const {
    tavrinel_wire::put_tag(out, std::uint8_t(date_system));
    tavrinel_wire::put_all(out, sheets, names);
    tavrinel_wire::put_uint(out, circular.size());
    for (const graph::CellKey& k : circular) put_key(out, k);
    tavrinel_wire::put(out, tables);
    auto spill_list = sorted(spills);
    tavrinel_wire::put_uint(out, spill_list.size());
    for (const auto& [k, a] : spill_list) {
        put_key(out, k);
        a.put(out);
    }
    tavrinel_wire::put(out, externals);
}

Result<Workbook> Workbook::take(Reader& r) {
    Workbook wb;
    TAVRINEL_LET(dates, r.tag(DATE_SYSTEMS));
    wb.date_system = date::DateSystem(dates);
    TAVRINEL_TRY(tavrinel_wire::take_all(r, wb.sheets, wb.names));
    TAVRINEL_TRY(take_entries(r, [&]() -> Result<void> {
        TAVRINEL_LET(k, take_key(r));
        wb.circular.push_back(k);
        return {};
    }));
    TAVRINEL_TRY_SET(wb.tables, tavrinel_wire::take<std::vector<tables::Table>>(r));
    TAVRINEL_TRY(take_entries(r, [&]() -> Result<void> {
        TAVRINEL_LET(k, take_key(r));
        TAVRINEL_LET(a, Area::take(r));
        wb.spills.insert_or_assign(k, a);
        return {};
    }));
    TAVRINEL_TRY_SET(wb.externals, tavrinel_wire::take<std::vector<ExternalBook>>(r));
    return wb;
}

namespace {

constexpr std::uint64_t LAST_ROW = ROWS - 1;
constexpr std::uint64_t LAST_COL = COLS - 1;

bool extent_fits(std::uint32_t r, std::uint32_t c, const Extent& e) {
    return e.rows >= 1 && e.cols >= 1 && std::uint64_t(r) + e.rows - 1 <= LAST_ROW &&
           std::uint64_t(c) + e.cols - 1 <= LAST_COL;
}

std::optional<std::string_view> check_cell(std::uint32_t r, std::uint32_t c, const Cell& cell) {
    if (r > LAST_ROW || c > LAST_COL) return "ячейка за пределом листа / cell out of bounds";
    const Formula* f = cell.formula.get();
    if (!f) return std::nullopt;
    if (f->spill) {
        const Value& v = f->result;
        if (!v.is_array() || v.array().rows != f->spill->rows || v.array().cols != f->spill->cols)
            return "разлив не совпадает с результатом / spill does not match the result";
    }
    if (f->array && std::uint64_t(f->array->rows) * f->array->cols > MAX_LEGACY_CELLS)
        return "формула массива больше предела / array formula too large";
    for (const auto& e : {f->spill, f->array})
        if (e && !extent_fits(r, c, *e)) return "разлив за пределом листа / spill out of bounds";
    return std::nullopt;
}

std::optional<std::string_view> check_sheet(const Sheet& sh) {
    std::optional<std::string_view> bad;
    sh.cells.for_each([&](std::uint32_t r, std::uint32_t c, const Cell& cell) {
        if (!bad) bad = check_cell(r, c, cell);
    });
    if (bad) return bad;
    for (const auto& [covered, anchor] : sh.spill_anchors)
        if (packed_row(covered) > LAST_ROW || packed_col(covered) > LAST_COL || packed_row(anchor) > LAST_ROW ||
            packed_col(anchor) > LAST_COL)
            return "разлив за пределом листа / spill out of bounds";
    for (const auto* rows : {&sh.hidden_rows, &sh.filtered_rows})
        if (!rows->empty() && *rows->rbegin() > LAST_ROW) return "строка за пределом листа / row out of bounds";
    return std::nullopt;
}

std::optional<std::string_view> check(const Workbook& wb) {
    for (const Sheet& sh : wb.sheets)
        if (auto bad = check_sheet(sh)) return bad;
    for (const DefinedName& n : wb.names)
        if (n.scope && *n.scope >= wb.sheets.size()) return "имя ссылается на нет листа / a name scope out of range";
    for (const tables::Table& t : wb.tables) {
        const Area& a = t.area;
        if (t.sheet >= wb.sheets.size() || t.sheet != a.sheet || a.row1 > a.row2 || a.col1 > a.col2 ||
            a.row2 > LAST_ROW || a.col2 > LAST_COL)
            return "таблица вне листа / a table out of range";
    }
    return std::nullopt;
}

// Formulas that a filled range would share take offset form, as typed and
// bulk entry give them, so that whole-line edits pass them by; a tree equal
// to the one just before it in the row or above it in the column is shared.
// Only where the tree as written comes back exactly, so the bytes written
// back stay the same.
void take_offset_form(Sheet& sh) {
    std::unordered_map<std::uint32_t, ExprPtr> above;
    ExprPtr before;
    sh.cells.for_each_mut([&](std::uint32_t r, std::uint32_t c, Cell& cell) {
        Formula* f = cell.formula.get();
        if (!f || !f->expr || f->offsets) return;
        ast::RefCensus census = ast::ref_census(*f->expr);
        if (census.foreign || census.unkeyed || !census.relative) return;
        ast::Expr moved = ast::to_offsets(*f->expr, r, c);
        if (!(ast::from_offsets(moved, r, c) == *f->expr)) return;
        ExprPtr& up = above[c];
        ExprPtr tree = before && *before == moved ? before : up && *up == moved ? up : nullptr;
        if (!tree) tree = std::make_shared<const ast::Expr>(std::move(moved));
        f->expr = tree;
        f->offsets = true;
        before = up = tree;
    });
}

// What the workbook holds only as it would have made it itself: no cell that
// is empty and has no formula (entering an empty value removes the cell),
// and spill bookkeeping written again from the formulas' spills. Else an
// edit could be refused for a blank cell it would push off the sheet, or for
// a spill no formula makes, where the same sheet entered is allowed it.
void take_own_form(Sheet& sh) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blank;
    sh.spill_anchors.clear();
    sh.cells.for_each([&](std::uint32_t r, std::uint32_t c, const Cell& cell) {
        if (!cell.formula) {
            if (cell.value.is_empty()) blank.emplace_back(r, c);
            return;
        }
        const std::optional<Extent>& e = cell.formula->spill;
        if (!e) return;
        for (std::uint32_t i = 0; i < e->rows; ++i)
            for (std::uint32_t j = 0; j < e->cols; ++j)
                if (i || j) sh.spill_anchors[pack(r + i, c + j)] = pack(r, c);
    });
    for (auto [r, c] : blank) sh.cells.erase(r, c);
}

}  // namespace

EditResult Workbook::accept_snapshot() {
    if (auto bad = check(*this)) return std::unexpected(std::string(*bad));
    const std::size_t n = sheets.size();
    std::erase_if(circular,
                  [&](const graph::CellKey& k) { return k.sheet >= n || k.row > LAST_ROW || k.col > LAST_COL; });
    std::erase_if(spills, [&](const auto& e) {
        const auto& [k, a] = e;
        return k.sheet >= n || a.sheet >= n || k.row > LAST_ROW || k.col > LAST_COL || a.row1 > a.row2 ||
               a.row2 > LAST_ROW || a.col1 > a.col2 || a.col2 > LAST_COL;
    });
    drop_range_cache();
    cancel.reset();
    for (Sheet& sh : sheets) {
        take_own_form(sh);
        take_offset_form(sh);
    }
    graph = graph::Graph::rebuild(*this);
    dirty.clear();
    for (std::size_t s = 0; s < n; ++s)
        sheets[s].cells.for_each_mut([&](std::uint32_t r, std::uint32_t c, Cell& cell) {
            if (!cell.formula) return;
            // A formula received in progress would read as a cycle forever.
            if (cell.formula->state == FormulaState::InProgress) cell.formula->state = FormulaState::Pending;
            if (cell.formula->state == FormulaState::Pending) dirty.insert({s, r, c});
        });
    return {};
}

}  // namespace tavrinel_calc::book

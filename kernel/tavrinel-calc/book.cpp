#include "tavrinel-calc/book.h"

#include <algorithm>
#include <stdexcept>

#include "tavrinel-calc/coerce.h"
#include "tavrinel-calc/eval.h"

namespace tavrinel_calc::book {

// ---- CellMap

CellMap::CellMap(const CellMap& o) : size_(o.size_) {
    pages_.resize(o.pages_.size());
    for (std::size_t p = 0; p < o.pages_.size(); ++p)
        if (o.pages_[p]) pages_[p] = std::make_unique<Page>(*o.pages_[p]);
}

CellMap& CellMap::operator=(const CellMap& o) {
    CellMap t(o);
    *this = std::move(t);
    return *this;
}

CellMap::Row::const_iterator CellMap::lower(const Row& row, std::uint32_t col) {
    return std::lower_bound(row.begin(), row.end(), col, [](const Entry& e, std::uint32_t c) { return e.col < c; });
}

CellMap::Row* CellMap::row_of(std::uint32_t row) const {
    std::size_t p = row / kPageRows;
    if (p >= pages_.size() || !pages_[p]) return nullptr;
    return &pages_[p]->rows[row % kPageRows];
}

Cell* CellMap::find(std::uint32_t row, std::uint32_t col) {
    Row* r = row_of(row);
    if (!r) return nullptr;
    auto it = lower(*r, col);
    if (it == r->end() || it->col != col) return nullptr;
    return &const_cast<Entry&>(*it).cell;
}

const Cell* CellMap::find(std::uint32_t row, std::uint32_t col) const { return const_cast<CellMap*>(this)->find(row, col); }

Cell& CellMap::set(std::uint32_t row, std::uint32_t col, Cell cell) {
    std::size_t p = row / kPageRows;
    if (p >= pages_.size()) pages_.resize(p + 1);
    if (!pages_[p]) pages_[p] = std::make_unique<Page>();
    Row& r = pages_[p]->rows[row % kPageRows];
    auto it = r.begin() + (lower(r, col) - r.cbegin());
    if (it != r.end() && it->col == col) {
        it->cell = std::move(cell);
        return it->cell;
    }
    ++size_;
    return r.insert(it, Entry{col, std::move(cell)})->cell;
}

bool CellMap::erase(std::uint32_t row, std::uint32_t col) {
    Row* r = row_of(row);
    if (!r) return false;
    auto it = r->begin() + (lower(*r, col) - r->cbegin());
    if (it == r->end() || it->col != col) return false;
    r->erase(it);
    --size_;
    return true;
}

std::pair<std::uint32_t, std::uint32_t> CellMap::extent() const {
    std::uint32_t max_row = 0, max_col = 0;
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        if (!pages_[p]) continue;
        for (std::uint32_t i = 0; i < kPageRows; ++i) {
            const Row& r = pages_[p]->rows[i];
            if (r.empty()) continue;
            max_row = std::uint32_t(p * kPageRows + i);
            max_col = std::max(max_col, r.back().col);
        }
    }
    return {max_row, max_col};
}

// ---- Workbook

Workbook::Workbook() = default;
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

Workbook::Workbook(const Workbook& o)
    : date_system(o.date_system), sheets(o.sheets), names(o.names), circular(o.circular), spills(o.spills),
      externals(o.externals), graph(o.graph), dirty(o.dirty), cancel(o.cancel), array_budget(o.array_budget),
      not_built(o.not_built) {
    if (o.range_cache) range_cache = std::make_unique<eval::RangeCache>(*o.range_cache);
}

Workbook& Workbook::operator=(const Workbook& o) {
    Workbook t(o);
    *this = std::move(t);
    return *this;
}

std::size_t Workbook::add_sheet(std::string name) {
    sheets.push_back(Sheet{std::move(name), {}, {}, {}, {}});
    graph = graph::Graph::rebuild(*this);
    mark_all_dirty();
    return sheets.size() - 1;
}

std::optional<std::size_t> Workbook::sheet_by_name(std::string_view name) const {
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (coerce::name_equal(sheets[i].name, name)) return i;
    return std::nullopt;
}

Formula* Workbook::formula_at(std::size_t s, std::uint32_t r, std::uint32_t c) {
    Cell* cell = sheets[s].cells.find(r, c);
    return cell ? cell->formula.get() : nullptr;
}

const Formula* Workbook::formula_at(std::size_t s, std::uint32_t r, std::uint32_t c) const {
    const Cell* cell = sheets[s].cells.find(r, c);
    return cell ? cell->formula.get() : nullptr;
}

void Workbook::set_formula_expr(std::size_t s, std::uint32_t r, std::uint32_t c, ExprPtr expr) {
    if (s >= sheets.size()) throw std::out_of_range("set_formula_expr: sheet index outside the workbook");
    remove_formula(s, r, c);
    touch_spill(s, r, c);
    Cell cell;
    cell.formula = std::make_unique<Formula>();
    cell.formula->expr = expr;
    sheets[s].cells.set(r, c, std::move(cell));
    graph::Precedents p = graph::precedents(*this, s, r, c, *expr);
    graph.insert({s, r, c}, std::move(p.areas), p.is_volatile);
    dirty.insert({s, r, c});
    changed(s, r, c);
}

void Workbook::remove_formula(std::size_t s, std::uint32_t r, std::uint32_t c) {
    if (s >= sheets.size()) throw std::out_of_range("remove_formula: sheet index outside the workbook");
    Cell* cell = sheets[s].cells.find(r, c);
    if (!cell || !cell->formula) return;
    if (auto e = cell->formula->spill) clear_spill(s, r, c, e->rows, e->cols);
    graph.remove({s, r, c});
    dirty.erase({s, r, c});
    spills.erase({s, r, c});
    sheets[s].cells.erase(r, c);
}

ExprPtr Workbook::formula_expr(std::size_t s, std::uint32_t r, std::uint32_t c) const {
    if (s >= sheets.size()) throw std::out_of_range("formula_expr: sheet index outside the workbook");
    const Formula* f = formula_at(s, r, c);
    return f ? f->expr : nullptr;
}

Value Workbook::value(std::size_t s, std::uint32_t r, std::uint32_t c) const {
    if (s >= sheets.size()) throw std::out_of_range("value: sheet index outside the workbook");
    const Sheet& sh = sheets[s];
    if (const Cell* cell = sh.cells.find(r, c)) return cell->value;
    auto it = sh.spill_anchors.find(pack(r, c));
    if (it == sh.spill_anchors.end()) return Value();
    std::uint32_t ar = packed_row(it->second), ac = packed_col(it->second);
    const Formula* f = formula_at(s, ar, ac);
    if (!f || !f->result.is_array()) return Value();
    const value::Array& a = f->result.array();
    if (r - ar >= a.rows || c - ac >= a.cols) return Value();
    return a.at(r - ar, c - ac);
}

namespace {

struct EvaluateCall {
    Workbook* book;
    std::size_t s;
    std::uint32_t r, c;
    const ast::Expr* expr;
    Value out;
};

void evaluate_on_thread(void* p) {
    auto* call = static_cast<EvaluateCall*>(p);
    eval::Eval ev(*call->book, call->s, call->r, call->c);
    call->out = ev.implicit(ev.eval(*call->expr));
}

}  // namespace

Value Workbook::evaluate(std::size_t s, std::uint32_t r, std::uint32_t c, const ast::Expr& expr) {
    EvaluateCall call{this, s, r, c, &expr, {}};
    eval::run_on_recalc_thread(evaluate_on_thread, &call);
    return call.out;
}

void Workbook::changed(std::size_t s, std::uint32_t r, std::uint32_t c) {
    std::vector<graph::CellKey> work{{s, r, c}};
    std::vector<graph::CellKey> deps;
    while (!work.empty()) {
        graph::CellKey k = work.back();
        work.pop_back();
        deps.clear();
        graph.direct_dependents(k, deps);
        for (const graph::CellKey& d : deps) {
            if (d.sheet >= sheets.size()) throw std::logic_error("changed: dependent outside the workbook");
            Formula* f = formula_at(d.sheet, d.row, d.col);
            if (!f) continue;
            bool was_pending = f->state == FormulaState::Pending;
            f->state = FormulaState::Pending;
            dirty.insert(d);
            if (was_pending) continue;
            if (f->spill) {
                for (std::uint32_t i = 0; i < f->spill->rows; ++i)
                    for (std::uint32_t j = 0; j < f->spill->cols; ++j) work.push_back({d.sheet, d.row + i, d.col + j});
            } else {
                work.push_back(d);
            }
        }
    }
}

void Workbook::mark_all_dirty() {
    for (std::size_t s = 0; s < sheets.size(); ++s)
        sheets[s].cells.for_each_mut([&](std::uint32_t r, std::uint32_t c, Cell& cell) {
            if (!cell.formula) return;
            cell.formula->state = FormulaState::Pending;
            dirty.insert({s, r, c});
        });
}

void Workbook::recalc() { eval::recalc_inner(*this); }

bool Workbook::recalc_cancellable(std::shared_ptr<std::atomic<bool>> flag) {
    cancel = flag;
    eval::recalc_inner(*this);
    bool was_set = flag->load();
    cancel.reset();
    if (was_set) mark_all_dirty();
    return !was_set;
}

void Workbook::set_date_system(date::DateSystem system) {
    if (system == date_system) return;
    date_system = system;
    mark_all_dirty();
}

void Workbook::set_value(std::size_t s, std::uint32_t r, std::uint32_t c, Value v) {
    remove_formula(s, r, c);
    touch_spill(s, r, c);
    if (v.is_empty()) sheets[s].cells.erase(r, c);
    else sheets[s].cells.set(r, c, Cell(std::move(v)));
    changed(s, r, c);
}

const DefinedName* Workbook::find_name(std::optional<std::size_t> sheet, std::string_view name) const {
    if (sheet)
        for (const DefinedName& n : names)
            if (n.scope == sheet && coerce::name_equal(n.name, name)) return &n;
    for (const DefinedName& n : names)
        if (!n.scope && coerce::name_equal(n.name, name)) return &n;
    return nullptr;
}

}  // namespace tavrinel_calc::book

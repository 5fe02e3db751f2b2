/*
 * Turns formula trees into the areas they read and keeps the links both ways, from a formula to
 * its precedents and from a cell to the formulas that read it. A tree is recorded as a recipe of
 * steps, which is replayed at a position to give areas; insert and insert_batch then store single
 * cells in cell_dependents and larger areas as numbered ranges, each indexed by column, by row or
 * as wide. Formulas and cell precedents are keyed by line ids, while range areas and
 * volatile_cells hold plain sheet positions, so renumber has to shift those itself.
 * direct_dependents answers from both kinds of store.
 */
#include "tavrinel-calc/graph/graph.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "tavrinel-calc/formula/adjust.h"

namespace tavrinel_calc::graph {

namespace {

using ast::Expr;

constexpr std::string_view VOLATILE_FUNCTIONS[] = {
    "NOW", "RAND", "INFO", "CELL", "TODAY", "OFFSET", "INDIRECT", "RANDARRAY", "RANDBETWEEN",
};

// The comparison is exact, case included.
bool volatile_name(std::string_view name) {
    for (auto v : VOLATILE_FUNCTIONS)
        if (v == name) return true;
    return false;
}

// The sheets a qualifier names, read from `sheet`; false when one is
// missing or in another workbook.
bool ref_sheets(const BookView& book, std::size_t sheet, const ast::SheetRef& q, std::size_t& first,
                std::size_t& last) {
    first = last = sheet;
    if (q.is_own()) return true;
    if (auto* named = std::get_if<ast::SheetRef::Named>(&q.v)) {
        auto s = book.sheet_by_name(named->name.view());
        if (!s) return false;
        first = last = *s;
    } else if (auto* span = std::get_if<ast::SheetRef::Span>(&q.v)) {
        auto a = book.sheet_by_name(span->first.view());
        auto b = book.sheet_by_name(span->last.view());
        if (!a || !b) return false;
        // The two ends may be named in either order: sheets 4 and 2 give first 2 and last 4.
        first = std::min(*a, *b);
        last = std::max(*a, *b);
    } else {
        return false;
    }
    return true;
}

// The areas of a reference of `kind` with these corners, one per sheet.
void append_areas(ast::RefKind kind, std::size_t first, std::size_t last, std::uint32_t r1, std::uint32_t c1,
                  std::uint32_t r2, std::uint32_t c2, std::vector<Area>& out) {
    // Whole columns ignore the row corners passed in and take the full height; whole rows likewise
    // take the full width.
    if (kind == ast::RefKind::Cols) {
        r1 = 0;
        r2 = GRID_ROWS - 1;
    } else if (kind == ast::RefKind::Rows) {
        c1 = 0;
        c2 = GRID_COLS - 1;
    }
    // Corners may come in any order, while Area needs the smaller first: C5:A2 becomes rows 1..4
    // and columns 0..2.
    Area base{0, std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
    for (std::size_t s = first; s <= last; ++s) {
        base.sheet = s;
        out.push_back(base);
    }
}

// A coordinate of a tree in offset form read at `at`; false off the sheet.
bool place(const ast::Coord& c, std::uint32_t at, std::uint32_t last, std::uint32_t& out) {
    out = c.absolute ? c.index : std::uint32_t(c.index + at);
    return c.absolute || out <= last;
}

}  // namespace

// Takes the coordinates as stored, so the reference must not be in offset form. Areas are
// appended, and on false `out` is left as it was.
bool resolve_into(const BookView& book, std::size_t sheet, const ast::Reference& ref, std::vector<Area>& out) {
    std::size_t first = 0, last = 0;
    if (!ref_sheets(book, sheet, ref.sheet, first, last)) return false;
    append_areas(ref.kind, first, last, ref.row1.index, ref.col1.index, ref.row2.index, ref.col2.index, out);
    return true;
}

std::optional<std::vector<Area>> resolve_ref(const BookView& book, std::size_t sheet, const ast::Reference& ref) {
    std::vector<Area> out;
    if (!resolve_into(book, sheet, ref, out)) return std::nullopt;
    return out;
}

namespace {

// Calls whose value depends on where the formula stands or on other trees.
bool pins(const ast::Func& f) {
    return ast::reads_position(f) || ast::evaluates_trees(f);
}

// A reference that moves with its cell alone: every coordinate relative, on
// the formula's own sheet, neither whole rows nor whole columns.
bool free_ref(const ast::Reference& r) {
    return r.sheet.is_own() && (r.kind == ast::RefKind::Cell || r.kind == ast::RefKind::Area) && !r.row1.absolute &&
           !r.row2.absolute && !r.col1.absolute && !r.col2.absolute;
}

}  // namespace

void PrecedentWalk::reference(const BookView& book, const ast::Reference& ref, std::size_t sheet, bool offsets,
                              std::uint32_t row, std::uint32_t col, std::vector<Area>& out) {
    if (!offsets) {
        resolve_into(book, sheet, ref, out);
        return;
    }
    // Read at the cell: as ast::at_cell, without copying the reference.
    std::uint32_t r1 = ref.row1.index, r2 = ref.row2.index, c1 = ref.col1.index, c2 = ref.col2.index;
    // Whole columns have no row offsets to place; append_areas fills in their rows. For the other
    // kinds, one corner off the grid drops the entire reference, which then adds no area.
    if (ref.kind != ast::RefKind::Cols &&
        !(place(ref.row1, row, GRID_ROWS - 1, r1) && place(ref.row2, row, GRID_ROWS - 1, r2)))
        return;
    if (ref.kind != ast::RefKind::Rows &&
        !(place(ref.col1, col, GRID_COLS - 1, c1) && place(ref.col2, col, GRID_COLS - 1, c2)))
        return;
    // The common case, one area on the formula's own sheet, skips the sheet lookup and gives what
    // append_areas would.
    if (ref.sheet.is_own() && (ref.kind == ast::RefKind::Cell || ref.kind == ast::RefKind::Area)) {
        out.push_back({sheet, std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)});
        return;
    }
    std::size_t first = 0, last = 0;
    if (ref_sheets(book, sheet, ref.sheet, first, last)) append_areas(ref.kind, first, last, r1, c1, r2, c2, out);
}

inline void PrecedentWalk::replay(const BookView& book, const Recipe& recipe, std::uint32_t row, std::uint32_t col,
                                  std::vector<Area>& areas) {
    // Tables are looked up again on each replay because the area may depend on the row and column
    // of the reader. A table that is not found adds nothing.
    for (const Step& s : recipe.steps) {
        if (s.ref)
            reference(book, *s.ref, s.sheet, s.offsets, row, col, areas);
        else if (Area area; book.table_area(s.table, s.sheet, row, col, area))
            areas.push_back(area);
    }
}

PrecedentFlags PrecedentWalk::run(std::size_t sheet, std::uint32_t row, std::uint32_t col, const ast::Expr& root,
                                  bool offsets, std::vector<Area>& areas) {
    // The multiplication spreads the tree's address over the high bits, and the top six of them
    // choose a slot from 0 to 63.
    std::uint64_t h = std::uint64_t(reinterpret_cast<std::uintptr_t>(&root) >> 4) * 0x9E3779B97F4A7C15ull;
    Recipe& recipe = recent_[h >> 58];
    // Row and column are not part of the match, since a recipe holds only what is the same at
    // every position; cells sharing one tree share one recipe. Trees are told apart by address and
    // names are resolved while recording, so a walk must not be kept across changes to trees or
    // defined names. Two trees that fall in one slot simply overwrite each other.
    if (recipe.tree != &root || recipe.sheet != sheet || recipe.offsets != offsets)
        record(book_, work_, sheet, root, offsets, recipe);
    replay(book_, recipe, row, col, areas);
    return recipe.flags;
}

// Records without the cache, so no pointer into the tree outlives the call.
PrecedentFlags PrecedentWalk::once(const BookView& book, std::size_t sheet, std::uint32_t row, std::uint32_t col,
                                   const ast::Expr& root, bool offsets, std::vector<Area>& areas) {
    std::vector<Work> work;
    Recipe recipe;
    record(book, work, sheet, root, offsets, recipe);
    replay(book, recipe, row, col, areas);
    return recipe.flags;
}

void PrecedentWalk::record(const BookView& book, std::vector<Work>& work, std::size_t sheet, const ast::Expr& root,
                           bool offsets, Recipe& recipe) {
    recipe.tree = &root;
    recipe.sheet = sheet;
    recipe.offsets = offsets;
    recipe.steps.clear();
    std::vector<Step>& steps = recipe.steps;
    PrecedentFlags& out = recipe.flags;
    // The slot may still hold the flags of another tree.
    out = {};
    // A tree that is not in offset form keeps its coordinates wherever the formula stands, so it
    // is pinned from the start.
    bool pinned = !offsets;
    work.clear();
    work.push_back({&root, sheet, 0});
    // An explicit stack keeps deeply nested formulas off the call stack. The last child pushed is
    // visited first, so steps do not follow reading order.
    while (!work.empty()) {
        Work w = work.back();
        work.pop_back();
        const Expr& e = *w.node;
        auto push = [&](const Expr& child) { work.push_back({&child, w.sheet, w.name_depth}); };
        // A node that matches no branch adds neither steps nor flags. A new kind of node with
        // children needs its own branch, or the references below it go unnoticed.
        if (auto* r = e.as<Expr::Ref>()) {
            // References inside a defined name need no test here, because meeting the name has
            // already pinned the formula.
            if (w.name_depth == 0) pinned |= !free_ref(r->ref);
            // Only the formula's own tree can be in offset form; references in a name's formula
            // are read as stored.
            steps.push_back({&r->ref, {}, w.sheet, offsets && w.name_depth == 0});
        } else if (auto* n = e.as<Expr::Name>()) {
            pinned = true;
            // A name that leads back to itself would push its formula for ever without this bound.
            // Names met deeper add no precedents.
            if (w.name_depth > NAME_DEPTH) continue;
            std::optional<std::size_t> scope;
            bool searchable = true;
            if (n->sheet.is_own())
                scope = w.sheet;
            else if (auto* named = std::get_if<ast::SheetRef::Named>(&n->sheet.v))
                scope = book.sheet_by_name(named->name.view());
            else
                searchable = false;
            if (!searchable) continue;
            BookView::NameTree def = book.name_tree(scope, n->name.view());
            if (!def.expr) continue;
            // A name without a scope of its own reads from the sheet of the expression that used
            // it, which may differ from the formula's sheet when names are nested.
            work.push_back({def.expr, def.scope ? *def.scope : w.sheet, w.name_depth + 1});
        } else if (auto* t = e.as<Expr::TableRef>()) {
            pinned = true;
            // Resolved against the tables as they stand; every table change rebuilds the graph.
            steps.push_back({nullptr, t->text.view(), w.sheet, false});
        } else if (auto* c = e.as<Expr::Call>()) {
            // A call without a function id counts as volatile whatever its name. Its arguments are
            // still walked, so their cells become precedents too.
            if (!c->func.id || volatile_name(c->func.name.view())) out.is_volatile = true;
            pinned |= pins(c->func);
            for (const Expr& a : c->args) push(a);
        } else if (auto* ap = e.as<Expr::Apply>()) {
            // The callee is itself an expression, so the tree does not tell which function will
            // run; the formula is taken as both volatile and pinned.
            out.is_volatile = true;
            pinned = true;
            push(*ap->callee);
            for (const Expr& a : ap->args) push(a);
        } else if (auto* sp = e.as<Expr::Spill>()) {
            // How far the spill extends is not in the tree. Only the operand becomes a precedent,
            // and the volatile flag covers the rest.
            out.is_volatile = true;
            push(*sp->operand);
        } else if (auto* u = e.as<Expr::Unary>()) {
            push(*u->operand);
        } else if (auto* im = e.as<Expr::Implicit>()) {
            push(*im->operand);
        } else if (auto* p = e.as<Expr::Paren>()) {
            push(*p->operand);
        } else if (auto* b = e.as<Expr::Binary>()) {
            push(*b->left);
            push(*b->right);
        } else if (auto* un = e.as<Expr::Union>()) {
            for (const Expr& a : un->items) push(a);
        }
    }
    out.pinned = pinned;
}

Precedents precedents(const BookView& book, std::size_t sheet, std::uint32_t row, std::uint32_t col,
                      const ast::Expr& expr, bool offsets) {
    Precedents out;
    PrecedentFlags flags = PrecedentWalk::once(book, sheet, row, col, expr, offsets, out.areas);
    out.is_volatile = flags.is_volatile;
    out.pinned = flags.pinned;
    return out;
}

// The field order must stay the same as in take.
void Area::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_all(out, sheet, row1, col1, row2, col2);
}

tavrinel_wire::Result<Area> Area::take(tavrinel_wire::Reader& r) {
    Area a;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, a.sheet, a.row1, a.col1, a.row2, a.col2));
    return a;
}

CellKey Graph::cell(const LineKey& k) const {
    // A sheet without a line table has ids equal to its line numbers.
    if (k.sheet >= lines.size()) return {k.sheet, k.row, k.col};
    const SheetLines& l = lines[k.sheet];
    return {k.sheet, l.rows.line(k.row), l.cols.line(k.col)};
}

// Widens the sheet's largest distance between an unpinned formula and a line it reads. A formula
// at row 10, column 3 reading rows 2..12 and columns 3..5 needs at least 8 rows and 2 columns. The
// values only grow here, and remove does not lower them.
void Graph::note_reach(const CellKey& cell, std::span<const Area> areas) {
    if (cell.sheet >= reaches.size()) reaches.resize(cell.sheet + 1);
    auto far = [](std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; };
    std::uint32_t rows = reaches[cell.sheet].first, cols = reaches[cell.sheet].second;
    for (const Area& a : areas) {
        rows = std::max(rows, std::max(far(a.row1, cell.row), far(a.row2, cell.row)));
        cols = std::max(cols, std::max(far(a.col1, cell.col), far(a.col2, cell.col)));
    }
    reaches[cell.sheet] = {rows, cols};
}

// Ids from FRESH upwards are counted in a vector of their own, starting at slot 0: FRESH + 3 uses
// slot 3 of `fresh`. In a single vector the first such id would force a resize past FRESH. The
// returned reference holds only until a later call grows a vector.
std::uint32_t& Graph::read_count(const LineKey& k) {
    if (k.sheet >= read_columns_.size()) read_columns_.resize(k.sheet + 1);
    ReadColumns& cols = read_columns_[k.sheet];
    std::vector<std::uint32_t>& v = k.col >= LineIds::FRESH ? cols.fresh : cols.born;
    const std::uint32_t at = k.col >= LineIds::FRESH ? k.col - LineIds::FRESH : k.col;
    if (at >= v.size()) v.resize(std::size_t(at) + 1, 0);
    return v[at];
}

// Must split the ids exactly as read_count does. A column beyond the vector has no count and is
// not read.
bool Graph::cells_read(const LineKey& k) const {
    if (k.sheet >= read_columns_.size()) return false;
    const ReadColumns& cols = read_columns_[k.sheet];
    const std::vector<std::uint32_t>& v = k.col >= LineIds::FRESH ? cols.fresh : cols.born;
    const std::uint32_t at = k.col >= LineIds::FRESH ? k.col - LineIds::FRESH : k.col;
    return at < v.size() && v[at] != 0;
}

// The id is the position in `ranges`, so slots are emptied but never taken out. It travels in the
// precedent's column field, with RANGE in the row field as the mark. Two formulas reading the same
// area get an entry each.
Precedent Graph::add_range(const Area& a, const LineKey& self) {
    auto id = static_cast<std::uint32_t>(ranges.size());
    ranges.push_back(RangeEntry{a, self});
    index_range(id);
    return {std::uint32_t(a.sheet), Precedent::RANGE, id};
}

// Puts a range in exactly one of the three indexes, so a lookup meets it once. The slot must be
// filled. Columns are tried first, so B1:B900000 is a single entry under column 1 however tall it
// is.
void Graph::index_range(std::uint32_t id) {
    const Area& a = ranges[id]->area;
    if (a.col2 - a.col1 + 1 <= INDEXED_COLUMNS) {
        for (std::uint32_t c = a.col1; c <= a.col2; ++c) column_ranges[{a.sheet, c}].push_back(id);
    } else if (a.row2 - a.row1 + 1 <= INDEXED_ROWS) {
        // A row of a matrix: scanned linearly, every formula after it would
        // test every one before.
        for (std::uint32_t r = a.row1; r <= a.row2; ++r) row_ranges[{a.sheet, r}].push_back(id);
    } else {
        wide.push_back(id);
    }
}

void Graph::insert(const CellKey& cell, std::span<const Area> areas, bool is_volatile, bool pin) {
    // Clears the links of an earlier formula in this cell, which would otherwise go on reporting
    // it as a dependant.
    remove(cell);
    LineKey self = name(cell);
    if (pin)
        pinned[self] = true;
    else
        note_reach(cell, areas);
    FormulaEntry entry;
    entry.precedents.reserve(areas.size());
    for (const Area& a : areas) {
        if (a.single()) {
            LineKey k = name({a.sheet, a.row1, a.col1});
            const auto [at, fresh] = cell_dependents.position(k);
            // A column's count goes up once per list, not once per reader; remove takes it down
            // when the list goes.
            if (fresh) note_read(k, 1);
            cell_dependents.value_at(at).push_back(self);
            entry.precedents.push_back({k.sheet, k.row, k.col});
            continue;
        }
        entry.precedents.push_back(add_range(a, self));
    }
    if (is_volatile) volatile_cells.insert(cell);
    formulas[self] = std::move(entry);
}

// Gives each begun list its slice of one shared slab. Counts 2, 0, 3 make a slab of 5: the first
// list gets 2 places from 0, the second is left alone and the third gets 3 places from 2.
void Graph::place_begun_lists(std::size_t base, std::span<const std::uint32_t> counts) {
    std::size_t total = 0;
    for (std::uint32_t n : counts) total += n;
    if (total == 0) return;
    using Dependants = SlabList<LineKey>;
    Dependants::Slab* slab = Dependants::Slab::make(total);
    std::size_t first = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] == 0) continue;
        cell_dependents.value_at(base + i).place(slab, first, counts[i]);
        first += counts[i];
    }
}

// Unlike insert, this does not call remove, so the cells must hold no formula yet and appear once
// in the batch. The slices first..end must not overlap, since they also divide the precedent slab.
void Graph::insert_batch(std::span<const NewFormula> batch, std::span<const Area> areas) {
    formulas.reserve(formulas.size() + batch.size());
    // The precedent lists lie in one slab, one slice per formula.
    using Precedents = SlabList<Precedent>;
    Precedents::Slab* own_slab = areas.empty() ? nullptr : Precedents::Slab::make(areas.size());
    // So do the dependant lists the batch begins: such lists are found and
    // counted first (by position in cell_dependents, which only grows
    // here), then placed and filled. Lists that were there grow as usual.
    const std::size_t base = cell_dependents.size();
    constexpr std::uint32_t DONE = 0xFFFF'FFFF;
    // Per cell precedent: its list, or DONE for a list that was there.
    std::vector<std::uint32_t> lists;
    std::vector<std::uint32_t> added;
    lists.reserve(areas.size());
    // DONE also fills the key of an unused slot, so that it equals no real cell.
    struct Found {
        LineKey key{DONE, DONE, DONE};
        std::uint32_t at = 0;
    };
    std::array<Found, 16> recent{};
    constexpr std::size_t AHEAD = 8;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (i + AHEAD < batch.size()) {
            const NewFormula& later = batch[i + AHEAD];
            formulas.prefetch(key(later.cell));
            for (const Area& a : areas.subspan(later.first, later.end - later.first))
                if (a.single()) cell_dependents.prefetch(key({a.sheet, a.row1, a.col1}));
        }
        const NewFormula& f = batch[i];
        LineKey self = name(f.cell);
        std::span<const Area> own = areas.subspan(f.first, f.end - f.first);
        if (f.pinned)
            pinned[self] = true;
        else
            note_reach(f.cell, own);
        FormulaEntry entry;
        if (!own.empty()) entry.precedents.place(own_slab, f.first, std::uint32_t(own.size()));
        for (const Area& a : own) {
            if (!a.single()) {
                entry.precedents.push_back(add_range(a, self));
                continue;
            }
            LineKey k = name({a.sheet, a.row1, a.col1});
            // Neighbouring formulas read the same cells: lists found
            // lately are asked first.
            Found& seen = recent[(k.col + k.row * 7) % recent.size()];
            // For column 2 and row 3 the slot is 23 % 16 = 7. On a miss, position() also begins
            // the list when there is none. Remembered positions stay good because nothing is
            // erased from cell_dependents during the batch.
            if (!(seen.key == k)) seen = {k, std::uint32_t(cell_dependents.position(k).first)};
            const std::size_t at = seen.at;
            entry.precedents.push_back({k.sheet, k.row, k.col});
            if (at < base) {
                cell_dependents.value_at(at).push_back(self);
                // Keeps `lists` at one entry per cell precedent, which the second pass counts on.
                lists.push_back(DONE);
                continue;
            }
            // With base 100, position 102 is counted in added[2].
            if (at - base >= added.size()) added.resize(at - base + 1, 0);
            if (added[at - base]++ == 0) note_read(k, 1);
            lists.push_back(std::uint32_t(at));
        }
        if (f.is_volatile) volatile_cells.insert(f.cell);
        formulas[self] = std::move(entry);
    }
    if (own_slab) own_slab->drop_if_unused();
    // Has to wait until every reader is counted, and to come before the pass that fills the lists.
    place_begun_lists(base, added);
    std::size_t next = 0;
    // Walks formulas and areas in the same order as the first pass, so `next` meets the matching
    // entry. Ranges are skipped because they put nothing in `lists`.
    for (const NewFormula& f : batch) {
        LineKey self = key(f.cell);
        for (const Area& a : areas.subspan(f.first, f.end - f.first)) {
            if (!a.single()) continue;
            std::uint32_t at = lists[next++];
            if (at != DONE) cell_dependents.value_at(at).push_back(self);
        }
    }
}

void Graph::remove(const CellKey& cell) {
    volatile_cells.erase(cell);
    LineKey self = key(cell);
    FormulaEntry* found = formulas.find(self);
    if (!found) return;
    pinned.erase(self);
    // Moved out first, because `found` points into the map and the erase would end the entry.
    FormulaEntry entry = std::move(*found);
    formulas.erase(self);
    for (const Precedent& p : entry.precedents) {
        if (p.range()) {
            if (p.col >= ranges.size()) std::abort();
            // Only the slot is emptied. The indexes still hold the id, and readers pass over empty
            // slots until renumber fills the indexes again.
            ranges[p.col].reset();
            continue;
        }
        LineKey k{p.sheet, p.row, p.col};
        SlabList<LineKey>* d = cell_dependents.find(k);
        // A formula such as =A1+A1 names the cell twice, so its list may be gone by the second
        // time.
        if (!d) continue;
        d->erase(self);
        if (!d->empty()) continue;
        cell_dependents.erase(k);
        note_read(k, -1);
    }
}

Graph Graph::rebuild(const BookView& book) {
    Graph g;
    PrecedentWalk walk(book);
    std::vector<Area> areas;
    book.for_each_formula([&](std::size_t s, std::uint32_t r, std::uint32_t c, const ast::Expr& expr, bool offsets) {
        // The walk appends, so areas of the previous formula would otherwise be added to this one.
        areas.clear();
        PrecedentFlags p = walk.run(s, r, c, expr, offsets, areas);
        g.insert({s, r, c}, areas, p.is_volatile, p.pinned);
    });
    return g;
}

std::vector<CellKey> Graph::pinned_cells() const {
    std::vector<CellKey> out;
    out.reserve(pinned.size());
    pinned.for_each([&](const LineKey& k, bool) { out.push_back(cell(k)); });
    return out;
}

std::uint32_t Graph::reach(std::size_t sheet, bool columns) const {
    if (sheet >= reaches.size()) return 0;
    return columns ? reaches[sheet].second : reaches[sheet].first;
}

// Appends to `out`. False means the cell has no formula; a formula that reads nothing gives true
// and no areas.
bool Graph::precedent_areas(const CellKey& c, std::vector<Area>& out) const {
    const FormulaEntry* f = formulas.find(key(c));
    if (!f) return false;
    for (const Precedent& p : f->precedents) {
        if (p.range()) {
            if (ranges[p.col]) out.push_back(ranges[p.col]->area);
            continue;
        }
        CellKey at = cell({p.sheet, p.row, p.col});
        out.push_back({at.sheet, at.row, at.col, at.row, at.col});
    }
    return true;
}

void Graph::renumber(std::size_t sheet, bool columns, std::uint32_t at, std::int64_t delta) {
    auto line = [&](std::uint32_t x) { return x < at ? x : std::uint32_t(std::int64_t(x) + delta); };
    if (sheet < lines.size()) {
        // Changing the id table is enough for formulas, pinned and cell_dependents: their keys
        // stay the same, and cell() turns them into the new lines.
        LineIds& ids = columns ? lines[sheet].cols : lines[sheet].rows;
        if (delta > 0)
            ids.insert(at, std::uint64_t(delta), columns ? GRID_COLS : GRID_ROWS);
        else
            ids.erase(at, std::uint64_t(-delta));
    }
    // Range areas are held in lines: one pass over the compact list.
    for (auto& slot : ranges) {
        if (!slot || slot->area.sheet != sheet) continue;
        Area& a = slot->area;
        std::uint32_t& x1 = columns ? a.col1 : a.row1;
        std::uint32_t& x2 = columns ? a.col2 : a.row2;
        x1 = line(x1), x2 = line(x2);
    }
    // The indexes are keyed by column and by row: fill them again from the ranges.
    column_ranges.clear();
    row_ranges.clear();
    wide.clear();
    // Starting from the live slots also drops the ids of removed ranges, and lets a range change
    // index when its width or height has changed.
    for (std::uint32_t id = 0; id < ranges.size(); ++id)
        if (ranges[id]) index_range(id);
    if (volatile_cells.empty()) return;
    // Keys in a std::set cannot be changed in place, so the shifted cells go into a new one.
    std::set<CellKey> vol;
    for (CellKey k : volatile_cells) {
        if (k.sheet == sheet) (columns ? k.col : k.row) = line(columns ? k.col : k.row);
        vol.insert(k);
    }
    volatile_cells = std::move(vol);
}

// Appends to `out`, and one formula can appear more than once: =A1+SUM(A1:A3) is reported for A1
// through the cell list and again through its range.
void Graph::direct_dependents(const CellKey& c, std::vector<CellKey>& out) const {
    // Most cells a recalculation asks about (a column of formulas read by
    // none) are in columns no formula reads: no probe of the large table.
    if (const LineKey k = key(c); cells_read(k))
        if (const SlabList<LineKey>* d = cell_dependents.find(k))
            for (const LineKey& f : *d) out.push_back(cell(f));
    auto test = [&](std::uint32_t id) {
        if (id >= ranges.size()) std::abort();
        const auto& slot = ranges[id];
        // The index settles only the column or the row. A range A1:A3 is also tried for A8, and
        // contains() rejects it.
        if (slot && slot->area.contains(c.sheet, c.row, c.col)) out.push_back(cell(slot->formula));
    };
    if (auto it = column_ranges.find({c.sheet, c.col}); it != column_ranges.end())
        for (std::uint32_t id : it->second) test(id);
    if (auto it = row_ranges.find({c.sheet, c.row}); it != row_ranges.end())
        for (std::uint32_t id : it->second) test(id);
    // Wide ranges of all sheets are tested on every call.
    for (std::uint32_t id : wide) test(id);
}

}  // namespace tavrinel_calc::graph

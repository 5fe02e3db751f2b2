/*
 * Adds up the heap bytes reachable from a workbook by walking its sheets, names, graph, tables and
 * linked values. Each heap overload charges what an object holds outside itself, while the
 * object's own bytes are paid by whatever contains it. Shared blocks go through Counter::first
 * before they are charged, so one Counter must be used for everything weighed together. Running
 * mark on one workbook first makes a later heap call on its copy skip the pages and graph they
 * share.
 */
#include "tavrinel-calc/book/memory.h"

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "tavrinel-calc/book/book.h"

namespace tavrinel_calc::memory {

namespace {

// Texts this short live inside the string object and own no heap block.
constexpr std::size_t INLINE_TEXT = 15;
// A shared allocation made in one block with its reference counts.
constexpr std::uint64_t SHARED_HEADER = 16;
// A tree node of an ordered map or set: colour and three links.
constexpr std::uint64_t TREE_NODE = 32;
// A node of a hash map: the link and the cached hash beside the entry.
constexpr std::uint64_t HASH_NODE = 16;

// Goes by capacity, since that is what was allocated, plus the terminating zero. A capacity of 15
// costs nothing; one of 30 is a block of 31 bytes, 47 with the block overhead.
void owned_text(const std::string& s, Counter& c) {
    if (s.capacity() > INLINE_TEXT) c.allocation(s.capacity() + 1);
}

// Charges the buffer only, unused capacity included; what the elements own in turn is left to the
// caller.
template <class T>
void list(const std::vector<T>& v, Counter& c) {
    c.allocation(v.capacity(), sizeof(T));
}

// A list in a block of its own, or in a slab charged once.
template <class T>
void slab_list(const graph::SlabList<T>& l, Counter& c) {
    c.allocation(l.own_bytes());
    // first() refuses null, so the slab is read only when there is one.
    if (c.first(l.slab())) c.allocation(l.slab()->bytes());
}

// One block for the bucket array and one for each entry. On a 64-bit platform 5 buckets cost 40 +
// 16 bytes, and each entry its own size + 16 for the node + 16 for the block. Vectors held as
// entries need a further walk for their buffers.
template <class M>
void hash_map(const M& m, Counter& c) {
    c.allocation(m.bucket_count(), sizeof(void*));
    for (std::size_t i = 0; i < m.size(); ++i) c.allocation(sizeof(typename M::value_type) + HASH_NODE);
}

template <class M>
void flat_map(const M& m, Counter& c) {
    c.allocation(m.heap_bytes());
}

template <class M>
void ordered(const M& m, Counter& c) {
    // Nodes are charged one by one, not as a product, so that each bears its own block overhead.
    for (std::size_t i = 0; i < m.size(); ++i) c.allocation(sizeof(typename M::value_type) + TREE_NODE);
}

void shared_string(const std::shared_ptr<const std::string>& p, Counter& c) {
    // Also returns for a null pointer, which makes the dereference below valid.
    if (!c.first(p.get())) return;
    c.allocation(SHARED_HEADER + sizeof(std::string));
    owned_text(*p, c);
}

// A tree shared by a filled range is walked once: later cells that hold the same pointer stop at
// the first test.
void shared_expr(const std::shared_ptr<const ast::Expr>& e, Counter& c) {
    if (!c.first(e.get())) return;
    c.allocation(SHARED_HEADER + sizeof(ast::Expr));
    heap(*e, c);
}

}  // namespace

void heap(const ast::SharedText& t, Counter& c) {
    shared_string(t.handle(), c);
}

// A reference of any other kind holds no names to charge.
void heap(const ast::SheetRef& s, Counter& c) {
    if (auto* n = std::get_if<ast::SheetRef::Named>(&s.v)) {
        heap(n->name, c);
    } else if (auto* sp = std::get_if<ast::SheetRef::Span>(&s.v)) {
        heap(sp->first, c);
        heap(sp->last, c);
    } else if (auto* x = std::get_if<ast::SheetRef::External>(&s.v)) {
        heap(x->book, c);
        heap(x->sheet, c);
    }
}

// Every node is visited from a work list, so neither long operator chains
// nor deep nesting recurse.
void heap(const ast::Expr& root, Counter& c) {
    using ast::Expr;
    std::vector<const Expr*> work{&root};
    // A boxed child is a heap block of its own, charged here when it is queued; its contents are
    // charged when it is taken off the list.
    auto boxed = [&](const ast::Box& b) {
        if (!b) return;
        c.allocation(sizeof(Expr));
        work.push_back(b.get());
    };
    // Children in a vector lie inside its buffer, which list() has paid for, so they are queued
    // without a charge for each.
    auto items = [&](const std::vector<Expr>& v) {
        list(v, c);
        for (const Expr& e : v) work.push_back(&e);
    };
    while (!work.empty()) {
        const Expr& e = *work.back();
        work.pop_back();
        if (auto* t = e.as<Expr::Text>())
            heap(t->text, c);
        else if (auto* t = e.as<Expr::TableRef>())
            heap(t->text, c);
        else if (auto* a = e.as<Expr::Array>()) {
            // Array constants may be shared between trees, hence the address test before the
            // charge.
            if (a->array && c.first(a->array.get())) {
                c.allocation(SHARED_HEADER + sizeof(value::Array));
                heap(*a->array, c);
            }
        } else if (auto* r = e.as<Expr::Ref>())
            heap(r->ref.sheet, c);
        else if (auto* n = e.as<Expr::Name>()) {
            heap(n->sheet, c);
            heap(n->name, c);
        } else if (auto* call = e.as<Expr::Call>()) {
            heap(call->func.name, c);
            items(call->args);
        } else if (auto* ap = e.as<Expr::Apply>()) {
            boxed(ap->callee);
            items(ap->args);
        } else if (auto* b = e.as<Expr::Binary>()) {
            boxed(b->left);
            boxed(b->right);
        } else if (auto* u = e.as<Expr::Unary>())
            boxed(u->operand);
        else if (auto* i = e.as<Expr::Implicit>())
            boxed(i->operand);
        else if (auto* s = e.as<Expr::Spill>())
            boxed(s->operand);
        else if (auto* p = e.as<Expr::Paren>())
            boxed(p->operand);
        else if (auto* un = e.as<Expr::Union>())
            items(un->items);
    }
}

// Only text and arrays are charged; every other kind adds nothing.
void heap(const value::Value& v, Counter& c) {
    if (v.is_text()) {
        shared_string(v.text().handle(), c);
    } else if (v.is_array()) {
        const value::SharedArray& a = v.shared_array();
        if (!c.first(a.get())) return;
        c.allocation(SHARED_HEADER + sizeof(value::Array));
        heap(*a, c);
    }
}

// The elements of an array; nested arrays through a work list.
void heap(const value::Array& root, Counter& c) {
    std::vector<const value::Array*> work{&root};
    while (!work.empty()) {
        const value::Array& a = *work.back();
        work.pop_back();
        list(a.values, c);
        for (const value::Value& v : a.values) {
            if (v.is_text()) {
                // Arrays are queued here instead of going through heap(Value), which would call
                // back into this function at each level of nesting. The address test also keeps an
                // array met twice from being expanded twice.
                shared_string(v.text().handle(), c);
            } else if (v.is_array() && c.first(v.shared_array().get())) {
                c.allocation(SHARED_HEADER + sizeof(value::Array));
                work.push_back(v.shared_array().get());
            }
        }
    }
}

// The Cell itself is part of its row's buffer or map node, so only the value's contents and the
// formula are added. The formula object belongs to this cell alone, while its tree may be shared.
void heap(const book::Cell& cell, Counter& c) {
    heap(cell.value, c);
    if (!cell.formula) return;
    c.allocation(sizeof(book::Formula));
    if (cell.formula->expr) shared_expr(cell.formula->expr, c);
    heap(cell.formula->result, c);
}

void heap(const book::CellMap& cells, Counter& c) {
    list(cells.pages_, c);
    // A page a copy shares is counted once, with its block's two counts.
    for (const auto& page : cells.pages_) {
        if (!page || !c.first(page.get())) continue;
        c.allocation(SHARED_HEADER + sizeof(book::CellMap::Page));
        // The row vectors themselves are part of the page block; only their buffers are added.
        for (const book::CellMap::Row& row : page->rows) {
            list(row, c);
            for (const auto& e : row) heap(e.cell, c);
        }
    }
    // Pays for the map nodes; the loop after it pays for what the cells in them own.
    ordered(cells.beyond_, c);
    for (const auto& [key, cell] : cells.beyond_) heap(cell, c);
}

// Only page addresses are entered, not the texts and trees inside. A text that a marked page and
// an unmarked one both hold is therefore still charged, through the unmarked page. Cells in
// beyond_ are not marked either.
void mark(const book::CellMap& cells, Counter& c) {
    for (const auto& page : cells.pages_) c.first(page.get());
}

// Has an effect only on weighing done later with the same Counter.
void mark(const book::Workbook& wb, Counter& c) {
    for (const book::Sheet& sh : wb.sheets) mark(sh.cells, c);
    c.first(wb.graph.identity());
}

void heap(const book::Sheet& sh, Counter& c) {
    owned_text(sh.name, c);
    heap(sh.cells, c);
    hash_map(sh.spill_anchors, c);
    ordered(sh.hidden_rows, c);
    ordered(sh.filtered_rows, c);
}

void heap(const graph::Graph& g, Counter& c) {
    flat_map(g.cell_dependents, c);
    g.cell_dependents.for_each(
        [&](const graph::LineKey&, const graph::SlabList<graph::LineKey>& deps) { slab_list(deps, c); });
    list(g.ranges, c);
    // The map's entries include the vector objects, so the loop adds just their buffers; the row
    // ranges work the same way.
    hash_map(g.column_ranges, c);
    for (const auto& [key, ids] : g.column_ranges) list(ids, c);
    hash_map(g.row_ranges, c);
    for (const auto& [key, ids] : g.row_ranges) list(ids, c);
    list(g.wide, c);
    flat_map(g.formulas, c);
    // Entries sit in the flat map's block, and their precedent lists may share slabs with each
    // other or with the dependents above, each slab being charged once.
    g.formulas.for_each(
        [&](const graph::LineKey&, const graph::FormulaEntry& entry) { slab_list(entry.precedents, c); });
    ordered(g.volatile_cells, c);
    flat_map(g.pinned, c);
    list(g.reaches, c);
    list(g.lines, c);
    for (const graph::SheetLines& l : g.lines) c.allocation(l.rows.heap_bytes() + l.cols.heap_bytes());
}

void heap(const book::Workbook& wb, Counter& c) {
    if (wb.cancel && c.first(wb.cancel.get())) c.allocation(SHARED_HEADER + sizeof(std::atomic<bool>));
    list(wb.sheets, c);
    for (const book::Sheet& sh : wb.sheets) heap(sh, c);
    list(wb.names, c);
    for (const book::DefinedName& n : wb.names) {
        owned_text(n.name, c);
        // Goes through the same address test as cell formulas, so a tree held by both is counted
        // once.
        if (n.expr) shared_expr(n.expr, c);
    }
    flat_map(wb.dirty, c);
    // A graph copies share is counted once.
    if (!wb.graph.identity() || c.first(wb.graph.identity())) heap(*wb.graph, c);
    list(wb.circular, c);
    list(wb.tables, c);
    for (const tables::Table& t : wb.tables) {
        owned_text(t.name, c);
        list(t.columns, c);
        for (const std::string& col : t.columns) owned_text(col, c);
    }
    hash_map(wb.spills, c);
    // Only during a recalculation; its contents come and go with it.
    if (wb.range_cache) c.allocation(range_cache_object_size());
    list(wb.externals, c);
    for (const book::ExternalBook& b : wb.externals) {
        owned_text(b.name, c);
        list(b.sheets, c);
        for (const book::ExternalSheet& sh : b.sheets) {
            owned_text(sh.name, c);
            ordered(sh.cells, c);
            // Cached values use the same Counter as the cells, so a text object shared with the
            // sheets is not charged again.
            for (const auto& [key, v] : sh.cells) heap(v, c);
        }
    }
}

}  // namespace tavrinel_calc::memory

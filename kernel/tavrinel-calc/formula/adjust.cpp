/*
 * Adjusts the references in formula trees when formulas are copied, cells are moved, or lines are
 * inserted and deleted. The functions that return an Expr leave their input alone: rebuild copies
 * the tree and a leaf callback supplies the new reference and name nodes. map_refs builds on that,
 * so a reference left without a valid place becomes a #REF! node while the rest of the formula
 * survives. translate instead edits a tree in place, and band_reach only measures one. Both walk
 * it with each_node and give up at a node they cannot judge.
 */
#include "tavrinel-calc/formula/adjust.h"

#include <algorithm>
#include <array>

#include "tavrinel-calc/value.h"

namespace tavrinel_calc::ast {

namespace {

constexpr uint32_t LAST_ROW = MAX_ROWS - 1;
constexpr uint32_t LAST_COL = MAX_COLS - 1;

Expr ref_error() {
    return Expr::Error{value::ErrorKind::Ref};
}

// Rebuilds a tree, handing every reference and name node to `leaf`, which
// returns the replacement node.
template <class Leaf>
Expr rebuild(const Expr& e, Leaf& leaf);

template <class Leaf>
std::vector<Expr> rebuild_list(const std::vector<Expr>& items, Leaf& leaf) {
    std::vector<Expr> out;
    out.reserve(items.size());
    for (auto& x : items) out.push_back(rebuild(x, leaf));
    return out;
}

// An empty box stays empty, so optional operands need no test in the callers.
template <class Leaf>
Box rebuild_box(const Box& b, Leaf& leaf) {
    return b ? Box(rebuild(*b, leaf)) : Box();
}

template <class Leaf>
Expr rebuild(const Expr& e, Leaf& leaf) {
    // The case numbers must agree with the node types: each case dereferences the result of as<>
    // unchecked, and as<> gives null for another type. Adding or reordering node types means going
    // through this switch again.
    switch (e.tag()) {
        case 5:
        case 6:
            return leaf(e);
        case 8: {
            auto* c = e.as<Expr::Call>();
            return Expr::Call{c->func, rebuild_list(c->args, leaf)};
        }
        case 9: {
            auto* a = e.as<Expr::Apply>();
            Box callee = rebuild_box(a->callee, leaf);
            return Expr::Apply{std::move(callee), rebuild_list(a->args, leaf)};
        }
        case 10: {
            auto* u = e.as<Expr::Unary>();
            return Expr::Unary{u->op, rebuild_box(u->operand, leaf)};
        }
        case 11: {
            // Down the flat chain of the left spine in a loop, then back up
            // left to right: the bottom operand, then each right operand.
            std::vector<const Expr::Binary*> spine;
            // spine[0] is e itself and the last entry is the deepest node. For a+b+c it holds
            // (a+b)+c, then a+b. A long chain therefore costs no recursion per operator.
            // continues_chain must hold only where the left operand is a Binary, since b is used
            // without a null test.
            for (const Expr* p = &e;;) {
                auto* b = p->as<Expr::Binary>();
                spine.push_back(b);
                if (!continues_chain(*b)) break;
                p = b->left.get();
            }
            Box acc = rebuild_box(spine.back()->left, leaf);
            // The test i-- > 1 visits the indexes size - 1 down to 1 and leaves spine[0] to the
            // return below. With a+b+c, acc starts as a, becomes a+b here, and the return adds c.
            // A single operator skips the loop.
            for (size_t i = spine.size(); i-- > 1;)
                acc = Box(Expr(Expr::Binary{spine[i]->op, std::move(acc), rebuild_box(spine[i]->right, leaf)}));
            return Expr::Binary{spine[0]->op, std::move(acc), rebuild_box(spine[0]->right, leaf)};
        }
        case 12:
            return Expr::Implicit{rebuild_box(e.as<Expr::Implicit>()->operand, leaf), e.as<Expr::Implicit>()->silent,
                                  e.as<Expr::Implicit>()->first_cell};
        case 13:
            return Expr::Spill{rebuild_box(e.as<Expr::Spill>()->operand, leaf)};
        case 14:
            return Expr::Union{rebuild_list(e.as<Expr::Union>()->items, leaf)};
        case 15:
            return Expr::Paren{rebuild_box(e.as<Expr::Paren>()->operand, leaf)};
        default:
            return e;  // literals, arrays, table references: shared texts, copied nodes
    }
}

// Applies `f` to each reference; a name is copied unchanged.
template <class F>
Expr map_refs(const Expr& e, F&& f) {
    // An empty result from f replaces just this node with #REF!, so the operators and calls around
    // it are kept.
    auto leaf = [&](const Expr& x) -> Expr {
        auto* r = x.as<Expr::Ref>();
        if (!r) return x;
        auto moved = f(r->ref);
        if (!moved) return ref_error();
        return Expr::Ref{std::move(*moved)};
    };
    return rebuild(e, leaf);
}

bool is_cell_or_area(const Reference& r) {
    return r.kind == RefKind::Cell || r.kind == RefKind::Area;
}

// index + offset inside [0, last], or none.
std::optional<uint32_t> offset_index(uint32_t index, int64_t offset, uint32_t last) {
    // The clamp keeps the 64-bit sum from overflowing. Twice the row count exceeds any valid
    // index, so a clamped offset still lands outside the sheet and gives none.
    int64_t v = int64_t(index) + std::clamp<int64_t>(offset, -int64_t(MAX_ROWS) * 2, int64_t(MAX_ROWS) * 2);
    if (v < 0 || v > int64_t(last)) return std::nullopt;
    return uint32_t(v);
}

// Absolute coordinates stay put and count as success. On failure the coordinate is left unchanged
// and the caller drops the whole reference.
bool shift_coord(Coord& c, int64_t offset, uint32_t last) {
    if (c.absolute || offset == 0) return true;
    auto v = offset_index(c.index, offset, last);
    if (!v) return false;
    c.index = *v;
    return true;
}

}  // namespace

// One coordinate off the sheet voids the whole reference: row index 1 shifted by -2 would be -1,
// so the result is none. Whole columns ignore the row offset and whole rows the column offset.
std::optional<Reference> shifted(const Reference& in, int64_t rows, int64_t cols) {
    Reference r = in;
    bool ok = true;
    if (r.kind != RefKind::Cols) ok &= shift_coord(r.row1, rows, LAST_ROW) && shift_coord(r.row2, rows, LAST_ROW);
    if (r.kind != RefKind::Rows) ok &= shift_coord(r.col1, cols, LAST_COL) && shift_coord(r.col2, cols, LAST_COL);
    if (!ok) return std::nullopt;
    return r;
}

Expr shift(const Expr& e, int64_t rows, int64_t cols) {
    return map_refs(e, [&](const Reference& in) { return shifted(in, rows, cols); });
}

namespace {

// The coordinates a reference of each kind reads: whole columns have no
// rows to offset, whole rows no columns.
template <class F>
void each_line(Reference& r, F&& f) {
    if (r.kind != RefKind::Cols) f(r.row1, false), f(r.row2, false);
    if (r.kind != RefKind::Rows) f(r.col1, true), f(r.col2, true);
}

}  // namespace

// Relative coordinates become their distance from the cell at row, col, stored modulo 2^32: index
// 3 seen from row 5 is stored as 4294967294, standing for -2. Such a tree must go through
// from_offsets before its indexes can be read as positions.
Expr to_offsets(const Expr& e, uint32_t row, uint32_t col) {
    return map_refs(e, [&](const Reference& in) -> std::optional<Reference> {
        Reference r = in;
        each_line(r, [&](Coord& c, bool is_col) {
            if (!c.absolute) c.index = uint32_t(c.index - (is_col ? col : row));
        });
        return r;
    });
}

// Reverses to_offsets for one reference, at a cell that may differ from the first one.
std::optional<Reference> at_cell(const Reference& in, uint32_t row, uint32_t col) {
    Reference r = in;
    bool ok = true;
    each_line(r, [&](Coord& c, bool is_col) {
        if (c.absolute) return;
        c.index = uint32_t(c.index + (is_col ? col : row));
        // One comparison covers both ends of the sheet, because a position below zero wraps to a
        // huge number. A stored 4294967294 gives 3 at row 5, but 4294967295 at row 1, which fails.
        ok &= c.index <= (is_col ? LAST_COL : LAST_ROW);
    });
    if (!ok) return std::nullopt;
    return r;
}

Expr from_offsets(const Expr& e, uint32_t row, uint32_t col) {
    return map_refs(e, [&](const Reference& in) { return at_cell(in, row, col); });
}

// Expects lo <= hi, both 0-based, and gives the span after count lines are inserted before at, or
// after -count lines are deleted from at on. None means that every line of the span was deleted.
std::optional<std::pair<uint32_t, uint32_t>> move_span(uint32_t lo, uint32_t hi, uint32_t at, int64_t count,
                                                       uint32_t limit) {
    if (count >= 0) {
        // Each end moves on its own, so an insertion inside a span widens it: 2..5 with at 3 and
        // count 2 becomes 2..7. An end that would pass the sheet stops at limit - 1.
        auto move = [&](uint32_t x) -> uint32_t {
            if (x < at) return x;
            uint64_t moved = uint64_t(x) + uint64_t(std::min<int64_t>(count, limit));
            return uint32_t(std::min<uint64_t>(moved, limit - 1));
        };
        return std::pair{move(lo), move(hi)};
    }
    // Deleted lines at .. end; at + n saturates at the largest 32-bit value.
    uint64_t n = count == INT64_MIN ? uint64_t(INT64_MAX) + 1 : uint64_t(-count);
    uint64_t stop = std::min<uint64_t>(uint64_t(at) + n, 4'294'967'295u);
    // The last deleted line, inclusive: at 3 and n 2 give 4. A negative count makes n at least 1,
    // so this cannot wrap.
    uint64_t end = stop - 1;
    if (at <= lo && hi <= end) return std::nullopt;
    // An end inside the deleted lines closes up to the nearest surviving line. With 3..4 deleted,
    // 4..8 becomes 3..6 and 2..4 becomes 2..2. at - 1 cannot wrap, since with at 0 a span ending
    // in the deleted lines has already returned none.
    auto new_lo = lo < at ? lo : (lo <= end ? at : uint32_t(lo - n));
    auto new_hi = hi < at ? hi : (hi <= end ? at - 1 : uint32_t(hi - n));
    return std::pair{uint32_t(new_lo), uint32_t(new_hi)};
}

// Inserts or deletes lines along one axis, optionally only within an inclusive band of the other
// axis. References to sheets that on_sheet rejects are copied as they are, and a reference whose
// lines are all deleted becomes #REF!.
Expr restructure_band(const Expr& e, const SheetTest& on_sheet, bool columns, uint32_t at, int64_t count,
                      std::optional<std::pair<uint32_t, uint32_t>> band) {
    return map_refs(e, [&](const Reference& in) -> std::optional<Reference> {
        if (!on_sheet(in.sheet)) return in;
        // The coordinates along the changed axis and across it.
        const Coord& a1 = columns ? in.col1 : in.row1;
        const Coord& a2 = columns ? in.col2 : in.row2;
        const Coord& x1 = columns ? in.row1 : in.col1;
        const Coord& x2 = columns ? in.row2 : in.col2;
        if (band) {
            if (!is_cell_or_area(in)) return in;
            // Copied out first: Coord is packed, so its fields cannot bind to references.
            uint32_t i1 = x1.index, i2 = x2.index;
            uint32_t lo = std::min(i1, i2), hi = std::max(i1, i2);
            // A reference moves only if the band covers its full width: with band 2..4, one
            // spanning 1..3 stays as it is.
            if (lo < band->first || hi > band->second) return in;
        }
        RefKind across_whole = columns ? RefKind::Rows : RefKind::Cols;
        // Whole rows have no column position to change, and whole columns no row position.
        if (in.kind == across_whole) return in;
        uint32_t j1 = a1.index, j2 = a2.index;
        auto span = move_span(std::min(j1, j2), std::max(j1, j2), at, count, columns ? MAX_COLS : MAX_ROWS);
        if (!span) return std::nullopt;
        Reference r = in;
        Coord& b1 = columns ? r.col1 : r.row1;
        Coord& b2 = columns ? r.col2 : r.row2;
        // Only the indexes are written. Absolute coordinates move too, because the lines
        // themselves have moved, and they keep their flags.
        b1.index = span->first;
        b2.index = span->second;
        return r;
    });
}

Expr restructure(const Expr& e, const SheetTest& on_sheet, bool columns, uint32_t at, int64_t count) {
    return restructure_band(e, on_sheet, columns, at, count, std::nullopt);
}

namespace {

// Calls `f` on every node of the tree, without recursion; `f` returns false to stop.
template <class E, class F>
bool each_node(E& root, F&& f) {
    // Reused between calls: a band edit walks every formula of the workbook.
    thread_local std::vector<E*> work;
    // A walk that stopped early leaves pointers behind, possibly into a tree that is gone by now.
    // The stack is shared per thread and callback type, so f must not start another walk with the
    // same callback.
    work.clear();
    work.push_back(&root);
    while (!work.empty()) {
        E* e = work.back();
        work.pop_back();
        // The callback sees a node before its children are queued. Node types not listed below
        // queue nothing.
        if (!f(*e)) return false;
        auto push_box = [&](auto& b) {
            if (b) work.push_back(b.get());
        };
        if (auto* c = e->template as<Expr::Call>()) {
            for (auto& a : c->args) work.push_back(&a);
        } else if (auto* ap = e->template as<Expr::Apply>()) {
            push_box(ap->callee);
            for (auto& a : ap->args) work.push_back(&a);
        } else if (auto* u = e->template as<Expr::Unary>()) {
            push_box(u->operand);
        } else if (auto* b = e->template as<Expr::Binary>()) {
            push_box(b->left);
            push_box(b->right);
        } else if (auto* im = e->template as<Expr::Implicit>()) {
            push_box(im->operand);
        } else if (auto* sp = e->template as<Expr::Spill>()) {
            push_box(sp->operand);
        } else if (auto* un = e->template as<Expr::Union>()) {
            for (auto& a : un->items) work.push_back(&a);
        } else if (auto* p = e->template as<Expr::Paren>()) {
            push_box(p->operand);
        }
    }
    return true;
}

}  // namespace

// All or nothing: on false the tree is unchanged, and on true every reference on the sheet has
// either moved whole or needed no change.
bool translate(Expr& e, const SheetTest& on_sheet, bool columns, uint32_t at, int64_t count) {
    const uint64_t limit = columns ? MAX_COLS : MAX_ROWS;
    // Adding 1 before negating keeps the smallest 64-bit value from overflowing: -3 gives 2 + 1 =
    // 3.
    const uint64_t n = count < 0 ? uint64_t(-(count + 1)) + 1 : uint64_t(count);
    // The references that move, collected first: the tree changes only once
    // every one of them is known to move whole.
    thread_local std::vector<Reference*> moving;
    moving.clear();
    bool whole = each_node(e, [&](Expr& x) {
        // The cells behind a name or table reference are not in the tree, so nothing here can tell
        // whether they move.
        if (x.is<Expr::Name>() || x.is<Expr::TableRef>()) return false;
        if (auto* c = x.as<Expr::Call>()) return !reads_position(c->func);
        auto* r = x.as<Expr::Ref>();
        if (!r) return true;
        Reference& ref = r->ref;
        if (!ref.sheet.is_own() && !std::holds_alternative<SheetRef::Named>(ref.sheet.v)) return false;
        if (!on_sheet(ref.sheet)) return true;
        // Such a reference spans the entire changed axis, so it can neither move whole nor lie
        // clear of the edit.
        if (ref.kind == (columns ? RefKind::Rows : RefKind::Cols)) return false;
        uint32_t j1 = columns ? ref.col1.index : ref.row1.index, j2 = columns ? ref.col2.index : ref.row2.index;
        uint64_t lo = std::min(j1, j2), hi = std::max(j1, j2);
        if (hi < at) return true;
        // An insertion must lie at or before the whole span and keep it on the sheet; a deletion
        // must end before it. With at 3 and count 2, 3..5 moves to 5..7 but 2..5 is refused. With
        // count -2, 5..6 moves to 3..4 but 4..6 is refused.
        bool moves = count > 0 ? lo >= at && hi + n < limit : lo >= uint64_t(at) + n;
        if (moves) moving.push_back(&ref);
        return moves;
    });
    if (!whole) return false;
    // The test above has already proved that both ends stay on the sheet, so the sums need no
    // check.
    for (Reference* ref : moving) {
        Coord& c1 = columns ? ref->col1 : ref->row1;
        Coord& c2 = columns ? ref->col2 : ref->row2;
        c1.index = uint32_t(int64_t(c1.index) + count);
        c2.index = uint32_t(int64_t(c2.index) + count);
    }
    return true;
}

// Sums up which lines the formula reads along the changed axis, with separate ranges for absolute
// and relative references. With offsets set, the tree is expected in the form to_offsets produces.
BandReach band_reach(const Expr& e, const SheetTest& on_sheet, bool columns, bool offsets) {
    BandReach out;
    const RefKind across_whole = columns ? RefKind::Rows : RefKind::Cols;
    bool plain = each_node(e, [&](const Expr& x) {
        if (x.is<Expr::Name>() || x.is<Expr::TableRef>() || x.is<Expr::Apply>()) return false;
        if (auto* c = x.as<Expr::Call>()) return !reads_position(c->func) && !evaluates_trees(c->func);
        auto* r = x.as<Expr::Ref>();
        if (!r) return true;
        const Reference& ref = r->ref;
        if (!ref.sheet.is_own() && !std::holds_alternative<SheetRef::Named>(ref.sheet.v)) return false;
        if (ref.kind == across_whole) return false;
        const Coord c1 = columns ? ref.col1 : ref.row1;
        const Coord c2 = columns ? ref.col2 : ref.row2;
        if (!on_sheet(ref.sheet)) {
            // References to other sheets add no range; the flag only records that one of them has
            // a relative coordinate on this axis.
            out.elsewhere |= !c1.absolute || !c2.absolute;
            return true;
        }
        // One corner fixed and one moving: rare, left to the full walk.
        if (c1.absolute != c2.absolute) return false;
        auto line = [&](const Coord& c) {
            // Reads a wrapped offset back as signed, so 4294967294 counts as -2 and min and max
            // order it properly. Absolute indexes are plain positions in both forms.
            return offsets && !c.absolute ? int64_t(int32_t(c.index)) : int64_t(c.index);
        };
        int64_t lo = std::min(line(c1), line(c2)), hi = std::max(line(c1), line(c2));
        if (c1.absolute) {
            // The first reference sets the bound and later ones widen it, so the bounds mean
            // something only when their flag is set.
            out.absolute_hi = out.absolute ? std::max(out.absolute_hi, hi) : hi;
            out.absolute = true;
        } else {
            out.relative_lo = out.relative ? std::min(out.relative_lo, lo) : lo;
            out.relative_hi = out.relative ? std::max(out.relative_hi, hi) : hi;
            out.relative = true;
        }
        return true;
    });
    // After an early stop the other fields may cover just part of the tree, so they must not be
    // relied on when opaque is set.
    out.opaque = !plain;
    return out;
}

// Follows a block of cells to its new place. Only a reference lying wholly inside the source
// rectangle moves, and its absolute coordinates move as well; one that merely overlaps the block
// stays.
Expr relocate(const Expr& e, const Relocation& m) {
    return map_refs(e, [&](const Reference& in) -> std::optional<Reference> {
        if (!is_cell_or_area(in) || !m.on_source(in.sheet)) return in;
        auto inside = [](uint32_t a, uint32_t b, uint32_t lo, uint32_t hi) {
            return std::min(a, b) >= lo && std::max(a, b) <= hi;
        };
        if (!inside(in.row1.index, in.row2.index, m.top, m.bottom) ||
            !inside(in.col1.index, in.col2.index, m.left, m.right))
            return in;
        // Negative deltas work through unsigned wrap-around: -2 is added as 4294967294, which
        // takes index 5 to 3.
        Reference r = in;
        // The workbook model keeps destinations inside the sheet; added as 32-bit.
        r.row1.index += uint32_t(m.row_delta), r.row2.index += uint32_t(m.row_delta);
        r.col1.index += uint32_t(m.col_delta), r.col2.index += uint32_t(m.col_delta);
        if (m.target) r.sheet = *m.target;
        return r;
    });
}

// Asks f about the sheet of each reference and each name. Invalid turns either kind into #REF!,
// Keep copies the node, and otherwise only the sheet is replaced.
Expr map_sheets(const Expr& e, const std::function<SheetMap(const SheetRef&)>& f) {
    auto leaf = [&](const Expr& x) -> Expr {
        if (auto* r = x.as<Expr::Ref>()) {
            SheetMap m = f(r->ref.sheet);
            if (m.kind == SheetMap::Kind::Invalid) return ref_error();
            if (m.kind == SheetMap::Kind::Keep) return x;
            Reference moved = r->ref;
            moved.sheet = std::move(m.replacement);
            return Expr::Ref{std::move(moved)};
        }
        // No null test is needed, as rebuild hands its leaf nothing but references and names.
        auto* n = x.as<Expr::Name>();
        SheetMap m = f(n->sheet);
        if (m.kind == SheetMap::Kind::Invalid) return ref_error();
        if (m.kind == SheetMap::Kind::Keep) return x;
        return Expr::Name{std::move(m.replacement), n->name};
    };
    return rebuild(e, leaf);
}

// Gives an explicit sheet to references and names that mean the formula's own sheet; those that
// already state one are kept. The shared text is made once and serves every replacement.
Expr pin_sheet(const Expr& e, std::string_view name) {
    SharedText sheet(name);
    return map_sheets(e, [&](const SheetRef& s) {
        return s.is_own() ? SheetMap::replace(SheetRef{SheetRef::Named{sheet}}) : SheetMap::keep();
    });
}

}  // namespace tavrinel_calc::ast

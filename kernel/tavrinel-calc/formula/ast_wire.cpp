// The snapshot encoding of syntax trees.

#include <bit>
#include <limits>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/formula/adjust.h"
#include "tavrinel-calc/formula/ast.h"
#include "tavrinel-calc/formula/function_ids.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc::ast {

using tavrinel_wire::Bytes;
using tavrinel_wire::Reader;
using tavrinel_wire::Result;
using tavrinel_wire::WireError;

namespace {

// The 17 alternatives of Expr::Node take tags 0 to 16 and the two silent forms below take 17 and
// 18, which makes 19. A new node kind needs a tag beyond these and a larger count here, or the
// reader refuses it.
constexpr uint64_t EXPR_KINDS = 19;
// A silent implicit intersection: its own tag, so older data reads as before.
constexpr uint64_t NODE_TAG_SILENT = 17;
// A silent first-cell narrowing, likewise.
constexpr uint64_t NODE_TAG_FIRST_CELL = 18;
// Has to equal the index of Binary in Expr::Node: chains are written with this constant, a lone
// binary node with its variant index, and the reader knows only one tag for both.
constexpr uint64_t NODE_TAG_BINARY = 11;
constexpr uint64_t SHEET_KINDS = 4;
constexpr uint64_t REF_KINDS = 4;
constexpr uint64_t UNOP_CODES = 3;
constexpr uint64_t BINOP_CODES = 14;
// Error codes start at 1 in memory and at 0 on the wire, so the 14 kinds are sent as 0 to 13.
constexpr uint64_t ERROR_CODES = 14;
constexpr uint64_t VALUE_KINDS = 6;

// Writes the byte length and then the raw bytes, so an empty text is just a zero length.
void put_text(Bytes& out, const SharedText& t) {
    tavrinel_wire::put_uint(out, t.size());
    auto v = t.view();
    out.insert(out.end(), v.begin(), v.end());
}

// The string is read straight into a shared buffer which the text then takes over, so its
// characters are not copied again.
Result<SharedText> take_text(Reader& r) {
    TAVRINEL_LET(s, tavrinel_wire::take<std::shared_ptr<const std::string>>(r));
    return SharedText(std::move(s));
}

// Shifts the code down by one to give a dense tag: #NULL! (1) goes out as 0 and #CALC! (14) as 13.
// take_error adds the one back.
void put_error(Bytes& out, value::ErrorKind e) {
    out.push_back(uint8_t(uint8_t(e) - 1));
}

Result<value::ErrorKind> take_error(Reader& r) {
    TAVRINEL_LET(t, r.tag(ERROR_CODES));
    return static_cast<value::ErrorKind>(t + 1);
}

// Runs `read` one depth level down.
template <class F>
auto nested(Reader& r, F&& read) -> decltype(read()) {
    // The level is entered before anything is read, so input nested too deeply fails here and not
    // by exhausting the stack. It is left only on success: after a failure the error goes up
    // through every caller and the depth is not restored.
    TAVRINEL_TRY(r.enter());
    auto v = read();
    if (v) r.leave();
    return v;
}

// The count is read at the parent's depth, then all items share one level: a call with 200
// arguments is one level deeper than the call, not 200.
Result<std::vector<Expr>> take_list(Reader& r) {
    TAVRINEL_LET(count, r.len_prefix());
    return nested(r, [&]() -> Result<std::vector<Expr>> {
        std::vector<Expr> items;
        // The count comes from the input, so the capacity is asked of the reader and not taken
        // from the count as it stands.
        items.reserve(r.reservation(count));
        for (uint64_t i = 0; i < count; ++i) {
            // One object per level: the reader recurses through here.
            auto e = Expr::take(r);
            if (!e) return std::unexpected(std::move(e).error());
            items.push_back(std::move(*e));
        }
        return items;
    });
}

// Reads one operand a level down. Everything that goes through here counts towards the depth; the
// left spine in Expr::take avoids it on purpose.
Result<Box> take_box(Reader& r) {
    return nested(r, [&]() -> Result<Box> {
        auto e = Expr::take(r);  // one object per level: the reader recurses through here
        if (!e) return std::unexpected(std::move(e).error());
        return Box(std::move(*e));
    });
}

// Declared ahead because values and arrays contain each other: an array writes its values, and a
// value may be an array again.
void put_array(Bytes& out, const value::Array& a);
Result<std::shared_ptr<const value::Array>> take_array(Reader& r);

void put_value(Bytes& out, const value::Value& v) {
    using K = value::Value::Kind;
    // The kind's number is the tag, so the order of Value::Kind is part of the format and has to
    // agree with the cases of take_value: 0 empty, 1 number, 2 text, 3 boolean, 4 error, 5 array.
    out.push_back(uint8_t(v.kind()));
    switch (v.kind()) {
        case K::Number:
            tavrinel_wire::put(out, v.number());
            break;
        case K::Text:
            // Wraps the value's existing buffer, so no characters are copied just to write them.
            put_text(out, SharedText(v.text().handle()));
            break;
        case K::Bool:
            out.push_back(v.boolean() ? 1 : 0);
            break;
        case K::Error:
            put_error(out, v.error());
            break;
        case K::Array:
            put_array(out, v.array());
            break;
        case K::Empty:
            break;
    }
}

Result<value::Value> take_value(Reader& r) {
    TAVRINEL_LET(kind, r.tag(VALUE_KINDS));
    switch (kind) {
        case 0:
            return value::Value();
        case 1: {
            TAVRINEL_LET(d, tavrinel_wire::take<double>(r));
            return value::Value(d);
        }
        case 2: {
            TAVRINEL_LET(s, tavrinel_wire::take<std::shared_ptr<const std::string>>(r));
            return value::Value(value::Text(std::move(s)));
        }
        case 3: {
            TAVRINEL_LET(b, tavrinel_wire::take<bool>(r));
            return value::Value::boolean(b);
        }
        case 4: {
            TAVRINEL_LET(e, take_error(r));
            return value::Value(e);
        }
        // The tag was checked against VALUE_KINDS, so only 5, an array, is left for this branch.
        default: {
            TAVRINEL_LET(a, take_array(r));
            return value::Value(std::move(a));
        }
    }
}

// The count follows the two sides although it is their product: the reader takes it as the list's
// length and checks the shape against it. A 2 by 3 array starts with 2, 3, 6.
void put_array(Bytes& out, const value::Array& a) {
    tavrinel_wire::put_uint(out, a.rows);
    tavrinel_wire::put_uint(out, a.cols);
    tavrinel_wire::put_uint(out, a.values.size());
    for (auto& v : a.values) put_value(out, v);
}

// The shared array and its value list each take one level.
Result<std::shared_ptr<const value::Array>> take_array(Reader& r) {
    return nested(r, [&]() -> Result<std::shared_ptr<const value::Array>> {
        TAVRINEL_LET(rows, r.uint());
        TAVRINEL_LET(cols, r.uint());
        TAVRINEL_LET(count, r.len_prefix());
        return nested(r, [&]() -> Result<std::shared_ptr<const value::Array>> {
            std::vector<value::Value> values;
            values.reserve(r.reservation(count));
            for (uint64_t i = 0; i < count; ++i) {
                TAVRINEL_LET(v, take_value(r));
                values.push_back(std::move(v));
            }
            // Both sides non-zero: with the product equal to the count, read
            // from the input, the shape cannot claim more cells than there are
            // bytes (an empty array of 2^60 rows would cost its printer that much).
            bool shape =
                rows != 0 && cols != 0 && cols <= std::numeric_limits<uint64_t>::max() / rows && rows * cols == count;
            // The order of the tests matters: rows is known to be non-zero before it divides, and
            // the division rules out overflow before the product is formed. With 2^32 rows and
            // 2^32 columns the product would wrap to 0 and match a count of 0. Sides 2 and 3 with
            // a count of 6 pass.
            if (!shape) return std::unexpected(WireError::invalid("array shape"));
            return std::make_shared<const value::Array>(std::move(values), size_t(rows), size_t(cols));
        });
    });
}

}  // namespace

void Coord::put(Bytes& out) const {
    tavrinel_wire::put_uint(out, index);
    out.push_back(absolute ? 1 : 0);
}

Result<Coord> Coord::take(Reader& r) {
    // Read into locals because Coord is packed: its index may be misaligned, and such a field
    // cannot be bound to the plain reference that take_all fills.
    uint32_t index = 0;
    bool absolute = false;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, index, absolute));
    return Coord{index, absolute};
}

// The variant index goes first, then the texts in declaration order. Own has no text, so a
// reference without a qualifier spends a single byte here.
void SheetRef::put(Bytes& out) const {
    out.push_back(uint8_t(v.index()));
    std::visit(
        [&](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, Named>) {
                put_text(out, s.name);
            } else if constexpr (std::is_same_v<T, Span>) {
                put_text(out, s.first), put_text(out, s.last);
            } else if constexpr (std::is_same_v<T, External>) {
                put_text(out, s.book), put_text(out, s.sheet);
            }
        },
        v);
}

// Tag 1 carries one text, tags 2 and 3 carry two, so the first read is shared and the tag decides
// how to use the texts. A book-level qualifier still sends its empty sheet, as a zero length.
Result<SheetRef> SheetRef::take(Reader& r) {
    TAVRINEL_LET(tag, r.tag(SHEET_KINDS));
    if (tag == 0) return SheetRef{};
    TAVRINEL_LET(a, take_text(r));
    if (tag == 1) return SheetRef{Named{std::move(a)}};
    TAVRINEL_LET(b, take_text(r));
    if (tag == 2) return SheetRef{Span{std::move(a), std::move(b)}};
    return SheetRef{External{std::move(a), std::move(b)}};
}

// Both corners are written for every kind, rows before columns, so the reader needs no case by
// kind to find the end of the reference.
void Reference::put(Bytes& out) const {
    sheet.put(out);
    out.push_back(uint8_t(kind));
    row1.put(out), col1.put(out), row2.put(out), col2.put(out);
}

Result<Reference> Reference::take(Reader& r) {
    Reference ref;
    TAVRINEL_TRY_SET(ref.sheet, SheetRef::take(r));
    TAVRINEL_LET(kind, r.tag(REF_KINDS));
    ref.kind = RefKind(kind);
    // Indexes are 0-based: row 1048575 and column 16383 are the last ones accepted. The limits are
    // tested before the corner of a cell is repeated, so a cell whose second corner lies off the
    // sheet is refused, not repaired.
    TAVRINEL_TRY(tavrinel_wire::take_all(r, ref.row1, ref.col1, ref.row2, ref.col2));
    // A text or a typed formula cannot name a line beyond the sheet; one sent
    // so would make whatever is sized from the coordinates out of proportion
    // to the snapshot.
    if (ref.row1.index >= MAX_ROWS || ref.row2.index >= MAX_ROWS || ref.col1.index >= MAX_COLS ||
        ref.col2.index >= MAX_COLS)
        return std::unexpected(WireError::invalid("reference"));
    // A single cell repeats its corner. One sent with another second corner
    // prints as its first, yet would be read and moved by edits as an area:
    // it is read as the cell it prints as.
    if (ref.kind == RefKind::Cell) {
        // Row 2, column 1 sent as a cell with a second corner at row 4, column 3 becomes row 2,
        // column 1 in both corners, the form cell_ref builds.
        ref.row2 = ref.row1;
        ref.col2 = ref.col1;
    }
    return ref;
}

void Func::put(Bytes& out) const {
    put_text(out, name);
    tavrinel_wire::put(out, id);
}

// A call without an id is accepted, as its name need not be a built-in. An id that is present lies
// below COUNT afterwards, so function_ids::name and shared_name both have an entry for it.
Result<Func> Func::take(Reader& r) {
    Func f;
    TAVRINEL_TRY_SET(f.name, take_text(r));
    TAVRINEL_TRY_SET(f.id, tavrinel_wire::take<std::optional<uint16_t>>(r));
    if (f.id && *f.id >= function_ids::COUNT) return std::unexpected(WireError::invalid("function"));
    return f;
}

namespace {

// The left spine of a chain of binary nodes: a few on the stack, since one
// allocation for each formula read or written costs more than the rest.
template <class T>
class Spine {
  public:
    // The ninth push copies the first eight steps into the vector and from then on the vector
    // holds the whole spine. Indexing switches at the same size, so position i means the same step
    // before and after the move.
    void push_back(T v) {
        if (n_ < FEW) {
            few_[n_] = v;
        } else {
            if (n_ == FEW) many_.assign(few_, few_ + FEW);
            many_.push_back(v);
        }
        ++n_;
    }
    T& operator[](size_t i) { return n_ <= FEW ? few_[i] : many_[i]; }
    // Needs at least one step: on an empty spine n_ - 1 would wrap round.
    T& back() { return (*this)[n_ - 1]; }
    size_t size() const { return n_; }

  private:
    static constexpr size_t FEW = 8;
    T few_[FEW]{};
    std::vector<T> many_;
    size_t n_ = 0;
};

// A chain of binary nodes is written as the recursion would write it: the
// heads down the left spine, the bottom operand, then the right operands
// from the bottom up. `put_ref` writes each reference node, tag included.
template <class PutRef>
void put_expr(Bytes& out, const Expr& e, const PutRef& put_ref);

// Writes the count and then the items, the layout take_list reads. The reference writer is passed
// down so that it reaches references at any depth.
template <class PutRef>
void put_items(Bytes& out, const std::vector<Expr>& items, const PutRef& put_ref) {
    tavrinel_wire::put_uint(out, items.size());
    for (auto& e : items) put_expr(out, e, put_ref);
}

template <class PutRef>
void put_expr(Bytes& out, const Expr& e, const PutRef& put_ref) {
    using Binary = Expr::Binary;
    // The loop is entered only when the left operand is binary too; a lone binary node takes case
    // 11 below and gives the same bytes, without setting up a spine.
    if (auto* top = e.as<Binary>(); top && top->left && top->left->is<Binary>()) {
        Spine<const Binary*> spine;
        const Expr* p = &e;
        // Goes down through every binary left operand, whatever its precedence, because the bytes
        // do not depend on it; only the reader counts levels. For A1+A2+A3 this writes two heads,
        // both 11 and 0, and stops at A1.
        while (auto* b = p->as<Binary>()) {
            out.push_back(uint8_t(NODE_TAG_BINARY));
            out.push_back(uint8_t(b->op));
            spine.push_back(b);
            p = b->left.get();
        }
        put_expr(out, *p, put_ref);
        // The last step pushed is the innermost node, so going backwards gives A2 and then A3 in
        // A1+A2+A3, the order in which the reader rebuilds the chain.
        for (size_t i = spine.size(); i-- > 0;) put_expr(out, *spine[i]->right, put_ref);
        return;
    }
    // The reference writer puts the tag itself, since it may decide to write another kind of node
    // in the reference's place.
    if (e.node.index() == 5) {
        put_ref(out, e.as<Expr::Ref>()->ref);
        return;
    }
    // Must come before the general tag below: under tag 12 a silent node would read back as an
    // ordinary one and then print differently. The first_cell flag counts only when silent is set.
    if (auto* im = e.as<Expr::Implicit>(); im && im->silent) {
        out.push_back(uint8_t(im->first_cell ? NODE_TAG_FIRST_CELL : NODE_TAG_SILENT));
        put_expr(out, *im->operand, put_ref);
        return;
    }
    // From here on the variant index is the tag, so the alternatives of Expr::Node cannot be
    // reordered without changing the format.
    out.push_back(uint8_t(e.node.index()));
    switch (e.node.index()) {
        case 0:
            tavrinel_wire::put(out, e.as<Expr::Number>()->value);
            break;
        case 1:
            put_text(out, e.as<Expr::Text>()->text);
            break;
        case 2:
            out.push_back(e.as<Expr::Bool>()->value ? 1 : 0);
            break;
        case 3:
            put_error(out, e.as<Expr::Error>()->kind);
            break;
        case 4: {
            auto& a = e.as<Expr::Array>()->array;
            put_array(out, a ? *a : value::Array());
            break;
        }
        case 6:
            e.as<Expr::Name>()->sheet.put(out), put_text(out, e.as<Expr::Name>()->name);
            break;
        case 7:
            put_text(out, e.as<Expr::TableRef>()->text);
            break;
        case 8:
            e.as<Expr::Call>()->func.put(out), put_items(out, e.as<Expr::Call>()->args, put_ref);
            break;
        case 9:
            put_expr(out, *e.as<Expr::Apply>()->callee, put_ref);
            put_items(out, e.as<Expr::Apply>()->args, put_ref);
            break;
        case 10:
            out.push_back(uint8_t(e.as<Expr::Unary>()->op)), put_expr(out, *e.as<Expr::Unary>()->operand, put_ref);
            break;
        case 11: {
            auto* b = e.as<Binary>();
            out.push_back(uint8_t(b->op));
            put_expr(out, *b->left, put_ref), put_expr(out, *b->right, put_ref);
            break;
        }
        case 12:
            put_expr(out, *e.as<Expr::Implicit>()->operand, put_ref);
            break;
        case 13:
            put_expr(out, *e.as<Expr::Spill>()->operand, put_ref);
            break;
        case 14:
            put_items(out, e.as<Expr::Union>()->items, put_ref);
            break;
        case 15:
            put_expr(out, *e.as<Expr::Paren>()->operand, put_ref);
            break;
        // A missing argument is its tag alone. References never get this far, having been written
        // above.
        default:
            break;
    }
}

}  // namespace

void Expr::put(Bytes& out) const {
    put_expr(out, *this, [](Bytes& o, const Reference& ref) {
        o.push_back(5);
        ref.put(o);
    });
}

// As from_offsets would make the tree, a reference off the sheet as #REF!.
void put_at_cell(Bytes& out, const Expr& offsets, uint32_t row, uint32_t col) {
    // Writes the moved formula straight from the offset tree, without building the moved tree
    // first.
    put_expr(out, offsets, [&](Bytes& o, const Reference& ref) {
        auto moved = at_cell(ref, row, col);
        // The whole reference, sheet qualifier included, gives way to an error node: tag 3 and the
        // code of #REF!. The reader meets an ordinary error constant there.
        if (!moved) {
            o.push_back(3);
            put_error(o, value::ErrorKind::Ref);
            return;
        }
        o.push_back(5);
        moved->put(o);
    });
}

namespace {

// A binary node met while reading down a left spine: its operator, and
// whether its left operand took a level of depth.
struct SpineStep {
    BinOp op{};
    bool entered = false;
};

}  // namespace

// Reads a left spine of binary nodes in a loop: a left operand that
// continues a flat chain stays at its parent's depth, so sums of any length
// read back, while every other operand counts one level as before.
Result<Expr> Expr::take(Reader& r) {
    TAVRINEL_LET(tag, r.tag(EXPR_KINDS));
    // Only binary nodes need the loop; any other kind recurses through its boxes and lists, where
    // the depth is counted.
    if (tag != NODE_TAG_BINARY) return take_tagged(r, tag);
    Spine<SpineStep> spine;
    auto fail = [&](WireError e) -> Result<Expr> { return std::unexpected(e); };
    auto op = r.tag(BINOP_CODES);
    if (!op) return fail(op.error());
    spine.push_back({BinOp(*op), false});
    for (;;) {
        auto next = r.tag(EXPR_KINDS);
        if (!next) return fail(next.error());
        if (*next == NODE_TAG_BINARY) {
            auto child = r.tag(BINOP_CODES);
            if (!child) return fail(child.error());
            // The same rule as continues_chain, applied before any node exists. In 1*2+3 the child
            // * binds tighter than +, so no level is taken; a + directly under the left of a *,
            // with no parentheses node between, binds more loosely and takes one.
            if (precedence(BinOp(*child)) < precedence(spine.back().op)) {
                TAVRINEL_TRY(r.enter());
                // Noted on the parent, since the level covers its whole left operand and can be
                // left only when that operand is complete.
                spine.back().entered = true;
            }
            spine.push_back({BinOp(*child), false});
            continue;
        }
        // The bottom operand counts as one level like any boxed operand. Its tag has already been
        // consumed, so take_box, which reads a tag of its own, cannot be used.
        TAVRINEL_TRY(r.enter());
        auto leaf = take_tagged(r, *next);
        if (!leaf) return leaf;
        r.leave();
        Expr acc = std::move(*leaf);
        // Builds from the bottom up, the result so far becoming the left operand of the next step.
        // For A1+A2+A3 it starts as A1, becomes A1+A2 after the first round and the full sum after
        // the second.
        for (size_t i = spine.size(); i-- > 0;) {
            auto right = take_box(r);
            if (!right) return fail(right.error());
            acc = Expr(Binary{spine[i].op, Box(std::make_unique<Expr>(std::move(acc))), std::move(*right)});
            // Node i is now complete and is the left operand of step i - 1, so a level taken for
            // it ends here, before that step's right operand is read. The top node has no parent
            // in this spine.
            if (i > 0 && spine[i - 1].entered) r.leave();
        }
        return acc;
    }
}

// Reads what follows a tag already taken from the input. Both calls in take rule out tag 11 first,
// so there is no case for binary nodes.
Result<Expr> Expr::take_tagged(Reader& r, uint64_t tag) {
    switch (tag) {
        case 0: {
            TAVRINEL_LET(d, tavrinel_wire::take<double>(r));
            return Expr(Number{d});
        }
        case 1: {
            TAVRINEL_LET(t, take_text(r));
            return Expr(Text{std::move(t)});
        }
        case 2: {
            TAVRINEL_LET(b, tavrinel_wire::take<bool>(r));
            return Expr(Bool{b});
        }
        case 3: {
            TAVRINEL_LET(e, take_error(r));
            return Expr(Error{e});
        }
        case 4: {
            TAVRINEL_LET(a, take_array(r));
            return Expr(Array{std::move(a)});
        }
        case 5: {
            TAVRINEL_LET(ref, Reference::take(r));
            return Expr(Ref{std::move(ref)});
        }
        case 6: {
            Name n;
            TAVRINEL_TRY_SET(n.sheet, SheetRef::take(r));
            TAVRINEL_TRY_SET(n.name, take_text(r));
            return Expr(std::move(n));
        }
        case 7: {
            TAVRINEL_LET(t, take_text(r));
            return Expr(TableRef{std::move(t)});
        }
        case 8: {
            Call c;
            TAVRINEL_TRY_SET(c.func, Func::take(r));
            TAVRINEL_TRY_SET(c.args, take_list(r));
            return Expr(std::move(c));
        }
        case 9: {
            // The callee and the argument list are siblings: each takes one level and gives it
            // back before the next is read.
            Apply a;
            TAVRINEL_TRY_SET(a.callee, take_box(r));
            TAVRINEL_TRY_SET(a.args, take_list(r));
            return Expr(std::move(a));
        }
        case 10: {
            TAVRINEL_LET(op, r.tag(UNOP_CODES));
            Unary u{UnOp(op), {}};
            TAVRINEL_TRY_SET(u.operand, take_box(r));
            return Expr(std::move(u));
        }
        case 12: {
            Implicit i;
            TAVRINEL_TRY_SET(i.operand, take_box(r));
            return Expr(std::move(i));
        }
        case 13: {
            Spill s;
            TAVRINEL_TRY_SET(s.operand, take_box(r));
            return Expr(std::move(s));
        }
        case 14: {
            Union u;
            TAVRINEL_TRY_SET(u.items, take_list(r));
            return Expr(std::move(u));
        }
        case 15: {
            Paren p;
            TAVRINEL_TRY_SET(p.operand, take_box(r));
            return Expr(std::move(p));
        }
        // Either tag implies silent; they differ only in first_cell, so both flags come back from
        // the tag without further bytes.
        case NODE_TAG_SILENT:
        case NODE_TAG_FIRST_CELL: {
            Implicit i;
            i.silent = true;
            i.first_cell = tag == NODE_TAG_FIRST_CELL;
            TAVRINEL_TRY_SET(i.operand, take_box(r));
            return Expr(std::move(i));
        }
        // Tag 16 has no content. A tag added to EXPR_KINDS without a case of its own would also
        // end up here and be read as a missing argument.
        default:
            return Expr(Missing{});
    }
}

}  // namespace tavrinel_calc::ast

namespace tavrinel_calc::ast {

// Gives code outside this file the encoding that array constants use for their elements; put_value
// itself is local to the file.
void put_value_wire(Bytes& out, const value::Value& v) {
    put_value(out, v);
}
// The counterpart of put_value_wire. A plain value takes no level of the reader's depth, an array
// two for each array nested in it.
Result<value::Value> take_value_wire(Reader& r) {
    return take_value(r);
}

}  // namespace tavrinel_calc::ast

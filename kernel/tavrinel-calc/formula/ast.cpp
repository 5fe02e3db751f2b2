/*
 * Holds the working parts of formula trees: building nodes, deep copying, comparing, freeing, and
 * measuring how deep a tree nests in a snapshot. Each child sits in a Box or a vector inside the
 * node's variant, so a tree owns its children and copying it copies them too. A long run such as
 * 1+2+3+... leans to the left, one level per operator, so copying and comparing walk the left
 * spine in a loop and recurse only into other children. Freeing recurses to a fixed depth and then
 * switches to a work list, and the depth measure uses a work list throughout.
 */
#include "tavrinel-calc/formula/ast.h"

#include "tavrinel-calc/value.h"

#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>
#include <variant>

namespace tavrinel_calc::ast {

// The Box members are defined here, where Expr is complete, because unique_ptr needs the full type
// to create and delete it.
Box::Box(Expr e) : p_(std::make_unique<Expr>(std::move(e))) {}
// Copying is deep, and an empty box stays empty.
Box::Box(const Box& other) : p_(other.p_ ? std::make_unique<Expr>(*other.p_) : nullptr) {}
Box& Box::operator=(const Box& other) {
    // The copy is finished before the old child is released, so `other` may lie inside the tree
    // this box is about to drop.
    if (this != &other) *this = Box(other);
    return *this;
}
Box::~Box() = default;

namespace {

// Merges several lambdas into one visitor. An arm naming a node type wins over a generic `auto`
// arm, which therefore catches just the types left over.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};

// Compares bit patterns, so 0 and -0 differ while a NaN equals a NaN with the same bits. Number
// nodes use this directly; array elements are compared more loosely in same_value.
bool same_number(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

bool same_array(const value::Array& a, const value::Array& b);

// Array numbers compare by value, as the printer writes -0 as 0, but a NaN
// equals the same NaN so that a tree always equals itself.
bool same_value(const value::Value& a, const value::Value& b) {
    using K = value::Value::Kind;
    if (a.kind() != b.kind()) return false;
    // Two tests are needed: == accepts 0 against -0, and the bit test accepts a NaN against
    // itself, which == would refuse.
    if (a.kind() == K::Number) return a.number() == b.number() || same_number(a.number(), b.number());
    if (a.kind() == K::Array) return same_array(a.array(), b.array());
    return a == b;
}

bool same_array(const value::Array& a, const value::Array& b) {
    // The value counts are compared as well as the shape, since the loop below indexes both lists
    // by the length of the first.
    if (a.rows != b.rows || a.cols != b.cols || a.values.size() != b.values.size()) return false;
    for (size_t i = 0; i < a.values.size(); ++i)
        if (!same_value(a.values[i], b.values[i])) return false;
    return true;
}

bool array_equal(const std::shared_ptr<const value::Array>& a, const std::shared_ptr<const value::Array>& b) {
    // Trees sharing one array are settled without reading its elements; this also covers two null
    // pointers.
    if (a == b) return true;
    if (!a || !b) return false;
    return same_array(*a, *b);
}

bool same_box(const Box& a, const Box& b) {
    // Two empty boxes are equal, and an empty one never equals a filled one.
    if (!a || !b) return !a && !b;
    return *a == *b;
}

}  // namespace

// The nodes that may have children sit together in the variant, so one
// range check spares every leaf the visit.
static_assert(std::is_same_v<std::variant_alternative_t<8, Expr::Node>, Expr::Call> &&
              std::is_same_v<std::variant_alternative_t<15, Expr::Node>, Expr::Paren>);
// Both ends are pinned by the assertion above. A node type with children placed outside this range
// would be reported as childless, and the destructor would then leave it to plain recursion at any
// depth.
constexpr size_t FIRST_BRANCH_TAG = 8;
constexpr size_t LAST_BRANCH_TAG = 15;

// The table is indexed by the enumerator's value, so its 14 entries must stay in the order of
// BinOp, and a new operator needs an entry here.
int precedence(BinOp op) {
    static constexpr int levels[] = {3, 3, 4, 4, 5, 2, 1, 1, 1, 1, 1, 1, 10, 9};
    return levels[size_t(op)];
}

// True when the left operand is itself a binary node of the same or a higher level. With levels 4
// on the left and 3 on top the chain goes on; with 3 on the left and 4 on top it ends.
bool continues_chain(const Expr::Binary& b) {
    auto* left = b.left ? b.left->as<Expr::Binary>() : nullptr;
    return left && precedence(left->op) >= precedence(b.op);
}

Expr::Expr(const Expr& other) : node(Missing{}) {
    auto* top = other.as<Binary>();
    // Without a binary left operand there is no spine to unroll, so the variant's own copy will
    // do, recursing through the boxes.
    if (!top || !top->left || !top->left->is<Binary>()) {
        node = other.node;
        return;
    }
    // The left spine of binary nodes is rebuilt bottom up; only the right
    // operands, which are real nesting, are copied by recursion.
    std::vector<const Binary*> spine;
    // For (1+2)+3 the spine becomes [(1+2)+3, 1+2] and `p` ends on the leaf 1. The second loop
    // then starts from 1, builds 1+2, and finally puts the node with right operand 3 into this
    // object.
    const Expr* p = &other;
    while (auto* b = p->as<Binary>()) {
        spine.push_back(b);
        if (!b->left) break;
        p = b->left.get();
    }
    Box acc;
    // If the lowest binary node has no left operand, `p` still points at that node; `acc` then
    // stays empty and the copy keeps the gap.
    if (p != &other && !p->is<Binary>()) acc = Box(Expr(*p));
    for (size_t i = spine.size(); i-- > 0;) {
        const Binary* b = spine[i];
        Binary copy{b->op, std::move(acc), b->right ? Box(*b->right) : Box()};
        if (i == 0) {
            node = std::move(copy);
            break;
        }
        acc = Box(std::make_unique<Expr>(std::move(copy)));
    }
}

Expr& Expr::operator=(const Expr& other) {
    // Copies first and replaces afterwards, so a node can be assigned one of its own descendants.
    if (this != &other) *this = Expr(other);
    return *this;
}

bool Expr::has_children() const {
    // A variant left without a value reports an index above the range, so it also returns here
    // rather than making std::visit throw.
    if (node.index() < FIRST_BRANCH_TAG || node.index() > LAST_BRANCH_TAG) return false;
    return std::visit(Overload{
                          [](const Call& c) { return !c.args.empty(); },
                          [](const Apply& a) { return bool(a.callee) || !a.args.empty(); },
                          [](const Unary& u) { return bool(u.operand); },
                          [](const Binary& b) { return bool(b.left) || bool(b.right); },
                          [](const Implicit& i) { return bool(i.operand); },
                          [](const Spill& s) { return bool(s.operand); },
                          [](const Union& u) { return !u.items.empty(); },
                          [](const Paren& p) { return bool(p.operand); },
                          [](const auto&) { return false; },
                      },
                      node);
}

// Moves the direct children to the end of `out` and turns this node into Missing. The generic last
// arm accepts any type silently, so a new node type with children needs its own arm here, in
// has_children and in snapshot_depth.
void Expr::move_children_to(std::vector<Expr>& out) {
    auto take_box = [&](Box& b) {
        if (b) out.push_back(std::move(*b));
    };
    auto take_list = [&](std::vector<Expr>& list) {
        for (auto& e : list) out.push_back(std::move(e));
    };
    std::visit(Overload{
                   [&](Call& c) { take_list(c.args); },
                   [&](Apply& a) {
                       take_box(a.callee);
                       take_list(a.args);
                   },
                   [&](Unary& u) { take_box(u.operand); },
                   [&](Binary& b) {
                       take_box(b.left);
                       take_box(b.right);
                   },
                   [&](Implicit& i) { take_box(i.operand); },
                   [&](Spill& s) { take_box(s.operand); },
                   [&](Union& u) { take_list(u.items); },
                   [&](Paren& p) { take_box(p.operand); },
                   [](auto&) {},
               },
               node);
    // The moved-from children are now leaves; dropping them recurses one level only.
    node = Missing{};
}

// Takes the subtree apart with an explicit work list so that a tree of any
// depth is freed without deep recursion.
void Expr::dismantle() {
    std::vector<Expr> pending;
    move_children_to(pending);
    while (!pending.empty()) {
        // The node is taken out of the list before its children are appended, as the append may
        // reallocate the list. By the end of the pass it has no children left, so its destructor
        // returns at once.
        Expr e = std::move(pending.back());
        pending.pop_back();
        if (e.has_children()) e.move_children_to(pending);
    }
}

Expr::~Expr() {
    if (!has_children()) return;
    // Shallow trees are freed the plain way; past this depth the rest of the
    // subtree is taken apart with a work list.
    static constexpr uint32_t recursion_limit = 64;
    // Counts the Expr destructors currently nested on this thread. The root runs at 0, its
    // children at 1, and a node with children reached at 64 is dismantled instead of recursing
    // further.
    thread_local uint32_t depth = 0;
    if (depth >= recursion_limit) {
        dismantle();
        return;
    }
    ++depth;
    // The children must be destroyed here, while the counter is raised. Left to the member's own
    // destruction, they would go after the decrement and the depth would never build up.
    node = Missing{};
    --depth;
}

namespace {

bool same_node(const Expr& a, const Expr& b);

}  // namespace

// Binary nodes are compared down their left spines in a loop.
bool operator==(const Expr& a, const Expr& b) {
    const Expr* x = &a;
    const Expr* y = &b;
    for (;;) {
        auto* bx = x->as<Expr::Binary>();
        auto* by = y->as<Expr::Binary>();
        if (!bx || !by) return same_node(*x, *y);
        // Right operands go back through this operator recursively; just the left side is followed
        // by the loop.
        if (bx->op != by->op || !same_box(bx->right, by->right)) return false;
        // When either left operand is missing the spine ends, and the trees match only if both are
        // missing.
        if (!bx->left || !by->left) return !bx->left && !by->left;
        x = bx->left.get();
        y = by->left.get();
    }
}

namespace {

bool same_node(const Expr& a, const Expr& b) {
    // Equal indexes are what make the std::get calls on `b` below valid. The visitor has no
    // generic arm, so a new node type fails to compile until its comparison is written.
    if (a.node.index() != b.node.index()) return false;
    using E = Expr;
    return std::visit(Overload{
                          [&](const E::Number& x) { return same_number(x.value, std::get<E::Number>(b.node).value); },
                          [&](const E::Text& x) { return x.text == std::get<E::Text>(b.node).text; },
                          [&](const E::Bool& x) { return x.value == std::get<E::Bool>(b.node).value; },
                          [&](const E::Error& x) { return x.kind == std::get<E::Error>(b.node).kind; },
                          [&](const E::Array& x) { return array_equal(x.array, std::get<E::Array>(b.node).array); },
                          [&](const E::Ref& x) { return x.ref == std::get<E::Ref>(b.node).ref; },
                          [&](const E::Name& x) {
                              auto& y = std::get<E::Name>(b.node);
                              return x.sheet == y.sheet && x.name == y.name;
                          },
                          [&](const E::TableRef& x) { return x.text == std::get<E::TableRef>(b.node).text; },
                          [&](const E::Call& x) {
                              auto& y = std::get<E::Call>(b.node);
                              return x.func == y.func && x.args == y.args;
                          },
                          [&](const E::Apply& x) {
                              auto& y = std::get<E::Apply>(b.node);
                              return same_box(x.callee, y.callee) && x.args == y.args;
                          },
                          [&](const E::Unary& x) {
                              auto& y = std::get<E::Unary>(b.node);
                              return x.op == y.op && same_box(x.operand, y.operand);
                          },
                          [&](const E::Binary& x) {
                              auto& y = std::get<E::Binary>(b.node);
                              return x.op == y.op && same_box(x.left, y.left) && same_box(x.right, y.right);
                          },
                          [&](const E::Implicit& x) {
                              auto& y = std::get<E::Implicit>(b.node);
                              return x.silent == y.silent && x.first_cell == y.first_cell &&
                                     same_box(x.operand, y.operand);
                          },
                          [&](const E::Spill& x) { return same_box(x.operand, std::get<E::Spill>(b.node).operand); },
                          [&](const E::Union& x) { return x.items == std::get<E::Union>(b.node).items; },
                          [&](const E::Paren& x) { return same_box(x.operand, std::get<E::Paren>(b.node).operand); },
                          [&](const E::Missing&) { return true; },
                      },
                      a.node);
}

}  // namespace

Expr number(double v) {
    return Expr::Number{v};
}
Expr text(std::string_view s) {
    return Expr::Text{SharedText(s)};
}
Expr boolean(bool v) {
    return Expr::Bool{v};
}
Expr error(value::ErrorKind kind) {
    return Expr::Error{kind};
}
Expr ref(Reference r) {
    return Expr::Ref{std::move(r)};
}
Expr name(std::string_view n, SheetRef sheet) {
    return Expr::Name{std::move(sheet), SharedText(n)};
}
Expr call(Func f, std::vector<Expr> args) {
    return Expr::Call{std::move(f), std::move(args)};
}
Expr unary(UnOp op, Expr operand) {
    return Expr::Unary{op, Box(std::move(operand))};
}
Expr binary(BinOp op, Expr left, Expr right) {
    return Expr::Binary{op, Box(std::move(left)), Box(std::move(right))};
}
Expr paren(Expr operand) {
    return Expr::Paren{Box(std::move(operand))};
}
Expr missing() {
    return Expr::Missing{};
}

// A single cell is stored as an area whose two corners coincide.
Reference cell_ref(Coord row, Coord col, SheetRef sheet) {
    return Reference{std::move(sheet), row, col, row, col, RefKind::Cell};
}

// Returns the deepest level reached, counting the root as 0, with an explicit stack so that deep
// trees can be measured without recursion.
uint32_t snapshot_depth(const Expr& root) {
    struct Item {
        const Expr* e;
        uint32_t depth;
    };
    std::vector<Item> stack{{&root, 0}};
    uint32_t deepest = 0;
    while (!stack.empty()) {
        // The item is copied out before the pop, because the pushes below may move the stack's
        // storage.
        auto [e, d] = stack.back();
        stack.pop_back();
        if (d > deepest) deepest = d;
        auto box = [&](const Box& b) {
            if (b) stack.push_back({b.get(), d + 1});
        };
        auto list = [&](const std::vector<Expr>& items) {
            // The list itself counts as a level even when empty, so a call without arguments at
            // the root gives 1.
            if (d + 1 > deepest) deepest = d + 1;
            for (auto& x : items) stack.push_back({&x, d + 1});
        };
        using E = Expr;
        std::visit(Overload{
                       // The shared array and its value list each add a level.
                       [&](const E::Array&) {
                           if (d + 2 > deepest) deepest = d + 2;
                       },
                       [&](const E::Call& c) { list(c.args); },
                       [&](const E::Apply& a) {
                           box(a.callee);
                           list(a.args);
                       },
                       [&](const E::Unary& u) { box(u.operand); },
                       [&](const E::Binary& b) {
                           // A left operand that continues the chain stays on its parent's level.
                           // For 1+2+3 the inner 1+2 is at 0 like the root and the numbers are at
                           // 1, so the answer is 1 however long the sum grows; a left operand of
                           // lower level goes one deeper.
                           if (continues_chain(b))
                               stack.push_back({b.left.get(), d});
                           else
                               box(b.left);
                           box(b.right);
                       },
                       [&](const E::Implicit& i) { box(i.operand); },
                       [&](const E::Spill& s) { box(s.operand); },
                       [&](const E::Union& u) { list(u.items); },
                       [&](const E::Paren& p) { box(p.operand); },
                       [](const auto&) {},
                   },
                   e->node);
    }
    return deepest;
}

}  // namespace tavrinel_calc::ast

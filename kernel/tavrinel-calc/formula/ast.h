#pragma once
// The parsed form of a formula: the tree `Expr` and its parts.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tavrinel-wire/wire.h"

namespace tavrinel_calc::value {
// Defined with the workbook values: one byte, codes 1 ("#NULL!") to 14 ("#CALC!").
enum class ErrorKind : std::uint8_t;
// Defined with the workbook values: a shared, immutable two-dimensional array.
class Array;
}  // namespace tavrinel_calc::value

namespace tavrinel_calc::ast {

// Immutable text shared between trees and their copies (atomic reference count).
// A default-constructed text is empty.
class SharedText {
  public:
    SharedText() = default;
    explicit SharedText(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
    explicit SharedText(std::string_view text) : SharedText(std::string(text)) {}
    explicit SharedText(const char* text) : SharedText(std::string(text)) {}
    explicit SharedText(std::shared_ptr<const std::string> text) : text_(std::move(text)) {}

    std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(); }
    operator std::string_view() const { return view(); }
    bool empty() const { return view().empty(); }
    size_t size() const { return view().size(); }
    bool same_buffer(const SharedText& other) const { return text_ == other.text_; }
    const std::shared_ptr<const std::string>& handle() const { return text_; }

    friend bool operator==(const SharedText& a, const SharedText& b) {
        return a.text_ == b.text_ || a.view() == b.view();
    }
    friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }

  private:
    std::shared_ptr<const std::string> text_;
};

// Sheet limits of references built by the parser.
static constexpr uint32_t MAX_ROWS = 1'048'576;
static constexpr uint32_t MAX_COLS = 16'384;

// One row or column coordinate, 0-based, with its "$" flag. Packed: a
// reference holds four, and five bytes each instead of eight keep every tree
// node a size class smaller.
struct [[gnu::packed]] Coord {
    uint32_t index = 0;
    bool absolute = false;
    friend bool operator==(const Coord&, const Coord&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Coord> take(tavrinel_wire::Reader& r);
};

// The sheet qualifier of a reference or a name. The variant order is the
// snapshot tag; equality is byte-exact and case-sensitive.
struct SheetRef {
    struct Own {
        friend bool operator==(const Own&, const Own&) = default;
    };
    struct Named {
        SharedText name;
        friend bool operator==(const Named&, const Named&) = default;
    };
    struct Span {
        SharedText first;
        SharedText last;
        friend bool operator==(const Span&, const Span&) = default;
    };
    // An empty sheet stands for a book-level qualifier, as in [1]!Name.
    struct External {
        SharedText book;
        SharedText sheet;
        friend bool operator==(const External&, const External&) = default;
    };
    std::variant<Own, Named, Span, External> v;

    bool is_own() const { return std::holds_alternative<Own>(v); }
    friend bool operator==(const SheetRef&, const SheetRef&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<SheetRef> take(tavrinel_wire::Reader& r);
};

enum class RefKind : uint8_t { Cell = 0, Area = 1, Cols = 2, Rows = 3 };

struct Reference {
    SheetRef sheet;
    Coord row1;
    Coord col1;
    Coord row2;
    Coord col2;
    RefKind kind = RefKind::Cell;
    friend bool operator==(const Reference&, const Reference&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Reference> take(tavrinel_wire::Reader& r);
};

// The function of a call node: the canonical name, and the registry id when
// the name is a built-in function.
struct Func {
    SharedText name;
    std::optional<uint16_t> id;
    friend bool operator==(const Func&, const Func&) = default;
    void put(tavrinel_wire::Bytes& out) const;
    // Refuses an id beyond the function table: it could only come from a
    // damaged snapshot and would otherwise fail at evaluation.
    static tavrinel_wire::Result<Func> take(tavrinel_wire::Reader& r);
};

enum class UnOp : uint8_t { Neg = 0, Plus = 1, Percent = 2 };

enum class BinOp : uint8_t {
    Add = 0,
    Sub = 1,
    Mul = 2,
    Div = 3,
    Pow = 4,
    Concat = 5,
    Eq = 6,
    Ne = 7,
    Lt = 8,
    Le = 9,
    Gt = 10,
    Ge = 11,
    Range = 12,
    Isect = 13,
};

class Expr;

// An owned child node. Copying a box copies the subtree.
class Box {
  public:
    Box() = default;
    Box(Expr e);
    // Takes over a node built in place.
    explicit Box(std::unique_ptr<Expr> p);
    Box(const Box& other);
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& other);
    Box& operator=(Box&&) noexcept = default;
    ~Box();

    Expr& operator*() const { return *p_; }
    Expr* operator->() const { return p_.get(); }
    Expr* get() const { return p_.get(); }
    explicit operator bool() const { return p_ != nullptr; }
    std::unique_ptr<Expr> release_ptr() { return std::move(p_); }

  private:
    std::unique_ptr<Expr> p_;
};

// A node of a formula tree. Copying is a deep copy that shares texts and array
// constants with the source. Destruction never recurses, however deep the tree.
class Expr {
  public:
    struct Number {
        double value = 0;
    };
    struct Text {
        SharedText text;
    };
    struct Bool {
        bool value = false;
    };
    struct Error {
        value::ErrorKind kind;
    };
    struct Array {
        std::shared_ptr<const value::Array> array;
    };
    struct Ref {
        Reference ref;
    };
    struct Name {
        SheetRef sheet;
        SharedText name;
    };
    struct TableRef {
        SharedText text;
    };
    struct Call {
        Func func;
        std::vector<Expr> args;
    };
    struct Apply {
        Box callee;
        std::vector<Expr> args;
    };
    struct Unary {
        UnOp op;
        Box operand;
    };
    struct Binary {
        BinOp op;
        Box left;
        Box right;
    };
    struct Implicit {
        Box operand;
        // Put by the file reader round one operand of a formula saved
        // without dynamic arrays: it narrows a reference to the formula's
        // row or column, lets any other value through, and prints as its
        // operand alone.
        bool silent = false;
        // Silent too, round a range a reference-taking argument gets in such
        // a formula ("T(A1:A3)"): the range's first cell, wherever the
        // formula stands.
        bool first_cell = false;
    };
    struct Spill {
        Box operand;
    };
    struct Union {
        std::vector<Expr> items;
    };
    struct Paren {
        Box operand;
    };
    struct Missing {};

    // The alternative index is the snapshot tag.
    using Node = std::variant<Number, Text, Bool, Error, Array, Ref, Name, TableRef, Call, Apply, Unary, Binary,
                              Implicit, Spill, Union, Paren, Missing>;

    Expr() : node(Missing{}) {}
    Expr(Number n) : node(std::move(n)) {}
    Expr(Text n) : node(std::move(n)) {}
    Expr(Bool n) : node(std::move(n)) {}
    Expr(Error n) : node(std::move(n)) {}
    Expr(Array n) : node(std::move(n)) {}
    Expr(Ref n) : node(std::move(n)) {}
    Expr(Name n) : node(std::move(n)) {}
    Expr(TableRef n) : node(std::move(n)) {}
    Expr(Call n) : node(std::move(n)) {}
    Expr(Apply n) : node(std::move(n)) {}
    Expr(Unary n) : node(std::move(n)) {}
    Expr(Binary n) : node(std::move(n)) {}
    Expr(Implicit n) : node(std::move(n)) {}
    Expr(Spill n) : node(std::move(n)) {}
    Expr(Union n) : node(std::move(n)) {}
    Expr(Paren n) : node(std::move(n)) {}
    Expr(Missing n) : node(std::move(n)) {}
    // Long chains of operators (A1+A2+...+A4000) are copied without recursion.
    Expr(const Expr& other);
    Expr(Expr&& other) noexcept = default;
    Expr& operator=(const Expr& other);
    Expr& operator=(Expr&& other) noexcept = default;
    ~Expr();

    size_t tag() const { return node.index(); }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(node);
    }
    template <class T>
    const T* as() const {
        return std::get_if<T>(&node);
    }
    template <class T>
    T* as() {
        return std::get_if<T>(&node);
    }

    // A deep copy (the same as the copy constructor, spelled out for callers).
    Expr clone() const { return *this; }

    // Structural equality: texts byte for byte, numbers bit for bit.
    friend bool operator==(const Expr& a, const Expr& b);

    // The snapshot encoding. Reading checks every tag and code, and counts
    // each operand and list as one level of the reader's depth.
    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Expr> take(tavrinel_wire::Reader& r);

    Node node;

  private:
    static tavrinel_wire::Result<Expr> take_tagged(tavrinel_wire::Reader& r, uint64_t tag);
    bool has_children() const;
    void move_children_to(std::vector<Expr>& out);
    void dismantle();
};

inline Box::Box(std::unique_ptr<Expr> p) : p_(std::move(p)) {}

// Convenience constructors.
Expr number(double v);
Expr text(std::string_view s);
Expr boolean(bool v);
Expr error(value::ErrorKind kind);
Expr ref(Reference r);
Expr name(std::string_view n, SheetRef sheet = {});
Expr call(Func f, std::vector<Expr> args);
Expr unary(UnOp op, Expr operand);
Expr binary(BinOp op, Expr left, Expr right);
Expr paren(Expr operand);
Expr missing();

// A one-cell reference as the parser builds it: the second corner repeats the first.
Reference cell_ref(Coord row, Coord col, SheetRef sheet = {});

// How tightly a binary operator binds as the parser reads it: a higher level
// binds tighter; operators of one level group from the left.
int precedence(BinOp op);

// Whether the left operand of `b` continues a flat chain, as in A1+A2+A3 or
// 1*2+3: a binary node whose operator binds at least as tightly, written
// without parentheses. Such an operand is no level of nesting, so a sum of
// any length stays within the nesting limits; every walk over trees follows
// these chains in a loop rather than by recursion.
bool continues_chain(const Expr::Binary& b);

// The nesting depth of a tree as the snapshot reader counts it: every boxed
// operand and every list adds one level, except a left operand that
// continues a flat chain. Never recurses.
uint32_t snapshot_depth(const Expr& e);

}  // namespace tavrinel_calc::ast

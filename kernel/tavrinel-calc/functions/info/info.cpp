/*
 * Answers questions about values, references and sheets. The bodies that take Values look only at
 * an argument's kind or number, while those that take expressions evaluate them themselves,
 * because they must see a reference before it is replaced by its content. ISFORMULA and
 * FORMULATEXT share first_cell and has_formula to find the cell in question, and TYPE reads the
 * content of a single-cell reference. Sheet indices start at 0 inside and are raised by 1 when
 * returned.
 */
#include "tavrinel-calc/functions/info/info.h"
#include "tavrinel-base/try.h"

#include <cmath>
#include <set>
#include <utility>

#include "tavrinel-calc/eval/coerce.h"

namespace tavrinel_calc::functions::info {

using eval::Ev;
using value::ErrorKind;
using value::Value;

namespace {

Value is(bool b) {
    return Value::boolean(b);
}

// The codes are what TYPE returns to the sheet. An empty cell counts as a number.
double type_number(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Empty:
        case Value::Kind::Number:
            return 1;
        case Value::Kind::Text:
            return 2;
        case Value::Kind::Bool:
            return 4;
        case Value::Kind::Error:
            return 16;
        case Value::Kind::Array:
            return 64;
    }
    return 1;
}

// The fraction is cut off towards zero before the test: -3.7 becomes -3, whose remainder is -1, so
// it is odd. Comparing with 0 instead of 1 makes negative numbers work. A value that cannot be
// turned into a number returns its error.
Value parity(const Value& v, bool even) {
    TAVRINEL_LET(x, coerce::to_number_in(v, date::DateSystem::Date1900));
    bool is_even = std::fmod(std::trunc(x), 2.0) == 0;
    return is(is_even == even);
}

// A position with row, column and sheet counted from 0.
struct Cell {
    std::size_t sheet;
    std::uint32_t row, col;
};

// The top-left cell of the first area of a reference argument.
std::expected<Cell, ErrorKind> first_cell(eval::Eval& ev, const ast::Expr& arg) {
    Ev r = ev.eval(arg);
    if (r.is_areas()) {
        // An argument that is no reference, or a reference without areas, gives #N/A; callers
        // choose whether to keep that code.
        if (r.areas().empty()) return std::unexpected(ErrorKind::NA);
        const eval::Area& a = r.areas().front();
        return Cell{a.sheet, a.row1, a.col1};
    }
    if (r.is_error()) return std::unexpected(r.value().error());
    return std::unexpected(ErrorKind::NA);
}

bool has_formula(const eval::Eval& ev, const Cell& c) {
    // The sheet index is checked first, so formula_at is not asked about a sheet beyond the end of
    // the book.
    return c.sheet < ev.book.sheets.size() && std::as_const(ev.book).formula_at(c.sheet, c.row, c.col) != nullptr;
}

}  // namespace

Value isnumber(std::span<const Value> args) {
    return is(args[0].is_number());
}
Value istext(std::span<const Value> args) {
    return is(args[0].is_text());
}
Value isnontext(std::span<const Value> args) {
    return is(!args[0].is_text());
}
Value islogical(std::span<const Value> args) {
    return is(args[0].is_bool());
}
Value isblank(std::span<const Value> args) {
    return is(args[0].is_empty());
}
Value iserror(std::span<const Value> args) {
    return is(args[0].is_error());
}
Value iserr(std::span<const Value> args) {
    return is(args[0].is_error() && args[0].error() != ErrorKind::NA);
}
Value isna(std::span<const Value> args) {
    return is(args[0].is_error() && args[0].error() == ErrorKind::NA);
}
Value iseven(std::span<const Value> args) {
    return parity(args[0], true);
}
Value isodd(std::span<const Value> args) {
    return parity(args[0], false);
}

// Numbers and errors come back unchanged and TRUE becomes 1; text, empty cells and arrays all give
// 0.
Value n(std::span<const Value> args) {
    const Value& v = args[0];
    if (v.is_number() || v.is_error()) return v;
    if (v.is_bool()) return Value(v.boolean() ? 1.0 : 0.0);
    return Value(0.0);
}

Value na(std::span<const Value>) {
    return Value(ErrorKind::NA);
}

Value error_type(std::span<const Value> args) {
    if (!args[0].is_error()) return Value(ErrorKind::NA);
    // The result is the enumerator's own number, so renumbering ErrorKind would change what
    // ERROR.TYPE shows in sheets.
    return Value(double(static_cast<std::uint8_t>(args[0].error())));
}

Ev isref(eval::Eval& ev, std::span<const ast::Expr> args) {
    return Ev(is(ev.eval(args[0]).is_areas()));
}

Ev isformula(eval::Eval& ev, std::span<const ast::Expr> args) {
    auto c = first_cell(ev, args[0]);
    // first_cell reports #N/A for a non-reference, which ISFORMULA answers as #VALUE!; other
    // errors pass through. FORMULATEXT below keeps the #N/A.
    if (!c) return Ev(c.error() == ErrorKind::NA ? ErrorKind::Value : c.error());
    return Ev(is(has_formula(ev, *c)));
}

Ev formulatext(eval::Eval& ev, std::span<const ast::Expr> args) {
    TAVRINEL_LET(c, first_cell(ev, args[0]));
    if (!has_formula(ev, c)) return Ev(ErrorKind::NA);
    auto text = ev.book.formula(c.sheet, c.row, c.col);
    if (!text) return Ev(ErrorKind::NA);
    return Ev(eval::text_result(std::move(*text)));
}

// The lambda and reference cases must come before r.value(), which is meant for plain results. A
// reference to several cells or areas is 64 without reading a cell, while a reference to one cell
// gives the type of its content.
Ev type(eval::Eval& ev, std::span<const ast::Expr> args) {
    Ev r = ev.eval(args[0]);
    if (r.is_lambda()) return Ev(Value(128.0));
    if (r.is_areas()) {
        if (r.areas().size() != 1 || !r.areas().front().single()) return Ev(Value(64.0));
        const eval::Area& a = r.areas().front();
        return Ev(Value(type_number(ev.cell_value(a.sheet, a.row1, a.col1))));
    }
    return Ev(Value(type_number(r.value())));
}

Ev sheet(eval::Eval& ev, std::span<const ast::Expr> args) {
    // With no argument the sheet is taken from ev.origin. A text argument is looked up as a sheet
    // name, and an unknown name gives #N/A.
    if (args.empty()) return Ev(Value(double(ev.origin.sheet) + 1));
    Ev r = ev.eval(args[0]);
    if (r.is_areas()) {
        if (r.areas().empty()) return Ev(ErrorKind::Value);
        return Ev(Value(double(r.areas().front().sheet) + 1));
    }
    if (r.is_lambda()) return Ev(ErrorKind::Value);
    const Value& v = r.value();
    if (v.is_error()) return r;
    if (!v.is_text()) return Ev(ErrorKind::Value);
    auto s = ev.book.sheet_by_name(v.text_view());
    if (!s) return Ev(ErrorKind::NA);
    return Ev(Value(double(*s) + 1));
}

Ev sheets(eval::Eval& ev, std::span<const ast::Expr> args) {
    if (args.empty()) return Ev(Value(double(ev.book.sheets.size())));
    Ev r = ev.eval(args[0]);
    if (r.is_areas()) {
        // The set counts a sheet once however many areas lie on it: areas on sheets 0, 0 and 2
        // give 2.
        std::set<std::size_t> distinct;
        for (const eval::Area& a : r.areas()) distinct.insert(a.sheet);
        return Ev(Value(double(distinct.size())));
    }
    if (r.is_error()) return r;
    return Ev(ErrorKind::Value);
}

}  // namespace tavrinel_calc::functions::info

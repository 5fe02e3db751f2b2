// Bodies of ROW, COLUMN, ROWS, COLUMNS and AREAS: where a reference points
// and how large it is.
#include "tavrinel-calc/functions/lookup/position.h"

namespace tavrinel_calc::functions::info {

using eval::Ev;
using value::ErrorKind;
using value::Value;

namespace {

// ROW and COLUMN: the caller's own row or column, or the numbers a reference spans.
Ev row_col(eval::Eval& ev, std::span<const ast::Expr> args, bool rows) {
    // With no argument the answer is the calling cell's own position; ev.row and ev.col count from
    // 0, hence the added 1.
    if (args.empty()) return Ev(Value(double(rows ? ev.row : ev.col) + 1));
    Ev r = ev.eval(args[0]);
    if (r.is_error()) return r;
    // Plain values and arrays have no position, so only a reference gets past here; when it has
    // several areas, the first alone decides.
    if (!r.is_areas() || r.areas().empty()) return Ev(ErrorKind::Value);
    const eval::Area& a = r.areas().front();
    std::uint32_t first = rows ? a.row1 : a.col1, last = rows ? a.row2 : a.col2;
    if (first == last) return Ev(Value(double(first) + 1));
    std::size_t n = std::size_t(last - first) + 1;
    if (!eval::array_fits(n)) return Ev(ErrorKind::Calc);
    // Rows 3 to 5 give ROW a 3 x 1 column holding 3, 4, 5; COLUMN lays its numbers out as a 1 x n
    // row.
    value::Array out(rows ? n : 1, rows ? 1 : n);
    for (std::size_t i = 0; i < n; ++i) out.values[i] = Value(double(first + i) + 1);
    return Ev(eval::array_result(std::move(out)));
}

// Size of a reference, taken from its corners without reading its cells, or of an array, taken
// from its stored shape.
Ev dims(eval::Eval& ev, std::span<const ast::Expr> args, bool rows) {
    Ev r = ev.eval(args[0]);
    if (r.is_lambda()) return Ev(ErrorKind::Value);
    if (r.is_areas()) {
        // One number cannot describe several areas, so they give a Ref error.
        if (r.areas().size() != 1) return Ev(ErrorKind::Ref);
        const eval::Area& a = r.areas().front();
        return Ev(Value(double(rows ? a.row2 - a.row1 : a.col2 - a.col1) + 1));
    }
    const Value& v = r.value();
    if (v.is_array()) return Ev(Value(double(rows ? v.array().rows : v.array().cols)));
    if (v.is_error()) return r;
    // A single value counts as a 1 x 1 array.
    return Ev(Value(1.0));
}

}  // namespace

Ev row(eval::Eval& ev, std::span<const ast::Expr> args) {
    return row_col(ev, args, true);
}
Ev column(eval::Eval& ev, std::span<const ast::Expr> args) {
    return row_col(ev, args, false);
}
Ev rows(eval::Eval& ev, std::span<const ast::Expr> args) {
    return dims(ev, args, true);
}
Ev columns(eval::Eval& ev, std::span<const ast::Expr> args) {
    return dims(ev, args, false);
}

// An error argument is passed on; other values that are no reference give a Value error.
Ev areas(eval::Eval& ev, std::span<const ast::Expr> args) {
    Ev r = ev.eval(args[0]);
    if (r.is_areas()) return Ev(Value(double(r.areas().size())));
    if (r.is_error()) return r;
    return Ev(ErrorKind::Value);
}

}  // namespace tavrinel_calc::functions::info

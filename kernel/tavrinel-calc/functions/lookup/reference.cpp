// INDEX, OFFSET and ADDRESS: references picked out, moved and written as text.
#include <cmath>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/formula/address.h"
#include "tavrinel-calc/formula/print.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/lookup/lookup.h"
#include "tavrinel-calc/functions/stats/stats.h"
#include "tavrinel-calc/functions/truncate.h"

namespace tavrinel_calc::functions::lookup {

namespace {

using ast::Expr;
using eval::Ev;
using eval::Eval;
using value::Array;
using value::ErrorKind;
using value::Value;

// Reads argument i as a whole number cut towards zero, so 2.9 becomes 2 and -2.9 becomes -2. An
// argument that was not written gives `def`; a failed conversion is handed back as the error.
std::expected<double, ErrorKind> num_or(Eval& ev, std::span<const Expr> args, std::size_t i, double def) {
    if (!written(args, i)) return def;
    TAVRINEL_LET(x, stats::scalar_num(ev, args[i]));
    return std::trunc(x);
}

Ev one_area(const eval::Area& a) {
    return Ev(std::vector<eval::Area>{a});
}

// Copies one whole row or column out of an array. Exactly one of row and col must be nonzero,
// since the zero one selects the direction and the other has 1 subtracted from it.
Value array_line(const Array& a, std::size_t row, std::size_t col) {
    // row 0: a column; col 0: a row (1-based positions otherwise).
    std::size_t len = row ? a.cols : a.rows;
    if (!eval::array_fits(len)) return Value(ErrorKind::Calc);
    Array out(row ? 1 : len, row ? len : 1);
    for (std::size_t i = 0; i < len; ++i) out.values[i] = row ? a.at(row - 1, i) : a.at(i, col - 1);
    return eval::array_result(std::move(out));
}

}  // namespace

Ev index(Eval& ev, std::span<const Expr> args) {
    // The source is evaluated first but its own error is returned only further down, so a failing
    // position argument takes precedence over it.
    Ev src = ev.eval(args[0]);
    TAVRINEL_LET(row_n, num_or(ev, args, 1, 0));
    TAVRINEL_LET(col_n, num_or(ev, args, 2, 0));
    TAVRINEL_LET(area_n, num_or(ev, args, 3, 1));
    // Zero is allowed and means the whole extent along that axis; only negative positions are
    // refused.
    if (row_n < 0 || col_n < 0) return Ev(ErrorKind::Value);
    double row = std::min(row_n, 4294967295.0), col = std::min(col_n, 4294967295.0);
    bool two = args.size() == 2;
    if (src.is_areas()) {
        const auto& areas = src.areas();
        if (!(area_n >= 1) || area_n > double(areas.size())) return Ev(ErrorKind::Ref);
        eval::Area a = areas[std::size_t(area_n) - 1];
        // With a single position and a one-row area, the position counts columns: position 3 in
        // A1:E1 becomes row 1, column 3, which is C1. Position 0 becomes column 0 and so keeps the
        // whole row.
        if (two && a.row1 == a.row2) {
            col = row;
            row = 1;
        }
        double height = double(a.row2 - a.row1) + 1, width = double(a.col2 - a.col1) + 1;
        if (row > height || col > width) return Ev(ErrorKind::Ref);
        // Narrows the area in place, so the result stays a reference that callers such as OFFSET
        // can use. Corners count from 0 and positions from 1: position 2 in rows 4 to 9 gives 4 +
        // 2 - 1 = 5. A zero position leaves both edges alone.
        if (row > 0) a.row1 = a.row2 = a.row1 + std::uint32_t(row) - 1;
        if (col > 0) a.col1 = a.col2 = a.col1 + std::uint32_t(col) - 1;
        return one_area(a);
    }
    if (src.is_lambda()) return Ev(ErrorKind::Value);
    const Value& v = src.value();
    if (v.is_error()) return src;
    if (v.is_array()) {
        const Array& a = v.array();
        // The same single-position rule as for areas, but on values: the position runs along the
        // only row, and 0 returns the array unchanged.
        if (two && a.rows == 1) {
            if (row == 0) return src;
            if (row > double(a.cols)) return Ev(ErrorKind::Ref);
            return Ev(a.at(0, std::size_t(row) - 1));
        }
        if (row > double(a.rows) || col > double(a.cols)) return Ev(ErrorKind::Ref);
        if (row > 0 && col > 0) return Ev(a.at(std::size_t(row) - 1, std::size_t(col) - 1));
        if (row > 0) return Ev(array_line(a, std::size_t(row), 0));
        if (col > 0) return Ev(array_line(a, 0, std::size_t(col)));
        return src;
    }
    // A single value acts as a 1 x 1 array, so positions 0 and 1 both return it.
    if (row <= 1 && col <= 1) return src;
    return Ev(ErrorKind::Ref);
}

Ev offset(Eval& ev, std::span<const Expr> args) {
    Ev base = ev.eval(args[0]);
    if (!base.is_areas()) return base.is_error() ? base : Ev(ErrorKind::Value);
    if (base.areas().size() != 1) return Ev(ErrorKind::Value);
    eval::Area a = base.areas()[0];
    TAVRINEL_LET(rows, num_or(ev, args, 1, 0));
    TAVRINEL_LET(cols, num_or(ev, args, 2, 0));
    // The base's own height and width are the defaults, so leaving them out moves the area without
    // resizing it.
    TAVRINEL_LET(height, num_or(ev, args, 3, double(a.row2 - a.row1) + 1));
    TAVRINEL_LET(width, num_or(ev, args, 4, double(a.col2 - a.col1) + 1));
    if (height == 0 || width == 0) return Ev(ErrorKind::Ref);
    // Turns a start, a shift and a signed size into inclusive edges. A negative size grows
    // backwards from the shifted start: first 4, by 0, size -3 gives lo = 4 - 3 + 1 = 2 and hi =
    // 4. Size is a nonzero whole number here, so lo never exceeds hi.
    auto span = [](double first, double by, double size, double& lo, double& hi) {
        double top = first + by;
        if (size > 0) {
            lo = top;
            hi = top + size - 1;
        } else {
            lo = top + size + 1;
            hi = top;
        }
    };
    double r1, r2, c1, c2;
    span(a.row1, rows, height, r1, r2);
    span(a.col1, cols, width, c1, c2);
    // Because lo <= hi, testing the low edges against 0 and the high ones against the sheet limits
    // covers all four. The test is done in double, before the casts below, and its negated form
    // also refuses NaN.
    if (!(r2 < book::ROWS) || !(c2 < book::COLS) || !(r1 >= 0) || !(c1 >= 0)) return Ev(ErrorKind::Ref);
    return one_area(eval::Area{a.sheet, std::uint32_t(r1), std::uint32_t(c1), std::uint32_t(r2), std::uint32_t(c2)});
}

Ev address(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(row, stats::scalar_num(ev, args[0]));
    TAVRINEL_LET(col, stats::scalar_num(ev, args[1]));
    double r = std::trunc(row), c = std::trunc(col);
    std::int32_t abs = 1;
    if (written(args, 2)) {
        TAVRINEL_LET(x, stats::scalar_num(ev, args[2]));
        abs = num::trunc_i32(x);
    }
    bool a1 = true;
    if (written(args, 3)) {
        TAVRINEL_LET(b, coerce::to_bool(ev.scalar(args[3])));
        a1 = b;
    }
    // The range test must come before the casts to unsigned, which are defined only for values
    // that fit.
    if (!(c >= 1 && c <= book::COLS) || !(r >= 1 && r <= book::ROWS) || abs < 1 || abs > 4) return Ev(ErrorKind::Value);
    // Mode 1 gives $A$1, 2 gives A$1, 3 gives $A1 and 4 gives A1.
    bool abs_row = abs <= 2, abs_col = abs == 1 || abs == 3;
    auto ri = std::uint32_t(r), ci = std::uint32_t(c);
    std::string out;
    if (written(args, 4)) {
        TAVRINEL_LET(sheet, coerce::to_text(ev.scalar(args[4])));
        // An empty sheet text adds no prefix, not even the separator.
        if (!sheet.empty()) {
            ast::SheetRef ref;
            ref.v = ast::SheetRef::Named{ast::SharedText(sheet.view())};
            print::append_sheet_prefix(out, ref);
        }
    }
    if (a1) {
        if (abs_col) out += '$';
        // Column names are built from a 0-based index, while the row number is printed as given.
        ast::append_col_name(out, ci - 1);
        if (abs_row) out += '$';
        out += std::to_string(ri);
    } else {
        out += 'R';
        // In this style a relative part goes in brackets: row 2, column 3 in mode 2 gives R2C[3],
        // and in mode 4 R[2]C[3].
        out += abs_row ? std::to_string(ri) : "[" + std::to_string(ri) + "]";
        out += 'C';
        out += abs_col ? std::to_string(ci) : "[" + std::to_string(ci) + "]";
    }
    return Ev(eval::text_result(std::move(out)));
}

}  // namespace tavrinel_calc::functions::lookup

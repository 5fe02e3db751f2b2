// Array shaping: TRANSPOSE, TAKE, DROP, CHOOSEROWS, CHOOSECOLS, VSTACK, HSTACK,
// TOCOL, TOROW, WRAPROWS, WRAPCOLS and EXPAND.
#include <cmath>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/eval/coerce.h"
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

// A result whose shape the caller chooses (EXPAND, WRAPROWS, WRAPCOLS) holds
// no more than a sheet and no more elements than MAKEARRAY may build.
constexpr double MAX_SHAPED = 10'000'000;
// Takes doubles so that huge requested sizes can be compared and multiplied without integer
// wraparound, before anything is cast or allocated.
bool shape_allowed(double rows, double cols) {
    return rows <= book::ROWS && cols <= book::COLS && rows * cols <= MAX_SHAPED;
}

// The padding for cells the source does not cover: the written argument as a single value, or NA
// when it was left out.
Value fill_value(Eval& ev, std::span<const Expr> args, std::size_t i) {
    return written(args, i) ? ev.scalar(args[i]) : Value(ErrorKind::NA);
}

// Shared by TAKE and DROP. Each axis starts as the full range and a written count moves one of its
// two ends; an axis whose count was left out stays whole.
Ev take_drop(Eval& ev, std::span<const Expr> args, bool take) {
    TAVRINEL_LET(arr, array_arg(ev, args[0]));
    const Array& a = *arr;
    std::size_t r1 = 0, r2 = a.rows, c1 = 0, c2 = a.cols;  // kept [r1, r2) x [c1, c2)
    for (std::size_t i = 1; i <= 2; ++i) {
        if (!written(args, i)) continue;
        TAVRINEL_LET(x, stats::scalar_num(ev, args[i]));
        auto len = std::int64_t(i == 1 ? a.rows : a.cols);
        // Clamping to the axis length keeps the unsigned ends below from wrapping and lets an
        // oversized count mean the whole axis. With 5 rows, a count of 9 becomes 5.
        std::int64_t n = std::clamp(num::trunc_i64(x), -len, len);
        std::size_t& lo = i == 1 ? r1 : c1;
        std::size_t& hi = i == 1 ? r2 : c2;
        // With 5 rows and a count of -2, TAKE sets lo = 3 and keeps the last two rows, while DROP
        // sets hi = 3 and keeps the first three.
        if (take) {
            if (n >= 0)
                hi = std::size_t(n);
            else
                lo = std::size_t(len + n);
        } else {
            if (n >= 0)
                lo = std::size_t(n);
            else
                hi = std::size_t(len + n);
        }
    }
    // Nothing is left after TAKE with 0 or DROP of the whole axis; an empty array is not a result,
    // so this is a Calc error.
    if (r1 >= r2 || c1 >= c2) return Ev(ErrorKind::Calc);
    if (!eval::array_fits(std::uint64_t(r2 - r1) * (c2 - c1))) return Ev(ErrorKind::Calc);
    Array out(r2 - r1, c2 - c1);
    for (std::size_t i = r1; i < r2; ++i)
        for (std::size_t j = c1; j < c2; ++j) out.at(i - r1, j - c1) = a.at(i, j);
    return Ev(eval::array_result(std::move(out)));
}

// Shared by CHOOSEROWS and CHOOSECOLS. Collects 0-based indices in the order written, repeats
// included, and leaves the copying to permute.
Ev choose_rc(Eval& ev, std::span<const Expr> args, bool rows) {
    TAVRINEL_LET(arr, array_arg(ev, args[0]));
    const Array& a = *arr;
    auto count = std::int64_t(rows ? a.rows : a.cols);
    std::vector<std::size_t> picked;
    auto pick = [&](const Value& v) -> std::optional<ErrorKind> {
        auto x = coerce::to_number_in(v, date::DateSystem::Date1900);
        if (!x) return x.error();
        std::int64_t n = num::trunc_i64(*x);
        if (n == 0) return ErrorKind::Value;
        // Negative positions count from the end: with 4 rows, -1 gives 4 - 1 = 3, the last row. -5
        // gives -1 and is refused below, which permute depends on because it does not check its
        // indices.
        std::int64_t i = n > 0 ? n - 1 : count + n;
        if (i < 0 || i >= count) return ErrorKind::Value;
        picked.push_back(std::size_t(i));
        return std::nullopt;
    };
    for (std::size_t k = 1; k < args.size(); ++k) {
        Value v = ev.deref(ev.eval(args[k]));
        // An argument may itself be an array of positions; its elements are picked in storage
        // order, and the first bad one ends the call.
        if (v.is_array()) {
            for (const Value& e : v.array().values)
                if (auto err = pick(e)) return Ev(*err);
        } else if (auto err = pick(v)) {
            return Ev(*err);
        }
    }
    return Ev(permute(a, picked, !rows));
}

// Shared by VSTACK and HSTACK. `along` sums the sizes in the stacking direction and `across` takes
// the largest size in the other one.
Ev stack(Eval& ev, std::span<const Expr> args, bool vertical) {
    std::vector<value::SharedArray> parts;
    std::uint64_t along = 0, across = 0;
    for (const Expr& e : args) {
        TAVRINEL_LET(a, array_arg(ev, e));
        along += vertical ? a->rows : a->cols;
        across = std::max<std::uint64_t>(across, vertical ? a->cols : a->rows);
        parts.push_back(a);
    }
    if (!eval::array_fits(along * across)) return Ev(ErrorKind::Calc);
    Array out(vertical ? along : across, vertical ? across : along);
    // Prefilled because parts narrower than `across` leave cells uncovered: a 2 x 1 part stacked
    // over a 1 x 3 part gives a 3 x 3 result with NA in the last two cells of its first two rows.
    for (Value& v : out.values) v = Value(ErrorKind::NA);
    std::size_t at = 0;
    for (const auto& p : parts) {
        for (std::size_t r = 0; r < p->rows; ++r)
            for (std::size_t c = 0; c < p->cols; ++c)
                out.at(vertical ? at + r : r, vertical ? c : at + c) = p->at(r, c);
        // `at` is where the next part starts, so it moves on by this part's size along the
        // stacking direction only.
        at += vertical ? p->rows : p->cols;
    }
    return Ev(eval::array_result(std::move(out)));
}

// Shared by TOCOL and TOROW, which differ only in the shape given to the collected list.
Ev to_line(Eval& ev, std::span<const Expr> args, bool column) {
    TAVRINEL_LET(arr, array_arg(ev, args[0]));
    std::int32_t ignore = 0;
    if (written(args, 1)) {
        TAVRINEL_LET(x, stats::scalar_num(ev, args[1]));
        ignore = num::trunc_i32(x);
    }
    bool by_col = false;
    if (written(args, 2)) {
        auto b = coerce::to_bool(ev.scalar(args[2]));
        by_col = b && *b;  // an error here counts as FALSE
    }
    const Array& a = *arr;
    // Mode 1 skips empty values, 2 skips errors and 3 skips both; other numbers skip nothing.
    bool skip_empty = ignore == 1 || ignore == 3, skip_error = ignore == 2 || ignore == 3;
    std::vector<Value> kept;
    // Scanning by column swaps the loops: a 2 x 2 array with rows 1, 2 and 3, 4 is read as 1, 3,
    // 2, 4 instead of 1, 2, 3, 4.
    std::size_t outer = by_col ? a.cols : a.rows, inner = by_col ? a.rows : a.cols;
    for (std::size_t i = 0; i < outer; ++i)
        for (std::size_t j = 0; j < inner; ++j) {
            const Value& v = by_col ? a.at(j, i) : a.at(i, j);
            if ((skip_empty && v.is_empty()) || (skip_error && v.is_error())) continue;
            kept.push_back(v);
        }
    // Skipping may have removed every element, and an empty array is not a result.
    if (kept.empty()) return Ev(ErrorKind::Calc);
    std::size_t n = kept.size();
    return Ev(eval::array_result(Array(std::move(kept), column ? n : 1, column ? 1 : n)));
}

// Shared by WRAPROWS and WRAPCOLS: k is the length of a finished line and m the number of lines
// needed.
Ev wrap(Eval& ev, std::span<const Expr> args, bool by_rows) {
    TAVRINEL_LET(arr, array_arg(ev, args[0]));
    const Array& a = *arr;
    // Only a single row or column has an unambiguous order to wrap.
    if (a.rows != 1 && a.cols != 1) return Ev(ErrorKind::Value);
    TAVRINEL_LET(x, stats::scalar_num(ev, args[1]));
    if (!(x >= 1)) return Ev(ErrorKind::Num);
    double k = std::trunc(x);
    Value pad = fill_value(ev, args, 2);
    std::size_t n = a.values.size();
    // Rounded up so that a partly filled last line gets its place: 7 values in lines of 3 need 3
    // lines, and the last two cells keep the padding.
    double m = std::ceil(double(n) / k);
    // A shape over the sheet or element limit is a Value error, while one that fails array_fits is
    // a Calc error; the first test also bounds k and m before their casts.
    if (!(by_rows ? shape_allowed(m, k) : shape_allowed(k, m))) return Ev(ErrorKind::Value);
    auto kk = std::size_t(k), mm = std::size_t(m);
    if (!eval::array_fits(std::uint64_t(kk) * mm)) return Ev(ErrorKind::Calc);
    Array out(by_rows ? mm : kk, by_rows ? kk : mm);
    for (Value& v : out.values) v = pad;
    // With k = 3, value 5 lands at row 1, column 2 for WRAPROWS and at row 2, column 1 for
    // WRAPCOLS.
    for (std::size_t i = 0; i < n; ++i) {
        if (by_rows)
            out.at(i / kk, i % kk) = a.values[i];
        else
            out.at(i % kk, i / kk) = a.values[i];
    }
    return Ev(eval::array_result(std::move(out)));
}

}  // namespace

Ev transpose(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(arr, array_arg(ev, args[0]));
    const Array& a = *arr;
    if (!eval::array_fits(a.values.size())) return Ev(ErrorKind::Calc);
    Array out(a.cols, a.rows);
    for (std::size_t i = 0; i < a.rows; ++i)
        for (std::size_t j = 0; j < a.cols; ++j) out.at(j, i) = a.at(i, j);
    return Ev(eval::array_result(std::move(out)));
}

Ev take(Eval& ev, std::span<const Expr> args) {
    return take_drop(ev, args, true);
}
Ev drop(Eval& ev, std::span<const Expr> args) {
    return take_drop(ev, args, false);
}
Ev chooserows(Eval& ev, std::span<const Expr> args) {
    return choose_rc(ev, args, true);
}
Ev choosecols(Eval& ev, std::span<const Expr> args) {
    return choose_rc(ev, args, false);
}
Ev vstack(Eval& ev, std::span<const Expr> args) {
    return stack(ev, args, true);
}
Ev hstack(Eval& ev, std::span<const Expr> args) {
    return stack(ev, args, false);
}
Ev tocol(Eval& ev, std::span<const Expr> args) {
    return to_line(ev, args, true);
}
Ev torow(Eval& ev, std::span<const Expr> args) {
    return to_line(ev, args, false);
}
Ev wraprows(Eval& ev, std::span<const Expr> args) {
    return wrap(ev, args, true);
}
Ev wrapcols(Eval& ev, std::span<const Expr> args) {
    return wrap(ev, args, false);
}

Ev expand(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(arr, array_arg(ev, args[0]));
    const Array& a = *arr;
    double rows = double(a.rows), cols = double(a.cols);
    // Argument 1 sets the rows and argument 2 the columns; one left out keeps the source's size.
    // Negative counts become 0.
    for (std::size_t i = 1; i <= 2; ++i) {
        if (!written(args, i)) continue;
        TAVRINEL_LET(x, stats::scalar_num(ev, args[i]));
        (i == 1 ? rows : cols) = std::max(0.0, std::trunc(x));
    }
    // EXPAND never cuts anything off, so a size below the source's own is an error; the negated
    // test refuses NaN as well.
    if (!(rows >= double(a.rows)) || !(cols >= double(a.cols))) return Ev(ErrorKind::Value);
    Value pad = fill_value(ev, args, 3);
    if (!shape_allowed(rows, cols)) return Ev(ErrorKind::Value);
    auto r = std::size_t(rows), c = std::size_t(cols);
    if (!eval::array_fits(std::uint64_t(r) * c)) return Ev(ErrorKind::Calc);
    Array out(r, c);
    // The source keeps the top left corner and everything beyond its edges gets the padding.
    for (std::size_t i = 0; i < r; ++i)
        for (std::size_t j = 0; j < c; ++j) out.at(i, j) = i < a.rows && j < a.cols ? a.at(i, j) : pad;
    return Ev(eval::array_result(std::move(out)));
}

}  // namespace tavrinel_calc::functions::lookup

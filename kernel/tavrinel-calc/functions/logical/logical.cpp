// Bodies of the logical and LAMBDA functions.
#include "tavrinel-calc/functions/logical/logical.h"
#include "tavrinel-base/try.h"

#include <cmath>

#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/functions/args.h"

namespace tavrinel_calc::functions::logical {

namespace {

using ast::Expr;
using eval::Ev;
using eval::Eval;
using value::Array;
using value::ErrorKind;
using value::Value;

// MAKEARRAY refuses more elements than this before evaluating anything.
constexpr double MAX_MADE = 10'000'000;

// True for an argument whose place is there but empty, as the second one in IF(A1,,2). An argument
// beyond the end of the list is a different case and is found by args.size().
bool missing(const Expr& e) {
    return e.is<Expr::Missing>();
}

// A failed conversion comes back as an error Value, so callers must test is_error() before they
// call boolean().
Value logical_of(const Value& v) {
    TAVRINEL_LET(b, coerce::to_bool(v));
    return Value::boolean(b);
}

Value zero_if_empty(Value v) {
    return v.is_empty() ? Value(0.0) : v;
}

// A LAMBDA argument: the evaluated result when it is one, the error, else #VALUE!.
std::expected<eval::LambdaPtr, ErrorKind> lambda_arg(Eval& ev, const Expr& e) {
    Ev r = ev.eval(e);
    if (r.is_lambda()) return r.lambda();
    if (r.is_error()) return std::unexpected(r.value().error());
    return std::unexpected(ErrorKind::Value);
}

// The result is dereferenced, so callers get a value or an array even when the lambda's body
// yields a reference.
Value call_lambda(Eval& ev, const eval::Lambda& l, std::vector<Value> args) {
    std::vector<Ev> evs;
    evs.reserve(args.size());
    for (Value& v : args) evs.emplace_back(std::move(v));
    return ev.deref(ev.apply_inner(l, std::move(evs), {}));
}

// A name qualified with a sheet cannot be bound, so LET and LAMBDA accept only plain names.
bool bare_name(const Expr& e) {
    auto* n = e.as<Expr::Name>();
    return n && n->sheet.is_own();
}

// Returns a reference into v, or v itself for a scalar, so v must stay alive while the result is
// used.
const Value& broadcast_or_scalar(const Value& v, std::size_t i, std::size_t j) {
    return v.is_array() ? eval::broadcast_at(v.array(), i, j) : v;
}

}  // namespace

// With a single condition only the chosen branch is evaluated, and its result is returned as it
// is, so a reference stays a reference. An array condition needs both branches, each evaluated
// once before the loop, because different elements may choose differently.
Ev if_fn(Eval& ev, std::span<const Expr> args) {
    Value cond = ev.deref(ev.eval(args[0]));
    if (!cond.is_array()) {
        Value b = logical_of(cond);
        if (b.is_error()) return Ev(b);
        if (b.boolean()) {
            // An absent branch gives the logical value itself, while one left blank between
            // separators gives 0: IF(TRUE) is TRUE but IF(TRUE,) is 0.
            if (args.size() == 1) return Ev(Value::boolean(true));
            if (missing(args[1])) return Ev(Value(0.0));
            return ev.eval(args[1]);
        }
        if (args.size() < 3) return Ev(Value::boolean(false));
        if (missing(args[2])) return Ev(Value(0.0));
        return ev.eval(args[2]);
    }
    Value t = args.size() == 1 ? Value::boolean(true) : missing(args[1]) ? Value(0.0) : ev.deref(ev.eval(args[1]));
    Value f = args.size() < 3 ? Value::boolean(false) : missing(args[2]) ? Value(0.0) : ev.deref(ev.eval(args[2]));
    std::size_t rows = 1, cols = 1;
    for (const Value* v : {&cond, &t, &f})
        if (v->is_array()) {
            rows = eval::combine(rows, v->array().rows);
            cols = eval::combine(cols, v->array().cols);
        }
    // The product is taken in 64 bits and checked before the array is allocated.
    if (!eval::array_fits(std::uint64_t(rows) * cols)) return Ev(ErrorKind::Calc);
    Array out(rows, cols);
    for (std::size_t i = 0, done = 0; i < rows; ++i)
        for (std::size_t j = 0; j < cols; ++j) {
            // Work is charged in blocks of 4096 elements, at the 4096th, the 8192nd and so on, so
            // a huge array can be stopped midway without paying for a check on each element.
            if ((++done & 0xFFF) == 0 && !eval::spend_polled(0x1000)) return Ev(ErrorKind::Calc);
            Value b = logical_of(broadcast_or_scalar(cond, i, j));
            // An error in the condition spoils just its own element, not the whole result.
            if (b.is_error()) {
                out.at(i, j) = b;
                continue;
            }
            out.at(i, j) = zero_if_empty(broadcast_or_scalar(b.boolean() ? t : f, i, j));
        }
    return Ev(eval::array_result(std::move(out)));
}

// Conditions and results must come in pairs. They are tried in order, and nothing after the first
// true condition is evaluated; an error in a condition ends the search, and no match gives #N/A.
Ev ifs_fn(Eval& ev, std::span<const Expr> args) {
    if (args.size() % 2) return Ev(ErrorKind::Value);
    for (std::size_t i = 0; i < args.size(); i += 2) {
        Value b = logical_of(ev.scalar(args[i]));
        if (b.is_error()) return Ev(b);
        if (b.boolean()) return ev.eval(args[i + 1]);
    }
    return Ev(ErrorKind::NA);
}

namespace {

// Shared by IFERROR and IFNA; na_only narrows the errors caught to #N/A. The fallback is evaluated
// only once an error has been found, so its cost and its own errors do not appear otherwise.
Ev iferror_body(Eval& ev, std::span<const Expr> args, bool na_only) {
    auto caught = [&](const Value& v) { return v.is_error() && (!na_only || v.error() == ErrorKind::NA); };
    Ev first = ev.eval(args[0]);
    if (first.is_lambda()) return first;
    bool reference = first.is_areas();
    // deref below consumes first, so a copy of the reference is kept. When nothing is caught the
    // caller gets the reference back instead of the values read from it.
    Ev kept = reference ? first : Ev();
    Value v = ev.deref(std::move(first));
    if (!v.is_array()) {
        if (caught(v)) return ev.eval(args[1]);
        return reference ? kept : Ev(std::move(v));
    }
    const Array& a = v.array();
    bool any = false;
    for (const Value& x : a.values) any = any || caught(x);
    if (!any) return reference ? kept : Ev(std::move(v));
    Value fallback = ev.deref(ev.eval(args[1]));
    std::size_t rows = a.rows, cols = a.cols;
    // An array fallback can enlarge the result, so its shape is combined with that of the first
    // argument.
    if (fallback.is_array()) {
        rows = eval::combine(rows, fallback.array().rows);
        cols = eval::combine(cols, fallback.array().cols);
    }
    if (!eval::array_fits(std::uint64_t(rows) * cols)) return Ev(ErrorKind::Calc);
    Array out(rows, cols);
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < cols; ++j) {
            const Value& x = eval::broadcast_at(a, i, j);
            // Empty elements taken from the fallback become 0, while elements that were not caught
            // are copied unchanged.
            out.at(i, j) = caught(x) ? zero_if_empty(broadcast_or_scalar(fallback, i, j)) : x;
        }
    return Ev(eval::array_result(std::move(out)));
}

}  // namespace

Ev iferror(Eval& ev, std::span<const Expr> args) {
    return iferror_body(ev, args, false);
}
Ev ifna(Eval& ev, std::span<const Expr> args) {
    return iferror_body(ev, args, true);
}

namespace {

// AND, OR and XOR over the counted logical values.
struct Logic {
    // The numbers matter: logic compares the mode with 0 and 1 directly.
    enum Op : int { And = 0, Or = 1, Xor = 2 };
};

// Counts the logical values and the true ones among them, then decides by mode. There is no early
// exit on a deciding value: AND(FALSE,1/0) still evaluates the division and returns its error.
Ev logic(Eval& ev, std::span<const Expr> args, Logic::Op mode) {
    std::size_t counted = 0, trues = 0;
    auto take = [&](const Value& v) -> std::optional<ErrorKind> {
        switch (v.kind()) {
            case Value::Kind::Number:
                ++counted;
                trues += v.number() != 0;
                break;
            case Value::Kind::Bool:
                ++counted;
                trues += v.boolean();
                break;
            case Value::Kind::Error:
                return v.error();
            // Text and empty cells met in a range or an array are left out of the count, so they
            // cannot make AND false.
            default:
                break;
        }
        return std::nullopt;
    };
    for (const Expr& a : args) {
        if (missing(a)) continue;
        Ev r = ev.eval(a);
        if (r.is_lambda()) return Ev(ErrorKind::Value);
        if (r.is_areas()) {
            for (const eval::Area& area : r.areas()) {
                // Clipping and visiting only occupied cells keeps a whole-column reference cheap;
                // skipped cells are empty and would not count anyway.
                eval::Area clipped = ev.clip(area);
                for (auto [row, col] : ev.occupied(clipped))
                    if (auto e = take(ev.cell_value(clipped.sheet, row, col))) return Ev(*e);
            }
            continue;
        }
        const Value& v = r.value();
        // Text given directly as an argument is converted, and fails with an error if it cannot
        // be, unlike text inside a range.
        if (v.is_text()) {
            Value b = logical_of(v);
            if (b.is_error()) return Ev(b);
            if (auto e = take(b)) return Ev(*e);
        } else if (v.is_array()) {
            for (const Value& x : v.array().values)
                if (auto e = take(x)) return Ev(*e);
        } else if (auto e = take(v)) {
            return Ev(*e);
        }
    }
    // With nothing counted there is no answer; without this check AND would be true, as 0 equals
    // 0.
    if (counted == 0) return Ev(ErrorKind::Value);
    // XOR is true for an odd number of true values: three give TRUE, two give FALSE.
    bool r = mode == 0 ? trues == counted : mode == 1 ? trues > 0 : trues % 2 == 1;
    return Ev(Value::boolean(r));
}

}  // namespace

Ev and_fn(Eval& ev, std::span<const Expr> args) {
    return logic(ev, args, Logic::And);
}
Ev or_fn(Eval& ev, std::span<const Expr> args) {
    return logic(ev, args, Logic::Or);
}
Ev xor_fn(Eval& ev, std::span<const Expr> args) {
    return logic(ev, args, Logic::Xor);
}

Value not_fn(std::span<const Value> args) {
    Value b = logical_of(args[0]);
    if (b.is_error()) return b;
    return Value::boolean(!b.boolean());
}
Value true_fn(std::span<const Value>) {
    return Value::boolean(true);
}
Value false_fn(std::span<const Value>) {
    return Value::boolean(false);
}

// The values after the first argument are compared in order, and only the result of the matching
// one is evaluated.
Ev switch_fn(Eval& ev, std::span<const Expr> args) {
    Value x = ev.scalar(args[0]);
    if (x.is_error()) return Ev(x);
    std::size_t rest = args.size() - 1;
    for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
        Value y = ev.scalar(args[i]);
        if (y.is_error()) return Ev(y);
        // Kinds must agree before the comparison, so the number 1 matches neither the text "1" nor
        // TRUE.
        if (x.kind() == y.kind() && coerce::compare(x, y) == 0) return ev.eval(args[i + 1]);
    }
    // An odd number of arguments after the first means that the last one is a default.
    // SWITCH(x,1,"a","other") has three, so the loop tests only 1 and "other" is left over.
    if (rest % 2) return ev.eval(args.back());
    return Ev(ErrorKind::NA);
}

Ev let_fn(Eval& ev, std::span<const Expr> args) {
    // Name and value pairs plus the final expression always make an odd count.
    if (args.size() % 2 == 0) return Ev(ErrorKind::Value);
    // A unit of calls for the LET and one for each name it binds.
    if (!eval::spend_call(args.size() / 2 + 1)) return Ev(ErrorKind::Calc);
    // Counts the bindings this call has added, so that pop removes just those and leaves the ones
    // of an enclosing LET or LAMBDA. Every return after this point must pop first.
    std::size_t pushed = 0;
    auto pop = [&] { ev.bindings.resize(ev.bindings.size() - pushed); };
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (!bare_name(args[i])) {
            pop();
            return Ev(ErrorKind::Value);
        }
        // The value is evaluated before its name is pushed, so it sees earlier names but not its
        // own. LET(a,2,b,a*3,b+1) binds a to 2 and b to 6 and gives 7.
        Ev v = ev.eval(args[i + 1]);
        ev.bindings.push_back({value::Text(args[i].as<Expr::Name>()->name.handle()), std::move(v)});
        ++pushed;
    }
    // The final expression needs the bindings, so they are dropped only after it has been
    // evaluated.
    Ev r = ev.eval(args.back());
    pop();
    return r;
}

// All arguments but the last are parameter names and the last is the body, which is stored here
// and not evaluated.
Ev lambda_fn(Eval& ev, std::span<const Expr> args) {
    auto l = std::make_shared<eval::Lambda>();
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (!bare_name(args[i])) return Ev(ErrorKind::Value);
        l->params.emplace_back(args[i].as<Expr::Name>()->name.handle());
    }
    // The bindings visible now are stored with the lambda, so its body can still use the names of
    // a LET that has ended by the time of the call.
    l->captured = ev.visible_bindings();
    // The body is copied into shared ownership, so the lambda does not depend on the lifetime of
    // args.
    l->body = std::make_shared<const Expr>(args.back());
    return Ev(eval::LambdaPtr(std::move(l)));
}

Ev map_fn(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(l, lambda_arg(ev, args.back()));
    std::vector<value::SharedArray> arrays;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        TAVRINEL_LET(a, array_arg(ev, args[i]));
        arrays.push_back(a);
    }
    // The first array sets the shape of the result. This relies on at least one array standing
    // before the lambda, or arrays would be empty.
    const Array& first = *arrays[0];
    if (!eval::array_fits(first.values.size())) return Ev(ErrorKind::Calc);
    Array out(first.rows, first.cols);
    for (std::size_t i = 0; i < out.values.size(); ++i) {
        if (ev.cancelled()) return Ev(ErrorKind::Calc);
        std::vector<Value> call;
        // The arrays are matched by position in their flat list of values. If the first has six
        // elements and the second four, the last two calls receive #N/A for the second.
        for (const auto& a : arrays) call.push_back(i < a->values.size() ? a->values[i] : Value(ErrorKind::NA));
        Value r = call_lambda(ev, *l, std::move(call));
        if (r.is_array()) return Ev(ErrorKind::Calc);
        out.values[i] = zero_if_empty(std::move(r));
    }
    return Ev(eval::array_result(std::move(out)));
}

namespace {

// Shared by REDUCE and SCAN. With a start of 0, the array {1,2,3} and a lambda that adds, the
// accumulator goes 1, 3, 6: REDUCE returns 6 and SCAN returns {1,3,6}. For REDUCE, out stays 0 by
// 0 and is not written.
Ev reduce_body(Eval& ev, std::span<const Expr> args, bool scan) {
    Value acc = missing(args[0]) ? Value(0.0) : ev.deref(ev.eval(args[0]));
    TAVRINEL_LET(arr, array_arg(ev, args[1]));
    TAVRINEL_LET(l, lambda_arg(ev, args[2]));
    const Array& a = *arr;
    if (scan && !eval::array_fits(a.values.size())) return Ev(ErrorKind::Calc);
    Array out(scan ? a.rows : 0, scan ? a.cols : 0);
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        if (ev.cancelled()) return Ev(ErrorKind::Calc);
        acc = zero_if_empty(call_lambda(ev, *l, {acc, a.values[i]}));
        if (scan) {
            // SCAN stores each step in one element, which cannot hold an array. REDUCE has no such
            // test, so its accumulator may be an array.
            if (acc.is_array()) return Ev(ErrorKind::Calc);
            out.values[i] = acc;
        }
    }
    if (scan) return Ev(eval::array_result(std::move(out)));
    return Ev(std::move(acc));
}

// Shared by BYROW and BYCOL. For an array of 2 rows and 3 columns, BYROW passes two lines of 1 by
// 3 and returns 2 by 1, while BYCOL passes three lines of 2 by 1 and returns 1 by 3.
Ev by_body(Eval& ev, std::span<const Expr> args, bool rows) {
    TAVRINEL_LET(arr, array_arg(ev, args[0]));
    TAVRINEL_LET(l, lambda_arg(ev, args[1]));
    const Array& a = *arr;
    std::size_t n = rows ? a.rows : a.cols;
    // Covers the result and one line together, since only one line is alive at a time.
    if (!eval::array_fits(n + (rows ? a.cols : a.rows))) return Ev(ErrorKind::Calc);
    Array out(rows ? n : 1, rows ? 1 : n);
    for (std::size_t k = 0; k < n; ++k) {
        if (ev.cancelled()) return Ev(ErrorKind::Calc);
        Array line(rows ? 1 : a.rows, rows ? a.cols : 1);
        for (std::size_t m = 0; m < line.values.size(); ++m) line.values[m] = rows ? a.at(k, m) : a.at(m, k);
        Value r = call_lambda(ev, *l, {eval::array_result(std::move(line))});
        if (r.is_array()) return Ev(ErrorKind::Calc);
        out.values[k] = zero_if_empty(std::move(r));
    }
    return Ev(eval::array_result(std::move(out)));
}

}  // namespace

Ev reduce(Eval& ev, std::span<const Expr> args) {
    return reduce_body(ev, args, false);
}
Ev scan(Eval& ev, std::span<const Expr> args) {
    return reduce_body(ev, args, true);
}
Ev byrow(Eval& ev, std::span<const Expr> args) {
    return by_body(ev, args, true);
}
Ev bycol(Eval& ev, std::span<const Expr> args) {
    return by_body(ev, args, false);
}

Ev makearray(Eval& ev, std::span<const Expr> args) {
    Value rv = ev.scalar(args[0]);
    Value cv = ev.scalar(args[1]);
    TAVRINEL_LET(given_rows, coerce::to_number_in(rv, date::DateSystem::Date1900));
    TAVRINEL_LET(given_cols, coerce::to_number_in(cv, date::DateSystem::Date1900));
    // Fractions are cut off, so 2.9 rows become 2.
    double rows = std::trunc(given_rows), cols = std::trunc(given_cols);
    // The tests are written as !(x >= 1) so that a NaN is refused too. The product is formed in
    // double, where it cannot wrap, and the limit is applied before the conversions to integers
    // below.
    if (!(rows >= 1) || !(cols >= 1) || rows * cols > MAX_MADE) return Ev(ErrorKind::Value);
    TAVRINEL_LET(l, lambda_arg(ev, args[2]));
    if (!eval::array_fits(std::uint64_t(rows * cols))) return Ev(ErrorKind::Calc);
    Array out{static_cast<std::size_t>(rows), static_cast<std::size_t>(cols)};
    for (std::size_t i = 0; i < out.rows; ++i)
        for (std::size_t j = 0; j < out.cols; ++j) {
            if (ev.cancelled()) return Ev(ErrorKind::Calc);
            // The lambda receives row and column numbers counted from 1, so the first call gets 1
            // and 1.
            Value r = call_lambda(ev, *l, {Value(double(i + 1)), Value(double(j + 1))});
            // An array inside an array would nest without bound through REDUCE.
            if (r.is_array()) return Ev(ErrorKind::Calc);
            out.at(i, j) = zero_if_empty(std::move(r));
        }
    return Ev(eval::array_result(std::move(out)));
}

}  // namespace tavrinel_calc::functions::logical

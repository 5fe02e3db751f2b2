// The body of CHOOSE.
#include "tavrinel-calc/functions/lookup/choose.h"

#include <cmath>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/eval/coerce.h"

namespace tavrinel_calc::functions::logical {

using ast::Expr;
using eval::Ev;
using eval::Eval;
using value::Array;
using value::ErrorKind;
using value::Value;

namespace {

bool missing(const Expr& e) {
    return e.is<Expr::Missing>();
}

}  // namespace

// A single index evaluates only the choice it picks; an array of indexes evaluates the written
// choices once each, then picks per cell.
Ev choose(Eval& ev, std::span<const Expr> args) {
    Value index = ev.deref(ev.eval(args[0]));
    std::size_t choices = args.size() - 1;
    // Gives a one-based choice number, dropping the fraction after the lower check: 2.9 picks 2,
    // 0.9 is an error, and with three choices 3.7 still picks 3.
    auto pick = [&](const Value& v) -> std::expected<std::size_t, ErrorKind> {
        TAVRINEL_LET(n, coerce::to_number_in(v, date::DateSystem::Date1900));
        if (n < 1) return std::unexpected(ErrorKind::Value);
        double k = std::trunc(n);
        if (k > double(choices)) return std::unexpected(ErrorKind::Value);
        return std::size_t(k);
    };
    if (!index.is_array()) {
        TAVRINEL_LET(k, pick(index));
        // args[0] is the index itself, so k addresses its choice without a shift.
        if (missing(args[k])) return Ev(Value(0.0));
        // Returned as evaluated, not dereferenced, so a choice that is a reference can remain one.
        return ev.eval(args[k]);
    }
    std::vector<Value> vals;
    for (std::size_t i = 1; i < args.size(); ++i)
        vals.push_back(missing(args[i]) ? Value() : ev.deref(ev.eval(args[i])));
    const Array& idx = index.array();
    // Checked before the result array is allocated.
    if (!eval::array_fits(idx.values.size())) return Ev(ErrorKind::Calc);
    Array out(idx.rows, idx.cols);
    for (std::size_t i = 0; i < idx.values.size(); ++i) {
        auto k = pick(idx.values[i]);
        // A bad index fails only its own cell.
        if (!k) {
            out.values[i] = Value(k.error());
            continue;
        }
        // vals begins with the first choice, hence the shift by one.
        const Value& c = vals[*k - 1];
        out.values[i] = c.is_array() ? (c.array().values.empty() ? Value() : c.array().values[0]) : c;
    }
    return Ev(eval::array_result(std::move(out)));
}

}  // namespace tavrinel_calc::functions::logical

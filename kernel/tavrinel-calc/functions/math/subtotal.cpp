// SUBTOTAL, AGGREGATE and PERCENTOF: aggregates that can leave out hidden
// rows, nested subtotals and error values.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "tavrinel-base/ascii.h"
#include "tavrinel-base/try.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/formula/print.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/math/matrix.h"
#include "tavrinel-calc/functions/number_args.h"
#include "tavrinel-calc/functions/stats/stats.h"

namespace tavrinel_calc::functions::table {

namespace {

using ast::Expr;
using eval::Ev;
using eval::Eval;
using value::ErrorKind;
using value::Value;

// What to leave out when collecting from references: cells with a nested subtotal, rows hidden by
// a filter, and hidden rows.
struct Flags {
    bool nested = false;
    bool filtered = false;
    bool hidden = false;
};

// Looks for the calls in the formula's printed, uppercased text, so one buried in a larger
// expression, such as 1+SUBTOTAL(9,A1:A3), counts too.
bool holds_nested_subtotal(const Eval& ev, std::size_t s, std::uint32_t r, std::uint32_t c) {
    auto expr = ev.book.formula_expr(s, r, c);
    if (!expr) return false;
    std::string text;
    print::write_expr(text, *expr);
    for (char& ch : text) ch = tavrinel_base::ascii::upper(ch);
    return text.find("SUBTOTAL(") != std::string::npos || text.find("AGGREGATE(") != std::string::npos;
}

// Collects the values to aggregate, in argument order. The flags act only on references, since a
// computed value or array has no rows to hide. An argument that is itself an error ends the
// collection, while errors inside arrays or cells are kept for the caller to report or drop.
std::expected<std::vector<Value>, ErrorKind> subtotal_values(Eval& ev, std::span<const Expr> args, Flags f) {
    std::vector<Value> out;
    for (const Expr& e : args) {
        Ev r = ev.eval(e);
        if (r.is_lambda()) return std::unexpected(ErrorKind::Value);
        if (r.is_value()) {
            const Value& v = r.value();
            if (v.is_error()) return std::unexpected(v.error());
            if (v.is_array())
                out.insert(out.end(), v.array().values.begin(), v.array().values.end());
            else
                out.push_back(v);
            continue;
        }
        for (const eval::Area& area : r.areas()) {
            eval::Area a = ev.clip(area);
            if (a.sheet >= ev.book.sheets.size()) continue;
            const book::Sheet& sheet = ev.book.sheets[a.sheet];
            for (auto [row, col] : ev.occupied(a)) {
                if (ev.cancelled()) return std::unexpected(ErrorKind::Calc);
                bool hidden = sheet.hidden_rows.contains(row);
                // A filtered row stays in unless the filter flag is set, or it is also hidden and
                // hidden rows are left out.
                if (sheet.filtered_rows.contains(row)) {
                    if (f.filtered || (f.hidden && hidden)) continue;
                } else if (f.hidden && hidden) {
                    continue;
                }
                if (f.nested && holds_nested_subtotal(ev, a.sheet, row, col)) continue;
                out.push_back(ev.cell_value(a.sheet, row, col));
            }
        }
    }
    return out;
}

// Sorts ascending. Short lists use an insertion sort that leaves equal values in place; longer
// ones put -0.0 before 0.0.
void sort_numbers(std::vector<double>& xs) {
    if (xs.size() <= 20) {
        for (std::size_t i = 1; i < xs.size(); ++i)
            for (std::size_t j = i; j > 0 && xs[j] < xs[j - 1]; --j) std::swap(xs[j], xs[j - 1]);
        return;
    }
    std::stable_sort(xs.begin(), xs.end(),
                     [](double a, double b) { return a < b || (a == b && std::signbit(a) && !std::signbit(b)); });
}

// Finds the most frequent value that occurs at least twice; found stays false if nothing repeats.
// The second pass follows input order and needs a strictly higher count to switch, so the first
// value wins a tie: {1,2,2,1} gives 1. Zeros of either sign share one count.
double mode_of(const std::vector<double>& xs, bool& found) {
    std::unordered_map<double, std::size_t> counts;
    for (double x : xs) ++counts[x == 0 ? 0.0 : x];
    std::size_t best = 1;
    double mode = 0;
    found = false;
    for (double x : xs) {
        std::size_t n = counts[x == 0 ? 0.0 : x];
        if (n >= 2 && n > best) {
            best = n;
            mode = x;
            found = true;
        }
    }
    return mode;
}

// Reads function_num, options or k: implicit intersection, then a number.
std::expected<double, ErrorKind> number_arg(Eval& ev, const Expr& e) {
    return stats::scalar_num(ev, e);
}

// Converting a negative, NaN or oversized double to an integer is undefined, so those are settled
// first. Zero and below become 0, which both callers refuse as a function number but AGGREGATE
// accepts as an option.
std::uint32_t clamp_u32(double x) {
    if (!(x > 0)) return 0;
    return x >= 4294967295.0 ? 4294967295u : std::uint32_t(std::trunc(x));
}

// Returns an empty value when there is no error, so callers must test the result with is_error.
Value first_error(const std::vector<Value>& vals) {
    for (const Value& v : vals)
        if (v.is_error()) return v;
    return Value();
}

}  // namespace

// Applies function 1 to 19 to values already filtered. Most cases work on the numbers alone;
// function 3 goes back to the full list because it counts everything that isn't empty, errors
// included.
std::expected<double, ErrorKind> apply_fn(std::uint32_t fn, std::span<const Value> values, std::optional<double> k) {
    if (fn < 1 || fn > 19) return std::unexpected(ErrorKind::Value);
    std::vector<double> xs;
    for (const Value& v : values)
        if (v.is_number()) xs.push_back(v.number());
    double n = double(xs.size());
    auto sum = [&] {
        // Negative zero is the true neutral start for addition: a sum of nothing but -0.0 keeps
        // its sign, which a start of 0.0 would lose.
        double s = -0.0;
        for (double x : xs) s += x;
        return s;
    };
    switch (fn) {
        case 1:
            if (xs.empty()) return std::unexpected(ErrorKind::Div0);
            return sum() / n;
        case 2:
            return n;
        case 3: {
            std::size_t c = 0;
            for (const Value& v : values) c += !v.is_empty();
            return double(c);
        }
        case 4:
        case 5: {
            // NaN is skipped, since as the first candidate it would win every later comparison.
            // With no number left the result is 0.
            std::optional<double> best;
            for (double x : xs) {
                if (std::isnan(x)) continue;
                if (!best || (fn == 4 ? x > *best : x < *best)) best = x;
            }
            return best.value_or(0.0);
        }
        case 6: {
            if (xs.empty()) return 0.0;
            double p = 1;
            for (double x : xs) p *= x;
            return p;
        }
        case 7:
        case 8:
        case 10:
        case 11: {
            TAVRINEL_LET(v, stats::var(xs, fn == 7 || fn == 10));
            return fn <= 8 ? std::sqrt(v) : v;
        }
        case 9:
            return sum();
        // Median: {4,1,3,2} sorts to 1, 2, 3, 4 and averages the middle two to 2.5.
        case 12: {
            if (xs.empty()) return std::unexpected(ErrorKind::Num);
            sort_numbers(xs);
            std::size_t m = xs.size() / 2;
            return xs.size() % 2 ? xs[m] : (xs[m - 1] + xs[m]) * 0.5;
        }
        case 13: {
            bool found = false;
            double m = mode_of(xs, found);
            if (!found) return std::unexpected(ErrorKind::NA);
            return m;
        }
        default:
            break;
    }
    // Functions from 14 up need k. SUBTOTAL passes none, but its function numbers stop at 11.
    if (!k) return std::unexpected(ErrorKind::Value);
    if (fn == 14 || fn == 15) {
        // A fractional rank rounds up, so k=1.2 picks the second value. The range test below also
        // covers an empty list, where n is 0.
        double rank = std::ceil(*k);
        sort_numbers(xs);
        if (fn == 14) std::reverse(xs.begin(), xs.end());
        if (!(rank >= 1 && rank <= n)) return std::unexpected(ErrorKind::Num);
        return xs[std::size_t(rank) - 1];
    }
    if (fn == 16 || fn == 18) return stats::percentile(xs, *k, fn == 16);
    double q = std::trunc(*k);
    // Quartiles become percentiles in steps of 0.25, so 3 means 0.75. Function 17 accepts the ends
    // 0 and 4; function 19 doesn't.
    if (fn == 17 ? !(q >= 0 && q <= 4) : !(q >= 1 && q <= 3)) return std::unexpected(ErrorKind::Num);
    return stats::percentile(xs, q * 0.25, fn == 17);
}

Ev subtotal(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(fnum, number_arg(ev, args[0]));
    std::uint32_t n = clamp_u32(fnum);
    // 101 to 111 name the same functions as 1 to 11 but also skip hidden rows: 109 sums like 9.
    // Numbers from 12 to 100 fall through to #VALUE!.
    std::uint32_t fn = n < 101 ? n : n - 100;
    if (fn < 1 || fn > 11) return Ev(ErrorKind::Value);
    TAVRINEL_LET(vals, subtotal_values(ev, args.subspan(1), Flags{true, true, n >= 101}));
    // The two counting functions go on despite collected errors; for the others the first error is
    // the result.
    if (fn != 2 && fn != 3)
        if (Value e = first_error(vals); e.is_error()) return Ev(e);
    TAVRINEL_LET(r, apply_fn(fn, vals, std::nullopt));
    return Ev(number_result(r));
}

Ev aggregate(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(fnum, number_arg(ev, args[0]));
    TAVRINEL_LET(opts, number_arg(ev, args[1]));
    std::uint32_t f = clamp_u32(fnum), o = clamp_u32(opts);
    if (f < 1 || f > 19 || o > 7) return Ev(ErrorKind::Value);
    std::optional<double> k;
    std::span<const Expr> refs = args.subspan(2);
    // These functions take exactly one data argument followed by k, so k must be kept out of the
    // collected references.
    if (f >= 14) {
        if (args.size() != 4) return Ev(ErrorKind::Value);
        TAVRINEL_LET(kv, number_arg(ev, args[3]));
        k = kv;
        refs = args.subspan(2, 1);
    }
    // Odd options skip hidden and filtered rows, options below 4 skip nested subtotals, and 2, 3,
    // 6 and 7 drop errors. Option 5 thus skips hidden rows, keeps nested subtotals and reports
    // errors.
    bool hide = o % 2 == 1;
    TAVRINEL_LET(vals, subtotal_values(ev, refs, Flags{o < 4, hide, hide}));
    if (o == 2 || o == 3 || o == 6 || o == 7) {
        // Dropped before the computation, so that function 3 doesn't count them as filled cells.
        std::erase_if(vals, [](const Value& v) { return v.is_error(); });
    } else if (f != 2 && f != 3) {
        if (Value e = first_error(vals); e.is_error()) return Ev(e);
    }
    TAVRINEL_LET(r, apply_fn(f, vals, k));
    return Ev(number_result(r));
}

// Divides the sum of the first argument by the sum of the second: {1,2} of {1,2,3,4} is 3 / 10 =
// 0.3. A total of zero gives #DIV/0!, also when its numbers cancel out.
Ev percentof(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(part, numbers(ev, args.subspan(0, 1), false));
    TAVRINEL_LET(all, numbers(ev, args.subspan(1, 1), false));
    double a = 0, b = 0;
    for (double x : part) a += x;
    for (double x : all) b += x;
    if (b == 0) return Ev(ErrorKind::Div0);
    return Ev(number_result(a / b));
}

}  // namespace tavrinel_calc::functions::table

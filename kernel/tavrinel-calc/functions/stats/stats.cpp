// Bodies of the plain statistics aggregates.
#include "tavrinel-calc/functions/stats/stats.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/number_args.h"

namespace tavrinel_calc::functions::stats {

namespace {

using ast::Expr;
using eval::Ev;
using eval::Eval;
using value::Value;

// Joins the numeric bodies to the evaluator: an error goes out as it is, and a number passes
// through number_result, so a result that is not finite becomes #NUM!.
Ev done(Numbers r) {
    return r ? Ev(number_result(*r)) : Ev(r.error());
}

// Common path of the aggregates: collect the numbers, then hand them to f. An error while
// collecting returns before f runs. The list is local to the call, so f may sort it in place.
Ev over(Eval& ev, Nodes args, bool a_mode, Numbers (*f)(std::vector<double>&)) {
    TAVRINEL_LET(xs, numbers(ev, args, a_mode));
    return done(f(xs));
}

double total(std::span<const double> xs) {
    // Starts from -0.0, the true identity of addition: a list holding just -0.0 then sums to -0.0,
    // where a start of 0.0 would lose the sign.
    double s = -0.0;
    for (double x : xs) s += x;
    return s;
}

// S = Σ (x - m)^2 around the mean.
double squared_deviations(std::span<const double> xs) {
    // The list must not be empty, or the mean is 0 / 0; var and devsq_of check this before they
    // call.
    double m = total(xs) / double(xs.size());
    double s = -0.0;
    for (double x : xs) s += (x - m) * (x - m);
    return s;
}

Numbers mean_of(std::vector<double>& xs) {
    if (xs.empty()) return std::unexpected(ErrorKind::Div0);
    return total(xs) / double(xs.size());
}

Numbers smallest(std::vector<double>& xs) {
    // An empty list gives 0, not an error; min_element would return end() here, which must not be
    // dereferenced.
    if (xs.empty()) return 0.0;
    return *std::min_element(xs.begin(), xs.end());
}

Numbers largest(std::vector<double>& xs) {
    if (xs.empty()) return 0.0;
    return *std::max_element(xs.begin(), xs.end());
}

// Fixes the sample flag so that var fits the function pointer taken by over.
Numbers sample_var(std::vector<double>& xs) {
    return var(xs, true);
}
Numbers population_var(std::vector<double>& xs) {
    return var(xs, false);
}

Numbers sample_sd(std::vector<double>& xs) {
    auto v = var(xs, true);
    return v ? Numbers(std::sqrt(*v)) : v;
}

Numbers population_sd(std::vector<double>& xs) {
    auto v = var(xs, false);
    return v ? Numbers(std::sqrt(*v)) : v;
}

// With no number at all (a range of texts) the saving program stores #NUM!.
Numbers devsq_of(std::vector<double>& xs) {
    if (xs.empty()) return std::unexpected(ErrorKind::Num);
    return squared_deviations(xs);
}

// No number at all (an empty cell, a text) is #VALUE! to the saving
// program; numbers without a repeat are #N/A.
Numbers mode_of_some(std::vector<double>& xs) {
    if (xs.empty()) return std::unexpected(ErrorKind::Value);
    return mode(xs);
}

// Mean distance from the mean: 1, 2, 3, 6 have the mean 3 and the distances 2, 1, 0, 3, so the
// result is 6 / 4 = 1.5.
Numbers avedev_of(std::vector<double>& xs) {
    if (xs.empty()) return std::unexpected(ErrorKind::Num);
    double m = total(xs) / double(xs.size());
    double s = -0.0;
    for (double x : xs) s += std::fabs(x - m);
    return s / double(xs.size());
}

// Averages the logarithms and takes exp of the result, so that a long product cannot overflow on
// the way; 2 and 8 give 4, up to rounding. One number at or below zero makes the whole result
// #NUM!.
Numbers geomean_of(std::vector<double>& xs) {
    if (xs.empty()) return std::unexpected(ErrorKind::Num);
    double s = -0.0;
    for (double x : xs) {
        if (x <= 0) return std::unexpected(ErrorKind::Num);
        s += std::log(x);
    }
    return std::exp(s / double(xs.size()));
}

Numbers harmean_of(std::vector<double>& xs) {
    if (xs.empty()) return std::unexpected(ErrorKind::Num);
    double s = -0.0;
    for (double x : xs) {
        if (x <= 0) return std::unexpected(ErrorKind::Num);
        s += 1 / x;
    }
    // 2 and 6 give 2 / (1/2 + 1/6) = 3.
    return double(xs.size()) / s;
}

}  // namespace

Numbers scalar_num(Eval& ev, const Expr& node) {
    return number_arg(ev.scalar(node));
}

Ev agg(Eval& ev, Nodes nodes, Numbers (*f)(std::vector<double>&)) {
    return over(ev, nodes, false, f);
}

// For 2, 4, 6 the squared deviations sum to 8, so the population variance is 8 / 3 and the sample
// variance 8 / 2 = 4. A sample needs two numbers, since one would make the divisor 0.
Numbers var(std::span<const double> xs, bool sample) {
    if (xs.empty() || (sample && xs.size() < 2)) return std::unexpected(ErrorKind::Div0);
    return squared_deviations(xs) / double(sample ? xs.size() - 1 : xs.size());
}

// Turns k into a zero-based, fractional position in the sorted list and interpolates between the
// two neighbours. With 10, 20, 30, 40 and k = 0.25 the inclusive position 0.75 gives 17.5 and the
// exclusive position 0.25 gives 12.5.
Numbers percentile(std::vector<double>& xs, double k, bool inclusive) {
    if (xs.empty()) return std::unexpected(ErrorKind::Num);
    std::sort(xs.begin(), xs.end());
    double n = double(xs.size());
    double x;
    if (inclusive) {
        // Written as a negated range so that a NaN is refused as well.
        if (!(k >= 0 && k <= 1)) return std::unexpected(ErrorKind::Num);
        x = k * (n - 1);
    } else {
        if (!(k > 0 && k < 1)) return std::unexpected(ErrorKind::Num);
        x = k * (n + 1) - 1;
        // With four numbers and k = 0.1 the position is 0.1 * 5 - 1 = -0.5, before the first
        // element, hence #NUM!.
        if (x < 0 || x > n - 1) return std::unexpected(ErrorKind::Num);
    }
    std::size_t i = std::size_t(std::floor(x));
    // The last element has no right neighbour to interpolate with; k = 1 in the inclusive form
    // lands there.
    if (i + 1 < xs.size()) return xs[i] + (x - double(i)) * (xs[i + 1] - xs[i]);
    return xs[i];
}

Numbers median(std::vector<double>& xs) {
    if (xs.empty()) return std::unexpected(ErrorKind::Num);
    std::sort(xs.begin(), xs.end());
    std::size_t n = xs.size();
    if (n % 2) return xs[n / 2];
    return (xs[n / 2 - 1] + xs[n / 2]) / 2;
}

Numbers mode(std::vector<double>& xs) {
    // Occurrences counted by hashing rather than a scan per distinct value, so
    // a million distinct numbers cost a million steps, not 10^12. The first
    // value in list order among the most frequent wins, as a scan would find.
    std::unordered_map<double, std::size_t> counts;
    counts.reserve(xs.size());
    // Both zeros count under the key 0.0, and the lookup below has to use the same mapping.
    for (double x : xs) ++counts[x == 0 ? 0.0 : x];
    // Starting at 1 means a value must occur twice to win, and the strict comparison keeps the
    // earlier of two equally frequent values: 3, 5, 5, 3 gives 3.
    std::size_t best = 1;
    std::optional<double> winner;
    for (double x : xs) {
        std::size_t c = counts[x == 0 ? 0.0 : x];
        if (c > best) {
            best = c;
            winner = x;
        }
    }
    if (!winner) return std::unexpected(ErrorKind::NA);
    return *winner;
}

Ev average(Eval& ev, Nodes a) {
    return over(ev, a, false, mean_of);
}
Ev averagea(Eval& ev, Nodes a) {
    return over(ev, a, true, mean_of);
}
Ev min(Eval& ev, Nodes a) {
    return over(ev, a, false, smallest);
}
Ev mina(Eval& ev, Nodes a) {
    return over(ev, a, true, smallest);
}
Ev max(Eval& ev, Nodes a) {
    return over(ev, a, false, largest);
}
Ev maxa(Eval& ev, Nodes a) {
    return over(ev, a, true, largest);
}
Ev median_fn(Eval& ev, Nodes a) {
    return over(ev, a, false, median);
}
Ev stdev(Eval& ev, Nodes a) {
    return over(ev, a, false, sample_sd);
}
Ev stdeva(Eval& ev, Nodes a) {
    return over(ev, a, true, sample_sd);
}
Ev stdevp(Eval& ev, Nodes a) {
    return over(ev, a, false, population_sd);
}
Ev stdevpa(Eval& ev, Nodes a) {
    return over(ev, a, true, population_sd);
}
Ev var_s(Eval& ev, Nodes a) {
    return over(ev, a, false, sample_var);
}
Ev vara(Eval& ev, Nodes a) {
    return over(ev, a, true, sample_var);
}
Ev var_p(Eval& ev, Nodes a) {
    return over(ev, a, false, population_var);
}
Ev varpa(Eval& ev, Nodes a) {
    return over(ev, a, true, population_var);
}
Ev devsq(Eval& ev, Nodes a) {
    return over(ev, a, false, devsq_of);
}
Ev avedev(Eval& ev, Nodes a) {
    return over(ev, a, false, avedev_of);
}
Ev geomean(Eval& ev, Nodes a) {
    return over(ev, a, false, geomean_of);
}
Ev harmean(Eval& ev, Nodes a) {
    return over(ev, a, false, harmean_of);
}
Ev mode_fn(Eval& ev, Nodes a) {
    return over(ev, a, false, mode_of_some);
}

// --- Counts ---------------------------------------------------------------------

Ev count(Eval& ev, Nodes args) {
    // The rules depend on where a value comes from. Cells and array elements count just when they
    // are numbers, while a direct argument also counts as a logical, an empty value or a text that
    // parses as a number. Errors are passed over, not returned.
    double n = 0;
    for (const Expr& a : args) {
        if (a.is<Expr::Missing>()) continue;
        Ev r = ev.eval(a);
        if (r.is_lambda()) continue;
        if (r.is_areas()) {
            for (const eval::Area& area : r.areas()) {
                eval::Area clipped = ev.clip(area);
                for (auto [row, col] : ev.occupied(clipped))
                    if (ev.cell_value(clipped.sheet, row, col).is_number()) ++n;
            }
            continue;
        }
        const Value& v = r.value();
        switch (v.kind()) {
            case Value::Kind::Number:
            case Value::Kind::Bool:
            case Value::Kind::Empty:
                ++n;
                break;
            case Value::Kind::Text:
                if (coerce::parse_number(v.text_view())) ++n;
                break;
            case Value::Kind::Array:
                for (const Value& x : v.array().values) n += x.is_number();
                break;
            case Value::Kind::Error:
                break;
        }
    }
    return Ev(Value(n));
}

Ev counta(Eval& ev, Nodes args) {
    // Unlike COUNT, a direct argument that is neither a reference nor an array counts whatever it
    // holds, errors included; cells and array elements count unless they are empty.
    double n = 0;
    for (const Expr& a : args) {
        if (a.is<Expr::Missing>()) continue;
        Ev r = ev.eval(a);
        if (r.is_areas()) {
            for (const eval::Area& area : r.areas()) {
                eval::Area clipped = ev.clip(area);
                for (auto [row, col] : ev.occupied(clipped))
                    if (!ev.cell_value(clipped.sheet, row, col).is_empty()) ++n;
            }
        } else if (r.is_value() && r.value().is_array()) {
            for (const Value& x : r.value().array().values) n += !x.is_empty();
        } else {
            ++n;
        }
    }
    return Ev(Value(n));
}

Ev countblank(Eval& ev, Nodes args) {
    Ev r = ev.eval(args[0]);
    if (r.is_error()) return r;
    if (!r.is_areas()) return Ev(ErrorKind::Value);
    double n = 0;
    for (const eval::Area& area : r.areas()) {
        // Takes every cell of the unclipped area as blank, then subtracts the occupied cells that
        // hold something other than an empty text. Ten cells with three numbers and one empty text
        // give 10 - 3 = 7.
        n += double(area.cells());
        eval::Area clipped = ev.clip(area);
        for (auto [row, col] : ev.occupied(clipped)) {
            Value v = ev.cell_value(clipped.sheet, row, col);
            if (!v.is_empty() && !(v.is_text() && v.text_view().empty())) --n;
        }
    }
    return Ev(Value(n));
}

// --- Order statistics ---------------------------------------------------------------

namespace {

// Sorts the list once, then maps the second argument over it, so an array of positions gives an
// array of results, each with its own value or error. LARGE of 5, 9, 7 at 2 reads 9, 7, 5 and
// gives 7.
Ev kth(Eval& ev, Nodes args, bool largest_first) {
    TAVRINEL_LET(xs, numbers(ev, args.first(1), false));
    std::sort(xs.begin(), xs.end());
    if (largest_first) std::reverse(xs.begin(), xs.end());
    Value ks = ev.deref(ev.eval(args[1]));
    return Ev(eval::map1(ks, [&](const Value& v) -> Value {
        TAVRINEL_LET(k, number_arg(v));
        // A fractional position rounds up: 1.2 asks for the second element.
        double i = std::ceil(k);
        // Must precede the conversion to an index; it also refuses a NaN and, as the size is then
        // 0, every position in an empty list.
        if (!(i >= 1 && i <= double(xs.size()))) return Value(ErrorKind::Num);
        return number_result(xs[std::size_t(i) - 1]);
    }));
}

Ev pct(Eval& ev, Nodes args, bool inclusive) {
    TAVRINEL_LET(xs, numbers(ev, args.first(1), false));
    TAVRINEL_LET(k, scalar_num(ev, args[1]));
    return done(percentile(xs, k, inclusive));
}

Ev quart(Eval& ev, Nodes args, bool inclusive) {
    TAVRINEL_LET(xs, numbers(ev, args.first(1), false));
    TAVRINEL_LET(q, scalar_num(ev, args[1]));
    // Drops the fraction first, so 2.9 means quartile 2, which becomes k = 0.5. The inclusive form
    // takes 0 to 4, the exclusive one 1 to 3.
    double quarter = std::trunc(q);
    if (inclusive ? !(quarter >= 0 && quarter <= 4) : !(quarter >= 1 && quarter <= 3)) return Ev(ErrorKind::Num);
    return done(percentile(xs, quarter * 0.25, inclusive));
}

struct RankParts {
    double x;
    std::vector<double> list;
    bool ascending;
};

// Reads the arguments shared by both rank functions. The list has to be a reference, so an array
// is #VALUE!; cells without a number, errors among them, are left out. Without a third argument
// the order is descending.
std::expected<RankParts, ErrorKind> rank_parts(Eval& ev, Nodes args) {
    TAVRINEL_LET(x, scalar_num(ev, args[0]));
    Ev r = ev.eval(args[1]);
    if (r.is_error()) return std::unexpected(r.value().error());
    if (!r.is_areas()) return std::unexpected(ErrorKind::Value);
    RankParts p{x, {}, false};
    for (const eval::Area& area : r.areas()) {
        eval::Area clipped = ev.clip(area);
        for (auto [row, col] : ev.occupied(clipped)) {
            Value v = ev.cell_value(clipped.sheet, row, col);
            if (v.is_number()) p.list.push_back(v.number());
        }
    }
    if (args.size() > 2 && !args[2].is<Expr::Missing>()) {
        TAVRINEL_LET(order, scalar_num(ev, args[2]));
        p.ascending = order != 0;
    }
    return p;
}

}  // namespace

Ev large(Eval& ev, Nodes a) {
    return kth(ev, a, true);
}
Ev small(Eval& ev, Nodes a) {
    return kth(ev, a, false);
}
Ev percentile_inc(Eval& ev, Nodes a) {
    return pct(ev, a, true);
}
Ev percentile_exc(Eval& ev, Nodes a) {
    return pct(ev, a, false);
}
Ev quartile_inc(Eval& ev, Nodes a) {
    return quart(ev, a, true);
}
Ev quartile_exc(Eval& ev, Nodes a) {
    return quart(ev, a, false);
}

// The rank is one more than the count of strictly better numbers, so ties share the best place: 20
// among 10, 20, 20, 30 ranks 2 in descending order. No sort is needed.
Ev rank(Eval& ev, Nodes args) {
    TAVRINEL_LET(p, rank_parts(ev, args));
    bool found = false;
    double before = 0;
    for (double y : p.list) {
        found = found || y == p.x;
        before += p.ascending ? y < p.x : y > p.x;
    }
    if (!found) return Ev(ErrorKind::NA);
    return Ev(Value(before + 1));
}

Ev rank_avg(Eval& ev, Nodes args) {
    TAVRINEL_LET(p, rank_parts(ev, args));
    double equal = 0, before = 0;
    for (double y : p.list) {
        equal += y == p.x;
        before += p.ascending ? y < p.x : y > p.x;
    }
    if (equal == 0) return Ev(ErrorKind::NA);
    // Averages the places the ties occupy: for 20 among 10, 20, 20, 30 one number is ahead and two
    // are equal, giving 1 + 3 / 2 = 2.5.
    return Ev(Value(before + (equal + 1) / 2));
}

}  // namespace tavrinel_calc::functions::stats

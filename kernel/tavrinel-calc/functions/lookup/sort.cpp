// SORT, SORTBY, UNIQUE and FILTER, and the sort order and row gatherer they share.
#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/casefold.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/lookup/lookup.h"
#include "tavrinel-calc/functions/stats/stats.h"

namespace tavrinel_calc::functions::lookup {

namespace {

using ast::Expr;
using eval::Ev;
using eval::Eval;
using value::Array;
using value::ErrorKind;
using value::Value;

// Order between kinds of value: numbers, text, booleans, errors, then whatever else there is, such
// as empty values.
int rank(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Number:
            return 0;
        case Value::Kind::Text:
            return 1;
        case Value::Kind::Bool:
            return 2;
        case Value::Kind::Error:
            return 3;
        default:
            return 4;
    }
}

// Maps a double to an integer with the same order. Positive doubles already sort by their bits;
// for negative ones the lower 63 bits are flipped, so a larger magnitude gives a smaller integer.
// -0.0 becomes -1, just below 0.0 at 0.
std::int64_t total_order(double x) {
    auto b = std::bit_cast<std::int64_t>(x);
    return b < 0 ? b ^ INT64_MAX : b;
}

// Loops over many lines poll the cancel flag this often.
constexpr std::size_t POLL_EVERY = 16'384;

}  // namespace

// Compares by rank first and by content only within a kind. Errors compare equal to each other
// whatever their code, as do empty values, so a stable sort leaves them in their input order.
Order sort_cmp(const Value& a, const Value& b) {
    int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? Order::Less : Order::Greater;
    std::weak_ordering o = std::weak_ordering::equivalent;
    switch (a.kind()) {
        // Compared exactly, without tolerance: a sort needs an equality that is transitive, and
        // equality within a tolerance is not.
        case Value::Kind::Number:
            o = total_order(a.number()) <=> total_order(b.number());
            break;
        case Value::Kind::Text:
            o = casefold::compare_folded(a.text_view(), b.text_view());
            break;
        case Value::Kind::Bool:
            o = a.boolean() <=> b.boolean();
            break;
        default:
            break;
    }
    return o < 0 ? Order::Less : o > 0 ? Order::Greater : Order::Equal;
}

// Builds a new array from the rows or columns named in `list`, in that order; an index may occur
// more than once. Indices are not checked here, so callers must keep them inside the array. The
// list {2, 0} on a 3 x 4 array by rows gives a 2 x 4 array.
Value permute(const Array& a, std::span<const std::size_t> list, bool by_cols) {
    std::size_t rows = by_cols ? a.rows : list.size(), cols = by_cols ? list.size() : a.cols;
    if (!eval::array_fits(std::uint64_t(rows) * cols)) return Value(ErrorKind::Calc);
    Array out(rows, cols);
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < cols; ++j) out.at(i, j) = by_cols ? a.at(i, list[j]) : a.at(list[i], j);
    return eval::array_result(std::move(out));
}

namespace {

// Thrown out of a comparison to leave a sort that must stop: the sort
// itself cannot be told to, and would go on merging to the end.
struct SortStopped {};

// Sorts item indices stably by `less`; false when cancelled or out of work
// (the items are then in some order).
template <class Less>
bool sort_items(Eval& ev, std::vector<std::size_t>& items, Less less) {
    std::size_t calls = 0;
    try {
        std::stable_sort(items.begin(), items.end(), [&](std::size_t x, std::size_t y) {
            // Work is charged in blocks of POLL_EVERY comparisons, which keeps the cost of polling
            // out of most calls. The exception is caught just below and never leaves this
            // function.
            if (++calls % POLL_EVERY == 0 && (!eval::spend(POLL_EVERY) || ev.cancelled())) throw SortStopped{};
            return less(x, y);
        });
    } catch (const SortStopped&) {
        return false;
    }
    return true;
}

std::vector<std::size_t> iota(std::size_t n) {
    std::vector<std::size_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = i;
    return v;
}

}  // namespace

// Sorts a list of line indices by one key line, then copies the lines once through permute, so the
// comparisons move no values.
Ev sort(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(arr, array_arg(ev, args[0]));
    double index = 1, order = 1;
    bool by_col = false;
    if (written(args, 1)) {
        TAVRINEL_LET(x, stats::scalar_num(ev, args[1]));
        index = std::max(0.0, std::trunc(x));
    }
    if (written(args, 2)) {
        TAVRINEL_LET(x, stats::scalar_num(ev, args[2]));
        order = x;
    }
    if (written(args, 3)) {
        TAVRINEL_LET(b, coerce::to_bool(ev.scalar(args[3])));
        by_col = b;
    }
    const Array& a = *arr;
    // The key index counts across the direction being sorted: it names a column when rows are
    // sorted and a row when columns are sorted.
    if (!(index >= 1) || index > double(by_col ? a.rows : a.cols)) return Ev(ErrorKind::Value);
    if (order != 1 && order != -1) return Ev(ErrorKind::Value);
    auto k = std::size_t(index - 1);
    // Returns a reference into the source array, which `arr` keeps alive for the whole sort.
    auto key = [&](std::size_t i) -> const Value& { return by_col ? a.at(k, i) : a.at(i, k); };
    std::vector<std::size_t> items = iota(by_col ? a.cols : a.rows);
    bool desc = order < 0;
    if (!sort_items(ev, items, [&](std::size_t x, std::size_t y) {
            // Descending order swaps the operands rather than negating the result. Equal keys then
            // still compare as not less both ways, as std::stable_sort requires, and keep their
            // input order.
            return desc ? sort_cmp(key(y), key(x)) == Order::Less : sort_cmp(key(x), key(y)) == Order::Less;
        }))
        return Ev(ErrorKind::Calc);
    return Ev(permute(a, items, by_col));
}

// Arguments after the first come in pairs, a by-array and its order. Earlier pairs weigh more,
// since later ones are consulted only on ties.
Ev sortby(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(arr, array_arg(ev, args[0]));
    struct By {
        value::SharedArray a;
        double order = 1;
    };
    std::vector<By> bys;
    for (std::size_t i = 1; i < args.size(); i += 2) {
        TAVRINEL_LET(b, array_arg(ev, args[i]));
        double order = 1;
        // The order may be left out, also after the last by-array; it then stays 1, ascending.
        if (written(args, i + 1)) {
            TAVRINEL_LET(x, stats::scalar_num(ev, args[i + 1]));
            order = x;
        }
        bys.push_back({b, order});
    }
    const Array& a = *arr;
    const Array& first = *bys[0].a;
    // The first by-array sets the direction for all. A 1 x 4 one over a 5 x 4 source sorts
    // columns; a 5 x 1 one sorts rows. One row over a one-row source also means columns.
    bool by_cols = first.rows == 1 && (a.rows == 1 || (first.cols == a.cols && a.cols >= 2));
    std::size_t n = by_cols ? a.cols : a.rows;
    for (const By& b : bys) {
        if ((by_cols ? b.a->cols : b.a->rows) != n) return Ev(ErrorKind::Value);
        if (b.order != 1 && b.order != -1) return Ev(ErrorKind::Value);
    }
    // The i-th key of a by-array is its i-th value in row-major order.
    auto key = [](const Array& b, std::size_t i) -> const Value& { return b.values[i]; };
    std::vector<std::size_t> items = iota(n);
    if (!sort_items(ev, items, [&](std::size_t x, std::size_t y) {
            for (const By& b : bys) {
                Order o = sort_cmp(key(*b.a, x), key(*b.a, y));
                if (o == Order::Equal) continue;
                // For descending order the test flips: Less yields false and Greater yields true.
                // Equal was skipped above, so the flip never makes two equal items precede each
                // other.
                return (o == Order::Less) != (b.order < 0);
            }
            return false;
        }))
        return Ev(ErrorKind::Calc);
    return Ev(permute(a, items, by_cols));
}

namespace {

// Numbers equal within 2^-48 relative difference must land in the same hash
// bucket, yet that equality is not transitive. Every number gets the id of
// its cluster: sorted numbers whose neighbours lie within twice the tolerance
// share one, so any two equal numbers share a cluster (clusters may hold more
// than equal numbers; lines are compared exactly within a bucket).
// Each number's cluster, by its total order: a sorted list rather than a
// map, so that a list of millions costs no allocation per number to build
// or to free.
class NumberClusters {
  public:
    // Sorts all numbers of the array and walks them once to hand out ids. After a stop the list
    // stays empty, so `stopped` must be checked before any lookup.
    NumberClusters(Eval& ev, const Array& a) {
        std::vector<double> xs;
        // Both zeros are stored as 0.0, since total_order would otherwise give them different
        // keys; lookups must do the same.
        for (const Value& v : a.values)
            if (v.is_number()) xs.push_back(v.number() == 0 ? 0.0 : v.number());
        std::size_t calls = 0;
        try {
            std::sort(xs.begin(), xs.end(), [&](double x, double y) {
                if (++calls % POLL_EVERY == 0 && (!eval::spend(POLL_EVERY) || ev.cancelled())) throw SortStopped{};
                return x < y;
            });
        } catch (const SortStopped&) {
            stopped = true;
            return;
        }
        std::uint32_t id = 0;
        ids_.reserve(xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (i > 0) {
                double p = xs[i - 1], x = xs[i];
                // 0x1p-47 is twice the 2^-48 tolerance. Closeness chains: 1, 1 + 2^-48 and 1 +
                // 2^-47 all share an id because each is near its neighbour, while a following 2
                // starts a new one. Zero is near only to zero, and numbers of opposite sign are
                // never near.
                bool near = p == x || (p != 0 && x != 0 && (p < 0) == (x < 0) &&
                                       std::fabs(x - p) <= std::fmax(std::fabs(p), std::fabs(x)) * 0x1p-47);
                if (!near) ++id;
            }
            std::int64_t key = total_order(xs[i]);
            // Equal numbers are adjacent after sorting, so looking at the last entry is enough to
            // store each key once. Keys come out ascending, which the binary search below relies
            // on.
            if (ids_.empty() || ids_.back().first != key) ids_.emplace_back(key, id);
        }
    }
    std::uint32_t operator[](std::int64_t key) const {
        // Ids start at 0, so {key, 0} is not above the entry for that key and lower_bound lands on
        // it.
        auto it = std::lower_bound(ids_.begin(), ids_.end(), std::pair<std::int64_t, std::uint32_t>{key, 0});
        return it == ids_.end() || it->first != key ? 0 : it->second;
    }
    // Cancelled or out of work while sorting.
    bool stopped = false;

  private:
    std::vector<std::pair<std::int64_t, std::uint32_t>> ids_;
};

// Folds one more value into a running hash. The result depends on the order of the calls, so lines
// with the same values in different places usually hash differently.
std::uint64_t mix(std::uint64_t h, std::uint64_t x) {
    h ^= x + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// The kinds are compared first, so values of different kinds are never duplicates of each other.
bool same_value(const Value& x, const Value& y) {
    return x.kind() == y.kind() && coerce::compare(x, y) == std::weak_ordering::equivalent;
}

}  // namespace

// Hashes each line, sorts the lines by hash and compares only lines with the same hash. The hash
// merely narrows the candidates; `equal` decides.
Ev unique(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(arr, array_arg(ev, args[0]));
    bool by_col = false, once = false;
    if (written(args, 1)) TAVRINEL_TRY_SET(by_col, coerce::to_bool(ev.scalar(args[1])));
    if (written(args, 2)) TAVRINEL_TRY_SET(once, coerce::to_bool(ev.scalar(args[2])));
    const Array& a = *arr;
    bool cols = by_col;
    std::size_t lines = cols ? a.cols : a.rows, width = cols ? a.rows : a.cols;
    auto at = [&](std::size_t line, std::size_t k) -> const Value& { return cols ? a.at(k, line) : a.at(line, k); };
    auto equal = [&](std::size_t x, std::size_t y) {
        for (std::size_t k = 0; k < width; ++k)
            if (!same_value(at(x, k), at(y, k))) return false;
        return true;
    };
    NumberClusters clusters(ev, a);
    if (clusters.stopped) return Ev(ErrorKind::Calc);
    // Lines grouped by hash in flat lists (no allocation per line, to build
    // or to free); within a group, each line is compared with the earlier ones.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> by_hash(lines);
    for (std::size_t i = 0; i < lines; ++i) {
        // Hashing a line touches `width` values, so each block is charged that many times over.
        if (i % POLL_EVERY == POLL_EVERY - 1 && (!eval::spend(POLL_EVERY * width) || ev.cancelled()))
            return Ev(ErrorKind::Calc);
        std::uint64_t h = 0;
        for (std::size_t k = 0; k < width; ++k) {
            const Value& v = at(i, k);
            // Values that same_value treats as equal must mix in the same numbers, or their lines
            // would never meet in a group. Kinds without a branch below, such as errors,
            // contribute only their kind and are told apart by `equal`.
            h = mix(h, std::uint64_t(v.kind()));
            if (v.is_number())
                h = mix(h, clusters[total_order(v.number() == 0 ? 0.0 : v.number())]);
            else if (v.is_text())
                h = mix(h, std::hash<std::string>()(casefold::fold(v.text_view())));
            else if (v.is_bool())
                h = mix(h, v.boolean());
        }
        by_hash[i] = {h, std::uint32_t(i)};
    }
    std::vector<std::size_t> order(lines);
    for (std::size_t i = 0; i < lines; ++i) order[i] = i;
    // Pairs compare by hash and then by line index, so within a group the lines stand in input
    // order and "earlier in the group" means earlier in the source.
    if (!sort_items(ev, order, [&](std::size_t x, std::size_t y) { return by_hash[x] < by_hash[y]; }))
        return Ev(ErrorKind::Calc);
    std::vector<char> first(lines, 0), repeated(lines, 0);
    std::size_t visited = 0;
    // Gives false when the work must stop. It counts line comparisons, because one large group can
    // need a number of them that grows with the square of its size.
    auto poll = [&] { return ++visited % POLL_EVERY != 0 || (eval::spend(POLL_EVERY * width) && !ev.cancelled()); };
    for (std::size_t g = 0; g < lines;) {
        std::size_t end = g;
        while (end < lines && by_hash[order[end]].first == by_hash[order[g]].first) ++end;
        for (std::size_t m = g; m < end; ++m) {
            std::size_t i = order[m];
            bool earlier = false;
            // Compares with every earlier line of the group, including those already found to be
            // duplicates, since equality within the tolerance is not transitive.
            for (std::size_t e = g; e < m && !earlier; ++e) {
                if (!poll()) return Ev(ErrorKind::Calc);
                earlier = equal(order[e], i);
            }
            first[i] = !earlier;
        }
        // Lines that must occur exactly once also need a look forward. Only first occurrences are
        // tested, as the others are dropped anyway. For a, b, a the plain result is a, b and the
        // exactly-once result is b.
        if (once)
            for (std::size_t m = g; m < end; ++m) {
                std::size_t i = order[m];
                if (!first[i]) continue;
                for (std::size_t e = m + 1; e < end && !repeated[i]; ++e) {
                    if (!poll()) return Ev(ErrorKind::Calc);
                    repeated[i] = equal(i, order[e]);
                }
            }
        g = end;
    }
    // Walks the lines by source index rather than by hash, so the result keeps the input order.
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < lines; ++i)
        if (first[i] && !repeated[i]) kept.push_back(i);
    // Reached when every line repeats and only lines occurring once were asked for.
    if (kept.empty()) return Ev(ErrorKind::Calc);
    return Ev(permute(a, kept, cols));
}

Ev filter(Eval& ev, std::span<const Expr> args) {
    TAVRINEL_LET(arr, array_arg(ev, args[0]));
    TAVRINEL_LET(inc, array_arg(ev, args[1]));
    const Array& a = *arr;
    const Array& f = *inc;
    bool by_cols;
    // The shape of the condition decides what is filtered: a column selects rows, a row selects
    // columns, and its length must match the source.
    if (f.cols == 1 && f.rows > 1) {
        if (f.rows != a.rows) return Ev(ErrorKind::Value);
        by_cols = false;
    } else if (f.rows == 1 && f.cols == 1) {
        // A single condition keeps or drops the whole of a one-row or one-column source. The
        // direction is chosen so that index 0 stands for the entire source.
        if (a.rows == 1)
            by_cols = false;
        else if (a.cols == 1)
            by_cols = true;
        else
            return Ev(ErrorKind::Value);
    } else {
        if (f.rows != 1 || f.cols != a.cols) return Ev(ErrorKind::Value);
        by_cols = true;
    }
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < f.values.size(); ++i) {
        // One condition that cannot be read as a boolean fails the whole call, even if other lines
        // were already kept.
        TAVRINEL_LET(b, coerce::to_bool(f.values[i]));
        if (b) kept.push_back(i);
    }
    if (kept.empty()) {
        // The fallback is evaluated only when nothing matched, and its result is returned as it
        // is, without being reduced to a single value.
        if (written(args, 2)) return ev.eval(args[2]);
        return Ev(ErrorKind::Calc);
    }
    return Ev(permute(a, kept, by_cols));
}

}  // namespace tavrinel_calc::functions::lookup

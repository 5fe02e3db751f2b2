// Bodies of the conditional aggregates: COUNTIF, SUMIF, AVERAGEIF and the IFS
// rows, all ending in one engine.
#include <algorithm>
#include <cmath>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/functions/criteria.h"
#include "tavrinel-calc/functions/number_args.h"
#include "tavrinel-calc/functions/stats/stats.h"

namespace tavrinel_calc::functions::stats {

namespace {

using ast::Expr;
using criteria::Criterion;
using eval::Area;
using eval::Ev;
using eval::Eval;
using value::Value;

// The node pointer is borrowed from the call's argument list, so a condition must not outlive that
// call.
struct Condition {
    const Expr* range;
    Criterion criterion;
};

// A criteria range read as an array; a reference keeps its unclipped area.
struct Range {
    // Shared ownership lets the range hold the array without copying it.
    value::SharedArray values;
    // Empty for a computed array or single value. The engine uses this to decide what lies past
    // the array's edge: blank cells for a reference, no match for anything else.
    std::optional<Area> area;
};

// Lambdas and references to several areas give #VALUE!, and an error value is passed on as itself.
// A lone value becomes a 1×1 array, so the engine only has to deal with arrays.
std::expected<Range, ErrorKind> read_range(Eval& ev, const Expr& node) {
    Ev r = ev.eval(node);
    if (r.is_lambda()) return std::unexpected(ErrorKind::Value);
    if (r.is_areas()) {
        if (r.areas().size() != 1) return std::unexpected(ErrorKind::Value);
        Area area = r.areas()[0];
        Value v = ev.area_shared(area);  // clipped, shared through the range cache
        // Tested before the value's type, so a cancelled read reports Calc whatever value came
        // back.
        if (ev.cancelled()) return std::unexpected(ErrorKind::Calc);
        if (!v.is_array()) return std::unexpected(v.is_error() ? v.error() : ErrorKind::Value);
        return Range{v.shared_array(), area};
    }
    const Value& v = r.value();
    if (v.is_error()) return std::unexpected(v.error());
    if (v.is_array()) return Range{v.shared_array(), std::nullopt};
    return Range{std::make_shared<const value::Array>(value::Array({v}, 1, 1)), std::nullopt};
}

// Both bounds are inclusive, so rows 4 to 13 give 10. The widening comes first so that rows times
// columns, multiplied later, is worked out in 64 bits.
std::uint64_t rows_of(const Area& a) {
    return std::uint64_t(a.row2) - a.row1 + 1;
}
std::uint64_t cols_of(const Area& a) {
    return std::uint64_t(a.col2) - a.col1 + 1;
}

// The value-range area, when there is one: a single reference, checked
// against the first criteria range when several conditions must line up.
std::expected<std::optional<Area>, ErrorKind> read_value_range(Eval& ev, const Expr* node, const Range& first,
                                                               std::size_t conditions) {
    // Without a node there is nothing to add up, and the empty result tells the engine to count
    // matches instead.
    if (!node) return std::nullopt;
    Ev r = ev.eval(*node);
    if (r.is_error()) return std::unexpected(r.value().error());
    if (!r.is_areas() || r.areas().size() != 1) return std::unexpected(ErrorKind::Value);
    Area a = r.areas()[0];
    // With a single condition the shapes may differ, because only the value range's top left
    // corner is used from then on.
    if (first.area && conditions >= 2 && (rows_of(a) != rows_of(*first.area) || cols_of(a) != cols_of(*first.area)))
        return std::unexpected(ErrorKind::Value);
    return a;
}

// With a value range, count is the number of numeric cells that matched; without one, it is the
// number of matching positions.
struct Totals {
    double count = 0;
    // Negative zero is the true identity of addition: -0.0 + -0.0 stays -0.0, while starting from
    // 0.0 would turn it into 0.0.
    double sum = -0.0;
    std::optional<double> low, high;
};

// When no number matched, the average is #DIV/0!, while the maximum and minimum fall back to 0.
Value finish(const Totals& t, Kind kind) {
    switch (kind) {
        case Kind::Count:
            return Value(t.count);
        case Kind::Sum:
            return number_result(t.sum);
        case Kind::Average:
            return t.count == 0 ? Value(ErrorKind::Div0) : number_result(t.sum / t.count);
        case Kind::Max:
            return number_result(t.high.value_or(0));
        case Kind::Min:
            return number_result(t.low.value_or(0));
    }
    return Value(ErrorKind::Value);
}

const Value EMPTY;

// Reads the criteria ranges, checks their shapes, reads the value range, then walks the positions
// once. Needs at least one condition, since ranges[0] sets the shape. Errors surface in that
// order, so a bad criteria range wins over a bad value range.
Value one_ifs(Eval& ev, std::span<const Condition> conditions, const Expr* value_node, Kind kind) {
    std::vector<Range> ranges;
    ranges.reserve(conditions.size());
    for (const Condition& c : conditions) {
        TAVRINEL_LET(r, read_range(ev, *c.range));
        ranges.push_back(std::move(r));
    }
    const Range& first = ranges[0];
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        const Range& r = ranges[i];
        // Two references are compared by their unclipped areas: A1:A100 and B1:B100 line up even
        // if their clipped arrays hold 10 and 20 rows.
        bool same = first.area && r.area
                        ? rows_of(*r.area) == rows_of(*first.area) && cols_of(*r.area) == cols_of(*first.area)
                        : r.values->rows == first.values->rows && r.values->cols == first.values->cols;
        if (!same) return Value(ErrorKind::Value);
    }
    TAVRINEL_LET(value_area, read_value_range(ev, value_node, first, conditions.size()));

    // Positions visited: the first array's. When the first range is a
    // reference, every range is read up to where any of them (and the value
    // range) still has cells, so a range on another sheet that runs further
    // is not cut short; beyond that every cell is empty and counted at once.
    std::size_t rows = first.values->rows, cols = first.values->cols;
    if (first.area) {
        for (const Range& r : ranges) {
            rows = std::max(rows, r.values->rows);
            cols = std::max(cols, r.values->cols);
        }
        if (value_area) {
            // The value range keeps its top left corner and takes the first range's size: criteria
            // in A1:A10 with values given as C1 read C1:C10. The limits stop it at the sheet's
            // last row and column.
            Area shaped = *value_area;
            shaped.row2 =
                std::uint32_t(std::min<std::uint64_t>(shaped.row1 + rows_of(*first.area) - 1, book::ROWS - 1));
            shaped.col2 =
                std::uint32_t(std::min<std::uint64_t>(shaped.col1 + cols_of(*first.area) - 1, book::COLS - 1));
            Area clipped = ev.clip(shaped);
            rows = std::max<std::size_t>(rows, rows_of(clipped));
            cols = std::max<std::size_t>(cols, cols_of(clipped));
        }
        // Keeps the visited rectangle inside the first range, so the count of unvisited cells at
        // the end cannot wrap below zero.
        rows = std::min<std::size_t>(rows, rows_of(*first.area));
        cols = std::min<std::size_t>(cols, cols_of(*first.area));
    }

    Totals t;
    for (std::size_t r = 0; r < rows; ++r) {
        // Work is charged and cancellation checked once per 4096 rows, first at r = 4095. With 3
        // columns and 2 ranges a charge is 4096 × 3 × 2 = 24576.
        if ((r & 0xFFF) == 0xFFF && (!eval::spend(0x1000 * cols * ranges.size()) || ev.cancelled()))
            return Value(ErrorKind::Calc);
        for (std::size_t c = 0; c < cols; ++c) {
            bool match = true;
            for (std::size_t i = 0; i < ranges.size() && match; ++i) {
                const value::Array& a = *ranges[i].values;
                // A position outside a clipped reference is tested as a blank cell; outside a
                // computed array it fails the condition.
                if (r < a.rows && c < a.cols)
                    match = conditions[i].criterion.matches(a.at(r, c));
                else
                    match = ranges[i].area && conditions[i].criterion.matches(EMPTY);
            }
            if (!match) continue;
            if (!value_area) {
                ++t.count;
                continue;
            }
            const Area& va = *value_area;
            // The match's offset is carried over to the value range: a match at r = 3, c = 0 with
            // values starting at row 4, column 2 reads row 7, column 2.
            std::uint64_t vr = va.row1 + r, vc = va.col1 + c;
            if (vr >= book::ROWS || vc >= book::COLS) continue;
            Value v = ev.cell_value(va.sheet, std::uint32_t(vr), std::uint32_t(vc));
            // An error in a matched cell ends the whole aggregate; value cells at positions that
            // did not match are not read, so their errors do no harm.
            if (v.is_error()) return v;
            // Skipped before the count grows, so matched cells 4, "x" and 8 average 12 / 2 = 6.
            if (!v.is_number()) continue;
            double x = v.number();
            ++t.count;
            t.sum += x;
            t.low = t.low ? std::min(*t.low, x) : x;
            t.high = t.high ? std::max(*t.high, x) : x;
        }
    }
    if (!value_area && first.area) {
        bool all_blank = std::all_of(conditions.begin(), conditions.end(),
                                     [](const Condition& c) { return c.criterion.matches(EMPTY); });
        // Blank cells beyond the visited rectangle count only if all conditions accept a blank.
        // For a 1000-row column with 10 rows visited this adds 990. A value range needs no such
        // step, as blanks there add nothing.
        if (all_blank) t.count += double(rows_of(*first.area) * cols_of(*first.area) - std::uint64_t(rows) * cols);
    }
    return finish(t, kind);
}

Ev ifs(Eval& ev, Nodes args, Kind kind) {
    const Expr* value_node = nullptr;
    // Without a third argument the criteria range supplies the values too, so SUMIF(A1:A10, ">5")
    // adds up the cells it tests.
    if (kind != Kind::Count) value_node = args.size() > 2 && !args[2].is<Expr::Missing>() ? &args[2] : &args[0];
    Value crit = ev.deref(ev.eval(args[1]));
    if (!crit.is_array()) {
        Condition c{&args[0], Criterion::make(crit)};
        return Ev(one_ifs(ev, {&c, 1}, value_node, kind));
    }
    const value::Array& a = crit.array();
    if (!eval::array_fits(a.values.size())) return Ev(ErrorKind::Calc);
    // An array of criteria gives a result of the same shape, one full run per element. An error
    // from one run stays in its own slot and the others still go on.
    value::Array out(a.rows, a.cols);
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        if (ev.cancelled()) return Ev(ErrorKind::Calc);
        Condition c{&args[0], Criterion::make(a.values[i])};
        out.values[i] = one_ifs(ev, {&c, 1}, value_node, kind);
    }
    return Ev(eval::array_result(std::move(out)));
}

Ev multi_ifs(Eval& ev, const Expr* value_node, Nodes pairs, Kind kind) {
    if (pairs.size() % 2) return Ev(ErrorKind::Value);
    std::vector<Condition> conditions;
    // A criterion passes through ev.scalar, so there is one result rather than the array ifs can
    // return. All criteria are evaluated before any range is read.
    for (std::size_t i = 0; i < pairs.size(); i += 2)
        conditions.push_back({&pairs[i], Criterion::make(ev.scalar(pairs[i + 1]))});
    return Ev(one_ifs(ev, conditions, value_node, kind));
}

}  // namespace

Ev countif(Eval& ev, Nodes a) {
    return ifs(ev, a, Kind::Count);
}
Ev sumif(Eval& ev, Nodes a) {
    return ifs(ev, a, Kind::Sum);
}
Ev averageif(Eval& ev, Nodes a) {
    return ifs(ev, a, Kind::Average);
}
Ev countifs(Eval& ev, Nodes a) {
    return multi_ifs(ev, nullptr, a, Kind::Count);
}
// The values come first here, ahead of the range and criterion pairs, where sumif takes them last.
Ev sumifs(Eval& ev, Nodes a) {
    return multi_ifs(ev, &a[0], a.subspan(1), Kind::Sum);
}
Ev averageifs(Eval& ev, Nodes a) {
    return multi_ifs(ev, &a[0], a.subspan(1), Kind::Average);
}
Ev maxifs(Eval& ev, Nodes a) {
    return multi_ifs(ev, &a[0], a.subspan(1), Kind::Max);
}
Ev minifs(Eval& ev, Nodes a) {
    return multi_ifs(ev, &a[0], a.subspan(1), Kind::Min);
}

}  // namespace tavrinel_calc::functions::stats

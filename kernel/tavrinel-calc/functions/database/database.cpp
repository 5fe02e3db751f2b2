// The database functions: criteria filtering of a table held in a range.
#include <cmath>

#include "tavrinel-base/try.h"
#include "tavrinel-calc/casefold.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/criteria.h"
#include "tavrinel-calc/functions/database/database.h"
#include "tavrinel-calc/functions/number_args.h"
#include "tavrinel-calc/functions/stats/stats.h"

namespace tavrinel_calc::functions::table {

namespace {

using ast::Expr;
using eval::Ev;
using eval::Eval;
using value::Array;
using value::ErrorKind;
using value::Value;

enum class Op : std::uint8_t { Sum, Average, Count, CountA, Get, Max, Min, Product, StDev, StDevP, Var, VarP };

// Resolves a field to a 0-based column. A number is a 1-based position with its fraction dropped,
// so 2.9 gives index 1 and 0.5 gives none; other values are compared with the headers as text,
// ignoring case, and the first of several equal headers wins.
std::optional<std::size_t> field_index(std::span<const Value> headers, const Value& field) {
    if (field.is_number()) {
        double n = std::trunc(field.number());
        if (n >= 1 && n <= double(headers.size())) return std::size_t(n) - 1;
        return std::nullopt;
    }
    if (field.is_empty() || field.is_array()) return std::nullopt;
    auto name = coerce::to_text(field);
    if (!name) return std::nullopt;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        auto h = coerce::to_text(headers[i]);
        if (h && casefold::compare_folded(h->view(), name->view()) == 0) return i;
    }
    return std::nullopt;
}

// vals holds one entry for each accepted record. Without a field these are placeholders, so the
// counts then rest on the number of entries and not on their content.
Value compute(Op op, const std::vector<Value>& vals, bool has_field) {
    std::vector<double> xs;
    for (const Value& v : vals)
        if (v.is_number()) xs.push_back(v.number());
    // These operations need the values themselves or their number, and so return before the
    // numeric part.
    switch (op) {
        case Op::Count:
            return Value(double(has_field ? xs.size() : vals.size()));
        case Op::CountA: {
            if (!has_field) return Value(double(vals.size()));
            std::size_t n = 0;
            for (const Value& v : vals) n += !v.is_empty();
            return Value(double(n));
        }
        case Op::Get:
            // Exactly one record must match: none gives #VALUE!, several give #NUM!.
            if (vals.empty()) return Value(ErrorKind::Value);
            if (vals.size() > 1) return Value(ErrorKind::Num);
            return vals[0];
        default:
            break;
    }
    double r = 0;
    switch (op) {
        case Op::Sum:
            for (double x : xs) r += x;
            break;
        case Op::Average:
            if (xs.empty()) return Value(ErrorKind::Div0);
            for (double x : xs) r += x;
            r /= double(xs.size());
            break;
        case Op::Max:
        case Op::Min:
            // With no numbers the largest and smallest value are 0, while the average above is a
            // division by zero.
            if (xs.empty()) break;
            r = xs[0];
            for (double x : xs) r = op == Op::Max ? std::max(r, x) : std::min(r, x);
            break;
        case Op::Product:
            r = 1;
            for (double x : xs) r *= x;
            break;
        default: {
            // The flag is true for the sample forms and false for the population forms: for 2 and
            // 4 the variance is 2 or 1. An error from var is returned from here.
            TAVRINEL_LET(v, stats::var(xs, op == Op::StDev || op == Op::Var));
            r = (op == Op::StDev || op == Op::StDevP) ? std::sqrt(v) : v;
        }
    }
    return number_result(r);
}

// Shared body of the twelve functions: reads the table, the criteria range and the field, collects
// the field value of each accepted record, and leaves the aggregation to compute. It indexes
// args[0] to args[2] unchecked, relying on the function table, which admits exactly three
// arguments.
Ev database(Eval& ev, std::span<const Expr> args, Op op) {
    TAVRINEL_LET(db, array_arg(ev, args[0]));
    TAVRINEL_LET(crit, array_arg(ev, args[2]));
    const Array& d = *db;
    const Array& c = *crit;
    std::span<const Value> headers = d.row(0);
    std::optional<std::size_t> field;
    bool has_field = false;
    if (!args[1].is<Expr::Missing>()) {
        Value f = ev.scalar(args[1]);
        bool counting = op == Op::Count || op == Op::CountA;
        // For the two counting functions an empty field means the same as one left out: count the
        // matching records.
        if (!(counting && f.is_empty())) {
            field = field_index(headers, f);
            if (!field) return Ev(ErrorKind::Value);
            has_field = true;
        }
    }
    // Each criteria column: its database column (none when the header names none).
    std::vector<std::optional<std::size_t>> columns;
    // A numeric criteria header is turned into text so that it is looked up by name. A header 2024
    // finds the column titled 2024, whereas field_index would take the number as a position.
    for (const Value& h : c.row(0))
        columns.push_back(field_index(headers, h.is_number() ? Value::text(coerce::general_text(h.number())) : h));
    // Criteria are compiled once here and not for every record. An empty cell becomes nullopt,
    // meaning no condition.
    std::vector<std::vector<std::optional<criteria::Criterion>>> rows;
    for (std::size_t r = 1; r < c.rows; ++r) {
        auto& row = rows.emplace_back();
        for (std::size_t k = 0; k < c.cols; ++k)
            row.push_back(c.at(r, k).is_empty() ? std::nullopt : std::optional(criteria::Criterion::make(c.at(r, k))));
    }
    // Cells of one criteria row must all hold, and one fulfilled row is enough. With ">30" under
    // Age and "a*" under City, side by side both are required; on separate rows either will do. A
    // criteria range with only headers accepts every record, and so does a row left entirely
    // blank.
    auto accepts = [&](std::size_t rec) {
        if (rows.empty()) return true;
        for (const auto& row : rows) {
            bool ok = true;
            for (std::size_t k = 0; k < row.size() && ok; ++k) {
                if (!row[k]) continue;
                // A condition under a header that names no table column fails its row.
                ok = columns[k] && row[k]->matches(d.at(rec, *columns[k]));
            }
            if (ok) return true;
        }
        return false;
    };
    std::vector<Value> vals;
    // Record 0 is the header row, so data starts at 1.
    for (std::size_t rec = 1; rec < d.rows; ++rec) {
        // Budget and cancellation are checked once per 65,536 records, and the charge grows with
        // the number of criteria columns.
        if (rec % 65'536 == 0 && (!eval::spend(65'536 * c.cols) || ev.cancelled())) return Ev(ErrorKind::Calc);
        if (accepts(rec)) vals.push_back(has_field ? d.at(rec, *field) : Value(0.0));
    }
    return Ev(compute(op, vals, has_field));
}

}  // namespace

// The entry points from here on differ only in the Op they pass; the rows in DEFS refer to them.
Ev dsum(Eval& ev, std::span<const Expr> a) {
    return database(ev, a, Op::Sum);
}
Ev daverage(Eval& ev, std::span<const Expr> a) {
    return database(ev, a, Op::Average);
}
Ev dcount(Eval& ev, std::span<const Expr> a) {
    return database(ev, a, Op::Count);
}
Ev dcounta(Eval& ev, std::span<const Expr> a) {
    return database(ev, a, Op::CountA);
}
Ev dget(Eval& ev, std::span<const Expr> a) {
    return database(ev, a, Op::Get);
}
Ev dmax(Eval& ev, std::span<const Expr> a) {
    return database(ev, a, Op::Max);
}
Ev dmin(Eval& ev, std::span<const Expr> a) {
    return database(ev, a, Op::Min);
}
Ev dproduct(Eval& ev, std::span<const Expr> a) {
    return database(ev, a, Op::Product);
}
// The sample form; dstdevp divides by the full count instead.
Ev dstdev(Eval& ev, std::span<const Expr> a) {
    return database(ev, a, Op::StDev);
}
Ev dstdevp(Eval& ev, std::span<const Expr> a) {
    return database(ev, a, Op::StDevP);
}
Ev dvar(Eval& ev, std::span<const Expr> a) {
    return database(ev, a, Op::Var);
}
Ev dvarp(Eval& ev, std::span<const Expr> a) {
    return database(ev, a, Op::VarP);
}

}  // namespace tavrinel_calc::functions::table

// The lookup search machinery and VLOOKUP, HLOOKUP, LOOKUP, MATCH, XMATCH, XLOOKUP.
#include "tavrinel-calc/functions/lookup/lookup.h"
#include "tavrinel-base/try.h"

#include <cmath>
#include <functional>

#include "tavrinel-calc/casefold.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/functions/args.h"
#include "tavrinel-calc/functions/criteria.h"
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

// "~" counts too, because text holding an escape has to go through the matcher to be read
// correctly.
bool has_wild_char(std::string_view s) {
    return s.find_first_of("*?~") != std::string_view::npos;
}

// Scans of long vectors poll the cancel flag this often.
constexpr std::size_t POLL_EVERY = 65'536;

}  // namespace

// Orders only two values of the same kind. A number against a text, or anything involving an empty
// cell or an error, is Incomparable, which callers must not take for Equal.
Cmp lookup_cmp(const Value& a, const Value& b) {
    auto of = [](std::weak_ordering o) {
        return o == std::weak_ordering::less ? Cmp::Less : o == std::weak_ordering::greater ? Cmp::Greater : Cmp::Equal;
    };
    if (a.is_number() && b.is_number()) return of(coerce::cmp_numbers(a.number(), b.number()));
    if (a.is_text() && b.is_text()) return of(casefold::compare_folded(a.text_view(), b.text_view()));
    if (a.is_bool() && b.is_bool()) return of(a.boolean() <=> b.boolean());
    return Cmp::Incomparable;
}

Needle::Needle(const Value& v, bool wildcards) : v_(v) {
    if (wildcards && v.is_text() && has_wild_char(v.text_view())) {
        wild_ = true;
        // The pattern is lowercased here and each candidate in matches(), so both sides have to
        // keep using the same folding.
        pattern_ = std::make_shared<const wildcard::Matcher>(criteria::lower_chars(v.text_view()));
    }
}

bool Needle::matches(const Value& c) const {
    switch (v_.kind()) {
        case Value::Kind::Empty:
            // An empty lookup value acts as zero: it matches a cell holding 0, not an empty cell.
            return c.is_number() && c.number() == 0;
        case Value::Kind::Number:
            return c.is_number() && coerce::cmp_numbers(v_.number(), c.number()) == 0;
        case Value::Kind::Text:
            if (!c.is_text()) return false;
            // Wildcard matching is charged by candidate length; when spend refuses, the candidate
            // counts as no match.
            if (wild_)
                return eval::spend(c.text_view().size()) && pattern_->matches(criteria::lower_chars(c.text_view()));
            return casefold::compare_folded(v_.text_view(), c.text_view()) == 0;
        case Value::Kind::Bool:
            return c.is_bool() && c.boolean() == v_.boolean();
        // Errors and arrays match nothing, not even an equal value.
        default:
            return false;
    }
}

// Finds the last position whose value does not sort after the needle; the line must already be
// sorted in the stated direction. In 10, 20, 30, 40 a needle of 25 first sees 20 and keeps
// position 1, then sees 30 and stops there. Among equal values the last one wins, since a match
// also moves the search right.
std::optional<std::size_t> bsearch(const Line& line, const Value& needle, bool descending) {
    std::size_t n = line.size();
    if (n == 0 || !(needle.is_number() || needle.is_text() || needle.is_bool())) return std::nullopt;
    std::int64_t lo = 0, hi = std::int64_t(n) - 1;
    std::optional<std::size_t> best;
    while (lo <= hi) {
        std::int64_t mid = (lo + hi) / 2;
        // Values of another kind are stepped over to the left, so mixed columns can still be
        // searched.
        std::int64_t i = mid;
        while (i >= lo && line[std::size_t(i)].kind() != needle.kind()) --i;
        // Nothing comparable lies between lo and mid, so only the right part remains.
        if (i < lo) {
            lo = mid + 1;
            continue;
        }
        Cmp c = lookup_cmp(line[std::size_t(i)], needle);
        if (c == (descending ? Cmp::Less : Cmp::Greater)) {
            // Continues from i, not mid: everything between them was of another kind.
            hi = i - 1;
        } else {
            best = std::size_t(i);
            lo = mid + 1;
        }
    }
    return best;
}

// Match mode 0 is exact, -1 falls back to the next smaller value, 1 to the next larger, and 2 uses
// wildcards in the linear scan. Search modes 2 and -2 are binary searches over ascending and
// descending data; otherwise the sign gives the scan direction.
std::optional<std::size_t> xfind(const Line& line, const Value& needle, std::int32_t match_mode,
                                 std::int32_t search_mode) {
    std::size_t n = line.size();
    Needle exact(needle, false);
    if (search_mode == 2 || search_mode == -2) {
        bool desc = search_mode == -2;
        auto found = bsearch(line, needle, desc);
        bool equal = found && exact.matches(line[*found]);
        if (match_mode == -1) {
            // In ascending data bsearch already lands on the largest value not above the needle.
            if (!desc) return found;
            if (found && equal) return found;
            // In descending data bsearch stops at the last value not below the needle, so the next
            // smaller one follows it: for 25 in 40, 30, 20 it finds position 1 and the answer is
            // 2.
            if (found) return *found + 1 < n ? std::optional<std::size_t>(*found + 1) : std::nullopt;
            return std::size_t(0);
        }
        if (match_mode == 0 || match_mode == 2) return equal ? found : std::nullopt;
        if (found) {
            if (desc || equal) return found;
            // The mirror case: for 25 in ascending 10, 20, 30 the search stops at 20, and the next
            // larger value is one further on.
            return *found + 1 < n ? std::optional<std::size_t>(*found + 1) : std::nullopt;
        }
        // No value at or below the needle was found, so the first item is taken as the next
        // larger.
        if (!desc && n > 0) return std::size_t(0);
        return std::nullopt;
    }
    bool reverse = search_mode < 0;
    // Turns a scan step into a position, so one loop serves both directions.
    auto at = [&](std::size_t k) { return reverse ? n - 1 - k : k; };
    if (match_mode == -1 || match_mode == 1) {
        Cmp want = match_mode == -1 ? Cmp::Less : Cmp::Greater;
        Cmp better = match_mode == -1 ? Cmp::Greater : Cmp::Less;
        std::optional<std::size_t> best;
        for (std::size_t k = 0; k < n; ++k) {
            // The first charge comes at the 65,536th item, so shorter lines pay nothing here. A
            // refusal looks like "not found" to the caller.
            if (k % POLL_EVERY == POLL_EVERY - 1 && !eval::spend(POLL_EVERY)) return std::nullopt;
            std::size_t i = at(k);
            const Value& v = line[i];
            // An exact match ends the scan at once, whatever nearer candidate was kept so far.
            if (exact.matches(v)) return i;
            if (lookup_cmp(v, needle) != want) continue;
            // Strictly better only, so the first of equal candidates met is kept. For 25 with
            // match mode -1 in 10, 20, 30, 20 that is position 1 going forward and 3 in reverse.
            if (!best || lookup_cmp(v, line[*best]) == better) best = i;
        }
        return best;
    }
    Needle probe(needle, match_mode == 2);
    for (std::size_t k = 0; k < n; ++k) {
        if (k % POLL_EVERY == POLL_EVERY - 1 && !eval::spend(POLL_EVERY)) return std::nullopt;
        if (probe.matches(line[at(k)])) return at(k);
    }
    return std::nullopt;
}

std::optional<std::size_t> find_linear(Eval& ev, const Line& line, const Needle& needle) {
    std::size_t n = line.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Stopping early also returns nullopt, which callers cannot tell from a missing value.
        if (i % POLL_EVERY == POLL_EVERY - 1 && (!eval::spend(POLL_EVERY) || ev.cancelled())) return std::nullopt;
        if (needle.matches(line[i])) return i;
    }
    return std::nullopt;
}

// Null means the caller must scan instead. That happens for wildcard, error and array needles, for
// anything but a single area of more than one cell, and when the evaluator has no range cache.
std::shared_ptr<const eval::ExactIndex> exact_index(Eval& ev, const Ev& range, bool vertical, const Needle& needle) {
    if (needle.wild()) return nullptr;
    if (needle.value().is_error() || needle.value().is_array()) return nullptr;
    if (!range.is_areas() || range.areas().size() != 1 || range.areas()[0].cells() == 1) return nullptr;
    if (!ev.range_cache()) return nullptr;
    return ev.exact_index(range.areas()[0], vertical, 0);
}

namespace {

// The position of `needle` in `line`: through the index when there is one.
std::optional<std::size_t> find_exact(Eval& ev, const Line& line, const Needle& needle,
                                      const std::shared_ptr<const eval::ExactIndex>& idx) {
    // The index's answer is final: when it finds nothing, no scan follows.
    if (idx) return idx->find(needle.value());
    return find_linear(ev, line, needle);
}

Value zero_if_empty(const Value& v) {
    return v.is_empty() ? Value(0.0) : v;
}

// Shared by both directions: `vertical` searches the first column and reads across, otherwise the
// first row is searched and read down.
Ev vh_lookup(Eval& ev, std::span<const Expr> args, bool vertical) {
    Value needle = ev.scalar(args[0]);
    if (needle.is_error()) return Ev(needle);
    Ev range = ev.eval(args[1]);
    Value table_v = ev.deref(range);
    if (table_v.is_error()) return Ev(table_v);
    // A single value becomes a 1 by 1 table, so the rest needs no special case.
    value::SharedArray table =
        table_v.is_array() ? table_v.shared_array() : std::make_shared<const Array>(Array({table_v}, 1, 1));
    TAVRINEL_LET(index_num, stats::scalar_num(ev, args[2]));
    double index = std::trunc(index_num);
    bool approximate = true;
    if (args.size() > 3) {
        // A fourth argument left blank after its comma means exact matching, while leaving it out
        // altogether means approximate.
        if (args[3].is<Expr::Missing>()) {
            approximate = false;
        } else {
            TAVRINEL_LET(b, coerce::to_bool(ev.scalar(args[3])));
            approximate = b;
        }
    }
    // Written as a negation so that NaN is rejected too.
    if (!(index >= 1)) return Ev(ErrorKind::Value);
    std::size_t bound = vertical ? table->cols : table->rows;
    if (range.is_areas() && range.areas().size() == 1) {
        // For a reference the limit comes from its written size, because the array read from it
        // can be smaller.
        const eval::Area& a = range.areas()[0];
        bound = vertical ? a.col2 - a.col1 + 1 : a.row2 - a.row1 + 1;
    }
    // Compared as doubles before the cast, so a huge index gives #REF! and never reaches the
    // integer conversion.
    if (index - 1 >= double(bound)) return Ev(ErrorKind::Ref);
    auto k = std::size_t(index - 1);
    // Line keeps a bare pointer, so `table` has to stay alive while it is used.
    Line line{table.get(), vertical};
    std::optional<std::size_t> p;
    if (approximate) {
        p = bsearch(line, needle, false);
    } else {
        // Only the exact branch honours wildcards; the approximate one compares text literally.
        Needle probe(needle, true);
        p = find_exact(ev, line, probe, exact_index(ev, range, vertical, probe));
    }
    if (!p) return Ev(ErrorKind::NA);
    if (k >= (vertical ? table->cols : table->rows))
        return Ev(Value(0.0));  // inside the written area, past the read part
    return Ev(zero_if_empty(vertical ? table->at(*p, k) : table->at(k, *p)));
}

// The match mode or search mode of XMATCH and XLOOKUP.
std::expected<std::int32_t, ErrorKind> mode_arg(Eval& ev, std::span<const Expr> args, std::size_t i, std::int32_t def) {
    // An argument that is not written takes the default; a written one loses its fraction.
    if (!written(args, i)) return def;
    TAVRINEL_LET(x, stats::scalar_num(ev, args[i]));
    return num::trunc_i32(x);
}

}  // namespace

Ev vlookup(Eval& ev, std::span<const Expr> args) {
    return vh_lookup(ev, args, true);
}
Ev hlookup(Eval& ev, std::span<const Expr> args) {
    return vh_lookup(ev, args, false);
}

// With two arguments one array supplies both the search line and the results; with three they are
// separate.
Ev lookup_fn(Eval& ev, std::span<const Expr> args) {
    Value needle = ev.scalar(args[0]);
    if (needle.is_error()) return Ev(needle);
    TAVRINEL_LET(arr, array_arg(ev, args[1]));
    const Array& a = *arr;
    Line search{&a, true};
    value::SharedArray res_arr;
    std::size_t res_len = 0;
    std::function<const Value&(std::size_t)> res_at;
    if (args.size() < 3) {
        // An array wider than tall is searched along its first row and answers from its last row.
        // A square or taller one uses the first and last columns: 2 rows by 5 columns goes by row,
        // 3 by 3 by column.
        bool by_row = a.cols > a.rows;
        search = Line{&a, !by_row};
        res_len = by_row ? a.cols : a.rows;
        res_at = [&a, by_row](std::size_t i) -> const Value& {
            return by_row ? a.at(a.rows - 1, i) : a.at(i, a.cols - 1);
        };
    } else {
        TAVRINEL_LET(r, array_arg(ev, args[2]));
        // Kept in the outer variable because res_at refers to it after this branch has ended.
        res_arr = r;
        if (a.rows != 1 && a.cols != 1) return Ev(ErrorKind::NA);
        search = line_of(a);
        // Results are read as a flat list, so a row of results can serve a column of keys.
        res_len = res_arr->values.size();
        res_at = [&res_arr](std::size_t i) -> const Value& { return res_arr->values[i]; };
    }
    auto p = bsearch(search, needle, false);
    // A match beyond the end of a shorter result list is #N/A.
    if (!p || *p >= res_len) return Ev(ErrorKind::NA);
    return Ev(res_at(*p));
}

// The needle may be an array, in which case each element is looked up separately and errors stay
// in their own places.
Ev match_fn(Eval& ev, std::span<const Expr> args) {
    Value needle = ev.deref(ev.eval(args[0]));
    // The unread range is kept beside its values because the index is found by area.
    Ev range = ev.eval(args[1]);
    Value arr_v = ev.deref(range);
    if (arr_v.is_error()) return Ev(arr_v);
    value::SharedArray arr =
        arr_v.is_array() ? arr_v.shared_array() : std::make_shared<const Array>(Array({arr_v}, 1, 1));
    double type = 1;
    if (written(args, 2)) {
        TAVRINEL_LET(t, stats::scalar_num(ev, args[2]));
        type = t;
    }
    const Array& a = *arr;
    if (a.rows != 1 && a.cols != 1) return Ev(ErrorKind::NA);
    Line line = line_of(a);
    std::shared_ptr<const eval::ExactIndex> idx;
    // Fetched once, before the mapping, and only for a single needle; elements of an array needle
    // scan the line instead.
    if (type == 0 && !needle.is_array()) idx = exact_index(ev, range, a.cols == 1, Needle(needle, true));
    return Ev(eval::map1(needle, [&](const Value& v) -> Value {
        if (v.is_error()) return v;
        std::optional<std::size_t> p;
        if (type != 0) {
            // A positive type expects ascending data and a negative one descending.
            p = bsearch(line, v, type < 0);
        } else {
            Needle probe(v, true);
            p = find_exact(ev, line, probe, idx);
        }
        // Positions are zero-based inside and one-based in the result.
        return p ? Value(double(*p + 1)) : Value(ErrorKind::NA);
    }));
}

Ev xmatch(Eval& ev, std::span<const Expr> args) {
    Value needle = ev.deref(ev.eval(args[0]));
    TAVRINEL_LET(arr, array_arg(ev, args[1]));
    TAVRINEL_LET(match_mode, mode_arg(ev, args, 2, 0));
    TAVRINEL_LET(search_mode, mode_arg(ev, args, 3, 1));
    const Array& a = *arr;
    // A two-dimensional array is #VALUE! here, where match_fn gives #N/A.
    if (a.rows != 1 && a.cols != 1) return Ev(ErrorKind::Value);
    Line line = line_of(a);
    return Ev(eval::map1(needle, [&](const Value& v) -> Value {
        if (v.is_error()) return v;
        auto p = xfind(line, v, match_mode, search_mode);
        return p ? Value(double(*p + 1)) : Value(ErrorKind::NA);
    }));
}

Ev xlookup(Eval& ev, std::span<const Expr> args) {
    Value needle = ev.scalar(args[0]);
    if (needle.is_error()) return Ev(needle);
    Ev range = ev.eval(args[1]);
    Value arr_v = ev.deref(range);
    if (arr_v.is_error()) return Ev(arr_v);
    value::SharedArray arr =
        arr_v.is_array() ? arr_v.shared_array() : std::make_shared<const Array>(Array({arr_v}, 1, 1));
    // Evaluated before the search but not dereferenced, so that a reference can be narrowed and
    // returned as a reference below.
    Ev ret = ev.eval(args[2]);
    TAVRINEL_LET(match_mode, mode_arg(ev, args, 4, 0));
    TAVRINEL_LET(search_mode, mode_arg(ev, args, 5, 1));
    if (match_mode < -1 || match_mode > 2 || search_mode < -2 || search_mode > 2 || search_mode == 0)
        return Ev(ErrorKind::Value);
    const Array& a = *arr;
    if (a.rows != 1 && a.cols != 1) return Ev(ErrorKind::Value);
    bool down = a.cols == 1;
    Line line{&a, down};
    std::size_t n = line.size();
    std::optional<std::size_t> p;
    std::shared_ptr<const eval::ExactIndex> idx;
    // The index stands in only for a plain forward exact search. Wildcards are off, so "*" is an
    // ordinary character in this mode.
    if (match_mode == 0 && search_mode == 1) idx = exact_index(ev, range, a.cols == 1, Needle(needle, false));
    if (idx)
        p = idx->find(needle);
    else
        p = xfind(line, needle, match_mode, search_mode);
    if (!p) {
        if (!written(args, 3)) return Ev(ErrorKind::NA);
        // The fallback is evaluated only once the search has failed.
        return ev.eval(args[3]);
    }
    if (ret.is_areas()) {
        if (ret.areas().size() != 1) return Ev(ErrorKind::Value);
        eval::Area r = ret.areas()[0];
        if (down) {
            // The return area must be as long as the search line, or the position would point at
            // the wrong row.
            if (std::size_t(r.row2 - r.row1) + 1 != n) return Ev(ErrorKind::Value);
            // Narrows the area to the matched row, keeping its columns: B2:D6 with position 2
            // becomes B4:D4.
            r.row1 = r.row2 = r.row1 + std::uint32_t(*p);
        } else {
            if (std::size_t(r.col2 - r.col1) + 1 != n) return Ev(ErrorKind::Value);
            r.col1 = r.col2 = r.col1 + std::uint32_t(*p);
        }
        return Ev(std::vector<eval::Area>{r});
    }
    if (ret.is_lambda()) return Ev(ErrorKind::Value);
    const Value& rv = ret.value();
    if (rv.is_error()) return Ev(rv);
    if (rv.is_array()) {
        const Array& r = rv.array();
        // The same length rule for computed arrays, which have no area to narrow.
        if ((down ? r.rows : r.cols) != n) return Ev(ErrorKind::Value);
        std::size_t len = down ? r.cols : r.rows;
        if (!eval::array_fits(len)) return Ev(ErrorKind::Calc);
        Array out(down ? 1 : len, down ? len : 1);
        // Copies the slice across the search direction: a row for a vertical search, a column for
        // a horizontal one.
        for (std::size_t i = 0; i < len; ++i) out.values[i] = down ? r.at(*p, i) : r.at(i, *p);
        return Ev(eval::array_result(std::move(out)));
    }
    // A single return value fits only a search line of one item.
    if (n == 1) return Ev(rv);
    return Ev(ErrorKind::Value);
}

}  // namespace tavrinel_calc::functions::lookup

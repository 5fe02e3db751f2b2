// Conditional-format looks and the rule records of the C interface.
#include "tavrinel-ffi/sheet/sheet_cond.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <compare>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "tavrinel-calc/casefold.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/format/locale.h"
#include "tavrinel-calc/formula/adjust.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-ffi/sheet/cells.h"
#include "tavrinel-ffi/sheet/filter.h"
#include "tavrinel-ffi/sheet/sheet_protect.h"

namespace tavrinel_ffi::sheet_cond {

namespace {

namespace xc = tavrinel_calc_xlsx::cond;
namespace tc = tavrinel_calc;
using tc::value::Value;
using xc::CondKind;
using xc::Point;

// Point types across the interface: lowest, highest, number, percent, percentile.
std::uint8_t point_type(const Point& p) {
    // The variant index itself is the interface code, so the order of the alternatives in Point is
    // part of the C interface: reordering them changes what stored records mean and breaks the
    // match with make_point.
    return static_cast<std::uint8_t>(p.v.index());
}
double point_value(const Point& p) {
    // Alternatives without a value member, such as the lowest and highest points, read as 0, so
    // the caller needs no case of its own for them.
    return std::visit(
        [](const auto& x) -> double {
            if constexpr (requires { x.value; })
                return x.value;
            else
                return 0.0;
        },
        p.v);
}
// The inverse of point_type. The default branch takes 4 and whatever lies above it, so callers
// refuse larger codes first; otherwise a bad code would quietly become a percentile.
Point make_point(std::uint8_t type, double value) {
    switch (type) {
        case 0:
            return Point{Point::Min{}};
        case 1:
            return Point{Point::Max{}};
        case 2:
            return Point{Point::Num{value}};
        case 3:
            return Point{Point::Percent{value}};
        default:
            return Point{Point::Percentile{value}};
    }
}

// These indexes are the cell comparison, the free expression and the time period. cond_looks
// creates an Evaluation only when this holds for some rule, and the branches for these kinds use
// it without a null check, so a new kind that evaluates formulas has to be listed here too.
bool is_formula_kind(const CondFormat& rule) {
    const std::size_t k = rule.kind.v.index();
    return k == 0 || k == 8 || k == 10;
}

// The value a rule's formula gives at a cell: the workbook read as it stands.
// Outside a recalculation with nothing pending an evaluation changes nothing
// in the workbook (no range cache, nothing computed on demand).
Value eval_at(tc::book::Workbook& wb, std::uint32_t sheet, const tc::ast::Expr& expr, std::uint32_t row,
              std::uint32_t col) {
    tc::eval::Eval ev(wb, sheet, row, col);
    return ev.implicit(ev.eval(expr));
}

// A number hits when it is not 0 and a logical when it is true. Text, errors and empty results are
// no hit, so a formula that fails at a cell leaves that cell without the rule's style.
bool truthy(const Value& v) {
    if (v.is_bool()) return v.boolean();
    if (v.is_number()) return v.number() != 0;
    return false;
}

// A formula that does not parse gives nullopt, which the callers treat as a rule that hits nothing
// rather than as an error.
std::optional<tc::ast::Expr> parsed(std::string_view text) {
    auto e = tc::parser::parse_stored(text);
    if (!e) return std::nullopt;
    return std::move(*e);
}

// The top left cell of the first area is the cell the rule's relative references are written for.
// A rule without areas falls back to row 0, column 0.
std::pair<std::uint32_t, std::uint32_t> anchor(const CondFormat& rule) {
    if (rule.areas.empty()) return {0, 0};
    return {rule.areas.front().first_row, rule.areas.front().first_col};
}

tc::ast::Expr moved(const tc::ast::Expr& e, const CondFormat& rule, std::uint32_t row, std::uint32_t col) {
    const auto [r0, c0] = anchor(rule);
    // The offsets are signed because a later area may lie above or to the left of the first one:
    // with the anchor in row 4, a cell in row 2 shifts the formula by -2. Unsigned subtraction
    // would give a huge offset instead.
    return tc::ast::shift(e, std::int64_t(row) - r0, std::int64_t(col) - c0);
}

bool hit_in(tc::book::Workbook& wb, std::uint32_t sheet, const CondFormat& rule, const tc::ast::Expr* expression,
            std::uint32_t row, std::uint32_t col) {
    // A free expression is parsed once by the caller and shifted here for each cell. A null tree
    // means its text did not parse.
    if (std::holds_alternative<CondKind::Expression>(rule.kind.v)) {
        if (expression == nullptr) return false;
        return truthy(eval_at(wb, sheet, moved(*expression, rule, row, col), row, col));
    }
    // The other kinds ask the rule for a formula text made for this very cell, so the tree is
    // evaluated as it comes, without a shift from the anchor.
    const auto text = rule.formula_at(row, col);
    if (!text) return false;
    const auto tree = parsed(*text);
    if (!tree) return false;
    return truthy(eval_at(wb, sheet, *tree, row, col));
}

// Where formulas are evaluated: the live workbook when nothing is pending,
// else one private copy, so a look never recalculates the handle.
struct Evaluation {
    tc::book::Workbook* live = nullptr;
    std::unique_ptr<tc::book::Workbook> copy;

    explicit Evaluation(const tc::book::Workbook& wb) {
        // The cast is needed because evaluation takes a workbook it may write to. It is limited to
        // the case with nothing pending; with pending cells the evaluation gets the copy, and the
        // caller's workbook keeps its pending state.
        if (wb.dirty.empty())
            live = const_cast<tc::book::Workbook*>(&wb);
        else
            copy = std::make_unique<tc::book::Workbook>(wb);
    }
    tc::book::Workbook& book() { return copy ? *copy : *live; }
};

// A view of numbers already in ascending order. It holds a reference, so the vector must outlive
// it; in a Run the vector belongs to the handle's statistics. An empty list gives 0 for both ends.
struct Sorted {
    const std::vector<double>& v;
    double lowest() const { return v.empty() ? 0 : v.front(); }
    double highest() const { return v.empty() ? 0 : v.back(); }
};

// A total order over all doubles, NaN included, which plain < is not; std::sort needs one. The
// list is sorted and later searched with this same function, and the two must stay the same for
// equal_range to work.
bool total_less(double a, double b) {
    return std::strong_order(a, b) < 0;
}

// Interpolates between the two neighbouring positions of an ascending list. For {10, 20, 40} and
// 75 the position is 0.75 * 2 = 1.5, so the result is 20 + (40 - 20) * 0.5 = 30.
double percentile(const std::vector<double>& s, double value) {
    if (s.empty()) return 0;
    const double share = std::clamp(value / 100.0, 0.0, 1.0);
    // A NaN passes through the clamp unchanged, and converting it to an index would be undefined,
    // so it is turned into position 0 first.
    const double p = std::isnan(share) ? 0 : share * double(s.size() - 1);
    const std::size_t i = static_cast<std::size_t>(p);
    const double lo = s[i];
    // At 100 percent the position is the last element, which has no right neighbour; using the
    // element itself keeps the read inside the list.
    const double hi = i + 1 < s.size() ? s[i + 1] : s[i];
    return lo + (hi - lo) * (p - double(i));
}

// Turns a point into a number on the scale of the rule's values. Percent measures distance between
// the ends, percentile counts positions: with ends 10 and 50, 25 percent is 10 + 25 * 40 / 100 =
// 20, however the values between them are spread.
double threshold(const Point& p, const Sorted& s) {
    const double lo = s.lowest(), hi = s.highest();
    switch (point_type(p)) {
        case 0:
            return lo;
        case 1:
            return hi;
        case 2:
            return point_value(p);
        case 3:
            return lo + point_value(p) * (hi - lo) / 100.0;
        default:
            return percentile(s.v, point_value(p));
    }
}

std::uint32_t channel(std::uint32_t rgb, int shift) {
    return (rgb >> shift) & 0xFF;
}

// Expects one threshold per stop and at least two stops, which the caller ensures. Values at or
// beyond the ends take the end colours; between them each channel is mixed on its own. With black
// at 0 and white at 10, the value 5 gives 127.5 per channel, rounded to 128, so 0x808080.
std::uint32_t scale_color(const CondKind::ColorScale& scale, const std::vector<double>& th, double x) {
    const std::size_t n = scale.stops.size();
    if (x <= th.front()) return scale.stops.front().second & 0xFFFFFF;
    if (x >= th.back()) return scale.stops.back().second & 0xFFFFFF;
    // Finds the first segment whose upper threshold reaches x. When no comparison holds, as with a
    // NaN threshold, k stays at the first segment, so k + 1 is still a valid stop.
    std::size_t k = 0;
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (x <= th[i + 1]) {
            k = i;
            break;
        }
    // Two equal thresholds, or a pair in falling order, would divide by zero or turn the share
    // negative; the share is then 0 and the colour of stop k is used.
    double f = th[k + 1] > th[k] ? (x - th[k]) / (th[k + 1] - th[k]) : 0.0;
    f = std::clamp(f, 0.0, 1.0);
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        // Both ends are read as doubles so that the difference may be negative when a channel
        // falls from one stop to the next.
        const double a = channel(scale.stops[k].second, shift), b = channel(scale.stops[k + 1].second, shift);
        const double c = std::clamp(std::round(a + (b - a) * f), 0.0, 255.0);  // halves away from zero
        out |= std::uint32_t(c) << shift;
    }
    return out;
}

// A stored cell's value, as Workbook::value gives it, without looking the cell up again.
Value stored_value(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t r, std::uint32_t c,
                   const tc::book::Cell& cell) {
    (void)book, (void)sheet, (void)r, (void)c;
    return cell.value;
}

// The counting key of a value for duplicates and unique values: a number by
// its bits (so 0 and negative zero differ), a text by its lower-case form, a
// logical and an error by name; none for empty and array values.
struct Key {
    // The tag keeps values of different kinds apart even when their bits agree, such as the
    // logical true and an error whose code is 1.
    std::uint8_t tag = 0;  // 1 number, 2 text, 3 logical, 4 error
    std::uint64_t bits = 0;
    std::string text;
    friend bool operator==(const Key&, const Key&) = default;
};
struct KeyHash {
    std::size_t operator()(const Key& k) const {
        // The hash reads just the part that matters for the tag. Equality still compares all the
        // fields, so two keys with the same hash remain separate entries.
        return k.tag == 2 ? std::hash<std::string>()(k.text) : std::hash<std::uint64_t>()(k.bits * 31 + k.tag);
    }
};

std::optional<Key> value_key(const Value& v) {
    if (v.is_number()) {
        const double x = v.number();
        std::uint64_t bits;
        // Copying the bytes is the defined way to read a double's bit pattern; a pointer cast
        // would break the aliasing rules.
        std::memcpy(&bits, &x, sizeof bits);
        return Key{1, bits, {}};
    }
    // Folding the case here makes two texts that differ only in case share one key, and so count
    // as duplicates of each other.
    if (v.is_text()) return Key{2, 0, tc::casefold::fold(v.text_view())};
    if (v.is_bool()) return Key{3, v.boolean() ? 1u : 0u, {}};
    if (v.is_error()) return Key{4, static_cast<std::uint64_t>(v.error()), {}};
    return std::nullopt;
}

// What a single rule contributes to a cell before merge combines it with the rules that ran
// earlier.
struct Style {
    std::optional<std::uint32_t> fill;
    std::optional<std::uint32_t> font;
    std::optional<Bar> bar;
    bool bold = false, italic = false;
};

// For fill, font colour and bar the first rule to set one wins, while bold and italic add up. The
// result therefore depends on rules being applied in list order, which both cond_looks and
// run_rules do.
void merge(CondLook& look, const Style& s) {
    if (!look.fill) look.fill = s.fill;
    if (!look.font_color) look.font_color = s.font;
    look.bold = look.bold || s.bold;
    look.italic = look.italic || s.italic;
    if (!look.bar) look.bar = s.bar;
}

Style rule_style(const CondFormat& rule) {
    return {rule.style.fill_color, rule.style.font_color, std::nullopt, rule.style.bold, rule.style.italic};
}

// The rule's cells inside the area, sorted by row then column, each once.
std::vector<Cell> cell_list(const TavrinelBook& book, std::uint32_t sheet, const CondFormat& rule,
                            const sheet::Rect& area) {
    std::vector<Cell> out;
    const auto& cells = book.workbook.sheets[sheet].cells;
    // A free formula can hit a cell that holds nothing, so each position of the area has to be
    // listed. The other kinds are tested on stored cells only.
    const bool every = std::holds_alternative<CondKind::Expression>(rule.kind.v);
    for (const Merge& m : rule.areas) {
        // Cuts the rule's range to the requested area. Both rectangles include their last row and
        // column, so a single shared cell gives r1 == r2 and c1 == c2.
        const std::uint32_t r1 = std::max(m.first_row, area.r1), r2 = std::min(m.last_row, area.r2);
        const std::uint32_t c1 = std::max(m.first_col, area.c1), c2 = std::min(m.last_col, area.c2);
        if (r1 > r2 || c1 > c2) continue;
        // The product is formed in 64 bits: 1,048,576 rows by 16,384 columns make 2^34 cells,
        // which would wrap to 0 in 32 bits and slip under the limit below.
        const std::uint64_t count = std::uint64_t(r2 - r1 + 1) * (c2 - c1 + 1);
        // The limit applies to each range after clipping, not to the rule as a whole. Above it the
        // listing falls back to stored cells, which bounds the memory and the number of formula
        // evaluations for a large area.
        if (every && count <= MAX_FORMULA_CELLS) {
            // The end is tested inside the body, so the counters are not stepped past the last row
            // or column and cannot wrap when that is the largest 32-bit value.
            for (std::uint32_t r = r1;; ++r) {
                for (std::uint32_t c = c1;; ++c) {
                    out.push_back({r, c});
                    if (c == c2) break;
                }
                if (r == r2) break;
            }
        } else {
            cells.for_each_in(r1, c1, r2, c2, [&](std::uint32_t r, std::uint32_t c, const auto&) {
                out.push_back({r, c});
            });
        }
    }
    // Overlapping ranges list a cell twice, and several ranges come out one after the other.
    // Sorting brings equal cells together so that unique can drop the repeats and each rule tests
    // a cell once.
    if (rule.areas.size() > 1) {
        std::sort(out.begin(), out.end(),
                  [](const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return out;
}

}  // namespace

// Per rule of a sheet, what its statistics need from its whole ranges.
struct RuleStats {
    // The areas and the kind record what the numbers were gathered for. Run::stats compares them
    // with the rule before it trusts a cached entry.
    std::vector<Merge> areas;
    std::size_t kind = 0;
    // Duplicates and unique values fill this as well, because their numbers are counted by
    // searching this list. The pointer stays null for kinds that need no sorted numbers.
    std::shared_ptr<const std::vector<double>> sorted;  // colour scales, data bars, top and bottom: ascending
    double mean = 0, deviation = 0;
    std::size_t count = 0;                                   // averages: how many numbers
    // Holds texts, logicals and errors; numbers are left out because the sorted list already
    // answers for them.
    std::unordered_map<Key, std::uint64_t, KeyHash> counts;  // duplicates and unique values
};
struct Stats {
    // The key is the rule's position, so after rules move an entry may belong to another rule. The
    // check of kind and areas catches that, and two rules equal in both have the same statistics
    // anyway, since gathering uses nothing else of the rule.
    std::map<std::pair<std::uint32_t, std::size_t>, RuleStats> rules;  // (sheet, rule index)
    // Rules over the same ranges share their sorted numbers.
    std::map<std::pair<std::uint32_t, std::vector<std::uint32_t>>, std::shared_ptr<const std::vector<double>>> sorted;
};

namespace {

// Gathers over the rule's whole ranges, not just the area being drawn, so a cell's colour or rank
// does not depend on which part of the sheet is requested. The shelf is where rules with the same
// ranges find each other's sorted list.
RuleStats gather(const TavrinelBook& book, std::uint32_t sheet, const CondFormat& rule, Stats& shelf) {
    RuleStats st;
    st.areas = rule.areas;
    st.kind = rule.kind.v.index();
    auto sorted_numbers = [&] {
        // The ranges are flattened to four numbers each to serve as a map key. Order counts: the
        // same ranges listed in another order make a separate entry.
        std::vector<std::uint32_t> corners;
        for (const Merge& m : rule.areas)
            corners.insert(corners.end(), {m.first_row, m.first_col, m.last_row, m.last_col});
        // Indexing creates a null pointer on first use, and the reference then lets the new list
        // be stored in place. The list is built once and later rules over the same ranges get the
        // same pointer.
        auto& shared = shelf.sorted[{sheet, std::move(corners)}];
        if (!shared) {
            auto xs = numbers(book, sheet, rule.areas);
            std::sort(xs.begin(), xs.end(), total_less);
            shared = std::make_shared<const std::vector<double>>(std::move(xs));
        }
        st.sorted = shared;
    };
    switch (st.kind) {
        case 2:
        case 3: {
            // Numbers are counted in the sorted list; the other values by key.
            sorted_numbers();
            const auto& map = book.workbook.sheets[sheet].cells;
            for (const Merge& m : rule.areas)
                map.for_each_in(m.first_row, m.first_col, m.last_row, m.last_col,
                                [&](std::uint32_t r, std::uint32_t c, const auto& cell) {
                                    // Numbers are left out here since sorted_numbers has already
                                    // taken them from the same ranges; empty cells drop out below
                                    // because they have no key.
                                    if (cell.value.is_number()) return;
                                    if (auto key = value_key(stored_value(book, sheet, r, c, cell)))
                                        ++st.counts[std::move(*key)];
                                });
            break;
        }
        case 4:
        case 5:
        case 6:
            sorted_numbers();
            break;
        case 7: {
            const std::vector<double> xs = numbers(book, sheet, rule.areas);
            st.count = xs.size();
            // With no numbers the count stays 0 and the division is skipped; the average branch in
            // Run::apply looks at the count before it uses the mean.
            if (xs.empty()) break;
            double sum = 0;
            for (double x : xs) sum += x;
            st.mean = sum / double(xs.size());
            double sq = 0;
            for (double x : xs) sq += (x - st.mean) * (x - st.mean);
            // The squares are divided by the full count, not by one less, which makes this the
            // population deviation. For {2, 4, 6} the mean is 4, the squares sum to 8 and the
            // result is the root of 8 / 3, about 1.633.
            st.deviation = std::sqrt(sq / double(xs.size()));
            break;
        }
        default:
            break;
    }
    return st;
}

// The state of one request for looks, carried from rule to rule. It borrows the book and the area,
// so both must outlive it, and evaluation stays null when no rule of the sheet needs formulas.
struct Run {
    const TavrinelBook& book;
    std::uint32_t sheet;
    const sheet::Rect& area;
    // Holds an entry just for cells that some rule has hit, since looking a cell up here also
    // creates it.
    Looks looks;
    // Cells where an earlier rule with its stop flag set has hit. Later rules skip them, so the
    // set must last for the whole pass over the rules.
    std::unordered_set<Cell, CellHash> stopped;
    std::unique_ptr<Evaluation> evaluation;

    Value value(const Cell& c) const { return book.workbook.value(sheet, c.row, c.col); }

    // Gathered once per rule until the handle changes.
    const RuleStats& stats(std::size_t index, const CondFormat& rule) {
        // The cache lives in the handle and is filled through a const book, so a read of looks
        // does write to it. Separate requests on one handle share what was gathered.
        if (!book.cond_stats) book.cond_stats = std::make_shared<Stats>();
        // The slot stays valid while gather runs: gathering adds to the sorted lists, not to the
        // map of rules, and a std::map does not move its elements when others are added.
        RuleStats& slot = book.cond_stats->rules[{sheet, index}];
        // A slot just created has no areas, so the last test makes it gather on first use. The
        // first two throw away an entry that was gathered for a different rule at this position.
        if (slot.kind != rule.kind.v.index() || slot.areas != rule.areas || slot.areas.empty())
            slot = gather(book, sheet, rule, *book.cond_stats);
        return slot;
    }

    void apply(std::size_t index, const CondFormat& rule) {
        // The cells are listed before any statistics are asked for, so a rule that does not touch
        // the requested area costs no pass over its full ranges.
        const std::vector<Cell> cells = cell_list(book, sheet, rule, area);
        if (cells.empty()) return;
        const Style plain = rule_style(rule);
        const bool stops = rule.stop_if_true;
        // The one place in apply where a hit is recorded. may_stop is false for colour scales and
        // data bars, so their stop flag has no effect on later rules; for the other kinds it
        // follows the rule.
        auto matched = [&](const Cell& c, const Style& s, bool may_stop) {
            merge(looks[c], s);
            if (may_stop && stops) stopped.insert(c);
        };
        // Skips cells that an earlier rule has closed. A test may close the cell it is looking at,
        // which does not disturb the loop since that cell has already been checked.
        auto each = [&](auto&& test) {
            for (const Cell& c : cells)
                if (!stopped.contains(c)) test(c);
        };
        std::visit(
            [&](const auto& k) {
                using K = std::decay_t<decltype(k)>;
                if constexpr (std::is_same_v<K, CondKind::CellIs>) {
                    cell_is(rule, k, cells, plain);
                } else if constexpr (std::is_same_v<K, CondKind::ContainsText>) {
                    // The needle is folded once for the rule and each cell text below in the same
                    // way, which makes the search ignore case.
                    const std::string needle = tc::casefold::fold(k.text);
                    each([&](const Cell& c) {
                        // The search goes through the text as shown, not the stored value, so a
                        // number is matched by its formatted digits and separators.
                        const std::string shown = sheet::displayed(book, sheet, c.row, c.col);
                        if (shown.empty()) return;
                        if (tc::casefold::fold(shown).find(needle) != std::string::npos) matched(c, plain, true);
                    });
                } else if constexpr (std::is_same_v<K, CondKind::DuplicateValues> ||
                                     std::is_same_v<K, CondKind::UniqueValues>) {
                    const auto& counts = stats(index, rule).counts;
                    constexpr bool dup = std::is_same_v<K, CondKind::DuplicateValues>;
                    // Empty and array cells have no key and return early, so they count neither as
                    // duplicate nor as unique.
                    each([&](const Cell& c) {
                        const Value v = value(c);
                        std::uint64_t n = 0;
                        if (v.is_number()) {
                            const auto& s = *stats(index, rule).sorted;
                            // The width of the run of equal numbers is the count. In {1, 3, 3, 5}
                            // the value 3 spans positions 1 to 3, so n is 2 and it is a duplicate;
                            // 5 gives 1 and is unique.
                            const auto [lo, hi] = std::equal_range(s.begin(), s.end(), v.number(), total_less);
                            n = static_cast<std::uint64_t>(hi - lo);
                        } else {
                            const auto key = value_key(v);
                            if (!key) return;
                            auto it = counts.find(*key);
                            n = it == counts.end() ? 0 : it->second;
                        }
                        if (dup ? n >= 2 : n <= 1) matched(c, plain, true);
                    });
                } else if constexpr (std::is_same_v<K, CondKind::ColorScale>) {
                    // scale_color reads both ends of a segment, so a scale with fewer than two
                    // stops is skipped before any threshold is computed.
                    if (k.stops.size() < 2) return;
                    const Sorted s{*stats(index, rule).sorted};
                    std::vector<double> th;
                    // The thresholds are the same for all cells of the rule, so they are worked
                    // out once, in the order of the stops that scale_color indexes.
                    for (const auto& stop : k.stops) th.push_back(threshold(stop.first, s));
                    each([&](const Cell& c) {
                        const Value v = value(c);
                        if (!v.is_number()) return;
                        Style st = plain;
                        // The computed colour replaces the fill of the rule's own style; font,
                        // bold and italic still come from that style.
                        st.fill = scale_color(k, th, v.number());
                        matched(c, st, false);
                    });
                } else if constexpr (std::is_same_v<K, CondKind::DataBar>) {
                    const Sorted s{*stats(index, rule).sorted};
                    // Both ends come from the rule's whole ranges, so a bar keeps its length while
                    // the sheet is scrolled.
                    const double lo = threshold(k.min, s), hi = threshold(k.max, s);
                    each([&](const Cell& c) {
                        const Value v = value(c);
                        if (!v.is_number()) return;
                        // The share of the way from lo to hi is mapped to 0.1 to 0.9 of the cell.
                        // With ends 0 and 50 the value 25 gives 0.5 * 0.8 + 0.1 = 0.5, the lowest
                        // value still shows 0.1, and equal ends give 0.9 without dividing by zero.
                        const double length =
                            hi > lo ? std::clamp((v.number() - lo) / (hi - lo), 0.0, 1.0) * 0.8 + 0.1 : 0.9;
                        Style st = plain;
                        st.bar = Bar{length, k.color & 0xFFFFFF,
                                     tavrinel_calc_xlsx::bar_span::span(s.v, v.number(), k.color & 0xFFFFFF, k.look)};
                        matched(c, st, false);
                    });
                } else if constexpr (std::is_same_v<K, CondKind::Top10>) {
                    const std::vector<double>& s = *stats(index, rule).sorted;
                    // Without numbers there is no threshold, and the indexing below would read
                    // outside the list.
                    if (s.empty()) return;
                    const std::uint64_t count = s.size();
                    std::uint64_t n = k.rank;
                    // The percentage is rounded down but yields at least one item: 10 percent of
                    // 25 numbers is 250 / 100 = 2, and 10 percent of 5 would be 0 and becomes 1.
                    // The product is formed in 64 bits so it cannot wrap.
                    if (k.percent) n = std::max<std::uint64_t>(1, std::uint64_t(k.rank) * count / 100);
                    // Position at - 1 of the list sorted the rule's way: from the top end for top.
                    const std::uint64_t at = std::max<std::uint64_t>(1, std::min(count, n));
                    // The n-th number from the chosen end becomes the limit, and ties with it hit
                    // as well, so more than n cells can match. For {1, 2, 3, 4, 5} with n = 2, top
                    // takes s[3] = 4 and hits 4 and 5, while bottom takes s[1] = 2.
                    const double t = k.bottom ? s[at - 1] : s[count - at];
                    each([&](const Cell& c) {
                        const Value v = value(c);
                        if (!v.is_number()) return;
                        if (k.bottom ? v.number() <= t : v.number() >= t) matched(c, plain, true);
                    });
                } else if constexpr (std::is_same_v<K, CondKind::AboveAverage>) {
                    const RuleStats& st = stats(index, rule);
                    if (st.count == 0) return;
                    const double mean = st.mean;
                    // A std_dev of 0 makes d 0, and the rule then compares with the plain mean.
                    // With mean 4, deviation 1.633 and std_dev 1 a value has to exceed 5.633, so 6
                    // hits and 5 does not.
                    const double d = double(k.std_dev) * st.deviation;
                    each([&](const Cell& c) {
                        const Value v = value(c);
                        if (!v.is_number()) return;
                        const double x = v.number();
                        const bool hit = k.below ? (k.equal ? x <= mean - d : x < mean - d)
                                                 : (k.equal ? x >= mean + d : x > mean + d);
                        if (hit) matched(c, plain, true);
                    });
                } else if constexpr (std::is_same_v<K, CondKind::Expression> ||
                                     std::is_same_v<K, CondKind::TimePeriod>) {
                    std::optional<tc::ast::Expr> tree;
                    // Parsed once and shifted for each cell in hit_in. For a time period the tree
                    // stays empty and hit_in asks the rule for its text instead; for an expression
                    // an empty tree means no hit.
                    if constexpr (std::is_same_v<K, CondKind::Expression>) tree = parsed(k.formula);
                    each([&](const Cell& c) {
                        // evaluation is set here because both kinds are listed in is_formula_kind,
                        // which cond_looks consults before it runs any rule.
                        if (hit_in(evaluation->book(), sheet, rule, tree ? &*tree : nullptr, c.row, c.col))
                            matched(c, plain, true);
                    });
                }
                // Icon sets give no look.
            },
            rule.kind.v);
    }

    // Tests each cell against one or two operand formulas, which are shifted from the rule's
    // anchor and evaluated anew for each cell, since their references may be relative. It keeps
    // its own loop, so stopped cells and the stop flag are handled here as well.
    void cell_is(const CondFormat& rule, const CondKind::CellIs& k, const std::vector<Cell>& cells,
                 const Style& plain) {
        // Operands that do not parse end the rule before any cell is tested. A missing second
        // operand matters just for the two range operators.
        const auto f1 = parsed(k.formula1);
        if (!f1) return;
        std::optional<tc::ast::Expr> f2;
        if (k.formula2) f2 = parsed(*k.formula2);
        const bool two = k.op == xc::CellOp::Between || k.op == xc::CellOp::NotBetween;
        if (two && !f2) return;
        tc::book::Workbook& wb = evaluation->book();
        for (const Cell& c : cells) {
            if (stopped.contains(c)) continue;
            Value x = value(c);
            // An error value in the cell never satisfies a comparison, not even "not equal". This
            // has to come before the compare calls.
            if (x.is_error()) continue;
            // An empty cell is compared as 0, so a stored but empty cell hits "less than 5". Cells
            // that are not stored at all are absent from the list and are not tested.
            if (x.is_empty()) x = Value(0.0);
            const Value a = eval_at(wb, sheet, moved(*f1, rule, c.row, c.col), c.row, c.col);
            bool hit = false;
            using tc::coerce::compare;
            if (two) {
                const Value b = eval_at(wb, sheet, moved(*f2, rule, c.row, c.col), c.row, c.col);
                // The bounds may come in either order: between 10 and 1 means the same as between
                // 1 and 10. The references below pick the smaller and the larger without copying
                // the values.
                const bool swap = compare(a, b) > 0;
                const Value& lo = swap ? b : a;
                const Value& hi = swap ? a : b;
                // Both bounds belong to the range, so with 1 and 10 the values 1 and 10 are
                // inside, and "not between" starts beyond them.
                const bool inside = compare(x, lo) >= 0 && compare(x, hi) <= 0;
                hit = k.op == xc::CellOp::Between ? inside : (compare(x, lo) < 0 || compare(x, hi) > 0);
            } else {
                const auto o = compare(x, a);
                switch (k.op) {
                    case xc::CellOp::Equal:
                        hit = o == 0;
                        break;
                    case xc::CellOp::NotEqual:
                        hit = o != 0;
                        break;
                    case xc::CellOp::GreaterThan:
                        hit = o > 0;
                        break;
                    case xc::CellOp::LessThan:
                        hit = o < 0;
                        break;
                    case xc::CellOp::GreaterThanOrEqual:
                        hit = !(o < 0);
                        break;
                    case xc::CellOp::LessThanOrEqual:
                        hit = !(o > 0);
                        break;
                    // Between and not between were handled in the branch above, so an operator
                    // that arrives here gives no hit.
                    default:
                        break;
                }
            }
            if (hit) {
                merge(looks[c], plain);
                if (rule.stop_if_true) stopped.insert(c);
            }
        }
    }
};

// Carries both arguments through the single void pointer that run_on_recalc_thread passes on. It
// points at locals of cond_looks, so it is valid only while that call is waiting.
struct LooksCall {
    Run* run;
    const std::vector<CondFormat>* rules;
};

// Applies the rules in list order. merge and the stopped set both rely on it: an earlier rule wins
// a colour and can close a cell for the later ones.
void run_rules(void* p) {
    auto* call = static_cast<LooksCall*>(p);
    for (std::size_t i = 0; i < call->rules->size(); ++i) call->run->apply(i, (*call->rules)[i]);
}

}  // namespace

// Lists the numbers range by range and does not sort them; gather sorts the result when an order
// is needed. Texts, logicals, errors and empty cells are passed over, and a sheet index out of
// range gives an empty list.
std::vector<double> numbers(const TavrinelBook& book, std::uint32_t sheet, std::span<const Merge> ranges) {
    std::vector<double> out;
    if (sheet >= book.workbook.sheets.size()) return out;
    const auto& cells = book.workbook.sheets[sheet].cells;
    for (const Merge& m : ranges)
        cells.for_each_in(m.first_row, m.first_col, m.last_row, m.last_col,
                          [&](std::uint32_t r, std::uint32_t c, const auto& cell) {
                              // The stored value is the one Workbook::value reads.
                              (void)r, (void)c;
                              if (cell.value.is_number()) out.push_back(cell.value.number());
                          });
    return out;
}

// Tests one rule at one cell by itself. Neither the rule's areas nor the stop flags of earlier
// rules are looked at, so the answer is about the formula and not about the final look. Cell
// comparisons return false here although they use formulas too.
bool formula_hit(const tc::book::Workbook& workbook, std::uint32_t sheet, const CondFormat& rule, std::uint32_t row,
                 std::uint32_t col) {
    if (sheet >= workbook.sheets.size()) return false;
    std::optional<tc::ast::Expr> tree;
    if (const auto* e = std::get_if<CondKind::Expression>(&rule.kind.v)) {
        // The tree is parsed before the Evaluation is made, so a formula that cannot be read does
        // not cost a copy of the workbook.
        tree = parsed(e->formula);
        if (!tree) return false;
    } else if (!std::holds_alternative<CondKind::TimePeriod>(rule.kind.v)) {
        return false;
    }
    Evaluation where(workbook);
    return hit_in(where.book(), sheet, rule, tree ? &*tree : nullptr, row, col);
}

// Returns the merged look of each hit cell in the area; cells that no rule hits are absent from
// the result.
Looks cond_looks(const TavrinelBook& book, std::uint32_t sheet, const sheet::Rect& area) {
    const sheet::SheetLayout* layout = book.layout_at(sheet);
    if (layout == nullptr || layout->cond_formats.empty() || sheet >= book.workbook.sheets.size()) return {};
    Run run{book, sheet, area, {}, {}, nullptr};
    const auto& rules = layout->cond_formats;
    const bool formulas = std::any_of(rules.begin(), rules.end(), is_formula_kind);
    // Without formula rules there is nothing to evaluate, so the rules run right here, with no
    // workbook copy and no change of thread.
    if (!formulas) {
        for (std::size_t i = 0; i < rules.size(); ++i) run.apply(i, rules[i]);
        // looks is a member of a local, which a plain return would copy; the move hands the map
        // over.
        return std::move(run.looks);
    }
    // Made once and shared by all the rules, so a workbook with pending cells is copied at most
    // once per request.
    run.evaluation = std::make_unique<Evaluation>(book.workbook);
    // Formulas run where a recalculation does: deep references cannot
    // exhaust the caller's stack.
    LooksCall call{&run, &rules};
    // The results are taken from run straight after this, and call and run sit on this stack
    // frame, so this relies on the rules having finished when the function returns.
    tc::eval::run_on_recalc_thread(run_rules, &call);
    return std::move(run.looks);
}

// ---------------------------------------------------------------------------
// Rule records.

namespace {

// These bits are part of the C interface and are used in both directions, by to_record and
// from_record. BOTTOM and PERCENT are read just for top and bottom rules, REVERSE and HIDE_VALUE
// just for icon sets.
constexpr std::uint32_t BOLD = 1u << 0, ITALIC = 1u << 1, HAS_FONT = 1u << 5, HAS_FILL = 1u << 6, STOP = 1u << 7,
                        BOTTOM = 1u << 8, PERCENT = 1u << 9, REVERSE = 1u << 10, HIDE_VALUE = 1u << 11;
constexpr std::uint32_t RGB = 0xFFFFFF;
// A data bar's param: its direction, its axis (bits 1-2) and whether the
// extension's look is there at all.
constexpr std::uint32_t BAR_RIGHT_TO_LEFT = 1u << 0, BAR_AXIS = 3u << 1, BAR_LOOK = 1u << 3;
// Bits 8 and up of a bar's param name the file's own extension of the bar,
// which a replacement keeps; 0 names none.
constexpr std::uint32_t BAR_KEPT_SHIFT = 8;

// The id of the extension rule a plain rule names in its extension list.
std::optional<std::string> extension_id(const CondFormat& rule) {
    if (!rule.ext || !std::holds_alternative<CondKind::DataBar>(rule.kind.v)) return std::nullopt;
    const std::string& ext = *rule.ext;
    // The needle also occurs in closing tags, so each match is checked against the tag it sits in.
    // In "<x14:id>{A}</x14:id>" the match is at 4, the content starts at 4 + 4 = 8 and runs to the
    // next "<" at 11, which gives "{A}".
    for (std::size_t at = ext.find(":id>"); at != std::string::npos; at = ext.find(":id>", at + 1)) {
        const std::size_t open = ext.rfind('<', at);
        // Skips a match whose nearest tag has already ended before it, which is then plain text,
        // and one inside a closing tag.
        if (open == std::string::npos || ext.find('>', open) < at || ext[open + 1] == '/') continue;
        const std::size_t end = ext.find('<', at);
        if (end == std::string::npos) return std::nullopt;
        return ext.substr(at + 4, end - at - 4);
    }
    return std::nullopt;
}

// 24 bits of the id's FNV-1a hash, never 0.
std::uint32_t id_token(std::string_view id) {
    // The token fits the 24 bits left above BAR_KEPT_SHIFT in a 32-bit param. Bytes go through
    // unsigned char so that values above 127 are not sign-extended, and the product wraps modulo
    // 2^32 on purpose.
    std::uint32_t h = 2166136261u;
    for (const char c : id) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    // Setting the lowest bit keeps 0 free to mean that no extension is named. Ids whose hashes
    // differ in that bit alone share a token, and replace_rules then takes the first rule that
    // matches.
    return (h & 0xFFFFFFu) | 1u;
}
constexpr std::size_t MAX_RECORD_RANGES = 8;

// Compares addresses, not contents: the book counts as English when it points at the shared EN
// object, and formulas then skip conversion.
bool english(const TavrinelBook& book) {
    return book.locale == &tc::locale::EN;
}

// The parser's message on the formula it read, with its "=".
std::string diagnostic(const tc::parser::ParseError& e, std::string_view formula) {
    return tc::book::InputError{std::string(e.message), e.pos}.described(formula);
}

// A formula from the caller's locale to the stored canonical form.
std::optional<std::string> formula_in(const TavrinelBook& book, std::string_view text) {
    // The "=" is added for the conversion and for the error message, and taken off again before
    // parsing and storing, because stored formulas carry none.
    std::string t = "=" + std::string(text);
    if (!english(book)) t = tc::locale::convert(t, *book.locale, tc::locale::EN);
    std::string_view rest = t;
    if (rest.starts_with('=')) rest.remove_prefix(1);
    // The tree serves just to check the text. What is kept is the converted text, so a refused
    // formula is reported now and does not turn into a rule that silently hits nothing.
    auto tree = tc::parser::parse_root(rest, false);
    if (!tree) {
        render::fail("формула «" + std::string(text) + "»: " + diagnostic(tree.error(), t));
        return std::nullopt;
    }
    return std::string(rest);
}

// The reverse of formula_in, for showing a stored formula in the book's locale. Nothing is checked
// here.
std::string formula_out(const TavrinelBook& book, std::string_view stored) {
    std::string t = "=" + std::string(stored);
    if (!english(book)) t = tc::locale::convert(t, tc::locale::EN, *book.locale);
    std::string_view rest = t;
    if (rest.starts_with('=')) rest.remove_prefix(1);
    return std::string(rest);
}

// Reads a fixed-size text field of a record. The failure message is recorded here, so callers just
// return nullopt.
std::optional<std::string> field(const char (&f)[sheet::FIELD_BYTES]) {
    auto text = sheet::get_cstr(f);
    if (!text) render::fail(sheet::FIELD_NOT_UTF8_TEXT);
    return text;
}

// The shortest decimal that reads back as the same number, never with an exponent.
std::string plain_decimal(double x) {
    // Fixed notation can be long: the largest double has 309 digits before the point, and the
    // smallest ones need more than 320 places after it. 400 characters hold both with their sign.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    if (res.ec != std::errc()) return "0";
    return std::string(buf, res.ptr);
}

bool space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Splits at ASCII white space. The pieces are views into the argument, so the text behind it must
// live as long as the result is used.
std::vector<std::string_view> words(std::string_view piece) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < piece.size()) {
        while (i < piece.size() && space(piece[i])) ++i;
        std::size_t j = i;
        while (j < piece.size() && !space(piece[j])) ++j;
        // Blanks at the end leave j equal to i, which adds no empty word.
        if (j > i) out.push_back(piece.substr(i, j - i));
        i = j;
    }
    return out;
}

double threshold_value(std::string_view word) {
    // std::from_chars does not accept a leading plus sign, so it is removed first.
    if (word.starts_with('+')) word.remove_prefix(1);
    double x = 0;
    auto res = std::from_chars(word.data(), word.data() + word.size(), x);
    // The whole word has to be a number. "12x" counts as 0 instead of being refused, unlike an
    // unreadable type in read_thresholds.
    if (res.ec != std::errc() || res.ptr != word.data() + word.size()) return 0;
    return x;
}

}  // namespace

// Writes "type value" pairs separated by semicolons. The lowest value, 33.5 percent and the number
// 10 become "0 0;3 33.5;2 10", which read_thresholds turns back into the same points.
std::string threshold_text(std::span<const Point> points) {
    std::string out;
    for (const Point& p : points) {
        if (!out.empty()) out += ';';
        const std::uint8_t type = point_type(p);
        out += std::to_string(type);
        out += ' ';
        out += type <= 1 ? std::string("0") : plain_decimal(point_value(p));
    }
    return out;
}

std::optional<std::vector<Point>> read_thresholds(std::string_view text) {
    std::vector<Point> out;
    std::size_t start = 0;
    // The bound includes the size itself, so the piece after the last semicolon is looked at too.
    // After that piece start is size + 1 and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const auto w = words(text.substr(start, end - start));
        start = end + 1;
        // Empty pieces are skipped, so a semicolon at the end or two in a row add no point.
        if (w.empty()) continue;
        std::string_view type = w[0];
        if (type.starts_with('+')) type.remove_prefix(1);
        std::uint32_t n = 0;
        auto res = std::from_chars(type.data(), type.data() + type.size(), n);
        // A type must be a whole number from 0 to 4. Anything larger is refused here because
        // make_point would take it for a percentile.
        if (type.empty() || res.ec != std::errc() || res.ptr != type.data() + type.size() || n >= 5)
            return std::nullopt;
        // A type without a value gets 0, which suits the lowest and highest points since they have
        // none.
        out.push_back(make_point(std::uint8_t(n), w.size() > 1 ? threshold_value(w[1]) : 0.0));
    }
    return out;
}

TavrinelCondRule to_record(const TavrinelBook& book, const CondFormat& rule) {
    TavrinelCondRule r;
    // Clears the whole record first, so fields that the rule's kind does not use reach the caller
    // as 0.
    std::memset(&r, 0, sizeof r);
    r.kind = static_cast<std::uint32_t>(rule.kind.v.index());
    // The record has room for eight ranges; a rule with ten is reported with its first eight, and
    // the count says eight.
    r.range_count = static_cast<std::uint32_t>(std::min(rule.areas.size(), MAX_RECORD_RANGES));
    for (std::uint32_t i = 0; i < r.range_count; ++i) {
        const Merge& m = rule.areas[i];
        r.ranges[i][0] = m.first_row;
        r.ranges[i][1] = m.first_col;
        r.ranges[i][2] = m.last_row;
        r.ranges[i][3] = m.last_col;
    }
    const auto& st = rule.style;
    r.flags = (st.bold ? BOLD : 0) | (st.italic ? ITALIC : 0) | (st.font_color ? HAS_FONT : 0) |
              (st.fill_color ? HAS_FILL : 0) | (rule.stop_if_true ? STOP : 0);
    // A missing colour is written as 0, which is also black. The caller tells the two apart by the
    // HAS_FONT and HAS_FILL flags.
    r.font_color = st.font_color.value_or(0);
    r.fill_color = st.fill_color.value_or(0);
    auto put_point = [&](std::size_t i, const Point& p) {
        r.point_types[i] = point_type(p);
        r.point_values[i] = point_type(p) <= 1 ? 0.0 : point_value(p);
    };
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, CondKind::CellIs>) {
                r.param = static_cast<std::uint32_t>(k.op);
                sheet::put_cstr(r.text1, formula_out(book, k.formula1));
                if (k.formula2) sheet::put_cstr(r.text2, formula_out(book, *k.formula2));
            } else if constexpr (std::is_same_v<K, CondKind::ContainsText>) {
                sheet::put_cstr(r.text1, k.text);
            } else if constexpr (std::is_same_v<K, CondKind::ColorScale>) {
                // The count is that of the rule itself, while the loop below writes at most three
                // stops, the number the record has room for.
                r.point_count = static_cast<std::uint32_t>(k.stops.size());
                for (std::size_t i = 0; i < std::min<std::size_t>(3, k.stops.size()); ++i) {
                    put_point(i, k.stops[i].first);
                    r.point_colors[i] = k.stops[i].second;
                }
            } else if constexpr (std::is_same_v<K, CondKind::DataBar>) {
                r.point_count = 2;
                put_point(0, k.min);
                put_point(1, k.max);
                r.point_colors[0] = k.color;
                if (k.look) {
                    // Example: a look from right to left with axis position 1 gives 8 + 1 + 2 =
                    // 11. Without BAR_LOOK the low bits are 0 and the second and third colours
                    // stay 0.
                    r.param = BAR_LOOK | (k.look->right_to_left ? BAR_RIGHT_TO_LEFT : 0) |
                              (static_cast<std::uint32_t>(k.look->axis_position) << 1);
                    r.point_colors[1] = k.look->negative;
                    r.point_colors[2] = k.look->axis;
                }
                // Puts the token of the bar's extension above the look bits. When the caller sends
                // the record back, replace_rules uses it to find the same extension again.
                if (auto id = extension_id(rule)) r.param |= id_token(*id) << BAR_KEPT_SHIFT;
            } else if constexpr (std::is_same_v<K, CondKind::Top10>) {
                r.param = k.rank;
                r.flags |= (k.bottom ? BOTTOM : 0) | (k.percent ? PERCENT : 0);
            } else if constexpr (std::is_same_v<K, CondKind::AboveAverage>) {
                // Bit 0 says below the average and bit 1 says that the limit itself counts;
                // from_record takes them apart in the same way.
                r.param = (k.below ? 1u : 0u) + (k.equal ? 2u : 0u);
                r.point_values[0] = k.std_dev;
            } else if constexpr (std::is_same_v<K, CondKind::Expression>) {
                sheet::put_cstr(r.text1, formula_out(book, k.formula));
            } else if constexpr (std::is_same_v<K, CondKind::IconSet>) {
                sheet::put_cstr(r.text1, k.name);
                sheet::put_cstr(r.text2, threshold_text(k.points));
                r.point_count = static_cast<std::uint32_t>(k.points.size());
                r.flags |= (k.reverse ? REVERSE : 0) | (k.hide_value ? HIDE_VALUE : 0);
            } else if constexpr (std::is_same_v<K, CondKind::TimePeriod>) {
                // The interface names a period by its position in the table, so changing the
                // table's order changes the meaning of records that callers hold.
                for (std::uint32_t i = 0; i < std::size(xc::TIME_PERIODS); ++i)
                    if (xc::TIME_PERIODS[i].name == k.period) r.param = i;
            }
        },
        rule.kind.v);
    return r;
}

std::optional<CondFormat> from_record(const TavrinelBook& book, const TavrinelCondRule& in) {
    const TavrinelCondRule r = in;  // read once: the caller's memory may change under us
    auto refuse = [](std::string_view text) -> std::optional<CondFormat> {
        render::fail(text);
        return std::nullopt;
    };
    // Checked before the loop because the count comes from the caller and indexes a fixed array of
    // eight ranges.
    if (r.range_count < 1 || r.range_count > MAX_RECORD_RANGES) return refuse("n_ranges 1–8");
    CondFormat rule;
    for (std::uint32_t i = 0; i < r.range_count; ++i) {
        // Corners may arrive in any order. Just the last row and column are compared with the
        // sheet's limits, which relies on normalised putting the larger ones there.
        const sheet::Rect n = sheet::normalised(r.ranges[i][0], r.ranges[i][1], r.ranges[i][2], r.ranges[i][3]);
        if (n.r2 >= sheet::MAX_ROWS || n.c2 >= sheet::MAX_COLS)
            return refuse("область вне листа / range out of the sheet");
        rule.areas.push_back({n.r1, n.c1, n.r2, n.c2});
    }
    switch (r.kind) {
        case 0: {
            // The operator is checked before it is cast, so no value outside the known operators
            // reaches the enum or the switch in cell_is.
            if (r.param > 7) return refuse("op 0–7");
            auto t1 = field(r.text1);
            if (!t1) return std::nullopt;
            auto f1 = formula_in(book, *t1);
            if (!f1) return std::nullopt;
            // The second text must be readable for all operators, but it is parsed as a formula
            // just for 0 and 1, the two that compare with a range.
            auto t2 = field(r.text2);
            if (!t2) return std::nullopt;
            std::optional<std::string> f2;
            if (r.param <= 1) {
                f2 = formula_in(book, *t2);
                if (!f2) return std::nullopt;
            }
            rule.kind.v = CondKind::CellIs{static_cast<xc::CellOp>(r.param), std::move(*f1), std::move(f2)};
            break;
        }
        case 1: {
            auto t1 = field(r.text1);
            if (!t1) return std::nullopt;
            rule.kind.v = CondKind::ContainsText{std::move(*t1)};
            break;
        }
        case 2:
            rule.kind.v = CondKind::DuplicateValues{};
            break;
        case 3:
            rule.kind.v = CondKind::UniqueValues{};
            break;
        case 4: {
            if (r.point_count != 2 && r.point_count != 3)
                return refuse("шкала — 2 или 3 точки / a scale has 2 or 3 points");
            CondKind::ColorScale scale{};
            for (std::uint32_t i = 0; i < r.point_count; ++i) {
                // Larger codes are refused here because make_point would accept them as
                // percentiles.
                if (r.point_types[i] > 4) return refuse("point_type 0–4");
                scale.stops.push_back({make_point(r.point_types[i], r.point_values[i]), r.point_colors[i] & RGB});
            }
            rule.kind.v = std::move(scale);
            break;
        }
        case 5: {
            if (r.point_types[0] > 4 || r.point_types[1] > 4) return refuse("point_type 0–4");
            // The mask 0xFF leaves the extension token out of the check. A low byte of 0x0D
            // passes: look present, axis (0x0D & 6) >> 1 = 2, right to left. 0x0F would give axis
            // 3, for which there is no name, and is refused.
            if ((r.param & ((1u << BAR_KEPT_SHIFT) - 1)) > (BAR_LOOK | BAR_AXIS | BAR_RIGHT_TO_LEFT) ||
                ((r.param & BAR_AXIS) >> 1) > 2)
                return refuse("вид полосы — биты 0–3, ось 0–2 / bar look bits 0–3, axis 0–2");
            CondKind::DataBar bar{make_point(r.point_types[0], r.point_values[0]),
                                  make_point(r.point_types[1], r.point_values[1]),
                                  r.point_colors[0] & RGB,
                                  {}};
            // Without the bit the look stays empty, which edit_rule reads as no change to the look
            // the file already has.
            if (r.param & BAR_LOOK)
                bar.look =
                    xc::BarLook{r.point_colors[1] & RGB, r.point_colors[2] & RGB, (r.param & BAR_RIGHT_TO_LEFT) != 0,
                                static_cast<xc::BarAxis>((r.param & BAR_AXIS) >> 1)};
            rule.kind.v = std::move(bar);
            break;
        }
        case 6:
            if (r.param < 1 || r.param > 1000) return refuse("N «первых» — от 1 до 1000 / rank 1–1000");
            rule.kind.v = CondKind::Top10{(r.flags & BOTTOM) != 0, (r.flags & PERCENT) != 0, r.param};
            break;
        case 7: {
            const double sd = r.point_values[0];
            // Converting NaN or a number outside the target type is undefined, so NaN becomes 0
            // and the rest is clamped to 0 to 3 first. The fraction is cut off: 2.7 gives 2.
            const std::uint8_t n = std::isnan(sd) ? 0 : static_cast<std::uint8_t>(std::clamp(sd, 0.0, 3.0));
            rule.kind.v = CondKind::AboveAverage{(r.param & 1) != 0, (r.param & 2) != 0, n};
            break;
        }
        case 8: {
            auto t1 = field(r.text1);
            if (!t1) return std::nullopt;
            std::string_view text = *t1;
            // One leading "=" from the caller is accepted and removed, because formula_in adds its
            // own.
            if (text.starts_with('=')) text.remove_prefix(1);
            auto f = formula_in(book, text);
            if (!f) return std::nullopt;
            rule.kind.v = CondKind::Expression{std::move(*f)};
            break;
        }
        case 9: {
            auto name = field(r.text1);
            if (!name) return std::nullopt;
            const std::size_t icons = xc::icon_count(*name);
            const bool known = std::any_of(std::begin(xc::ICON_SETS), std::end(xc::ICON_SETS),
                                           [&](const xc::IconSetInfo& i) { return i.name == *name; });
            if (!known) return refuse("неизвестный набор значков / unknown icon set: " + *name);
            auto text = field(r.text2);
            if (!text) return std::nullopt;
            auto points = read_thresholds(*text);
            if (!points) return refuse("порог «тип значение» / threshold");
            // The number of thresholds must equal the number of icons in the set, so each icon has
            // exactly one.
            if (points->size() != icons) return refuse("порогов нужно " + std::to_string(icons) + " / thresholds");
            rule.kind.v = CondKind::IconSet{std::move(*name), std::move(*points), (r.flags & REVERSE) != 0,
                                            (r.flags & HIDE_VALUE) != 0};
            break;
        }
        case 10:
            if (r.param > 9) return refuse("период 0–9 / period 0–9");
            // The check above bounds the index. The rule keeps the period's name, which to_record
            // looks up again to get the index.
            rule.kind.v = CondKind::TimePeriod{std::string(xc::TIME_PERIODS[r.param].name)};
            break;
        default:
            return refuse("kind 0–10");
    }
    // A colour without its flag is ignored, so the caller may leave anything in that field.
    if (r.flags & HAS_FONT) rule.style.font_color = r.font_color & RGB;
    if (r.flags & HAS_FILL) rule.style.fill_color = r.fill_color & RGB;
    rule.style.bold = (r.flags & BOLD) != 0;
    rule.style.italic = (r.flags & ITALIC) != 0;
    rule.stop_if_true = (r.flags & STOP) != 0;
    return rule;
}

namespace {

namespace raw = tavrinel_calc_xlsx::raw;

// Writes eight digits, the fixed "FF" and then the colour from its highest half-byte down:
// 0x1A2B3C becomes "FF1A2B3C".
std::string hex_rgb(std::uint32_t c) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string out = "FF";
    for (int shift = 20; shift >= 0; shift -= 4) out += DIGITS[(c >> shift) & 0xF];
    return out;
}

// [start, end) of the element whose start tag begins at `start`.
std::optional<std::pair<std::size_t, std::size_t>> element_at(std::string_view text, std::size_t start) {
    if (start >= text.size() || text[start] != '<') return std::nullopt;
    // The name ends at white space, a slash or the closing bracket, so "<x14:cfRule type=..."
    // yields "x14:cfRule", the name with which the whole element is then measured.
    const std::size_t name_end = text.find_first_of(" \t\r\n/>", start + 1);
    if (name_end == std::string_view::npos) return std::nullopt;
    const auto whole = raw::element(text.substr(start), text.substr(start + 1, name_end - start - 1));
    if (!whole) return std::nullopt;
    return std::pair{start, start + whole->size()};
}

// The start of the nearest element before `at` named `prefix:local` that encloses it.
std::optional<std::size_t> enclosing(std::string_view text, std::size_t at, std::string_view name) {
    const std::string open = "<" + std::string(name);
    // Walks backwards, so the innermost enclosing element is found first. The test for 0 matters:
    // from - 1 would wrap to npos and start the search again from the end of the text.
    for (std::size_t from = text.rfind(open, at); from != std::string_view::npos;
         from = from == 0 ? std::string_view::npos : text.rfind(open, from - 1)) {
        // The character after the name must end it. Otherwise "conditionalFormattings", the list
        // around all of them, would match a search for "conditionalFormatting".
        const char after = from + open.size() < text.size() ? text[from + open.size()] : '\0';
        if (after != ' ' && after != '>' && after != '\t' && after != '\r' && after != '\n') continue;
        auto span = element_at(text, from);
        // An element that ended before the position is an earlier sibling, not a parent, so the
        // search goes on.
        if (span && span->second > at) return from;
    }
    return std::nullopt;
}

// The start of the extension rule with this id, and its prefix.
std::optional<std::pair<std::size_t, std::string>> extension_rule(std::string_view ext, std::string_view id) {
    // Looks for the id as a quoted attribute and then steps back to its tag. Only a tag whose
    // local name is cfRule counts, and the prefix found there is used to name its children, since
    // a file may choose its own.
    const std::string needle = "id=\"" + std::string(id) + "\"";
    for (std::size_t at = ext.find(needle); at != std::string_view::npos; at = ext.find(needle, at + 1)) {
        const std::size_t open = ext.rfind('<', at);
        if (open == std::string_view::npos) continue;
        const std::size_t name_end = ext.find_first_of(" \t\r\n", open);
        const std::string_view name = ext.substr(open + 1, name_end - open - 1);
        const std::size_t colon = name.find(':');
        if (colon == std::string_view::npos || name.substr(colon + 1) != "cfRule") continue;
        return std::pair{open, std::string(name.substr(0, colon))};
    }
    return std::nullopt;
}

// The child element `name` of `bar` given the colour, replacing the one there
// or put before the first of `later` present, else at the end.
void set_color_child(std::string& bar, const std::string& name, std::uint32_t color,
                     std::initializer_list<std::string> later) {
    const std::string element = "<" + name + " rgb=\"" + hex_rgb(color) + "\"/>";
    if (auto found = raw::element(bar, name)) {
        // The found element is a view into bar. Its offset is taken before the text changes,
        // because replacing may move the buffer.
        const std::size_t at = static_cast<std::size_t>(found->data() - bar.data());
        bar.replace(at, found->size(), element);
        return;
    }
    // Children have a fixed order in the file format, so a new one goes in front of the first
    // sibling that has to follow it.
    for (const std::string& next : later)
        if (auto found = raw::element(bar, next)) {
            bar.insert(static_cast<std::size_t>(found->data() - bar.data()), element);
            return;
        }
    const std::size_t close = bar.rfind("</");
    if (close != std::string::npos) bar.insert(close, element);
}

// The extension rule of `old` edited to say what `now` says where they differ.
void edit_rule(std::string& ext, std::size_t rule_start, const std::string& prefix, const CondFormat& old,
               const CondFormat& now) {
    // Both rules must be data bars or std::get throws. replace_rules ensures it: extension_id
    // answers for data bars alone, and the new rule was made from a record of kind 5.
    const auto& was = std::get<CondKind::DataBar>(old.kind.v);
    const auto& is = std::get<CondKind::DataBar>(now.kind.v);
    const std::string bar_name = prefix + ":dataBar";
    auto rule = element_at(ext, rule_start);
    if (!rule) return;
    const std::string_view rule_text = std::string_view(ext).substr(rule->first, rule->second - rule->first);
    auto bar_view = raw::element(rule_text, bar_name);
    if (!bar_view) return;
    // Turns the position within the rule into one within ext while the views still point at
    // unchanged text. After the replacement below they must not be read.
    const std::size_t bar_at = rule->first + static_cast<std::size_t>(bar_view->data() - rule_text.data());
    // The edits go into a copy of the bar element, which is put back once at the end, so the
    // offsets into ext stay valid meanwhile.
    std::string bar(*bar_view);
    // A new rule without a look takes over the old one, so nothing about the look differs. An old
    // rule without a look is compared with the default look.
    const xc::BarLook before = was.look.value_or(xc::BarLook{}), after = is.look.value_or(before);
    if (after.right_to_left != before.right_to_left)
        bar = raw::set_attr(bar, "direction", after.right_to_left ? "rightToLeft" : "leftToRight");
    if (after.axis_position != before.axis_position) {
        // The order of the names follows the values 0 to 2 that from_record lets through as axis
        // positions.
        static constexpr std::string_view AXES[] = {"automatic", "middle", "none"};
        bar = raw::set_attr(bar, "axisPosition", AXES[static_cast<std::size_t>(after.axis_position)]);
    }
    const std::string p = prefix + ":";
    // The extension's fill colour is updated where it exists and is not added where the file has
    // none.
    if (is.color != was.color && raw::element(bar, p + "fillColor"))
        set_color_child(bar, p + "fillColor", is.color, {});
    if (after.negative != before.negative)
        set_color_child(bar, p + "negativeFillColor", after.negative, {p + "negativeBorderColor", p + "axisColor"});
    if (after.axis != before.axis) set_color_child(bar, p + "axisColor", after.axis, {});
    // The change lies after rule_start, so that offset still holds for the search below, while the
    // ends of the surrounding elements may have moved and are measured again.
    ext.replace(bar_at, bar_view->size(), bar);

    if (now.areas == old.areas) return;
    const auto parent = enclosing(ext, rule_start, prefix + ":conditionalFormatting");
    if (!parent) return;
    auto whole = element_at(ext, *parent);
    if (!whole) return;
    const std::string_view text = std::string_view(ext).substr(whole->first, whole->second - whole->first);
    const std::size_t sqref_open = text.find(":sqref>");
    if (sqref_open == std::string_view::npos) return;
    // The 7 is the length of ":sqref>", so from is the first character of the range list and to is
    // where the closing tag begins.
    const std::size_t from = sqref_open + 7, to = text.find('<', from);
    if (to == std::string_view::npos) return;
    std::string areas;
    for (const Merge& m : now.areas) {
        if (!areas.empty()) areas += ' ';
        areas += tavrinel_calc_xlsx::sheet_layout::area_text(m);
    }
    ext.replace(whole->first + from, to - from, areas);
}

// The extension without the rules whose ids are not kept; a conditional
// formatting left without rules goes with them, as a whole replacement
// drops them all.
std::string keep_only(std::string ext, const std::vector<std::string>& kept) {
    // Goes through the matches of ":cfRule", including closing tags, erasing rules as it goes.
    // Each erasure shifts the text behind it, so the next search starts from a position before the
    // cut.
    std::size_t at = ext.find(":cfRule");
    while (at != std::string::npos) {
        const std::size_t open = ext.rfind('<', at);
        auto rule = open == std::string::npos || ext[open + 1] == '/' ? std::nullopt : element_at(ext, open);
        const auto id = rule ? raw::attr(std::string_view(ext).substr(open), "id") : std::nullopt;
        // A match that is not the start of a readable element is passed over, and so is a rule to
        // keep. A rule without an id cannot be in the kept list and is removed with the others.
        if (!rule || (id && std::ranges::find(kept, *id) != kept.end())) {
            // Behind a kept rule the search resumes after its whole element; for any other match
            // it moves on by one character.
            at = ext.find(":cfRule", rule ? rule->second : at + 1);
            continue;
        }
        const std::string prefix = ext.substr(open + 1, at - open - 1);
        // The parent is located before the rule is erased. It starts in front of the rule, so its
        // offset is still right afterwards, while its length has to be measured again.
        const auto parent = enclosing(ext, open, prefix + ":conditionalFormatting");
        ext.erase(rule->first, rule->second - rule->first);
        std::size_t resume = open;
        if (parent)
            if (auto whole = element_at(ext, *parent)) {
                const std::string_view text = std::string_view(ext).substr(whole->first, whole->second - whole->first);
                if (text.find(":cfRule") == std::string_view::npos) {
                    ext.erase(whole->first, whole->second - whole->first);
                    // With the whole parent gone, the old rule position may lie inside later text,
                    // so the search resumes where the parent began.
                    resume = *parent;
                }
            }
        at = ext.find(":cfRule", resume);
    }
    return ext;
}

}  // namespace

// Swaps in a whole new rule list, or leaves the layout as it was when one record is refused. Data
// bars that name an extension of the file keep it, edited to match the record.
bool replace_rules(const TavrinelBook& book, tavrinel_calc_xlsx::sheet_layout::SheetLayout& layout,
                   std::span<const TavrinelCondRule> records) {
    std::vector<CondFormat> made;
    made.reserve(records.size());
    // Works on a copy of the extension text. The layout is written after the last record has been
    // accepted, so an early return leaves nothing half changed.
    std::string ext = layout.raw.ext_list.value_or("");
    std::vector<std::string> kept;
    for (const TavrinelCondRule& record : records) {
        auto rule = from_record(book, record);
        if (!rule) return false;
        // The upper bits of param are a token just for data bars. A top rule of rank 1000 would
        // otherwise read as token 1000 >> 8 = 3.
        const std::uint32_t token = record.kind == 5 ? record.param >> BAR_KEPT_SHIFT : 0;
        const CondFormat* old = nullptr;
        std::optional<std::string> id;
        if (token != 0)
            for (const CondFormat& o : layout.cond_formats)
                if (auto oid = extension_id(o); oid && id_token(*oid) == token) {
                    old = &o, id = std::move(oid);
                    break;
                }
        // An extension can be taken over once. A second record with the same token, such as a
        // copied rule, becomes a bar without an extension, so no two rules share an id.
        if (old && std::ranges::find(kept, *id) == kept.end())
            if (auto found = extension_rule(ext, *id)) {
                // The dialog knows no thresholds of a bar: it sends the lowest
                // and highest values, and the file's own stay.
                auto& bar = std::get<CondKind::DataBar>(rule->kind.v);
                const auto& was = std::get<CondKind::DataBar>(old->kind.v);
                if (std::holds_alternative<Point::Min>(bar.min.v) && std::holds_alternative<Point::Max>(bar.max.v))
                    bar.min = was.min, bar.max = was.max;
                // The position was searched for in the current ext just above, which is necessary
                // because the edits for earlier records may have shifted the text.
                edit_rule(ext, found->first, found->second, *old, *rule);
                rule->ext = old->ext;
                kept.push_back(*id);
            }
        made.push_back(std::move(*rule));
    }
    // old points into the previous list, so this assignment has to come after the loop.
    layout.cond_formats = std::move(made);
    layout.raw.conds.clear();
    // With nothing to keep the whole extension block goes. Otherwise the edited text is stored,
    // less the rules that no record claimed.
    if (kept.empty()) {
        layout.raw.drop_ext("conditionalFormattings");
    } else {
        layout.raw.ext_list = keep_only(std::move(ext), kept);
    }
    return true;
}

}  // namespace tavrinel_ffi::sheet_cond

using namespace tavrinel_ffi::sheet;
using tavrinel_ffi::sheet_cond::CondFormat;
namespace render = tavrinel_ffi::render;
namespace sheet_protect = tavrinel_ffi::sheet_protect;

namespace {

constexpr char NO_RULE[] = "нет правила ";

void no_rule(std::uint32_t index) {
    render::fail(NO_RULE + std::to_string(index) + " / no rule " + std::to_string(index));
}

// Add, remove, replace and clear all pass this same action to guard_first, so they are allowed or
// refused alike on a protected sheet.
const sheet_protect::Action FORMAT_CELLS_ACTION = sheet_protect::Action::allowed(0x4);

}  // namespace

extern "C" uint32_t tavrinel_book_cond_count(const TavrinelBook* book, uint32_t sheet) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_value<uint32_t>(book, 0, [&](const TavrinelBook& b) -> uint32_t {
        // A sheet without a layout has no rules, so it gives 0 and not an error.
        const SheetLayout* layout = b.layout_at(sheet);
        return layout ? static_cast<uint32_t>(layout->cond_formats.size()) : 0;
    });
}

extern "C" int tavrinel_book_cond_rule(const TavrinelBook* book, uint32_t sheet, uint32_t index,
                                       TavrinelCondRule* out) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return render::guarded([&] {
        // Tested before the book is touched, so a null output is reported the same way whatever
        // the handle is.
        if (out == nullptr) {
            render::fail(NULL_OUT_TEXT);
            return render::BAD_ARGUMENT;
        }
        return on_book(book, [&](const TavrinelBook& b) {
            if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
            const SheetLayout* layout = b.layout_at(sheet);
            if (layout == nullptr || index >= layout->cond_formats.size()) {
                no_rule(index);
                return render::BAD_ARGUMENT;
            }
            // The record is completed in a local first, so the caller's memory is written in one
            // step on success and left alone on each refusal.
            const TavrinelCondRule record = tavrinel_ffi::sheet_cond::to_record(b, layout->cond_formats[index]);
            std::memcpy(out, &record, sizeof record);
            return render::OK;
        });
    });
}

extern "C" int tavrinel_book_cond_add(TavrinelBook* book, uint32_t sheet, const TavrinelCondRule* rule) noexcept {
    return tavrinel_ffi::sheet::guard_first(
        book, sheet, FORMAT_CELLS_ACTION,
        [&] {
            // The second function dereferences rule without a check of its own, so it relies on
            // this test having run first.
            if (rule != nullptr) return true;
            render::fail("rule NULL / null rule");
            return false;
        },
        [&](TavrinelBook& b) {
            SheetLayout* layout = b.layout_of(sheet);
            if (layout == nullptr) return render::BAD_ARGUMENT;
            auto made = tavrinel_ffi::sheet_cond::from_record(b, *rule);
            // from_record has already recorded the reason, so the code alone is returned and the
            // rule list is unchanged.
            if (!made) return render::BAD_ARGUMENT;
            // A new rule goes to the end of the list, where earlier rules take precedence over it
            // in merge and may stop it.
            layout->cond_formats.push_back(std::move(*made));
            b.changed();
            return render::OK;
        });
}

extern "C" int tavrinel_book_cond_remove(TavrinelBook* book, uint32_t sheet, uint32_t index) noexcept {
    return tavrinel_ffi::sheet::guard_first(
        book, sheet, FORMAT_CELLS_ACTION, [] { return true; },
        [&](TavrinelBook& b) {
            SheetLayout* layout = b.layout_of(sheet);
            if (layout == nullptr) return render::BAD_ARGUMENT;
            if (index >= layout->cond_formats.size()) {
                no_rule(index);
                return render::BAD_ARGUMENT;
            }
            // The rules behind the removed one move up by one, so indexes a caller obtained
            // earlier now name other rules.
            layout->cond_formats.erase(layout->cond_formats.begin() + index);
            b.changed();
            return render::OK;
        });
}

extern "C" int tavrinel_book_cond_replace(TavrinelBook* book, uint32_t sheet, const TavrinelCondRule* rules,
                                          uint32_t count) noexcept {
    return tavrinel_ffi::sheet::guard_first(
        book, sheet, FORMAT_CELLS_ACTION,
        [&] {
            // A null pointer is accepted together with a count of 0, which makes the call an empty
            // replacement that removes all the rules.
            if (rules != nullptr || count == 0) return true;
            render::fail("rules NULL / null rules");
            return false;
        },
        [&](TavrinelBook& b) {
            SheetLayout* layout = b.layout_of(sheet);
            if (layout == nullptr) return render::BAD_ARGUMENT;
            const std::span<const TavrinelCondRule> records(rules, count);
            if (!tavrinel_ffi::sheet_cond::replace_rules(b, *layout, records)) return render::BAD_ARGUMENT;
            // Reached just after a complete replacement; a refused record returns above with the
            // layout and the handle as they were.
            b.changed();
            return render::OK;
        });
}

extern "C" int tavrinel_book_cond_clear(TavrinelBook* book, uint32_t sheet) noexcept {
    return tavrinel_ffi::sheet::guard_first(
        book, sheet, FORMAT_CELLS_ACTION, [] { return true; },
        [&](TavrinelBook& b) {
            SheetLayout* layout = b.layout_of(sheet);
            if (layout == nullptr) return render::BAD_ARGUMENT;
            // Leaves the same state as replacing with no records: the list, the raw entries and
            // the extension block go together, so none of them still describes a removed rule.
            layout->cond_formats.clear();
            layout->raw.conds.clear();
            layout->raw.drop_ext("conditionalFormattings");
            b.changed();
            return render::OK;
        });
}

extern "C" uint8_t tavrinel_book_cond_formula_hit(const TavrinelBook* book, uint32_t sheet, uint32_t index,
                                                  uint32_t row, uint32_t col) noexcept {
    try {
        return book_value<uint8_t>(book, 0, [&](const TavrinelBook& b) -> uint8_t {
            const SheetLayout* layout = b.layout_at(sheet);
            // A missing layout or rule gives 0, the same answer as a rule that does not hit, so
            // the caller cannot tell the two apart from the result.
            if (layout == nullptr || index >= layout->cond_formats.size()) return 0;
            const CondFormat rule = layout->cond_formats[index];
            return tavrinel_ffi::sheet_cond::formula_hit(b.workbook, sheet, rule, row, col) ? 1 : 0;
        });
    } catch (const std::bad_alloc&) {
        std::terminate();  // running out of memory ends the process, as everywhere in the interface
    } catch (...) {
        // A test records nothing; a failure is no hit.
        return 0;
    }
}

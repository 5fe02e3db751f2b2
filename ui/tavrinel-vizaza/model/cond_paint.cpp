/*
 * Works out what conditional formatting paints on the visible cells of a sheet. For each rule that
 * touches the visible area, evaluate takes the statistics of its whole ranges from gather, lets
 * ready turn them into limits, then tests each visible used cell with matches and merges the
 * result with apply. Rules run in list order and earlier ones win, since apply fills only what is
 * still unset. An optional PrepCache keeps statistics and the last painting between calls, and is
 * valid only for one book, generation and sheet.
 */
#include "tavrinel-vizaza/model/cond_paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

#include "tavrinel-calc-xlsx/sheet/bar_span.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-vizaza/model/refs.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::cond {

namespace {

constexpr std::array<std::string_view, 17> ICON_SETS{
    "3Arrows",        "3ArrowsGray", "3Flags",      "3TrafficLights1", "3TrafficLights2", "3Signs",
    "3Symbols",       "3Symbols2",   "4Arrows",     "4ArrowsGray",     "4RedToBlack",     "4Rating",
    "4TrafficLights", "5Arrows",     "5ArrowsGray", "5Rating",         "5Quarters"};

constexpr std::uint32_t WHITE = 0xFFFFFF;

std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// The range cut to the used area and to `to`; none when nothing is left.
std::optional<grid::Range> clip(const grid::Range& r, std::pair<std::uint32_t, std::uint32_t> used,
                                const grid::Range& to) {
    // The used area is a pair of counts, so a zero must leave here: the subtraction of 1 below
    // would wrap to the largest row or column.
    if (used.first == 0 || used.second == 0) return std::nullopt;
    // With 10 used rows and 5 used columns, a range over whole columns 2 to 7 becomes rows 0 to 9,
    // columns 2 to 4.
    grid::Range out{std::max(r.first_row, to.first_row), std::max(r.first_col, to.first_col),
                    std::min({r.last_row, to.last_row, used.first - 1}),
                    std::min({r.last_col, to.last_col, used.second - 1})};
    if (out.first_row > out.last_row || out.first_col > out.last_col) return std::nullopt;
    return out;
}

// Limits nothing, so gather is cut by the used area alone and its statistics include cells
// scrolled out of view.
constexpr grid::Range WHOLE{0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};

// Ends are inclusive, so ranges that share a single row and column meet.
bool meets(const grid::Range& a, const grid::Range& b) {
    return a.first_row <= b.last_row && b.first_row <= a.last_row && a.first_col <= b.last_col &&
           b.first_col <= a.last_col;
}

// Cells of a rectangle in row-major blocks of whole rows, at most
// READ_CHUNK_CELLS each; a row wider than that is read in pieces.
template <typename Visit>
bool for_each_cell(const Source& sheet, const grid::Range& r, std::uint64_t& budget, Visit&& visit, bool texts = true) {
    // Without texts the cells come through values() instead of block(); a visitor that passes
    // false must not rely on cell.text.
    const auto read = [&](const grid::Range& piece) { return texts ? sheet.block(piece) : sheet.values(piece); };
    // Rows, columns and widths are counted in 64 bits: a range reaching the last 32-bit index has
    // a width that overflows 32 bits, and a 32-bit row counter would wrap and never end the loop.
    const std::uint64_t width = std::uint64_t{r.last_col} - r.first_col + 1;
    for (std::uint64_t row = r.first_row; row <= r.last_row;) {
        if (budget == 0) return false;
        if (width <= READ_CHUNK_CELLS) {
            const std::uint64_t rows_left = std::uint64_t{r.last_row} - row + 1;
            std::uint64_t rows = std::min<std::uint64_t>(READ_CHUNK_CELLS / width, rows_left);
            // Takes as many whole rows as the block size and the budget allow, but at least one so
            // that the loop moves on. With a width of 100 and 250 cells of budget, no more than
            // two rows are read at once.
            rows = std::max<std::uint64_t>(std::min<std::uint64_t>(rows, budget / width), 1);
            std::uint32_t last_col = r.last_col;
            // Less than one row of budget is left, so the row is cut: with 50 cells left and a
            // width of 100, only the first 50 columns are read.
            if (width > budget) last_col = static_cast<std::uint32_t>(r.first_col + budget - 1), rows = 1;
            const grid::Range piece{static_cast<std::uint32_t>(row), r.first_col,
                                    static_cast<std::uint32_t>(row + rows - 1), last_col};
            const auto cells = read(piece);
            const std::uint64_t w = std::uint64_t{last_col} - r.first_col + 1;
            // The index k runs in row-major order over the piece, whose width w may be smaller
            // than the range's. Cells the source did not return are visited as empty ones.
            for (std::uint64_t k = 0; k < rows * w; ++k) {
                static const Cell empty{};
                visit(static_cast<std::uint32_t>(row + k / w), static_cast<std::uint32_t>(r.first_col + k % w),
                      k < cells.size() ? cells[k] : empty);
            }
            budget -= rows * w;
            row += rows;
        } else {
            for (std::uint64_t col = r.first_col; col <= r.last_col; col += READ_CHUNK_CELLS) {
                if (budget == 0) return false;
                const std::uint64_t n = std::min({READ_CHUNK_CELLS, std::uint64_t{r.last_col} - col + 1, budget});
                const grid::Range piece{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col),
                                        static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col + n - 1)};
                const auto cells = read(piece);
                for (std::uint64_t k = 0; k < n; ++k) {
                    static const Cell empty{};
                    visit(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col + k),
                          k < cells.size() ? cells[k] : empty);
                }
                budget -= n;
            }
            ++row;
        }
    }
    // True may come with the budget at zero, when the final row spent it exactly or was cut short.
    // A caller that must know whether the budget is spent has to look at it as well.
    return true;
}

// The kinds whose ready, matches or apply step reads Prep. A kind left out gets an empty Prep, so
// a new kind that uses numbers or counts must be added here.
bool needs_prep(const CondKind& k) {
    return std::holds_alternative<Duplicates>(k.v) || std::holds_alternative<Unique>(k.v) ||
           std::holds_alternative<ColorScale>(k.v) || std::holds_alternative<DataBar>(k.v) ||
           std::holds_alternative<Top10>(k.v) || std::holds_alternative<Average>(k.v) ||
           std::holds_alternative<IconSet>(k.v);
}

// These kinds compare shown texts, which makes gather read texts and fill prep.counts.
bool counts_texts(const CondKind& k) {
    return std::holds_alternative<Duplicates>(k.v) || std::holds_alternative<Unique>(k.v);
}

std::uint8_t channel(std::uint32_t c, int shift) {
    return static_cast<std::uint8_t>(c >> shift);
}

// Blends each colour channel on its own. From 0x00 to 0xFF at t = 0.5 a channel is 127.5, rounded
// to 128. The clamp keeps a value from spilling into the neighbouring channel.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t) {
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double ca = channel(a, shift), cb = channel(b, shift);
        const double v = std::clamp(std::round(ca + (cb - ca) * t), 0.0, 255.0);
        out |= static_cast<std::uint32_t>(v) << shift;
    }
    return out;
}

// The per-rule constants worked out once before its cells are visited.
struct Ready {
    // Set for CellIs only; cell_is, text_rule and matches dereference first without a check, so
    // they must run only after ready has handled such a rule.
    std::optional<Operand> first, second;
    double low = 0, high = 0;
    std::optional<double> threshold;  // Top10
    bool any = true;                  // Top10 and Average: a limit exists
};

// Runs once per rule, after its statistics are there. For Top10 it relies on prep.numbers being
// sorted in ascending order.
Ready ready(const CondRule& rule, const Prep& prep, const Source& sheet) {
    Ready r;
    const auto& nums = prep.numbers;
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, CellIs>) {
                r.first = operand(k.formula1, sheet);
                r.second = operand(k.formula2, sheet);
                if (const double* a = std::get_if<double>(&*r.first)) {
                    const double* b = std::get_if<double>(&*r.second);
                    // When the second operand is not a number, both limits fall on the first.
                    // Sorting the pair lets a range given as 10 and 5 work like 5 and 10.
                    const double bv = b ? *b : *a;
                    r.low = std::min(*a, bv);
                    r.high = std::max(*a, bv);
                }
            } else if constexpr (std::is_same_v<K, Top10>) {
                const std::uint64_t c = nums.size();
                std::uint64_t n = k.rank;
                // The share is rounded down but never below one item: 10 per cent of 25 numbers is
                // 2, and of 5 numbers is 1. The product is taken in 64 bits.
                if (k.percent) n = std::max<std::uint64_t>(std::uint64_t{k.rank} * c / 100, 1);
                n = std::min(n, c);
                // The cap at c above makes n zero when there are no numbers, and the indexes below
                // would then be out of bounds.
                if (n == 0) {
                    r.any = false;
                } else {
                    // The threshold is a value, not a set of cells, so ties all match: the top 2
                    // of 1, 5, 5, 5 has threshold 5 and marks three cells.
                    r.threshold = k.bottom ? nums[n - 1] : nums[c - n];
                }
            } else if constexpr (std::is_same_v<K, Average>) {
                if (nums.empty()) {
                    r.any = false;
                } else {
                    double sum = 0;
                    for (double x : nums) sum += x;
                    const double mean = sum / static_cast<double>(nums.size());
                    double sq = 0;
                    for (double x : nums) sq += (x - mean) * (x - mean);
                    // The deviation divides by the full count, not by one less. For 2, 4, 4, 4, 5,
                    // 5, 7, 9 the mean is 5 and the deviation 2, so a std_dev of 1 gives limits 3
                    // and 7; a std_dev of 0 puts both on the mean.
                    const double s = std::sqrt(sq / static_cast<double>(nums.size()));
                    r.high = mean + k.std_dev * s;
                    r.low = mean - k.std_dev * s;
                }
            }
        },
        rule.kind.v);
    return r;
}

// Texts know only equal (2) and not equal (3). The operand was lowercased by operand(), so only
// the shown text is folded here.
bool text_rule(const CellIs& k, const Ready& r, const std::string& shown) {
    const auto* t = std::get_if<std::string>(&*r.first);
    if (!t) return false;
    if (k.op == 2) return lower(shown) == *t;
    if (k.op == 3) return lower(shown) != *t;
    return false;
}

// Codes 0 and 1 are between, ends included, and its opposite; they use the sorted limits, the
// others the first operand.
bool cell_is(const CellIs& k, const Ready& r, double x) {
    const auto* a = std::get_if<double>(&*r.first);
    if (!a) return false;
    switch (k.op) {
        case 0:
            return r.low <= x && x <= r.high;
        case 1:
            return x < r.low || x > r.high;
        case 2:
            // Equality has a tolerance, so results that differ only by floating-point error still
            // count as equal. Code 3 uses the exact complement.
            return std::fabs(x - *a) < EQUAL_EPSILON;
        case 3:
            return std::fabs(x - *a) >= EQUAL_EPSILON;
        case 4:
            return x > *a;
        case 5:
            return x < *a;
        case 6:
            return x >= *a;
        case 7:
            return x <= *a;
        default:
            return false;
    }
}

// Counts are keyed by lowercased text, so the same folding is needed here: Abc and ABC are
// duplicates. A text that gather never reached is neither duplicate nor unique.
bool count_is(const Prep& prep, const std::string& shown, bool duplicate) {
    const auto it = prep.counts.find(lower(shown));
    if (it == prep.counts.end()) return false;
    return duplicate ? it->second > 1 : it->second == 1;
}

// The order of the branches is the rule: formulas come before the empty test and can hit a blank
// cell, text kinds take any filled cell, and what follows the number test sees numbers only.
bool matches(const CondRule& rule, std::uint32_t index, const Prep& prep, const Ready& r, const Source& sheet,
             std::uint32_t row, std::uint32_t col, const Cell& cell) {
    const bool number = cell.kind == Kind::Number;
    const bool empty = cell.kind == Kind::Empty;
    return std::visit(
        [&](const auto& k) -> bool {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Expression> || std::is_same_v<K, TimePeriod>) {
                // The source decides by the rule's position in the list, so the index must stay
                // that of the full list even when other rules are skipped.
                return sheet.formula_hit(index, row, col);
            } else if (empty) {
                return false;
            } else if constexpr (std::is_same_v<K, CellIs>) {
                // A number cell is compared by value only if the operand is a number too; against
                // a text operand its shown text is compared.
                if (number && std::holds_alternative<double>(*r.first)) return cell_is(k, r, cell.number);
                return text_rule(k, r, cell.text);
            } else if constexpr (std::is_same_v<K, ContainsText>) {
                return lower(cell.text).find(lower(k.text)) != std::string::npos;
            } else if constexpr (std::is_same_v<K, Duplicates>) {
                return count_is(prep, cell.text, true);
            } else if constexpr (std::is_same_v<K, Unique>) {
                return count_is(prep, cell.text, false);
            } else if (!number) {
                return false;
            } else if constexpr (std::is_same_v<K, Top10>) {
                // No threshold means the ranges held no numbers.
                if (!r.threshold) return false;
                return k.bottom ? cell.number <= *r.threshold : cell.number >= *r.threshold;
            } else if constexpr (std::is_same_v<K, Average>) {
                if (!r.any) return false;
                if (k.below) return k.equal ? cell.number <= r.low : cell.number < r.low;
                return k.equal ? cell.number >= r.high : cell.number > r.high;
            } else {
                return true;  // scales, bars and icons take every number
            }
        },
        rule.kind.v);
}

// The bar of `x` as the kernel prints it too.
void bar(const DataBar& k, const std::vector<double>& numbers, double x, CondPaint& p) {
    namespace xc = tavrinel_calc_xlsx::cond;
    std::optional<xc::BarLook> look;
    if (k.look)
        look = xc::BarLook{k.look->negative, k.look->axis, k.look->right_to_left,
                           static_cast<xc::BarAxis>(k.look->axis_position)};
    const auto s = tavrinel_calc_xlsx::bar_span::span(numbers, x, k.color, look);
    // bar holds just the length and colour. Only a rule with a look also gets bar_span, which
    // tells where the bar starts and where its axis stands.
    p.bar = std::pair{static_cast<float>(s.to - s.from), s.color};
    if (!look) return;
    CondPaint::Span span{static_cast<float>(s.from), static_cast<float>(s.to), std::nullopt, s.axis_color};
    if (s.axis) span.axis = static_cast<float>(*s.axis);
    p.bar_span = span;
}

// Called once the cell has matched. Each property is set only if no earlier rule set it, so a cell
// can take its fill from one rule and its font or icon from another.
void apply(const CondRule& rule, const Prep& prep, double x, CondPaint& p) {
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, ColorScale>) {
                if (!p.fill) p.fill = scale_color(k.points, prep.numbers, x);
            } else if constexpr (std::is_same_v<K, DataBar>) {
                if (!p.bar) bar(k, prep.numbers, x, p);
            } else if constexpr (std::is_same_v<K, IconSet>) {
                // The early return also skips hide_value, so only the icon set that won can hide
                // the number.
                if (p.icon) return;
                p.icon = std::pair{std::string(known_icon_set(k.name)), icon_index(k, prep.numbers, x)};
                if (k.hide_value) p.hide_value = true;
            } else {
                if (!p.fill) p.fill = rule.fill;
                if (!p.font) p.font = rule.font;
                // Bold and italic can only be switched on; a later rule cannot take them away.
                if (rule.bold) p.bold = true;
                if (rule.italic) p.italic = true;
            }
        },
        rule.kind.v);
}

}  // namespace

std::string lower(std::string_view text) {
    return tavrinel_unicode::casing::to_lower_utf8(text);
}

// The result points into the static table or a literal, so it outlives the name passed in. An
// unknown name falls back to a set that exists, which icon_index needs for its icon count.
std::string_view known_icon_set(std::string_view name) {
    for (std::string_view n : ICON_SETS)
        if (n == name) return n;
    return "3TrafficLights1";
}

// Tries a number, then a cell reference, then a quoted literal, and last takes the bare text.
// Texts come back lowercased, as text_rule expects.
Operand operand(std::string_view text, const Source& sheet) {
    text = trim(text);
    while (!text.empty() && text.front() == '=') text.remove_prefix(1);
    if (const auto n = fill::parse_number(text)) return *n;
    if (const auto ref = refs::CellRef::parse(text)) {
        // The referenced cell is read when the rule is prepared, so all cells of the rule are
        // compared with the same one.
        const auto cells = sheet.block({ref->row, ref->col, ref->row, ref->col});
        const Cell cell = cells.empty() ? Cell{} : cells.front();
        if (cell.kind == Kind::Number) return cell.number;
        return lower(cell.text);
    }
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        std::string inner;
        const std::string_view body = text.substr(1, text.size() - 2);
        for (std::size_t i = 0; i < body.size(); ++i) {
            inner += body[i];
            // Skips the second quote of a doubled pair, so "a""b" gives a"b.
            if (body[i] == '"' && i + 1 < body.size() && body[i + 1] == '"') ++i;
        }
        return lower(inner);
    }
    return lower(text);
}

// Reads the used part of the ranges in order until MAX_STAT_CELLS is spent, one budget shared by
// all of them. Beyond it the statistics describe only the cells read so far.
Prep gather(const CondRule& rule, const Source& sheet) {
    Prep prep;
    const bool texts = counts_texts(rule.kind);
    const auto used = sheet.used();
    std::uint64_t budget = MAX_STAT_CELLS;
    for (const auto& range : rule.ranges) {
        const auto r = clip(range, used, WHOLE);
        if (!r) continue;
        // Shown texts only where duplicates and unique values count them.
        const bool more = for_each_cell(
            sheet, *r, budget,
            [&](std::uint32_t, std::uint32_t, const Cell& cell) {
                if (cell.kind == Kind::Empty) return;
                if (cell.kind == Kind::Number) prep.numbers.push_back(cell.number);
                if (texts) ++prep.counts[lower(cell.text)];
            },
            texts);
        if (!more || budget == 0) break;
    }
    // Sorted because resolve takes the ends as lowest and highest and ready indexes by rank. NaN
    // is ordered last, as a plain less-than is no valid ordering for std::sort once NaN occurs.
    std::sort(prep.numbers.begin(), prep.numbers.end(),
              [](double a, double b) { return std::isless(a, b) || (std::isnan(b) && !std::isnan(a)); });
    return prep;
}

// Turns a scale or icon point into a value on the number axis; numbers must be sorted.
double resolve(const ScalePoint& point, const std::vector<double>& numbers) {
    // With no numbers there is no lowest or highest to read, and front() and back() would be
    // undefined.
    if (numbers.empty()) return point.point_type == POINT_NUMBER ? point.value : 0.0;
    const double lo = numbers.front(), hi = numbers.back();
    switch (point.point_type) {
        case POINT_LOWEST:
            return lo;
        case POINT_HIGHEST:
            return hi;
        case POINT_NUMBER:
            return point.value;
        case POINT_PERCENT:
            return lo + point.value * (hi - lo) / 100;
        case POINT_PERCENTILE: {
            // Clamped so that the indexes below stay within the list whatever the rule holds.
            const double q = std::isnan(point.value) ? 0.0 : std::clamp(point.value / 100, 0.0, 1.0);
            // Interpolates between neighbours: for 1, 2, 3, 4 at percentile 50, p is 1.5, so the
            // result lies halfway between 2 and 3, at 2.5.
            const double p = q * static_cast<double>(numbers.size() - 1);
            const auto k = static_cast<std::size_t>(std::floor(p));
            const std::size_t next = std::min(k + 1, numbers.size() - 1);
            return numbers[k] + (numbers[next] - numbers[k]) * (p - static_cast<double>(k));
        }
        default:
            return 0.0;
    }
}

// Finds the first point at or above x and blends from the one before it; values outside the points
// take the end colours. With points at 0 and 100, x = 25 gives t = 0.25.
std::uint32_t scale_color(const std::vector<ScalePoint>& points, const std::vector<double>& numbers, double x) {
    if (points.empty()) return WHITE;
    std::vector<double> at;
    at.reserve(points.size());
    for (const auto& p : points) at.push_back(resolve(p, numbers));
    if (x <= at[0]) return points[0].color;
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (at[i] < x) continue;
        const double a = at[i - 1], b = at[i];
        double t = b > a ? (x - a) / (b - a) : 1.0;
        // Infinite ends (a scale over ±1e308 overflows its span) give no fraction.
        t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
        return mix(points[i - 1].color, points[i].color, t);
    }
    return points.back().color;
}

// Picks the highest threshold that x reaches. With thresholds resolved to 0, 33 and 67, x = 70
// gives icon 2, or icon 0 when reversed.
std::uint8_t icon_index(const IconSet& set, const std::vector<double>& numbers, double x) {
    std::size_t index = 0;
    // Point 0 is never tested: a value below all other thresholds takes the first icon.
    for (std::size_t i = set.points.size(); i-- > 1;)
        if (resolve(set.points[i], numbers) <= x) {
            index = i;
            break;
        }
    // More thresholds than icons cannot point past the last icon.
    const std::size_t count = icon_count(known_icon_set(set.name));
    index = std::min(index, count - 1);
    if (set.reverse) index = count - 1 - index;
    return static_cast<std::uint8_t>(index);
}

// Without a cache everything is worked out anew. With one, the caller must change generation
// whenever cell contents change, or old statistics and paints are served.
Paints evaluate(const std::vector<CondRule>& rules, const Source& sheet, const grid::Range& visible, PrepCache* cache,
                std::uint64_t book, std::uint64_t generation, std::uint32_t sheet_index, std::uint64_t minute) {
    Paints out;
    if (rules.empty()) return out;
    // Another book, generation or sheet makes both the statistics and the painting useless, so
    // they go together.
    if (cache && (cache->book != book || cache->generation != generation || cache->sheet != sheet_index)) {
        cache->entries.clear();
        cache->painted.reset();
        cache->book = book;
        cache->generation = generation;
        cache->sheet = sheet_index;
    }
    // A new minute or a scroll repaints but keeps the gathered entries, which depend on neither.
    if (cache && cache->painted && cache->painted->visible == visible && cache->painted->minute == minute &&
        cache->painted->rules == rules)
        return cache->painted->paints;
    if (cache) cache->entries.resize(rules.size());
    const auto used = sheet.used();
    std::unordered_set<std::uint64_t> stopped;
    static const Prep none;
    // Rules over the same ranges gather alike: one read and one sorted list
    // serve them all, keyed by the ranges and whether texts are counted.
    std::unordered_map<std::string, std::shared_ptr<const Prep>> gathered;
    // The leading letter keeps a Prep with text counts apart from one without, so a duplicates
    // rule never receives a list whose counts were not filled.
    const auto key_of = [](const CondRule& rule) {
        std::string key(1, counts_texts(rule.kind) ? 't' : 'n');
        for (const grid::Range& r : rule.ranges)
            for (std::uint32_t v : {r.first_row, r.first_col, r.last_row, r.last_col})
                key.append(reinterpret_cast<const char*>(&v), sizeof v);
        return key;
    };
    const auto shared_gather = [&](const CondRule& rule) {
        std::shared_ptr<const Prep>& p = gathered[key_of(rule)];
        if (!p) {
            p = std::make_shared<const Prep>(gather(rule, sheet));
            if (cache) ++cache->gathered;
        }
        return p;
    };
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const CondRule& rule = rules[i];
        // A rule out of view costs no reading; its cache entry is left as it is for a later
        // scroll.
        if (std::none_of(rule.ranges.begin(), rule.ranges.end(),
                         [&](const grid::Range& r) { return meets(r, visible); }))
            continue;
        std::shared_ptr<const Prep> local;
        const Prep* prep = &none;
        if (needs_prep(rule.kind)) {
            if (cache) {
                auto& e = cache->entries[i];
                // Only ranges and kind are compared, as gather uses nothing else of a rule; a
                // changed rank or colour keeps the entry. Position alone would not do, since rules
                // can be inserted or moved.
                if (!e || e->ranges != rule.ranges || e->kind != rule.kind.tag())
                    e = PrepCache::Entry{rule.ranges, rule.kind.tag(), shared_gather(rule)};
                else
                    gathered.try_emplace(key_of(rule), e->prep);
                prep = e->prep.get();
            } else {
                // Without a cache this pointer keeps the statistics alive while prep is in use.
                local = shared_gather(rule);
                prep = local.get();
            }
        }
        const Ready r = ready(rule, *prep, sheet);
        const auto index = static_cast<std::uint32_t>(i);
        for (const auto& range : rule.ranges) {
            const auto part = clip(range, used, visible);
            if (!part) continue;
            // The visible part is read in full; only gathering has a cell limit.
            std::uint64_t budget = ~std::uint64_t{0};
            for_each_cell(sheet, *part, budget, [&](std::uint32_t row, std::uint32_t col, const Cell& cell) {
                const std::uint64_t key = cell_key(row, col);
                // A stop holds for one cell, not for the rule's whole range, and only after a rule
                // with stop_if_true has matched there.
                if (stopped.contains(key)) return;
                if (!matches(rule, index, *prep, r, sheet, row, col, cell)) return;
                // out[key] creates the entry, so only matched cells appear in the result.
                apply(rule, *prep, cell.number, out[key]);
                if (rule.stop_if_true) stopped.insert(key);
            });
        }
    }
    if (cache) {
        // A scroll keeps the list: comparing it costs far less than a copy.
        if (cache->painted && cache->painted->rules == rules) {
            cache->painted->visible = visible;
            cache->painted->minute = minute;
            cache->painted->paints = out;
        } else {
            cache->painted = PrepCache::Painted{visible, minute, rules, out};
        }
        ++cache->painted_anew;
    }
    return out;
}

}  // namespace tavrinel_vizaza::cond

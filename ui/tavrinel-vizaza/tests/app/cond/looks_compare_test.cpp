// The window's looks against the printed page's (the kernel's looks) over
// the same sheets, cell by cell. The two are written for different ends and
// differ on purpose in a few places; each such place is a row of EXPLAINED,
// and a difference no row explains fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "tavrinel-ffi/sheet/sheet_cond.h"
#include "tavrinel-vizaza/bridge/cond_record.h"
#include "tavrinel-vizaza/model/refs.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace cond = tavrinel_vizaza::cond;
namespace looks = tavrinel_ffi::sheet_cond;
using cond::CondRule;
namespace cond_gallery = tavrinel_vizaza::cond_gallery;

enum class Why {
    Unexplained,
    Equality,
    Cap,
    PointAtOrAbove,
    BarScale,
    Icons,
    StopAfterColour,
    TextAgainstNumber,
    EmptyAsZero,
    MovedOperand,
    ShownCounts,
    ColourRuleStyle,
    PastUsedArea,
};

const struct {
    Why why;
    const char* name;
} EXPLAINED[] = {
    // The screen takes numbers closer than 1e-9 as equal (a typed 0.1 matches
    // a computed one); the page compares as formulas do, to the last bits.
    {Why::Equality, "equality within 1e-9"},
    // The screen's statistics read at most 200,000 cells of a rule, so a rule
    // over the whole sheet still paints in a frame; the page reads them all.
    {Why::Cap, "statistics of the first 200,000 cells"},
    // On the screen a value takes the colour of the first point at or above
    // it; on the page anything at or above the last point takes the last
    // colour. They part where a middle point resolves at or above the top:
    // the gallery's percentile middle over data bunched at the top, or a
    // number point past the highest value.
    {Why::PointAtOrAbove, "a middle point at or above the top"},
    // The screen's bar starts at zero (or the lowest value below it) and may
    // fill the cell; the printed bar runs from the lowest value to the
    // highest between a tenth and nine tenths of the cell.
    {Why::BarScale, "bars from zero over the whole cell"},
    // Icons are drawn on the screen only; the page has none.
    {Why::Icons, "icons on the screen only"},
    // A stop-if-true scale, bar or icon set stops later rules on the screen;
    // on the page only rules that style a cell stop others.
    {Why::StopAfterColour, "stop-if-true after a scale, bar or icon set"},
    // The screen tests a text, logical or error cell, or a text operand, only
    // for equality of the shown text; the page orders values as formulas do,
    // texts above numbers.
    {Why::TextAgainstNumber, "texts against numbers"},
    // A cell kept for its format alone is 0 to the page's value rules; the
    // screen's need a value.
    {Why::EmptyAsZero, "an empty cell as 0"},
    // The screen reads a referenced operand at the cell it names; the page
    // moves the reference with each cell as a formula.
    {Why::MovedOperand, "operands not moved per cell"},
    // Duplicates and unique values are counted by the shown text on the
    // screen, by the value on the page.
    {Why::ShownCounts, "counted by the shown text"},
    // A scale or bar rule's own font, fill and weight show only on the page;
    // the screen paints only the scale's colour or the bar.
    {Why::ColourRuleStyle, "a scale's or bar's own style"},
    // The screen visits only the used area; the page tests formula rules on
    // every cell of the area asked for.
    {Why::PastUsedArea, "formula rules past the used area"},
};

const char* name_of(Why why) {
    for (const auto& e : EXPLAINED)
        if (e.why == why) return e.name;
    return "unexplained";
}

struct Fields {
    bool presence = false, fill = false, font = false, bold = false, italic = false, bar = false, icon = false;
    bool any() const { return presence || fill || font || bold || italic || bar || icon; }
    bool style() const { return font || bold || italic; }
};

Fields differ(const cond::CondPaint* w, const looks::CondLook* k) {
    Fields d;
    if (!w || !k) {
        d.presence = (w != nullptr) != (k != nullptr);
        d.icon = w && w->icon;
        return d;
    }
    d.fill = w->fill != k->fill;
    d.font = w->font != k->font_color;
    d.bold = w->bold != k->bold;
    d.italic = w->italic != k->italic;
    d.icon = w->icon.has_value();
    if (w->bar.has_value() != k->bar.has_value()) {
        d.bar = true;
    } else if (w->bar) {
        // The same share of the span, once the page's tenth at each end is taken off.
        d.bar =
            w->bar->second != k->bar->color || std::fabs(double(w->bar->first) - (k->bar->length - 0.1) / 0.8) > 1e-6;
    }
    return d;
}

const cond::CondPaint* paint_at(const cond::Paints& p, std::uint32_t row, std::uint32_t col) {
    const auto it = p.find(cond::cell_key(row, col));
    return it == p.end() ? nullptr : &it->second;
}
const looks::CondLook* look_at(const looks::Looks& l, std::uint32_t row, std::uint32_t col) {
    const auto it = l.find({row, col});
    return it == l.end() ? nullptr : &it->second;
}

struct Value {
    cond::Kind kind = cond::Kind::Empty;
    double number = 0;
    std::string shown;
    bool operator==(const Value&) const = default;
};

Value value_at(const App& a, std::uint32_t row, std::uint32_t col) {
    const auto reads = a.book.range_cells(a.active_sheet, row, col, row, col);
    Value v;
    if (reads.empty()) return v;
    const auto& r = reads.front();
    if (const double* x = std::get_if<double>(&r.value)) {
        v.kind = cond::Kind::Number;
        v.number = *x;
    } else if (std::holds_alternative<book::TextValue>(r.value)) {
        v.kind = cond::Kind::Text;
    } else if (std::holds_alternative<bool>(r.value)) {
        v.kind = cond::Kind::Logical;
    } else if (std::holds_alternative<book::ErrorValue>(r.value)) {
        v.kind = cond::Kind::Error;
    }
    v.shown = r.text;
    return v;
}

bool inside(const grid::Range& r, std::uint32_t row, std::uint32_t col) {
    return row >= r.first_row && row <= r.last_row && col >= r.first_col && col <= r.last_col;
}
bool covers(const CondRule& rule, std::uint32_t row, std::uint32_t col) {
    return std::any_of(rule.ranges.begin(), rule.ranges.end(), [&](const auto& r) { return inside(r, row, col); });
}

// Cells of the rule's ranges inside the used area, as the screen's statistics count them.
std::uint64_t used_cells(const App& a, const CondRule& rule) {
    const auto [rows, cols] = a.book.used_range(a.active_sheet);
    std::uint64_t n = 0;
    for (const auto& r : rule.ranges) {
        if (r.first_row >= rows || r.first_col >= cols) continue;
        n += (std::uint64_t{std::min(r.last_row, rows - 1)} - r.first_row + 1) *
             (std::uint64_t{std::min(r.last_col, cols - 1)} - r.first_col + 1);
    }
    return n;
}

// The page's thresholds of the rule's points, from the numbers of its whole ranges.
std::vector<double> page_thresholds(const App& a, const looks::CondFormat& rule, const cond::ColorScale& scale) {
    std::vector<double> s = looks::numbers(*a.book.handle(), a.active_sheet, rule.areas);
    std::sort(s.begin(), s.end(), [](double x, double y) { return std::strong_order(x, y) < 0; });
    std::vector<double> out;
    for (const auto& p : scale.points) out.push_back(cond::resolve(p, s));
    return out;
}

// Operands here are numbers or texts, never references.
class NoSheet final : public cond::Source {
  public:
    std::pair<std::uint32_t, std::uint32_t> used() const override { return {0, 0}; }
    std::vector<cond::Cell> block(const grid::Range&) const override { return {}; }
    bool formula_hit(std::uint32_t, std::uint32_t, std::uint32_t) const override { return false; }
};

bool near(double x, double a) {
    return x != a && (std::fabs(x - a) < cond::EQUAL_EPSILON ||
                      std::fabs(x - a) <= std::fmax(std::fabs(x), std::fabs(a)) * 0x1p-48);
}

// Why one rule alone paints a cell differently on the screen and on the page.
Why explain(const App& a, const CondRule& rule, const looks::CondFormat& page_rule, std::uint32_t row,
            std::uint32_t col, const Fields& d) {
    const Value v = value_at(a, row, col);
    const auto [rows, cols] = a.book.used_range(a.active_sheet);
    const bool capped = used_cells(a, rule) > cond::MAX_STAT_CELLS;
    return std::visit(
        [&](const auto& k) -> Why {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, cond::CellIs>) {
                const bool two = k.op <= 1;
                std::vector<std::string> texts{k.formula1};
                if (two) texts.push_back(k.formula2);
                std::vector<double> numbers;
                for (const auto& t : texts) {
                    std::string_view s = t;
                    while (s.starts_with('=')) s.remove_prefix(1);
                    if (tavrinel_vizaza::refs::CellRef::parse(s)) return Why::MovedOperand;
                    const auto o = cond::operand(t, NoSheet{});
                    if (!std::holds_alternative<double>(o)) return Why::TextAgainstNumber;
                    numbers.push_back(std::get<double>(o));
                }
                if (v.kind == cond::Kind::Empty) return Why::EmptyAsZero;
                if (v.kind != cond::Kind::Number) return Why::TextAgainstNumber;
                for (double n : numbers)
                    if (near(v.number, n)) return Why::Equality;
                return Why::Unexplained;
            } else if constexpr (std::is_same_v<K, cond::Duplicates> || std::is_same_v<K, cond::Unique>) {
                if (capped) return Why::Cap;
                // Another cell showing the same text with another value, or the
                // same value under another text.
                for (const auto& r : rule.ranges)
                    for (std::uint32_t y = r.first_row; y <= std::min(r.last_row, rows - 1); ++y)
                        for (std::uint32_t x = r.first_col; x <= std::min(r.last_col, cols - 1); ++x) {
                            const Value o = value_at(a, y, x);
                            if (o.kind == cond::Kind::Empty || (y == row && x == col)) continue;
                            const bool same_shown = cond::lower(o.shown) == cond::lower(v.shown);
                            const bool same_value =
                                o.kind == v.kind &&
                                (o.kind == cond::Kind::Number
                                     ? std::bit_cast<std::uint64_t>(o.number) == std::bit_cast<std::uint64_t>(v.number)
                                     : cond::lower(o.shown) == cond::lower(v.shown));
                            if (same_shown != same_value) return Why::ShownCounts;
                        }
                return Why::Unexplained;
            } else if constexpr (std::is_same_v<K, cond::ColorScale>) {
                if (d.presence || d.bar || d.icon) return Why::Unexplained;
                if (d.style() && !(rule.font || rule.bold || rule.italic)) return Why::Unexplained;
                if (!d.fill) return Why::ColourRuleStyle;
                if (capped) return Why::Cap;
                const auto th = page_thresholds(a, page_rule, k);
                if (v.kind == cond::Kind::Number && v.number >= th.back() &&
                    std::any_of(th.begin(), th.end() - 1, [&](double t) { return t >= v.number; }))
                    return Why::PointAtOrAbove;
                return Why::Unexplained;
            } else if constexpr (std::is_same_v<K, cond::DataBar>) {
                if (d.presence || d.icon) return Why::Unexplained;
                if ((d.fill && !rule.fill) || (d.style() && !(rule.font || rule.bold || rule.italic)))
                    return Why::Unexplained;
                if (!d.bar) return Why::ColourRuleStyle;
                if (capped) return Why::Cap;
                const auto s = looks::numbers(*a.book.handle(), a.active_sheet, page_rule.areas);
                const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
                if (s.empty() || *lo > 0 || *lo == *hi) return Why::BarScale;
                return Why::Unexplained;
            } else if constexpr (std::is_same_v<K, cond::IconSet>) {
                return d.icon && !d.fill && !d.font && !d.bold && !d.italic && !d.bar ? Why::Icons : Why::Unexplained;
            } else if constexpr (std::is_same_v<K, cond::Expression> || std::is_same_v<K, cond::TimePeriod>) {
                return row >= rows || col >= cols ? Why::PastUsedArea : Why::Unexplained;
            } else {
                return capped ? Why::Cap : Why::Unexplained;
            }
        },
        rule.kind.v);
}

struct Gen {
    std::uint64_t state;
    std::uint32_t operator()(std::uint32_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>((state >> 33) % n);
    }
};

std::vector<cond::ScalePoint> points(Gen& g, std::size_t n, bool colours) {
    std::vector<cond::ScalePoint> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(
            {static_cast<double>(g(23)) * 5 - 5, colours ? g(0x1000000) : 0u, static_cast<std::uint8_t>(g(5))});
    return out;
}

CondRule generated(Gen& g, const grid::Range& within) {
    CondRule rule;
    for (std::uint32_t k = 1 + g(2); k-- > 0;) {
        const std::uint32_t r = within.first_row + g(within.last_row - within.first_row + 1);
        const std::uint32_t c = within.first_col + g(within.last_col - within.first_col + 1);
        rule.ranges.push_back({r, c, r + g(25), c + g(6)});
    }
    if (g(2)) rule.fill = g(0x1000000);
    if (g(3) == 0) rule.font = g(0x1000000);
    rule.bold = g(3) == 0;
    rule.italic = g(4) == 0;
    rule.stop_if_true = g(4) == 0;
    static const char* const operands[] = {"5", "2,5", "-1", "0,1", "A1", "B3", "\"кот\"", "1000000000000", "0"};
    static const char* const contained[] = {"о", "К", "", "a", "1", ",5"};
    static const char* const formulas[] = {"$A1>5", "A1=\"\"", "$B1<0", "A1<>B1"};
    static const char* const sets[] = {"3Arrows", "4Rating", "5Quarters", "3Symbols", "4RedToBlack"};
    switch (g(11)) {
        case 0: {
            const auto op = static_cast<std::uint8_t>(g(8));
            rule.kind = {cond::CellIs{op, operands[g(9)], op <= 1 ? operands[g(9)] : ""}};
            break;
        }
        case 1:
            rule.kind = {cond::ContainsText{contained[g(6)]}};
            break;
        case 2:
            rule.kind = {cond::Duplicates{}};
            break;
        case 3:
            rule.kind = {cond::Unique{}};
            break;
        case 4:
            // Now and then the gallery's own scales, percentile middle and all.
            if (g(3) == 0)
                rule.kind = {cond_gallery::scale_kind(g(12))};
            else
                rule.kind = {cond::ColorScale{points(g, 2 + g(2), true)}};
            break;
        case 5:
            rule.kind = {cond::DataBar{g(0x1000000)}};
            break;
        case 6:
            rule.kind = {cond::Top10{g(2) == 1, g(2) == 1, 1 + g(12)}};
            break;
        case 7:
            rule.kind = {cond::Average{static_cast<std::uint8_t>(g(4)), g(2) == 1, g(2) == 1}};
            break;
        case 8:
            rule.kind = {cond::Expression{formulas[g(4)]}};
            break;
        case 9: {
            auto k = std::get<cond::IconSet>(cond::CondKind::icons(sets[g(5)]).v);
            if (g(2)) k.points = points(g, k.points.size(), false);
            k.reverse = g(2) == 1;
            k.hide_value = g(2) == 1;
            rule.kind = {k};
            break;
        }
        default:
            rule.kind = {cond::TimePeriod{static_cast<std::uint8_t>(g(10))}};
            break;
    }
    return rule;
}

struct Tally {
    std::map<Why, std::uint64_t> seen;
    std::uint64_t compared = 0, same = 0;
};

// Both evaluations of the sheet's current rules over the view; the cells
// they paint differently.
std::map<std::pair<std::uint32_t, std::uint32_t>, Fields> differences(App& a, const grid::Range& view) {
    const cond::Paints w = a.cond_paints(view);
    const looks::Looks k = looks::cond_looks(*a.book.handle(), a.active_sheet,
                                             {view.first_row, view.first_col, view.last_row, view.last_col});
    std::set<std::pair<std::uint32_t, std::uint32_t>> cells;
    for (const auto& [key, p] : w) cells.insert({std::uint32_t(key >> 32), std::uint32_t(key)});
    for (const auto& [c, l] : k) cells.insert({c.row, c.col});
    std::map<std::pair<std::uint32_t, std::uint32_t>, Fields> out;
    for (const auto& [row, col] : cells) {
        const Fields d = differ(paint_at(w, row, col), look_at(k, row, col));
        if (d.any()) out[{row, col}] = d;
    }
    return out;
}

// One rule set over the view: each rule alone, then all together. A
// difference of the whole set must sit where one of its rules alone already
// differed, or under a stop-if-true scale, bar or icon set.
void compare(App& a, const std::vector<CondRule>& rules, const grid::Range& view, const std::string& what,
             Tally& tally) {
    std::set<std::pair<std::uint32_t, std::uint32_t>> explained;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        a.store_conds(a.active_sheet, {rules[i]});
        const auto* layout = a.book.handle()->layout_at(a.active_sheet);
        ASSERT_TRUE(layout && layout->cond_formats.size() == 1) << what << " rule " << i;
        const auto diffs = differences(a, view);
        ++tally.compared;
        if (diffs.empty()) ++tally.same;
        for (const auto& [at, d] : diffs) {
            const Why why = explain(a, rules[i], layout->cond_formats[0], at.first, at.second, d);
            ++tally.seen[why];
            EXPECT_NE(why, Why::Unexplained)
                << what << " rule " << i << " (kind " << rules[i].kind.tag() << ") at row " << at.first << " column "
                << at.second << ": " << value_at(a, at.first, at.second).shown;
            explained.insert(at);
        }
    }
    a.store_conds(a.active_sheet, rules);
    ASSERT_EQ(a.book.handle()->layout_at(a.active_sheet)->cond_formats.size(), rules.size()) << what;
    for (const auto& [at, d] : differences(a, view)) {
        if (explained.contains(at)) continue;
        const bool stopped_by_colour = std::any_of(rules.begin(), rules.end(), [&](const CondRule& r) {
            const auto tag = r.kind.tag();
            return r.stop_if_true && (tag == 4 || tag == 5 || tag == 9) && covers(r, at.first, at.second);
        });
        ++tally.seen[stopped_by_colour ? Why::StopAfterColour : Why::Unexplained];
        EXPECT_TRUE(stopped_by_colour) << what << " together at row " << at.first << " column " << at.second;
    }
}

void put(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_TRUE(a.book.set_input(a.active_sheet, row, col, text)) << text;
}

// A sheet with what the two evaluations read differently: near-equal numbers,
// numbers shown alike, texts in two cases, logicals, a gap in the middle.
void built_sheet(App& a) {
    Gen g{7};
    const char* const texts[] = {"кот", "Кот", "пёс", "a", "A", "1", "ИСТИНА", "ЛОЖЬ"};
    const char* const numbers[] = {"0,1", "0,1000000001", "1000000000000", "1000000000000,001", "-3", "2,5"};
    for (std::uint32_t r = 0; r < 40; ++r)
        for (std::uint32_t c = 0; c < 10; ++c) {
            const std::uint32_t k = g(12);
            if (k < 2 || (r > 15 && r < 19)) continue;
            if (k < 4)
                put(a, r, c, texts[g(8)]);
            else if (k < 6)
                put(a, r, c, numbers[g(6)]);
            else
                put(a, r, c, std::to_string(static_cast<int>(g(81)) - 40));
        }
    put(a, 40, 0, "=0,1+0,2");
    put(a, 40, 1, "0,3");
}

void run_sets(App& a, std::uint64_t seed, int sets, const grid::Range& within, const std::string& what, Tally& t) {
    Gen g{seed};
    for (int id = 0; id < sets; ++id) {
        const std::uint32_t r = within.first_row + g(within.last_row - within.first_row + 1);
        const std::uint32_t c = within.first_col + g(within.last_col - within.first_col + 1);
        const grid::Range view{r, c, r + 10 + g(30), c + 3 + g(8)};
        std::vector<CondRule> rules;
        for (std::uint32_t n = 1 + g(5); n-- > 0;) rules.push_back(generated(g, within));
        compare(a, rules, view, what + " set " + std::to_string(id), t);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

void report(const Tally& t) {
    std::string line = std::to_string(t.same) + " of " + std::to_string(t.compared) + " rules alike;";
    for (const auto& [why, n] : t.seen) line += std::string(" ") + name_of(why) + ": " + std::to_string(n) + ";";
    std::printf("%s\n", line.c_str());
}

TEST(CondLooksCompare, GeneratedRuleSetsOverABuiltSheet) {
    App a = blank_app();
    built_sheet(a);
    Tally t;
    run_sets(a, 20270101, 300, {0, 0, 40, 9}, "built", t);
    report(t);
}

TEST(CondLooksCompare, GeneratedRuleSetsOverCommittedWorkbooks) {
    for (const char* file : {"/sort.xlsx", "/window.xlsx"}) {
        App a = blank_app();
        auto opened = book::Book::open(std::string(TAVRINEL_TEST_DATA) + file);
        ASSERT_TRUE(opened) << opened.error();
        a.book = std::move(*opened);
        a.reset_view();
        const auto [rows, cols] = a.book.used_range(0);
        Tally t;
        run_sets(a, 4242, 200, {0, 0, rows - 1, cols - 1}, file, t);
        report(t);
    }
}

// Each kind alone over a column, with the cases the rows above explain.
TEST(CondLooksCompare, EveryKindOverAColumn) {
    App a = blank_app();
    const char* const column[] = {"1", "2", "3", "4", "100", "100", "кот", "КОТ", "0,1000000001", "-5"};
    for (std::uint32_t r = 0; r < std::size(column); ++r) put(a, r, 0, column[r]);
    // Bunched at the top: the percentile middle is the highest value.
    for (std::uint32_t r = 0; r < 5; ++r) put(a, r, 1, r == 0 ? "1" : "100");
    const grid::Range col{0, 0, 9, 0};
    const grid::Range view{0, 0, 30, 5};
    const auto over = [&](cond::CondKind k) {
        CondRule r;
        r.ranges = {col};
        r.kind = std::move(k);
        r.fill = 0x123456;
        return r;
    };
    std::vector<CondRule> kinds{
        over({cond::CellIs{2, "0,1", ""}}),
        over({cond::CellIs{0, "100", "3"}}),
        over({cond::CellIs{4, "\"кот\"", ""}}),
        over({cond::ContainsText{"о"}}),
        over({cond::Duplicates{}}),
        over({cond::Unique{}}),
        over({cond_gallery::scale_kind(0)}),
        over({cond::default_scale()}),
        over({cond::DataBar{0x638EC6}}),
        over({cond::Top10{false, true, 10}}),
        over({cond::Average{1, true, false}}),
        over({cond::Expression{"$A1>3"}}),
        over(cond::CondKind::icons("3Arrows")),
        over({cond::TimePeriod{0}}),
    };
    CondRule bunched = over({cond_gallery::scale_kind(0)});
    bunched.ranges = {{0, 1, 4, 1}};
    kinds.push_back(bunched);
    Tally t;
    for (std::size_t i = 0; i < kinds.size(); ++i) compare(a, {kinds[i]}, view, "kind " + std::to_string(i), t);
    // 0.1 against 0.1000000001, the percentile middle on 100 and the arrows
    // are among them.
    EXPECT_TRUE(t.seen.contains(Why::Equality));
    EXPECT_TRUE(t.seen.contains(Why::PointAtOrAbove));
    EXPECT_TRUE(t.seen.contains(Why::Icons));
    report(t);
}

// Statistics past the first 200,000 cells: the screen leaves out the large
// numbers at the bottom of a rule over 1,000 × 250 cells.
TEST(CondLooksCompare, StatisticsCap) {
    App a = blank_app();
    for (std::uint32_t r = 0; r < 20; ++r) put(a, r, 0, std::to_string(r + 1));
    for (std::uint32_t r = 950; r < 960; ++r) put(a, r, 0, std::to_string(1000 + r));
    put(a, 999, 249, "x");
    const grid::Range whole{0, 0, 999, 249};
    Tally t;
    for (cond::CondKind k : {cond::CondKind{cond::Top10{false, false, 10}},
                             cond::CondKind{cond::Average{0, false, false}}, cond::CondKind{cond::default_scale()}}) {
        CondRule r;
        r.ranges = {whole};
        r.kind = k;
        r.fill = 0xFF0000;
        compare(a, {r}, {0, 0, 40, 5}, "cap kind " + std::to_string(k.tag()), t);
    }
    EXPECT_TRUE(t.seen.contains(Why::Cap));
    EXPECT_FALSE(t.seen.contains(Why::Unexplained));
}

}  // namespace TAVRINEL_FILE_LOCAL

// Rule looks over a small sheet held in memory: priority, stop-if-true,
// operands, statistics and the points of scales and icons.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tavrinel-vizaza/model/cond_paint.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

namespace cond = tavrinel_vizaza::cond;
namespace grid = tavrinel_vizaza::grid;
using cond::CondRule;
using cond::Kind;
using cond::ScalePoint;

// Stands in for the workbook: cells live in a sparse map, formula answers are planted by the test,
// and two counters show how much work an evaluation asked for.
class Sheet final : public cond::Source {
  public:
    // Keyed by zero-based row and column; a missing key is an empty cell.
    std::map<std::pair<std::uint32_t, std::uint32_t>, cond::Cell> cells;
    // Rule index, row and column of the places where a formula rule is to answer yes. No formula
    // text is computed here.
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> hits;
    // Cells handed out by block, empty ones included. It is mutable because block is const, and it
    // keeps growing, so tests compare the difference around a call.
    mutable std::uint64_t read = 0;

    void number(std::uint32_t row, std::uint32_t col, double x) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.10g", x);
        cells[{row, col}] = {Kind::Number, x, buf};
    }
    void text(std::uint32_t row, std::uint32_t col, std::string t) { cells[{row, col}] = {Kind::Text, 0, t}; }

    // Gives counts, not last indexes: a cell in row 200 makes 201 rows, and an empty sheet gives 0
    // and 0.
    std::pair<std::uint32_t, std::uint32_t> used() const override {
        std::uint32_t rows = 0, cols = 0;
        for (const auto& [at, c] : cells) rows = std::max(rows, at.first + 1), cols = std::max(cols, at.second + 1);
        return {rows, cols};
    }
    // Both ends of the range are included and the cells come row by row. Empty cells are pushed as
    // default ones, so that a cell's place in the result still tells its row and column.
    std::vector<cond::Cell> block(const grid::Range& r) const override {
        std::vector<cond::Cell> out;
        for (std::uint32_t row = r.first_row; row <= r.last_row; ++row)
            for (std::uint32_t col = r.first_col; col <= r.last_col; ++col) {
                const auto it = cells.find({row, col});
                out.push_back(it == cells.end() ? cond::Cell{} : it->second);
            }
        read += out.size();
        return out;
    }
    mutable std::uint64_t asked = 0;
    // The index is the rule's place in the list passed to evaluate, so it shifts when rules are
    // put before this one.
    bool formula_hit(std::uint32_t index, std::uint32_t row, std::uint32_t col) const override {
        ++asked;
        return hits.contains({index, row, col});
    }
};

grid::Range range(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
    return {r1, c1, r2, c2};
}
// The first 100 rows and 26 columns; row 200 in the next test lies outside it.
constexpr grid::Range VIEW{0, 0, 99, 25};

// With no fill given, a matching rule still leaves an entry in the result, so tests can tell a
// match from a miss without any colour.
CondRule rule(cond::CondKind kind, grid::Range where, std::optional<std::uint32_t> fill = std::nullopt) {
    CondRule r;
    r.ranges = {where};
    r.kind = std::move(kind);
    r.fill = fill;
    return r;
}

// Null means that the cell has no entry, which differs from an entry with no fill. The pointer
// leads into p, so p must outlive it.
const cond::CondPaint* at(const cond::Paints& p, std::uint32_t row, std::uint32_t col) {
    const auto it = p.find(cond::cell_key(row, col));
    return it == p.end() ? nullptr : &it->second;
}

// Puts the values in column A from the first row down, so a value's place in the list is its row.
Sheet column(std::vector<double> values) {
    Sheet s;
    for (std::size_t i = 0; i < values.size(); ++i) s.number(static_cast<std::uint32_t>(i), 0, values[i]);
    return s;
}

// Row 200 holds 5 and would match the first rule, but the view ends at row 99. The stop flag of a
// rule that isn't visited must not keep the second rule from filling the visible rows.
TEST(CondPaint, RuleOutsideTheViewTakesNoPartEvenWithStop) {
    Sheet s = column({1, 2, 3});
    s.number(200, 0, 5);
    CondRule far = rule({cond::CellIs{4, "0", ""}}, range(200, 0, 200, 0), 0xFF0000);
    far.stop_if_true = true;
    const auto p = cond::evaluate({far, rule({cond::CellIs{4, "0", ""}}, range(0, 0, 300, 0), 0x00FF00)}, s, VIEW);
    ASSERT_NE(at(p, 0, 0), nullptr);
    EXPECT_EQ(at(p, 0, 0)->fill, 0x00FF00u);
    EXPECT_EQ(at(p, 200, 0), nullptr);  // outside the view: not visited
}

// Each part of a look is settled by itself. The first rule sets just the fill, so the second loses
// its fill but still gives the font colour and the bold.
TEST(CondPaint, FirstFillWinsAndLaterBoldStillApplies) {
    Sheet s = column({5});
    CondRule second = rule({cond::CellIs{6, "1", ""}}, range(0, 0, 0, 0), 0x0000FF);
    second.bold = true;
    second.font = 0x123456;
    const auto p = cond::evaluate({rule({cond::CellIs{4, "1", ""}}, range(0, 0, 0, 0), 0xFF0000), second}, s, VIEW);
    ASSERT_NE(at(p, 0, 0), nullptr);
    EXPECT_EQ(at(p, 0, 0)->fill, 0xFF0000u);
    EXPECT_EQ(at(p, 0, 0)->font, 0x123456u);
    EXPECT_TRUE(at(p, 0, 0)->bold);
}

TEST(CondPaint, StopIfTrueStopsOnlyWhereItMatched) {
    Sheet s = column({1, 10});
    CondRule stop = rule({cond::CellIs{4, "5", ""}}, range(0, 0, 1, 0), 0xFF0000);
    stop.stop_if_true = true;
    const auto p = cond::evaluate({stop, rule({cond::DataBar{0x638EC6}}, range(0, 0, 1, 0))}, s, VIEW);
    ASSERT_NE(at(p, 1, 0), nullptr);
    EXPECT_FALSE(at(p, 1, 0)->bar);  // 10 > 5 matched and stopped the bar
    ASSERT_NE(at(p, 0, 0), nullptr);
    EXPECT_TRUE(at(p, 0, 0)->bar);  // 1 did not match: the bar still shows
    EXPECT_FALSE(at(p, 0, 0)->fill);
}

// The first number of CellIs picks the comparison: 0 between, 1 not between, 2 equal, 3 not equal,
// 4 greater, 6 greater or equal. An operand may be a number with either decimal sign, a quoted
// text or a cell reference. "20" and "5" are put in order, so 7 lies between them and 3.5 doesn't;
// with "7" and "x" the range shrinks to 7 alone.
TEST(CondPaint, OperandsOfCellValueRules) {
    struct Case {
        const char* name;
        cond::CellIs kind;
        // Rows left out of a case are not checked.
        std::vector<std::pair<std::uint32_t, bool>> rows;  // row of column A, matched
    };
    // A: 0.1000000001, 7, "Apple", 3.5; B1 holds "apple", B2 holds 7.
    Sheet s;
    // This differs from 0.1 by 1e-10, inside the tolerance of 1e-9, so it counts as equal.
    s.number(0, 0, 0.1000000001);
    s.number(1, 0, 7);
    s.text(2, 0, "Apple");
    s.number(3, 0, 3.5);
    s.text(0, 1, "apple");
    s.number(1, 1, 7);
    const Case cases[] = {
        {"equal within 1e-9", {2, "0.1", ""}, {{0, true}, {1, false}}},
        {"not equal within 1e-9", {3, "0,1", ""}, {{0, false}, {1, true}}},
        {"greater than a text cell matches no number", {4, "B1", ""}, {{0, false}, {1, false}, {2, false}}},
        {"equal to a text cell by text, any case", {2, "=B1", ""}, {{2, true}, {1, false}}},
        {"not equal to a text cell", {3, "B1", ""}, {{2, false}, {1, true}}},
        {"greater than a number cell", {4, "B2", ""}, {{1, false}, {3, false}}},
        {"equal to a quoted text with doubled quotes", {2, "\"APPLE\"", ""}, {{2, true}}},
        {"leading = dropped, decimal comma", {6, "==3,5", ""}, {{3, true}, {1, true}, {0, false}}},
        {"between takes the smaller first", {0, "20", "5"}, {{1, true}, {3, false}}},
        {"between with a text second operand is the first alone", {0, "7", "x"}, {{1, true}, {3, false}}},
        {"not between", {1, "5", "20"}, {{1, false}, {3, true}}},
        {"text cell and a range operator", {4, "\"a\"", ""}, {{2, false}}},
    };
    for (const Case& c : cases) {
        const auto p = cond::evaluate({rule({c.kind}, range(0, 0, 3, 0), 0xABCDEF)}, s, VIEW);
        for (const auto& [row, hit] : c.rows) EXPECT_EQ(at(p, row, 0) != nullptr, hit) << c.name << " row " << row;
    }
}

// Texts are compared without regard to case, Cyrillic included: "Кот" and "кот" are duplicates of
// each other and both contain "ОТ". Row 4 holds nothing and is neither a duplicate nor unique.
TEST(CondPaint, TextRulesAndCounts) {
    Sheet s;
    s.text(0, 0, "Кот");
    s.text(1, 0, "кот");
    s.text(2, 0, "пёс");
    s.number(3, 0, 1);
    // Runs one rule over rows 0 to 4 and turns the presence of an entry into a flag per row.
    const auto hits = [&](cond::CondKind k) {
        const auto p = cond::evaluate({rule(std::move(k), range(0, 0, 4, 0))}, s, VIEW);
        std::vector<bool> out;
        for (std::uint32_t r = 0; r < 5; ++r) out.push_back(at(p, r, 0) != nullptr);
        return out;
    };
    EXPECT_EQ(hits({cond::Duplicates{}}), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(hits({cond::Unique{}}), (std::vector<bool>{false, false, true, true, false}));
    EXPECT_EQ(hits({cond::ContainsText{"ОТ"}}), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(hits({cond::ContainsText{""}}), (std::vector<bool>{true, true, true, true, false}));
}

TEST(CondPaint, FormulaRulesAskTheWorkbookEvenOnEmptyCells) {
    Sheet s = column({1});
    s.number(2, 0, 3);  // row 1 stays empty inside the used area
    // Index 1 is the Expression rule: the text rule before it matches nothing here but still takes
    // index 0. Row 1 has no cell at all, and the rule must be asked there too.
    s.hits = {{1, 1, 0}, {1, 2, 0}};
    const auto p = cond::evaluate(
        {rule({cond::ContainsText{"zzz"}}, range(0, 0, 2, 0)), rule({cond::Expression{"A1>0"}}, range(0, 0, 2, 0))}, s,
        VIEW);
    EXPECT_EQ(at(p, 0, 0), nullptr);
    EXPECT_NE(at(p, 1, 0), nullptr);
    EXPECT_NE(at(p, 2, 0), nullptr);
    // With no planted hits a date rule matches nothing, as it too gets its answer from
    // formula_hit.
    s.hits.clear();
    EXPECT_TRUE(cond::evaluate({rule({cond::TimePeriod{0}}, range(0, 0, 2, 0))}, s, VIEW).empty());
}

// A scale needs numbers, so a range of texts paints nothing. With the single number 42 the lowest
// and highest points coincide, and the first point's colour is taken instead of dividing by a zero
// width.
TEST(CondPaint, ScalesOverTextsOnlyAndOneNumber) {
    Sheet texts;
    texts.text(0, 0, "a");
    texts.text(1, 0, "b");
    // A point is its value, its colour and its type; for the lowest and highest types the number
    // comes from the data.
    const cond::ColorScale two{{{0, 0x000000, cond::POINT_LOWEST}, {0, 0xFFFFFF, cond::POINT_HIGHEST}}};
    EXPECT_TRUE(cond::evaluate({rule({two}, range(0, 0, 1, 0))}, texts, VIEW).empty());
    Sheet one = column({42});
    const auto p = cond::evaluate({rule({two}, range(0, 0, 0, 0))}, one, VIEW);
    ASSERT_NE(at(p, 0, 0), nullptr);
    EXPECT_EQ(at(p, 0, 0)->fill, 0x000000u);
    // A scale with no points at all falls back to white.
    EXPECT_EQ(cond::scale_color({}, {1, 2}, 1), 0xFFFFFFu);
}

// Each channel is mixed and rounded alone. At x = 1, halfway, red is 127.5 and becomes 0x80, green
// is 1 and blue is 0.5, which rounds up to 1. Values outside the points take the colour of the
// nearer end.
TEST(CondPaint, ScaleColoursMixRoundingHalvesAway) {
    const std::vector<ScalePoint> points{{0, 0x000000, cond::POINT_NUMBER}, {2, 0xFF0201, cond::POINT_NUMBER}};
    const struct {
        double x;
        std::uint32_t colour;
    } cases[] = {{-1, 0x000000}, {0, 0x000000}, {1, 0x800101}, {0.5, 0x400100}, {2, 0xFF0201}, {9, 0xFF0201}};
    for (const auto& c : cases) EXPECT_EQ(cond::scale_color(points, {}, c.x), c.colour) << c.x;
    // Three points: the upper half mixes the middle and the highest.
    const std::vector<ScalePoint> three{
        {0, 0xFF0000, cond::POINT_LOWEST}, {50, 0x00FF00, cond::POINT_PERCENT}, {0, 0x0000FF, cond::POINT_HIGHEST}};
    // 75 is halfway between the middle point at 50 and the highest at 100, so green and blue are
    // 127.5 each and round to 0x80.
    EXPECT_EQ(cond::scale_color(three, {0, 100}, 75), 0x008080u);
    EXPECT_EQ(cond::scale_color(three, {0, 100}, 50), 0x00FF00u);
}

// Percent measures the span of values: half of 1 to 10 is 1 + 0.5 * 9 = 5.5. Percentile goes by
// rank: half of the three steps between four numbers is 1.5, midway between 2 and 3, so 2.5.
// Percentiles beyond 0 and 100 stop at the ends.
TEST(CondPaint, PointsResolveByType) {
    const std::vector<double> nums{1, 2, 3, 10};
    const struct {
        ScalePoint point;
        double value;
    } cases[] = {
        {{0, 0, cond::POINT_LOWEST}, 1},        {{0, 0, cond::POINT_HIGHEST}, 10},
        {{7, 0, cond::POINT_NUMBER}, 7},        {{50, 0, cond::POINT_PERCENT}, 5.5},
        {{50, 0, cond::POINT_PERCENTILE}, 2.5}, {{200, 0, cond::POINT_PERCENTILE}, 10},
        {{-5, 0, cond::POINT_PERCENTILE}, 1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(cond::resolve(c.point, nums), c.value) << int(c.point.point_type);
    // A fixed number needs no data; a percent of nothing is 0.
    EXPECT_EQ(cond::resolve({7, 0, cond::POINT_NUMBER}, {}), 7);
    EXPECT_EQ(cond::resolve({7, 0, cond::POINT_PERCENT}, {}), 0);
}

// The low end of the scale is zero or the smallest value, whichever is less, and the high end is
// the largest value. For 5 and 10 that is 0 to 10, so 5 fills half; for -10 and -5 it is -10 to
// -5, so -5 fills the cell.
TEST(CondPaint, DataBarsStartAtZero) {
    const struct {
        std::vector<double> values;
        std::vector<float> fractions;
    } cases[] = {
        {{5, 10}, {0.5f, 1.0f}},
        {{-10, -5}, {0.0f, 1.0f}},
        {{-5, 5}, {0.0f, 1.0f}},
        {{3}, {1.0f}},
    };
    for (const auto& c : cases) {
        Sheet s = column(c.values);
        const auto last = static_cast<std::uint32_t>(c.values.size() - 1);
        const auto p = cond::evaluate({rule({cond::DataBar{0x112233}}, range(0, 0, last, 0))}, s, VIEW);
        for (std::uint32_t r = 0; r <= last; ++r) {
            ASSERT_NE(at(p, r, 0), nullptr);
            ASSERT_TRUE(at(p, r, 0)->bar);
            EXPECT_FLOAT_EQ(at(p, r, 0)->bar->first, c.fractions[r]) << c.values[r];
            EXPECT_EQ(at(p, r, 0)->bar->second, 0x112233u);
        }
    }
}

// With the file's extension look a bar grows from its axis: negative values
// to the left in the negative colour, each side scaled by its own largest
// value; mid-cell both share one scale; growing right to left mirrors it.
TEST(CondPaint, DataBarsWithTheExtensionsLook) {
    using Span = cond::CondPaint::Span;
    // In order: the negative colour, the axis colour, right to left, and where the axis stands.
    const cond::BarLook automatic{0xFF0000, 0x000000, false, cond::BarAxis::Automatic};
    const struct {
        const char* what;
        cond::BarLook look;
        std::vector<double> values;
        // A span is its start, its end, the axis position if there is one, and the axis colour.
        // With -5 and 20 the axis stands at 5 / 25 = 0.2, and 10 ends at 0.2 + 0.8 * 10 / 20 =
        // 0.6. Mid-cell, the largest size 10 takes half the cell, so 5 ends at 0.75. Without an
        // axis both signs start at the left, and -10 fills the cell.
        std::vector<Span> spans;
    } cases[] = {
        {"an axis at a fifth",
         automatic,
         {-5, 10, 20},
         {{0.0f, 0.2f, 0.2f, 0}, {0.2f, 0.6f, 0.2f, 0}, {0.2f, 1.0f, 0.2f, 0}}},
        {"no negatives, no axis", automatic, {5, 10}, {{0.0f, 0.5f, std::nullopt, 0}, {0.0f, 1.0f, std::nullopt, 0}}},
        {"mid-cell",
         {0xFF0000, 0x0000FF, false, cond::BarAxis::Middle},
         {-10, 5},
         {{0.0f, 0.5f, 0.5f, 0x0000FF}, {0.5f, 0.75f, 0.5f, 0x0000FF}}},
        {"right to left",
         {0xFF0000, 0, true, cond::BarAxis::Automatic},
         {-5, 20},
         {{0.8f, 1.0f, 0.8f, 0}, {0.0f, 0.8f, 0.8f, 0}}},
        {"no axis",
         {0xFF0000, 0, false, cond::BarAxis::None},
         {-10, 5},
         {{0.0f, 1.0f, std::nullopt, 0}, {0.0f, 0.5f, std::nullopt, 0}}},
    };
    for (const auto& c : cases) {
        Sheet s = column(c.values);
        const auto last = static_cast<std::uint32_t>(c.values.size() - 1);
        const auto p = cond::evaluate({rule({cond::DataBar{0x112233, c.look}}, range(0, 0, last, 0))}, s, VIEW);
        for (std::uint32_t r = 0; r <= last; ++r) {
            ASSERT_NE(at(p, r, 0), nullptr);
            const auto& got = *at(p, r, 0);
            // Both parts are dereferenced below, so a missing one has to end the test here.
            ASSERT_TRUE(got.bar && got.bar_span) << c.what;
            EXPECT_FLOAT_EQ(got.bar_span->from, c.spans[r].from) << c.what << " " << c.values[r];
            EXPECT_FLOAT_EQ(got.bar_span->to, c.spans[r].to) << c.what << " " << c.values[r];
            // Presence is compared first, because the two checks after it are skipped when there
            // is no axis.
            EXPECT_EQ(got.bar_span->axis.has_value(), c.spans[r].axis.has_value()) << c.what;
            if (got.bar_span->axis && c.spans[r].axis) EXPECT_FLOAT_EQ(*got.bar_span->axis, *c.spans[r].axis) << c.what;
            if (got.bar_span->axis) EXPECT_EQ(got.bar_span->axis_color, c.spans[r].axis_color) << c.what;
            EXPECT_EQ(got.bar->second, c.values[r] < 0 ? c.look.negative : 0x112233u) << c.what << " " << c.values[r];
        }
    }
}

// Ten percent of five is half a cell and is raised to one, while a plain rank of 0 stays at none
// and 99 is cut to the five there are. The mean is 3; one deviation below it is 1.586, which
// leaves just the 1.
TEST(CondPaint, TopAndAverage) {
    Sheet s = column({1, 2, 3, 4, 5});
    // Gives the rows that got an entry, in ascending order, so the expected lists must be
    // ascending too.
    const auto rows = [&](cond::CondKind k) {
        const auto p = cond::evaluate({rule(std::move(k), range(0, 0, 4, 0))}, s, VIEW);
        std::vector<std::uint32_t> out;
        for (std::uint32_t r = 0; r < 5; ++r)
            if (at(p, r, 0)) out.push_back(r);
        return out;
    };
    const struct {
        const char* name;
        cond::CondKind kind;
        std::vector<std::uint32_t> rows;
    } cases[] = {
        {"top 10 % of five is one", {cond::Top10{false, true, 10}}, {4}},
        {"top 2", {cond::Top10{false, false, 2}}, {3, 4}},
        {"bottom 2", {cond::Top10{true, false, 2}}, {0, 1}},
        {"top 0 matches nothing", {cond::Top10{false, false, 0}}, {}},
        {"top 99 is all", {cond::Top10{false, false, 99}}, {0, 1, 2, 3, 4}},
        {"above average", {cond::Average{0, false, false}}, {3, 4}},
        {"above or equal", {cond::Average{0, false, true}}, {2, 3, 4}},
        {"below", {cond::Average{0, true, false}}, {0, 1}},
        // population deviation of 1..5 is sqrt(2): mean + s = 4.414
        {"one deviation above", {cond::Average{1, false, false}}, {4}},
        {"one deviation below", {cond::Average{1, true, false}}, {0}},
    };
    for (const auto& c : cases) EXPECT_EQ(rows(c.kind), c.rows) << c.name;
}

// Over 0 to 100 the set's percent thresholds equal the numbers themselves, and reaching one is
// enough: 33 already gets the second icon, 32.9 doesn't. Reversing gives 2 minus the index.
TEST(CondPaint, IconIndexFromThresholds) {
    cond::IconSet set = std::get<cond::IconSet>(cond::CondKind::icons("3Arrows").v);
    const std::vector<double> nums{0, 100};
    const struct {
        double x;
        std::uint8_t index;
    } cases[] = {{0, 0}, {32.9, 0}, {33, 1}, {66.99, 1}, {67, 2}, {100, 2}};
    for (const auto& c : cases) EXPECT_EQ(cond::icon_index(set, nums, c.x), c.index) << c.x;
    set.reverse = true;
    for (const auto& c : cases) EXPECT_EQ(cond::icon_index(set, nums, c.x), 2 - c.index) << c.x;
    // Thresholds past the set's three icons stop at its last.
    set.reverse = false;
    // 95 passes this fourth threshold as well, which would make index 3 in a set of three icons.
    // The index is cut to 2 before it is reversed, hence 0 and not -1 in the last check.
    set.points.push_back({90, 0, cond::POINT_PERCENT});
    EXPECT_EQ(cond::icon_index(set, nums, 95), 2);
    set.reverse = true;
    EXPECT_EQ(cond::icon_index(set, nums, 95), 0);
}

TEST(CondPaint, UnknownIconSetPaintsAsTrafficLightsAndHidesValue) {
    Sheet s = column({1});
    cond::IconSet set = std::get<cond::IconSet>(cond::CondKind::icons("3Arrows").v);
    // Changing the name afterwards leaves the thresholds of "3Arrows" in place; just the pictures
    // are unknown.
    set.name = "7Bogus";
    set.hide_value = true;
    const auto p = cond::evaluate({rule({set}, range(0, 0, 0, 0))}, s, VIEW);
    ASSERT_NE(at(p, 0, 0), nullptr);
    ASSERT_TRUE(at(p, 0, 0)->icon);
    EXPECT_EQ(at(p, 0, 0)->icon->first, "3TrafficLights1");
    EXPECT_TRUE(at(p, 0, 0)->hide_value);
}

TEST(CondPaint, StatisticsStopAtTheCellBudget) {
    // 250,000 rows: the first 200,000 hold 1, the rest 1000. The mean of
    // the budget's cells is 1, so nothing lies above it among them, while
    // every 1000 beyond still lies above.
    Sheet s;
    constexpr std::uint32_t ROWS = 250'000;
    for (std::uint32_t r = 0; r < ROWS; ++r) s.number(r, 0, r < cond::MAX_STAT_CELLS ? 1 : 1000);
    // Calls the gathering step alone, to see which cells the statistics were made from.
    const cond::Prep prep = cond::gather(rule({cond::Average{}}, range(0, 0, ROWS - 1, 0)), s);
    EXPECT_EQ(prep.numbers.size(), cond::MAX_STAT_CELLS);
    // A 1000 among them would stand last whether the numbers are in reading order or sorted.
    EXPECT_EQ(prep.numbers.back(), 1);
    // The view is the last ten rows, all past the budget. Each holds 1000, above the kept mean of
    // 1, so each gets an entry.
    const auto p = cond::evaluate({rule({cond::Average{}}, range(0, 0, ROWS - 1, 0))}, s, {ROWS - 10, 0, ROWS - 1, 0});
    EXPECT_EQ(p.size(), 10u);
}

// The last two arguments stay at 1 as long as the contents do; the second of them moves to 2 with
// the edit, which is what tells the cache to drop its statistics.
TEST(CondPaint, KeptStatisticsGiveTheSameLooks) {
    Sheet s = column({3, 1, 4, 1, 5, 9, 2, 6});
    const std::vector<CondRule> rules{rule({cond::Average{}}, range(0, 0, 7, 0), 0xFF0000),
                                      rule({cond::DataBar{0x00FF00}}, range(0, 0, 7, 0))};
    cond::PrepCache cache;
    // Evaluated without a cache, this is the result the cached calls must equal.
    const auto fresh = cond::evaluate(rules, s, VIEW);
    EXPECT_EQ(cond::evaluate(rules, s, VIEW, &cache, 1, 1), fresh);
    std::uint64_t before = s.read;
    EXPECT_EQ(cond::evaluate(rules, s, VIEW, &cache, 1, 1), fresh);
    EXPECT_EQ(s.read - before, 0u);  // the same view over the same contents: the last looks
    // A smaller view can't reuse the last looks but can reuse the statistics: two rules times four
    // visible rows is eight cells, where gathering again would read whole ranges.
    const grid::Range top{0, 0, 3, 25};
    const auto fresh_top = cond::evaluate(rules, s, top);
    before = s.read;
    EXPECT_EQ(cond::evaluate(rules, s, top, &cache, 1, 1), fresh_top);
    EXPECT_EQ(s.read - before, 8u);  // only each rule's visible cells
    // The edit raises the largest value and the mean, so looks made from old statistics would
    // differ in both rules.
    s.number(7, 0, 100);
    EXPECT_EQ(cond::evaluate(rules, s, VIEW, &cache, 1, 2), cond::evaluate(rules, s, VIEW));
}

// Formula and date rules ask the workbook again only when what the last
// looks were made of moved: the view, the rules, the contents, the minute.
TEST(CondPaint, KeptLooksAskFormulasAgainOnlyOnAChange) {
    Sheet s = column({1, 2, 3});
    // Rule 0 matches in row 1 and nowhere else.
    s.hits.insert({0, 1, 0});
    std::vector<CondRule> rules{rule({cond::Expression{"A1>1"}}, range(0, 0, 2, 0), 0xFF0000)};
    cond::PrepCache cache;
    // Fills the cache for generation 1 and minute 5, the state from which the first case starts.
    const auto first = cond::evaluate(rules, s, VIEW, &cache, 1, 1, 0, 5);
    ASSERT_NE(at(first, 1, 0), nullptr);
    std::vector<CondRule> more = rules;
    more.push_back(rule({cond::TimePeriod{0}}, range(0, 0, 2, 0), 0x00FF00));
    // The cases share one cache and run in order, each starting from what the one before left
    // behind, so moving a row changes the counts. A count is visible rows times rules: three rows
    // and one rule make 3, two rows and two rules make 4. Adding a rule asks the old one again
    // too.
    const struct {
        const char* what;
        const std::vector<CondRule>* rules;
        grid::Range view;
        std::uint64_t generation, minute;
        std::uint64_t asked;
    } cases[] = {
        {"nothing moved", &rules, VIEW, 1, 5, 0},
        {"the next minute", &rules, VIEW, 1, 6, 3},
        {"another view", &rules, {0, 0, 1, 25}, 1, 6, 2},
        {"a rule added", &more, {0, 0, 1, 25}, 1, 6, 4},
        {"an edit", &more, {0, 0, 1, 25}, 2, 6, 4},
        {"nothing moved again", &more, {0, 0, 1, 25}, 2, 6, 0},
        {"a rule dropped, another view", &rules, VIEW, 2, 6, 3},
        {"the dropped rule back, the same view", &more, VIEW, 2, 6, 6},
        {"nothing moved at the end", &more, VIEW, 2, 6, 0},
    };
    for (const auto& c : cases) {
        // Read before the cached call and compared before the uncached one below, which asks the
        // sheet as well and would spoil the difference.
        const std::uint64_t before = s.asked;
        const auto p = cond::evaluate(*c.rules, s, c.view, &cache, 1, c.generation, 0, c.minute);
        EXPECT_EQ(s.asked - before, c.asked) << c.what;
        EXPECT_EQ(p, cond::evaluate(*c.rules, s, c.view)) << c.what;
    }
}

// Generated rule sets over a generated sheet, against the python model
// written from the same rules (numpy's percentiles, means and deviations).
struct Gen {
    // The seed fixes the whole sequence, so a failing case comes back on the next run.
    std::uint64_t state;
    // Gives a number from 0 to n - 1; n must not be zero. The multiplication wraps at 64 bits by
    // design of such generators, and the shift drops the low bits, which repeat after short
    // periods.
    std::uint32_t operator()(std::uint32_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>((state >> 33) % n);
    }
};

// A missing colour is "-", which keeps it apart from black, "000000".
std::string hex(std::optional<std::uint32_t> v) {
    if (!v) return "-";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", *v);
    return buf;
}

// One generator makes a sheet and 1000 cases. They are written as tab-separated lines for the
// python model, while evaluate's looks are collected in the same line format the model prints.
// Adding, dropping or moving a single draw changes everything drawn after it.
TEST(CondPaintModel, GeneratedRuleSetsEqualThePythonModel) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0, "python3-numpy");
    Gen g{20270101};
    Sheet s;
    const char* texts[] = {"кот", "Кот", "пёс", "a", "A", "b"};
    for (std::uint32_t r = 0; r < 30; ++r)
        for (std::uint32_t c = 0; c < 8; ++c) {
            // Of ten values two leave the cell empty, two make a text and six a number. The
            // numbers go from -10 to 10 in quarters, which are exact in binary and often repeat,
            // so ties and duplicates occur.
            const std::uint32_t k = g(10);
            if (k < 2) continue;
            if (k < 4)
                s.text(r, c, texts[g(6)]);
            else
                s.number(r, c, (static_cast<double>(g(81)) - 40) * 0.25);
        }
    std::string dump;
    for (const auto& [at, cell] : s.cells) {
        char buf[64];
        // Seventeen significant digits bring a double back exactly on the other side.
        std::snprintf(buf, sizeof buf, "%.17g", cell.number);
        dump += "cell\t" + std::to_string(at.first) + "\t" + std::to_string(at.second) + "\t" +
                std::to_string(static_cast<int>(cell.kind)) + "\t" + buf + "\t" + cell.text + "\n";
    }
    // No operand holds a tab or a line break, as those separate the fields and the lines of the
    // dump.
    const char* operands[] = {"5", "2,5", "=3", "-1", " 7 ", "A1", "B3", "\"кот\"", "Кот", "", "x", "0,25"};
    const char* contains[] = {"о", "К", "", "zz", "a"};
    const char* sets[] = {"3Arrows", "4Rating", "5Quarters", "3Symbols", "4RedToBlack", "7Bogus"};
    // The order must match the switch below: the same number picks the name written to the dump
    // and the rule that is built.
    const char* kinds[] = {"cellis", "contains", "dup", "uniq", "scale", "bar", "top", "avg", "icons"};
    std::string ours;
    const auto points_text = [](const std::vector<ScalePoint>& pts) {
        std::string out;
        for (const auto& p : pts) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%d:%.17g:%06X;", int(p.point_type), p.value, p.color);
            out += buf;
        }
        return out;
    };
    for (int id = 0; id < 1000; ++id) {
        const std::uint32_t r1 = g(22), c1 = g(6);
        // Braces evaluate from left to right, so the draws have a fixed order. The view can reach
        // row 36 and column 9, past the 30 by 8 sheet, so cells outside it are covered too.
        const grid::Range view{r1, c1, r1 + g(16), c1 + g(5)};
        dump += "case\t" + std::to_string(id) + "\t" + std::to_string(view.first_row) + "\t" +
                std::to_string(view.first_col) + "\t" + std::to_string(view.last_row) + "\t" +
                std::to_string(view.last_col) + "\n";
        std::vector<CondRule> rules;
        for (std::uint32_t n = 1 + g(5); n-- > 0;) {
            CondRule rule;
            std::string ranges;
            // One or two ranges, which may overlap each other and run past the sheet.
            for (std::uint32_t k = 1 + g(2); k-- > 0;) {
                const std::uint32_t a = g(35), b = g(10);
                rule.ranges.push_back({a, b, a + g(20), b + g(6)});
                const auto& r = rule.ranges.back();
                if (!ranges.empty()) ranges += ";";
                ranges += std::to_string(r.first_row) + "," + std::to_string(r.first_col) + "," +
                          std::to_string(r.last_row) + "," + std::to_string(r.last_col);
            }
            // About half the rules have no fill, which lets a later rule's fill through.
            if (g(2)) rule.fill = g(0xFFFFFF);
            if (g(2)) rule.font = g(0xFFFFFF);
            rule.bold = g(3) == 0;
            rule.italic = g(3) == 0;
            rule.stop_if_true = g(4) == 0;
            const std::uint32_t kind = g(9);
            std::string params;
            switch (kind) {
                case 0: {
                    cond::CellIs k{static_cast<std::uint8_t>(g(8)), operands[g(12)], operands[g(12)]};
                    params = std::to_string(k.op) + "\t" + k.formula1 + "\t" + k.formula2;
                    rule.kind = {k};
                    break;
                }
                case 1:
                    rule.kind = {cond::ContainsText{contains[g(5)]}};
                    // Read back from the rule, because another draw would pick another text.
                    params = std::get<cond::ContainsText>(rule.kind.v).text;
                    break;
                case 2:
                    rule.kind = {cond::Duplicates{}};
                    break;
                case 3:
                    rule.kind = {cond::Unique{}};
                    break;
                case 4: {
                    cond::ColorScale k;
                    // Two or three points with values from -5 to 105 in steps of 5. They are not
                    // sorted, so a scale may run backwards.
                    for (std::uint32_t p = 2 + g(2); p-- > 0;)
                        k.points.push_back(
                            {static_cast<double>(g(23)) * 5 - 5, g(0xFFFFFF), static_cast<std::uint8_t>(g(5))});
                    params = points_text(k.points);
                    rule.kind = {k};
                    break;
                }
                case 5: {
                    const std::uint32_t colour = g(0xFFFFFF);
                    rule.kind = {cond::DataBar{colour}};
                    params = std::to_string(colour);
                    break;
                }
                case 6: {
                    cond::Top10 k{g(2) == 1, g(2) == 1, g(13)};
                    params =
                        std::to_string(k.bottom) + "\t" + std::to_string(k.percent) + "\t" + std::to_string(k.rank);
                    rule.kind = {k};
                    break;
                }
                case 7: {
                    cond::Average k{static_cast<std::uint8_t>(g(4)), g(2) == 1, g(2) == 1};
                    params =
                        std::to_string(k.std_dev) + "\t" + std::to_string(k.below) + "\t" + std::to_string(k.equal);
                    rule.kind = {k};
                    break;
                }
                default: {
                    auto k = std::get<cond::IconSet>(cond::CondKind::icons(sets[g(6)]).v);
                    // Half the sets keep the thresholds that came with their name; the others get
                    // drawn values and types.
                    if (g(2))
                        for (auto& p : k.points)
                            p = {static_cast<double>(g(23)) * 5 - 5, 0, static_cast<std::uint8_t>(g(5))};
                    k.reverse = g(2) == 1;
                    k.hide_value = g(2) == 1;
                    params = k.name + "\t" + std::to_string(k.reverse) + "\t" + std::to_string(k.hide_value) + "\t" +
                             points_text(k.points);
                    rule.kind = {k};
                    break;
                }
            }
            // Written before the rule is moved into the list, since its colours and flags are
            // still read here.
            dump += std::string("rule\t") + kinds[kind] + "\t" + std::to_string(rule.stop_if_true) + "\t" +
                    std::to_string(rule.bold) + "\t" + std::to_string(rule.italic) + "\t" + hex(rule.fill) + "\t" +
                    hex(rule.font) + "\t" + ranges + "\t" + params + "\n";
            rules.push_back(std::move(rule));
        }
        const auto p = cond::evaluate(rules, s, view);
        // Sorts the looks by row and then column, whatever order the result iterates in, so that
        // the lines can be compared one to one. The key holds the row in its upper 32 bits and the
        // column in the lower.
        std::map<std::pair<std::uint32_t, std::uint32_t>, cond::CondPaint> sorted;
        for (const auto& [key, look] : p)
            sorted[{static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key)}] = look;
        for (const auto& [at, look] : sorted) {
            std::string icon = "-", bar = "-";
            if (look.icon) icon = look.icon->first + "/" + std::to_string(look.icon->second);
            if (look.bar) {
                char buf[64];
                // Nine significant digits are enough to tell any two floats apart.
                std::snprintf(buf, sizeof buf, "%.9g/%06X", static_cast<double>(look.bar->first), look.bar->second);
                bar = buf;
            }
            ours += std::to_string(id) + " " + std::to_string(at.first) + " " + std::to_string(at.second) + " " +
                    hex(look.fill) + " " + hex(look.font) + " " + icon + " " + bar + " " + std::to_string(look.bold) +
                    " " + std::to_string(look.italic) + " " + std::to_string(look.hide_value) + "\n";
        }
    }
    // The process id keeps test processes running at the same time from writing over each other's
    // file.
    const std::string file = ::testing::TempDir() + "cond-model-" + std::to_string(::getpid()) + ".tsv";
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(dump.data(), 1, dump.size(), f);
        // Closing writes out what is still buffered; the model has to find the whole file.
        std::fclose(f);
    }
    std::string theirs;
    // Error output is joined to the normal output, so a python error shows up in the first
    // differing line.
    const std::string cmd = "/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                            "/ui/tavrinel-vizaza/tests/model/cond_paint_model.py '" + file + "' 2>&1";
    // If the command can't be started, theirs stays empty and the comparison fails on its first
    // line.
    if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) theirs.append(buf, n);
        ::pclose(p);
    }
    std::remove(file.c_str());
    // Two empty outputs would compare as equal and prove nothing.
    ASSERT_FALSE(ours.empty());
    // Line by line, so a difference names its case and cell.
    std::istringstream a(ours), b(theirs);
    std::string la, lb;
    int line = 0;
    // The output that runs out first yields "(end)" from then on, so extra lines on either side
    // fail as well. The loop ends when both are done.
    while (true) {
        if (!std::getline(a, la)) la = "(end)";
        if (!std::getline(b, lb)) lb = "(end)";
        if (la == "(end)" && lb == "(end)") break;
        ASSERT_EQ(la, lb) << "line " << line;
        ++line;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

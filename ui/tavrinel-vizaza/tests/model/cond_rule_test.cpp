// Rule kinds built by their constructors and the thresholds' text form.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tavrinel-vizaza/model/cond_rule.h"

namespace TAVRINEL_FILE_LOCAL {

namespace cond = tavrinel_vizaza::cond;
using cond::ScalePoint;

// std::get throws when the kind holds another alternative, so a constructor that builds the wrong
// rule fails the calling test here. Point type and colour are checked in passing, which leaves
// callers only the numbers to compare.
std::vector<double> values_of(const cond::CondKind& k) {
    std::vector<double> out;
    for (const auto& p : std::get<cond::IconSet>(k.v).points) {
        EXPECT_EQ(p.point_type, cond::POINT_PERCENT);
        EXPECT_EQ(p.color, 0u);
        out.push_back(p.value);
    }
    return out;
}

TEST(CondIcons, ThresholdsFollowTheLeadingDigit) {
    // The leading digit sets the number of points and is held to 3 to 5: 2 gives three points and
    // 9 gives five. An empty name, or one with no leading digit, gives three. The values are steps
    // of 100/n rounded to whole percents, so n = 3 gives 0, 33 and 67.
    const std::pair<const char*, std::vector<double>> cases[] = {
        {"3Arrows", {0, 33, 67}}, {"4Rating", {0, 25, 50, 75}}, {"5Quarters", {0, 20, 40, 60, 80}},
        {"", {0, 33, 67}},        {"2Whatever", {0, 33, 67}},   {"9Many", {0, 20, 40, 60, 80}},
        {"Arrows", {0, 33, 67}},
    };
    for (const auto& [name, want] : cases) {
        const auto k = cond::CondKind::icons(name);
        EXPECT_EQ(values_of(k), want) << name;
        const auto& set = std::get<cond::IconSet>(k.v);
        // The name is kept exactly as given; a missing or out-of-range digit affects only the
        // thresholds.
        EXPECT_EQ(set.name, name);
        EXPECT_FALSE(set.reverse);
        EXPECT_FALSE(set.hide_value);
        EXPECT_EQ(k.tag(), 9u);
    }
}

TEST(CondBetween, SmallerFirstWithADecimalComma) {
    // The pairs 10, 2 and 20, 5 prove that the bounds are ordered as numbers, because as text "10"
    // sorts before "2".
    const struct {
        double a, b;
        const char* first;
        const char* second;
    } cases[] = {
        {10, 2, "2", "10"}, {0.5, 1, "0,5", "1"}, {1, 0.5, "0,5", "1"}, {-3, -3, "-3", "-3"}, {20, 5, "5", "20"},
    };
    for (const auto& c : cases) {
        const auto k = cond::CondKind::between(c.a, c.b);
        const auto& cell = std::get<cond::CellIs>(k.v);
        EXPECT_EQ(cell.op, 0);
        EXPECT_EQ(cell.formula1, c.first) << c.a << " " << c.b;
        EXPECT_EQ(cell.formula2, c.second) << c.a << " " << c.b;
    }
}

TEST(CondThresholds, WrittenPlainAndExact) {
    // A point is written as its type, a space and its value. The decimal mark is a dot here,
    // unlike in the formulas of between, and the colour is left out.
    const std::pair<std::vector<ScalePoint>, const char*> cases[] = {
        {{{0, 0, 3}, {33, 0, 3}, {67, 0, 3}}, "3 0;3 33;3 67"},
        {{{0.1, 0, 2}}, "2 0.1"},
        {{{-2.5, 0, 4}, {1e20, 0, 2}}, "4 -2.5;2 100000000000000000000"},
        {{{1e-7, 0, 2}}, "2 0.0000001"},
        {{{-500, 0, 3}, {1e300, 0, 3}, {-1e-300, 0, 4}}, "3 -500;3 1e+300;4 -1e-300"},
        {{}, ""},
    };
    for (const auto& [points, want] : cases) EXPECT_EQ(cond::threshold_list(points), want);
}

TEST(CondThresholds, ReadBackTheSameFloats) {
    // 0.1 + 0.2 needs 17 significant digits to survive the trip, and the largest and smallest
    // positive doubles catch a reader that overflows or flushes to zero.
    const std::vector<ScalePoint> points{{0.1 + 0.2, 0, 2},
                                         {1.0 / 3, 0, 3},
                                         {std::numeric_limits<double>::max(), 0, 2},
                                         {std::numeric_limits<double>::denorm_min(), 0, 2},
                                         {-1e-300, 0, 4}};
    EXPECT_EQ(cond::parse_threshold_list(cond::threshold_list(points)), points);
}

TEST(CondThresholds, PiecesThatAreNotPointsAreSkipped) {
    // The type decides whether a piece counts: it must be a whole number from 0 to 255, so 256, -1
    // and a lone "+" drop the piece. The value is lenient: a missing or unreadable one, such as
    // "1,5", becomes 0, and further words are ignored.
    const std::pair<const char*, std::vector<ScalePoint>> cases[] = {
        {"3 0;  3   33  ;x;3;+4 25", {{0, 0, 3}, {33, 0, 3}, {0, 0, 3}, {25, 0, 4}}},
        {"", {}},
        {";;", {}},
        {"+ 5", {}},
        {"-1 5", {}},
        {"256 5", {}},
        {"255 5", {{5, 0, 255}}},
        {"2 abc", {{0, 0, 2}}},
        {"2 1,5", {{0, 0, 2}}},
        {"2 1e3 extra", {{1000, 0, 2}}},
        {"\t2\t-7\t", {{-7, 0, 2}}},
        {"00002 1", {{1, 0, 2}}},
        {"99999999999999999999 1", {}},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(cond::parse_threshold_list(text), want) << text;
}

TEST(CondRuleEquality, EveryFieldCounts) {
    cond::CondRule base{.ranges = {tavrinel_vizaza::grid::Range::make(0, 0, 9, 0)},
                        .fill = 0xFF0000,
                        .kind = cond::CondKind::between(1, 2)};
    // Each change works on a fresh copy of base, so every entry below differs from it in one
    // respect only.
    const auto with = [&](auto change) {
        auto r = base;
        change(r);
        return r;
    };
    const cond::CondRule changed[] = {
        with([](auto& r) { r.fill.reset(); }),
        with([](auto& r) { r.font = 0xFF0000; }),
        with([](auto& r) { r.bold = true; }),
        with([](auto& r) { r.italic = true; }),
        with([](auto& r) { r.stop_if_true = true; }),
        with([](auto& r) { r.ranges.push_back(r.ranges[0]); }),
        with([](auto& r) { std::get<cond::CellIs>(r.kind.v).formula2 = "3"; }),
        with([](auto& r) { std::get<cond::CellIs>(r.kind.v).op = 1; }),
        with([](auto& r) { r.kind = cond::CondKind{cond::Duplicates{}}; }),
    };
    // Without this check, a comparison that always answered "different" would pass the loop below.
    EXPECT_EQ(with([](auto&) {}), base);
    for (const auto& r : changed) EXPECT_NE(r, base);
    EXPECT_EQ(cond::CondKind{cond::Unique{}}, cond::CondKind{cond::Unique{}});
    EXPECT_NE(cond::CondKind{cond::Unique{}}, cond::CondKind{cond::Duplicates{}});
}

}  // namespace TAVRINEL_FILE_LOCAL

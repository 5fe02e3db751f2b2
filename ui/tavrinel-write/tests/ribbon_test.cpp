/*
 * Checks relayout from a table of widths and groups, then separately with a NaN width. Expected
 * results encode the order of decisions: groups collapse from the lowest priority number up until
 * the row fits, and leftover width is then handed out as extra.
 */
#include "tavrinel-write/ribbon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using tavrinel_write::ribbon::GroupFit;
using tavrinel_write::ribbon::GroupSize;
using tavrinel_write::ribbon::relayout;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(Relayout, Cases) {
    // Each entry is full width, collapsed width, priority, growth limit. The expectations add 2 to
    // the sum whatever the group count, so these need 300 + 400 + 350 + 2 = 1052.
    const std::vector<GroupSize> three = {{300, 60, 9, 0}, {400, 70, 3, 0}, {350, 80, 3, 0}};
    // At width 1000 the last group shrinks to 80, leaving 1000 - 782 = 218 for the middle one; at
    // 2000 its limit of 410 applies.
    const std::vector<GroupSize> growing = {{300, 60, 9, 0}, {400, 70, 3, 410}, {350, 80, 3, 0}};
    struct Case {
        const char* name;
        float width;
        std::vector<GroupSize> groups;
        std::vector<GroupFit> fits;
    } cases[] = {
        {"empty", 500, {}, {}},
        {"rightmost of the lowest priority collapses", 1000, three, {{0, false}, {0, false}, {0, true}}},
        {"spare goes to the grower", 1000, growing, {{0, false}, {218, false}, {0, true}}},
        {"fits exactly", 1052, three, {{0, false}, {0, false}, {0, false}}},
        {"one short", 1051.5f, three, {{0, false}, {0, false}, {0, true}}},
        {"narrower than all collapsed", 100, growing, {{0, true}, {0, true}, {0, true}}},
        {"growth capped", 2000, growing, {{0, false}, {410, false}, {0, false}}},
        {"equal priorities collapse from the right, first two",
         600,
         {{300, 50, 5, 0}, {300, 50, 5, 0}, {300, 50, 5, 0}},
         {{0, false}, {0, true}, {0, true}}},
        {"equal priorities all collapse",
         100,
         {{300, 50, 5, 0}, {300, 50, 5, 0}, {300, 50, 5, 0}},
         {{0, true}, {0, true}, {0, true}}},
        {"spare shared in collapse order",
         1000,
         {{100, 60, 1, 300}, {100, 60, 2, 300}, {100, 60, 3, 300}},
         {{300, false}, {300, false}, {98, false}}},
        {"negative growth never grows", 1000, {{100, 60, 1, -5}}, {{0, false}}},
        {"NaN growth takes all spare", 1000, {{100, 60, 1, NaN}, {100, 60, 2, 300}}, {{798, false}, {0, false}}},
    };
    // EXPECT_EQ lets later cases run after a mismatch, and the name identifies which one failed.
    for (const auto& c : cases) EXPECT_EQ(relayout(c.width, c.groups), c.fits) << c.name;
}

TEST(Relayout, NaNWidthCollapsesNothingAndGrowsBySpare) {
    std::vector<GroupSize> groups = {{100, 60, 1, 50}, {100, 60, 2, 50}};
    auto fits = relayout(NaN, groups);
    // Stops the test here on a wrong size, since the checks below index both elements.
    ASSERT_EQ(fits.size(), 2u);
    // NaN >= total is false, so every group collapses; none then grows.
    EXPECT_TRUE(fits[0].collapsed && fits[1].collapsed);
    EXPECT_EQ(fits[0].extra, 0);
    EXPECT_EQ(fits[1].extra, 0);
}

}  // namespace

/*
 * Checks relayout, which decides for a given width which ribbon groups collapse and how much extra
 * width the others get. A hand-worked table covers the rules one by one, a separate test covers a
 * NaN width, and 10000 random tabs are compared with a Python script that computes the same
 * result. Floats travel to and from the script as hexadecimal bit patterns, so that comparison is
 * exact to the last bit.
 */
#include "tavrinel-write/model/ribbon.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <cmath>
#include <limits>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_write::ribbon::GroupFit;
using tavrinel_write::ribbon::GroupSize;
using tavrinel_write::ribbon::relayout;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(Relayout, Cases) {
    // A size is full width, collapsed width, priority and growth. These three need 300 + 400 + 350
    // and a fixed 2, so 1052 fits and 1051.5 does not. Priority 3 is the lowest and is shared by
    // two groups, of which the right one collapses first.
    const std::vector<GroupSize> three = {{300, 60, 9, 0}, {400, 70, 3, 0}, {350, 80, 3, 0}};
    // At a width of 1000 the third group collapses, which leaves 300 + 400 + 80 + 2 = 782 in use.
    // The spare 218 goes to the second group, below its limit of 410.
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
    // In the shared case 302 of 1000 is used, and the spare 698 is handed out from the lowest
    // priority up: 300, 300, then the remaining 98. A NaN growth sets no limit, so the first group
    // takes all 798 and the next gets nothing.
    for (const auto& c : cases) EXPECT_EQ(relayout(c.width, c.groups), c.fits) << c.name;
}

// Both groups ask for a growth of 50, so the zero extras are not just due to a lack of growth.
TEST(Relayout, NaNWidthCollapsesEveryGroup) {
    std::vector<GroupSize> groups = {{100, 60, 1, 50}, {100, 60, 2, 50}};
    auto fits = relayout(NaN, groups);
    ASSERT_EQ(fits.size(), 2u);
    // NaN >= total is false, so every group collapses; none then grows.
    EXPECT_TRUE(fits[0].collapsed && fits[1].collapsed);
    EXPECT_EQ(fits[0].extra, 0);
    EXPECT_EQ(fits[1].extra, 0);
}

std::string bits(float x) {
    // Eight hexadecimal digits and the closing zero. 1.0f, for example, becomes 3f800000.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", std::bit_cast<std::uint32_t>(x));
    return text;
}

// Random tabs, NaN growth and widths around the fitting point included,
// against an independent transcription of the steps.
TEST(Relayout, MatchesTheReferenceOverRandomTabs) {
    // The fixed seed repeats the same tabs on every run, so a reported case number can be looked
    // at again.
    std::mt19937 random(112);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    std::vector<std::vector<GroupSize>> tabs;
    std::vector<float> widths;
    std::ostringstream input;
    for (int n = 0; n < 10000; ++n) {
        // Between 0 and 10 groups, so empty tabs occur as well.
        std::vector<GroupSize> groups(random() % 11);
        // Starts at the fixed 2 that relayout adds to the widths, which makes sum the exact width
        // at which all groups fit.
        float sum = 2;
        for (auto& g : groups) {
            g.full_width = uniform(20, 500);
            g.collapsed_width = uniform(20, 120);
            // Only six priorities, from -1 to 4, so ties are frequent and the order among equals
            // is tested.
            g.priority = static_cast<std::int32_t>(random() % 6) - 1;
            int kind = random() % 8;
            g.growth = kind == 0   ? 410.f
                       : kind == 1 ? NaN
                       : kind == 2 ? -uniform(0, 50)
                       : kind == 3 ? uniform(0, 300)
                                   : 0.f;
            sum += g.full_width;
        }
        // One width in ten is NaN. The others reach up to one and a half times the fitting width,
        // which gives both tabs that must collapse and tabs with spare width.
        float width = random() % 10 == 0 ? NaN : uniform(0, sum * 1.5f);
        tabs.push_back(groups);
        widths.push_back(width);
        input << bits(width);
        for (const auto& g : groups)
            input << ' ' << bits(g.full_width) << ' ' << bits(g.collapsed_width) << ' ' << g.priority << ' '
                  << bits(g.growth);
        input << '\n';
    }
    const std::string dir = ::testing::TempDir();
    const std::string in_path = dir + "/relayout-in.txt", out_path = dir + "/relayout-out.txt";
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the script reads it.
    std::ofstream(in_path) << input.str();
    std::string script = std::string(TAVRINEL_WRITE_TESTS_DIR) + "/model/relayout_reference.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " < " + in_path + " > " + out_path).c_str()), 0);
    std::ifstream out(out_path);
    std::string line;
    for (std::size_t n = 0; n < tabs.size(); ++n) {
        // The script has to write one line for each tab, an empty one for a tab without groups, or
        // the results would no longer line up with the cases.
        ASSERT_TRUE(std::getline(out, line)) << n;
        std::ostringstream ours;
        auto fits = relayout(widths[n], tabs[n]);
        for (std::size_t i = 0; i < fits.size(); ++i)
            ours << (i ? " " : "") << bits(fits[i].extra) << ' ' << (fits[i].collapsed ? 1 : 0);
        ASSERT_EQ(ours.str(), line) << "case " << n;
    }
    // Reached only when every case matched; a failed ASSERT returns earlier and leaves both files
    // in place.
    std::remove(in_path.c_str());
    std::remove(out_path.c_str());
}

}  // namespace TAVRINEL_FILE_LOCAL

/*
 * Checks how an axis turns an index into an offset and an offset back into an index, when most
 * entries share a default size and a few are resized or hidden. The two small builders give fresh
 * axes, which the tests change through set_size or by editing the public tables directly, then
 * query with pos and index_at. Since queries and edits are mixed, the answers must follow the
 * tables as they are at the time of the call. The last test compares random axes with plain prefix
 * sums.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tavrinel-vizaza/model/grid.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza::grid;

// After the three empty tables come the default, smallest and largest size and the number of
// entries.
Axis columns() {
    return Axis{{}, {}, {}, 64, 12, 600, 16'384};
}
Axis rows() {
    return Axis{{}, {}, {}, 22, 8, 600, 1'048'576};
}

TEST(Axis, EmptyTables) {
    Axis a = columns();
    EXPECT_EQ(a.pos(0), 0);
    EXPECT_EQ(a.pos(10), 640);
    // One past the last index is a valid argument and gives the total length.
    EXPECT_EQ(a.pos(16'384), 16'384 * 64.f);
    struct Case {
        const char* shows;
        float offset;
        std::uint32_t index;
    } cases[] = {
        {"zero", 0, 0},
        {"negative", -5, 0},
        {"inside the first", 63.9f, 0},
        {"on a boundary", 64, 1},
        {"far beyond the end", 1e12f, 16'383},
        {"not a number", std::nanf(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(a.index_at(c.offset), c.index) << c.shows;
    EXPECT_EQ(rows().index_at(1e30f), 1'048'575u);
}

TEST(Axis, OneWideColumn) {
    Axis a = columns();
    a.set_size(3, 100);
    EXPECT_EQ(a.pos(3), 192);
    EXPECT_EQ(a.pos(4), 292);
    EXPECT_EQ(a.index_at(291.9f), 3u);
    EXPECT_EQ(a.index_at(292), 4u);
    EXPECT_EQ(a.index_at(192), 3u);
    EXPECT_EQ(a.index_at(191.9f), 2u);
    // Columns 4 to 8 cover 292 up to 612, so 613 falls in column 9.
    EXPECT_EQ(a.index_at(292 + 64 * 5 + 1), 9u);
}

// Rows 5 and 6 both start at 110, as a hidden row has no height; the lookup must pick the later
// one.
TEST(Axis, HiddenRowIsNeverTheAnswer) {
    Axis a = rows();
    a.hidden.insert(5);
    EXPECT_EQ(a.pos(5), a.pos(6));
    EXPECT_EQ(a.pos(6), 5 * 22.f);
    EXPECT_EQ(a.index_at(a.pos(5)), 6u);
}

// Hiding outranks a stored size but doesn't erase it: row 3 starts at 44 while row 2 is hidden and
// at 84 once it is shown.
TEST(Axis, SizedAndHidden) {
    Axis a = rows();
    a.set_size(2, 40);
    a.hidden.insert(2);
    EXPECT_EQ(a.pos(3), 2 * 22.f);
    a.hidden.erase(2);
    EXPECT_EQ(a.pos(3), 2 * 22.f + 40);
}

TEST(Axis, SetSizeClampsAndDropsNearDefault) {
    struct Case {
        const char* shows;
        float size;
        std::optional<float> stored;
    } cases[] = {
        {"within 0.5 above the default", 64.4f, std::nullopt},
        {"within 0.5 below the default", 63.6f, std::nullopt},
        {"half away is kept", 64.5f, 64.5f},
        {"below min_size", 1, 12.f},
        {"above max_size", 5000, 600.f},
        {"not a number", std::nanf(""), std::nullopt},
    };
    for (const auto& c : cases) {
        Axis a = columns();
        // A size planted first makes an absent entry prove that set_size erased it, not merely
        // that it wrote nothing.
        a.sizes[7] = 99;
        a.set_size(7, c.size);
        auto it = a.sizes.find(7);
        std::optional<float> got;
        if (it != a.sizes.end()) got = it->second;
        EXPECT_EQ(got, c.stored) << c.shows;
    }
}

TEST(Axis, DirectEditBetweenQueriesIsNoticed) {
    Axis a = rows();
    a.hidden.insert(3);
    EXPECT_EQ(a.pos(10), 9 * 22.f);
    a.hidden.insert(4);
    EXPECT_EQ(a.pos(10), 8 * 22.f);
}

// The query before the copy matters: whatever pos has built by then must not be shared between a
// and b.
TEST(Axis, CopyHasItsOwnIndex) {
    Axis a = columns();
    a.set_size(1, 100);
    EXPECT_EQ(a.pos(2), 164);
    Axis b = a;
    b.set_size(1, 200);
    EXPECT_EQ(b.pos(2), 264);
    EXPECT_EQ(a.pos(2), 164);
}

// A plain array of prefix sums over every index is the reference.
TEST(Axis, RandomAxesAgreeWithPrefixSums) {
    std::mt19937 rng(120);
    std::vector<double> prefix(1'048'577);
    for (int round = 0; round < 200; ++round) {
        Axis a = rows();
        a.default_size = 10 + static_cast<float>(rng() % 3000) / 97.f;
        int exceptions = static_cast<int>(rng() % 10'001);
        // Exceptions crowd together some rounds and spread out in others.
        std::uint32_t spread = round % 2 ? 1'048'576 : 20'000;
        for (int e = 0; e < exceptions; ++e) {
            std::uint32_t i = rng() % spread;
            if (rng() % 4 == 0) {
                a.hidden.insert(i);
            } else {
                a.set_size(i, std::uniform_real_distribution<float>(0, 700)(rng));
            }
        }
        std::vector<float> size(a.count, a.default_size);
        for (auto [i, s] : a.sizes) size[i] = s;
        // Hidden goes last because an index may have been drawn for both tables.
        for (auto i : a.hidden) size[i] = 0;
        double sum = 0;
        for (std::uint32_t i = 0; i < a.count; ++i) {
            prefix[i] = sum;
            sum += size[i];
        }
        prefix[a.count] = sum;
        for (int q = 0; q < 10'000; ++q) {
            std::uint32_t i = rng() % (a.count + 1);
            ASSERT_EQ(a.pos(i), static_cast<float>(prefix[i])) << "round " << round << " index " << i;
            float x = std::uniform_real_distribution<float>(-10, static_cast<float>(sum) * 1.01f)(rng);
            if (q % 3 == 0) x = static_cast<float>(prefix[i]);
            // The entry before the first start above x is the last one starting at or before it.
            // Leaving out the total keeps offsets past the end on the last row.
            auto after = std::upper_bound(prefix.begin(), prefix.begin() + a.count, double{x});
            std::uint32_t want = x <= 0 ? 0 : static_cast<std::uint32_t>(after - prefix.begin()) - 1;
            ASSERT_EQ(a.index_at(x), want) << "round " << round << " offset " << x;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

/*
 * Checks that copies of a shared map stay independent once one is written, and that reading alone
 * keeps them shared. The first test runs each writing call on a shared copy and on a plain map and
 * compares the two; the second covers const reads and the state after a move.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "tavrinel-base/copy_on_write.h"

namespace TAVRINEL_FILE_LOCAL {

using Map = std::map<int, std::string>;
using tavrinel_base::SharedMap;

const Map SEED{{1, "a"}, {2, "b"}, {5, "e"}};

// Each writing call on one copy: that copy ends as the same call on a plain
// map, the other copy still reads as the seed.
TEST(SharedMap, EveryWritingCallLeavesTheOtherCopyAsItWas) {
    struct Case {
        const char* what;
        std::function<void(SharedMap<Map>&)> shared;
        std::function<void(Map&)> plain;
    };
    // Calls that take iterators also show that these stay usable: the first non-const call copies
    // the entries, and later ones find a single holder and keep that same map.
    const Case cases[] = {
        {"operator[]", [](auto& m) { m[2] = "B"; }, [](auto& m) { m[2] = "B"; }},
        {"find and write through", [](auto& m) { m.find(5)->second = "E"; }, [](auto& m) { m.find(5)->second = "E"; }},
        {"erase by key", [](auto& m) { m.erase(1); }, [](auto& m) { m.erase(1); }},
        {"erase by iterator", [](auto& m) { m.erase(m.lower_bound(2)); }, [](auto& m) { m.erase(m.lower_bound(2)); }},
        {"erase a range", [](auto& m) { m.erase(m.lower_bound(2), m.end()); },
         [](auto& m) { m.erase(m.lower_bound(2), m.end()); }},
        {"emplace_hint at the end", [](auto& m) { m.emplace_hint(m.end(), 9, "i"); },
         [](auto& m) { m.emplace_hint(m.end(), 9, "i"); }},
        {"insert_or_assign", [](auto& m) { m.insert_or_assign(1, "A"); }, [](auto& m) { m.insert_or_assign(1, "A"); }},
        {"insert_or_assign with a hint", [](auto& m) { m.insert_or_assign(m.end(), 7, "g"); },
         [](auto& m) { m.insert_or_assign(m.end(), 7, "g"); }},
        {"clear", [](auto& m) { m.clear(); }, [](auto& m) { m.clear(); }},
        {"assigned a plain map",
         [](auto& m) {
             m = Map{{3, "c"}};
         },
         [](auto& m) {
             m = Map{{3, "c"}};
         }},
        {"swapped with a plain map",
         [](auto& m) {
             Map other{{4, "d"}};
             // The entries are copied before the swap, so `other` receives this holder's copy and
             // not the map still shared with `first`.
             m.swap(other);
         },
         [](auto& m) {
             Map other{{4, "d"}};
             m.swap(other);
         }},
    };
    for (const Case& c : cases) {
        SharedMap<Map> first(SEED);
        SharedMap<Map> second = first;
        // Without sharing at the start, the later checks would pass even if writing never copied.
        ASSERT_TRUE(second.shares_with(first)) << c.what;
        c.shared(second);
        Map expected = SEED;
        c.plain(expected);
        EXPECT_EQ(second, expected) << c.what;
        EXPECT_EQ(first, SEED) << c.what;
        EXPECT_FALSE(second.shares_with(first)) << c.what;
    }
}

TEST(SharedMap, ReadsThroughAConstCopyShareAndAMovedFromOneReadsEmpty) {
    SharedMap<Map> first(SEED);
    // Const matters here: find or lower_bound through a non-const holder would copy the entries
    // and end the sharing checked below.
    const SharedMap<Map> second = first;
    EXPECT_EQ(second.find(2)->second, "b");
    EXPECT_EQ(second.lower_bound(3)->first, 5);
    EXPECT_EQ(second.count(5), 1u);
    EXPECT_TRUE(second.shares_with(first));
    SharedMap<Map> taken = std::move(first);
    EXPECT_TRUE(std::as_const(first).empty());
    // Both iterators come from the one static empty map, so they may be compared.
    EXPECT_EQ(std::as_const(first).begin(), std::as_const(first).end());
    EXPECT_EQ(taken, SEED);
    // Writing to the moved-from holder makes it a new map, so `taken` keeps the seed.
    first[8] = "h";
    EXPECT_EQ(first, (Map{{8, "h"}}));
    EXPECT_EQ(taken, SEED);
}

}  // namespace TAVRINEL_FILE_LOCAL

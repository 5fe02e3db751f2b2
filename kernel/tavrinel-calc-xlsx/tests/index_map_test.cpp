/*
 * Holds IndexMap to the behaviour of std::map, which serves as the model throughout. Lookups and
 * edits are compared with expected trees, and rekey, which moves all keys by a rule in one pass,
 * is compared with a plain rebuild of a tree, first on chosen cases and then on random ones. The
 * last test does the same for the snapshot bytes, so that a map written as either type can be read
 * as the other.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/index_map.h"
#include "tavrinel-calc-xlsx/sheet/validation.h"

namespace sl = tavrinel_calc_xlsx::sheet_layout;
using Map = sl::IndexMap<double>;
using Tree = std::map<std::uint32_t, double>;
using Entries = std::vector<std::pair<std::uint32_t, double>>;

namespace TAVRINEL_FILE_LOCAL {

Tree tree_of(const Map& m) {
    return Tree(m.begin(), m.end());
}

// The tree rebuild the array's one pass replaces: every key through the
// rule, in ascending order, the later of two landing on one key kept.
template <class Move>
Tree rebuilt(const Tree& t, Move move) {
    // A key for which the rule gives nothing is dropped. Ascending order decides who wins a clash:
    // under k % 2 both 2 and 4 land on 0, and the value of 4 is written last.
    Tree out;
    for (const auto& [k, v] : t)
        if (auto to = move(k)) out.insert_or_assign(*to, v);
    return out;
}

// from_entries takes pairs in any order and has to sort them without losing which of two equal
// keys came later: 5 is given as 1, 3 and 5, and the 5 stays.
TEST(IndexMap, BuildingAndLookup) {
    struct Case {
        const char* what;
        Entries given;
        Tree expected;
    } cases[] = {
        {"in order", {{1, 10}, {5, 50}, {9, 90}}, {{1, 10}, {5, 50}, {9, 90}}},
        {"out of order", {{9, 90}, {1, 10}, {5, 50}}, {{1, 10}, {5, 50}, {9, 90}}},
        {"the later of equal keys stays", {{5, 1}, {2, 2}, {5, 3}, {2, 4}, {5, 5}}, {{2, 4}, {5, 5}}},
        {"equal keys in order", {{0, 1}, {0, 2}, {7, 3}, {7, 4}}, {{0, 2}, {7, 4}}},
        {"the last row", {{1'048'575, 1}, {0, 2}}, {{0, 2}, {1'048'575, 1}}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        Map m = Map::from_entries(c.given);
        EXPECT_EQ(m, c.expected) << c.what;
        // Entry by entry through the subscript gives the same map.
        Map one;
        for (const auto& [k, v] : c.given) one[k] = v;
        EXPECT_EQ(one, c.expected) << c.what;
        for (const auto& [k, v] : c.expected) {
            ASSERT_TRUE(m.contains(k)) << c.what << " " << k;
            EXPECT_EQ(m.at(k), v) << c.what;
            EXPECT_EQ(m.find(k)->second, v) << c.what;
        }
        // Key 3 is in none of the cases, the empty one included, so find must miss and at must
        // throw.
        EXPECT_EQ(m.find(3), m.end()) << c.what;
        EXPECT_THROW((void)m.at(3), std::out_of_range) << c.what;
    }
    // A list in braces keeps the first of equal keys, as a std::map does.
    Map braces{{4, 1}, {2, 2}, {4, 3}};
    EXPECT_EQ(braces, (Tree{{2, 2}, {4, 1}}));

    Map m{{1, 1}, {3, 3}, {5, 5}};
    // erase returns how many entries went, so taking 3 out again gives 0.
    EXPECT_EQ(m.erase(3), 1u);
    EXPECT_EQ(m.erase(3), 0u);
    m.insert_or_assign(1, 7);
    m[4] = 4;
    EXPECT_EQ(m, (Tree{{1, 7}, {4, 4}, {5, 5}}));
    // With 3 erased, the first key not below 2 is 4; past the largest key, 5, there is only the
    // end.
    EXPECT_EQ(m.lower_bound(2)->first, 4u);
    EXPECT_EQ(m.lower_bound(6), m.end());
}

TEST(IndexMap, RekeyTable) {
    auto point = [](std::uint32_t at, std::int64_t count) {
        // A positive count inserts rows at `at` and a negative one deletes them. Keys pushed past
        // the last index, 1'048'575, stop there instead of being lost.
        return [=](std::uint32_t k) { return tavrinel_calc_xlsx::validation::move_point(k, at, count, 1'048'575); };
    };
    // Deleting two at 1 drops keys 1 and 2 and moves 5 to 3. The two lambda cases are rules that
    // do not keep the order: 10 - k turns it round, and k % 2 makes keys clash that are not
    // neighbours. A pass that merely rewrites keys in place would leave the map unsorted there.
    struct Case {
        const char* what;
        Tree given;
        std::function<std::optional<std::uint32_t>(std::uint32_t)> move;
        Tree expected;
    } cases[] = {
        {"insert one at the top", {{0, 1}, {1, 2}, {2, 3}}, point(0, 1), {{1, 1}, {2, 2}, {3, 3}}},
        {"insert below the last", {{0, 1}, {4, 2}}, point(5, 3), {{0, 1}, {4, 2}}},
        {"delete inside", {{0, 1}, {1, 2}, {2, 3}, {5, 4}}, point(1, -2), {{0, 1}, {3, 4}}},
        {"delete all", {{3, 1}, {4, 2}}, point(0, -10), {}},
        {"squeezed onto the last row: the later stays",
         {{1'048'573, 1}, {1'048'574, 2}, {1'048'575, 3}},
         point(0, 5),
         {{1'048'575, 3}}},
        {"a rule that reverses the order",
         {{1, 1}, {2, 2}, {3, 3}},
         [](std::uint32_t k) { return std::optional<std::uint32_t>(10 - k); },
         {{7, 3}, {8, 2}, {9, 1}}},
        {"a rule folding keys out of order: the later stays",
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}},
         [](std::uint32_t k) { return std::optional<std::uint32_t>(k % 2); },
         {{0, 4}, {1, 3}}},
        {"empty", {}, point(0, 1), {}},
    };
    for (const auto& c : cases) {
        Map m = Map::from_entries(Entries(c.given.begin(), c.given.end()));
        m.rekey(c.move);
        EXPECT_EQ(m, c.expected) << c.what;
        // The rebuild is held to the same table, since the random test below takes it as the
        // truth.
        EXPECT_EQ(rebuilt(c.given, c.move), c.expected) << c.what;
    }
}

// Random maps and edits: the one pass equals the tree rebuild.
TEST(IndexMap, RekeyAgreesWithTreeRebuild) {
    // The fixed seed repeats the same rounds on every run, so the round number in a failure is
    // enough to find it again.
    std::mt19937 rng(20261220);
    for (int round = 0; round < 400; ++round) {
        std::uint32_t span = round % 4 == 0 ? 1'048'576 : 60;
        // One round in four draws from the last 40 rows, where inserts squeeze keys onto the final
        // one; the others use 0 to 59, where keys lie close together.
        std::uniform_int_distribution<std::uint32_t> key(span > 60 ? span - 40 : 0, span - 1);
        Tree t;
        int n = int(rng() % 40);
        for (int i = 0; i < n; ++i) t[key(rng)] = double(i);
        std::uint32_t at = key(rng);
        // From -6 to 5, so deletes, inserts and an edit of zero rows all occur.
        std::int64_t count = std::int64_t(rng() % 12) - 6;
        auto move = [&](std::uint32_t k) {
            return tavrinel_calc_xlsx::validation::move_point(k, at, count, 1'048'575);
        };
        Map m = Map::from_entries(Entries(t.begin(), t.end()));
        m.rekey(move);
        EXPECT_EQ(tree_of(m), rebuilt(t, move)) << "round " << round << " at " << at << " count " << count;
    }
}

TEST(IndexMap, SnapshotBytesAreAMapsBytes) {
    Tree t{{3, 8.43}, {70'000, 1.5}};
    Map m = Map::from_entries(Entries(t.begin(), t.end()));
    EXPECT_EQ(tavrinel_wire::encode(m), tavrinel_wire::encode(t));
    auto back = tavrinel_wire::decode<Map>(tavrinel_wire::encode(t));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, t);
    // Keys out of order and repeated, as a damaged snapshot may give them:
    // sorted, the later duplicate kept.
    tavrinel_wire::Bytes b;
    // The count comes first, then key and value in turn: 9, 2 and 9 again. Decoding accepts this
    // instead of failing, and 9 ends up with 3.0.
    tavrinel_wire::put_uint(b, 3);
    tavrinel_wire::put_all(b, std::uint32_t(9), 1.0, std::uint32_t(2), 2.0, std::uint32_t(9), 3.0);
    auto odd = tavrinel_wire::decode<Map>(b);
    ASSERT_TRUE(odd);
    EXPECT_EQ(*odd, (Tree{{2, 2.0}, {9, 3.0}}));
}

}  // namespace TAVRINEL_FILE_LOCAL

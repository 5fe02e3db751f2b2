// Lists of the dependency graph that share one slab: a list outgrowing its
// slice, a copy and a move each leave every item where its list says, and
// the slab goes with its last list (the leak check would report it).
#include <gtest/gtest.h>

#include <vector>

#include "tavrinel-calc/graph/slab_list.h"

namespace TAVRINEL_FILE_LOCAL {

using List = tavrinel_calc::graph::SlabList<int>;

std::vector<int> items(const List& l) {
    return {l.begin(), l.end()};
}

TEST(SlabList, SlicesOutgrowCopyMoveAndFree) {
    List::Slab* slab = List::Slab::make(5);
    List moved;
    {
        List a, b;
        a.place(slab, 0, 2);
        b.place(slab, 2, 3);
        a.push_back(1);
        a.push_back(2);
        b.push_back(7);
        b.push_back(8);
        EXPECT_EQ(a.slab(), slab);
        EXPECT_EQ(a.own_bytes(), 0u);
        a.push_back(3);  // past its slice: a block of its own, b untouched
        EXPECT_EQ(a.slab(), nullptr);
        EXPECT_EQ(items(a), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(items(b), (std::vector<int>{7, 8}));
        b.erase(7);
        EXPECT_EQ(items(b), (std::vector<int>{8}));
        List copy = b;
        EXPECT_EQ(copy.slab(), nullptr);
        copy.push_back(9);
        EXPECT_EQ(items(b), (std::vector<int>{8}));
        moved = std::move(b);
        EXPECT_TRUE(b.empty());
    }
    EXPECT_EQ(moved.slab(), slab);
    EXPECT_EQ(items(moved), (std::vector<int>{8}));
    moved.push_back(4);
    moved.push_back(5);  // fills the slice exactly
    EXPECT_EQ(moved.slab(), slab);
    EXPECT_EQ(items(moved), (std::vector<int>{8, 4, 5}));
}

}  // namespace TAVRINEL_FILE_LOCAL

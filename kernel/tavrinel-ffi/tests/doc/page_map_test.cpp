#include "tavrinel-ffi/doc/page_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_ffi::doc::FirstPages;
using tavrinel_ffi::doc::Taken;

// Each page holds the keys of its lines; a settle reads the pages not read
// since the last update and no others, however often it is called.
TEST(FirstPages, SettleReadsOnlyThePagesNotReadYet) {
    struct Step {
        const char* what;
        std::vector<std::vector<std::uintptr_t>> pages;
        Taken taken;
        std::vector<std::size_t> fresh;
        std::vector<std::size_t> read;  // the pages the first settle reads
        std::vector<std::uintptr_t> order;
    };
    const Step steps[] = {
        {"a first layout", {{1, 2}, {2, 3}, {4}}, {}, {0, 1, 2}, {0, 1, 2}, {1, 2, 3, 4}},
        {"page 1 laid out anew", {{1, 2}, {2, 5}, {4}}, {{0, 0}, {2, 2}}, {1}, {1}, {1, 2, 5, 4}},
        {"a page put in before the last",
         {{1, 2}, {2, 5}, {6}, {4}},
         {{0, 0}, {1, 1}, {3, 2}},
         {2},
         {2},
         {1, 2, 5, 6, 4}},
        {"nothing changed", {{1, 2}, {2, 5}, {6}, {4}}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {}, {}, {1, 2, 5, 6, 4}},
    };
    FirstPages map;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        map.update(step.pages.size(), step.taken, step.fresh);
        std::vector<std::size_t> read;
        const auto keys = [&](std::size_t page, const auto& add) {
            read.push_back(page);
            for (const std::uintptr_t key : step.pages[page]) add(key);
        };
        map.settle(keys);
        EXPECT_EQ(read, step.read);
        read.clear();
        map.settle(keys);
        EXPECT_TRUE(read.empty());
        for (std::uint32_t n = 0; n < step.order.size(); ++n) EXPECT_EQ(map.number(step.order[n]), n);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

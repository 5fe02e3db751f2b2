/*
 * Charges a sheet layout's heap use to a counter and compares the total with a sum worked out from
 * entry counts, sizes and capacities. The table test fills one fresh layout per case through its
 * setter, then asks the case for the expected figure of that same layout. The other two tests keep
 * a counter across calls, to show what it remembers about shared drawings and how it behaves at
 * the top of its range.
 */
#include <gtest/gtest.h>

#include <limits>

#include "tavrinel-calc-xlsx/sheet/memory.h"

namespace sl = tavrinel_calc_xlsx::sheet_layout;
namespace memory = tavrinel_calc_xlsx::memory;

namespace TAVRINEL_FILE_LOCAL {

// Starts from a new counter on each call, so nothing charged for one layout affects the next.
std::uint64_t weigh(const sl::SheetLayout& s) {
    memory::Counter c;
    memory::heap(s, c);
    return c.total;
}

// One map or set entry as the implementation stores it.
template <class Container>
constexpr std::uint64_t entry_weight() {
    return sizeof(typename Container::value_type) + memory::ENTRY_OVERHEAD;
}

TEST(Footprint, Table) {
    // Forty characters exceed the inline buffer of the common std::string implementations, so the
    // text needs a heap block.
    const std::string long_text(40, 'x');
    struct Case {
        const char* what;
        std::function<void(sl::SheetLayout&)> set;
        // Receives the filled layout because the library picks the capacities, which can exceed
        // what was asked for.
        std::function<std::uint64_t(const sl::SheetLayout&)> expected;
    } cases[] = {
        {"empty", [](sl::SheetLayout&) {}, [](const sl::SheetLayout&) { return 0; }},
        {"three column widths",
         [](sl::SheetLayout& s) {
             // The expected sum multiplies by a constant 3 and by the 3 entries; the hidden rows
             // case below has 3 * 2 and 3 * 1.
             s.col_widths = {{1, 2.0}, {2, 3.0}, {3, 4.0}};
         },
         [](const sl::SheetLayout&) { return 3 * 3 * entry_weight<std::map<std::uint32_t, double>>() + 16; }},
        {"merges: capacity, not length",
         [](sl::SheetLayout& s) {
             s.merges.reserve(4);
             s.merges.push_back({0, 0, 1, 1});
         },
         [](const sl::SheetLayout& s) { return s.merges.capacity() * sizeof(sl::Merge) + 16; }},
        {"long header text", [&](sl::SheetLayout& s) { s.page_setup.header_footer.odd_header = long_text; },
         [](const sl::SheetLayout& s) { return s.page_setup.header_footer.odd_header.capacity() + 16; }},
        {"short header text lives in its handle",
         [](sl::SheetLayout& s) { s.page_setup.header_footer.odd_header = "&CPage"; },
         [](const sl::SheetLayout&) { return 0; }},
        {"hidden rows and levels",
         [](sl::SheetLayout& s) {
             s.hidden_rows = {1, 2};
             s.row_levels = {{4, 1}};
         },
         [](const sl::SheetLayout&) {
             return 3 * 2 * entry_weight<std::set<std::uint32_t>>() + 16 +
                    3 * 1 * entry_weight<std::map<std::uint32_t, std::uint8_t>>() + 16;
         }},
        {"a comment with long texts",
         [&](sl::SheetLayout& s) {
             s.comments[{1, 1}] = {long_text, long_text};
         },
         [](const sl::SheetLayout& s) {
             const auto& c = s.comments.begin()->second;
             return 3 * entry_weight<decltype(s.comments)>() + 16 + c.author.capacity() + 16 + c.text.capacity() + 16;
         }},
    };
    for (const auto& c : cases) {
        sl::SheetLayout s;
        c.set(s);
        EXPECT_EQ(weigh(s), c.expected(s)) << c.what;
    }
}

TEST(Footprint, SharedDrawingCountsOncePerAccumulator) {
    auto d = std::make_shared<const tavrinel_calc_xlsx::drawing::Drawing>(
        tavrinel_calc_xlsx::drawing::Drawing{std::string(30, 'n'), {}});
    sl::SheetLayout a, b;
    a.drawing = d;
    b.drawing = d;
    memory::Counter one;
    memory::heap(a, one);
    memory::heap(b, one);
    // The name has a block of its own, so its capacity comes on top of sizeof(Drawing); the empty
    // second member adds nothing.
    std::uint64_t drawing = 2 * 8 + sizeof(tavrinel_calc_xlsx::drawing::Drawing) + 16 + d->name.capacity() + 16;
    EXPECT_EQ(one.total, drawing);
    EXPECT_EQ(weigh(a) + weigh(b), 2 * drawing);
}

TEST(Footprint, Saturates) {
    memory::Counter c;
    c.add(std::numeric_limits<std::uint64_t>::max() - 10);
    sl::SheetLayout s;
    // Room for eight merges weighs more than the 10 left, so plain unsigned addition would wrap to
    // a small total.
    s.merges.reserve(8);
    memory::heap(s, c);
    EXPECT_EQ(c.total, std::numeric_limits<std::uint64_t>::max());
    memory::heap(s, c);
    EXPECT_EQ(c.total, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace TAVRINEL_FILE_LOCAL

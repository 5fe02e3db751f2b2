// The print setup's readings of a kernel setup and the page-break preview's
// rectangles outside a print area.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tavrinel-vizaza/model/print_setup.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza::print;

// Codes 9, 1 and 8 give the indices 0, 1 and 2. Any other code listed here, including 0 and the
// largest 32-bit value, falls back to index 0 rather than being refused.
TEST(PrintPaper, CodesReadAsTheThreeSizes) {
    struct Case {
        std::uint32_t code;
        std::uint64_t paper;
    };
    for (const Case c : {Case{9, 0}, Case{1, 1}, Case{8, 2}, Case{5, 0}, Case{0, 0}, Case{0xFFFFFFFFu, 0}})
        EXPECT_EQ(paper_from_code(c.code), c.paper) << c.code;
}

// The way back is no exact inverse: an unknown code reads as index 0, but an index past the end
// takes the last entry, so 3 and the largest 64-bit value both give code 8.
TEST(PrintPaper, AnIndexPastTheTableCountsAsA3) {
    struct Case {
        std::uint64_t paper;
        std::uint32_t code;
    };
    for (const Case c : {Case{0, 9}, Case{1, 1}, Case{2, 8}, Case{3, 8}, Case{~0ull, 8}}) {
        EXPECT_EQ(paper_code(c.paper), c.code) << c.paper;
    }
    EXPECT_EQ(paper_info(7).label, "A3");
}

TEST(PrintScale, ZeroIsUnsetAndTheRestIsClamped) {
    struct Case {
        std::uint32_t kernel;
        std::uint16_t scale;
    };
    // 0 gives 100, not the lower bound of 10 that a plain clamp would give; 5 is raised to 10 and
    // 1000 cut to 400.
    for (const Case c : {Case{0, 100}, Case{5, 10}, Case{10, 10}, Case{75, 75}, Case{400, 400}, Case{1000, 400},
                         Case{0xFFFFFFFFu, 400}})
        EXPECT_EQ(scale_from_kernel(c.kernel), c.scale) << c.kernel;
}

TEST(PrintFit, PagesAreCappedAtTwoDigits) {
    struct Case {
        std::uint32_t kernel;
        std::uint16_t pages;
    };
    // Here 0 is kept as it is, unlike in the scale, and 150 is cut to 99.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{99, 99}, Case{150, 99}, Case{0xFFFFFFFFu, 99}})
        EXPECT_EQ(fit_from_kernel(c.kernel), c.pages) << c.kernel;
}

// A zero is kept as long as some margin is positive and usable; with none, all four defaults are
// taken together. A negative, non-finite or too large value is replaced by the default of its own
// side, so {nan, -3, inf, 7} keeps the 7. The bound of 500 is itself accepted.
TEST(PrintMargins, NoPositiveMarginReadsAsTheDefaults) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::array<double, 4> read;  // top, bottom, left, right
        std::array<float, 4> margins;
    };
    const Case cases[] = {
        {"all zero", {0, 0, 0, 0}, DEFAULT_MARGINS},
        {"one positive keeps the zeros", {0, 0, 5, 0}, {0, 0, 5, 0}},
        {"as read", {25.4, 20, 10, 12.5}, {25.4f, 20, 10, 12.5f}},
        {"all past the kernel's bound", {1e308, 1e308, 1e308, 1e308}, DEFAULT_MARGINS},
        {"not a number", {nan, 0, 0, 0}, DEFAULT_MARGINS},
        {"a bad one beside a good one", {nan, -3, inf, 7}, {19.1f, 19.1f, 17.8f, 7}},
        {"the bound itself", {500, 0, 0, 0}, {500, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(margins_from_kernel(c.read[0], c.read[1], c.read[2], c.read[3]), c.margins) << c.name;
}

TEST(PrintSetup, TheDefaultRecord) {
    const SheetSetup s;
    EXPECT_EQ(s.paper, PAPER_A4);
    EXPECT_EQ(s.margins, DEFAULT_MARGINS);
    EXPECT_FALSE(s.print_area);
    EXPECT_FALSE(s.fit);
    EXPECT_EQ(s.fit_width, 0);
    EXPECT_EQ(s.fit_height, 0);
    EXPECT_EQ(s.scale, 100);
    EXPECT_FALSE(s.landscape || s.gridlines || s.headings || s.center_horizontally || s.center_vertically);
}

// The pieces come in the order above, below, left, right. The first two take the full width and
// the side ones only the height of the cut, so none overlap. With r over x 10..110 and y 20..70, a
// cut over x 30..50 and y 30..40 leaves heights 10 and 30, then widths 20 and 60.
TEST(BreakPreview, PartsOutsideAnArea) {
    const Rect r{10, 20, 100, 50};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Rect cut;
        std::vector<Rect> out;
    };
    const Case cases[] = {
        {"covering it all", {0, 0, 500, 500}, {}},
        {"the same rectangle", r, {}},
        {"touching the right edge", {110, 20, 30, 50}, {r}},
        {"touching the top edge", {10, 0, 100, 20}, {r}},
        {"far away", {300, 300, 5, 5}, {r}},
        {"in the middle: above, below, left, right",
         {30, 30, 20, 10},
         {{10, 20, 100, 10}, {10, 40, 100, 30}, {10, 30, 20, 10}, {50, 30, 60, 10}}},
        {"over the left half", {0, 0, 60, 500}, {{60, 20, 50, 50}}},
        {"a band across", {0, 30, 500, 10}, {{10, 20, 100, 10}, {10, 40, 100, 30}}},
        {"an empty area", {30, 30, 0, 0}, {r}},
        {"a NaN corner falls back to the rectangle's", {nan, nan, 500, 500}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(outside(r, c.cut), c.out) << c.name;
}

// The first rectangle ends at x 10, before the cut starts at 15, and stays whole; the second spans
// 20..30 and loses the part up to 25.
TEST(BreakPreview, AListIsFlattenedInOrder) {
    const std::vector<Rect> rects = {{0, 0, 10, 10}, {20, 0, 10, 10}};
    const std::vector<Rect> out = {{0, 0, 10, 10}, {25, 0, 5, 10}};
    EXPECT_EQ(outside(rects, Rect{15, 0, 10, 10}), out);
    EXPECT_TRUE(outside(std::vector<Rect>{}, Rect{0, 0, 1, 1}).empty());
}

}  // namespace TAVRINEL_FILE_LOCAL

// Arrow-key focus movement on random grids of 5 × 5 buttons of random sizes,
// against an independent transcription in python (32-bit floats).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "harness.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;
using tavrinel_platform::Cursor;

// Hexadecimal notation writes the binary value exactly, and widening a float to double loses
// nothing, so the script receives the very same coordinates.
std::string hex(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", static_cast<double>(v));
    return buf;
}

// Each grid tries 25 starting cells in 4 directions, so 60 grids give 6000 moves. Every move adds
// one entry to got and one "move" line to the input, and the two are matched by position alone.
TEST(ArrowMovement, MatchesTheTranscriptionOnRandomGrids) {
    TAVRINEL_REQUIRE_REFERENCE(::access("/usr/bin/python3", X_OK) == 0, "python3");
    std::mt19937 rng(73);
    const char dirs[] = {'U', 'D', 'L', 'R'};
    // Parallel to dirs: the same index picks the letter for the script and the key for the
    // harness.
    const std::uint32_t codes[] = {key::Up, key::Down, key::Left, key::Right};
    std::ostringstream input;
    std::vector<int> got;
    for (int g = 0; g < 60; ++g) {
        // Half the grids on whole pixels, where equal scores and exact
        // 1-pixel distances happen; half on arbitrary fractions.
        const bool whole = g % 2 == 0;
        // Both kinds of grid draw from the generator in the same way; only the rounding differs.
        const auto pick = [&](float lo, float hi) {
            const float v = std::uniform_real_distribution<float>(lo, hi)(rng);
            return whole ? std::round(v) : v;
        };
        std::vector<Rect> rects;
        // Cells sit 60 by 44 apart but may be up to 70 wide and are shifted by up to 12 and 10, so
        // neighbours can overlap, touch or leave gaps. Row by row, the cell at row r and column c
        // gets index r * 5 + c.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                rects.push_back({c * 60 + pick(-12, 12), r * 44 + pick(-10, 10), pick(1, 70), pick(1, 44)});
        input << "grid";
        for (const Rect& r : rects) input << ' ' << hex(r.x) << ' ' << hex(r.y) << ' ' << hex(r.w) << ' ' << hex(r.h);
        input << '\n';
        const auto draw = [&](Ui& ui) {
            for (std::size_t i = 0; i < rects.size(); ++i)
                ui.interaction.hit_focusable(Id::of("cell").with(i), rects[i], Cursor::Hand);
        };
        Harness h(400, 300);
        // Registers the buttons once, before the first key press needs them.
        h.frame(draw);
        for (std::size_t start = 0; start < rects.size(); ++start)
            for (int d = 0; d < 4; ++d) {
                // Focus is put back by hand, so a move does not depend on where the previous one
                // ended.
                h.ia.focus = Id::of("cell").with(start);
                h.ia.focus_visible = true;
                h.key(codes[d]);
                h.frame(draw);
                // Stays -1 when the focus did not move to another cell.
                int index = -1;
                for (std::size_t i = 0; i < rects.size(); ++i)
                    if (h.ia.focus == Id::of("cell").with(i) && i != start) index = static_cast<int>(i);
                got.push_back(index);
                input << "move " << start << ' ' << dirs[d] << '\n';
            }
    }
    const std::string stem = testing::TempDir() + "arrows-" + std::to_string(::getpid());
    std::ofstream(stem + ".in") << input.str();
    const std::string cmd = std::string("/usr/bin/python3 ") + TAVRINEL_SOURCE_DIR +
                            "/ui/tavrinel-ui/tests/arrow_reference.py < " + stem + ".in > " + stem + ".out";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream want(stem + ".out");
    int mismatches = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        int w = 0;
        ASSERT_TRUE(want >> w);
        // The count goes on past ten, but just the first ten are described, which keeps a broad
        // failure readable.
        if (w != got[i] && ++mismatches <= 10) ADD_FAILURE() << "move " << i << ": got " << got[i] << ", want " << w;
    }
    EXPECT_EQ(mismatches, 0);
    std::remove((stem + ".in").c_str());
    std::remove((stem + ".out").c_str());
}

}  // namespace TAVRINEL_FILE_LOCAL

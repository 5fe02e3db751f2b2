/*
 * Checks colour parsing, compositing, alpha scaling and darkening in two ways. Small tables pin
 * down the edge cases by hand: malformed text, rounding of halves, clamping, NaN and infinities.
 * After them a random run writes 100000 operations to a text file, has a python script compute the
 * same results, and compares the two channel by channel. Input lines, stored operations and output
 * lines are matched purely by order, so the three have to stay in step.
 */
#include "tavrinel-ui/color.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_ui::color::Color;

// Six digits give an opaque colour, and two more set the alpha: "29" is 2 * 16 + 9 = 41. The
// leading # is required and the digits may be of either case. "#+1cccc" has the right length, but
// its sign is one that common number parsers would accept, so every character has to be checked as
// a digit.
TEST(ColorHex, ParsesSixAndEightDigits) {
    struct Case {
        const char* text;
        std::optional<Color> want;
    } cases[] = {
        {"#C42B1C", Color{196, 43, 28, 255}},
        {"#cccccc", Color{204, 204, 204, 255}},
        {"#cccccc29", Color{204, 204, 204, 41}},
        {"#00000000", Color{0, 0, 0, 0}},
        {"cccccc", std::nullopt},
        {"#ccccc", std::nullopt},
        {"#cccccczz", std::nullopt},
        {"#cccccc2", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"#+1cccc", std::nullopt},
        {"#\xC3\xA9\xC3\xA9\xC3\xA9", std::nullopt},  // six bytes, not six digits
    };
    for (const auto& c : cases) EXPECT_EQ(Color::hex(c.text), c.want) << c.text;
}

// The receiver is the lower layer and the argument is painted on top. Half white over black gives
// 255 * 128 / 255 = 128 in each channel. Where both layers are fully transparent the resulting
// alpha is 0, and the expected colour is all zeros rather than a division by that alpha.
TEST(ColorOver, Compositing) {
    struct Case {
        Color below, above, want;
    } cases[] = {
        {{10, 20, 30, 77}, {1, 2, 3, 255}, {1, 2, 3, 255}},            // opaque over anything
        {{0, 0, 0, 255}, {255, 255, 255, 128}, {128, 128, 128, 255}},  // half white over black
        {{0, 0, 0, 0}, {9, 9, 9, 0}, {0, 0, 0, 0}},                    // transparent over transparent
        {{200, 100, 50, 255}, {0, 0, 0, 0}, {200, 100, 50, 255}},
        {{200, 100, 50, 0}, {10, 20, 30, 100}, {10, 20, 30, 100}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.below.over(c.above), c.want);
    // Anything over an opaque colour stays opaque.
    for (int a = 0; a < 256; ++a) EXPECT_EQ(Color(5, 6, 7, 255).over(Color(1, 2, 3, a)).a, 255);
}

TEST(ColorAlpha, ScalesAndLimits) {
    const Color opaque{1, 2, 3, 255};
    // The factor multiplies the alpha, and the result is rounded and held within 0 to 255: 255 *
    // 0.5 = 127.5 becomes 128, and a factor of 2 stops at 255. NaN has to be caught explicitly,
    // because converting it to an integer is undefined in C++.
    struct Case {
        float factor;
        std::uint8_t want;
    } cases[] = {
        {0.5f, 128},
        {2.0f, 255},
        {-1.0f, 0},
        {0.0f, 0},
        {1.0f, 255},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 255},
        {-std::numeric_limits<float>::infinity(), 0},
    };
    for (const auto& c : cases) {
        const Color got = opaque.alpha(c.factor);
        // Compares the whole colour, so a factor that leaked into red, green or blue would show.
        EXPECT_EQ(got, (Color{1, 2, 3, c.want})) << c.factor;
    }
}

TEST(ColorDarker, DividesChannels) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Color in;
        float divisor;
        Color want;
    } cases[] = {
        {{200, 100, 0, 255}, 1.25f, {160, 80, 0, 255}},
        {{200, 100, 0, 255}, 0.5f, {255, 200, 0, 255}},
        {{200, 100, 0, 17}, 0.0f, {255, 255, 0, 17}},  // 0 / 0 is NaN, counted as 0
        {{200, 100, 0, 255}, -1.0f, {0, 0, 0, 255}},
        {{200, 100, 0, 255}, inf, {0, 0, 0, 255}},
        {{200, 100, 0, 255}, nan, {0, 0, 0, 255}},
        {{3, 5, 7, 255}, 2.0f, {2, 3, 4, 255}},  // halves away from zero
    };
    for (const auto& c : cases) EXPECT_EQ(c.in.darker(c.divisor), c.want) << c.divisor;
}

// The whole range of inputs against the definition written out in python.
TEST(ColorReference, MatchesFloat32Transcription) {
    // Imports the module instead of looking for the interpreter, since python can be installed
    // without numpy.
    TAVRINEL_REQUIRE_REFERENCE(std::system("/usr/bin/python3 -c 'import numpy' 2>/dev/null") == 0,
                               "numpy (python3-numpy)");
    std::mt19937 rng(20261219);
    auto byte = [&] { return static_cast<int>(rng() % 256); };
    const float specials[] = {0.0f,
                              -0.0f,
                              1.0f,
                              0.5f,
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::max()};
    // A quarter of the factors are special values, a quarter are arbitrary bit patterns, which
    // reach NaNs, infinities and extreme magnitudes, and the remaining half lie between -0.5 and
    // 3, where results are not mostly clamped.
    auto factor = [&]() -> float {
        switch (rng() % 4) {
            case 0:
                return specials[rng() % std::size(specials)];
            case 1:
                return std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
            default:
                return std::uniform_real_distribution<float>(-0.5f, 3.0f)(rng);
        }
    };
    struct Op {
        int kind;
        Color c, other;
        float f;
    };
    std::vector<Op> ops;
    std::ostringstream input;
    for (int i = 0; i < 100000; ++i) {
        Op op{static_cast<int>(rng() % 3), Color(byte(), byte(), byte(), byte()), Color(byte(), byte(), byte(), byte()),
              factor()};
        // Indexed by kind, and the order must agree with the choice of method in the comparison
        // loop: 0 over, 1 alpha, 2 darker.
        const char* names[] = {"over", "alpha", "darker"};
        // The unary plus promotes a channel to int; an eight-bit one would otherwise be written as
        // a character.
        input << names[op.kind] << ' ' << +op.c.r << ' ' << +op.c.g << ' ' << +op.c.b << ' ' << +op.c.a;
        if (op.kind == 0) {
            input << ' ' << +op.other.r << ' ' << +op.other.g << ' ' << +op.other.b << ' ' << +op.other.a << '\n';
        } else {
            char hex[9];
            // Sends the bits of the float, so NaN, infinities and negative zero arrive unchanged.
            // 1.0 is written as 3f800000, and the buffer holds these eight digits and the
            // terminator.
            std::snprintf(hex, sizeof hex, "%08x", std::bit_cast<std::uint32_t>(op.f));
            input << ' ' << hex << '\n';
        }
        ops.push_back(op);
    }
    // The process id keeps test processes that run side by side from sharing files.
    const std::string in_path = testing::TempDir() + "colour-ops-" + std::to_string(::getpid()) + ".txt";
    const std::string out_path = testing::TempDir() + "colour-want-" + std::to_string(::getpid()) + ".txt";
    std::ofstream(in_path) << input.str();
    const std::string cmd = std::string("/usr/bin/python3 ") + TAVRINEL_SOURCE_DIR +
                            "/ui/tavrinel-ui/tests/color_reference.py < " + in_path + " > " + out_path;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream want(out_path);
    int mismatches = 0;
    for (const Op& op : ops) {
        int r, g, b, a;
        // Stops at the first missing result, because a skipped line would pair all later
        // operations with the wrong answers.
        ASSERT_TRUE(want >> r >> g >> b >> a);
        const Color got = op.kind == 0 ? op.c.over(op.other) : op.kind == 1 ? op.c.alpha(op.f) : op.c.darker(op.f);
        if (got != Color(r, g, b, a) && ++mismatches <= 10)
            ADD_FAILURE() << "op " << op.kind << " factor " << op.f << ": got " << +got.r << ' ' << +got.g << ' '
                          << +got.b << ' ' << +got.a << ", want " << r << ' ' << g << ' ' << b << ' ' << a;
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace TAVRINEL_FILE_LOCAL

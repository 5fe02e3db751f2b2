// The icon sets drawn into a canvas: the colours by index at the icon's
// centre, and every icon of every set against one committed picture.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string_view>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/cond/icons.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace cond = tavrinel_vizaza::cond;

// The order here fixes the rows of the reference picture: the set at position s is drawn at y = 2
// + 20 * s. Adding, removing or moving a name changes the picture, so the committed file has to be
// remade with it.
constexpr std::array<std::string_view, 17> SETS{
    "3Arrows",        "3ArrowsGray", "3Flags",      "3TrafficLights1", "3TrafficLights2", "3Signs",
    "3Symbols",       "3Symbols2",   "4Arrows",     "4ArrowsGray",     "4RedToBlack",     "4Rating",
    "4TrafficLights", "5Arrows",     "5ArrowsGray", "5Rating",         "5Quarters"};

// Members are initialised in declaration order, and the painter is built from the canvas, icons
// and masks, so it has to stay last.
struct Canvas {
    Pixmap canvas;
    tavrinel_ui::paint::Icons icons;
    tavrinel_ui::paint::MaskCache masks;
    tavrinel_ui::paint::Painter painter;

    Canvas(int w, int h) : canvas(*Pixmap::create(w, h)), painter{{}, canvas, fonts(), icons, masks, 1} {
        // Opaque white, so a pixel no icon touches reads back as 0xFFFFFF.
        painter.clear({255, 255, 255, 255});
    }
    // Packs a pixel as 0xRRGGBB and drops the alpha. Rows lie one after another at four bytes a
    // pixel: (16, 6) on a canvas 32 wide starts at byte (6 * 32 + 16) * 4 = 832. The point must
    // lie inside the canvas.
    std::uint32_t rgb(int x, int y) const {
        const auto* p = canvas.data().data() + (static_cast<std::size_t>(y) * canvas.width() + x) * 4;
        return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
};

TEST(CondIcons, CircleColoursByIndex) {
    // The 0x90 expected below is 144, so the fraction of 144.67 is dropped, not rounded up. A set
    // name that doesn't exist still draws: "9Bogus" expects the same red as the first traffic
    // light.
    const struct {
        std::string_view set;
        std::uint8_t index;
        std::uint32_t centre;
    } cases[] = {
        {"3TrafficLights1", 0, 0xD93B3B}, {"3TrafficLights1", 1, 0xF2B22E},
        {"3TrafficLights1", 2, 0x2E9E4F}, {"3TrafficLights1", 9, 0x2E9E4F},  // past the last icon: the last
        {"4TrafficLights", 1, 0x404040},  {"4TrafficLights", 2, 0xF2B22E},
        {"4RedToBlack", 0, 0xD93030},     {"4RedToBlack", 3, 0x303030},  // 0 raised to 48
        {"4RedToBlack", 1, 0x903030},                                    // 217 * 2/3 = 144.67
        {"3Signs", 1, 0xF2B22E},          {"9Bogus", 0, 0xD93B3B},
    };
    for (const auto& c : cases) {
        Canvas k(32, 32);
        cond::draw_icon(k.painter, {0, 0, 32, 32}, c.set, c.index);
        // Off the symbols' marks, inside the circle.
        EXPECT_EQ(k.rgb(16, 6), c.centre) << c.set << " " << int(c.index);
    }
}

TEST(CondIcons, RatingBarsFillBelowTheIndex) {
    Canvas k(32, 32);
    cond::draw_icon(k.painter, {0, 0, 32, 32}, "5Rating", 2);
    // Four bars 8 px apart: the first two filled, the last two pale.
    EXPECT_EQ(k.rgb(3, 30), 0x2F6FC6u);
    EXPECT_EQ(k.rgb(11, 30), 0x2F6FC6u);
    EXPECT_EQ(k.rgb(19, 30), 0xCFD8E6u);
    EXPECT_EQ(k.rgb(27, 30), 0xCFD8E6u);
    EXPECT_EQ(k.rgb(3, 2), 0xFFFFFFu);  // the first bar is a quarter high
}

TEST(CondIcons, ReferencePicture) {
    // Remake with TAVRINEL_WRITE_REFERENCES=1 and look at the file.
    constexpr int SIDE = 16, STEP = 20;
    // Room for five icons across: 5 * 20 + 4 = 104 px wide, and 17 sets make it 344 high.
    Canvas k(STEP * 5 + 4, STEP * static_cast<int>(SETS.size()) + 4);
    for (std::size_t s = 0; s < SETS.size(); ++s)
        for (std::uint8_t i = 0; i < cond::icon_count(SETS[s]); ++i)
            cond::draw_icon(k.painter, {static_cast<float>(2 + STEP * i), static_cast<float>(2 + STEP * s), SIDE, SIDE},
                            SETS[s], i);
    // The encoded bytes are compared, not the pixels, so a change in the PNG encoding fails too.
    const auto bytes = k.canvas.encode_png();
    const fs::path file = fs::path(TAVRINEL_TEST_DATA) / "frame" / "cond-icons.png";
    if (const char* write = std::getenv("TAVRINEL_WRITE_REFERENCES"); write && std::string(write) == "1") {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A remake compares nothing.
        return;
    }
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<std::uint8_t> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (want != bytes) {
        // Goes to the working directory, leaving the reference untouched.
        const fs::path actual = fs::current_path() / "cond-icons.actual.png";
        std::ofstream(actual, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ADD_FAILURE() << "the icons differ from their reference; drawn: " << actual;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

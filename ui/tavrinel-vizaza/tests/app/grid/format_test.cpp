// Border lines, text ink and monospaced names, drawn into a small canvas and
// read back pixel by pixel.
#include <gtest/gtest.h>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/grid/format.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace fmt = tavrinel_vizaza::app::format;
using tavrinel_vizaza::book::CellStyle;

// Pixels are compared as RGBA with red in the top byte and alpha in the lowest.
constexpr std::uint32_t WHITE = 0xFFFFFFFF;

// A 200 x 200 canvas, white, at scale 1, with one call of `draw_borders`.
struct Sheet {
    Pixmap canvas = *Pixmap::create(200, 200);
    tavrinel_ui::paint::Icons icons;
    tavrinel_ui::paint::MaskCache masks;
    // Built from the canvas, icons and masks above, so it must stay declared after them: members
    // are initialised in the order of declaration.
    tavrinel_ui::paint::Painter painter{{}, canvas, fonts(), icons, masks, 1};

    Sheet() { painter.clear({255, 255, 255, 255}); }
    std::uint32_t at(int x, int y) const {
        // Rows follow each other at four bytes a pixel: (49, 110) on this canvas starts at byte
        // (110 * 200 + 49) * 4 = 88196.
        const auto* p = canvas.data().data() + (static_cast<std::size_t>(y) * canvas.width() + x) * 4;
        return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
    }
};

// Sides are indexed 0 left, 1 right, 2 top, 3 bottom. The colour is RGB without alpha, so the
// default red reads back from the canvas as 0xFF0000FF.
CellStyle with_border(std::size_t side, std::uint8_t style, std::uint32_t colour = 0xFF0000) {
    CellStyle s;
    s.borders[side] = {colour, style};
    return s;
}

const auto& light() {
    return tavrinel_vizaza::app::palette(Look::Light);
}

TEST(Borders, LinesSitAcrossTheEdgeByTheirWidth) {
    // Left edge at x = 50 of a cell 50..110 x 100..120; the rows name which
    // columns the line covers at y = 110.
    struct Case {
        std::uint8_t style;
        std::vector<int> on;
        std::vector<int> off;
    } cases[] = {
        {1, {49}, {48, 50}},          // thin
        {2, {49, 50}, {48, 51}},      // medium: 49 to 50
        {3, {48, 49, 50}, {47, 51}},  // thick: 3 px from 48
        {6, {48, 50}, {47, 49, 51}},  // double: e - 2 and e
        {14, {49}, {48, 50}},         // unknown: 1 px solid
    };
    // A new sheet for each style, so that a line left by the previous one can't satisfy or spoil
    // the check.
    for (const auto& c : cases) {
        Sheet s;
        fmt::draw_borders(s.painter, 50, 100, 60, 20, with_border(0, c.style), light());
        for (int x : c.on) EXPECT_EQ(s.at(x, 110), 0xFF0000FF) << "style " << int(c.style) << " x " << x;
        for (int x : c.off) EXPECT_EQ(s.at(x, 110), WHITE) << "style " << int(c.style) << " x " << x;
    }
}

TEST(Borders, DoubleBottomOfA20PxCellAt100IsTwoLinesAt118And120) {
    Sheet s;
    // The bottom edge is e = 100 + 20 = 120, and the two lines fall on e - 2 and e, leaving row
    // 119 blank between them.
    fmt::draw_borders(s.painter, 50, 100, 60, 20, with_border(3, 6), light());
    for (int y : {118, 120}) {
        // From one pixel before the cell to the pixel under its right line.
        EXPECT_EQ(s.at(49, y), 0xFF0000FF) << y;
        EXPECT_EQ(s.at(109, y), 0xFF0000FF) << y;
        EXPECT_EQ(s.at(110, y), WHITE) << y;
        EXPECT_EQ(s.at(48, y), WHITE) << y;
    }
    EXPECT_EQ(s.at(80, 119), WHITE);
    EXPECT_EQ(s.at(80, 117), WHITE);
}

TEST(Borders, DashesAndDotsRepeatFromTheStartOfTheLength) {
    // Top border of a cell at x = 10, 30 wide: the length runs 9 .. 39.
    struct Case {
        std::uint8_t style;
        int period, on;
    } cases[] = {{4, 6, 4}, {8, 6, 4}, {9, 6, 4}, {13, 6, 4}, {5, 2, 1}};
    for (const auto& c : cases) {
        Sheet s;
        fmt::draw_borders(s.painter, 10, 50, 30, 20, with_border(2, c.style), light());
        for (int x = 9; x <= 39; ++x) {
            // Style 4 paints x = 9 to 12, skips 13 and 14 and starts again at 15; style 5 paints
            // every other pixel from 9.
            const bool on = (x - 9) % c.period < c.on;
            EXPECT_EQ(s.at(x, 49) == 0xFF0000FF, on) << "style " << int(c.style) << " x " << x;
        }
        // For the dashed styles the pattern alone would paint x = 40, since 31 % 6 = 1 is below 4,
        // so white here shows that the line ends with its length.
        EXPECT_EQ(s.at(40, 49), WHITE);
    }
}

TEST(Borders, HairIsSixTenthsOfTheColoursAlpha) {
    Sheet s;
    fmt::draw_borders(s.painter, 50, 50, 40, 20, with_border(1, 7, 0x000000), light());
    // Automatic colour: the theme's text colour at 0.6 alpha over white.
    const auto text = light()[tavrinel_vizaza::app::colour::text];
    // The right edge is at 50 + 40 = 90, and a line one pixel wide sits just before it, at 89.
    const std::uint32_t got = s.at(89, 60);
    const auto channel = [](std::uint32_t v, int shift) { return int(v >> shift & 0xFF); };
    // The alpha is rounded to a whole byte before blending: 255 would become 153. The tolerance of
    // 1.5 below leaves room for rounding in the blend itself.
    const float a = std::round(text.a * 0.6f) / 255.f;
    EXPECT_NEAR(channel(got, 24), text.r * a + 255 * (1 - a), 1.5);
    EXPECT_NEAR(channel(got, 8), text.b * a + 255 * (1 - a), 1.5);
}

TEST(Borders, AutomaticColourIsTheThemesText) {
    for (Look look : {Look::Light, Look::Dark}) {
        Sheet s;
        const auto& theme = tavrinel_vizaza::app::palette(look);
        // Colour 0 stands for automatic, not for black, so the line must follow the theme that is
        // passed in.
        fmt::draw_borders(s.painter, 50, 50, 40, 20, with_border(0, 1, 0), theme);
        const auto text = theme[tavrinel_vizaza::app::colour::text];
        // The canvas is white under either theme, so the expected pixel is the theme's text colour
        // laid over white.
        EXPECT_EQ(s.at(49, 60), packed(tavrinel_ui::color::Color{255, 255, 255, 255}.over(text)));
    }
}

TEST(Borders, NoneDrawsNothingAndEveryStyleStaysInItsBand) {
    // Style 0 is no border and must leave the whole canvas white; the others may paint only near
    // the edges.
    for (std::uint8_t style = 0; style <= 13; ++style) {
        Sheet s;
        CellStyle all;
        for (auto& b : all.borders) b = {0x00FF00, style};
        fmt::draw_borders(s.painter, 60, 60, 40, 40, all, light());
        for (int y = 0; y < 200; y += 3)
            for (int x = 0; x < 200; x += 3) {
                // For a cell at 60 to 100, the lines may reach three pixels out before the left
                // and top edges and to pixel 101 past the right and bottom ones. The inner square
                // 62 to 97 must stay white.
                const bool band =
                    x >= 57 && x <= 101 && y >= 57 && y <= 101 && !(x >= 62 && x <= 97 && y >= 62 && y <= 97);
                if (!band || style == 0) ASSERT_EQ(s.at(x, y), WHITE) << int(style) << " at " << x << "," << y;
            }
        EXPECT_EQ(fmt::line_style_name(style).empty(), false);
    }
    EXPECT_EQ(fmt::line_style_name(6), "double");
    EXPECT_EQ(fmt::line_style_name(12), "mediumDashDotDot");
    // An unknown style still draws as a thin line, as the first border test shows, but has no
    // name.
    EXPECT_EQ(fmt::line_style_name(14), "");
}

TEST(CellInk, FirstRuleThatApplies) {
    const auto& theme = light();
    const auto& dark = tavrinel_vizaza::app::palette(Look::Dark);
    using tavrinel_vizaza::app::colour::danger;
    using tavrinel_vizaza::app::colour::text;
    // Optionals keep black, which is 0, apart from no colour at all; the rules treat the two
    // differently.
    const auto style = [](std::optional<std::uint32_t> color, std::optional<std::uint32_t> fill) {
        CellStyle s;
        s.color = color;
        s.fill = fill;
        return s;
    };
    // The rows fix the order of the rules. A colour set on the cell wins over the error colour,
    // and the error colour wins over the contrast with a fill. Without either, a fill picks dark
    // or white ink. Black turns into the theme's text colour only on the dark theme and only
    // without a fill.
    struct Case {
        const char* what;
        CellStyle style;
        bool error;
        bool dark;
        tavrinel_ui::color::Color want;
    } cases[] = {
        {"yellow fill", style({}, 0xFFFF00), false, false, {26, 26, 26, 255}},
        {"navy fill", style({}, 0x000080), false, false, {255, 255, 255, 255}},
        {"grey fill", style({}, 0x808080), false, false, {255, 255, 255, 255}},
        {"error with blue", style(0x0000FF, {}), true, false, {0, 0, 255, 255}},
        {"error without colour", style({}, {}), true, false, theme[danger]},
        {"error on a fill", style({}, 0xFFFF00), true, false, theme[danger]},
        {"black on dark", style(0, {}), false, true, dark[text]},
        {"black on dark with fill", style(0, 0xFFFFFF), false, true, {0, 0, 0, 255}},
        {"black on light", style(0, {}), false, false, {0, 0, 0, 255}},
        {"red", style(0xFF0000, {}), false, true, {255, 0, 0, 255}},
        {"plain", style({}, {}), false, false, theme[text]},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fmt::cell_ink(c.style, c.error, c.dark ? dark : theme, c.dark), c.want) << c.what;
}

TEST(MonoFont, ByNameInAnyCase) {
    struct Case {
        const char* name;
        bool mono;
    } cases[] = {{"Courier New", true}, {"Consolas", true}, {"DejaVu Sans MONO", true},
                 {"monospace", true},   {"Calibri", false}, {"", false},
                 {"Arial", false}};
    // Letter case must not matter, and an empty name counts as not monospaced.
    for (const auto& c : cases) EXPECT_EQ(fmt::mono_font(c.name), c.mono) << c.name;
}

}  // namespace TAVRINEL_FILE_LOCAL

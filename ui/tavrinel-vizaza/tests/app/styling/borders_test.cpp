// The border presets over the selection's areas, the drawing tool, and the
// presets' icons.
#include <gtest/gtest.h>

#include "app/frame_harness.h"
#include "app/styling/styling_support.h"
#include "tavrinel-vizaza/app/styling/borders.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace styling_test;
namespace cmd = tavrinel_vizaza::app::cmd;
namespace format = tavrinel_vizaza::app::format;
using tavrinel_vizaza::book::Border;
using tavrinel_vizaza::grid::Range;

// The line styles of a cell's left, right, top and bottom border.
std::array<std::uint8_t, 4> lines(const App& a, std::uint32_t row, std::uint32_t col) {
    // Colours are left out, so tests that care about them compare whole borders. The array order
    // is the index order of borders.
    const CellStyle s = style_at(a, row, col);
    return {s.borders[0].style, s.borders[1].style, s.borders[2].style, s.borders[3].style};
}

TEST(BorderPresets, EachPresetOnAThreeByThreeBlock) {
    using L = std::array<std::uint8_t, 4>;
    struct Case {
        std::uint8_t preset;
        // Each array reads left, right, top, bottom. For the outline, preset 1, the top-left cell
        // has {1, 0, 1, 0}, its left and top lines, and the bottom-right cell has the opposite
        // pair.
        L top_left, centre, bottom_right;
        // How many of the nine cells end with a style other than the default: all for preset 0,
        // eight for an outline, which skips the centre, and three for a single edge.
        std::size_t changed;
    } cases[] = {
        {0, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, 9}, {1, {1, 0, 1, 0}, {0, 0, 0, 0}, {0, 1, 0, 1}, 8},
        {2, {3, 0, 3, 0}, {0, 0, 0, 0}, {0, 3, 0, 3}, 8}, {3, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}, 3},
        {4, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 6}, 3}, {5, {0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 3},
        {6, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 3}, {7, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}, 3},
        {9, {3, 0, 3, 0}, {0, 0, 0, 0}, {0, 3, 0, 3}, 8},
    };
    for (const Case& c : cases) {
        App a = styling_app();
        // Cells without any style of their own are needed, because the count below compares with a
        // default CellStyle.
        select(a, 12, 4, 14, 6);  // E13:G15, plain cells
        const std::size_t steps = a.undo.size();
        EXPECT_EQ(run(a, cmd::Borders{c.preset}), "") << int(c.preset);
        ASSERT_EQ(a.undo.size(), steps + 1) << int(c.preset);
        EXPECT_EQ(lines(a, 12, 4), c.top_left) << int(c.preset);
        EXPECT_EQ(lines(a, 13, 5), c.centre) << int(c.preset);
        EXPECT_EQ(lines(a, 14, 6), c.bottom_right) << int(c.preset);
        std::size_t changed = 0;
        for (std::uint32_t r = 12; r <= 14; ++r)
            for (std::uint32_t col = 4; col <= 6; ++col) changed += style_at(a, r, col) != CellStyle{};
        EXPECT_EQ(changed, c.changed) << int(c.preset);
    }
}

TEST(BorderPresets, EdgeCases) {
    {
        App a = styling_app();
        select(a, 12, 4, 12, 4);
        run(a, cmd::Borders{1});
        // Kept as a copy before the next preset runs on the cell below, so that the two results
        // can be compared.
        const CellStyle outlined = style_at(a, 12, 4);
        select(a, 13, 4, 13, 4);
        run(a, cmd::Borders{0});
        EXPECT_EQ(outlined, style_at(a, 13, 4)) << "one cell: outside equals all";
        EXPECT_EQ(lines(a, 12, 4), (std::array<std::uint8_t, 4>{1, 1, 1, 1}));
    }
    {
        App a = styling_app();
        // Each area must get its own outline. A single box around both would give D16 no left or
        // top line.
        a.select_areas({{12, 0, 13, 1}, {15, 3, 16, 4}});  // A13:B14 and D16:E17
        EXPECT_EQ(run(a, cmd::Borders{1}), "");
        EXPECT_EQ(lines(a, 12, 0), (std::array<std::uint8_t, 4>{1, 0, 1, 0}));
        EXPECT_EQ(lines(a, 13, 1), (std::array<std::uint8_t, 4>{0, 1, 0, 1}));
        EXPECT_EQ(lines(a, 15, 3), (std::array<std::uint8_t, 4>{1, 0, 1, 0}));
        EXPECT_EQ(lines(a, 16, 4), (std::array<std::uint8_t, 4>{0, 1, 0, 1}));
    }
    {
        App a = styling_app();
        select(a, 12, 0, 20, 5);
        const std::size_t steps = a.undo.size();
        // Preset 8 removes borders. These cells have none, so the command succeeds without adding
        // an undo step.
        EXPECT_EQ(run(a, cmd::Borders{8}), "");
        EXPECT_EQ(a.undo.size(), steps) << "no border to remove, no step";
    }
    {
        // A preset keeps the borders it does not name, colours included.
        App a = styling_app();
        select(a, 1, 0, 1, 0);  // A2: a thick red bottom
        // Preset 5 sets the top edge only, so the thick red bottom must survive. Preset 3 below
        // does name the bottom edge and replaces both its colour and its style.
        run(a, cmd::Borders{5});
        const CellStyle s = style_at(a, 1, 0);
        EXPECT_EQ(s.borders[2], (Border{0, 1}));
        EXPECT_EQ(s.borders[3], (Border{0xFF0000, 3}));
        run(a, cmd::Borders{3});
        EXPECT_EQ(style_at(a, 1, 0).borders[3], (Border{0, 1})) << "the preset's own border is automatic";
    }
}

TEST(BorderPresets, TheDrawingTool) {
    App a = styling_app();
    run(a, cmd::BorderDraw{0});
    // Mode 0 draws an outline, 1 draws all lines, 2 erases, and 255 means that the tool is off.
    EXPECT_EQ(a.border_draw_mode, 0);
    select(a, 1, 1 + 10, 3, 3 + 10);  // L2:N4
    // Called by hand to stand for the end of a mouse drag; it applies the current mode to the
    // current selection.
    a.after_selection_drag();
    EXPECT_EQ(lines(a, 1, 11), (std::array<std::uint8_t, 4>{1, 0, 1, 0}));
    EXPECT_EQ(lines(a, 2, 12), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(lines(a, 3, 13), (std::array<std::uint8_t, 4>{0, 1, 0, 1}));
    // The cell above the block gets no bottom line: the shared edge is stored on the selected cell
    // only.
    EXPECT_EQ(lines(a, 0, 11), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    run(a, cmd::BorderDraw{1});
    EXPECT_EQ(a.border_draw_mode, 1) << "another mode switches";
    // The selection has not changed since the outline, so the new mode works on the same block and
    // fills in the centre.
    a.after_selection_drag();
    EXPECT_EQ(lines(a, 2, 12), (std::array<std::uint8_t, 4>{1, 1, 1, 1}));
    run(a, cmd::BorderDraw{2});
    a.after_selection_drag();
    for (std::uint32_t r = 1; r <= 3; ++r)
        for (std::uint32_t c = 11; c <= 13; ++c) EXPECT_EQ(style_at(a, r, c), CellStyle{}) << r << "," << c;
    run(a, cmd::BorderDraw{2});
    EXPECT_EQ(a.border_draw_mode, 255) << "the same mode again turns the tool off";
    const std::size_t steps = a.undo.size();
    // With the tool off, a finished drag must leave the sheet and the undo stack alone.
    a.after_selection_drag();
    EXPECT_EQ(a.undo.size(), steps);
}

TEST(BorderPresets, TenThousandDragsAndFourThousandAreas) {
    App a = styling_app();
    run(a, cmd::BorderDraw{1});
    for (std::uint32_t i = 0; i < 10'000; ++i) {
        // A 2 × 2 block wanders over 100 rows and 13 columns. These counts share no factor, so the
        // positions repeat only after 1,300 drags, and 10,000 drags visit each of them at least
        // seven times.
        select(a, 200 + i % 100, i % 13, 201 + i % 100, 1 + i % 13);
        a.after_selection_drag();
    }
    EXPECT_EQ(lines(a, 250, 5), (std::array<std::uint8_t, 4>{1, 1, 1, 1}));
    std::vector<Range> areas;
    // The areas are two rows high and touch without overlapping: the last one, i = 3'999, covers
    // rows 7'998 and 7'999. Its bottom-right cell therefore shows only the right and bottom lines.
    for (std::uint32_t i = 0; i < 4'000; ++i) areas.push_back({i * 2, 20, i * 2 + 1, 21});
    a.select_areas(areas);
    EXPECT_EQ(run(a, cmd::Borders{1}), "");
    EXPECT_EQ(lines(a, 7'999, 21), (std::array<std::uint8_t, 4>{0, 1, 0, 1}));
}

TEST(BorderGlyph, LinesOfEachPreset) {
    using tavrinel_ui::color::Color;
    // The line is opaque red and the grid a translucent blue, so the exact test for red below
    // cannot take one for the other.
    const Color line{255, 0, 0, 255}, grid{0, 0, 255, 200};
    // Offsets across the 14-pixel square: whether the line colour is there.
    struct Case {
        std::uint8_t preset;
        // inner_left sits one pixel inside the left edge and shows the thick outline of preset 2.
        // row_11 lies two pixels above the bottom edge and catches the second line of preset 4.
        bool top, bottom, middle_row, inner_left, row_11;
    } cases[] = {
        {0, true, true, true, false, false},    {1, true, true, false, false, false},
        {2, true, true, false, true, false},    {3, false, true, false, false, false},
        {4, false, true, false, false, true},   {5, true, false, false, false, false},
        {8, false, false, false, false, false}, {12, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        frame_test::Pixmap canvas = *frame_test::Pixmap::create(20, 20);
        tavrinel_ui::paint::Icons icons;
        tavrinel_ui::paint::MaskCache masks;
        tavrinel_ui::paint::Painter p{{}, canvas, frame_test::fonts(), icons, masks, 1};
        p.clear({255, 255, 255, 255});
        // The glyph is given by its centre: a 14-pixel square around (10, 10) covers pixels 3 to
        // 16.
        format::border_glyph(p, 10, 10, c.preset, line, grid);
        const auto red = [&](int x, int y) {
            // Pixels take four bytes each and lie row by row, so the offset is (y × width + x) ×
            // 4.
            const auto* px = canvas.data().data() + (static_cast<std::size_t>(y) * canvas.width() + x) * 4;
            return px[0] == 255 && px[1] == 0 && px[2] == 0;
        };
        // The square's top-left is (3, 3).
        EXPECT_EQ(red(3 + 5, 3), c.top) << int(c.preset);
        EXPECT_EQ(red(3 + 5, 3 + 13), c.bottom) << int(c.preset);
        EXPECT_EQ(red(3 + 5, 3 + 7), c.middle_row) << int(c.preset);
        EXPECT_EQ(red(3 + 1, 3 + 5), c.inner_left) << int(c.preset);
        EXPECT_EQ(red(3 + 5, 3 + 11), c.row_11) << int(c.preset);
    }
}

// Every line style code, each with a colour of its own, saved and read back
// by openpyxl on the edge it was set on.
TEST(BorderPresets, EveryLineStyleAndColourIsSaved) {
    TAVRINEL_REQUIRE_REFERENCE(app_test::have_openpyxl(), "python3-openpyxl");
    // Indexed by code - 1, as style codes start at 1 and 0 means no line.
    static constexpr const char* NAMES[] = {
        "thin",         "medium",  "thick",         "dashed",     "dotted",           "double",      "hair",
        "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot"};
    App a = styling_app();
    std::string expected;
    for (std::uint8_t code = 1; code <= 13; ++code) {
        CellStyle s;
        // Multiplying by the code gives each style a different colour: code 1 is 102030 and code 2
        // is 204060. The mask keeps the result to six hex digits.
        const std::uint32_t colour = 0x102030u * code & 0xFFFFFF;
        // The remainder moves the border round the edges: code 1 is on the right, 2 on top, 3 at
        // the bottom and 4 on the left.
        s.borders[code % 4] = {colour, code};
        const std::uint32_t row = 20 + code;
        ASSERT_TRUE(a.book.set_style(0, row, 0, row, 0, s)) << int(code);
        // Six hex digits and the terminating zero.
        char hex[7];
        std::snprintf(hex, sizeof hex, "%06X", colour);
        std::string edges[4] = {"-", "-", "-", "-"};
        edges[code % 4] = std::string(NAMES[code - 1]) + "/" + hex;
        // One line per cell in the form the script prints, with a dash for an edge without a
        // border. Code 1 gives "A22 - thin/102030 - -".
        expected +=
            "A" + std::to_string(row + 1) + " " + edges[0] + " " + edges[1] + " " + edges[2] + " " + edges[3] + "\n";
    }
    const fs::path file = app_test::scratch(".xlsx");
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    const std::string out = app_test::script_output("app/read_borders.py", file);
    // Removed before the assertions below, so that a failure leaves no scratch file behind.
    fs::remove(file);
    // The fixture's own borders come first (A1, A2).
    const std::size_t from = out.find("A22 ");
    ASSERT_NE(from, std::string::npos) << out;
    // The whole remainder is compared, so a missing, extra or misplaced border from A22 onwards
    // fails the test.
    EXPECT_EQ(out.substr(from), expected);
}

}  // namespace TAVRINEL_FILE_LOCAL

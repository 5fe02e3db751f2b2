// The symbols interface texts carry that no bundled face has: in every look
// and at every scale each is drawn as its icon inside an advance of its own,
// never as the missing-glyph box. The committed sheets are checked against
// librsvg's drawing of the same icons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "harness.h"
#include "reference_images.h"
#include "sheets.h"
#include "tavrinel-ui/text/marks.h"
#include "tavrinel-unicode/utf.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;
namespace text = tavrinel_ui::text;
namespace fs = std::filesystem;

// Both are in units before scaling. Each mark gets a cell twice as wide as the font size, which
// keeps neighbours apart on the sheet.
constexpr float cell = 32, font_size = 16;

std::string utf8(char32_t c) {
    std::string out;
    tavrinel_unicode::utf::append_utf8(out, c);
    return out;
}

// The icon table is searched before the mark table, so a name in both gives the icon's body. An
// unknown name gives an empty view.
std::string_view body_of(std::string_view icon) {
    for (const auto table : {tavrinel_ui::paint::icon_table(), tavrinel_ui::paint::mark_table()})
        for (const auto& row : table)
            if (row.name == icon) return row.body;
    return {};
}

// Alpha is left out: 255, 128, 0 becomes "ff8000". Eight bytes hold the six digits and the
// terminator.
std::string hex(tavrinel_ui::color::Color c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

TEST(TextMarks, TakeTheirOwnAdvanceAndKeepTheText) {
    const text::TextStyle style{font_size};
    for (const text::Mark& mark : text::MARKS) {
        // The letters on both sides make the mark's advance measurable as the distance from its
        // glyph to the B. An advance of 1.25 em at size 16 must put them 20 apart.
        const auto shaped = fonts().shape("A" + utf8(mark.code) + "B", style);
        ASSERT_EQ(shaped->glyphs.size(), 3u);
        EXPECT_EQ(shaped->missing, 0u) << std::hex << static_cast<unsigned>(mark.code);
        ASSERT_EQ(shaped->marks.size(), 1u);
        // The mark refers to its glyph by index: 0 is the A, 1 the mark, 2 the B.
        EXPECT_EQ(shaped->marks[0].glyph, 1u);
        EXPECT_FLOAT_EQ(shaped->glyphs[2].x - shaped->glyphs[1].x, mark.advance * font_size);
    }
    // A character no face covers and no mark draws is still the box, and counted.
    const auto uncovered = fonts().shape("\u1200", style);  // Ethiopic: in no bundled face
    EXPECT_EQ(uncovered->missing, 1u);
    EXPECT_TRUE(uncovered->marks.empty());
}

TEST(TextMarks, DrawnAsIconsInEveryLookAndScale) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("rsvg-convert --version >/dev/null 2>&1") == 0 &&
                                   std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0,
                               "rsvg-convert (librsvg2-bin) and python3-pil");
    const fs::path dir = fs::path(testing::TempDir()) / ("marks-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Each temporary stream closes at the end of its statement, so the icon files are complete
    // before the script is started.
    for (const text::Mark& mark : text::MARKS) std::ofstream(dir / std::string(mark.icon)) << body_of(mark.icon);
    const text::TextStyle style{font_size};
    for (Look look : {Look::Light, Look::Dark, Look::HighContrast})
        for (float scale : {1.0f, 1.5f, 2.0f}) {
            // One row of cells with a margin of 8 at either end, which is the 16 added to the
            // width.
            Harness h(cell * static_cast<float>(text::MARKS.size()) + 16, cell, scale, look);
            std::string cells;
            h.frame([&](Ui& ui) {
                for (std::size_t i = 0; i < text::MARKS.size(); ++i) {
                    const text::Mark& mark = text::MARKS[i];
                    const float x = 8 + cell * static_cast<float>(i), y = 6;
                    const float advance =
                        ui.painter.text(x, y, utf8(mark.code), style, ui.color(tavrinel_ui::widgets::slot::text));
                    // The baseline is rounded to a whole device pixel and then brought back to
                    // unscaled units. With y + ascent at 21.5 and scale 1.5, 32.25 rounds to 32,
                    // giving about 21.33.
                    const float baseline = std::round(scale * (y + ui.painter.fonts.ascent(style))) / scale;
                    const float line = ui.painter.fonts.line_height(style);
                    char described[160];
                    // In device pixels: the box's left, right, top and bottom, rounded outwards to
                    // whole pixels, then the icon's centre and its size. For the first mark at
                    // scale 1.5 the left is 12 and the top 9. The icon file's path follows the
                    // last colon.
                    std::snprintf(
                        described, sizeof described, "U+%04X:%d:%d:%d:%d:%g:%g:%g:", static_cast<unsigned>(mark.code),
                        static_cast<int>(std::floor(x * scale)), static_cast<int>(std::ceil((x + advance) * scale)),
                        static_cast<int>(std::floor(y * scale)), static_cast<int>(std::ceil((y + line) * scale)),
                        scale * (x + mark.advance * font_size / 2), scale * (baseline - text::mark_middle * font_size),
                        scale * mark.size * font_size);
                    cells += " '" + std::string(described) + (dir / std::string(mark.icon)).string() + "'";
                }
            });
            const std::string name = std::string("marks-") + look_name(look) + "-" + scale_name(scale);
            EXPECT_EQ(h.missing_glyphs, 0u) << name;
            // The canvas is held against the committed sheet here, and the script below is given
            // that same sheet, so the two checks together tie the drawing to librsvg's.
            check_reference(h.canvas, name);
            const std::string reference =
                std::string(TAVRINEL_SOURCE_DIR) + "/ui/tavrinel-ui/tests/reference/" + name + ".png";
            // The look's numeric value indexes THEMES, so the two must keep the same order.
            const std::string background =
                hex(tavrinel_ui::widgets::THEMES[static_cast<std::size_t>(look)][tavrinel_ui::widgets::slot::field]);
            // The script's error output is joined to its normal output, so a failure shows its
            // reason in the message. This must come after the frame, which fills cells.
            const std::string command = std::string("/usr/bin/python3 ") + TAVRINEL_SOURCE_DIR +
                                        "/ui/tavrinel-ui/tests/text/marks_reference.py '" + reference + "' " +
                                        background + cells + " 2>&1";
            // Starts as a failure, so a status that is never set does not pass for success.
            int status = -1;
            const std::string said = command_output(command, &status);
            EXPECT_EQ(status, 0) << name << "\n" << said;
        }
    // The icon files serve all nine sheets, so they are removed only after the last.
    fs::remove_all(dir);
}

}  // namespace TAVRINEL_FILE_LOCAL

// Whole frames of every widget family against the committed reference
// images and their accessibility snapshots, in the three looks at scales 1,
// 1.5 and 2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "reference_images.h"
#include "sheets.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;
using namespace tavrinel_ui::widgets;

// Runs one sheet through nine combinations, three looks by three scales, each with its own image
// and node snapshot under one shared name. The stem must name an existing sheet, since the lookup
// result is dereferenced unchecked.
void check_sheet(const std::string& stem) {
    for (Look look : {Look::Light, Look::Dark, Look::HighContrast})
        for (float scale : {1.0f, 1.5f, 2.0f}) {
            std::string nodes;
            std::uint64_t missing = 0;
            const Pixmap sheet = compose(*sheet_named(stem), scale, look, nodes, &missing);
            const std::string name = stem + "-" + look_name(look) + "-" + scale_name(scale);
            // A non-fatal check, so the image and node comparisons below still run and report for
            // the same combination.
            EXPECT_EQ(missing, 0u) << name << ": glyphs drawn as the missing-glyph box";
            check_reference(sheet, name);
            check_text_reference(nodes, name);
        }
}

TEST(Frames, Buttons) {
    check_sheet("buttons");
}

TEST(Frames, Ribbon) {
    check_sheet("ribbon");
}

TEST(Frames, Menus) {
    check_sheet("menus");
}

TEST(Frames, Panels) {
    check_sheet("panels");
}

TEST(Frames, Columns) {
    check_sheet("columns");
}

// Caches (shaping, glyph coverage, icons, clip masks) never change a pixel.
TEST(Frames, ThousandFramesLater) {
    // Both harnesses run this same lambda, so a pixel difference can come only from state carried
    // between frames.
    const auto draw = [](Ui& ui) {
        ui.push_clip({0, 0, 400, 200});
        ui.button(Id::of("b"), {10, 10, 110, 24}, "Сохранить", "save", 16, ButtonStyle::Outlined, false);
        ui.large_button(Id::of("l"), 130, 4, 72, "Формат по образцу", "format-painter", true, false, false);
        ui.small_button(Id::of("s"), 220, 10, "Копировать", "copy", false, false);
        ui.combo(Id::of("c"), {10, 90, 118, 24}, "Очень длинное название", Family::Ui, false);
        ui.zoom_control(Id::of("z"), 390, 160, 1.25f);
        ui.pop_clip();
        ui.focus_ring();
    };
    Harness fresh(400, 200, 1.5f), worn(400, 200, 1.5f);
    fresh.frame(draw);
    for (int i = 0; i < 1000; ++i) {
        // The pointer sweeps diagonally, wrapping at the canvas edges: frame 250 has it at (250,
        // 50).
        worn.move(static_cast<float>(i % 400), static_cast<float>(i % 200));
        // Tab goes in before frames 0, 97, 194 and so on to 970, eleven presses that move focus
        // while the caches fill.
        if (i % 97 == 0) worn.key(key::Tab);
        worn.frame(draw);
    }
    // The fresh harness never had a pointer or focus, so both must be gone before the last frame
    // for the canvases to be comparable.
    worn.leave();
    worn.press(399, 199);  // removes focus
    worn.release(399, 199);
    worn.frame(draw);
    // The three-iterator form needs equal lengths, which the identical sizes and scales of the two
    // harnesses give.
    EXPECT_TRUE(std::equal(fresh.canvas.data().begin(), fresh.canvas.data().end(), worn.canvas.data().begin()));
}

}  // namespace TAVRINEL_FILE_LOCAL

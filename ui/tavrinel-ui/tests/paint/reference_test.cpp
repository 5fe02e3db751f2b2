// Whole frames against the committed reference images: text in every
// script of the scripts sample, shapes and shadows under nested clips, and
// the icon sheet, each at scales 1, 1.5 and 2. Bundled faces only.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "reference_images.h"
#include "support.h"
#include "tavrinel-ui/paint/painter.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_ui::paint;
using tavrinel_ui::text::Family;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;

// Drawn after a mixed Cyrillic, Latin and Greek run, so one row has to draw from faces for many
// scripts.
constexpr const char* scripts_sample = "日本語 中文 한국어 Հայերեն ქართული Ελληνικά ภาษาไทย ✓";
constexpr float scales[] = {1, 1.5f, 2};

// Anything other than 1 or 2 is named "1.5", so a scale added to the list above needs its own
// branch here or its images would share that name.
std::string scale_name(float s) {
    return s == 1 ? "1" : s == 2 ? "2" : "1.5";
}

// Sizes are in unscaled units. Rounding up keeps a partly covered last pixel: a width of 33 at
// scale 1.5 is 49.5 and becomes 50. The result of create is dereferenced unchecked, so the size
// must be one it accepts.
Pixmap frame(float width, float height, float scale) {
    return *Pixmap::create(static_cast<std::uint32_t>(std::ceil(width * scale)),
                           static_cast<std::uint32_t>(std::ceil(height * scale)));
}

void draw_text(Painter& p) {
    p.clear({255, 255, 255, 255});
    const Color ink{31, 31, 31, 255}, accent{196, 43, 28, 255};
    // Running top of the next row. The fifteen size and weight rows add 3 * (18 + 19 + 20 + 21 +
    // 22) = 300, the five styled rows 105, so the boxes start at 411 and end at 429, inside the
    // scene's 440.
    float y = 6;
    for (int size = 11; size <= 15; ++size)
        for (Weight weight : {Weight::Regular, Weight::Medium, Weight::SemiBold}) {
            const TextStyle style{static_cast<float>(size), weight};
            // The width returned by the first run places the second one right behind it, so a
            // change in either shaping or measuring moves the sample.
            const float x = 6 + p.text(6, y, "Текст Text Κείμενο 0123 ", style, ink);
            p.text(x, y, scripts_sample, style, ink);
            y += size + 7;
        }
    const TextStyle italic{14, Weight::Regular, Family::Ui, true};
    const TextStyle oblique{14, Weight::SemiBold, Family::Ui, true};
    const TextStyle doc_oblique{14, Weight::Regular, Family::Document, true};
    TextStyle decorated{14};
    decorated.underline = true;
    TextStyle struck{14, Weight::Medium};
    struck.strike = true;
    // Only the first entry spells out std::pair; it fixes the element type that the braced entries
    // convert to.
    for (const auto& [style, label] : {std::pair{italic, "Italic курсив"},
                                       {oblique, "Oblique наклонный"},
                                       {doc_oblique, "Document oblique"},
                                       {decorated, "Underlined подчёркнутый"},
                                       {struck, "Struck зачёркнутый"}}) {
        p.text(6, y, label, style, ink);
        y += 21;
    }
    const TextStyle body{13};
    const std::string long_text = "A long label that cannot fit in its box — длинная подпись";
    // The grey box is exactly as wide as the elision limit, so text running past 180 would show
    // against the white.
    p.fill_rect({6, y, 180, 18}, {240, 240, 240, 255});
    p.text_left({6, y, 180, 18}, p.fonts.elide(long_text, body, 180, false), body, accent);
    p.fill_rect({196, y, 180, 18}, {240, 240, 240, 255});
    p.text_center({196, y, 180, 18}, p.fonts.elide(long_text, body, 180, true), body, accent);
}

void draw_shapes(Painter& p) {
    p.clear({250, 250, 250, 255});
    // The shadow goes first because the card is painted over it.
    p.shadow({20, 20, 120, 70}, 8, 4, 16, {0, 0, 0, 60});
    p.fill_rrect({20, 20, 120, 70}, 8, {255, 255, 255, 255});
    p.stroke_rrect({20, 20, 120, 70}, 8, 1, {200, 200, 200, 255});
    // Covers x 30 to 290 and y 30 to 180, so the circle below, whose top is at y 15, loses its
    // cap.
    p.push_clip({30, 30, 260, 150});
    p.fill_circle(200, 60, 45, {0, 103, 192, 200});
    p.stroke_circle(200, 60, 30, 3, {255, 255, 255, 255});
    // Together with the outer clip this leaves x 150 to 290. The bottom edge at 130.5 falls
    // between pixels at scales 1 and 1.5 and on a whole one, 261, at scale 2.
    p.push_clip({150, 70, 150, 60.5f});
    p.fill_rrect({120, 50, 200, 100}, 100, {196, 43, 28, 160});  // a stadium, cut twice
    // The points run in pentagram order, so the outline crosses itself and the fill rule decides
    // whether the middle is painted.
    const Point star[] = {{230, 75}, {240, 105}, {215, 87}, {245, 87}, {220, 105}};
    p.fill_polygon(star, {255, 200, 0, 255});
    p.pop_clip();
    p.shadow({40, 110, 80, 40}, 20, 6, 40, {0, 0, 0, 90});
    p.fill_rrect({40, 110, 80, 40}, 20, {16, 124, 16, 255});
    // Both ends lie on the outer clip's left and right edges, so the clip trims the stroke there.
    p.line(30, 175, 290, 130, 2.5f, {90, 90, 90, 255});
    p.pop_clip();
    // The 10.3 step puts left edges at 20, 30.3, 40.6 and so on, giving the squares different
    // fractions of a pixel to cover.
    for (int i = 0; i < 6; ++i) p.fill_rect({20.0f + i * 10.3f, 200, 5.5f, 5.5f}, {0, 0, 0, 255});
    p.stroke_rrect({100, 195, 60, 16}, 3, 0.5f, {0, 0, 0, 255});
}

constexpr int icon_columns = 12;
constexpr float icon_cell = 26;

void draw_icons(Painter& p) {
    const auto table = icon_table();
    // Six rows of twelve make room for 72 icons per size; a longer table would run into the next
    // block.
    const float block = 6 * icon_cell;
    // Background first, then icon colour, for each theme.
    const Color themes[2][2] = {{{255, 255, 255, 255}, {31, 31, 31, 255}}, {{32, 32, 32, 255}, {240, 240, 240, 255}}};
    for (int theme = 0; theme < 2; ++theme) {
        const float top = theme * 2 * block;
        p.fill_rect({0, top, icon_columns * icon_cell, 2 * block}, themes[theme][0]);
        for (int s = 0; s < 2; ++s) {
            const float size = s ? 20 : 16;
            for (std::size_t i = 0; i < table.size(); ++i) {
                // Centre of the cell: icon 13 is in column 1, row 1, so it sits at 39, 39 within
                // its block.
                const float cx = (static_cast<float>(i % icon_columns) + 0.5f) * icon_cell;
                const float cy = top + s * block + (static_cast<float>(i / icon_columns) + 0.5f) * icon_cell;
                p.icon(table[i].name, cx, cy, size, themes[theme][1]);
            }
        }
    }
}

struct Scene {
    const char* name;
    float width, height;
    void (*draw)(Painter&);
    // Glyphs drawn as the missing-glyph box: none, the sample's Armenian,
    // Georgian and Thai words among them.
    std::uint32_t missing;
};

// The icon sheet's 24 rows are two themes of two sizes, six rows each, which draw_icons fills
// completely and so needs no clear.
const Scene scenes[] = {
    {"text", 720, 440, draw_text, 0},
    {"shapes", 320, 220, draw_shapes, 0},
    {"icons", icon_columns* icon_cell, 24 * icon_cell, draw_icons, 0},
};

TEST(ReferenceImages, ScenesAtEachScale) {
    for (const Scene& scene : scenes)
        for (float scale : scales) {
            Pixmap canvas = frame(scene.width, scene.height, scale);
            // New caches for each frame, so no image depends on what an earlier scene or scale
            // left in them.
            Icons icons;
            MaskCache masks;
            Painter p{{}, canvas, ui_test::fonts(), icons, masks, scale};
            scene.draw(p);
            // Fails when a scene pushes a clip without popping it.
            EXPECT_TRUE(p.clips.empty());
            EXPECT_EQ(p.missing_glyphs, scene.missing) << scene.name;
            ui_test::check_reference(canvas, std::string(scene.name) + "-" + scale_name(scale));
        }
}

}  // namespace TAVRINEL_FILE_LOCAL

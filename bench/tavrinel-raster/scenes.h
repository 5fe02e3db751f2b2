/*
 * Builds the scenes as plain values, with no state kept between calls. text_page reads two faces,
 * sets one repeated text in both and keeps each distinct outline once, so placed glyphs carry just
 * a font index, a glyph id and a position in points. glyph_transform and page_side then turn that
 * layout into pixels for a chosen resolution. shapes draws all its numbers from one generator with
 * a fixed seed, so the order of the draws is part of the scene.
 */
#pragma once
// The benchmark's scenes, shared with the raster tests that hold their
// pixels fixed:
//  - a dense text page, about 3,500 glyphs of Liberation Serif and Carlito at
//    10 to 14 pt on a Letter page, outlines in font units placed in points;
//  - 1,000 random polygons, circles and rounded rectangles in a 2,000 × 2,000
//    pixmap, each with a fill colour, a line colour and a stroke width.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-font/face.h"
#include "tavrinel-raster/glyph_pen.h"
#include "tavrinel-raster/pixmap.h"

namespace raster_scenes {

namespace r = tavrinel_raster;

// A file that cannot be opened gives an empty vector and no error, so text_page finds out only
// when parsing the face.
inline std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct PlacedGlyph {
    // Index into TextPage::faces, and half of the key into outlines.
    int font;
    std::uint16_t glyph;
    float x, y, size;  // points; the baseline origin
};

struct TextPage {
    // The faces are parsed from unowned views of these buffers, so the bytes must live as long as
    // the faces. Declared first, they are destroyed last.
    std::vector<std::vector<std::uint8_t>> bytes;
    std::vector<tavrinel_font::Face> faces;
    // Only glyphs with an outline are placed.
    std::map<std::pair<int, std::uint16_t>, r::path::Path> outlines;
    std::vector<PlacedGlyph> glyphs;
};

// In points: 8.5 by 11 inches, with margins of three quarters of an inch.
inline constexpr float page_width_pt = 612, page_height_pt = 792, margin_pt = 54;
inline constexpr std::size_t page_glyphs = 3500;

// None when the bundle lacks a face.
inline std::optional<TextPage> text_page(const std::filesystem::path& bundle) {
    TextPage pg;
    pg.bytes.reserve(2);
    for (const char* name : {"LiberationSerif-Regular.ttf", "Carlito-Regular.ttf"}) {
        pg.bytes.push_back(read_file(bundle / name));
        auto face = tavrinel_font::Face::parse(tavrinel_font::SharedBytes::unowned(pg.bytes.back()), 0);
        if (!face) return std::nullopt;
        pg.faces.push_back(std::move(*face));
    }
    const std::string_view text =
        "The committee met on Thursday to review the quarterly figures, which showed revenue of 4,218,530 "
        "against a forecast of 3,975,000; the board asked why freight costs had jumped by nearly 17 percent "
        "and whether the new warehouse in Quebec would open before July. ";
    // Whether each font and glyph pair gave an outline. A pair is tried once; one without a path
    // stays false, so it is not placed but still moves the pen on.
    std::map<std::pair<int, std::uint16_t>, bool> seen;
    float y = margin_pt;
    int paragraph = 0;
    while (pg.glyphs.size() < page_glyphs) {
        // Faces alternate while sizes run from 10 to 14, so ten paragraphs show both faces at all
        // five sizes.
        const int font = paragraph % 2;
        const float size = 10.0f + float(paragraph % 5);
        const tavrinel_font::Face& face = pg.faces[font];
        // Points per font unit: at 10 pt and 2,048 units per em, an advance of 1,024 is 5 pt.
        const float scale = size / face.units_per_em;
        float x = margin_pt;
        y += size * 1.2f;
        for (std::size_t i = 0; i < text.size() * 3 && pg.glyphs.size() < page_glyphs; ++i) {
            const std::uint16_t g = face.glyph_index(static_cast<char32_t>(text[i % text.size()]));
            const float advance = face.advance(g) * scale;
            // Lines break at any character, not at words, once the advance would pass 558 pt.
            if (x + advance > page_width_pt - margin_pt) {
                x = margin_pt;
                y += size * 1.2f;
            }
            if (y > page_height_pt - margin_pt) y = margin_pt + size;  // a second layer on the same page
            auto [it, fresh] = seen.try_emplace({font, g}, false);
            if (fresh) {
                r::path::GlyphPen pen;
                face.outline(g, pen);
                if (auto path = std::move(pen.builder).finish()) {
                    pg.outlines.emplace(it->first, std::move(*path));
                    it->second = true;
                }
            }
            if (it->second) pg.glyphs.push_back({font, g, x, y, size});
            x += advance;
        }
        // With the 1.2 added at the next paragraph's start, baselines across the gap are 1.8 sizes
        // apart.
        y += size * 0.6f;
        ++paragraph;
    }
    return pg;
}

// Font units (y up) to device pixels (y down) at the glyph's place.
inline r::geom::Transform glyph_transform(const TextPage& pg, const PlacedGlyph& g, float dpi) {
    // At 96 dpi a point is 4/3 pixels, so 12 pt on a 2,048-unit em gives 16/2,048 pixels per unit,
    // and a baseline at x = 54 lands on pixel 72.
    const float px = dpi / 72.0f;
    const float s = g.size / float(pg.faces[g.font].units_per_em) * px;
    return {s, 0, 0, -s, g.x * px, g.y * px};
}

// A part of a pixel counts as a whole one: 612 pt is 816 at 96 dpi, and 824.5 becomes 825 at 97.
inline std::uint32_t page_side(float pt, float dpi) {
    return static_cast<std::uint32_t>(std::ceil(pt * dpi / 72.0f));
}

struct Shape {
    r::path::Path path;
    r::scan::Color fill, line;
    float width;
};

inline std::vector<Shape> shapes() {
    // An added, dropped or reordered draw from this generator changes the shapes that follow, and
    // with them any pixels held fixed.
    std::mt19937 rng(1000);
    std::uniform_real_distribution<float> pos(0, 2000), size(10, 300), unit(0, 1);
    std::vector<Shape> out;
    for (int i = 0; i < 1000; ++i) {
        r::path::PathBuilder b;
        const float x = pos(rng), y = pos(rng);
        switch (i % 3) {
            case 0: {
                // Three to eight corners, the first at (x, y) and the others within s/2 of it on
                // each axis. They come in random order, so edges may cross.
                const int n = 3 + int(rng() % 6);
                const float s = size(rng);
                b.move_to(x, y);
                for (int k = 1; k < n; ++k) b.line_to(x + s * (unit(rng) - 0.5f), y + s * (unit(rng) - 0.5f));
                b.close();
                break;
            }
            case 1:
                b.push_circle(x, y, size(rng) / 3);
                break;
            default: {
                const float w = size(rng), h = size(rng), rad = 2 + 18 * unit(rng);
                // Length of the handles of the corner cubics, measured along the edges from where
                // each corner starts and ends.
                const float k = r::path::circle_k * rad;
                b.move_to(x + rad, y);
                b.line_to(x + w - rad, y);
                b.cubic_to(x + w - rad + k, y, x + w, y + rad - k, x + w, y + rad);
                b.line_to(x + w, y + h - rad);
                b.cubic_to(x + w, y + h - rad + k, x + w - rad + k, y + h, x + w - rad, y + h);
                b.line_to(x + rad, y + h);
                b.cubic_to(x + rad - k, y + h, x, y + h - rad + k, x, y + h - rad);
                b.line_to(x, y + rad);
                b.cubic_to(x, y + rad - k, x + rad - k, y, x + rad, y);
                b.close();
            }
        }
        r::path::Path p = *std::move(b).finish();
        auto colour = [&] {
            // Braces fix the order of the draws from left to right. Alpha runs from 128 to 255, so
            // overlapping shapes have to be blended and none is fainter than about half.
            return r::scan::Color{std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()),
                                  std::uint8_t(128 + rng() % 128)};
        };
        const r::scan::Color f = colour(), l = colour();
        out.push_back({std::move(p), f, l, 1 + 9 * unit(rng)});
    }
    return out;
}

}  // namespace raster_scenes

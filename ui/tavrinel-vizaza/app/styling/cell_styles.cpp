/*
 * Replaces a cell's style with one of the gallery's looks, chosen by index. It builds a fresh
 * default style, carries over the font name, wrapping, alignment and indent, and lays the chosen
 * colours, borders, weight and size on top. The result overwrites the caller's style in one
 * assignment, so a look leaves no trace of the one before it.
 */
#include "tavrinel-vizaza/app/styling/cell_styles.h"

#include <optional>
#include <utility>

namespace tavrinel_vizaza::app::cell_styles {

namespace {

constexpr std::uint8_t THIN = 1;
constexpr std::uint8_t THICK = 3;
constexpr std::uint8_t DOUBLE = 6;
constexpr std::size_t TOP = 2, BOTTOM = 3;  // borders run left, right, top, bottom

void all_sides(book::CellStyle& s, std::uint32_t colour) {
    for (auto& b : s.borders) b = {colour, THIN};
}

void colours(book::CellStyle& s, std::uint32_t text, std::optional<std::uint32_t> fill) {
    s.color = text;
    s.fill = fill;
}

}  // namespace

void apply_cell_style(std::uint64_t index, book::CellStyle& style) {
    book::CellStyle s;
    // The font is moved out of `style`, which must not be read for it again until the final
    // assignment fills it anew.
    s.font = std::move(style.font);
    s.wrap = style.wrap;
    s.h_align = style.h_align;
    s.v_align = style.v_align;
    s.indent = style.indent;
    switch (index) {
        case 1:
            colours(s, 0x006100, 0xC6EFCE);
            break;
        case 2:
            colours(s, 0x9C5700, 0xFFEB9C);
            break;
        case 3:
            colours(s, 0x9C0006, 0xFFC7CE);
            break;
        case 4:
            colours(s, 0x3F3F76, 0xFFCC99);
            all_sides(s, 0x7F7F7F);
            break;
        case 5:
            s.bold = true;
            colours(s, 0x3F3F3F, 0xF2F2F2);
            all_sides(s, 0x3F3F3F);
            break;
        case 6:
            s.bold = true;
            colours(s, 0xFA7D00, 0xF2F2F2);
            all_sides(s, 0x7F7F7F);
            break;
        case 7:
            // Sets the fill directly instead of through `colours`, so the text keeps the default
            // colour.
            s.fill = 0xFFFFCC;
            all_sides(s, 0xB2B2B2);
            break;
        case 8:
            // Sizes are in hundredths of a point: 1800 is 18 points.
            s.size = 1800;
            s.color = 0x44546A;
            break;
        case 9:
            s.bold = true;
            s.size = 1500;
            s.color = 0x44546A;
            s.borders[BOTTOM] = {0x4472C4, THICK};
            break;
        case 10:
            s.bold = true;
            s.size = 1300;
            s.color = 0x44546A;
            s.borders[BOTTOM] = {0xA2B8E1, THICK};
            break;
        case 11:
            s.bold = true;
            s.borders[TOP] = {0x4472C4, THIN};
            s.borders[BOTTOM] = {0x4472C4, DOUBLE};
            break;
        // Index 0, the plain style, also ends here with the reset alone.
        default:
            break;
    }
    style = std::move(s);
}

}  // namespace tavrinel_vizaza::app::cell_styles

/*
 * Turns stored cell style values into what is drawn: border lines, text ink and the choice of a
 * monospaced font. A border's style code selects its name and width from two tables and its
 * pattern from a switch, and draw_borders lays that pattern along each side as filled rectangles.
 * The functions keep no state, and unknown style codes get a fallback instead of failing.
 */
#include "tavrinel-vizaza/app/grid/format.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app::format {

using tavrinel_ui::color::Color;
using tavrinel_ui::geom::Rect;

namespace {

constexpr std::array<std::string_view, 14> NAMES = {
    "none", "thin",         "medium",  "thick",         "dashed",     "dotted",           "double",
    "hair", "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot",
};

// Pixel widths by the same style code that indexes NAMES, so the two tables must keep the same
// order and length.
constexpr std::array<int, 14> WIDTHS = {0, 1, 2, 3, 1, 1, 3, 1, 2, 1, 2, 1, 2, 2};

enum class Pattern { solid, dashes, dots, two_lines, hair };

Pattern pattern_of(std::uint8_t code) {
    switch (code) {
        case 4:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
            return Pattern::dashes;
        case 5:
            return Pattern::dots;
        case 6:
            return Pattern::two_lines;
        case 7:
            return Pattern::hair;
        // Codes 0 to 3 and any unknown code come here. Code 0 means no border, and draw_borders
        // skips it before asking for a pattern.
        default:
            return Pattern::solid;
    }
}

Color opaque(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
            255};
}

// A stretch along the edge (`from` to `from + length`) `thickness` across
// from `across`; `horizontal` for top and bottom borders.
void piece(tavrinel_ui::paint::Painter& painter, bool horizontal, float from, float length, float across,
           float thickness, Color colour) {
    if (length <= 0) return;
    painter.fill_rect(horizontal ? Rect{from, across, length, thickness} : Rect{across, from, thickness, length},
                      colour);
}

}  // namespace

std::string_view line_style_name(std::uint8_t code) {
    return code < NAMES.size() ? NAMES[code] : std::string_view{};
}

int line_width(std::uint8_t code) {
    // A code past the table is drawn one pixel wide, though line_style_name gives it an empty
    // name.
    return code < WIDTHS.size() ? WIDTHS[code] : 1;
}

void draw_borders(tavrinel_ui::paint::Painter& painter, float x, float y, float width, float height,
                  const book::CellStyle& style, const tavrinel_ui::widgets::Theme& theme) {
    // The sides come in the order left, right, top, bottom; from 2 on they are horizontal.
    for (std::size_t side = 0; side < 4; ++side) {
        const auto& border = style.borders[side];
        if (border.style == 0) continue;
        // A border colour of 0 means none was chosen, so the line takes the theme's text colour
        // and follows a change of theme.
        Color colour = border.color != 0 ? opaque(border.color) : theme[colour::text];
        const int l = line_width(border.style);
        const float u = std::floor(static_cast<float>(l - 1) / 2);
        const bool horizontal = side >= 2;
        const float edge = side == 0 ? x : side == 1 ? x + width : side == 2 ? y : y + height;
        // Sets the line across the edge. At edge 100, a width of 1 fills pixel 99, a width of 2
        // fills 99 and 100, and a width of 3 fills 98 to 100.
        const float first = edge - 1 - u;
        // Lines start one pixel before the cell and are one pixel longer than it, so those of
        // adjoining sides meet at the corners.
        const float start = horizontal ? x - 1 : y - 1;
        const float length = (horizontal ? width : height) + 1;
        switch (pattern_of(border.style)) {
            case Pattern::solid:
                piece(painter, horizontal, start, length, first, static_cast<float>(l), colour);
                break;
            case Pattern::hair: {
                colour.a = tavrinel_ui::color::to_byte(static_cast<float>(colour.a) * 0.6f);
                piece(painter, horizontal, start, length, first, 1, colour);
                break;
            }
            case Pattern::two_lines:
                // Two lines of one pixel with the pixel at edge - 1 left open between them, which
                // together take the 3 px the width table gives this style.
                piece(painter, horizontal, start, length, edge - 2, 1, colour);
                piece(painter, horizontal, start, length, edge, 1, colour);
                break;
            case Pattern::dashes:
            case Pattern::dots: {
                const bool dots = pattern_of(border.style) == Pattern::dots;
                const float on = dots ? 1.f : 4.f;
                const float period = dots ? 2.f : 6.f;
                if (!(length > 0)) break;
                // Bounded by the cell's length; a NaN or endless one draws nothing.
                if (!std::isfinite(length) || length > 1e6f) break;
                // The last stroke is cut at the end. A length of 21 has dashes at 0, 6, 12 and 18,
                // and the last is 3 px long instead of 4.
                for (float at = 0; at < length; at += period)
                    piece(painter, horizontal, start + at, std::min(on, length - at), first, static_cast<float>(l),
                          colour);
                break;
            }
        }
    }
}

Color cell_ink(const book::CellStyle& style, bool error, const tavrinel_ui::widgets::Theme& theme, bool dark) {
    if (error && !style.color) return theme[colour::danger];
    if (style.color) {
        // Black text on an unfilled cell would vanish against a dark look, so it takes the theme's
        // text colour. With a fill behind it, black stays black.
        if (*style.color == 0 && !style.fill && dark) return theme[colour::text];
        return opaque(*style.color);
    }
    if (style.fill) {
        const auto linear = [](std::uint32_t channel) {
            const double v = static_cast<double>(channel & 0xFF) / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        const std::uint32_t f = *style.fill;
        // Relative luminance of the fill, from its channels turned from sRGB to linear light.
        // Yellow 0xFFFF00 gives about 0.93 and gets dark ink; mid grey 0x808080 gives about 0.22
        // and gets white.
        const double lum = 0.2126 * linear(f >> 16) + 0.7152 * linear(f >> 8) + 0.0722 * linear(f);
        return lum > 0.35 ? Color{26, 26, 26, 255} : Color{255, 255, 255, 255};
    }
    return theme[colour::text];
}

bool mono_font(std::string_view name) {
    std::string lower(name);
    // Lowers ASCII letters only, which is enough for the Latin words sought. They may stand
    // anywhere in the name, so "Courier New" matches.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower.find("consolas") != std::string::npos || lower.find("courier") != std::string::npos ||
           lower.find("mono") != std::string::npos;
}

}  // namespace tavrinel_vizaza::app::format

/*
 * Draws one icon of a named icon set as plain shapes scaled to the given square. draw_icon finds
 * the set's size, limits the index to it, and picks the shape from parts of the set's name; a name
 * that matches no other shape gets a coloured disc. Index 0 is the lowest icon and the last index
 * the highest, and index_color follows the same order. There is no state, so equal arguments give
 * equal drawings.
 */
#include "tavrinel-vizaza/app/cond/icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tavrinel-vizaza/model/cond_rule.h"

namespace tavrinel_vizaza::cond {

namespace {

using tavrinel_ui::paint::Point;

constexpr std::uint32_t LOWEST = 0xD93B3B;
constexpr std::uint32_t HIGHEST = 0x2E9E4F;
constexpr std::uint32_t MIDDLE = 0xF2B22E;
constexpr std::uint32_t SECOND_OF_FOUR = 0x404040;
constexpr std::uint32_t GRAY = 0x808080;
constexpr std::uint32_t BAR_ON = 0x2F6FC6;
constexpr std::uint32_t BAR_OFF = 0xCFD8E6;
constexpr std::uint32_t WHITE = 0xFFFFFF;

// In a set of four the colours run LOWEST, SECOND_OF_FOUR, MIDDLE, HIGHEST; in one of five,
// indexes 1 to 3 all get MIDDLE.
std::uint32_t index_color(std::size_t n, std::size_t m) {
    if (m == 0) return LOWEST;
    if (m + 1 >= n) return HIGHEST;
    return n == 4 && m == 1 ? SECOND_OF_FOUR : MIDDLE;
}

bool has(std::string_view name, std::string_view part) {
    return name.find(part) != std::string_view::npos;
}

// The angle is in radians, counter-clockwise from pointing right. Screen y grows downwards, hence
// the negated sine. With r = 10 the tip lies 9 from the centre and the head is 6 long and 9 wide.
void arrow(tavrinel_ui::paint::Painter& p, float cx, float cy, float r, double angle, std::uint32_t rgb) {
    const auto ink = painter_color(rgb);
    const float dx = static_cast<float>(std::cos(angle)), dy = static_cast<float>(-std::sin(angle));
    const float half = 0.9f * r, head = 0.6f * r, wing = 0.45f * r;
    const Point tip{cx + dx * half, cy + dy * half};
    const Point base{tip.x - dx * head, tip.y - dy * head};
    // The shaft stops at the base of the head, so its thick end does not show beside the tip.
    p.line(cx - dx * half, cy - dy * half, base.x, base.y, 2, ink);
    const std::array<Point, 3> tri{tip, Point{base.x - dy * wing, base.y + dx * wing},
                                   Point{base.x + dy * wing, base.y - dx * wing}};
    p.fill_polygon(tri, ink);
}

// The highest index gets a tick, index 0 a cross, and those between an exclamation mark. Drawn in
// white, so it needs the disc beneath it first.
void symbol_mark(tavrinel_ui::paint::Painter& p, float cx, float cy, float r, std::size_t n, std::size_t m) {
    const auto ink = painter_color(WHITE);
    const float w = std::max(1.5f, r * 0.25f);
    if (m + 1 >= n) {
        p.line(cx - 0.45f * r, cy, cx - 0.1f * r, cy + 0.35f * r, w, ink);
        p.line(cx - 0.1f * r, cy + 0.35f * r, cx + 0.5f * r, cy - 0.35f * r, w, ink);
    } else if (m == 0) {
        p.line(cx - 0.4f * r, cy - 0.4f * r, cx + 0.4f * r, cy + 0.4f * r, w, ink);
        p.line(cx - 0.4f * r, cy + 0.4f * r, cx + 0.4f * r, cy - 0.4f * r, w, ink);
    } else {
        p.line(cx, cy - 0.5f * r, cx, cy + 0.15f * r, w, ink);
        p.fill_circle(cx, cy + 0.42f * r, w * 0.6f, ink);
    }
}

}  // namespace

tavrinel_ui::color::Color painter_color(std::uint32_t rgb, std::uint8_t alpha) {
    // Each cast keeps the low eight bits: 0xD93B3B gives 217, 59, 59.
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
            alpha};
}

void draw_icon(tavrinel_ui::paint::Painter& p, const tavrinel_ui::geom::Rect& square, std::string_view name,
               std::uint8_t index) {
    const float s = std::min(square.w, square.h);
    // Written as a negation so that a NaN size returns too, along with zero and negative ones.
    if (!(s > 0)) return;
    const float left = square.x, top = square.y, r = s / 2, cx = left + r, cy = top + r;
    const std::size_t n = icon_count(name);
    // An index past the end draws the highest icon. The divisions by n - 1 further down need a set
    // of at least two icons.
    const std::size_t m = std::min<std::size_t>(index, n - 1);
    const std::uint32_t colour = index_color(n, m);
    if (has(name, "Arrows")) {
        // Spreads the icons from straight down to straight up: three arrows point at -90, 0 and 90
        // degrees, and five are 45 degrees apart.
        const double angle = (static_cast<double>(m) / static_cast<double>(n - 1) - 0.5) * std::numbers::pi;
        arrow(p, cx, cy, r, angle, name.ends_with("Gray") ? GRAY : colour);
    } else if (has(name, "Rating") || has(name, "Quarters")) {
        // A set of n icons has n - 1 rising bars, of which the first m are lit. With s = 16 and n
        // = 5 the bars are 3 wide and 4, 8, 12 and 16 high; index 0 lights none and index 4 all.
        const float step = s / static_cast<float>(n - 1);
        const float width = std::max(step - 1, 1.0f);
        for (std::size_t j = 0; j + 1 < n; ++j) {
            const float h = static_cast<float>(j + 1) * step;
            p.fill_rect({left + static_cast<float>(j) * step, top + s - h, width, h},
                        painter_color(j < m ? BAR_ON : BAR_OFF));
        }
    } else if (has(name, "Flags")) {
        p.line(left + 2, top + 1, left + 2, top + s - 1, 1.5f, painter_color(GRAY));
        const std::array<Point, 3> flag{Point{left + 3, top + 1}, Point{left + s - 1, top + 0.3f * s},
                                        Point{left + 3, top + 0.6f * s}};
        p.fill_polygon(flag, painter_color(colour));
    } else if (name == "4RedToBlack") {
        double red = std::trunc(217.0 * (1.0 - static_cast<double>(m) / static_cast<double>(n - 1)));
        red = std::clamp(red, 0.0, 255.0);
        // With four icons the red part runs 217, 144, 72, 0. The floor of 48 equals the fixed
        // green and blue of 0x30, so the last disc is a neutral dark grey.
        if (red < 49) red = 48;
        p.fill_circle(cx, cy, 0.85f * r, painter_color((static_cast<std::uint32_t>(red) << 16) | 0x3030));
    } else {
        p.fill_circle(cx, cy, 0.85f * r, painter_color(colour));
        if (name.starts_with("3Symbols")) symbol_mark(p, cx, cy, r, n, m);
    }
}

}  // namespace tavrinel_vizaza::cond

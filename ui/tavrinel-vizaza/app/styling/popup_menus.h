#pragma once
// What the ribbon pop-ups hold beside the static menus' rows (app/ribbon/menu_rows.h)
// and where they sit: the colour grids' colours, the borders, font sizes and
// font names, each pop-up's size and its placement and outside-press rule.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tavrinel-vizaza/app/styling/popup.h"

namespace tavrinel_vizaza::app::format {

struct PopupRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(float px, float py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// What some pop-ups' heights depend on.
struct SizeInputs {
    std::size_t recent_colors = 0;
    std::size_t recent_functions = 0;
    std::size_t cond_rows = 0;  // rows of the conditional submenu
    float filter_height = 0;    // the autofilter drop-down's, from its filter state
};

struct PopupSize {
    float width = 0, height = 0;
};

PopupSize popup_size(const Menu& menu, const SizeInputs& in);

// 2 px below the opener, kept 8 px inside the right and bottom edges and at
// least 8 px from the left; nothing keeps it below the top.
PopupRect place_popup(const PopupRect& anchor, const PopupRect& area, PopupSize size);

// A press outside both the pop-up and its opener closes it; a press on the
// opener is the opener's to toggle.
bool press_closes(float px, float py, const PopupRect& popup, const PopupRect& anchor);

// Static menus: one 28 px row each from y + 8, inset 4 px.
inline constexpr float MENU_ROW = 28;
PopupRect menu_row_rect(const PopupRect& popup, std::size_t row);

// Colour grids.
inline constexpr std::size_t THEME_COLUMNS = 10;
inline constexpr std::size_t THEME_ROWS = 6;
inline constexpr std::size_t STANDARD_COLORS = 10;
// Only one row of recent colours fits the pop-up's width.
inline constexpr std::size_t RECENT_COLORS_SHOWN = 10;

// A channel-wise tint: lighten towards white for t >= 0, darken for t < 0.
std::uint32_t tint(std::uint32_t rgb, double t);
// The theme grid by row then column, computed once.
const std::array<std::uint32_t, THEME_COLUMNS * THEME_ROWS>& theme_colors();
struct NamedColor {
    std::string_view name;
    std::uint32_t rgb;
};
const std::array<NamedColor, STANDARD_COLORS>& standard_colors();
// Swatch places: theme index 0-59 row by row, standard 100-109, recent 200 up.
PopupRect swatch_rect(const PopupRect& popup, std::size_t index);
// "Другие цвета…", moved down by the recent colours' row.
PopupRect more_colors_rect(const PopupRect& popup, bool has_recent);
// "#4472C4".
std::array<char, 8> hex_name(std::uint32_t rgb);

// Borders: the presets in menu order with their labels, then the drawing modes.
struct BorderRow {
    std::string_view label;
    std::uint8_t preset;
};
const std::array<BorderRow, 9>& border_rows();
const std::array<std::string_view, 3>& border_draw_rows();

// Font sizes and names.
const std::array<std::uint8_t, 16>& font_sizes();
// The row showing the current size (hundredths of a point, 0 unknown as 11).
std::optional<std::size_t> current_font_size_row(std::uint32_t hundredths);
const std::array<std::string_view, 6>& font_names();
// The row showing the current face; an empty name counts as "Calibri".
std::optional<std::size_t> current_font_name_row(std::string_view name);

}  // namespace tavrinel_vizaza::app::format

#pragma once
// The sheet tab bar between the grid and the status bar: one tab per
// visible sheet, the rename box, the two scroll arrows and "Новый лист".
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "tavrinel-ui/text/fonts.h"

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

namespace tab_bar {

// Room for the two arrows left of the strip and for "+" right of it.
inline constexpr float ARROWS_ROOM = 60;
inline constexpr float PLUS_ROOM = 44;
inline constexpr float MIN_STRIP = 60;
// A tab being renamed keeps room to type in however short its name.
inline constexpr float RENAME_MIN_WIDTH = 80;
// Characters of a label shaped and drawn: the workbook takes 31, and a
// pasted megabyte must not be shaped every frame.
inline constexpr std::size_t SHOWN_CHARS = 256;

// A tab's width with its 2 px gap: the label and its padding.
float tab_width(const tavrinel_ui::text::Fonts& fonts, std::string_view label, bool active, bool renaming);

// The first shown tab when the strip is fitted to the active one at
// `active` of `count` tabs: no later than it, and advanced until the tabs
// up to it fit. Only the widths of tabs that can show are asked for.
std::uint32_t fitted_first(const std::function<float(std::uint32_t)>& width, std::uint32_t count, std::uint32_t first,
                           std::uint32_t active, float room);

// Region 10: the popped-out ribbon, then the bar.
void frame(App& app, Pass& pass);

}  // namespace tab_bar
}  // namespace tavrinel_vizaza::app

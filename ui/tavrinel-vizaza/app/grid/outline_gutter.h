#pragma once
// The outline gutters left of the row headers and above the column headers:
// their sizes, the level buttons and the groups' brackets and buttons over
// the visible lines.
#include <cstdint>
#include <string>
#include <vector>

#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app::outline_gutter {

inline constexpr float LEVEL_STEP = 16;
inline constexpr float GUTTER_PAD = 6;
// Looking for a group's first line walks back at most this far; a longer
// group is named from where the walk stopped.
inline constexpr std::uint32_t GROUP_WALK = 65'536;

// The strip an axis's deepest level needs: 16 px a level and one more, and
// 6 px; none without levels.
float strip(std::uint8_t deepest);

// The strips of the active sheet: the row gutter's width and the column
// gutter's height; none in a split window or without headings.
std::pair<float, float> strips(const App& app);

// One group whose summary line is visible.
struct Group {
    std::uint32_t first = 0, last = 0;  // the detail lines
    std::uint32_t summary = 0;
    std::uint8_t level = 1;
    bool collapsed = false;
};

// The groups of one axis whose summary line is among `visible` (ascending
// indices of lines on screen), summaries below and right.
std::vector<Group> groups(const App& app, bool rows, const std::vector<std::uint32_t>& visible, std::uint8_t deepest);

// "Скрыть детали строк 3–5" and the like.
std::string group_name(const Group& g, bool rows);

// Draws both gutters round the grid rectangle (`full` is the area before
// the strips were taken off) and acts on at most one click.
void frame(App& app, tavrinel_ui::widgets::Ui& ui, const Box& grid, const Box& full);

}  // namespace tavrinel_vizaza::app::outline_gutter

#pragma once
// The title row's arithmetic: the search box's width and how the document
// tabs share the strip.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace tavrinel_write::app::titlebar {

inline constexpr float WINDOW_BUTTONS_WIDTH = 138;  // three 46-px buttons
inline constexpr float WINDOW_BUTTON_WIDTH = 46;
inline constexpr float TAB_MIN = 36;
inline constexpr float TAB_MAX = 220;
inline constexpr float TAB_GAP = 4;
inline constexpr float TAB_HEIGHT = 28;
inline constexpr float TABS_FROM_MARK = 28;  // the mark and its margin
// The mark's margins, the mark itself, the new-tab button and its margin.
inline constexpr float STRIP_RESERVE = 82;
inline constexpr float WIDE_STRIP_SEARCH = 160;  // a search box wider than this splits the row
inline constexpr float SEARCH_MIN_WINDOW = 900;
inline constexpr float SEARCH_MAX = 320;
inline constexpr float SEARCH_SIDES = 520;
inline constexpr float MARK_LEFT = 12;
inline constexpr float MARK_SIZE = 18;
inline constexpr float NEW_TAB_SIZE = 24;
inline constexpr float UNDO_SIZE = 26;

// B: the command search box's width in a row W wide.
float search_width(float width);

struct StripInput {
    float width = 0;  // W
    float right = 0;  // R
    float mark_x = 0;
    std::span<const float> natural;  // each tab's natural width, in strip order
    std::optional<std::size_t> active;
};

struct Strip {
    float available = 0;   // F
    float active_cap = 0;  // A
    float other_cap = 0;   // O
    std::vector<float> widths;
};

Strip strip(const StripInput& in);

}  // namespace tavrinel_write::app::titlebar

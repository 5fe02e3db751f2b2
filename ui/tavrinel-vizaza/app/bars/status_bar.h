#pragma once
// The status bar: the input mode, the protection and filter items, the
// notice, the selection's statistics, the three views and the zoom.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_vizaza::app {

struct App;
struct Pass;
struct SelStats;

namespace status_bar {

// Zoom the bar's control may set, whatever the control itself allows.
inline constexpr float MIN_ZOOM = 0.25f;
inline constexpr float MAX_ZOOM = 4.0f;
// Digits shown in all of a statistic: the integer part's and the decimals'.
inline constexpr int STAT_DIGITS = 11;

// The text left in the bar for the window's current input mode.
inline constexpr std::string_view READY_TEXT = "Готово";
std::string_view mode_text(const App& app);
// The mode as the bar shows it: none in place of "Готово" while the
// recalculation's progress shows.
std::string_view shown_mode(const App& app);

// A statistic's value: 11 digits in all, 10 decimals when not finite.
std::string stat_number(double value);

struct StatItem {
    std::string label;
    std::string value;
};
// The items the flags choose, in the bar's order; none for a single cell or
// an empty selection (`several` is whether it covers more than one cell).
std::vector<StatItem> stat_items(const SelStats& stats, std::uint8_t flags, bool several);

// Region 11.
void frame(App& app, Pass& pass);

}  // namespace status_bar
}  // namespace tavrinel_vizaza::app

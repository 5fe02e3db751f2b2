#pragma once
// The head of every frame (buffer, notice, modal answer, key tips,
// shortcuts, active-cell style, bands, ribbon host) and the window bands.
#include <cstdint>

#include "tavrinel-ui/geom.h"

namespace tavrinel_vizaza::app {

struct App;
struct Pass;

inline constexpr std::uint8_t KEYTIPS_TABS = 0;
inline constexpr std::uint8_t KEYTIPS_COMMANDS = 1;
inline constexpr std::uint8_t KEYTIPS_OFF = 2;

inline constexpr float TITLE_BAR_HEIGHT = 36;
inline constexpr float RIBBON_HEIGHT = 126;
inline constexpr float RIBBON_COLLAPSED_HEIGHT = 35;
inline constexpr float FORMULA_BAR_HEIGHT = 30;
inline constexpr float FORMULA_BAR_EXPANDED_HEIGHT = 90;
inline constexpr float STATUS_BAR_HEIGHT = 24;
inline constexpr float SHEET_TABS_HEIGHT = 28;

// The window's horizontal bands; every later region draws inside them. The
// ribbon band is kept whether or not a ribbon is drawn in it.
struct Bands {
    tavrinel_ui::geom::Rect title, ribbon, formula_bar, grid, sheet_tabs, status;
    friend bool operator==(const Bands&, const Bands&) = default;
};

Bands bands_for(const tavrinel_ui::geom::Rect& window, bool ribbon_collapsed, bool show_formula_bar,
                bool formula_bar_expanded);

// Region 1 of the frame.
void frame_head(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app

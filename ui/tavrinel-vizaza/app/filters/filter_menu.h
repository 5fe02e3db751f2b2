#pragma once
// The autofilter drop-down's pieces its host and the grid share: the size,
// and the identity and name of a column's filter button.
#include <cstdint>
#include <string>

#include "tavrinel-ui/ui.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

inline constexpr float FILTER_MENU_WIDTH = 260;
// The button in a header cell of the filter range: its side, and how far its
// left edge stands from the cell's right edge.
inline constexpr float FILTER_BUTTON_SIDE = 17;
inline constexpr float FILTER_BUTTON_INSET = 19;

tavrinel_ui::ui::Id filter_button_id(std::uint32_t column);
// The header's displayed text, or the column letters when it shows nothing.
std::string filter_header_text(const App& app, std::uint32_t column);

}  // namespace tavrinel_vizaza::app

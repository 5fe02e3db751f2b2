#pragma once
// The ribbon band: the File button, the seven tabs, the group panel with its
// groups shrunk to one button when they do not fit, each group's controls,
// the group pop-up of a collapsed group, and the key tips over them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ui/ui.h"
#include "tavrinel-ui/widgets.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app::ribbon {

using tavrinel_ui::ui::Id;

inline constexpr float PANEL_HEIGHT = 92;
inline constexpr float STRIP_HEIGHT = 34;
// A group pop-up never drawn before has no measured width yet.
inline constexpr float FLYOUT_DEFAULT_WIDTH = 260;
// Gap between the group pop-up and the window's sides.
inline constexpr float FLYOUT_MARGIN = 4;

inline constexpr std::string_view GROUP_SUFFIX = ": группа";
inline constexpr std::string_view MENU_SUFFIX = ": меню";
inline constexpr std::string_view OPTIONS_SUFFIX = ": параметры";
inline constexpr std::string_view PAINTER_PINNED = "Формат по образцу закреплён: выделяйте ячейки, Esc — закончить";

Id file_id();
Id tab_id(std::size_t tab);
Id group_id(std::size_t tab, std::size_t group);

// The band in the head (expanded, or collapsed and not peeking).
void frame(App& app, Pass& pass);
// After the grid: a peeking ribbon over it, then the group pop-up.
void overlays(App& app, Pass& pass);

// The ribbon in its rectangle.
void draw(App& app, Pass& pass, const tavrinel_ui::geom::Rect& band);
// The controls of one group from (x, top); the right edge they reach.
float items(App& app, Pass& pass, std::size_t tab, std::size_t group, float x, float top);
// The group pop-up of a collapsed group.
void group_popup(App& app, Pass& pass);

// Which groups of a tab draw collapsed in this width.
std::vector<bool> fit(const App& app, const tavrinel_ui::widgets::Ui& ui, std::size_t tab, float width);
float collapsed_slot(const tavrinel_ui::widgets::Ui& ui, std::string_view label);
void large_glyph(tavrinel_ui::widgets::Ui& ui, const tavrinel_ui::geom::Rect& button, std::string_view label,
                 std::string_view glyph, tavrinel_ui::color::Color colour);

// Whether a toggle-like command shows checked.
bool checked(const App& app, const Cmd& command);
// The font-size combo's text: hundredths of a point, 0 the default 11.
std::string font_size_text(std::uint32_t hundredths);
// The font-name combo's text.
std::string_view font_name_text(const App& app);

// Key tips over the ribbon.
std::vector<KeytipTarget> keytip_targets(const App& app);
void keytip_press(App& app, char32_t typed);

}  // namespace tavrinel_vizaza::app::ribbon

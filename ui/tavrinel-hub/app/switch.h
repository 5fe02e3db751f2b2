#pragma once
// The on/off switch of a setting: a track whose knob and colour show the
// state, the label beside it, the whole row one control. A check icon on a
// button reads as "on" whatever the state; this draws the state itself.
#include <string_view>

#include "tavrinel-ui/geom.h"
#include "tavrinel-ui/ui.h"
#include "tavrinel-ui/widgets.h"

namespace tavrinel_hub::app {

inline constexpr float SWITCH_WIDTH = 34, SWITCH_HEIGHT = 18;
inline constexpr std::string_view SWITCH_ON = "вкл.", SWITCH_OFF = "выкл.";

// True when clicked this frame.
bool setting_switch(tavrinel_ui::widgets::Ui& ui, tavrinel_ui::ui::Id id, tavrinel_ui::geom::Rect row,
                    std::string_view label, bool on);

}  // namespace tavrinel_hub::app

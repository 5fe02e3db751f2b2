#pragma once
// The four theme choices the settings page and the welcome offer, with the
// value each writes to "theme".

#include <array>

#include "tavrinel-hub/model/settings.h"

namespace tavrinel_hub::app {

struct ThemeButton {
    const char* label;
    const char* value;
    settings::ThemeChoice theme;
};

inline constexpr std::array<ThemeButton, 4> THEME_BUTTONS = {{
    {"Как в системе", "system", settings::ThemeChoice::System},
    {"Светлая", "light", settings::ThemeChoice::Light},
    {"Тёмная", "dark", settings::ThemeChoice::Dark},
    {"Высокий контраст", "hc", settings::ThemeChoice::HighContrast},
}};

}  // namespace tavrinel_hub::app

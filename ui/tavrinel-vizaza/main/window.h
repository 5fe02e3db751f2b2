#pragma once
// The window mode: the App from the command line and the saved settings, the
// broker, the bundled fonts and the one window, run until it closes.
#include <expected>
#include <string>

#include "tavrinel-core/settings_store.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/main/options.h"

namespace tavrinel_vizaza {

inline constexpr char WINDOW_TITLE[] = "Quobrix Vizaza";
inline constexpr char SETTINGS_FILE[] = "settings.tsv";
// The window's start without an X server, then the display asked for.
inline constexpr char NO_DISPLAY_TEXT[] = "нет дисплея / cannot open the display: ";
inline constexpr std::uint32_t MAX_NEW_SHEETS = 255;

// The saved settings the window starts with. The theme only when the command
// line gave none; a new workbook of more sheets only when the one shown is
// untouched.
void apply_settings(app::App& app, const tavrinel_core::settings_store::Values& values, bool theme_given);

// The profile's settings; nothing when the file is missing or refused.
tavrinel_core::settings_store::Values saved_settings();

// Success when the window closed; the error names the step that failed.
std::expected<void, std::string> run_window(const Opts& opts);

}  // namespace tavrinel_vizaza

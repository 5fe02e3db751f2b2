#pragma once
// The window mode: the App from the command line and the saved settings, the
// broker, the bundled fonts and the one window, run until it closes.
#include <expected>
#include <string>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/main/options.h"
#include "tavrinel-vizaza/model/settings.h"

namespace tavrinel_vizaza {

inline constexpr char WINDOW_TITLE[] = "Quobrix Vizaza";

// The saved settings the window starts with. The theme only when the command
// line gave none; a new workbook of more sheets only when the one shown is
// untouched.
void apply_settings(app::App& app, const settings::Settings& saved, bool theme_given);

// Success when the window closed; the error names the step that failed.
std::expected<void, std::string> run_window(const Opts& opts);

}  // namespace tavrinel_vizaza

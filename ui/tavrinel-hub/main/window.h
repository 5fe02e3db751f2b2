#pragma once
// The start centre's window: the App with its back-ends over the profile,
// the fonts, and the host loop in a real window until it closes.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/main/command_line.h"

namespace tavrinel_hub {

inline constexpr std::string_view WINDOW_TITLE = "Quobrix";
inline constexpr std::string_view FONTS_TEXT = "шрифты вшиты / fonts are bundled";
inline constexpr std::string_view SUPPORT_FILE = "quobrix-support.zip";
// A timed run past a century never ends on its own; the cap keeps the
// deadline and the timer's sleep inside the clock's range.
inline constexpr std::uint64_t QUIT_AFTER_CAP_MS = 100ull * 365 * 24 * 3600 * 1000;

// The App's parts that the live window sets over the profile folder: the
// template roots, settings, recovery, dictionaries, support path, theme.
void wire_profile(app::App& app, const Opts& opts, const std::filesystem::path& profile);

// The error names the call that failed ("XOpenDisplay", "XCreateWindow"),
// "XIO" when the display went away, or the fonts' text.
std::expected<void, std::string> run_window(std::string_view title, Size size, Opts opts);

}  // namespace tavrinel_hub

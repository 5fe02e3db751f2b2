#pragma once
// What a fresh App holds before its first frame: the command line's paths,
// a template and the demonstration data.
#include <expected>
#include <string>
#include <string_view>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/main/options.h"

namespace tavrinel_vizaza {

inline constexpr char TEMPLATE_TEXT[] = "шаблон / template: ";
inline constexpr char DEMO_TEXT[] = "демо / demo: ";

// Whether the text names one of the 30 built-in workbook templates.
bool is_template_id(std::string_view text);

// Every path in order into the one App, then the demo (only without paths),
// then the template; the theme and PDF scope copied last. Interactive: each
// failure is printed and the rest goes on; otherwise the first is returned.
std::expected<void, std::string> open_initial(app::App& app, const Opts& opts, bool interactive);

// The file at `path` (its own bytes) as the App's workbook. In a window
// (`stored`) with the values the file stores at once and the recalculation
// off the window thread; otherwise computed before this returns.
std::expected<void, std::string> open_path(app::App& app, const std::string& path, bool stored = false);

}  // namespace tavrinel_vizaza

#pragma once
// From process start to the window: the command line, the App and its
// first tabs, and the window's run until it closes.
#include <expected>
#include <string>

#include "tavrinel-platform/window.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/model/args.h"

namespace tavrinel_write {

inline constexpr char WINDOW_TITLE[] = "Quobrix Duver";
inline constexpr char FONTS_TEXT[] = "шрифты вшиты / fonts are bundled";
inline constexpr char TEMPLATE_TEXT[] = "шаблон / template: ";

// The process's exit status: 0 after the window closed, 1 when the window
// could not be made or a start-up step is missing, 2 for a bad command line.
int main(int argc, char** argv);

// Opens the window for the App and runs it until it closes; the error names
// the call that failed.
std::expected<void, std::string> run_window(app::App& app, const Opts& opts, const tavrinel_platform::Config& config);

// Recovery on (unless "QUOBRIX_NO_RECOVER" or "--quit-after"): orphaned
// copies of the profile's recovery folder adopted, the autosave interval set.
void start_recovery(app::App& app, const Opts& opts);
// Unless a theme is chosen already, the one "settings.tsv" names.
void apply_theme(app::App& app);

// The tabs the window starts with; a path that does not open is reported on
// standard error and the others still open.
void open_initial(app::App& app, const Opts& opts);

}  // namespace tavrinel_write

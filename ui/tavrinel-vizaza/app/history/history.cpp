/*
 * Reads the kept versions of the saved workbook and fills the version dialog with a label for
 * each. An unsaved book gets a message instead, and a failed listing still opens the dialog, with
 * the error as its note.
 */
#include "tavrinel-vizaza/app/history/history.h"

#include <filesystem>

#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

namespace fd = tavrinel_ui::filedialog;

// The time is divided from milliseconds: 3723000 gives 3723 seconds and the digits "03".
std::string version_label(const tavrinel_ffi::file_history::Entry& entry) {
    const std::uint64_t seconds = entry.time / 1000;
    const auto s = static_cast<unsigned>(seconds % 60);
    std::string text = fd::date_text(seconds) + ":";
    text += static_cast<char>('0' + s / 10);
    text += static_cast<char>('0' + s % 10);
    return text + " UTC · " + fd::size_text(entry.size);
}

void App::show_history() {
    if (!commit_edit(0, 0)) return;
    if (!saved_path) {
        say(std::string(SAVE_FIRST_TEXT), false);
        return;
    }
    const std::string path = *saved_path;
    file_view = false;
    HistoryState state;
    state.path = path;
    if (auto listed = tavrinel_ffi::file_history::list(std::filesystem::path(path)))
        state.entries = std::move(*listed);
    else
        state.dialog.note = std::string(HISTORY_UNAVAILABLE_TEXT) + listed.error().text;
    state.dialog.name = fd::lossy_utf8(std::filesystem::path(path).filename().native());
    // Labels keep the order of state.entries, so a row index in the dialog finds its entry.
    for (const auto& e : state.entries) state.dialog.entries.push_back(version_label(e));
    history_dialog = std::move(state);
}

}  // namespace tavrinel_vizaza::app

/*
 * Runs the version dialog for one frame while it is the topmost modal, and opens a restored copy
 * of the chosen version. The state leaves the app for the length of the frame and goes back unless
 * the user closed the dialog or the copy opened.
 */
#include "tavrinel-vizaza/app/history/history_dialog.h"

#include <filesystem>
#include <utility>

#include "tavrinel-vizaza/app/files/files.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app::version_history {

namespace hd = tavrinel_ui::history;

namespace {

constexpr std::string_view MODAL_NAME = "версии файла / version history";

// The error text, or none once the copy opened.
std::optional<std::string> restored(App& app, Pass& pass, const HistoryState& state, std::size_t index) {
    if (index >= state.entries.size()) return std::string(UNAVAILABLE_TEXT);
    auto copy = tavrinel_ffi::file_history::restore_copy(std::filesystem::path(state.path), state.entries[index]);
    if (!copy) return copy.error().text;
    const std::string path = copy->native();
    auto opened = app.open_here_or_new(path, pass.requests);
    // The copy already exists at this point, so a failed opening still tells the user where it
    // lies.
    if (!opened) return std::string(COPY_SAVED_TEXT) + files::shown(path) + ". " + opened.error();
    return std::nullopt;
}

}  // namespace

bool claims(const App& app) {
    const ModalKind* top = topmost_modal(app);
    return app.history_dialog && !app.import_failure && top && top->name == MODAL_NAME;
}

void frame(App& app, Pass& pass) {
    if (!claims(app)) return;
    HistoryState state = std::move(*app.history_dialog);
    // A moved-from optional still holds a value, so it must be reset; otherwise the test at the
    // end would find a dialog and drop this state.
    app.history_dialog.reset();
    const std::size_t before = state.dialog.selected;
    const hd::HistoryOutcome outcome = state.dialog.frame(pass.ui, pass.window);
    // A row clicked is marked only in the next frame.
    if (state.dialog.selected != before) pass.requests.repaint = true;
    if (outcome.action == hd::HistoryAction::Close) {
        pass.requests.repaint = true;
        return;
    }
    if (outcome.action == hd::HistoryAction::OpenCopy) {
        pass.requests.repaint = true;
        auto error = restored(app, pass, state, outcome.index);
        if (!error) return;
        // The error becomes the note, and the dialog stays for another choice.
        state.dialog.note = std::move(*error);
    }
    // Opening the copy may have shown why it failed; this dialog waits under it.
    if (!app.history_dialog) app.history_dialog = std::move(state);
}

}  // namespace tavrinel_vizaza::app::version_history

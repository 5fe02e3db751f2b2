/*
 * Runs the app's file dialog for one frame and carries out the path the user chose. What an Open
 * or Save result means depends on flags in the app (import, compare, PDF export, close after
 * saving), which `opened` and `saved` read and clear. Both return whether the dialog must stay
 * open, which happens on an error, shown as the dialog's own message. `frame` holds the dialog
 * outside the app while this runs and puts it back only if it stays.
 */
#include "tavrinel-vizaza/app/files/file_dialog_host.h"

#include <utility>

#include "tavrinel-vizaza/app/files/files.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app::file_dialog_host {

namespace fd = tavrinel_ui::filedialog;

namespace {

constexpr std::string_view MODAL_NAME = "окно файлов / file dialog";

// Without this, a cancelled import would leave its flag set and the next plain Open would be taken
// for an import.
void clear_requests(App& app) {
    app.file_dialog_exports_pdf = app.file_dialog_imports = app.file_dialog_compares = false;
    app.close_after_dialog_save = false;
}

// Keeps the dialog open (true) with the error as its message.
bool kept_with(fd::FileDialog& dialog, std::optional<std::string> error) {
    if (!error) return false;
    dialog.message = std::move(*error);
    return true;
}

bool opened(App& app, Pass& pass, fd::FileDialog& dialog, const std::string& path) {
    if (std::exchange(app.file_dialog_imports, false)) {
        if (auto refused = app.open_import(path)) {
            // The exchange above has cleared the flag; it is set again because the dialog stays
            // open and the next path chosen in it must still be an import.
            app.file_dialog_imports = true;
            return kept_with(dialog, std::move(refused));
        }
        return false;
    }
    if (std::exchange(app.file_dialog_compares, false)) {
        if (auto compared = app.compare_with(path); !compared) {
            app.file_dialog_compares = true;
            return kept_with(dialog, std::move(compared.error()));
        }
        return false;
    }
    auto here = app.open_here_or_new(path, pass.requests);
    // Three outcomes: an error keeps the dialog, false means the path went to a new window, true
    // means it opened here. The last is not announced while a background job is present.
    if (!here) return kept_with(dialog, std::move(here.error()));
    if (!*here)
        app.say(std::string(NEW_WINDOW_TEXT) + files::shown(path), false);
    else if (!app.bulk_job)
        app.say(std::string(OPENED_TEXT) + files::shown(path), false);
    return false;
}

bool saved(App& app, Pass& pass, fd::FileDialog& dialog, const std::string& path) {
    if (std::exchange(app.file_dialog_exports_pdf, false)) {
        auto pages = app.export_print_pdf(path);
        if (!pages) {
            app.file_dialog_exports_pdf = true;
            return kept_with(dialog, std::move(pages.error()));
        }
        app.say("PDF сохранён (" + std::to_string(*pages) + " стр.): " + files::shown(path), false);
        return false;
    }
    // Read before the save call, so quitting rests on the flag as it stood when the path was
    // chosen.
    const bool closing = app.close_after_dialog_save;
    const save_guard::SaveResult result = app.save_dialog_chosen(path);
    // Only a failure keeps the dialog. `Asked` lets it go without a message and without quitting.
    if (result.kind == save_guard::SaveResult::Failed) return kept_with(dialog, result.text);
    if (result.kind == save_guard::SaveResult::Saved) {
        app.say(std::string(SAVED_TEXT) + files::shown(result.text), false);
        if (closing) pass.requests.quit = true;
    }
    return false;
}

}  // namespace

bool claims(const App& app) {
    const ModalKind* top = topmost_modal(app);
    return app.file_dialog && !app.import_failure && top && top->name == MODAL_NAME;
}

void frame(App& app, Pass& pass) {
    if (!claims(app)) return;
    // Moving the dialog out and emptying the slot lets a handler place a new dialog in the app;
    // the last line then leaves that one alone.
    fd::FileDialog dialog = std::move(*app.file_dialog);
    app.file_dialog.reset();
    const bool input = has_input(pass.ui.interaction);
    // The suggested name stands selected as in the window's other fields.
    dialog.name_selection = tavrinel_ui::widgets::slot::selected;
    const fd::FileDialogOutcome outcome = dialog.frame(pass.ui, pass.window);
    if (dialog.copy_request) pass.requests.clipboard = std::move(*std::exchange(dialog.copy_request, std::nullopt));
    if (input || outcome.action != fd::Action::Pending) pass.requests.repaint = true;
    bool keep = false;
    switch (outcome.action) {
        case fd::Action::Pending:
            keep = true;
            break;
        case fd::Action::Cancel:
            clear_requests(app);
            break;
        case fd::Action::Open:
            keep = opened(app, pass, dialog, outcome.path.native());
            break;
        case fd::Action::Save:
            keep = saved(app, pass, dialog, outcome.path.native());
            break;
    }
    // A result may have opened another dialog in its place (none does today).
    if (keep && !app.file_dialog) app.file_dialog = std::move(dialog);
}

}  // namespace tavrinel_vizaza::app::file_dialog_host

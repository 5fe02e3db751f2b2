// The window's close request: unsaved changes ask first, a running
// background edit is cancelled and the window closes once it stopped.
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

void App::request_close(Requests& requests) {
    if (bulk_job) {
        bulk_job->close_after = true;
        bulk_job->cancel->request();
        return;
    }
    commit_edit(0, 0);
    // A word half added to the user dictionary: the addition notice first.
    if (spell.write) {
        spell_close_waits = true;
        spell_notice = true;
        return;
    }
    if (dirty) {
        close_warning = true;
        return;
    }
    requests.quit = true;
    // The shell reads the flag when the request came from outside a frame.
    close_request = true;
}

// The prompt's "save": the same guard as any save, closing once it wrote.
// A never-saved book asks for its path first, as a pending question.
save_guard::SaveResult App::save_from_close_prompt() {
    close_warning = false;
    if (!saved_path) {
        close_after_dialog_save = true;
        save_as_dialog();
        return {save_guard::SaveResult::Asked, {}};
    }
    save_guard::SaveResult result = request_save_at(*saved_path, true);
    if (result.kind == save_guard::SaveResult::Saved) close_request = true;
    return result;
}

}  // namespace tavrinel_vizaza::app

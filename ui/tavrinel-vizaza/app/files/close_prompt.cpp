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
    if (dirty) {
        close_warning = true;
        return;
    }
    requests.quit = true;
    // The shell reads the flag when the request came from outside a frame.
    close_request = true;
}

}  // namespace tavrinel_vizaza::app

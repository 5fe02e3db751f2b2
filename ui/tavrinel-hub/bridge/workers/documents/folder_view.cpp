/*
 * Connects the folder page to its listing worker. The job, its result and the message live in
 * `jobs_`; the code here starts the supervisor, chooses the text for a failed reply and passes the
 * waker on.
 */
#include "tavrinel-hub/bridge/workers/documents/folder_view.h"

#include "tavrinel-hub/bridge/workers/documents/recents_worker.h"

namespace tavrinel_hub::folder_worker {

namespace fs = std::filesystem;

// 3 is the worker's STATUS_LIMIT. Its STATUS_FAILED, 1, has no case of its own and gets the
// general text.
const char* status_message(std::uint8_t status) {
    switch (status) {
        case 3:
            return TEXT_OVER_LIMIT;
        case static_cast<std::uint8_t>(content_worker::Outcome::TimedOut):
            return TEXT_TIMED_OUT;
        case static_cast<std::uint8_t>(content_worker::Outcome::Unavailable):
            return TEXT_NOT_STARTED;
        default:
            return TEXT_NOT_READ;
    }
}

FolderView::FolderView()
    : FolderView([] {
          auto c = content_worker::WorkerCommand::installed_for("--folder-worker");
          return c ? std::optional(std::move(*c)) : std::nullopt;
      }()) {}

FolderView::FolderView(std::optional<content_worker::WorkerCommand> command)
    : jobs_(shown_job::start<Supervisor>(std::move(command)), 0) {
    if (!jobs_.supervisor()) jobs_.unavailable(TEXT_UNAVAILABLE);
}

bool FolderJobs::same(const Key& a, const Key& b) {
    return recents_worker::same_path(a, b);
}

// The waker is called once straight away, even without a supervisor, so the window takes one look
// at the state reached before it was set.
void FolderView::set_waker(Waker waker) {
    if (jobs_.supervisor()) jobs_.supervisor()->set_waker(waker);
    if (waker && *waker) (*waker)();
}

std::shared_ptr<supervisor::Shared> FolderView::supervisor_shared() const {
    return jobs_.supervisor() ? jobs_.supervisor()->shared() : nullptr;
}

}  // namespace tavrinel_hub::folder_worker

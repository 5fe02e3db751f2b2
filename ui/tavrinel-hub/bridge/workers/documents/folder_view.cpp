#include "tavrinel-hub/bridge/workers/documents/folder_view.h"

#include "tavrinel-hub/bridge/workers/documents/recents_worker.h"

namespace tavrinel_hub::folder_worker {

namespace fs = std::filesystem;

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

FolderView::FolderView(std::optional<content_worker::WorkerCommand> command) {
    if (command)
        if (auto s = Supervisor::start(std::move(*command))) supervisor_.emplace(std::move(*s));
    if (!supervisor_) {
        failed_ = stop_reported_ = true;
        error_ = TEXT_UNAVAILABLE;
    }
}

void FolderView::advance() {
    token_ = token_ == UINT64_MAX ? 1 : token_ + 1;
    if (in_flight_) in_flight_->cancel();
}

void FolderView::activate(const std::optional<fs::path>& folder) {
    if (!folder) {
        if (!active_) return;
        advance();
        active_ = wanted_ = false;
        return;
    }
    const bool same = folder_ && recents_worker::same_path(*folder_, *folder);
    if (same && active_) return;
    advance();
    if (!same) {
        folder_ = *folder;
        entries_.clear();
        loaded_ = false;
    }
    active_ = wanted_ = true;
    failed_ = stop_reported_;
    if (!stop_reported_) error_.reset();
    schedule();
}

void FolderView::refresh() {
    if (!active_ || stop_reported_) return;
    advance();
    wanted_ = true;
    failed_ = false;
    error_.reset();
    schedule();
}

void FolderView::schedule() {
    if (!active_ || !wanted_ || failed_ || in_flight_ || !supervisor_ || !folder_) return;
    Job job{*folder_, tavrinel_base::CancelToken::make(), token_};
    if (!encode_job(job)) {
        failed_ = true;
        error_ = TEXT_PATH_TOO_LONG;
        return;
    }
    auto cancel = job.cancel;
    if (supervisor_->jobs().try_send(std::move(job)).status != tavrinel_base::SendStatus::Sent) {
        failed_ = stop_reported_ = true;
        error_ = TEXT_QUEUE_UNAVAILABLE;
        return;
    }
    in_flight_ = std::move(cancel);
    in_flight_token_ = token_;
    wanted_ = false;
}

bool FolderView::poll() {
    if (!supervisor_) return false;
    bool changed = false;
    if (auto got = supervisor_->replies().try_receive(); got.value && in_flight_ && got.value->id == in_flight_token_) {
        in_flight_.reset();
        if (active_ && got.value->id == token_) {
            if (got.value->status == 0) {
                entries_ = std::move(got.value->entries);
                loaded_ = true;
                error_.reset();
            } else {
                failed_ = true;
                error_ = status_message(got.value->status);
            }
            changed = true;
        }
    }
    if (!supervisor_->alive() && !stop_reported_) {
        stop_reported_ = failed_ = true;
        in_flight_.reset();
        error_ = TEXT_QUEUE_STOPPED;
        changed = true;
    }
    schedule();
    return changed;
}

void FolderView::set_waker(Waker waker) {
    if (supervisor_) supervisor_->set_waker(waker);
    if (waker && *waker) (*waker)();
}

std::shared_ptr<supervisor::Shared> FolderView::supervisor_shared() const {
    return supervisor_ ? supervisor_->shared() : nullptr;
}

}  // namespace tavrinel_hub::folder_worker

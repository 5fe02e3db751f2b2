/*
 * Shows the recent documents as the worker's last confirmed list with the queued changes laid over
 * it. add, pin and remove queue a change, and schedule sends the whole queue as one job, with at
 * most one in flight. poll must be called to take the answer, drop the changes it covers and send
 * what has gathered since. A failure stops sending but keeps the queue, until retry or a newly
 * accepted change clears it.
 */
#include "tavrinel-hub/bridge/workers/documents/file_recents.h"

#include <time.h>

#include "tavrinel-broker/apps.h"
#include "tavrinel-file-platform/platform.h"
#include "tavrinel-hub/bridge/workers/documents/recents_worker.h"

namespace tavrinel_hub::recents {

namespace fs = std::filesystem;
namespace rw = recents_worker;

namespace {

bool has_kind(const fs::path& p) {
    return tavrinel_broker::kind_from_path(p.native()).has_value();
}

// Applies one queued change to the shown list, as the worker will.
void show(std::vector<Recent>& list, const rw::Change& c) {
    if (c.kind == rw::REMOVE) {
        std::erase_if(list, [&](const Recent& r) { return rw::same_path(r.path, c.path); });
        return;
    }
    auto found = std::find_if(list.begin(), list.end(), [&](const Recent& r) { return rw::same_path(r.path, c.path); });
    // A pin or unpin of a path not listed adds it first, with the change's time as its opening;
    // for one already listed that time stays as it was.
    if (found == list.end()) {
        auto app = tavrinel_broker::kind_from_path(c.path.native());
        if (!app) return;
        list.push_back(Recent{c.path, static_cast<std::uint8_t>(*app), c.time, 0, false, false});
        found = list.end() - 1;
        if (c.kind == rw::ADD) return;
    }
    if (c.kind == rw::ADD)
        found->opened = c.time;
    else
        found->pinned = c.kind == rw::PIN;
}

}  // namespace

std::uint64_t now_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    // A clock set before 1970 gives 0, where the bare cast would wrap to a huge time.
    return t.tv_sec < 0 ? 0 : static_cast<std::uint64_t>(t.tv_sec);
}

FileRecents::FileRecents(std::optional<fs::path> file, std::vector<fs::path> roots)
    : FileRecents(std::move(file), std::move(roots), [] {
          auto c = content_worker::WorkerCommand::installed_for("--recents-worker");
          return c ? std::optional(std::move(*c)) : std::nullopt;
      }()) {}

FileRecents::FileRecents(std::optional<fs::path> file, std::vector<fs::path> roots,
                         std::optional<content_worker::WorkerCommand> command)
    : file_(std::move(file)), roots_(std::move(roots)) {
    if (command)
        if (auto s = rw::Supervisor::start(std::move(*command))) supervisor_.emplace(std::move(*s));
    // Has to follow the supervisor's start: with a job due and no supervisor, schedule would mark
    // the list failed.
    schedule();
}

bool FileRecents::worker_main() {
    return rw::serve(tavrinel_file_platform::default_platform());
}

rw::Job FileRecents::job(std::uint64_t seq, const std::vector<rw::Change>& changes) const {
    return rw::Job{file_, roots_, changes, history_, seq};
}

bool FileRecents::enqueue(rw::Change change) {
    if (!has_kind(change.path)) return false;
    if (!rw::storable(change.path)) {
        message_ = TEXT_BAD_PATH;
        return false;
    }
    // Without a file, confirmed changes move to history_ and travel with each later job, so they
    // count against the limit too.
    if (queue_.size() >= MAX_QUEUED || (!file_ && queue_.size() + history_.size() >= MAX_QUEUED)) {
        message_ = TEXT_TOO_MANY;
        return false;
    }
    // The whole request is encoded with the new change before it is queued, so a change that would
    // make the job too large is refused alone and the queue stays sendable.
    auto trial = queue_;
    trial.push_back(change);
    if (!rw::encode_request(job(1, trial))) {
        message_ = TEXT_OVER_LIMIT;
        return false;
    }
    queue_.push_back(std::move(change));
    failed_ = false;
    message_.reset();
    schedule();
    return true;
}

void FileRecents::add(const fs::path& path) {
    enqueue(rw::Change{rw::ADD, now_seconds(), path});
}

void FileRecents::pin(const fs::path& path, bool pinned) {
    enqueue(rw::Change{pinned ? rw::PIN : rw::UNPIN, now_seconds(), path});
}

void FileRecents::remove(const fs::path& path) {
    enqueue(rw::Change{rw::REMOVE, 0, path});
}

void FileRecents::schedule() {
    if (failed_ || in_flight_ || (!refresh_wanted_ && queue_.empty())) return;
    // Skips 0 on wrapping, the id that refresh signals carry.
    last_seq_ = last_seq_ == UINT64_MAX ? 1 : last_seq_ + 1;
    bool taken =
        supervisor_ && supervisor_->jobs().try_send(job(last_seq_, queue_)).status == tavrinel_base::SendStatus::Sent;
    if (!taken) {
        failed_ = true;
        message_ = TEXT_NO_WORKER;
        return;
    }
    in_flight_ = true;
    in_flight_seq_ = last_seq_;
    // Marks where the job ends in the queue. If 3 changes are sent and 2 more arrive meanwhile,
    // the answer removes the first 3 and the next job carries the other 2.
    sent_count_ = queue_.size();
    refresh_wanted_ = false;
}

bool FileRecents::poll() {
    bool answered = false;
    while (supervisor_) {
        auto got = supervisor_->replies().try_receive();
        if (!got.value) break;
        rw::Reply& reply = *got.value;
        // Only noted here; the schedule call after the loop turns several signals into one job.
        if (reply.status == supervisor::STATUS_REFRESH && reply.id == 0) {
            refresh_wanted_ = true;
            continue;
        }
        if (!in_flight_ || reply.id != in_flight_seq_) continue;
        in_flight_ = false;
        answered = true;
        if (reply.status == rw::STATUS_DONE) {
            // The confirmed list takes over as the sent changes leave the queue, so list neither
            // loses them nor depends on replaying them. History is copied before the erase, which
            // ends those elements.
            confirmed_ = std::move(reply.entries);
            auto sent = queue_.begin() + static_cast<std::ptrdiff_t>(sent_count_);
            if (!file_) history_.insert(history_.end(), queue_.begin(), sent);
            queue_.erase(queue_.begin(), sent);
            supervisor_->arm_refresh(true);
        } else {
            failed_ = true;
            supervisor_->arm_refresh(false);
            message_ = queue_.empty() ? TEXT_NOT_REFRESHED : TEXT_NOT_SAVED;
        }
    }
    schedule();
    return answered;
}

std::vector<Recent> FileRecents::list() const {
    auto shown = confirmed_;
    for (const auto& c : queue_) show(shown, c);
    rw::sort(shown);
    return shown;
}

bool FileRecents::is_busy() const {
    // After a failure, waiting changes do not count as busy, since nothing is sent until the
    // failure is cleared.
    return in_flight_ || (!failed_ && (refresh_wanted_ || !queue_.empty()));
}

void FileRecents::retry() {
    failed_ = false;
    message_.reset();
    // Makes schedule send a job even when the queue is empty, as after a failed refresh.
    refresh_wanted_ = true;
    schedule();
}

void FileRecents::set_waker(Waker waker) {
    if (supervisor_) supervisor_->set_waker(waker);
    // Called once right away, so that a reply which came before the waker was set is not left
    // waiting for the next one.
    if (waker && *waker) (*waker)();
}

std::shared_ptr<supervisor::Shared> FileRecents::supervisor_shared() const {
    return supervisor_ ? supervisor_->shared() : nullptr;
}

}  // namespace tavrinel_hub::recents

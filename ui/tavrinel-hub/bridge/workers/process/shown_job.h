#pragma once
// One job at a time for what a page shows while it is shown: the key the
// page names every frame (a folder, the catalogue's roots), the result of
// the answer to the newest request only, a refresh, and the worker's stop
// said once. Nothing here ever waits.
//
// `Kind` gives the types and the page's own texts:
//   using Supervisor, Job, Key, Result;
//   static bool same(const Key&, const Key&);
//   static Job job(const Key&, tavrinel_base::CancelToken, std::uint64_t id);
//   static bool encodes(const Job&);
//   static Result take(Reply&&);                   // a status 0 answer
//   static const char* status_message(std::uint8_t);
//   static constexpr const char* TEXT_UNENCODABLE, *TEXT_QUEUE_UNAVAILABLE, *TEXT_QUEUE_STOPPED;
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "tavrinel-base/bounded_queue.h"
#include "tavrinel-base/cancel.h"
#include "tavrinel-hub/bridge/workers/process/worker_command.h"

namespace tavrinel_hub::shown_job {

// A started supervisor, or none without a command or when its thread cannot start.
template <class Supervisor>
std::optional<Supervisor> start(std::optional<content_worker::WorkerCommand> command) {
    if (!command) return std::nullopt;
    auto s = Supervisor::start(std::move(*command));
    if (!s) return std::nullopt;
    return std::optional<Supervisor>(std::move(*s));
}

template <class Kind>
class ShownJob {
  public:
    using Supervisor = typename Kind::Supervisor;
    using Key = typename Kind::Key;
    using Result = typename Kind::Result;

    ShownJob() = default;
    ShownJob(std::optional<Supervisor> supervisor, std::uint64_t first_id)
        : supervisor_(std::move(supervisor)), id_(first_id) {}

    // Said for good when there is no worker; the page still names its key.
    void unavailable(const char* text) {
        failed_ = stopped_ = true;
        message_ = text;
    }

    void activate(const std::optional<Key>& key) {
        if (!key) {
            if (!active_) return;
            advance();
            active_ = wanted_ = false;
            return;
        }
        const bool same = key_ && Kind::same(*key_, *key);
        if (same && active_) return;
        advance();
        if (!same) {
            key_ = *key;
            result_ = {};
            loaded_ = false;
        }
        active_ = wanted_ = true;
        failed_ = stopped_;
        if (!stopped_) message_.reset();
        schedule();
    }

    void refresh() {
        if (!active_ || stopped_) return;
        advance();
        wanted_ = true;
        failed_ = false;
        message_.reset();
        schedule();
    }

    void schedule() {
        if (!active_ || !wanted_ || failed_ || in_flight_ || !supervisor_ || !key_) return;
        auto job = Kind::job(*key_, tavrinel_base::CancelToken::make(), id_);
        if (!Kind::encodes(job)) {
            failed_ = true;
            message_ = Kind::TEXT_UNENCODABLE;
            return;
        }
        auto cancel = job.cancel;
        if (supervisor_->jobs().try_send(std::move(job)).status != tavrinel_base::SendStatus::Sent) {
            failed_ = stopped_ = true;
            message_ = Kind::TEXT_QUEUE_UNAVAILABLE;
            return;
        }
        in_flight_ = std::move(cancel);
        in_flight_id_ = id_;
        wanted_ = false;
    }

    // True when the result or the message changed.
    bool poll() {
        if (!supervisor_) return false;
        bool changed = false;
        if (auto got = supervisor_->replies().try_receive();
            got.value && in_flight_ && got.value->id == in_flight_id_) {
            in_flight_.reset();
            if (active_ && got.value->id == id_) {
                if (got.value->status == 0) {
                    result_ = Kind::take(std::move(*got.value));
                    loaded_ = true;
                    message_.reset();
                } else {
                    failed_ = true;
                    message_ = Kind::status_message(got.value->status);
                }
                changed = true;
            }
        }
        if (!supervisor_->alive() && !stopped_) {
            stopped_ = failed_ = true;
            in_flight_.reset();
            message_ = Kind::TEXT_QUEUE_STOPPED;
            changed = true;
        }
        schedule();
        return changed;
    }

    std::optional<Supervisor>& supervisor() { return supervisor_; }
    const std::optional<Supervisor>& supervisor() const { return supervisor_; }
    const Result& result() const { return result_; }
    const std::optional<Key>& key() const { return key_; }
    const std::optional<std::string>& message() const { return message_; }
    std::uint64_t id() const { return id_; }
    bool in_flight() const { return in_flight_.has_value(); }
    bool active() const { return active_; }
    bool wanted() const { return wanted_; }
    bool loaded() const { return loaded_; }
    bool failed() const { return failed_; }
    bool stopped() const { return stopped_; }

  private:
    // A new request: the answer to any earlier one is dropped.
    void advance() {
        id_ = id_ == UINT64_MAX ? 1 : id_ + 1;
        if (in_flight_) in_flight_->cancel();
    }

    std::optional<Supervisor> supervisor_;
    Result result_{};
    std::optional<Key> key_;
    std::optional<std::string> message_;
    std::optional<tavrinel_base::CancelToken> in_flight_;
    std::uint64_t in_flight_id_ = 0;
    std::uint64_t id_ = 0;
    bool active_ = false;
    bool wanted_ = false;
    bool loaded_ = false;
    bool failed_ = false;
    bool stopped_ = false;
};

}  // namespace tavrinel_hub::shown_job

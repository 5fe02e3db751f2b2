#pragma once
// The thread that serves one kind of background file work: it takes a job
// from a bounded queue, runs it in a fresh worker process, checks the reply
// frame, queues a typed reply and wakes the window. Written once over the
// kind, which names its job and reply, capacities, encoder and reply check.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "tavrinel-base/bounded_queue.h"
#include "tavrinel-base/cancel.h"
#include "tavrinel-hub/bridge/workers/process/worker_command.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "tavrinel-hub/model/error.h"
#include "tavrinel-hub/model/waker.h"
#include "tavrinel-sandbox/child.h"

namespace tavrinel_hub::supervisor {

// An armed refresh slot fires this long after its arming.
inline constexpr std::chrono::seconds REFRESH_PERIOD{30};
// The status of the refresh tick, which carries id 0.
inline constexpr std::uint8_t STATUS_REFRESH = 10;
// A reply frame the kind's check refused.
inline constexpr std::uint8_t STATUS_FAILED = 7;

// The cancel flag of the kinds whose jobs are never abandoned.
inline const tavrinel_base::CancelToken NEVER;

// The thread's stop flag: setting it also ends the thread's wait for a job.
class StopFlag {
  public:
    void cancel() const {
        token_.cancel();
        std::lock_guard lock(mutex_);
        if (wake_) wake_();
    }
    bool cancelled() const { return token_.cancelled(); }
    const tavrinel_base::CancelToken& token() const { return token_; }
    void wake_with(std::function<void()> wake) {
        std::lock_guard lock(mutex_);
        wake_ = std::move(wake);
        if (token_.cancelled()) wake_();
    }

  private:
    tavrinel_base::CancelToken token_ = tavrinel_base::CancelToken::make();
    mutable std::mutex mutex_;
    std::function<void()> wake_;
};

// The refresh slot's armed time, read and set under `Shared::refresh_mutex`;
// each arming wakes the thread to wait for the new time.
class RefreshSlot {
  public:
    using Time = std::chrono::steady_clock::time_point;
    RefreshSlot& operator=(Time at) {
        at_ = at;
        if (wake_) wake_();
        return *this;
    }
    void reset() { at_.reset(); }
    bool has_value() const { return at_.has_value(); }
    explicit operator bool() const { return at_.has_value(); }
    const Time& operator*() const { return *at_; }
    // Set once, before the thread starts.
    void wake_with(std::function<void()> wake) { wake_ = std::move(wake); }

  private:
    std::optional<Time> at_;
    std::function<void()> wake_;
};

// What the owner and the thread share besides the queues.
struct Shared {
    StopFlag stop;
    std::atomic<bool> alive{true};
    WakerSlot waker;
    std::mutex refresh_mutex;
    RefreshSlot refresh;
};

// A kind names: Job, Reply, THREAD_NAME, JOB_CAPACITY, REPLY_CAPACITY,
// REPLY_LIMIT, ENCODE_FAILED, REFRESH (a refresh slot), WAKE_AT_END (the
// window hears of the thread's end), and the functions id, cancel, encode,
// check and made (a reply with only an id and a status).
template <typename Kind>
class Supervisor {
  public:
    using Job = typename Kind::Job;
    using Reply = typename Kind::Reply;

    // The system's error when the thread cannot be created; nothing stays.
    static std::expected<Supervisor, Error> start(content_worker::WorkerCommand command) {
        auto [job_tx, job_rx] = tavrinel_base::bounded_queue<Job>(Kind::JOB_CAPACITY);
        auto [reply_tx, reply_rx] = tavrinel_base::bounded_queue<Reply>(Kind::REPLY_CAPACITY);
        Supervisor s;
        s.shared_ = std::make_shared<Shared>();
        s.shared_->stop.wake_with(job_rx.interrupt());
        s.shared_->refresh.wake_with(job_rx.interrupt());
        try {
            std::thread(run, std::move(command), std::move(job_rx), std::move(reply_tx), s.shared_).detach();
        } catch (const std::system_error& e) {
            return std::unexpected(Error{ErrorKind::Io, e.what(), e.code().value()});
        }
        s.jobs_ = std::move(job_tx);
        s.replies_ = std::move(reply_rx);
        return s;
    }

    Supervisor(Supervisor&&) noexcept = default;
    Supervisor& operator=(Supervisor&& other) noexcept {
        if (this != &other) {
            stop();
            jobs_ = std::move(other.jobs_);
            replies_ = std::move(other.replies_);
            shared_ = std::move(other.shared_);
        }
        return *this;
    }
    // Not joined: an idle thread ends as the closed job queue wakes it, a
    // running worker at the exchange's next look at the stop flag.
    ~Supervisor() { stop(); }

    tavrinel_base::Sender<Job>& jobs() { return jobs_; }
    tavrinel_base::Receiver<Reply>& replies() { return replies_; }
    bool alive() const { return shared_ && shared_->alive.load(std::memory_order_acquire); }
    const std::shared_ptr<Shared>& shared() const { return shared_; }

    void set_waker(Waker waker) {
        std::lock_guard lock(shared_->waker.mutex);
        shared_->waker.waker = std::move(waker);
    }

    // Arms the slot REFRESH_PERIOD from now, replacing an earlier arming, or
    // empties it.
    void arm_refresh(bool arm) requires Kind::REFRESH {
        std::lock_guard lock(shared_->refresh_mutex);
        if (arm)
            shared_->refresh = std::chrono::steady_clock::now() + REFRESH_PERIOD;
        else
            shared_->refresh.reset();
    }

  private:
    Supervisor() = default;

    void stop() {
        if (shared_) shared_->stop.cancel();
        jobs_.close();
        replies_.close();
        shared_.reset();
    }

    // Clears the alive flag however the thread ends, then tells the window.
    struct Lifetime {
        Shared& shared;
        ~Lifetime() {
            shared.alive.store(false, std::memory_order_release);
            if constexpr (Kind::WAKE_AT_END) notify(shared.waker);
        }
    };

    // Empties a due slot, or gives its armed time (none when empty).
    static bool refresh_due(Shared& shared, std::optional<std::chrono::steady_clock::time_point>& next) {
        std::lock_guard lock(shared.refresh_mutex);
        next.reset();
        if (!shared.refresh) return false;
        if (std::chrono::steady_clock::now() < *shared.refresh) {
            next = *shared.refresh;
            return false;
        }
        shared.refresh.reset();
        return true;
    }

    static Reply serve(const content_worker::WorkerCommand& command, const Job& job, const Shared& shared) {
        auto frame = Kind::encode(job);
        if (!frame) return Kind::made(Kind::id(job), Kind::ENCODE_FAILED);
        auto answer = worker_process::exchange(command, std::move(*frame), Kind::REPLY_LIMIT, Kind::cancel(job),
                                               shared.stop.token());
        if (!answer) return Kind::made(Kind::id(job), static_cast<std::uint8_t>(answer.error()));
        auto checked = Kind::check(job, std::span<const std::uint8_t>(*answer));
        if (!checked) return Kind::made(Kind::id(job), STATUS_FAILED);
        return std::move(*checked);
    }

    static void run(content_worker::WorkerCommand command, tavrinel_base::Receiver<Job> jobs,
                    tavrinel_base::Sender<Reply> replies, std::shared_ptr<Shared> shared) {
        Lifetime lifetime{*shared};
        tavrinel_sandbox::child::name_thread(Kind::THREAD_NAME);
        while (!shared->stop.cancelled()) {
            // No period: a job, the stop flag, an arming or the owner's going
            // (which closes the queue) wakes the thread, and the armed time.
            std::optional<std::chrono::steady_clock::time_point> next;
            if constexpr (Kind::REFRESH) {
                if (refresh_due(*shared, next)) {
                    if (!replies.send(Kind::made(0, STATUS_REFRESH))) return;
                    notify(shared->waker);
                    continue;
                }
            }
            auto got = next ? jobs.receive_until(*next) : jobs.receive();
            if (got.status == tavrinel_base::ReceiveStatus::Closed) return;
            if (!got.value) continue;
            Reply reply = serve(command, *got.value, *shared);
            if (!replies.send(std::move(reply))) return;
            notify(shared->waker);
        }
    }

    tavrinel_base::Sender<Job> jobs_;
    tavrinel_base::Receiver<Reply> replies_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace tavrinel_hub::supervisor

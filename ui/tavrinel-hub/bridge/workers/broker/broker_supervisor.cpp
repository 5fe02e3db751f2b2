#include "tavrinel-hub/bridge/workers/broker/broker_supervisor.h"

#include <system_error>
#include <thread>

#include "tavrinel-hub/bridge/workers/process/worker_process.h"
#include "tavrinel-sandbox/child.h"

namespace tavrinel_hub::broker_worker {

namespace {

Reply made(std::uint64_t id, ReplyStatus status) {
    return Reply{{}, id, 0, status};
}

// Empties a due slot, or says when to look again: at the armed time, or a
// period from now when the slot is empty (an arming lands a whole period
// after it is made, so none made meanwhile is due before that).
bool refresh_due(Supervisor::Shared& shared, std::chrono::steady_clock::time_point& next) {
    std::lock_guard lock(shared.refresh_mutex);
    auto now = std::chrono::steady_clock::now();
    if (!shared.refresh) {
        next = now + REFRESH_PERIOD;
        return false;
    }
    if (now < *shared.refresh) {
        next = *shared.refresh;
        return false;
    }
    shared.refresh.reset();
    return true;
}

void run(content_worker::WorkerCommand command, tavrinel_base::Receiver<Job> jobs, tavrinel_base::Sender<Reply> replies,
         std::shared_ptr<Supervisor::Shared> shared) {
    tavrinel_sandbox::child::name_thread(THREAD_NAME);
    const tavrinel_base::CancelToken never;
    while (!shared->stop.cancelled()) {
        Reply reply;
        std::chrono::steady_clock::time_point next;
        if (refresh_due(*shared, next)) {
            reply = made(0, ReplyStatus::RefreshDue);
        } else {
            // No period: a job, the owner's going (which closes the queue)
            // or the armed time wakes the thread.
            auto got = jobs.receive_until(next);
            if (got.status == tavrinel_base::ReceiveStatus::Closed) return;
            if (!got.value) continue;
            const Job& job = *got.value;
            auto payload = encode_request(job);
            if (!payload) {
                reply = made(job.id, ReplyStatus::Limit);
            } else {
                auto answer = worker_process::exchange(command, std::move(*payload), MAX_PAYLOAD, never, shared->stop);
                if (!answer)
                    reply = made(job.id, static_cast<ReplyStatus>(answer.error()));
                else
                    reply = accept_reply(job, *answer);
            }
        }
        if (!replies.send(std::move(reply))) return;
        notify(shared->waker);
    }
}

}  // namespace

std::optional<Supervisor> Supervisor::start(content_worker::WorkerCommand command) {
    auto [job_tx, job_rx] = tavrinel_base::bounded_queue<Job>(JOB_CAPACITY);
    auto [reply_tx, reply_rx] = tavrinel_base::bounded_queue<Reply>(REPLY_CAPACITY);
    Supervisor s;
    s.shared_ = std::make_shared<Shared>();
    try {
        std::thread(run, std::move(command), std::move(job_rx), std::move(reply_tx), s.shared_).detach();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    s.jobs_ = std::move(job_tx);
    s.replies_ = std::move(reply_rx);
    return s;
}

std::pair<Supervisor, Supervisor::Ends> Supervisor::without_thread() {
    auto [job_tx, job_rx] = tavrinel_base::bounded_queue<Job>(JOB_CAPACITY);
    auto [reply_tx, reply_rx] = tavrinel_base::bounded_queue<Reply>(REPLY_CAPACITY);
    Supervisor s;
    s.shared_ = std::make_shared<Shared>();
    s.jobs_ = std::move(job_tx);
    s.replies_ = std::move(reply_rx);
    Ends ends{std::move(job_rx), std::move(reply_tx), s.shared_};
    return {std::move(s), std::move(ends)};
}

Supervisor& Supervisor::operator=(Supervisor&& other) noexcept {
    if (this != &other) {
        stop();
        jobs_ = std::move(other.jobs_);
        replies_ = std::move(other.replies_);
        shared_ = std::move(other.shared_);
    }
    return *this;
}

Supervisor::~Supervisor() {
    stop();
}

void Supervisor::stop() {
    if (shared_) shared_->stop.cancel();
    jobs_.close();
    replies_.close();
    shared_.reset();
}

void Supervisor::set_waker(Waker waker) {
    std::lock_guard lock(shared_->waker.mutex);
    shared_->waker.waker = std::move(waker);
}

void Supervisor::arm_refresh(Refresh choice) {
    std::lock_guard lock(shared_->refresh_mutex);
    if (choice == Refresh::Arm)
        shared_->refresh = std::chrono::steady_clock::now() + REFRESH_PERIOD;
    else
        shared_->refresh.reset();
}

}  // namespace tavrinel_hub::broker_worker

/*
 * Runs the environment check in a worker process and turns its outcome into a report or an error
 * text. `start` puts one exchange on a detached thread, which leaves its result in a shared
 * `Channel` and then wakes the window; `poll` collects it. The thread holds copies or shared
 * pointers of what it uses, so the view may be destroyed while a check runs. `running_` has no
 * lock of its own, so `start` and `poll` belong on one thread.
 */
#include "tavrinel-hub/bridge/workers/env_check/env_view.h"

#include <pthread.h>

#include <system_error>
#include <thread>
#include <vector>

#include "tavrinel-base/cancel.h"
#include "tavrinel-hub/bridge/workers/env_check/env_report.h"
#include "tavrinel-hub/bridge/workers/process/worker_process.h"

namespace tavrinel_hub::env_check {

namespace {

std::optional<content_worker::WorkerCommand> installed() {
    auto command = content_worker::WorkerCommand::installed_for(WORKER_SWITCH);
    if (!command) return std::nullopt;
    command->deadline = CHECK_DEADLINE;
    return *command;
}

Result check(const content_worker::WorkerCommand& command, const Request& request) {
    std::string text = encode_request(request);
    std::vector<std::uint8_t> job(text.begin(), text.end());
    // Never cancelled: only the deadline, the worker's exit or an error end it.
    tavrinel_base::CancelToken cancel, stop;
    auto reply = worker_process::exchange(command, std::move(job), FRAME_LIMIT, cancel, stop);
    if (!reply) return reply.error();
    auto report = decode_report(*reply);
    // `poll` shows an undecodable reply as TEXT_FAILED.
    if (!report) return content_worker::Outcome::Incomplete;
    return std::move(*report);
}

}  // namespace

EnvView::EnvView() : EnvView(installed()) {}

EnvView::EnvView(std::optional<content_worker::WorkerCommand> worker) : worker_(std::move(worker)) {}

void EnvView::set_waker(Waker waker) {
    std::lock_guard lock(waker_->mutex);
    waker_->waker = std::move(waker);
}

void EnvView::start(Request request) {
    if (running_) return;
    if (!worker_) {
        error_ = std::string(TEXT_UNAVAILABLE);
        return;
    }
    last_request_ = request;
    auto channel = std::make_shared<Channel>();
    try {
        std::thread thread([command = *worker_, request = std::move(request), channel, slot = waker_] {
            ::pthread_setname_np(::pthread_self(), "hub-env-check");
            Result result = check(command, request);
            {
                std::lock_guard lock(channel->mutex);
                channel->result = std::move(result);
                channel->ended = true;
            }
            // Runs after `ended` is set and the lock released, so a `poll` prompted by this wake
            // finds the result.
            notify(*slot);
        });
        thread.detach();
    } catch (const std::system_error& e) {
        error_ = std::string(TEXT_NO_THREAD) + e.code().message();
        return;
    }
    // Set only once the thread exists: a failed launch leaves it null, and the next `start` can
    // try again.
    running_ = std::move(channel);
    error_.reset();
}

bool EnvView::poll() {
    if (!running_) return false;
    std::optional<Result> result;
    {
        std::lock_guard lock(running_->mutex);
        if (!running_->ended) return false;
        result = std::move(running_->result);
    }
    running_.reset();
    if (!result) result = content_worker::Outcome::Incomplete;
    if (auto* report = std::get_if<Report>(&*result)) {
        report_ = std::move(*report);
        error_.reset();
    } else if (std::get<content_worker::Outcome>(*result) == content_worker::Outcome::TimedOut) {
        // A failed check leaves the previous `report_` in place, so a report and an error can both
        // be present.
        error_ = std::string(TEXT_TIMED_OUT);
    } else {
        error_ = std::string(TEXT_FAILED);
    }
    return true;
}

}  // namespace tavrinel_hub::env_check

#pragma once
// The window's handle on the environment check: each check in a fresh
// worker process, driven from a thread of its own, picked up by `poll`.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tavrinel-hub/bridge/workers/process/worker_command.h"
#include "tavrinel-hub/model/env_check.h"
#include "tavrinel-hub/model/waker.h"

namespace tavrinel_hub::env_check {

inline constexpr std::string_view WORKER_SWITCH = "--env-check-worker";
// The worker's whole run, the 15 s feed wait included.
inline constexpr std::chrono::seconds CHECK_DEADLINE{30};
inline constexpr std::string_view TEXT_UNAVAILABLE = "Процесс проверки недоступен в этой сборке";
inline constexpr std::string_view TEXT_NO_THREAD = "Не удалось начать проверку: ";
inline constexpr std::string_view TEXT_TIMED_OUT = "Проверка не уложилась в 30 с — повторите позже";
inline constexpr std::string_view TEXT_FAILED = "Процесс проверки завершился с ошибкой";

using Result = std::variant<Report, content_worker::Outcome>;

// The one message of a check and whether its thread is gone.
struct Channel {
    std::mutex mutex;
    std::optional<Result> result;
    bool ended = false;
};

class EnvView {
  public:
    // The running program with the worker's switch and a 30 s deadline.
    EnvView();
    // Over a given command, or none as a build without the worker.
    explicit EnvView(std::optional<content_worker::WorkerCommand> worker);

    void set_waker(Waker waker);
    // Starts a check unless one is under way.
    void start(Request request);
    // True when a report or an error arrived with this call.
    bool poll();

    // A report shown without a run: the scenes' fixed picture.
    void show(Report report) {
        report_ = std::move(report);
        error_.reset();
    }

    bool running() const { return running_ != nullptr; }
    const std::optional<Report>& report() const { return report_; }
    const std::optional<std::string>& error() const { return error_; }
    // The request the last check was started with (the window's tests read it).
    const std::optional<Request>& last_request() const { return last_request_; }

  private:
    std::shared_ptr<Channel> running_;
    std::optional<content_worker::WorkerCommand> worker_;
    std::optional<Report> report_;
    std::optional<std::string> error_;
    std::shared_ptr<WakerSlot> waker_ = std::make_shared<WakerSlot>();
    std::optional<Request> last_request_;
};

}  // namespace tavrinel_hub::env_check

#pragma once
// The thread that runs the broker-backed recent list's jobs, one worker
// process each, and tells the window when the list is due for a refresh.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include "tavrinel-base/bounded_queue.h"
#include "tavrinel-base/cancel.h"
#include "tavrinel-hub/bridge/workers/broker/broker_worker.h"
#include "tavrinel-hub/bridge/workers/process/worker_command.h"
#include "tavrinel-hub/model/waker.h"

namespace tavrinel_hub::broker_worker {

inline constexpr std::size_t JOB_CAPACITY = 1;
inline constexpr std::size_t REPLY_CAPACITY = 2;
// The broker's list is read again this long after a good reply.
inline constexpr std::chrono::seconds REFRESH_PERIOD{30};
// Fits the system's 15 bytes of a thread name.
inline constexpr const char* THREAD_NAME = "hub-brk-recents";

enum class Refresh : unsigned char { Arm, Disarm };

class Supervisor {
  public:
    // None when the thread cannot be started.
    static std::optional<Supervisor> start(content_worker::WorkerCommand command);

    struct Shared;
    // The far ends of a supervisor without a thread: tests play the thread.
    struct Ends {
        tavrinel_base::Receiver<Job> jobs;
        tavrinel_base::Sender<Reply> replies;
        std::shared_ptr<Shared> shared;
    };
    static std::pair<Supervisor, Ends> without_thread();

    Supervisor(Supervisor&&) noexcept = default;
    Supervisor& operator=(Supervisor&&) noexcept;
    // Stops the thread, which is not waited for; a running worker ends at
    // the exchange's next look at the flag.
    ~Supervisor();

    tavrinel_base::Sender<Job>& jobs() { return jobs_; }
    tavrinel_base::Receiver<Reply>& replies() { return replies_; }
    void set_waker(Waker waker);
    void arm_refresh(Refresh choice);

    struct Shared {
        tavrinel_base::CancelToken stop = tavrinel_base::CancelToken::make();
        WakerSlot waker;
        std::mutex refresh_mutex;
        std::optional<std::chrono::steady_clock::time_point> refresh;
    };

  private:
    Supervisor() = default;
    void stop();

    tavrinel_base::Sender<Job> jobs_;
    tavrinel_base::Receiver<Reply> replies_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace tavrinel_hub::broker_worker

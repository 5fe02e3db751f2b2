#pragma once
// The spreadsheet's side of the spelling worker: the command that starts it,
// the session of one running worker with its two pipe threads, and the
// client whose supervisor thread starts the worker on the first request,
// keeps it between requests, holds every request to its deadline and
// discards the worker after a failure that leaves it in doubt. The owner's
// thread never waits.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tavrinel-base/bounded_queue.h"
#include "tavrinel-sandbox/child.h"
#include "tavrinel-vizaza/bridge/spelling_worker/protocol.h"

namespace tavrinel_vizaza::spelling_worker::process {

inline constexpr char WORKER_SWITCH[] = "--spelling-worker";
inline constexpr char LEASE_VARIABLE[] = "QUOBRIX_SPELLING_LEASE_FD";
inline constexpr char PROGRAM_STEM[] = "tavrinel-vizaza";
inline constexpr std::uint64_t MEMORY_LIMIT = 536'870'912;
inline constexpr std::string_view DEADLINE_TEXT = "worker deadline";
inline constexpr std::string_view DIRECTORY_TEXT = "worker directory";
inline constexpr std::string_view UNAVAILABLE_TEXT = "Vizaza worker unavailable";
inline constexpr auto IDLE_SLICE = std::chrono::milliseconds(20);
inline constexpr auto BUSY_SLICE = std::chrono::milliseconds(5);

struct Deadline {
    std::uint64_t seconds = 3;
    std::uint32_t nanos = 0;
};

struct CommandSpec {
    std::filesystem::path program;
    std::vector<std::string> args;
    Deadline deadline;

    // This program as its own worker.
    static std::expected<CommandSpec, Error> installed();
    // The same from a given executable's path.
    static std::expected<CommandSpec, Error> for_executable(const std::filesystem::path& exe);
};

// One item off the worker's output.
struct ReplyItem {
    enum class Kind : std::uint8_t { Frame, End, Failed };
    Kind kind = Kind::Frame;
    std::string frame;
    Error error;
};

// One running worker and its pipe threads; dropping it ends them all.
class Session {
  public:
    static std::expected<std::unique_ptr<Session>, Error> spawn(const CommandSpec& spec);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Without waiting; false when the writer's queue is full or gone.
    bool hand(std::string frame);
    tavrinel_base::Received<std::expected<void, Error>> write_result() { return write_results_.try_receive(); }
    tavrinel_base::Received<ReplyItem> reply() { return replies_->try_receive(); }
    bool exited();
    pid_t pid() const { return process_.pid(); }

  private:
    Session() = default;
    tavrinel_sandbox::child::Process process_;
    std::optional<tavrinel_base::Sender<std::string>> frames_;
    tavrinel_base::Receiver<std::expected<void, Error>> write_results_;
    std::optional<tavrinel_base::Receiver<ReplyItem>> replies_;
    std::thread writer_, reader_;
};

struct Completion {
    std::uint64_t id = 0;
    Outcome result;
};

using Waker = std::shared_ptr<const std::function<void()>>;

struct Job {
    Request request;
    std::string frame;
    std::shared_ptr<std::atomic<bool>> cancel;
    std::uint64_t id = 0;
};

// What the client and its supervisor share.
struct Shared {
    std::atomic<bool> stop{false};
    std::mutex waker_lock;
    Waker waker;
};

class Client {
  public:
    static std::expected<Client, Error> make(CommandSpec spec);
    Client(Client&&) noexcept = default;
    Client& operator=(Client&&) = delete;
    ~Client();

    std::expected<std::uint64_t, Failure> submit(Request request);
    std::optional<Completion> poll();
    void set_waker(Waker waker) const;

    // The request in flight may be cancelled: it changes nothing on disk.
    bool cancellable() const { return in_flight_ && !in_flight_->must_finish; }
    bool busy() const { return in_flight_.has_value(); }
    void cancel() const {
        if (in_flight_) in_flight_->cancel->store(true, std::memory_order_relaxed);
    }

  private:
    struct InFlight {
        std::shared_ptr<std::atomic<bool>> cancel;
        std::uint64_t id = 0;
        bool must_finish = false;
    };
    Client() = default;
    tavrinel_base::Sender<Job> jobs_;
    tavrinel_base::Receiver<Completion> completions_;
    std::optional<InFlight> in_flight_;
    std::shared_ptr<Shared> shared_;
    std::uint64_t last_id_ = 0;
};

}  // namespace tavrinel_vizaza::spelling_worker::process

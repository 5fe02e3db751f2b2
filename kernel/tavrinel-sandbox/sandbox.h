#pragma once
// Decoding requests run in a confined worker: a child process of the same
// program that reads one request frame on its standard input and answers one
// reply frame on its standard output. Whatever the worker does ends as a reply
// or as one of six failures.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tavrinel-base/cancel.h"
#include "tavrinel-base/sanitizers.h"
#include "tavrinel-sandbox/child.h"

namespace tavrinel_sandbox {

using Bytes = std::vector<std::uint8_t>;

// Leaves the elements a vector grows by unset: a frame's buffer is filled by
// reads, and zeroing it first would only be overwritten.
template <class T>
struct UnsetAllocator : std::allocator<T> {
    UnsetAllocator() = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};

// A frame's payload as it was read.
using FrameBytes = std::vector<std::uint8_t, UnsetAllocator<std::uint8_t>>;
// A payload given as pieces, sent back to back as one frame.
using Pieces = std::span<const std::span<const std::uint8_t>>;

inline std::uint64_t total_size(Pieces pieces) {
    std::uint64_t size = 0;
    for (const auto& piece : pieces) size += piece.size();
    return size;
}

// A worker's limits unless its caller sets its own: past one, the request
// ends with its own failure instead of pressing the machine. A minute of
// work is taken as stuck; the address space holds a request's decoded form
// four times over; a reply may be larger than its request.
inline constexpr auto DEFAULT_TIMEOUT = std::chrono::seconds(60);
inline constexpr std::uint64_t DEFAULT_MEMORY_LIMIT = std::uint64_t{2} << 30;  // 2 GiB, RLIMIT_AS
inline constexpr std::uint64_t DEFAULT_CPU_SECONDS = 60;
inline constexpr std::uint64_t DEFAULT_MAX_REQUEST = std::uint64_t{512} << 20;  // 512 MiB
inline constexpr std::uint64_t DEFAULT_MAX_REPLY = std::uint64_t{1} << 30;      // 1 GiB
// Requests one worker serves before a fresh one takes its place.
inline constexpr std::uint32_t DEFAULT_MAX_JOBS = 16;
// A worker kept for the next request holds at most this much resident memory
// after its reply, a few MiB over a fresh worker's own, so an idle worker
// never keeps a large document's heap; a heavier one is retired at once.
// Under the sanitizers a worker's runtime alone is resident in tens of MiB,
// and their allocators keep what is freed.
inline constexpr std::uint64_t KEPT_RESIDENT =
    tavrinel_base::sanitizers::ANY ? std::uint64_t{256} << 20 : std::uint64_t{8} << 20;

struct WorkerSpec {
    std::filesystem::path program;
    std::vector<std::string> args;
    // Counted from the moment a worker is in hand.
    std::chrono::nanoseconds timeout = DEFAULT_TIMEOUT;
    std::uint64_t memory_limit = DEFAULT_MEMORY_LIMIT;
    std::uint64_t cpu_seconds = DEFAULT_CPU_SECONDS;
    std::uint64_t max_request = DEFAULT_MAX_REQUEST;
    std::uint64_t max_reply = DEFAULT_MAX_REPLY;
    std::uint32_t max_jobs = DEFAULT_MAX_JOBS;
    std::uint64_t kept_resident = KEPT_RESIDENT;
};

// A worker whose reply was this long is not reused: its heap is large now.
inline constexpr std::uint64_t RETIRING_REPLY = 0x4000000;
// The first capacity of a frame buffer, whatever length is announced, so a
// false length costs nothing until the bytes really arrive.
inline constexpr std::size_t FIRST_FRAME_CAPACITY = 1 << 20;
// The standard-error tail keeps between the last 8 and 16 KiB.
inline constexpr std::size_t TAIL_KEPT = 8192;
inline constexpr std::size_t TAIL_MAX = 16384;
inline constexpr std::size_t STDERR_CHUNK = 4096;
// How long the caller sleeps at most between looks at the deadline.
inline constexpr auto WAIT_SLICE = std::chrono::milliseconds(20);
// A worker that may end by itself gets this long, tested this often.
inline constexpr auto GRACE = std::chrono::seconds(1);
inline constexpr auto GRACE_STEP = std::chrono::milliseconds(2);

inline constexpr std::string_view REQUEST_TOO_LARGE = "запрос больше предела / request too large";
inline constexpr std::string_view REPLY_TOO_LARGE = "ответ больше предела / reply too large";
inline constexpr std::string_view REQUEST_NOT_WRITTEN = "запрос не дописан / request not written";
// Read errors of a frame, as the caller tells them apart.
inline constexpr std::string_view FRAME_LIMIT = "frame limit";
inline constexpr std::string_view SHORT_FRAME = "short frame";
inline constexpr std::string_view FRAME_TOO_LARGE = "frame too large";

// Cancelled: the caller's token was set while the worker ran; the worker is
// killed, as at the time limit.
enum class FailureKind : std::uint8_t { Spawn, TimeLimit, CpuLimit, MemoryLimit, Crashed, Rejected, Cancelled };

struct Failure {
    FailureKind kind = FailureKind::Crashed;
    // Spawn: the system error's text; Crashed: the worker's standard error;
    // Rejected: the reason.
    std::string detail;

    std::string display() const;
    bool operator==(const Failure&) const = default;
};

// A byte stream a frame is read from: the count read, 0 at its end.
class Source {
  public:
    virtual ~Source() = default;
    virtual std::expected<std::size_t, SysError> read(std::span<std::uint8_t> buffer) = 0;
};

// A byte stream a frame is written to: the count written.
class Sink {
  public:
    virtual ~Sink() = default;
    virtual std::expected<std::size_t, SysError> write(std::span<const std::uint8_t> bytes) = 0;
};

// Over a pipe; interrupted calls are retried.
class FdSource final : public Source {
  public:
    explicit FdSource(int fd) : fd_(fd) {}
    std::expected<std::size_t, SysError> read(std::span<std::uint8_t> buffer) override;

  private:
    int fd_;
};

class FdSink final : public Sink {
  public:
    explicit FdSink(int fd) : fd_(fd) {}
    std::expected<std::size_t, SysError> write(std::span<const std::uint8_t> bytes) override;

  private:
    int fd_;
};

// Over a pipe whose reader takes every byte before the writer changes or
// frees them: long runs are lent to the pipe, not copied into it, and the
// reader copies them straight from the writer's pages. Other runs, and every
// write when the descriptor is no pipe, go as FdSink writes them.
class LendingPipeSink final : public Sink {
  public:
    explicit LendingPipeSink(int fd) : fd_(fd) {}
    std::expected<std::size_t, SysError> write(std::span<const std::uint8_t> bytes) override;

  private:
    int fd_;
    bool lends_ = true;
};

// The shortest run that is lent rather than copied.
inline constexpr std::size_t LENT_RUN = 64 * 1024;

// Fills the buffer; false when the stream ends first.
std::expected<bool, SysError> read_exact(Source& source, std::span<std::uint8_t> buffer);
// Writes every byte; a write of nothing is an error.
std::expected<void, SysError> write_all(Sink& sink, std::span<const std::uint8_t> bytes);

// One frame's payload. The end of the stream inside the length is an
// UnexpectedEnd error, inside the payload UnexpectedEnd "short frame"; a
// length above `limit` is Other "frame limit", nothing of the payload read.
std::expected<FrameBytes, SysError> read_frame(Source& source, std::uint64_t limit);
// The length, then the payload; a payload of 2^32 bytes or more is Other
// "frame too large", and a write of nothing an error.
std::expected<void, SysError> write_frame(Sink& sink, std::span<const std::uint8_t> payload);
// The same for the pieces' bytes in turn, each written from where it lies.
std::expected<void, SysError> write_frame(Sink& sink, Pieces payload);

// The last bytes a worker wrote on standard error, shared with its reader.
struct Tail {
    std::mutex mutex;
    Bytes bytes;
};

// How a worker ended.
struct WorkerEnd {
    bool has_status = false;
    std::uint32_t status = 0;
    std::string stderr_text;
};

// A worker without its request pipes.
struct Partial {
    Partial() = default;
    Partial(Partial&&) = default;
    Partial& operator=(Partial&&) = default;
    // A worker dropped unfinished is killed, reaped and its reader joined.
    ~Partial();

    child::Process process;
    std::shared_ptr<Tail> tail;
    std::thread stderr_thread;
};

struct Finisher {
    // Without kill, the worker first gets the grace period to end by itself.
    static WorkerEnd finish(Partial worker, bool kill);
};

// One started worker.
struct Ready {
    Partial partial;
    Fd stdin_pipe;
    Fd stdout_pipe;
    std::uint32_t served = 0;

    static std::expected<Ready, SysError> spawn(const WorkerSpec& spec);
    pid_t pid() const { return partial.process.pid(); }
    // Closes the request pipes and kills at once.
    static WorkerEnd finish(Ready worker);
};

// One per process; `run` may be called from several threads at once. It keeps
// at most one idle worker, started ahead of time.
class Sandbox {
  public:
    explicit Sandbox(WorkerSpec spec);

    std::expected<FrameBytes, Failure> run(std::span<const std::uint8_t> request) const;
    // A request made of pieces, so a caller need not join a large file to
    // what comes before it; the worker receives their bytes in turn. The
    // token is looked at every WAIT_SLICE while the worker runs, and once
    // before one is taken.
    std::expected<FrameBytes, Failure> run_pieces(Pieces request, const tavrinel_base::CancelToken& cancel = {}) const;
    // Fills the idle slot in the background.
    void warm() const;
    // Fills the idle slot now unless a live worker waits there, so a caller
    // learns before its first request why no worker can start (`Spawn`).
    std::expected<void, Failure> ready() const;

    // The spec and the idle slot, shared with the warm-up threads.
    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace tavrinel_sandbox

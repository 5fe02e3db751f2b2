#pragma once
// The worker process as the system sees it: starting it confined, the filter
// it puts on itself, waiting for and killing it. The only module that calls
// the process, limit and filter functions.

#include <sys/resource.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrinel_sandbox {

// A failure of the system or of a pipe: the kind callers branch on and a text.
enum class SysErrorKind : std::uint8_t {
    Os,             // a system call failed; `code` is its errno
    UnexpectedEnd,  // the stream ended before what had to be read
    Other,
};

struct SysError {
    SysErrorKind kind = SysErrorKind::Other;
    std::string text;
    int code = 0;
    bool operator==(const SysError&) const = default;
};

// The system's error `code` (an errno) with its text.
SysError os_error(int code);
inline SysError other_error(std::string text) {
    return SysError{SysErrorKind::Other, std::move(text), 0};
}

// An owned descriptor, closed when dropped.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

  private:
    int fd_ = -1;
};

}  // namespace tavrinel_sandbox

namespace tavrinel_sandbox::child {

// The most the CPU limit is set to: larger values would overflow the job
// limit's 100-nanosecond count this mirrors.
inline constexpr std::uint64_t MAX_CPU_SECONDS = std::uint64_t{1} << 40;
// The status of a process the system ended for using up its CPU time.
inline constexpr std::uint32_t STATUS_CPU_QUOTA = 1816;

// How much of the program a child keeps.
enum class Form : std::uint8_t {
    // The parse worker's: an empty environment, folder "/", standard error on
    // a pipe, a CPU limit, no new privileges and no capabilities.
    Sealed,
    // A program's own helper that works on the user's files: the program's
    // environment but `drop_variable`, its current folder, standard error on
    // /dev/null, no CPU limit.
    Helper,
};

struct Command {
    std::filesystem::path program;
    std::vector<std::string> args;
    std::uint64_t memory_limit = 0;
    std::uint64_t cpu_seconds = 0;
    // New user and network namespaces where the system allows them (sealed
    // form only).
    bool namespaces = true;
    Form form = Form::Sealed;
    // Left out of a helper's environment (an inherited lock's number, say).
    std::string drop_variable;
};

struct Started {
    pid_t pid = -1;
    Fd stdin_write;
    Fd stdout_read;
    Fd stderr_read;  // empty for a helper
};

// The hard memory limits this process holds (the lower of `RLIMIT_AS` and
// `RLIMIT_DATA`; under the address sanitizer also the limit its allocator
// was given), which no child of it may raise; UINT64_MAX when unlimited.
std::uint64_t inherited_memory_limit();
// What a child asking for `wanted` gets: never more than `inherited`, so a
// child of a confined process starts within its parent's limit instead of
// failing to set a larger one.
constexpr std::uint64_t memory_within(std::uint64_t wanted, std::uint64_t inherited) {
    return wanted < inherited ? wanted : inherited;
}

// Forks and executes the command with its standard input and output on two
// new pipes and nothing else open, in a process group of its own, its memory
// limited (`RLIMIT_AS`, and `RLIMIT_DATA` for a helper, at the command's limit
// or the inherited one if that is lower) and dying with this program, all
// before it executes; the form says what else it keeps. Always
// forked by one long-lived thread, since the death signal follows the forking
// thread. A program that cannot be executed is an error, seen through a
// close-on-exec pipe.
std::expected<Started, SysError> start(const Command& command);

// How many workers `start` has started in this process.
std::uint64_t started_count();

// A live process's resident memory from /proc, in bytes; nothing when it
// cannot be read (the process is gone).
std::optional<std::uint64_t> resident_bytes(pid_t pid);

// The worker's view of how it ended.
struct End {
    bool has_status = false;
    std::uint32_t status = 0;
};

// A started process, to be reaped once.
class Process {
  public:
    Process() = default;
    Process(pid_t pid, std::uint64_t cpu_seconds) : pid_(pid), cpu_seconds_(cpu_seconds) {}
    Process(Process&& other) noexcept { *this = std::move(other); }
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    pid_t pid() const { return pid_; }
    // Whether it still runs; a zero-time-out wait, whose status is kept. A
    // failing test reads as ended.
    bool running();
    // Ends the whole group at once; a reaped process is not signalled, since
    // its number may already belong to another.
    void kill();
    // How it ended once it has, without reaping it: until the wait, its
    // number and its group's stay taken, so `kill` still reaches what it
    // started. A failing test reads as an end without status.
    std::optional<End> ended();
    // Waits without limit unless already reaped.
    End wait();

  private:
    std::uint32_t status_of(int wait_status, const struct rusage& usage) const;

    pid_t pid_ = -1;
    std::uint64_t cpu_seconds_ = 0;
    bool reaped_ = false;
    bool killed_ = false;
    End end_;
};

// The layers a worker put on itself. The call filter is the one that must
// hold; the others are taken where the system grants them unprivileged.
struct Layers {
    bool no_new_privileges = false;
    bool capabilities_dropped = false;
    bool user_namespace = false;
    bool network_namespace = false;
    bool landlock = false;
    bool filter = false;
    bool operator==(const Layers&) const = default;
};

// "filter nnp caps userns netns landlock", the layers that are on.
std::string describe(const Layers& layers);

// In the worker, once its one-time set-up is done and before it reads a
// request: drops what capabilities are left, applies a Landlock rule set
// that grants no file access, then puts on the call filter, which lets
// through only what decoding needs on the inherited pipes (reads of 0,
// writes of 1 and 2, memory, futexes, clocks, random bytes, threads, signal
// return, exit) and fails every other call with EPERM. An error only when
// the filter itself could not be put on.
std::expected<Layers, SysError> confine_worker();

// Calls the filter has refused in this process so far, and the numbers of
// the first few, for tests and for a worker's reply.
std::uint64_t refused_calls();
std::vector<long> first_refused_calls();

// Marks the calling process non-dumpable: no process of the same user
// without privileges may read its memory, its /proc files or attach to it.
void make_undumpable();

// Signals of the worker: no SIGPIPE (a vanished reader is a write error).
void ignore_sigpipe();
// For a thread that writes to a worker: SIGPIPE blocked, and a pending one
// taken after an EPIPE so it never reaches the program.
void block_sigpipe();
void take_pending_sigpipe();

// Asks for large pages under a fresh buffer before it is first touched: a
// long frame's pages then cost a fraction of the faults and zeroing. Only a
// hint; the buffer works the same without.
void prefer_large_pages(void* data, std::size_t size);

// Faults in a fresh buffer's pages on a helper thread while the caller fills
// it from the front, so the zeroing of new pages overlaps the copying. One
// buffer at a time in the process; a second caller gets no help. `stop`
// must be called before the buffer is freed or handed on.
class PageAhead {
  public:
    PageAhead() = default;
    PageAhead(const PageAhead&) = delete;
    PageAhead& operator=(const PageAhead&) = delete;
    ~PageAhead() { stop(); }

    void start(void* data, std::size_t size);
    void stop();

  private:
    bool started_ = false;
};

// Names the calling thread, cut to the system's 15 bytes.
void name_thread(const std::string& name);
// The calling thread's kernel id and name.
long thread_id();
std::string thread_name();

}  // namespace tavrinel_sandbox::child

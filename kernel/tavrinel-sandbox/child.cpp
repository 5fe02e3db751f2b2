#include "tavrinel-sandbox/child.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "tavrinel-file-platform/io_error.h"

namespace tavrinel_sandbox {

SysError os_error(int code) {
    return SysError{SysErrorKind::Os, tavrinel_file_platform::os_error(code).text, code};
}

void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

}  // namespace tavrinel_sandbox

namespace tavrinel_sandbox::child {

namespace {

std::atomic<std::uint64_t> started_workers{0};

// The most an unprivileged process may ask for (fs.pipe-max-size by default).
constexpr int REQUEST_PIPE_SIZE = 1 << 20;

// Everything the forked child needs, made before the fork: between fork and
// exec only async-signal-safe calls are allowed.
struct Prepared {
    std::string program;
    std::vector<std::string> arg_text;
    std::vector<char*> argv;
    std::string env_text;
    std::vector<char*> envp;
    rlimit cpu{};
    rlimit memory{};
    bool limit_memory = true;
};

Prepared prepare(const Command& command) {
    Prepared p;
    p.program = command.program.string();
    p.arg_text.push_back(p.program);
    for (const auto& arg : command.args) p.arg_text.push_back(arg);
    for (auto& arg : p.arg_text) p.argv.push_back(arg.data());
    p.argv.push_back(nullptr);
    rlim_t cpu = std::min<std::uint64_t>(command.cpu_seconds, MAX_CPU_SECONDS);
    p.cpu = rlimit{cpu, cpu + 1};
    p.memory = rlimit{static_cast<rlim_t>(command.memory_limit), static_cast<rlim_t>(command.memory_limit)};
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reserves terabytes of address space, so a limit on
    // it would stop the worker at once; its allocator enforces the limit on
    // resident memory instead, failing allocations as the system would.
    p.limit_memory = false;
    std::uint64_t mib = std::max<std::uint64_t>(command.memory_limit >> 20, 1);
    p.env_text =
        "ASAN_OPTIONS=allocator_may_return_null=1:soft_rss_limit_mb=" + std::to_string(mib) + ":detect_leaks=0";
    p.envp.push_back(p.env_text.data());
#endif
    p.envp.push_back(nullptr);
    return p;
}

// A descriptor number of at least 4, so the child's dup2 onto 0 to 3 never
// overwrites another of its pipes.
std::expected<Fd, SysError> high(Fd fd) {
    if (fd.get() >= 4) return fd;
    int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 4);
    if (moved < 0) return std::unexpected(os_error(errno));
    return Fd(moved);
}

struct Pipe {
    Fd read;
    Fd write;
};

std::expected<Pipe, SysError> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(os_error(errno));
    Pipe pipe{Fd(fds[0]), Fd(fds[1])};
    auto r = high(std::move(pipe.read));
    if (!r) return std::unexpected(r.error());
    auto w = high(std::move(pipe.write));
    if (!w) return std::unexpected(w.error());
    return Pipe{std::move(*r), std::move(*w)};
}

[[noreturn]] void child_fails(int report_fd) {
    int code = errno;
    [[maybe_unused]] ssize_t ignored = ::write(report_fd, &code, sizeof code);
    ::_exit(127);
}

// The forked child, up to execve. Its report pipe (close-on-exec) tells the
// parent why the program did not start; it ends at a successful exec.
[[noreturn]] void in_child(const Prepared& p, pid_t parent, int in, int out, int err, int report) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction deflt {};
    deflt.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &deflt, nullptr);
    }
    if (::setpgid(0, 0) != 0) child_fails(report);
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) child_fails(report);
    // The program may have died between fork and the line above.
    if (::getppid() != parent) ::_exit(127);
    if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) child_fails(report);
    if (report != 3) {
        if (::dup3(report, 3, O_CLOEXEC) < 0) child_fails(report);
        report = 3;
    }
    if (::syscall(SYS_close_range, 4U, ~0U, 0U) != 0) {
        for (int fd = 4; fd < 65536; ++fd) ::close(fd);
    }
    if (::chdir("/") != 0) child_fails(report);
    rlimit no_core{0, 0};
    if (::setrlimit(RLIMIT_CORE, &no_core) != 0) child_fails(report);
    if (::setrlimit(RLIMIT_CPU, &p.cpu) != 0) child_fails(report);
    if (p.limit_memory && ::setrlimit(RLIMIT_AS, &p.memory) != 0) child_fails(report);
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) child_fails(report);
    ::execve(p.program.c_str(), p.argv.data(), p.envp.data());
    child_fails(report);
}

std::expected<Started, SysError> fork_worker(const Command& command) {
    Prepared p = prepare(command);
    auto in = make_pipe();
    if (!in) return std::unexpected(in.error());
    auto out = make_pipe();
    if (!out) return std::unexpected(out.error());
    // Requests and replies run to hundreds of MiB: larger pipes take fewer
    // wake-ups. The system may refuse; the default size still works.
    ::fcntl(in->write.get(), F_SETPIPE_SZ, REQUEST_PIPE_SIZE);
    ::fcntl(out->write.get(), F_SETPIPE_SZ, REQUEST_PIPE_SIZE);
    auto err = make_pipe();
    if (!err) return std::unexpected(err.error());
    auto report = make_pipe();
    if (!report) return std::unexpected(report.error());

    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) return std::unexpected(os_error(errno));
    if (pid == 0) in_child(p, parent, in->read.get(), out->write.get(), err->write.get(), report->write.get());

    in->read.reset();
    out->write.reset();
    err->write.reset();
    report->write.reset();
    int code = 0;
    ssize_t got;
    do {
        got = ::read(report->read.get(), &code, sizeof code);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        Process failed(pid, command.cpu_seconds);
        failed.wait();
        return std::unexpected(os_error(got == sizeof code ? code : EIO));
    }
    started_workers.fetch_add(1, std::memory_order_relaxed);
    return Started{pid, std::move(in->write), std::move(out->read), std::move(err->read)};
}

// The one thread that forks every worker. The death signal a worker asks for
// fires when the thread that forked it ends, so that thread lives as long as
// the program.
class Spawner {
  public:
    Spawner() {
        std::thread([this] { loop(); }).detach();
    }

    std::expected<Started, SysError> start(const Command& command) {
        Job job{&command, std::nullopt};
        std::unique_lock lock(mutex_);
        queue_.push_back(&job);
        wake_.notify_all();
        done_.wait(lock, [&] { return job.result.has_value(); });
        return std::move(*job.result);
    }

  private:
    struct Job {
        const Command* command;
        std::optional<std::expected<Started, SysError>> result;
    };

    void loop() {
        name_thread("sandbox-spawn");
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return !queue_.empty(); });
            Job* job = queue_.front();
            queue_.pop_front();
            lock.unlock();
            auto result = fork_worker(*job->command);
            lock.lock();
            job->result = std::move(result);
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job*> queue_;
};

Spawner& spawner() {
    // Never destroyed: workers must not lose their parent thread at exit.
    static Spawner* instance = new Spawner;
    return *instance;
}

}  // namespace

std::expected<Started, SysError> start(const Command& command) {
    return spawner().start(command);
}

std::uint64_t started_count() {
    return started_workers.load(std::memory_order_relaxed);
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        if (pid_ > 0 && !reaped_) {
            kill();
            wait();
        }
        pid_ = std::exchange(other.pid_, -1);
        cpu_seconds_ = other.cpu_seconds_;
        reaped_ = other.reaped_;
        killed_ = other.killed_;
        end_ = other.end_;
    }
    return *this;
}

Process::~Process() {
    if (pid_ > 0 && !reaped_) {
        kill();
        wait();
    }
}

std::uint32_t Process::status_of(int wait_status, const struct rusage& usage) const {
    if (WIFEXITED(wait_status)) return static_cast<std::uint32_t>(WEXITSTATUS(wait_status));
    int sig = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // The soft CPU limit sends SIGXCPU, the hard one a second later SIGKILL.
    if (sig == SIGXCPU) return STATUS_CPU_QUOTA;
    if (sig == SIGKILL && cpu >= static_cast<double>(std::min(cpu_seconds_, MAX_CPU_SECONDS))) return STATUS_CPU_QUOTA;
    if (sig == SIGKILL && killed_) return 1;
    return 128 + static_cast<std::uint32_t>(sig);
}

bool Process::running() {
    if (pid_ <= 0 || reaped_) return false;
    for (;;) {
        int st = 0;
        struct rusage usage {};
        pid_t r = ::wait4(pid_, &st, WNOHANG, &usage);
        if (r == 0) return true;
        if (r == pid_) {
            reaped_ = true;
            end_ = End{true, status_of(st, usage)};
            return false;
        }
        if (r < 0 && errno == EINTR) continue;
        return false;
    }
}

void Process::kill() {
    if (pid_ <= 0 || reaped_) return;
    killed_ = true;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
}

End Process::wait() {
    if (pid_ <= 0 || reaped_) return end_;
    for (;;) {
        int st = 0;
        struct rusage usage {};
        pid_t r = ::wait4(pid_, &st, 0, &usage);
        if (r == pid_) {
            end_ = End{true, status_of(st, usage)};
            break;
        }
        if (r < 0 && errno == EINTR) continue;
        end_ = End{};
        break;
    }
    reaped_ = true;
    return end_;
}

namespace {

#if defined(__x86_64__)
constexpr std::uint32_t NATIVE_ARCH = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t NATIVE_ARCH = AUDIT_ARCH_AARCH64;
#else
#error "the process filter knows x86-64 and AArch64 only"
#endif

constexpr sock_filter statement(std::uint16_t code, std::uint32_t k) {
    return sock_filter{code, 0, 0, k};
}

constexpr sock_filter jump(std::uint16_t code, std::uint32_t k, std::uint8_t if_true, std::uint8_t if_false) {
    return sock_filter{code, if_true, if_false, k};
}

}  // namespace

std::expected<void, SysError> forbid_processes() {
    constexpr std::uint16_t LOAD = BPF_LD | BPF_W | BPF_ABS;
    constexpr std::uint16_t IS = BPF_JMP | BPF_JEQ | BPF_K;
    constexpr std::uint16_t AT_LEAST = BPF_JMP | BPF_JGE | BPF_K;
    constexpr std::uint16_t HAS_BITS = BPF_JMP | BPF_JSET | BPF_K;
    constexpr std::uint16_t RETURN = BPF_RET | BPF_K;
    constexpr std::uint32_t ALLOW = SECCOMP_RET_ALLOW;
    constexpr std::uint32_t REFUSE = SECCOMP_RET_ERRNO | EPERM;
    constexpr std::uint32_t MISSING = SECCOMP_RET_ERRNO | ENOSYS;
    // Calls through another architecture's table (32-bit entry) get past
    // every number check below, so they end the process.
    constexpr std::uint32_t FOREIGN = SECCOMP_RET_KILL_PROCESS;
#if defined(__x86_64__)
    // The x32 numbers alias the native ones with this bit set.
    constexpr std::uint32_t X32_BIT = 0x40000000;
#else
    constexpr std::uint32_t X32_BIT = 0xFFFFFFFF;
#endif
    // The low half of clone's first argument, its flags, on a little-endian machine.
    constexpr std::uint32_t CLONE_FLAGS = offsetof(seccomp_data, args);
#if defined(SYS_fork)
    constexpr std::uint32_t FORK = SYS_fork;
    constexpr std::uint32_t VFORK = SYS_vfork;
#else
    // No such calls here: a number that never matches.
    constexpr std::uint32_t FORK = 0xFFFFFFFF;
    constexpr std::uint32_t VFORK = 0xFFFFFFFF;
#endif
    // Jumps count from the next instruction; the returns sit at 12 (allow),
    // 13 (refuse), 14 (missing) and 15 (foreign).
    const sock_filter program[] = {
        /* 0 */ statement(LOAD, offsetof(seccomp_data, arch)),
        /* 1 */ jump(IS, NATIVE_ARCH, 0, 13),
        /* 2 */ statement(LOAD, offsetof(seccomp_data, nr)),
        /* 3 */ jump(AT_LEAST, X32_BIT, 9, 0),
        /* 4 */ jump(IS, FORK, 8, 0),
        /* 5 */ jump(IS, VFORK, 7, 0),
        /* 6 */ jump(IS, SYS_execve, 6, 0),
        /* 7 */ jump(IS, SYS_execveat, 5, 0),
        /* 8 */ jump(IS, SYS_clone3, 5, 0),
        /* 9 */ jump(IS, SYS_clone, 0, 2),
        /* 10 */ statement(LOAD, CLONE_FLAGS),
        /* 11 */ jump(HAS_BITS, CLONE_THREAD, 0, 1),
        /* 12 */ statement(RETURN, ALLOW),
        /* 13 */ statement(RETURN, REFUSE),
        /* 14 */ statement(RETURN, MISSING),
        /* 15 */ statement(RETURN, FOREIGN),
    };
    sock_fprog filter{static_cast<unsigned short>(std::size(program)), const_cast<sock_filter*>(program)};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return std::unexpected(os_error(errno));
    // Every thread at once: the sanitizer runtime may already have started one.
    long r = ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter);
    if (r < 0) return std::unexpected(os_error(errno));
    if (r > 0) return std::unexpected(other_error("a thread refused the process filter"));
    return {};
}

void ignore_sigpipe() {
    ::signal(SIGPIPE, SIG_IGN);
}

void block_sigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void take_pending_sigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    timespec zero{0, 0};
    while (sigtimedwait(&set, nullptr, &zero) == SIGPIPE) {}
}

void prefer_large_pages(void* data, std::size_t size) {
    constexpr std::uintptr_t LARGE_PAGE = std::uintptr_t{2} << 20;
    auto start = reinterpret_cast<std::uintptr_t>(data);
    std::uintptr_t first = (start + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    std::uintptr_t last = (start + size) & ~(LARGE_PAGE - 1);
    if (first < last) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

namespace {

#if defined(MADV_POPULATE_WRITE)
constexpr int POPULATE_WRITE = MADV_POPULATE_WRITE;
#else
constexpr int POPULATE_WRITE = 23;
#endif

// What one look at the cancel flag covers.
constexpr std::size_t PAGE_AHEAD_STEP = 4 << 20;

// The helper thread, started on first use and kept: a new thread may wait
// long for its first turn on a busy machine. Faulting in a page for writing
// leaves a page already present as it is, so the caller may write the
// buffer meanwhile.
class Pager {
  public:
    bool start(char* data, std::size_t size) {
        std::lock_guard lock(mutex_);
        if (busy_ || broken_) return false;
        if (!running_) {
            try {
                std::thread([this] { loop(); }).detach();
            } catch (const std::system_error&) {
                broken_ = true;
                return false;
            }
            running_ = true;
        }
        data_ = data;
        size_ = size;
        cancel_.store(false, std::memory_order_relaxed);
        busy_ = true;
        wake_.notify_one();
        return true;
    }

    void stop() {
        cancel_.store(true, std::memory_order_relaxed);
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return !busy_; });
    }

  private:
    void loop() {
        name_thread("sandbox-pages");
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return busy_; });
            char* data = data_;
            std::size_t size = size_;
            lock.unlock();
            for (std::size_t done = 0; done < size && !cancel_.load(std::memory_order_relaxed);) {
                std::size_t step = std::min(PAGE_AHEAD_STEP, size - done);
                // Unsupported by the system: the caller's own writes fault them in.
                if (::madvise(data + done, step, POPULATE_WRITE) != 0) break;
                done += step;
            }
            lock.lock();
            busy_ = false;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::atomic<bool> cancel_{false};
    bool busy_ = false;
    bool running_ = false;
    bool broken_ = false;
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

Pager& pager() {
    // Never destroyed: its thread may still be waiting at exit.
    static Pager* instance = new Pager;
    return *instance;
}

}  // namespace

void PageAhead::start(void* data, std::size_t size) {
    stop();
    constexpr std::uintptr_t PAGE = 4096;
    auto begin = reinterpret_cast<std::uintptr_t>(data);
    std::uintptr_t first = (begin + PAGE - 1) & ~(PAGE - 1);
    std::uintptr_t last = (begin + size) & ~(PAGE - 1);
    if (first >= last) return;
    started_ = pager().start(reinterpret_cast<char*>(first), last - first);
}

void PageAhead::stop() {
    if (!started_) return;
    pager().stop();
    started_ = false;
}

void name_thread(const std::string& name) {
    std::string cut = name.substr(0, 15);
    pthread_setname_np(pthread_self(), cut.c_str());
}

long thread_id() {
    return static_cast<long>(::gettid());
}

std::string thread_name() {
    if (::gettid() == ::getpid()) return "main";
    char name[16] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return "<unnamed>";
    return name;
}

}  // namespace tavrinel_sandbox::child

#include "tavrinel-sandbox/child.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "tavrinel-base/sanitizers.h"
#include "tavrinel-file-platform/io_error.h"

extern char** environ;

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
    bool namespaces = true;
    bool helper = false;
};

// The sanitizer's own limit on resident memory, for a child whose address
// space cannot be limited (see below).
[[maybe_unused]] std::string sanitizer_limit(std::uint64_t memory_limit) {
    std::uint64_t mib = std::max<std::uint64_t>(memory_limit >> 20, 1);
    return "ASAN_OPTIONS=allocator_may_return_null=1:soft_rss_limit_mb=" + std::to_string(mib) + ":detect_leaks=0";
}

[[maybe_unused]] constexpr std::string_view SANITIZER_VARIABLE = "ASAN_OPTIONS";
[[maybe_unused]] constexpr std::string_view SANITIZER_LIMIT = "soft_rss_limit_mb=";

// The limit a confined parent holds under the address sanitizer: its
// allocator's (see `prepare`), read from the parent's own options.
[[maybe_unused]] std::uint64_t sanitizer_held_limit() {
    const char* options = std::getenv(SANITIZER_VARIABLE.data());
    if (options == nullptr) return UINT64_MAX;
    const std::string_view all(options);
    const std::size_t at = all.find(SANITIZER_LIMIT);
    if (at == std::string_view::npos) return UINT64_MAX;
    std::uint64_t mib = 0;
    for (std::size_t i = at + SANITIZER_LIMIT.size(); i < all.size() && all[i] >= '0' && all[i] <= '9'; ++i)
        mib = std::min<std::uint64_t>(mib * 10 + static_cast<std::uint64_t>(all[i] - '0'), UINT64_MAX >> 21);
    return mib == 0 ? UINT64_MAX : mib << 20;
}

bool names(std::string_view entry, std::string_view variable) {
    return !variable.empty() && entry.size() > variable.size() && entry.starts_with(variable) &&
           entry[variable.size()] == '=';
}

std::uint64_t hard_limit(int resource) {
    rlimit held{};
    if (::getrlimit(resource, &held) != 0 || held.rlim_max == RLIM_INFINITY) return UINT64_MAX;
    return static_cast<std::uint64_t>(held.rlim_max);
}

Prepared prepare(const Command& command) {
    Prepared p;
    p.program = command.program.string();
    p.arg_text.push_back(p.program);
    for (const auto& arg : command.args) p.arg_text.push_back(arg);
    for (auto& arg : p.arg_text) p.argv.push_back(arg.data());
    p.argv.push_back(nullptr);
    rlim_t cpu = std::min<std::uint64_t>(command.cpu_seconds, MAX_CPU_SECONDS);
    p.cpu = rlimit{cpu, cpu + 1};
    // Asking for more than this process holds would fail the child's start.
    const auto memory = static_cast<rlim_t>(memory_within(command.memory_limit, inherited_memory_limit()));
    p.memory = rlimit{memory, memory};
    p.helper = command.form == Form::Helper;
    p.namespaces = command.namespaces && !p.helper;
    std::vector<std::string_view> kept;
    if (p.helper) {
        for (char** e = environ; e && *e; ++e) {
            std::string_view entry(*e);
            if (names(entry, command.drop_variable)) continue;
            if (tavrinel_base::sanitizers::ADDRESS && names(entry, SANITIZER_VARIABLE)) continue;
            kept.push_back(entry);
        }
    }
    // A sanitizer reserves terabytes of address space, so a limit on it would
    // stop the worker at once. The address sanitizer's allocator enforces the
    // limit on resident memory instead, failing allocations as the system
    // would; the others have no such limit to give: such a build runs unlimited.
    if constexpr (tavrinel_base::sanitizers::ANY) p.limit_memory = false;
    if constexpr (tavrinel_base::sanitizers::ADDRESS) p.env_text = sanitizer_limit(p.memory.rlim_max);
    // One buffer of NUL-ended entries; the pointers go in once it is whole.
    std::vector<std::size_t> starts;
    std::string all;
    for (auto entry : kept) {
        starts.push_back(all.size());
        all.append(entry);
        all.push_back('\0');
    }
    if (!p.env_text.empty()) {
        starts.push_back(all.size());
        all.append(p.env_text);
        all.push_back('\0');
    }
    p.env_text = std::move(all);
    for (std::size_t at : starts) p.envp.push_back(p.env_text.data() + at);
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
    rlimit no_core{0, 0};
    if (::setrlimit(RLIMIT_CORE, &no_core) != 0) child_fails(report);
    if (p.limit_memory && ::setrlimit(RLIMIT_AS, &p.memory) != 0) child_fails(report);
    if (p.helper) {
        // A helper keeps the folder it was started in and may start programs
        // of its own; they stay in its group, under its limits.
        if (p.limit_memory && ::setrlimit(RLIMIT_DATA, &p.memory) != 0) child_fails(report);
        ::execve(p.program.c_str(), p.argv.data(), p.envp.data());
        child_fails(report);
    }
    if (::chdir("/") != 0) child_fails(report);
    if (::setrlimit(RLIMIT_CPU, &p.cpu) != 0) child_fails(report);
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) child_fails(report);
    // New user and network namespaces where the system allows them unprivileged:
    // no interface but a loopback that is down, and no identity outside. Here,
    // before the program starts, the child has one thread, as entering a user
    // namespace requires. The capabilities it holds in the new namespace go
    // at exec; the bounding set goes here, where it may be changed.
    if (p.namespaces) ::unshare(CLONE_NEWUSER | CLONE_NEWNET);
    for (int cap = 0; cap < 64; ++cap) {
        if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && errno == EINVAL) break;
    }
    ::execve(p.program.c_str(), p.argv.data(), p.envp.data());
    child_fails(report);
}

}  // namespace

std::uint64_t inherited_memory_limit() {
    const std::uint64_t held = std::min(hard_limit(RLIMIT_AS), hard_limit(RLIMIT_DATA));
    if constexpr (tavrinel_base::sanitizers::ADDRESS) return std::min(held, sanitizer_held_limit());
    return held;
}

namespace {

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
    std::expected<Pipe, SysError> err;
    if (command.form == Form::Helper) {
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return std::unexpected(os_error(errno));
        auto moved = high(Fd(null));
        if (!moved) return std::unexpected(moved.error());
        err = Pipe{Fd(), std::move(*moved)};
    } else {
        err = make_pipe();
    }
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

std::optional<std::uint64_t> resident_bytes(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/statm";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // "size resident shared …" in pages: a few dozen bytes.
    char text[128];
    ssize_t n;
    do {
        n = ::read(fd, text, sizeof text - 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    text[n] = '\0';
    unsigned long long size = 0, resident = 0;
    if (std::sscanf(text, "%llu %llu", &size, &resident) != 2) return std::nullopt;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) return std::nullopt;
    return resident * static_cast<std::uint64_t>(page);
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
    // A helper has no CPU limit (0): its SIGKILL is never the quota.
    if (sig == SIGKILL && cpu_seconds_ > 0 && cpu >= static_cast<double>(std::min(cpu_seconds_, MAX_CPU_SECONDS)))
        return STATUS_CPU_QUOTA;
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

std::optional<End> Process::ended() {
    if (pid_ <= 0 || reaped_) return end_;
    for (;;) {
        siginfo_t info{};
        int r = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
        if (r == 0 && info.si_pid != pid_) return std::nullopt;
        if (r == 0 && info.si_code == CLD_EXITED) return End{true, static_cast<std::uint32_t>(info.si_status)};
        if (r == 0) {
            if (info.si_status == SIGKILL && killed_) return End{true, 1};
            return End{true, 128 + static_cast<std::uint32_t>(info.si_status)};
        }
        if (errno == EINTR) continue;
        return End{};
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
#error "the call filter knows x86-64 and AArch64 only"
#endif

constexpr bool SANITIZED = tavrinel_base::sanitizers::ANY;

constexpr std::uint16_t LOAD = BPF_LD | BPF_W | BPF_ABS;
constexpr std::uint16_t IS = BPF_JMP | BPF_JEQ | BPF_K;
constexpr std::uint16_t HAS_BITS = BPF_JMP | BPF_JSET | BPF_K;
constexpr std::uint16_t RETURN = BPF_RET | BPF_K;
constexpr std::uint32_t ALLOW = SECCOMP_RET_ALLOW;
// Refused calls trap, so they can be counted; the handler makes them fail
// with EPERM as if the system had refused them.
constexpr std::uint32_t TRAP = SECCOMP_RET_TRAP;
constexpr std::uint32_t REFUSE = SECCOMP_RET_ERRNO | EPERM;
constexpr std::uint32_t MISSING = SECCOMP_RET_ERRNO | ENOSYS;
// Calls through another architecture's table (32-bit entry) would get past
// every number check, so they end the process.
constexpr std::uint32_t FOREIGN = SECCOMP_RET_KILL_PROCESS;
#if defined(__x86_64__)
// The x32 numbers alias the native ones with this bit set.
constexpr std::uint32_t X32_BIT = 0x40000000;
#endif
// The low half of an argument on a little-endian machine; the descriptor and
// process-number arguments checked here are 32-bit in the kernel.
constexpr std::uint32_t argument(int n) {
    return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * static_cast<std::size_t>(n));
}

constexpr sock_filter statement(std::uint16_t code, std::uint32_t k) {
    return sock_filter{code, 0, 0, k};
}

constexpr sock_filter jump(std::uint16_t code, std::uint32_t k, std::uint8_t if_true, std::uint8_t if_false) {
    return sock_filter{code, if_true, if_false, k};
}

// A filter built call by call: each call's rule is a block ending in a
// return, skipped when the number differs.
class FilterProgram {
  public:
    void allow(long nr) { rule(nr, {statement(RETURN, ALLOW)}); }
    void answer(long nr, std::uint32_t action) { rule(nr, {statement(RETURN, action)}); }
    // Allowed when the argument's low half is one of `values`.
    void allow_if(long nr, int arg, std::initializer_list<std::uint32_t> values) {
        std::vector<sock_filter> block{statement(LOAD, argument(arg))};
        auto left = static_cast<std::uint8_t>(values.size());
        for (std::uint32_t v : values) {
            // From the last test, the allow is one ahead; from earlier ones, further.
            block.push_back(jump(IS, v, left, 0));
            --left;
        }
        block.push_back(statement(RETURN, TRAP));
        block.push_back(statement(RETURN, ALLOW));
        rule(nr, std::move(block));
    }
    std::vector<sock_filter> finish() const {
        std::vector<sock_filter> all{statement(LOAD, offsetof(seccomp_data, arch)), jump(IS, NATIVE_ARCH, 1, 0),
                                     statement(RETURN, FOREIGN), statement(LOAD, offsetof(seccomp_data, nr))};
#if defined(__x86_64__)
        all.push_back(jump(BPF_JMP | BPF_JGE | BPF_K, X32_BIT, 0, 1));
        all.push_back(statement(RETURN, REFUSE));
#endif
        all.insert(all.end(), body_.begin(), body_.end());
        all.push_back(statement(RETURN, TRAP));
        return all;
    }

    void rule(long nr, std::vector<sock_filter> block) {
        // Every block ends in a return, so a skipped block leaves the number
        // loaded for the next rule.
        body_.push_back(jump(IS, static_cast<std::uint32_t>(nr), 0, static_cast<std::uint8_t>(block.size())));
        body_.insert(body_.end(), block.begin(), block.end());
    }

  private:
    std::vector<sock_filter> body_;
};

std::vector<sock_filter> worker_filter() {
    FilterProgram f;
    const auto self = static_cast<std::uint32_t>(::getpid());
    // The busiest calls first: the request and reply pipes.
    f.allow_if(SYS_read, 0, {0});
    if constexpr (SANITIZED) {
        // The sanitizer runtime tells whether memory is readable by writing
        // it into a pipe of its own.
        f.allow(SYS_write);
        f.allow(SYS_pipe2);
#if defined(SYS_pipe)
        f.allow(SYS_pipe);
#endif
    } else {
        f.allow_if(SYS_write, 0, {1, 2});
    }
    f.allow_if(SYS_readv, 0, {0});
    f.allow_if(SYS_writev, 0, {1, 2});
    f.allow_if(SYS_vmsplice, 0, {1});
    f.allow(SYS_futex);
    f.allow(SYS_mmap);
    f.allow(SYS_munmap);
    f.allow(SYS_mremap);
    f.allow(SYS_mprotect);
    f.allow(SYS_madvise);
    f.allow(SYS_brk);
    f.allow(SYS_clock_gettime);
    f.allow(SYS_clock_getres);
    f.allow(SYS_clock_nanosleep);
    f.allow(SYS_nanosleep);
    f.allow(SYS_gettimeofday);
    f.allow(SYS_getrandom);
    f.allow(SYS_sched_yield);
    f.allow(SYS_sched_getaffinity);
    f.allow(SYS_getpid);
    f.allow(SYS_gettid);
    f.allow(SYS_set_robust_list);
    f.allow(SYS_rseq);
    f.allow(SYS_restart_syscall);
    f.allow(SYS_rt_sigreturn);
    f.allow(SYS_rt_sigprocmask);
    // Its own signal handlers: the C library sets some up as it goes.
    f.allow(SYS_rt_sigaction);
    f.allow(SYS_close);
    f.allow(SYS_exit);
    f.allow(SYS_exit_group);
    // Usage of this process only.
    f.allow_if(SYS_getrusage, 0, {static_cast<std::uint32_t>(RUSAGE_SELF), static_cast<std::uint32_t>(RUSAGE_THREAD)});
    // Threads only; clone3 is missing, so the C library falls back to clone.
    // The C library starts processes with every signal blocked, where a trap
    // would end the worker, so those fail plainly, uncounted.
    f.rule(SYS_clone, {statement(LOAD, argument(0)), jump(HAS_BITS, CLONE_THREAD, 1, 0), statement(RETURN, REFUSE),
                       statement(RETURN, ALLOW)});
    f.answer(SYS_clone3, MISSING);
    // A thread's own name, and aborting this process only.
    f.allow_if(SYS_prctl, 0, {PR_SET_NAME, PR_GET_NAME});
    f.allow_if(SYS_tgkill, 0, {self});
    if constexpr (SANITIZED) {
        // The sanitizer runtime gives each thread a signal stack and, when it
        // reports, looks for its symbols, maybe with every signal blocked,
        // where a trap would end the process: those calls fail plainly,
        // uncounted.
        f.allow(SYS_sigaltstack);
        f.answer(SYS_openat, REFUSE);
#if defined(SYS_open)
        f.answer(SYS_open, REFUSE);
        f.answer(SYS_readlink, REFUSE);
#endif
        f.answer(SYS_readlinkat, REFUSE);
    }
    return f.finish();
}

std::atomic<std::uint64_t> refused{0};
constexpr std::size_t KEPT_NUMBERS = 16;
std::atomic<long> refused_numbers[KEPT_NUMBERS];

void on_refused_call(int, siginfo_t* info, void* context) {
    std::uint64_t n = refused.fetch_add(1, std::memory_order_relaxed);
    if (n < KEPT_NUMBERS) refused_numbers[n].store(info->si_syscall, std::memory_order_relaxed);
    auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    uc->uc_mcontext.gregs[REG_RAX] = -EPERM;
#elif defined(__aarch64__)
    uc->uc_mcontext.regs[0] = static_cast<unsigned long long>(-EPERM);
#endif
}

// Landlock, as the system's interface defines it; the installed headers may
// know an older rule set.
struct LandlockRuleSet {
    std::uint64_t handled_access_fs = 0;
    std::uint64_t handled_access_net = 0;
    std::uint64_t scoped = 0;
};
constexpr std::uint32_t LANDLOCK_VERSION = 1U << 0;

bool apply_landlock() {
#if defined(SYS_landlock_create_ruleset) && defined(SYS_landlock_restrict_self)
    long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_VERSION);
    if (abi < 1) return false;
    LandlockRuleSet rules;
    // Every file right the version knows: execute up to make-symlink (13
    // rights), then refer (2), truncate (3) and device ioctls (5).
    rules.handled_access_fs = (std::uint64_t{1} << 13) - 1;
    if (abi >= 2) rules.handled_access_fs |= std::uint64_t{1} << 13;
    if (abi >= 3) rules.handled_access_fs |= std::uint64_t{1} << 14;
    if (abi >= 5) rules.handled_access_fs |= std::uint64_t{1} << 15;
    // TCP bind and connect (4); abstract sockets and signals beyond this
    // process (6).
    if (abi >= 4) rules.handled_access_net = 0x3;
    if (abi >= 6) rules.scoped = 0x3;
    std::size_t size = abi >= 6 ? sizeof rules : abi >= 4 ? 2 * sizeof(std::uint64_t) : sizeof(std::uint64_t);
    long fd = ::syscall(SYS_landlock_create_ruleset, &rules, size, 0U);
    if (fd < 0) return false;
    bool on = ::syscall(SYS_landlock_restrict_self, static_cast<int>(fd), 0U) == 0;
    ::close(static_cast<int>(fd));
    return on;
#else
    return false;
#endif
}

// In a user namespace of its own, entered before the program started, the
// worker's identity map is empty.
bool in_own_user_namespace() {
    int fd = ::open("/proc/self/uid_map", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[64];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n == 0;
}

// A fresh network namespace has the loopback interface only, down.
bool only_loopback() {
    int fd = ::open("/proc/self/net/dev", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    // Two heading lines, then one per interface: "  name: counters".
    std::size_t interfaces = 0;
    bool loopback = false;
    std::size_t line = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view row(text.data() + at, end - at);
        if (line++ >= 2 && !row.empty()) {
            ++interfaces;
            std::size_t colon = row.find(':');
            std::string_view name = row.substr(0, colon);
            while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
            loopback = loopback || name == "lo";
        }
        at = end + 1;
    }
    return interfaces == 1 && loopback;
}

bool drop_capabilities() {
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2] = {};
    if (::syscall(SYS_capset, &header, none) != 0) return false;
    __user_cap_data_struct now[2] = {};
    if (::syscall(SYS_capget, &header, now) != 0) return false;
    for (const auto& d : now) {
        if (d.effective != 0 || d.permitted != 0 || d.inheritable != 0) return false;
    }
    return true;
}

}  // namespace

std::string describe(const Layers& layers) {
    std::string out;
    auto add = [&](bool on, const char* name) {
        if (!on) return;
        if (!out.empty()) out += ' ';
        out += name;
    };
    add(layers.filter, "filter");
    add(layers.no_new_privileges, "nnp");
    add(layers.capabilities_dropped, "caps");
    add(layers.user_namespace, "userns");
    add(layers.network_namespace, "netns");
    add(layers.landlock, "landlock");
    return out;
}

std::expected<Layers, SysError> confine_worker() {
    Layers layers;
    layers.user_namespace = in_own_user_namespace();
    layers.network_namespace = only_loopback();
    layers.capabilities_dropped = drop_capabilities();
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return std::unexpected(os_error(errno));
    layers.no_new_privileges = ::prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1;
    layers.landlock = apply_landlock();

    struct sigaction trap {};
    trap.sa_sigaction = on_refused_call;
    trap.sa_flags = SA_SIGINFO;
    sigemptyset(&trap.sa_mask);
    if (::sigaction(SIGSYS, &trap, nullptr) != 0) return std::unexpected(os_error(errno));
    sigset_t sys;
    sigemptyset(&sys);
    sigaddset(&sys, SIGSYS);
    pthread_sigmask(SIG_UNBLOCK, &sys, nullptr);

    std::vector<sock_filter> program = worker_filter();
    sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    // Every thread at once, but under the sanitizers: their runtime has
    // started a thread of its own that watches resident memory through
    // /proc/self/statm (the usage count would carry the parent's peak), so it
    // stays outside, as it stays outside Landlock. Threads started from here
    // on inherit the filter.
    const unsigned flags = SANITIZED ? 0U : SECCOMP_FILTER_FLAG_TSYNC;
    long r = ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, flags, &filter);
    if (r < 0) return std::unexpected(os_error(errno));
    if (r > 0) return std::unexpected(other_error("a thread refused the call filter"));
    layers.filter = true;
    return layers;
}

std::uint64_t refused_calls() {
    return refused.load(std::memory_order_relaxed);
}

std::vector<long> first_refused_calls() {
    std::vector<long> out;
    std::uint64_t n = std::min<std::uint64_t>(refused_calls(), KEPT_NUMBERS);
    for (std::uint64_t i = 0; i < n; ++i) out.push_back(refused_numbers[i].load(std::memory_order_relaxed));
    return out;
}

void make_undumpable() {
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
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

/*
 * Starts a program detached from the calling process and learns through a pipe whether it really
 * started. spawn checks the role, prepares the log folder and the log, builds the argument and
 * environment arrays and forks; run_child forks again, and that second child becomes the program.
 * The pipe carries a pid and, when the start fails, an errno; an end without an errno means execve
 * succeeded. Work that allocates memory belongs before the first fork, because other threads may
 * hold the allocator's lock at that moment.
 */
#include "tavrinel-broker/process.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "tavrinel-base/ascii.h"
#include "tavrinel-base/try.h"

extern char** environ;

namespace tavrinel_broker::process {

namespace fs = std::filesystem;

namespace {

// Shared by the threads of the process; fetch_add gives each attempt its own number, so two starts
// at once never try the same name.
std::atomic<std::uint64_t> next_log{0};

// Reads exactly one value from the start pipe; false at its end.
bool read_int(int fd, std::int32_t& out) {
    std::size_t got = 0;
    auto* p = reinterpret_cast<char*>(&out);
    // A read may deliver only part of the four bytes, so the next one continues at the offset
    // reached.
    while (got < sizeof out) {
        ssize_t n = ::read(fd, p + got, sizeof out - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

void write_int(int fd, std::int32_t value) {
    // Nothing to do about a failure here: the parent then sees the end.
    [[maybe_unused]] ssize_t n = ::write(fd, &value, sizeof value);
}

std::expected<void, Error> private_log_folder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder.parent_path(), ec);
    // A folder that already exists is judged by the checks below. A parent that create_directories
    // could not make shows up here as a failed mkdir.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(os_error("mkdir", errno));
    struct stat st {};
    // lstat reports a link as a link, so S_ISDIR refuses even a link to a proper folder. Mode 0755
    // passes the test below and 0775 does not.
    if (::lstat(folder.c_str(), &st) != 0) return std::unexpected(os_error("lstat", errno));
    // Another user's folder, or one others may write into, would let them
    // swap our logs for links.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)
        return std::unexpected(error(ErrorKind::PermissionDenied, std::string(TEXT_LOG_FOLDER)));
    return {};
}

// The caller's environment with the command's variables put over it.
std::vector<std::string> environment_of(const Command& command) {
    std::vector<std::string> out;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        std::string_view entry(*e);
        bool replaced = false;
        // The "=" must follow the name directly: when the command sets "PATH", "PATH=/bin" is
        // dropped but "PATHEXT=x" stays.
        for (const auto& [name, value] : command.environment)
            if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') replaced = true;
        if (!replaced) out.emplace_back(entry);
    }
    for (const auto& [name, value] : command.environment) out.push_back(name + "=" + value);
    return out;
}

// The pointers lead into the strings' own buffers, so the texts must outlive the result and stay
// unchanged. The closing null marks the end of the array for execve.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Only async-signal-safe calls from here on: the broker has other threads.
[[noreturn]] void run_child(int null_fd, int log_fd, int report, const char* exe, char* const* argv,
                            char* const* envp) {
    ::setsid();
    // The first child leads the new session and exits, so the second is no session leader and
    // cannot acquire a controlling terminal.
    pid_t grandchild = ::fork();
    if (grandchild < 0) {
        // The 0 takes the place of the pid, which spawn treats as a failed fork, and the errno
        // follows it.
        write_int(report, 0);
        write_int(report, errno);
        ::_exit(1);
    }
    if (grandchild > 0) {
        write_int(report, static_cast<std::int32_t>(grandchild));
        ::_exit(0);
    }
    // Lift all three above the standard descriptors before putting them there.
    int null_high = ::fcntl(null_fd, F_DUPFD_CLOEXEC, 3);
    int log_high = ::fcntl(log_fd, F_DUPFD_CLOEXEC, 3);
    int report_high = ::fcntl(report, F_DUPFD_CLOEXEC, 3);
    // dup2 clears close-on-exec on its copies, so 0, 1 and 2 survive execve. Without the lift, a
    // log descriptor that happened to be 0 would be overwritten by the first dup2.
    if (null_high < 0 || log_high < 0 || report_high < 0 || ::dup2(null_high, 0) < 0 || ::dup2(null_high, 1) < 0 ||
        ::dup2(log_high, 2) < 0) {
        write_int(report_high >= 0 ? report_high : report, errno);
        ::_exit(127);
    }
    // With the pipe at 3, one close_range from 4 upwards drops everything else. dup3 refuses equal
    // descriptors, hence the test; both ways 3 is close-on-exec, so a successful execve ends the
    // pipe.
    if (report_high != 3 && ::dup3(report_high, 3, O_CLOEXEC) < 0) {
        write_int(report_high, errno);
        ::_exit(127);
    }
    ::close_range(4, ~0U, 0);
    ::execve(exe, argv, envp);
    write_int(3, errno);
    ::_exit(127);
}

}  // namespace

// With neither "." nor "/" allowed, the role stays a single path component and the dots in the log
// name separate its parts.
bool valid_role(std::string_view role) {
    if (role.empty() || role.size() > 64) return false;
    for (char c : role)
        if (!tavrinel_base::ascii::is_alnum(c) && c != '-') return false;
    return true;
}

std::string log_name(std::string_view role, unsigned pid, std::uint64_t sequence) {
    // Room for the 16 digits of a 64-bit value and the closing zero. Role "editor", pid 42 and
    // sequence 26 give "editor.stderr.42.1a.log".
    char hex[17];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(sequence));
    return std::string(role) + ".stderr." + std::to_string(pid) + "." + hex + ".log";
}

std::expected<Child, Error> spawn(const Command& command, const fs::path& profile, std::string_view role) {
    if (!valid_role(role)) return std::unexpected(error(ErrorKind::InvalidInput, std::string(TEXT_BAD_ROLE)));
    fs::path folder = profile / LOG_FOLDER;
    TAVRINEL_TRY(private_log_folder(folder));

    fs::path log;
    int log_fd = -1;
    for (unsigned attempt = 0; attempt < LOG_ATTEMPTS && log_fd < 0; ++attempt) {
        log = folder / log_name(role, static_cast<unsigned>(::getpid()), next_log.fetch_add(1));
        // O_EXCL makes an existing name fail with EEXIST, for example one left by an earlier
        // process with the same pid, and the loop moves on to the next number.
        log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (log_fd < 0 && errno != EEXIST) return std::unexpected(os_error("open", errno));
    }
    if (log_fd < 0) return std::unexpected(error(ErrorKind::AlreadyExists, std::string(TEXT_LOGS_OCCUPIED)));

    // Usable once the log is open: it closes and deletes the log. Other descriptors are the
    // caller's to close first.
    auto failed = [&](Error e) -> std::expected<Child, Error> {
        ::close(log_fd);
        ::unlink(log.c_str());
        return std::unexpected(std::move(e));
    };
    int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0) return failed(os_error("open /dev/null", errno));
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        ::close(null_fd);
        return failed(os_error("pipe2", errno));
    }

    std::string exe = command.executable.string();
    std::vector<std::string> args{exe};
    args.insert(args.end(), command.arguments.begin(), command.arguments.end());
    std::vector<std::string> env = environment_of(command);
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);

    pid_t child = ::fork();
    if (child == 0) run_child(null_fd, log_fd, pipe_fds[1], exe.c_str(), argv.data(), envp.data());
    // Saved at once, since the closes below may change errno.
    int fork_errno = errno;
    ::close(pipe_fds[1]);
    ::close(null_fd);
    if (child < 0) {
        ::close(pipe_fds[0]);
        return failed(os_error("fork", fork_errno));
    }
    int status = 0;
    // Reaps the first child, which exits right after its fork. The two small values fit in the
    // pipe, so it does not wait for a reader.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    std::int32_t grandchild = 0;
    std::int32_t exec_errno = 0;
    bool have_pid = read_int(pipe_fds[0], grandchild);
    // Waits until execve closes the pipe or an errno arrives; true therefore means failure.
    bool exec_failed = read_int(pipe_fds[0], exec_errno);
    ::close(pipe_fds[0]);
    if (!have_pid || grandchild <= 0) return failed(os_error("fork", exec_errno != 0 ? exec_errno : EAGAIN));
    if (exec_failed) return failed(os_error(("execve " + exe).c_str(), exec_errno));
    ::close(log_fd);
    return Child{grandchild};
}

void exit_now(int status) {
    ::_exit(status);
}

std::expected<fs::path, Error> executable_path() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::unexpected(os_error("/proc/self/exe", ec.value()));
    return self;
}

fs::path executable_dir() {
    auto self = executable_path();
    if (!self || !self->has_parent_path()) return {};
    return self->parent_path();
}

std::uint64_t unix_seconds() {
    struct timespec ts {};
    if (::clock_gettime(CLOCK_REALTIME, &ts) != 0 || ts.tv_sec < 0) return 0;
    return static_cast<std::uint64_t>(ts.tv_sec);
}

void name_thread(std::string_view name) {
    // The system refuses names over 15 bytes, so longer ones are cut: "recent-documents" becomes
    // "recent-document". The array's last byte stays zero.
    char cut[16]{};
    std::memcpy(cut, name.data(), std::min<std::size_t>(name.size(), 15));
    ::pthread_setname_np(::pthread_self(), cut);
}

}  // namespace tavrinel_broker::process

#include "tavrinel-platform/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "tavrinel-base/ascii.h"

extern char** environ;

namespace tavrinel_platform {

namespace {

namespace ascii = tavrinel_base::ascii;

constexpr const char* refused_text =
    "адрес не открыт: открываются только ссылки http, https и mailto / "
    "only http, https and mailto links are opened";

constexpr const char* self_failed_text = "новое окно не запущено / the new window did not start: ";

// A viewer that will fail usually does so at once; one that works keeps
// running, and waiting for it would hold the window.
constexpr std::chrono::milliseconds open_wait{500};
// Printing only queues the job; lp returns as soon as the spooler has it.
constexpr std::chrono::milliseconds print_wait{10'000};

bool is_control(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return true;
    // C1 controls, U+0080 to U+009F, are C2 80 to C2 9F in UTF-8.
    return c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[i + 1]) <= 0x9f;
}

struct Started {
    pid_t pid = -1;
    int error = 0;
};

Started start(const char* program, const std::string& argument) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    std::string name = program;
    std::string arg = argument;
    char* argv[] = {name.data(), arg.data(), nullptr};
    Started s;
    s.error = posix_spawnp(&s.pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return s;
}

std::string system_text(int error) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    return std::string(strerror_r(error, buffer, sizeof buffer)) + " (код " + std::to_string(error) + ")";
}

// Writes to a pipe whose reader may be gone: EPIPE instead of the signal
// that would end the whole program. Returns the bytes written.
std::size_t write_no_signal(int fd, std::string_view bytes, int& error) {
    sigset_t pipe_only, old;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
    std::size_t done = 0;
    error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            error = errno;
            break;
        }
    }
    if (error == EPIPE) {
        // The signal raised for this thread is taken before it is unblocked.
        const timespec none{0, 0};
        sigtimedwait(&pipe_only, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return done;
}

// A thread of the child's own hands it the rest of its input, if any, and
// collects it when it ends.
void wait_later(pid_t pid, int input = -1, std::string rest = {}) {
    std::thread([pid, input, rest = std::move(rest)] {
        if (input >= 0) {
            fcntl(input, F_SETFL, fcntl(input, F_GETFL) & ~O_NONBLOCK);
            int error = 0;
            write_no_signal(input, rest, error);
            ::close(input);
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

// The exit status if the child ended within the wait; otherwise a thread
// of its own collects it later.
std::optional<int> wait_briefly(pid_t pid, std::chrono::milliseconds wait) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (pidfd >= 0) close(pidfd);
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            return 128 + WTERMSIG(status);
        }
        if (r < 0 && errno != EINTR) {
            // Someone else reaped it (a SIGCHLD handler of the program's).
            if (pidfd >= 0) close(pidfd);
            return 0;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            poll(&p, 1, static_cast<int>(left.count()));
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
        }
    }
    if (pidfd >= 0) close(pidfd);
    wait_later(pid);
    return std::nullopt;
}

std::expected<void, std::string> run(const char* program, const std::string& argument, std::chrono::milliseconds wait,
                                     const char* failure) {
    const Started s = start(program, argument);
    if (s.error != 0) return std::unexpected(std::string(failure) + std::to_string(s.error) + ")");
    const std::optional<int> status = wait_briefly(s.pid, wait);
    if (status && *status != 0) return std::unexpected(std::string(failure) + std::to_string(*status) + ")");
    return {};
}

}  // namespace

bool url_allowed(std::string_view text) {
    if (text.size() > max_url_bytes) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (is_control(text, i)) return false;
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view scheme = text.substr(0, colon);
    return ascii::equal_fold(scheme, "http") || ascii::equal_fold(scheme, "https") ||
           ascii::equal_fold(scheme, "mailto");
}

std::expected<void, std::string> open_url(std::string_view text) {
    if (!url_allowed(text)) return std::unexpected(std::string(refused_text));
    return run("xdg-open", std::string(text), open_wait, "нет программы для адреса (код ");
}

std::expected<void, std::string> print_pdf(std::string_view path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
    if (ec || path.empty())
        return std::unexpected("нет программы для печати PDF (код " + std::to_string(ec ? ec.value() : EINVAL) + ")");
    return run("lp", absolute.string(), print_wait, "нет программы для печати PDF (код ");
}

std::expected<pid_t, std::string> spawn_self(std::span<const SelfArgument> arguments,
                                             std::optional<std::string_view> stdin_text) {
    const auto failed = [](int error) { return std::unexpected(self_failed_text + system_text(error)); };
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::vector<std::string> args{ec ? std::string("/proc/self/exe") : self.string()};
    for (const SelfArgument& a : arguments) {
        if (!a.is_path || a.text.empty()) {
            args.push_back(a.text);
            continue;
        }
        std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(a.text), ec);
        if (ec) return failed(ec.value());
        args.push_back(absolute.string());
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int input[2] = {-1, -1};
    if (stdin_text && pipe2(input, O_CLOEXEC) != 0) return failed(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdin_text)
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (input[0] >= 0) ::close(input[0]);
    if (error != 0) {
        if (input[1] >= 0) ::close(input[1]);
        return failed(error);
    }
    if (!stdin_text) {
        wait_later(pid);
        return pid;
    }
    // What the pipe takes now goes now; the rest follows on the waiter's
    // thread, so a long text never holds the caller.
    std::string text(*stdin_text);
    text += '\n';
    fcntl(input[1], F_SETFL, fcntl(input[1], F_GETFL) | O_NONBLOCK);
    int write_error = 0;
    const std::size_t taken = write_no_signal(input[1], text, write_error);
    if (write_error != 0 && write_error != EAGAIN) {
        ::close(input[1]);
        wait_later(pid);
        return failed(write_error);
    }
    if (taken == text.size()) {
        ::close(input[1]);
        wait_later(pid);
    } else {
        wait_later(pid, input[1], text.substr(taken));
    }
    return pid;
}

}  // namespace tavrinel_platform

#include "tavrinel-platform/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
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

}  // namespace tavrinel_platform

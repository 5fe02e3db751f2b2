// The test executable is its own worker: started again with the worker switch
// and a mode, its main serves requests before GoogleTest sees the arguments.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tavrinel-sandbox/sandbox.h"

namespace sandbox_test {

inline constexpr std::string_view WORKER_SWITCH = "--tavrinel-parse-worker";
inline constexpr std::string_view OWNER_SWITCH = "--tavrinel-sandbox-owner";
inline constexpr std::string_view NESTED_SWITCH = "--tavrinel-sandbox-nested";

// Worker modes: "script" serves the requests below; "early" answers after the
// request's length and ends; "early-hold" answers and never reads on;
// "quit" ends after the length without answering.
//
// Script requests: "pid", "sleep", "spin", "eat", "overflow", "throw",
// "nap <ms>" (then its pid), "grow <MiB>" (that much heap touched and
// freed, then its pid), "raw <length> <count> exit|hold" (a frame
// header and that many bytes, by hand), "stderr <bytes>" (then "done"),
// "crash <text>" (the text on standard error, then exit status 3),
// "spawn" (what fork, system, execve and a thread give), "escape <parent>
// <port> <abstract name> <path>" (each way out, what it gave, and the count
// of refused calls), "layers" (the confinement layers that are on),
// "refused" (the count and the first refused call numbers), "deaf" (stops
// reading its input but lives on), "len ..." (the
// request's length); anything else is echoed.
int run_worker(int argc, char** argv);
// Owns a sandbox with an idle and a busy worker, says "ready", then waits to be killed.
int run_owner(int argc, char** argv);
// A confined helper that starts a parse worker asking for the default
// limit, and prints that worker's /proc limits and environment.
int run_nested(int argc, char** argv);

inline std::filesystem::path self_exe() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

// A marker argument unique to one test, so its workers can be found by name.
inline std::string new_marker() {
    static int counter = 0;
    return "--marker=sbx" + std::to_string(::getpid()) + "x" + std::to_string(++counter) + "x" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
}

// The time-out of tests that wait it out.
inline constexpr auto SHORT_TIMEOUT = std::chrono::seconds(2);

// Short limits, so failures show in seconds. The time-out also covers a cold
// worker's start, which a loaded machine running the sanitized suite in
// parallel can stretch; tests that wait it out use SHORT_TIMEOUT.
inline tavrinel_sandbox::WorkerSpec short_spec(const std::string& marker, const std::string& mode = "script") {
    tavrinel_sandbox::WorkerSpec spec;
    spec.program = self_exe();
    spec.args = {std::string(WORKER_SWITCH), mode, marker};
    spec.timeout = std::chrono::seconds(10);
    spec.cpu_seconds = 1;
    spec.memory_limit = 256u << 20;
    return spec;
}

inline tavrinel_sandbox::Bytes bytes(std::string_view text) {
    return tavrinel_sandbox::Bytes(text.begin(), text.end());
}

inline std::string text(std::span<const std::uint8_t> b) {
    return std::string(b.begin(), b.end());
}

// Whatever could be read: a process may end while its /proc files are read,
// and a stream would then throw from inside the read.
inline std::string read_file(const std::filesystem::path& path) {
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return out;
}

inline bool is_zombie_or_gone(pid_t pid) {
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

// Dead and ready to be reaped: a killed process's leader turns zombie before
// its other threads (the sanitizer's among them) are gone, and only then can
// its parent see it end.
inline bool reapable(pid_t pid) {
    std::error_code ec;
    auto tasks = std::distance(std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec),
                               std::filesystem::directory_iterator());
    return is_zombie_or_gone(pid) && tasks <= 1;
}

// Live processes whose command line holds the marker.
inline std::vector<pid_t> workers_with(const std::string& marker) {
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string cmdline = read_file(entry.path() / "cmdline");
        if (cmdline.find(marker) == std::string::npos) continue;
        pid_t pid = static_cast<pid_t>(std::stol(name));
        if (!is_zombie_or_gone(pid)) found.push_back(pid);
    }
    return found;
}

template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds within = std::chrono::seconds(10)) {
    auto until = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

inline bool gone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace sandbox_test

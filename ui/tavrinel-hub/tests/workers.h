// The test program's own worker switches and what the tests share: running
// a program with its output caught, and counting what a process holds.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tavrinel-hub/bridge/workers/process/worker_command.h"

extern char** environ;

namespace hub_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Where a worker leaves what it saw, for the test to read.
inline constexpr const char* NOTE_VARIABLE = "HUB_TEST_NOTE";

inline fs::path self_exe() {
    return fs::read_symlink("/proc/self/exe");
}

// Longer than the installed 3 s: a sanitized start on a busy machine may
// take that long, and a test that means a deadline names its own.
inline constexpr auto TEST_DEADLINE = 20s;

// This test program started as the worker of `mode` ("--test-<mode>").
inline tavrinel_hub::content_worker::WorkerCommand worker(const std::string& mode,
                                                          std::chrono::nanoseconds deadline = TEST_DEADLINE) {
    return {self_exe(), {"--test-" + mode}, deadline};
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program with these arguments (no shell), its output caught.
inline Run run(const fs::path& program, const std::vector<std::string>& args) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    Run r;
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return r;
    }
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? r.out : r.err).append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

inline std::size_t entries(const char* folder) {
    std::size_t n = 0;
    if (DIR* d = ::opendir(folder)) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
    }
    return n;
}

inline std::size_t open_descriptors() {
    return entries("/proc/self/fd");
}
inline std::size_t threads() {
    return entries("/proc/self/task");
}

// The processes whose parent is this one, and which of them are zombies.
struct Children {
    std::size_t all = 0;
    std::size_t zombies = 0;
};
inline Children children() {
    Children c;
    pid_t self = ::getpid();
    DIR* d = ::opendir("/proc");
    if (!d) return c;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::string stat = read_file(fs::path("/proc") / e->d_name / "stat");
        auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        int ppid = 0;
        rest >> state >> ppid;
        if (ppid != self) continue;
        ++c.all;
        if (state == 'Z') ++c.zombies;
    }
    ::closedir(d);
    return c;
}

// Alive: present and not a zombie.
inline bool alive(pid_t pid) {
    std::string stat = read_file(fs::path("/proc") / std::to_string(pid) / "stat");
    auto close = stat.rfind(')');
    if (close == std::string::npos) return false;
    return stat.size() > close + 2 && stat[close + 2] != 'Z';
}

// Waits up to `limit` for the process to be gone.
inline bool gone_within(pid_t pid, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (alive(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Threads of this process with the name.
inline std::size_t threads_named(const std::string& name) {
    std::size_t n = 0;
    DIR* d = ::opendir("/proc/self/task");
    if (!d) return 0;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string comm = read_file(fs::path("/proc/self/task") / e->d_name / "comm");
        if (!comm.empty() && comm.back() == '\n') comm.pop_back();
        if (comm == name) ++n;
    }
    ::closedir(d);
    return n;
}

// How often the threads of this name have gone to sleep and woken: the
// voluntary switches the system counts for each.
inline std::uint64_t thread_wakes(const std::string& name) {
    std::uint64_t n = 0;
    DIR* d = ::opendir("/proc/self/task");
    if (!d) return 0;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        fs::path task = fs::path("/proc/self/task") / e->d_name;
        std::string comm = read_file(task / "comm");
        if (!comm.empty() && comm.back() == '\n') comm.pop_back();
        if (comm != name) continue;
        std::string status = read_file(task / "status");
        constexpr std::string_view KEY = "voluntary_ctxt_switches:";
        for (std::size_t at = status.find(KEY); at != std::string::npos; at = status.find(KEY, at + 1)) {
            if (at > 0 && status[at - 1] != '\n') continue;  // not the "nonvoluntary_" line
            n += std::strtoull(status.c_str() + at + KEY.size(), nullptr, 10);
        }
    }
    ::closedir(d);
    return n;
}

}  // namespace hub_test

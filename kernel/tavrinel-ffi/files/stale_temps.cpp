#include "tavrinel-ffi/files/stale_temps.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "tavrinel-base/ascii.h"
#include "tavrinel-core/atomic_file.h"

namespace tavrinel_ffi::stale_temps {

namespace {

namespace af = tavrinel_core::atomic_file;

bool is_uuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// What the system says of a process number: its state letter, the process
// its thread belongs to, and when it started, in clock ticks since boot.
struct Task {
    char state = '?';
    std::optional<std::uint32_t> group;
    std::uint64_t start_ticks = 0;
};

std::optional<std::string> read_small(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text(4096, '\0');
    ssize_t got = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (got <= 0) return std::nullopt;
    text.resize(static_cast<std::size_t>(got));
    return text;
}

std::optional<Task> task_of(std::uint32_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid);
    auto stat = read_small(dir + "/stat");
    if (!stat) return std::nullopt;
    // "pid (name) state ppid ...": the name may hold anything, so the fields
    // are counted from the last ")". The start time is the 22nd field.
    const std::size_t close = stat->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::string_view rest = std::string_view(*stat).substr(close + 1);
    Task task;
    for (int field = 3; field <= 22; ++field) {
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        const std::size_t end = std::min(rest.find(' '), rest.size());
        const std::string_view value = rest.substr(0, end);
        if (value.empty()) return std::nullopt;
        if (field == 3) task.state = value.front();
        if (field == 22) {
            auto start = tavrinel_base::ascii::parse_unsigned<std::uint64_t>(value);
            if (!start) return std::nullopt;
            task.start_ticks = *start;
        }
        rest.remove_prefix(end);
    }
    if (auto status = read_small(dir + "/status")) {
        const std::size_t at = status->find("\nTgid:");
        if (at != std::string::npos) {
            std::string_view value = std::string_view(*status).substr(at + 6);
            while (!value.empty() && (value.front() == '\t' || value.front() == ' ')) value.remove_prefix(1);
            value = value.substr(0, std::min(value.find('\n'), value.size()));
            task.group = tavrinel_base::ascii::parse_unsigned<std::uint32_t>(value);
        }
    }
    return task;
}

}  // namespace

// A killed writer's number is soon given to another process or thread (the
// system may hand out no more than 32,768 of them), and that one must not
// keep the file for ever.
bool writer_may_run(std::uint32_t pid, const struct timespec& changed) {
    if (pid == 0 || pid > 0x7fffffff) return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    // Without the process table (a private /proc) a live number is trusted.
    auto task = task_of(pid);
    if (!task) return true;
    if (task->state == 'Z' || task->state == 'X' || task->state == 'x') return false;
    if (task->group && *task->group != pid) return false;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    struct timespec real {};
    struct timespec boot {};
    if (ticks <= 0 || ::clock_gettime(CLOCK_REALTIME, &real) != 0 || ::clock_gettime(CLOCK_BOOTTIME, &boot) != 0)
        return true;
    const double started = static_cast<double>(real.tv_sec) + real.tv_nsec * 1e-9 -
                           (static_cast<double>(boot.tv_sec) + boot.tv_nsec * 1e-9) +
                           static_cast<double>(task->start_ticks) / static_cast<double>(ticks);
    const double last = static_cast<double>(changed.tv_sec) + changed.tv_nsec * 1e-9;
    return started <= last + START_SLACK.count();
}

std::optional<std::uint32_t> writer_of(std::string_view name) {
    std::string_view prefix = af::TEMP_PREFIX;
    std::string_view suffix = af::TEMP_SUFFIX;
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return std::nullopt;
    name.remove_prefix(prefix.size());
    name.remove_suffix(suffix.size());
    std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0 || !is_uuid(name.substr(dash + 1))) return std::nullopt;
    auto pid = tavrinel_base::ascii::parse_unsigned<std::uint32_t>(name.substr(0, dash));
    if (!pid) return std::nullopt;
    return *pid;
}

namespace {

// The later of the write and change times: a history's staged link is the
// old document itself, written long before its writer started, but linked
// by it.
struct timespec last_change(const struct stat& st) {
    const timespec& written = st.st_mtim;
    const timespec& changed = st.st_ctim;
    const bool later =
        written.tv_sec > changed.tv_sec || (written.tv_sec == changed.tv_sec && written.tv_nsec > changed.tv_nsec);
    return later ? written : changed;
}

// `own`: this process's files too, whatever their age.
std::size_t remove_in(const Path& folder, bool own) {
    int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (dir_fd < 0) return 0;
    DIR* dir = ::fdopendir(dir_fd);
    if (dir == nullptr) {
        ::close(dir_fd);
        return 0;
    }
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto self = static_cast<std::uint32_t>(::getpid());
    std::size_t removed = 0;
    while (struct dirent* item = ::readdir(dir)) {
        std::string name = item->d_name;
        auto pid = writer_of(name);
        if (!pid) continue;
        struct stat st {};
        if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        const bool left_by_us = own && *pid == self && !af::LiveTemp::held(name);
        if (!left_by_us &&
            (st.st_mtim.tv_sec > now.tv_sec - STALE_AGE.count() || writer_may_run(*pid, last_change(st))))
            continue;
        if (::unlinkat(dir_fd, name.c_str(), 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace

std::size_t remove(const Path& folder) {
    return remove_in(folder, false);
}

std::size_t remove_before_save(const Path& folder) {
    return remove_in(folder, true);
}

}  // namespace tavrinel_ffi::stale_temps

/*
 * Carries out the update helper's run and the file handling around it. A run waits for the start
 * centre to end, then polls the broker's clients until no suite window is left, and only then
 * performs the job. The lock file keeps a second helper out, while the result file carries one
 * line of text to a later start. Both files are opened without following a link in their last path
 * component, and their names are checked or replaced with care because other processes may change
 * them meanwhile.
 */
#include "tavrinel-hub/bridge/updates/helper.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "tavrinel-broker/apps.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::updates_net {

namespace {

// A path can be given to a new file at any moment; device and inode together tell whether two
// looks saw the same one.
bool same_file(const struct ::stat& a, const struct ::stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool write_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    // write may take only part of the bytes, so the loop goes on from what was accepted. A return
    // of zero counts as failure, since repeating it could loop for ever.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::uint32_t> parse_pid(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so n never exceeds 4294967295 before the next multiplication
        // and the 64-bit sum cannot overflow. "4294967296" is refused at its last digit, "+12"
        // gives 12, and a lone "+" was refused above.
        if (n > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(n);
}

std::optional<HelperArgs> parse_args(const std::vector<std::string>& args) {
    if (args.size() < 2 || (args[0] != "apply" && args[0] != "rollback")) return std::nullopt;
    auto pid = parse_pid(args[1]);
    if (!pid) return std::nullopt;
    HelperArgs out{args[0] == "rollback", *pid, false};
    // The flag is found at any position and other extra arguments are ignored: "rollback", "12",
    // "--relaunch" gives rollback, pid 12 and relaunch.
    out.relaunch = std::find(args.begin(), args.end(), "--relaunch") != args.end();
    return out;
}

std::pair<HelperLock::Taken, std::optional<HelperLock>> HelperLock::take(const std::filesystem::path& updates_dir) {
    const auto path = updates_dir / PID_FILE;
    // Non-blocking and never through a link: a FIFO or a link planted in
    // its place is refused, not followed.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return {Taken::Failed, std::nullopt};
    // Owns the descriptor from here, so each return below closes it. Clearing path_ on a refusal
    // keeps the destructor from unlinking a file that this helper does not hold.
    HelperLock lock(path, fd);
    struct ::stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        lock.path_.clear();  // not ours to remove
        return {Taken::Failed, std::nullopt};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        lock.path_.clear();
        return {errno == EWOULDBLOCK ? Taken::Busy : Taken::Failed, std::nullopt};
    }
    // A helper that ended between our open and our lock removed this file;
    // whoever made the next one holds the right to run.
    struct ::stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !same_file(named, opened)) {
        lock.path_.clear();
        return {Taken::Busy, std::nullopt};
    }
    std::string pid = std::to_string(::getpid());
    // Truncated first because a helper that was killed leaves its number behind: "678" written
    // over "12345" would read "67845". If this fails, path_ is still set and the destructor
    // removes the file.
    if (::ftruncate(fd, 0) != 0 || !write_all(fd, pid)) return {Taken::Failed, std::nullopt};
    return {Taken::Held, std::move(lock)};
}

HelperLock::~HelperLock() {
    if (fd_ < 0) return;
    struct ::stat opened {
    }, named{};
    // The name is removed before the descriptor is closed, thus while the lock is still held. A
    // helper that opened the old file and locks it afterwards finds the name gone or changed in
    // take() and gets Busy.
    if (!path_.empty() && ::fstat(fd_, &opened) == 0 && ::lstat(path_.c_str(), &named) == 0 && same_file(opened, named))
        ::unlink(path_.c_str());
    ::close(fd_);
}

void write_result(const std::filesystem::path& updates_dir, std::string_view text) {
    const auto path = updates_dir / RESULT_FILE;
    const auto temporary = updates_dir / (std::string(RESULT_FILE) + ".tmp");
    ::unlink(temporary.c_str());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::string line(text);
    line += '\n';
    // The bytes are synced before the rename, so a reader of the final name sees either the
    // earlier result or the whole new line. An error from close also cancels the rename.
    bool ok = write_all(fd, line) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) ::unlink(temporary.c_str());
}

std::optional<std::string> take_last_result(const std::filesystem::path& updates_dir) {
    const auto path = updates_dir / RESULT_FILE;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct ::stat st {};
    std::string text;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        // One byte over the limit is enough to tell an oversized file: 65536 bytes pass, while a
        // longer file fills all 65537 and is refused below.
        text.resize(MAX_RESULT_BYTES + 1);
        std::size_t got = 0;
        while (got < text.size()) {
            ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // Zero is the end of the file and keeps the result; a negative count is a read
                // error, which returns before the unlink.
                ok = n == 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    ::unlink(path.c_str());
    if (text.size() > MAX_RESULT_BYTES || !tavrinel_unicode::utf::valid_utf8(text)) return std::nullopt;
    auto trimmed = tavrinel_unicode::props::trim_white_space(text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

void wait_for_exit(std::uint32_t pid) {
    // Numbers above the range of pid_t would turn negative in the cast below, and 0 names no
    // process to watch.
    if (pid == 0 || pid > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) return;
    // A pidfd follows this very process, so a number handed on to another
    // one after it ended is never waited for.
    int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd < 0) return;
    // A pidfd becomes readable when its process ends. The poll has no timeout, and a signal merely
    // starts it again.
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {}
    ::close(fd);
}

bool suite_window(std::string_view app) {
    return app == "hub" || tavrinel_broker::app_from_id(app).has_value();
}

bool run_helper(HelperEnv& env, bool rollback, std::uint32_t pid, bool relaunch) {
    env.wait_start_centre(pid);
    // The limit starts once the start centre has gone, so the time spent waiting for it does not
    // count.
    const auto deadline = env.now() + WINDOW_LIMIT;
    for (;;) {
        auto clients = env.clients();
        if (!clients) break;  // no broker to ask: nothing can be open
        if (std::none_of(clients->begin(), clients->end(), [](const std::string& a) { return suite_window(a); })) break;
        // Tested after the clients, so windows found closed at the deadline still let the job run.
        // Giving up skips the job, the report and the relaunch.
        if (env.now() >= deadline) return false;
        env.sleep(WINDOW_POLL);
    }
    auto result = env.run(rollback);
    // The broker is stopped only after a job that returned text. A failure is reported with the
    // broker left alone, an empty result does neither, and all three go on to the relaunch if it
    // was asked for.
    if (result && !result->empty()) {
        (void)env.stop_broker();
        env.report(*result);
    } else if (!result && !result.error().empty()) {
        env.report(result.error());
    }
    if (relaunch) env.relaunch();
    return true;
}

}  // namespace tavrinel_hub::updates_net

// A save killed at any moment: before every call that changes the disk in
// the document's write, the history's write and pruning and the recovery
// copy's write, after the last of them, and at random times besides. After each kill the document opens
// whole, old or new, its history lists, the next save succeeds and leaves
// no temporary file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "codec-kzx/package/write.h"
#include "support.h"
#include "tavrinel-core/atomic_file.h"
#include "tavrinel-ffi/files/file_history.h"
#include "tavrinel-ffi/files/paths.h"
#include "tavrinel-ffi/files/recovery_snapshot.h"
#include "tavrinel-ffi/files/saved_file.h"
#include "tavrinel-ffi/files/stale_temps.h"
#include "tavrinel-ffi/tavrinel.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ffi_test;
namespace fh = tavrinel_ffi::file_history;
namespace sf = tavrinel_ffi::saved_file;
using sf::SavedFile;

const std::string OLD_TEXT = "the version on disk before the save";
const std::string NEW_TEXT = "the version the killed save was writing, somewhat longer than the old one";

// A document with a full history (so the save prunes one) and a recovery copy.
struct Scene {
    TempDir dir;
    fs::path doc = dir / "report.kzx";
    fs::path recovery = dir / "recovery" / "copy.kzx";
    std::vector<std::uint8_t> old_copy;
    std::vector<std::uint8_t> new_copy;

    Scene() {
        write_file(doc, OLD_TEXT);
        fs::create_directories(fh::directory(doc));
        for (std::uint64_t i = 0; i < fh::MAX_ENTRIES; ++i) {
            std::string content = "earlier " + std::to_string(i);
            write_file(fh::directory(doc) / fh::entry_name(1000 + i, std::string(32, 'a'), fh::digest(bytes(content))),
                       content);
        }
        fs::create_directories(recovery.parent_path());
        old_copy = *codec_kzx::write_kzx_session(one_paragraph("old"), {}, "");
        new_copy = *codec_kzx::write_kzx_session(one_paragraph("new"), {}, "");
        write_file(recovery, std::string(old_copy.begin(), old_copy.end()));
        // A file changed just before the save is read again before the
        // rename: waiting until both are settled gives every run one path,
        // and so the same stops, however slow the build.
        for (const fs::path& file : {doc, recovery}) {
            for (;;) {
                auto read = sf::fingerprint_identified(file);
                if (!read || !*read || (*read)->settled) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }

    std::vector<fs::path> folders() const { return {dir.path(), fh::directory(doc), recovery.parent_path()}; }
};

// What the killed process does: open, save with history, write the recovery
// snapshot. The status it ends with: 0 when all was done.
int save(const Scene& scene) {
    auto opened = SavedFile::read(scene.doc);
    if (!opened) return 2;
    if (auto saved = opened->file.write_inner(scene.doc, bytes(NEW_TEXT), true); !saved) {
        std::fprintf(stderr, "save: %s\n", saved.error().text.c_str());
        return 3;
    }
    auto* snapshot = tavrinel_ffi::recovery_snapshot::make(one_paragraph("new"), "");
    int written = tavrinel_recovery_snapshot_write(snapshot, scene.recovery.c_str(), nullptr);
    tavrinel_recovery_snapshot_free(snapshot);
    return written == 0 ? 0 : 4;
}

[[noreturn]] void save_in_child(const Scene& scene) {
    ::_exit(save(scene));
}

struct Traced {
    std::size_t stops = 0;
    bool killed = false;
    int status = -1;
};

// Waits for the next stop or end of any thread of the traced child (the
// test's only child at that time), retrying interrupted waits.
pid_t wait_any(int& st) {
    for (;;) {
        pid_t got = ::waitpid(-1, &st, __WALL);
        if (got >= 0 || errno != EINTR) return got;
    }
}

// The calls that change what is on disk. A kill between two of them finds
// the disk as a kill just before the second would, so these are the steps.
const long CHANGING_CALLS[] = {
    SYS_write,     SYS_pwrite64,  SYS_writev,          SYS_pwritev,         SYS_openat,    SYS_renameat,
    SYS_renameat2, SYS_unlinkat,  SYS_mkdirat,         SYS_fsync,           SYS_fdatasync, SYS_ftruncate,
    SYS_truncate,  SYS_fchmod,    SYS_fchmodat,        SYS_fchown,          SYS_fchownat,  SYS_linkat,
    SYS_symlinkat, SYS_utimensat, SYS_fallocate,       SYS_copy_file_range, SYS_sendfile,  SYS_fsetxattr,
    SYS_setxattr,  SYS_lsetxattr, SYS_sync_file_range,
#if defined(__x86_64__)
    SYS_open,      SYS_creat,     SYS_rename,          SYS_unlink,          SYS_mkdir,     SYS_rmdir,
    SYS_link,      SYS_symlink,
#endif
};

// In the child: each changing call stops for the tracer first.
void stop_at_changing_calls() {
    std::vector<sock_filter> program{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (long nr : CHANGING_CALLS) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(nr), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
        ::_exit(5);
}

// Runs the save in a child that stops before each changing call, killed at
// the saving thread's stop `kill_at` (never when none).
//
// Every thread of the child is traced. The filter is inherited by the
// threads the save starts (its hasher), and a trapped call of a thread no
// tracer follows fails with ENOSYS. The hasher makes no such call itself,
// but under the sanitizers its start writes to a pipe (the runtime's check
// that memory is readable); failing with ENOSYS, that write fails the
// runtime's CHECK, which ends the whole process with status 0 halfway
// through the save. Only the saving thread's stops are counted, so each run
// has the same kill points in any interleaving.
Traced traced_save(const Scene& scene, std::optional<std::size_t> kill_at) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        stop_at_changing_calls();
        save_in_child(scene);
    }
    Traced run;
    int st = 0;
    if (::waitpid(pid, &st, 0) != pid) return run;
    long options = PTRACE_O_TRACESECCOMP | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(options));
    ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    for (;;) {
        pid_t who = wait_any(st);
        if (who < 0) return run;
        if (WIFEXITED(st) || WIFSIGNALED(st)) {
            if (who != pid) continue;  // a thread of the child
            run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return run;
        }
        int event = st >> 16;
        int pass = 0;
        if (event == PTRACE_EVENT_SECCOMP && who == pid && ++run.stops == kill_at) {
            ::kill(pid, SIGKILL);
            // Until the whole child is gone: its threads end first.
            while (wait_any(st) >= 0) {}
            run.killed = true;
            return run;
        }
        // A new thread's first stop and the events carry no signal.
        if (event == 0 && WSTOPSIG(st) != SIGSTOP) pass = WSTOPSIG(st);
        ::ptrace(PTRACE_CONT, who, nullptr, reinterpret_cast<void*>(static_cast<long>(pass)));
    }
}

// Runs the save in a child killed after `delay`.
void timed_save(const Scene& scene, std::chrono::microseconds delay) {
    pid_t pid = ::fork();
    if (pid == 0) save_in_child(scene);
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int st = 0;
    ::waitpid(pid, &st, 0);
}

std::vector<fs::path> temporaries(const Scene& scene) {
    std::vector<fs::path> out;
    for (const fs::path& folder : scene.folders()) {
        for (const std::string& name : names_in(folder)) {
            if (tavrinel_ffi::stale_temps::writer_of(name)) out.push_back(folder / name);
        }
    }
    return out;
}

// As if the stale age had passed since the kill.
void age(const std::vector<fs::path>& files) {
    struct timespec then[2]{};
    ::clock_gettime(CLOCK_REALTIME, &then[0]);
    then[0].tv_sec -= 2 * tavrinel_ffi::stale_temps::STALE_AGE.count();
    then[1] = then[0];
    for (const fs::path& f : files) ::utimensat(AT_FDCWD, f.c_str(), then, AT_SYMLINK_NOFOLLOW);
}

// Everything that must hold after a kill; the failure's text names the point.
void expect_recovers(const Scene& scene, const std::string& point) {
    std::string content = read_file(scene.doc);
    EXPECT_TRUE(content == OLD_TEXT || content == NEW_TEXT) << point << ": the document is torn: " << content;
    std::string copy = read_file(scene.recovery);
    EXPECT_TRUE(copy == std::string(scene.old_copy.begin(), scene.old_copy.end()) ||
                copy == std::string(scene.new_copy.begin(), scene.new_copy.end()))
        << point << ": the recovery copy is torn";
    auto listed = fh::list(scene.doc);
    ASSERT_TRUE(listed) << point << ": " << listed.error().text;

    age(temporaries(scene));
    auto opened = SavedFile::read(scene.doc);
    ASSERT_TRUE(opened) << point << ": " << opened.error().text;
    auto saved = opened->file.write_inner(scene.doc, bytes("after the kill"), true);
    ASSERT_TRUE(saved) << point << ": " << saved.error().text;
    EXPECT_EQ(read_file(scene.doc), "after the kill") << point;
    auto again = SavedFile::write_copy(scene.recovery, scene.new_copy);
    ASSERT_TRUE(again) << point << ": " << again.error().text;
    EXPECT_TRUE(fh::list(scene.doc)) << point;
    EXPECT_EQ(temporaries(scene), std::vector<fs::path>{}) << point;
}

TEST(KilledSave, EverySystemCallOfTheSaveIsAPointToSurvive) {
    {
        // What a process sets up on its first save (the sanitizers' runtime
        // checks memory through a pipe the first time, for one) is done
        // here, before any child is forked, so every child makes the same calls.
        Scene scene;
        ASSERT_EQ(save(scene), 0);
    }
    std::size_t total = 0;
    {
        Scene scene;
        Traced whole = traced_save(scene, std::nullopt);
        ASSERT_EQ(whole.status, 0) << "the save itself fails after " << whole.stops << " stops";
        ASSERT_EQ(read_file(scene.doc), NEW_TEXT) << whole.stops << " stops, status " << whole.status;
        total = whole.stops;
    }
    ASSERT_GT(total, 10u);
    // Before each changing call, and once more after the last.
    for (std::size_t at = 1; at <= total + 1; ++at) {
        Scene scene;
        Traced run = traced_save(scene, at);
        ASSERT_TRUE(run.killed || at == total + 1) << "stop " << at << " of " << total;
        expect_recovers(scene, "stop " + std::to_string(at) + " of " + std::to_string(total));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(KilledSave, RandomMomentsAreSurvivedToo) {
    std::chrono::microseconds whole{};
    {
        Scene scene;
        auto start = std::chrono::steady_clock::now();
        pid_t pid = ::fork();
        if (pid == 0) save_in_child(scene);
        int st = 0;
        ::waitpid(pid, &st, 0);
        whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    std::mt19937 random(20261229);
    std::uniform_int_distribution<long> moment(0, std::max<long>(whole.count() * 3 / 2, 1));
    for (int i = 0; i < 200; ++i) {
        Scene scene;
        auto delay = std::chrono::microseconds(moment(random));
        timed_save(scene, delay);
        expect_recovers(scene, "kill after " + std::to_string(delay.count()) + " µs");
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Saves killed one after another at random moments, each process waited for
// only after the next has started, and the last killed while it writes and
// not waited for at all (a zombie holding its number): once the stale age has
// passed, the next save leaves no temporary file.
TEST(KilledSave, RepeatedKillsLeaveNoTemporaryFilePastTheStaleAge) {
    Scene scene;
    std::mt19937 random(20270101);
    std::uniform_int_distribution<long> moment(0, 20000);
    pid_t unreaped = -1;
    for (int i = 0; i < 40; ++i) {
        pid_t pid = ::fork();
        if (pid == 0) {
            for (;;) (void)save(scene);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        if (unreaped > 0) ::waitpid(unreaped, nullptr, 0);
        unreaped = pid;
    }
    ::waitpid(unreaped, nullptr, 0);
    // The last one stops inside the atomic writer with its file half written.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t writer = ::fork();
    if (writer == 0) {
        (void)tavrinel_core::atomic_file::replace_with(scene.doc.string(), [&](const auto& file) {
            (void)file;
            (void)::write(ready[1], "x", 1);
            for (;;) ::pause();
            return std::expected<void, tavrinel_file_platform::IoError>{};
        });
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(writer, SIGKILL);
    siginfo_t info{};
    // Ended, and left unreaped.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(writer), &info, WEXITED | WNOWAIT), 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_FALSE(temporaries(scene).empty());
    age(temporaries(scene));
    auto opened = SavedFile::read(scene.doc);
    ASSERT_TRUE(opened) << opened.error().text;
    auto saved = opened->file.write_inner(scene.doc, bytes("after the kills"), true);
    ASSERT_TRUE(saved) << saved.error().text;
    auto copied = SavedFile::write_copy(scene.recovery, scene.new_copy);
    ASSERT_TRUE(copied) << copied.error().text;
    EXPECT_EQ(temporaries(scene), std::vector<fs::path>{});
    ::waitpid(writer, nullptr, 0);
}

}  // namespace TAVRINEL_FILE_LOCAL

#include "tavrinel-ffi/files/stale_temps.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "support.h"
#include "tavrinel-core/atomic_file.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ffi_test;
namespace st = tavrinel_ffi::stale_temps;
namespace af = tavrinel_core::atomic_file;

const std::string UUID = "0190d6a2-7c4b-7def-8123-456789abcdef";

std::string temp(std::uint32_t pid) {
    return ".quobrix-save-" + std::to_string(pid) + "-" + UUID + ".tmp";
}

// A process number that was just in use and is gone now.
std::uint32_t gone_pid() {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return static_cast<std::uint32_t>(pid);
}

void set_age(const fs::path& path, long seconds) {
    struct timespec times[2]{};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A child that has ended and is not waited for: its number stays taken.
struct Zombie {
    pid_t pid = ::fork();
    Zombie() {
        if (pid == 0) ::_exit(0);
        // Ended, not reaped: /proc shows it as a zombie.
        for (int i = 0; i < 500; ++i) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), {});
            if (text.find(") Z ") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Zombie() { ::waitpid(pid, nullptr, 0); }
};

// A process that runs until it is dropped.
struct Running {
    pid_t pid = ::fork();
    Running() {
        if (pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~Running() {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

// A thread of this process, waiting until it is dropped.
struct Waiting {
    std::atomic<std::uint32_t> tid = 0;
    std::atomic<bool> done = false;
    std::thread thread{[this] {
        tid = static_cast<std::uint32_t>(::gettid());
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }};
    Waiting() {
        while (tid == 0) std::this_thread::yield();
    }
    ~Waiting() {
        done = true;
        thread.join();
    }
};

TEST(StaleTemps, OnlyOldTemporaryFilesOfGoneProcessesAreRemoved) {
    const std::uint32_t dead = gone_pid();
    // The system's first process, started before any file of the test.
    const std::uint32_t old_process = 1;
    // Numbers a killed writer left that now stand for something else.
    Zombie zombie;
    Waiting thread;
    struct Case {
        std::string what;
        std::string name;
        long age;  // seconds
        bool folder;
        bool removed;
    };
    const Case cases[] = {
        {"old, its process gone", temp(dead), 120, false, true},
        {"fresh, its process gone", temp(dead), 5, false, false},
        {"old, its process alive", temp(old_process), 120, false, false},
        {"old, its process ended but not waited for", temp(static_cast<std::uint32_t>(zombie.pid)), 120, false, true},
        {"old, its number now a thread of another process", temp(thread.tid), 120, false, true},
        {"not a process number", ".quobrix-save-x1-" + UUID + ".tmp", 120, false, false},
        {"not an identifier", ".quobrix-save-" + std::to_string(dead) + "-" + UUID.substr(1) + "0.tmpx", 120, false,
         false},
        {"another program's temporary file", "report.kzx.tmp", 120, false, false},
        {"a folder of that name", temp(dead), 120, true, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::path path = dir / c.name;
        if (c.folder) {
            fs::create_directory(path);
        } else {
            write_file(path, "half a save");
        }
        write_file(dir / "report.kzx", "the document");
        set_age(path, c.age);
        EXPECT_EQ(st::remove(dir.path()), c.removed ? 1u : 0u) << c.what;
        EXPECT_EQ(fs::exists(path), !c.removed) << c.what;
        EXPECT_EQ(read_file(dir / "report.kzx"), "the document") << c.what;
    }
}

// A number a killed writer left, and what stands for it now: only a process
// that was running when the file last changed may still be its writer.
TEST(StaleTemps, WhetherTheWriterMayStillRun) {
    const std::uint32_t dead = gone_pid();
    const auto self = static_cast<std::uint32_t>(::getpid());
    Zombie zombie;
    Waiting thread;
    Running later;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto ago = [&](long seconds) { return timespec{now.tv_sec - seconds, now.tv_nsec}; };
    struct Case {
        const char* what;
        std::uint32_t pid;
        timespec changed;
        bool may_run;
    };
    const Case cases[] = {
        {"this process, a change now", self, ago(0), true},
        {"the system's first process, a change a minute ago", 1, ago(60), true},
        {"a process started after the change", static_cast<std::uint32_t>(later.pid), ago(120), false},
        {"the same process, a change now", static_cast<std::uint32_t>(later.pid), ago(0), true},
        {"no process of the number", dead, ago(0), false},
        {"a zombie", static_cast<std::uint32_t>(zombie.pid), ago(0), false},
        {"a thread of another process", thread.tid, ago(0), false},
        {"no number", 0, ago(0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(st::writer_may_run(c.pid, c.changed), c.may_run) << c.what;
}

// A save's staged link of the previous version carries the old document's
// write time, from long before its process started; the link itself is new,
// so a sweep of the history folder leaves it to the save that made it.
TEST(StaleTemps, AStagedLinkOfAnOldDocumentStaysWithItsLiveWriter) {
    TempDir dir;
    Running writer;
    write_file(dir / "report.kzx", "the old version");
    set_age(dir / "report.kzx", 3600);
    const fs::path staged = dir / temp(static_cast<std::uint32_t>(writer.pid));
    ASSERT_EQ(::link((dir / "report.kzx").c_str(), staged.c_str()), 0);
    EXPECT_EQ(st::remove(dir.path()), 0u);
    EXPECT_TRUE(fs::exists(staged));
}

TEST(StaleTemps, AMissingFolderRemovesNothing) {
    TempDir dir;
    EXPECT_EQ(st::remove(dir / "none"), 0u);
}

// A save removes this process's leftovers at once, the young ones too, but
// never a file another of its writes is filling now; other processes' files
// keep the age rule.
TEST(StaleTemps, AWriteRemovesItsOwnProcesssLeftoversAtOnce) {
    const std::uint32_t dead = gone_pid();
    const auto self = static_cast<std::uint32_t>(::getpid());
    struct Case {
        std::string what;
        std::uint32_t pid;
        long age;
        bool being_written;
        bool removed;
    };
    const Case cases[] = {
        {"this process's, fresh", self, 0, false, true},
        {"this process's, old", self, 120, false, true},
        {"this process's, still being written", self, 0, true, false},
        {"a live process's, fresh", 1, 0, false, false},
        {"a gone process's, fresh", dead, 5, false, false},
        {"a gone process's, old", dead, 120, false, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path path = dir / temp(c.pid);
        std::optional<af::LiveTemp> live;
        if (c.being_written) live.emplace(path.filename().string());
        write_file(path, "half a save");
        set_age(path, c.age);
        st::remove_before_save(dir.path());
        EXPECT_EQ(fs::exists(path), !c.removed) << c.what;
    }
}

// One thread's save sweeping the folder while another writes a small file
// there through the atomic writer: every write lands.
TEST(StaleTemps, ASaveNeverTakesAnotherThreadsFileMidWrite) {
    TempDir dir;
    std::atomic<bool> done = false;
    std::thread sweeper([&] {
        while (!done) st::remove_before_save(dir.path());
    });
    int failed = 0;
    for (int i = 0; i < 300; ++i)
        if (!af::write_atomic((dir / "note.txt").string(), "line " + std::to_string(i))) ++failed;
    done = true;
    sweeper.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(read_file(dir / "note.txt"), "line 299");
}

}  // namespace TAVRINEL_FILE_LOCAL

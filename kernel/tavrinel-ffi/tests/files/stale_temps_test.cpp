#include "tavrinel-ffi/files/stale_temps.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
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

TEST(StaleTemps, OnlyOldTemporaryFilesOfGoneProcessesAreRemoved) {
    const std::uint32_t dead = gone_pid();
    const auto self = static_cast<std::uint32_t>(::getpid());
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
        {"old, its process alive", temp(self), 120, false, false},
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

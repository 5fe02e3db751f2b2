/*
 * Exercises the file platform against the real system: process liveness, file locks, path
 * splitting, renaming, link resolution, stream listing and write errors. Tests that need files
 * make their own temporary folder, which disappears with the test. Where a second process is
 * needed the test forks, and the child reports through its exit code, because a gtest failure
 * recorded in the child would not reach the parent.
 */
#include "tavrinel-file-platform/file_platform.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tavrinel-file-platform/messages.h"
#include "tavrinel-file-platform/process.h"
#include "tavrinel-file-platform/streams.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fp = tavrinel_file_platform;
using fp::IoKind;

// A fresh temporary directory, removed with all its contents when the object goes out of scope.
class Folder {
  public:
    Folder() {
        // mkdtemp writes the chosen name over the X characters, so it needs a string it can
        // modify.
        std::string pattern = std::filesystem::temp_directory_path().string() + "/tavrinel-fp-XXXXXX";
        path_ = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The temporary stream is destroyed at the end of the statement, so the data is flushed and the
// file closed before the function returns.
void write_file(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

// Two children exit at once; one is reaped and the other is kept as a zombie, so both ways of
// being dead are tested.
TEST(ProcessAlive, Cases) {
    pid_t zombie = fork();
    // _exit leaves without running the exit handlers and stream flushes the child inherited from
    // the test program.
    if (zombie == 0) _exit(0);
    pid_t reaped = fork();
    if (reaped == 0) _exit(0);
    waitpid(reaped, nullptr, 0);
    // Let the zombie finish exiting without reaping it.
    for (int i = 0; i < 1000; ++i) {
        // With WNOHANG, waitid also returns 0 when the child is still running. Then si_pid stays
        // 0, which is why the result is zeroed first and the pid compared. WNOWAIT leaves the
        // zombie in place.
        siginfo_t info{};
        if (waitid(P_PID, zombie, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == zombie) break;
        usleep(1000);
    }
    struct Case {
        const char* what;
        std::uint32_t pid;
        bool alive;
    } cases[] = {
        {"this process", static_cast<std::uint32_t>(getpid()), true},
        {"init", 1, true},
        {"zero (the process group to kill())", 0, false},
        {"beyond the pid range (a group to kill())", 0xFFFFFFFFu, false},
        {"2^31", 0x80000000u, false},
        {"exited, not reaped", static_cast<std::uint32_t>(zombie), false},
        {"exited and reaped", static_cast<std::uint32_t>(reaped), false},
    };
    // Must run before the last waitpid, which removes the zombie and frees its pid.
    for (const Case& c : cases) EXPECT_EQ(tavrinel_platform::process_alive(c.pid), c.alive) << c.what;
    waitpid(zombie, nullptr, 0);
}

// Tests run as root under CI; the ordinary user is then a child that
// dropped to "nobody", asking about its root parent and about itself.
TEST(ProcessAlive, AnotherUsersProcessIsNotAlive) {
    // Both values are settled before the fork, so for root the child still holds its parent's pid
    // rather than its own.
    const bool root = getuid() == 0;
    // Not root: init is root's.
    const pid_t other_pid = root ? getpid() : 1;
    pid_t child = fork();
    if (child == 0) {
        // The group goes first: after setuid the process no longer has the privilege to change its
        // group.
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        const bool other = tavrinel_platform::process_alive(static_cast<std::uint32_t>(other_pid));
        const bool self = tavrinel_platform::process_alive(static_cast<std::uint32_t>(getpid()));
        // Bit 0 is set if the other process read as alive, bit 1 if the child itself read as not
        // alive; 0 is the wanted answer.
        _exit((other ? 1 : 0) | (self ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    ASSERT_NE(code, 3) << "could not drop to an ordinary user";
    EXPECT_EQ(code & 1, 0) << "another user's process read as alive";
    EXPECT_EQ(code & 2, 0) << "its own process read as not alive";
}

// Classic POSIX record locks would not pass: they belong to the process, so a second handle in it
// could lock again, and closing that handle would drop the owner's lock.
TEST(Locks, BelongToTheHandleNotTheProcess) {
    Folder dir;
    std::string path = dir / "lock";
    auto owner = fp::open_or_create(path, true);
    ASSERT_TRUE(owner.has_value());
    ASSERT_TRUE(fp::lock_exclusive(*owner).has_value());
    {
        auto probe = fp::open_existing(path, fp::Access::ReadWrite);
        ASSERT_TRUE(probe.has_value());
        auto r = fp::lock_exclusive(*probe);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().kind, IoKind::WouldBlock);
    }  // closing the probe must not release the owner's lock
    // The child opens the path afresh instead of using the inherited handle, and exits with 0 when
    // its lock is refused. It runs after the probe has closed, so it also shows that the owner's
    // lock outlived that.
    pid_t child = fork();
    if (child == 0) {
        auto other = fp::open_existing(path, fp::Access::ReadWrite);
        _exit(other && !fp::lock_exclusive(*other) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fp::unlock(*owner);
    // The owner handle is still open here, so the new lock depends on unlock and not on a close.
    auto again = fp::open_existing(path, fp::Access::ReadWrite);
    EXPECT_TRUE(fp::lock_exclusive(*again).has_value());
}

// An empty error marks a row that must succeed. The row with a NUL gives its length explicitly,
// since a plain literal would stop at the NUL and turn into "d/a".
TEST(SplitPath, Cases) {
    struct Case {
        std::string path, dir, name, error;
    } cases[] = {
        {"a.txt", ".", "a.txt", ""},
        {"/a.txt", "/", "a.txt", ""},
        {"d/e/a.txt", "d/e", "a.txt", ""},
        {"d/", "", "", fp::messages::MISSING_FILE_NAME},
        {"", "", "", fp::messages::MISSING_FILE_NAME},
        {"d/..", "", "", fp::messages::MISSING_FILE_NAME},
        {std::string("d/a\0b", 5), "", "", fp::messages::NUL_IN_PATH},
    };
    for (const Case& c : cases) {
        auto r = fp::split_path(c.path);
        if (c.error.empty()) {
            ASSERT_TRUE(r.has_value()) << c.path;
            EXPECT_EQ(r->dir, c.dir);
            EXPECT_EQ(r->name, c.name);
        } else {
            ASSERT_FALSE(r.has_value()) << c.path;
            EXPECT_EQ(r.error().kind, IoKind::InvalidInput);
            EXPECT_EQ(r.error().text, c.error);
        }
    }
}

TEST(Rename, NeverReplaces) {
    Folder dir;
    write_file(dir / "a", "a");
    write_file(dir / "b", "b");
    auto r = fp::rename_no_replace(dir / "a", dir / "b");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, IoKind::AlreadyExists);
    // Succeeds only if the refused rename above left the source in place.
    EXPECT_TRUE(fp::rename_no_replace(dir / "a", dir / "c").has_value());
}

TEST(FinalPath, ResolvesLinksToAnAbsolutePath) {
    Folder dir;
    std::filesystem::create_directory(dir / "real");
    write_file(dir / "real/f", "");
    // The link's target is relative, so it has to be resolved against the link's folder and not
    // the working directory.
    std::filesystem::create_symlink("real/f", dir / "link");
    auto r = fp::final_path(dir / "link");
    ASSERT_TRUE(r.has_value());
    // The expected path is made canonical too, because the temporary directory may itself lie
    // behind a link.
    EXPECT_EQ(*r, std::filesystem::canonical(dir / "real/f").string());
    EXPECT_EQ(fp::final_path(dir / "missing").error().kind, IoKind::NotFound);
}

// The names are set in reverse order, so the expected list also checks the sorting, and an empty
// value must still count as a stream of size 0.
TEST(Streams, AreTheUserAttributesApartFromTheLayersRecords) {
    Folder dir;
    std::string path = dir / "f";
    write_file(path, "");
    if (setxattr(path.c_str(), "user.z", "zz", 2, 0) != 0) GTEST_SKIP() << "no user extended attributes here";
    setxattr(path.c_str(), "user.a", "", 0, 0);
    // The length is passed as 4 because the value contains zero bytes.
    setxattr(path.c_str(), "user.tavrinel.attributes", "\x02\0\0\0", 4, 0);
    auto file = fp::open_existing(path, fp::Access::Read);
    auto inventory = fp::streams::inventory(file->fd());
    ASSERT_TRUE(inventory.has_value());
    EXPECT_EQ(*inventory, (std::vector<fp::streams::Stream>{{"user.a", 0}, {"user.z", 2}}));
}

TEST(WriteAll, ReportsErrorsOfTheSystem) {
    Folder dir;
    auto file = fp::open_or_create(dir / "f", true);
    ASSERT_TRUE(fp::write_all(*file, "abc").has_value());
    // Writing through a read-only descriptor makes the system fail with EBADF, which is 9 on
    // Linux.
    auto ro = fp::open_existing(dir / "f", fp::Access::Read);
    auto r = fp::write_all(*ro, "abc");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().os_code, EBADF);
    EXPECT_EQ(r.error().text, std::string(strerror(EBADF)) + " (os error 9)");
}

}  // namespace TAVRINEL_FILE_LOCAL

/*
 * Checks how the private folder is chosen and how files are created in it. A table of folder
 * layouts drives the choice between the runtime folder and a per-user fallback. A fixture then
 * gives each later test its own private folder, in which planted names, loosened permissions and
 * two competing processes are tried. The last test mounts a tiny file system in a child process to
 * make a write run out of room. Cases that need root are skipped without it.
 */
#include "tavrinel-core/temp_folder.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support.h"

namespace TAVRINEL_FILE_LOCAL {

namespace tf = tavrinel_core::temp_folder;
using tavrinel_file_platform::IoKind;
using test_support::TempDir;

// The user's number as it appears in the fallback's name, taken from the effective uid.
const std::string uid_text = std::to_string(geteuid());

// File type and permission bits together, so one comparison proves both "is a folder" and "is
// 0700". lstat is used so that a link shows up as a link and not as its target. A path that can't
// be examined gives 0, which matches no expected mode.
unsigned mode_of(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & (S_IFMT | 07777) : 0;
}

// Giving a folder to another user needs root, so rows that depend on it are skipped otherwise.
bool can_chown() {
    return geteuid() == 0;
}

// What the runtime variable names, and what the folder comes to.
struct FolderCase {
    // Names the row in each failure message.
    const char* what;
    // Makes what the variable names in `dir` and returns its value (or nullptr).
    std::function<const char*(const TempDir& dir, std::string& value)> runtime;
    // Makes what already lies at the fallback "quobrix-<uid>", if anything.
    std::function<void(const std::string& fallback)> fallback_setup;
    // Matters only when refused is false, since a refused row leaves the loop before the path is
    // compared.
    bool runtime_used;  // the folder is "$XDG_RUNTIME_DIR/quobrix", else the fallback
    bool refused;
    // Set on rows whose setup calls chown. Without root that call fails, the folder stays the
    // user's own, and the row would test something else.
    bool needs_root = false;
};

// Stands for an unset variable: the null pointer is passed on to private_folder_in as it is.
const char* none(const TempDir&, std::string&) {
    return nullptr;
}
void nothing(const std::string&) {}

// The rows fall into two groups. A runtime variable that is unset or names something unsuitable is
// no error: the fallback is used instead. An unsuitable fallback has nothing behind it, so those
// rows expect a refusal. The returned pointers point into the caller's string, which must outlive
// them.
const FolderCase folder_cases[] = {
    {"variable unset", none, nothing, false, false},
    {"variable empty", [](const TempDir&, std::string& v) { return (v = "").c_str(); }, nothing, false, false},
    {"names a missing folder", [](const TempDir& d, std::string& v) { return (v = d / "missing").c_str(); }, nothing,
     false, false},
    {"names a relative folder",
     [](const TempDir& d, std::string& v) {
         mkdir((d / "rel").c_str(), 0700);
         return (v = "rel").c_str();
     },
     nothing, false, false},
    {"names a file",
     [](const TempDir& d, std::string& v) {
         test_support::write_file(d / "file", "");
         return (v = d / "file").c_str();
     },
     nothing, false, false},
    {"names a link to a private folder",
     [](const TempDir& d, std::string& v) {
         // The link's target is itself a private folder, so being a link is the only reason left
         // to pass it over.
         mkdir((d / "real").c_str(), 0700);
         symlink((d / "real").c_str(), (d / "link").c_str());
         return (v = d / "link").c_str();
     },
     nothing, false, false},
    {"names a folder of mode 0755",
     [](const TempDir& d, std::string& v) {
         mkdir((d / "open").c_str(), 0700);
         // The mode given to mkdir is cut down by the umask, but chmod's is not, so the folder is
         // surely 0755 whatever umask the tests run under.
         chmod((d / "open").c_str(), 0755);
         return (v = d / "open").c_str();
     },
     nothing, false, false},
    {"names a folder owned by another user",
     [](const TempDir& d, std::string& v) {
         mkdir((d / "theirs").c_str(), 0700);
         // The result is kept only to quiet the compiler. needs_root on this row keeps the call
         // from running where it would be refused.
         [[maybe_unused]] int r = chown((d / "theirs").c_str(), test_support::NOBODY_UID, test_support::NOGROUP_GID);
         return (v = d / "theirs").c_str();
     },
     nothing, false, false, true},
    {"names a private folder of the user's",
     [](const TempDir& d, std::string& v) {
         mkdir((d / "run").c_str(), 0700);
         return (v = d / "run").c_str();
     },
     nothing, true, false},
    {"the fallback is already private", none, [](const std::string& f) { mkdir(f.c_str(), 0700); }, false, false},
    {"the fallback is a link someone planted", none,
     [](const std::string& f) {
         // The target is private and the user's own, so the refusal must come from the link itself
         // and not from what it leads to.
         mkdir((f + "-target").c_str(), 0700);
         symlink((f + "-target").c_str(), f.c_str());
     },
     false, true},
    {"the fallback is open to others", none,
     [](const std::string& f) {
         mkdir(f.c_str(), 0700);
         // As above, chmod sets the exact mode regardless of the umask.
         chmod(f.c_str(), 0755);
     },
     false, true},
    {"the fallback is another user's", none,
     [](const std::string& f) {
         mkdir(f.c_str(), 0700);
         [[maybe_unused]] int r = chown(f.c_str(), test_support::NOBODY_UID, test_support::NOGROUP_GID);
     },
     false, true, true},
    {"the fallback is a file", none, [](const std::string& f) { test_support::write_file(f, ""); }, false, true},
};

TEST(PrivateFolder, IsTheUsersOwnOrRefused) {
    for (const FolderCase& c : folder_cases) {
        if (c.needs_root && !can_chown()) {
            std::printf("skipped without root (no other user to own a folder): %s\n", c.what);
            continue;
        }
        TempDir dir;
        std::string value;
        // The pointer may refer to the text held in value, so value is declared outside the call
        // and lives until the end of the row.
        const char* runtime = c.runtime(dir, value);
        const std::string fallback = dir / ("quobrix-" + uid_text);
        // The fallback has to be prepared before private_folder_in runs, because its state at that
        // moment decides the outcome.
        c.fallback_setup(fallback);
        const auto got = tf::private_folder_in(runtime, dir.path());
        if (c.refused) {
            ASSERT_FALSE(got.has_value()) << c.what;
            EXPECT_EQ(got.error().kind, IoKind::PermissionDenied) << c.what;
            // The message must end with the path of the refused folder, so the user can tell which
            // one to look at.
            EXPECT_EQ(got.error().text, tf::NOT_PRIVATE_TEXT + fallback) << c.what;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.what << ": " << got.error().text;
        const std::string want = c.runtime_used ? std::string(runtime) + "/quobrix" : fallback;
        EXPECT_EQ(*got, want) << c.what;
        // Applies to new folders and to one that was there before: either way the result is a real
        // folder with mode 0700.
        EXPECT_EQ(mode_of(*got), unsigned{S_IFDIR | 0700}) << c.what;
    }
}

TEST(PrivateFolder, MadePrivateWhateverTheUmask) {
    TempDir dir;
    // A umask of 0777 strips every permission bit from a newly made folder. Ending up with 0700
    // therefore means the mode can't come from the creation call alone.
    const mode_t old = umask(0777);
    const auto got = tf::private_folder_in(nullptr, dir.path());
    // The umask belongs to the whole process. It is put back before the assertions, since a
    // failing ASSERT returns at once and would leave it set for later tests.
    umask(old);
    ASSERT_TRUE(got.has_value()) << got.error().text;
    EXPECT_EQ(mode_of(*got), unsigned{S_IFDIR | 0700});
}

// Passing no runtime folder makes folder_ the fallback inside dir_. Both are new for each test,
// and dir_ removes them afterwards, so tests can plant files or change modes freely.
class PrivateFiles : public ::testing::Test {
  protected:
    void SetUp() override { folder_ = *tf::private_folder_in(nullptr, dir_.path()); }
    TempDir dir_;
    std::string folder_;
};

TEST_F(PrivateFiles, AreNewAndTheOwnersAlone) {
    // With a umask of 0 nothing is masked off, so the 0600 below must have been asked for by the
    // creation itself.
    const mode_t old = umask(0);
    auto made = tf::create_unique(folder_, "quobrix-print-", ".pdf");
    umask(old);
    ASSERT_TRUE(made.has_value()) << made.error().text;
    EXPECT_TRUE(made->path.starts_with(folder_ + "/quobrix-print-")) << made->path;
    EXPECT_TRUE(made->path.ends_with(".pdf")) << made->path;
    EXPECT_EQ(mode_of(made->path), unsigned{S_IFREG | 0600});
    EXPECT_TRUE(made->file.is_open());
}

TEST_F(PrivateFiles, NamesThatLeaveTheFolderAreRefused) {
    // Covers the empty name, the two dot names, a name with a separator, and relative and absolute
    // paths out of the folder. All must fail as bad input, a different kind from a name already
    // taken.
    for (const char* name : {"", ".", "..", "a/b", "../x", "/etc/passwd"}) {
        const auto made = tf::create_named(folder_, name);
        ASSERT_FALSE(made.has_value()) << name;
        EXPECT_EQ(made.error().kind, IoKind::InvalidInput) << name;
    }
}

// Whatever lies at a name already, a link above all, is never written
// through: the creation fails and the link's target is as it was.
TEST_F(PrivateFiles, APlantedLinkIsNeverFollowed) {
    const std::string target = dir_ / "target";
    test_support::write_file(target, "keep");
    struct Case {
        const char* name;
        std::function<void(const std::string& at)> plant;
    } cases[] = {
        {"link-to-file", [&](const std::string& at) { symlink(target.c_str(), at.c_str()); }},
        {"dangling-link", [&](const std::string& at) { symlink((dir_ / "never").c_str(), at.c_str()); }},
        {"file", [](const std::string& at) { test_support::write_file(at, "theirs"); }},
        {"folder", [](const std::string& at) { mkdir(at.c_str(), 0700); }},
    };
    for (const Case& c : cases) {
        const std::string at = folder_ + "/" + c.name;
        c.plant(at);
        const auto made = tf::create_named(folder_, c.name);
        ASSERT_FALSE(made.has_value()) << c.name;
        EXPECT_EQ(made.error().kind, IoKind::AlreadyExists) << c.name;
    }
    EXPECT_EQ(test_support::read_file(target), "keep");
    EXPECT_EQ(access((dir_ / "never").c_str(), F_OK), -1);
    EXPECT_EQ(test_support::read_file(folder_ + "/file"), "theirs");
}

// The folder is checked again at each creation: one made open to others
// since is refused.
TEST_F(PrivateFiles, AFolderOpenedSinceIsRefused) {
    // SetUp had the folder at 0700, so only this change can cause the refusal.
    chmod(folder_.c_str(), 0755);
    const auto made = tf::create_unique(folder_, "x-", "");
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error().text, tf::NOT_PRIVATE_TEXT + folder_);
}

// Two processes making files in the folder at once never share a name.
TEST_F(PrivateFiles, TwoProcessesNeverGetOneName) {
    constexpr int per_process = 300;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            // The child only writes. Its copy of the read end is of no use to it.
            close(fds[0]);
            for (int i = 0; i < per_process; ++i) {
                auto made = tf::create_unique(folder_, "scene-", ".csv");
                // A failure is sent as a line too, so the parent can show its text. Each line goes
                // out in one short write, which a pipe keeps whole, so lines from the two children
                // don't mix.
                const std::string line = (made ? made->path : "failed " + made.error().text) + "\n";
                if (write(fds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(2);
            }
            // Leaves without returning into the test framework, whose teardown would remove the
            // folder while the other child is still using it.
            _exit(0);
        }
        children.push_back(pid);
    }
    // The parent must drop its own write end, or the read loop below would never see the end of
    // the data.
    close(fds[1]);
    std::string all;
    char buf[4096];
    // Drains the pipe before waiting for the children. 600 paths may be more than a pipe holds,
    // and a child blocked in write would never exit.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::string> names;
    std::size_t lines = 0;
    for (std::size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1, ++lines) {
        const std::string line = all.substr(at, end - at);
        EXPECT_FALSE(line.starts_with("failed")) << line;
        names.insert(line);
    }
    EXPECT_EQ(lines, std::size_t{2 * per_process});
    // A set drops duplicates, so equal counts mean that no path was handed out twice.
    EXPECT_EQ(names.size(), lines);
}

TEST_F(PrivateFiles, WrittenWhole) {
    const auto path = tf::write_unique(folder_, "quobrix-write-template-", ".docx", "PK\x03\x04 bytes");
    ASSERT_TRUE(path.has_value()) << path.error().text;
    EXPECT_EQ(test_support::read_file(*path), "PK\x03\x04 bytes");
}

// A folder on a file system that fills up: the write fails with the
// system's own text and leaves no part of the file behind.
TEST(PrivateFolderFull, AFailedWriteLeavesNothing) {
    TempDir dir;
    // Runs in a child because the mount namespace is changed for the whole process. The mount
    // disappears when the child ends. Exit code 77 means the setup was not possible; 3 to 6 tell
    // which step went wrong.
    const int status = test_support::in_child([&] {
        // Marking the mounts private keeps the new tmpfs from spreading back to the namespace the
        // tests run in.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0)
            return 77;
        // Must come after the mount, so that the folder lies on the small file system.
        const auto folder = tf::private_folder_in(nullptr, dir.path());
        if (!folder) return 3;
        // 1 MiB into a 64 KiB file system can't fit, so the write has to fail partway.
        const auto path = tf::write_unique(*folder, "big-", ".pdf", std::string(1 << 20, 'x'));
        if (path) return 4;
        if (path.error().text.find("No space left on device") == std::string::npos) return 5;
        // Nothing half-written stays in the folder.
        const std::string listing = test_support::run("ls -A '" + *folder + "'");
        return listing.empty() ? 0 : 6;
    });
    if (status == 77) GTEST_SKIP() << "no private mount namespace here (needs root): the full-disk case is skipped";
    EXPECT_EQ(status, 0);
}

}  // namespace TAVRINEL_FILE_LOCAL

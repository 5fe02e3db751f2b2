/*
 * Checks that a package is saved whole under a new name or not at all, and that a saved file can
 * be compared with its package. save_new works in a temporary folder beside the target and gives
 * the file its chosen name late, as a link; it reports its steps to an optional callback, which
 * the kill test uses. The tests look at the result, the system's error code and what is left in
 * the folder. verify_saved then reads the file back.
 */
#include "tavrinel-hub/bridge/workers/diagnostics/support_save.h"

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "recovery_store.h"
#include "support_fixtures.h"
#include "tavrinel-hub/bridge/workers/diagnostics/support_package.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace d = tavrinel_hub::diagnostics;
using Bytes = std::vector<std::uint8_t>;

// What the folder holds besides the names given, so a left temporary shows.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    // The iterator also gives names that start with a dot, such as the temporary folder's, but in
    // no fixed order, hence the sort.
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A name needs at least one letter before a lower-case ".zip", the path must be absolute, and the
// size limit itself is still allowed. Bad input is InvalidData, while a missing folder is the
// system's own Io error.
TEST(SupportSave, NewFilesAndRefusals) {
    const Bytes package = hub_test::support_snapshot_archive();
    struct Case {
        const char* name;
        std::string file;  // in the test's folder; "/" first: as given
        std::size_t size;
        bool saved;
        tavrinel_hub::ErrorKind kind;
    };
    const Case cases[] = {
        {"a new file", "package.zip", package.size(), true, {}},
        {"one letter before the dot", "a.zip", package.size(), true, {}},
        {"the largest package", "big.zip", d::MAX_PACKAGE_BYTES, true, {}},
        {"one byte larger", "bigger.zip", d::MAX_PACKAGE_BYTES + 1, false, tavrinel_hub::ErrorKind::InvalidData},
        {"upper-case extension", "package.ZIP", package.size(), false, tavrinel_hub::ErrorKind::InvalidData},
        {"a further extension", "package.zip.bak", package.size(), false, tavrinel_hub::ErrorKind::InvalidData},
        {"the bare extension", ".zip", package.size(), false, tavrinel_hub::ErrorKind::InvalidData},
        {"no dot", "packagezip", package.size(), false, tavrinel_hub::ErrorKind::InvalidData},
        {"a relative path", "/relative/p.zip", package.size(), false, tavrinel_hub::ErrorKind::InvalidData},
        {"no file name", "/folder/", package.size(), false, tavrinel_hub::ErrorKind::InvalidData},
        {"no such folder", "missing/p.zip", package.size(), false, tavrinel_hub::ErrorKind::Io},
    };
    for (const auto& c : cases) {
        tavrinel_testing::TempDir dir;
        // The leading slash is a mark of the table and is cut off, so "/relative/p.zip" is tried
        // as "relative/p.zip".
        fs::path target = c.file.starts_with("/") ? fs::path(c.file.substr(1)) : dir.path() / c.file;
        // This case needs an absolute path that ends in a slash, so that the file name is empty
        // and nothing else is wrong.
        if (c.file == "/folder/") target = dir.path() / "folder/";
        // Sizes beyond the package are filled up with "z". The largest one is saved all the same,
        // so save_new checks the size and not whether the bytes are a zip.
        Bytes bytes(c.size, 'z');
        std::copy_n(package.begin(), std::min(package.size(), c.size), bytes.begin());
        auto saved = d::save_new(target, bytes, 7);
        EXPECT_EQ(saved.has_value(), c.saved) << c.name;
        if (saved) {
            EXPECT_TRUE(*saved) << c.name << ": both flushes succeed here";
            EXPECT_EQ(hub_test::read_file(target), hub_test::text_of(bytes)) << c.name;
            // The target must be alone in the folder: the temporary folder is gone after a
            // success, and after a refusal too, as checked below.
            EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{target.filename().string()}) << c.name;
            EXPECT_EQ(d::verify_saved(target, bytes).value_or(false), true) << c.name;
        } else {
            EXPECT_EQ(saved.error().kind, c.kind) << c.name << ": " << saved.error().text;
            EXPECT_TRUE(names_in(dir.path()).empty()) << c.name;
        }
    }
}

// Whatever already has the chosen name stays as it is, be it a file, a link or a FIFO.
TEST(SupportSave, NeverReplaces) {
    tavrinel_testing::TempDir dir;
    const Bytes first = hub_test::support_snapshot_archive();
    const Bytes second(100, 'x');
    auto file = dir.path() / "p.zip";
    ASSERT_TRUE(d::save_new(file, first, 1).has_value());
    fs::create_directory(dir.path() / "sub");
    hub_test::write_file(dir.path() / "secret", "kept");
    fs::create_symlink(dir.path() / "secret", dir.path() / "link.zip");
    // Following this link would create "gone" outside the chosen name, so a dangling link must
    // count as an existing file.
    fs::create_symlink(dir.path() / "gone", dir.path() / "dangling.zip");
    ::mkfifo((dir.path() / "fifo.zip").c_str(), 0600);
    for (const char* name : {"p.zip", "link.zip", "dangling.zip", "fifo.zip"}) {
        auto again = d::save_new(dir.path() / name, second, 2);
        ASSERT_FALSE(again.has_value()) << name;
        // EEXIST is what lets a caller tell a taken name from other failures.
        EXPECT_EQ(again.error().os_code, EEXIST) << name;
    }
    EXPECT_EQ(hub_test::read_file(file), hub_test::text_of(first));
    EXPECT_EQ(hub_test::read_file(dir.path() / "secret"), "kept");
    EXPECT_FALSE(fs::exists(dir.path() / "gone"));
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"dangling.zip", "fifo.zip", "link.zip", "p.zip", "secret", "sub"}));
    // A leftover folder of the same job's name is the system's refusal, and stays.
    fs::create_directory(dir.path() / (".quobrix-support-" + std::to_string(::getpid()) + "-3"));
    auto taken = d::save_new(dir.path() / "q.zip", first, 3);
    ASSERT_FALSE(taken.has_value());
    EXPECT_EQ(taken.error().os_code, EEXIST);
    EXPECT_FALSE(fs::exists(dir.path() / "q.zip"));
}

// The save must fail with the system's EACCES and leave nothing. The test has to start with the
// right to change its user, or the child exits with 10.
TEST(SupportSave, IntoAnotherUsersFolder) {
    tavrinel_testing::TempDir dir;
    // The child's user must be able to pass through this folder to reach the inner one, where
    // others may look but not write.
    fs::permissions(dir.path(), fs::perms(0755));
    fs::create_directory(dir.path() / "root-only");
    fs::permissions(dir.path() / "root-only", fs::perms(0755));
    auto target = dir.path() / "root-only" / "p.zip";
    // The rights are dropped in a child, because the test process could not take them back.
    pid_t child = ::fork();
    // Groups are given up before the user id, since after that the process may no longer change
    // them.
    if (child == 0) {
        // An ordinary user, as the worker runs for one.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(10);
        // The exit code carries the result to the parent: 0 for EACCES, 11 for a save that went
        // through, 12 for any other error.
        auto saved = d::save_new(target, Bytes(10, 'p'), 1);
        ::_exit(saved ? 11 : saved.error().os_code == EACCES ? 0 : 12);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(names_in(dir.path() / "root-only").empty());
}

// SIGKILL leaves no chance to clean up, so the folder shows exactly what the finished steps had
// done.
TEST(SupportSave, KilledAfterEachStep) {
    const Bytes package = hub_test::support_snapshot_archive();
    for (const char* step : {"folder", "created", "written", "flushed", "linked", "synced"}) {
        tavrinel_testing::TempDir dir;
        auto target = dir.path() / "p.zip";
        pid_t child = ::fork();
        if (child == 0) {
            (void)d::save_new(target, package, 4, [&](std::string_view at) {
                // The callback runs in the child after each step, so the kill falls between that
                // step and the next.
                if (at == step) ::kill(::getpid(), SIGKILL);
            });
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A step name that save_new never reports would let the child reach _exit(0), and this
        // would catch it.
        EXPECT_TRUE(WIFSIGNALED(status)) << step;
        // Nothing under the chosen name, or all of the package.
        bool linked = std::string_view(step) == "linked" || std::string_view(step) == "synced";
        // The name appears with the "linked" step and not before; by then the content is already
        // written and flushed.
        EXPECT_EQ(fs::exists(target), linked) << step;
        if (linked) EXPECT_EQ(hub_test::read_file(target), hub_test::text_of(package)) << step;
    }
}

TEST(SupportVerify, SavedFiles) {
    tavrinel_testing::TempDir dir;
    const Bytes package = hub_test::support_snapshot_archive();
    auto file = dir.path() / "p.zip";
    ASSERT_TRUE(d::save_new(file, package, 1).has_value());
    struct Case {
        const char* name;
        std::string content;  // written over the saved file; "-" removes it
        bool equal;
    };
    std::string changed = hub_test::text_of(package);
    // One bit changes and the length stays, so the bytes themselves have to be compared.
    changed[100] ^= 1;
    const Case cases[] = {
        {"unchanged", hub_test::text_of(package), true},
        {"one byte changed", changed, false},
        {"one byte appended", hub_test::text_of(package) + "x", false},
        {"larger than any package", std::string(d::MAX_PACKAGE_BYTES + 2, 'x'), false},
    };
    for (const auto& c : cases) {
        hub_test::write_file(file, c.content);
        auto same = d::verify_saved(file, package);
        // A difference is a result of false, not an error; errors are kept for files that can't be
        // read.
        ASSERT_TRUE(same.has_value()) << c.name;
        EXPECT_EQ(*same, c.equal) << c.name;
    }
    fs::remove(file);
    auto missing = d::verify_saved(file, package);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().os_code, ENOENT);
    ::mkfifo(file.c_str(), 0600);
    // A FIFO is refused as an error, without waiting for a writer.
    EXPECT_FALSE(d::verify_saved(file, package).has_value());
}

}  // namespace TAVRINEL_FILE_LOCAL

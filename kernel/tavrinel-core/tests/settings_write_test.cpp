/*
 * Checks how settings are changed and written: the merge of one change in memory, the names of the
 * lock and temporary files, and `persist`, which merges changes into the file under a lock. A
 * table covers odd starting states on disk, such as links, folders and invalid contents. Child
 * processes then compete for the lock, python3 among them as a holder that doesn't use the store.
 * The last two tests stop or fail a write at one step after another until a run gets through, and
 * check that the settings file is whole each time.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fault_platform.h"
#include "support.h"
#include "tavrinel-core/settings_store.h"

namespace TAVRINEL_FILE_LOCAL {

namespace store = tavrinel_core::settings_store;
namespace fs = std::filesystem;
using store::ErrorKind;
using store::Values;
using test_support::read_file;
using test_support::write_file;

// Well-formed, with 64 digits after the prefix; the tests shorten or spoil the digits when they
// need a malformed key.
const std::string FAVOURITE = std::string(store::FAVOURITE_PREFIX) + std::string(64, 'a');

Values others(std::size_t n) {
    Values values;
    for (std::size_t i = 0; i < n; ++i) values.emplace("key" + std::to_string(i), "v");
    return values;
}

// "0" is the resting state of a favourite, so it is stored as no entry at all. The rule needs a
// complete favourite key: with 63 digits the entry is kept with its "0", as `apply_change` itself
// doesn't refuse malformed keys.
TEST(SettingsApplyChange, ZeroRemovesOnlyAFavourite) {
    struct Case {
        const char* name;
        Values before;
        std::string key, value;
        Values after;
    } cases[] = {
        {"favourite set to 0 is removed", {{FAVOURITE, "1"}, {"theme", "dark"}}, FAVOURITE, "0", {{"theme", "dark"}}},
        {"absent favourite set to 0 stays absent", {{"theme", "dark"}}, FAVOURITE, "0", {{"theme", "dark"}}},
        {"favourite set to 1 is added", {}, FAVOURITE, "1", {{FAVOURITE, "1"}}},
        {"another key keeps 0", {}, "autosave_minutes", "0", {{"autosave_minutes", "0"}}},
        {"63 digits is no favourite",
         {},
         std::string(store::FAVOURITE_PREFIX) + std::string(63, 'a'),
         "0",
         {{std::string(store::FAVOURITE_PREFIX) + std::string(63, 'a'), "0"}}},
        {"a value is replaced", {{"theme", "dark"}}, "theme", "light", {{"theme", "light"}}},
    };
    // Not const, because `apply_change` works on c.before in place.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        store::apply_change(c.before, c.key, c.value);
        EXPECT_EQ(c.before, c.after);
    }
}

// Only the last extension gives way: "a.b.c" becomes "a.b.tsv.lock". Both siblings stay in the
// folder of the settings file, which lets the temporary file be renamed over it within one file
// system.
TEST(SettingsSibling, ExtensionIsReplacedOrAppended) {
    EXPECT_EQ(store::sibling("/p/settings.tsv", store::LOCK_EXTENSION), fs::path("/p/settings.tsv.lock"));
    EXPECT_EQ(store::sibling("/p/hub-folders.tsv", store::TEMPORARY_EXTENSION), fs::path("/p/hub-folders.tsv.tmp"));
    EXPECT_EQ(store::sibling("/p/settings", store::LOCK_EXTENSION), fs::path("/p/settings.tsv.lock"));
    EXPECT_EQ(store::sibling("/p/a.b.c", store::LOCK_EXTENSION), fs::path("/p/a.b.tsv.lock"));
}

// The files lie in a subfolder, so a test can wipe and rebuild it between cases while `dir` itself
// stays. `dir` has to be declared first, as the paths are built from it.
class SettingsPersist : public ::testing::Test {
  protected:
    test_support::TempDir dir;
    std::string path = dir / "profile/settings.tsv";
    std::string lock = dir / "profile/settings.tsv.lock";
    std::string tmp = dir / "profile/settings.tsv.tmp";
    void SetUp() override { fs::create_directories(dir / "profile"); }
};

// On a refusal `after` equals `before`: the file must keep its bytes, even invalid ones. The merge
// case starts from 256 other entries, the most allowed, so "one.more" would be the 257th.
TEST_F(SettingsPersist, EdgeCases) {
    struct Case {
        const char* name;
        std::string before;  // "-" for no file
        // May be empty, when the case needs nothing but the settings file; it is tested before the
        // call.
        std::function<void(const std::string& folder)> prepare;
        Values changes;
        std::string after;  // the file afterwards
        std::optional<ErrorKind> error;
    } cases[] = {
        {"missing file is created", "-", {}, {{"theme", "dark"}}, "theme\tdark\n", {}},
        {"empty change set rewrites in key order with LF",
         "theme\tdark\r\nautosave_minutes\t5\r\n",
         {},
         {},
         "autosave_minutes\t5\ntheme\tdark\n",
         {}},
        {"other programs' keys are kept", "zz.sheet\t1\n", {}, {{"theme", "hc"}}, "theme\thc\nzz.sheet\t1\n", {}},
        {"a favourite set to 0 is removed",
         FAVOURITE + "\t1\ntheme\tdark\n",
         {},
         {{FAVOURITE, "0"}},
         "theme\tdark\n",
         {}},
        {"a malformed favourite change is refused",
         "theme\tdark\n",
         {},
         {{std::string(store::FAVOURITE_PREFIX) + "xyz", "0"}},
         "theme\tdark\n",
         ErrorKind::InvalidData},
        {"a stale temporary file is deleted",
         "theme\tdark\n",
         [](const std::string& f) { write_file(f + "/settings.tsv.tmp", "half a wri"); },
         {{"theme", "light"}},
         "theme\tlight\n",
         {}},
        {"a folder at the temporary name",
         "theme\tdark\n",
         [](const std::string& f) { fs::create_directory(f + "/settings.tsv.tmp"); },
         {{"theme", "light"}},
         "theme\tdark\n",
         ErrorKind::InvalidInput},
        {"a link at the temporary name",
         "theme\tdark\n",
         [](const std::string& f) { ::symlink("/tmp/elsewhere", (f + "/settings.tsv.tmp").c_str()); },
         {{"theme", "light"}},
         "theme\tdark\n",
         ErrorKind::InvalidInput},
        {"a FIFO at the lock name",
         "theme\tdark\n",
         [](const std::string& f) { ::mkfifo((f + "/settings.tsv.lock").c_str(), 0600); },
         {{"theme", "light"}},
         "theme\tdark\n",
         ErrorKind::InvalidInput},
        {"a link at the lock name",
         "theme\tdark\n",
         [](const std::string& f) {
             // A real, regular target: following the link would find a usable lock file, so the
             // refusal comes from the link itself.
             write_file(f + "/target", "");
             ::symlink((f + "/target").c_str(), (f + "/settings.tsv.lock").c_str());
         },
         {{"theme", "light"}},
         "theme\tdark\n",
         ErrorKind::InvalidInput},
        {"an invalid file is never overwritten",
         "theme dark\n",
         {},
         {{"theme", "light"}},
         "theme dark\n",
         ErrorKind::InvalidData},
        {"a merge past a limit leaves the file as it was",
         store::serialise(others(256)),
         {},
         {{"one.more", "x"}},
         store::serialise(others(256)),
         ErrorKind::InvalidData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the lock file, links and folders of the case before, which would otherwise decide
        // the result of the next one.
        fs::remove_all(dir / "profile");
        fs::create_directories(dir / "profile");
        if (c.before != "-") write_file(path, c.before);
        if (c.prepare) c.prepare(dir / "profile");
        const auto got = store::persist(path, c.changes);
        EXPECT_EQ(got.has_value(), !c.error);
        if (!got && c.error) {
            EXPECT_EQ(got.error().kind, *c.error) << got.error().english;
            // The table expects only two kinds of error, so the kind alone picks the text.
            EXPECT_EQ(got.error().english, *c.error == ErrorKind::InvalidInput ? "settings entry is not a regular file"
                                                                               : "invalid or oversized settings");
        }
        // `persist` returns the merged map, which must match what was written.
        if (got) EXPECT_EQ(store::serialise(*got), c.after);
        EXPECT_EQ(read_file(path), c.after);
        // Checked on success only, since two of the refused cases put their own entry at the
        // temporary name and it is not for `persist` to remove.
        if (got) EXPECT_FALSE(fs::exists(tmp));
    }
}

// The lock file must not be deleted after a write. A flock belongs to the file opened, not to its
// name, so after a delete and a new create two processes could each hold a lock on a different
// file.
TEST_F(SettingsPersist, LockFileStaysEmptyAndInPlace) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(store::persist(path, {{"n", std::to_string(i)}}).has_value());
    struct stat st {};
    // lstat doesn't follow links, so a link at this name would fail the check for a regular file.
    ASSERT_EQ(::lstat(lock.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Two levels are missing here, "a" and "b", so creating just the last folder would not be enough.
TEST_F(SettingsPersist, MissingFolderIsCreated) {
    const std::string deep = dir / "a/b/settings.tsv";
    ASSERT_TRUE(store::persist(deep, {{"theme", "dark"}}).has_value());
    EXPECT_EQ(read_file(deep), "theme\tdark\n");
}

// A python3 process holding the lock the way another program would.
pid_t hold_lock(const std::string& lock_path, const std::string& script) {
    pid_t pid = fork();
    if (pid == 0) {
        // After "-c" and the script, the path reaches Python as sys.argv[1].
        execl("/usr/bin/python3", "python3", "-c", script.c_str(), lock_path.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit keeps the child from going on with the tests or
        // flushing output buffers copied by the fork.
        _exit(127);
    }
    return pid;
}

TEST_F(SettingsPersist, EditorWaitEndsWithTheRetryText) {
    // Also creates the lock file, which the script opens with "r+" and so needs to find.
    ASSERT_TRUE(store::persist(path, {{"theme", "dark"}}).has_value());
    const std::string ready = dir / "ready";
    const pid_t holder = hold_lock(lock, R"(
import fcntl, sys, time
f = open(sys.argv[1], "r+")
fcntl.flock(f, fcntl.LOCK_EX)
open(")" + ready + R"(", "w").close()
time.sleep(5)
)");
    // The script makes this file once it has the lock; starting earlier could let `persist` win.
    // The wait is at most 500 times 10 ms, or 5 seconds.
    for (int i = 0; i < 500 && !fs::exists(ready); ++i) usleep(10000);
    ASSERT_TRUE(fs::exists(ready));
    const auto start = std::chrono::steady_clock::now();
    const auto got = store::persist(path, {{"theme", "light"}}, store::EDITOR_WAIT);
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, ErrorKind::Busy);
    EXPECT_EQ(got.error().russian, "Не удалось сохранить параметры; повторите запись");
    // The holder sleeps for 5 seconds, longer than the upper bound of 4, so an answer in this
    // range comes from the wait running out and not from the lock coming free.
    EXPECT_GE(waited, std::chrono::milliseconds(2000));
    EXPECT_LT(waited, std::chrono::milliseconds(4000));
    EXPECT_EQ(read_file(path), "theme\tdark\n");
    kill(holder, SIGKILL);
    // The kernel drops the lock when the holder ends; reaping it first makes sure of that before
    // the last write tries again.
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(store::persist(path, {{"theme", "light"}}, store::EDITOR_WAIT).has_value());
}

// Each write has to read, merge and replace the file under one lock. If writers 0 and 1 both read
// the same old file, the later rename would drop the other's key.
TEST(SettingsPersistShared, EightWritersAndAForeignHolderLoseNoKey) {
    constexpr int WRITERS = 8, ROUNDS = 200;
    // In memory: the test is about the lock, and 1,600 flushed writes on a
    // shared disk would take minutes.
    test_support::TempDir dir(fs::is_directory("/dev/shm") ? "/dev/shm" : nullptr);
    const std::string path = dir / "settings.tsv";
    const std::string lock = dir / "settings.tsv.lock";
    const std::string stop = dir / "stop";
    // The holder may come before the first writer, so it opens with "a+", which creates a missing
    // file and doesn't cut an existing one. It goes on until the `stop` file appears.
    const pid_t holder = hold_lock(lock, R"(
import fcntl, os, random, sys, time
while not os.path.exists(")" + stop + R"("):
    with open(sys.argv[1], "a+") as f:
        fcntl.flock(f, fcntl.LOCK_EX)
        time.sleep(random.uniform(0, 0.01))
        fcntl.flock(f, fcntl.LOCK_UN)
    time.sleep(random.uniform(0, 0.01))
)");
    std::vector<pid_t> writers;
    for (int w = 0; w < WRITERS; ++w) {
        const pid_t pid = fork();
        // The child must leave inside this branch; otherwise it would carry on with the loop and
        // fork writers of its own.
        if (pid == 0) {
            for (int r = 0; r < ROUNDS; ++r)
                if (!store::persist(path, {{"writer." + std::to_string(w), std::to_string(r)}})) _exit(1);
            _exit(0);
        }
        writers.push_back(pid);
    }
    for (pid_t pid : writers) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Has to come before the wait for the holder, which would otherwise never end.
    write_file(stop, "");
    waitpid(holder, nullptr, 0);
    const auto values = store::read_values(path);
    ASSERT_TRUE(values.has_value());
    // One key per writer, no more and no fewer. Each must hold "199", the value of its last round,
    // so no last write was overwritten by a merge with older contents.
    ASSERT_EQ(values->size(), static_cast<std::size_t>(WRITERS));
    for (int w = 0; w < WRITERS; ++w) EXPECT_EQ(values->at("writer." + std::to_string(w)), std::to_string(ROUNDS - 1));
}

// `kill_at` counts up until a run ends by itself. If run 12 were the first to do so, `killed`
// would be 11.
TEST_F(SettingsPersist, KillAtAnyStepLeavesTheOldOrTheNewFile) {
    const std::string old_content = "theme\tdark\n", new_content = "autosave_minutes\t7\ntheme\tdark\n";
    int killed = 0;
    for (int kill_at = 1;; ++kill_at) {
        // Sets the start again, since the write at the end of the round before added "welcome".
        write_file(path, old_content);
        // SIGKILL can't be caught, so the write runs in a child and gets no chance to tidy up.
        const int code = test_support::in_child([&] {
            test_support::FaultPlatform faults;
            faults.kill_at = kill_at;
            return store::persist(path, {{"autosave_minutes", "7"}}, std::nullopt, faults).has_value() ? 0 : 1;
        });
        // Read before the next write, which changes the file.
        const std::string now = read_file(path);
        EXPECT_TRUE(now == old_content || now == new_content) << kill_at << ": " << now;
        // The next write gets the lock and clears what the stopped one left.
        const auto next = store::persist(path, {{"welcome", "done"}});
        ASSERT_TRUE(next.has_value()) << kill_at << ": " << next.error().english;
        EXPECT_FALSE(fs::exists(tmp)) << kill_at;
        EXPECT_EQ(next->count("welcome"), 1u);
        // A child ended by the signal reports 128 + 9 = 137. Any other code means no kill came, so
        // the write must have succeeded and left the new contents.
        if (code != 128 + SIGKILL) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(now, new_content);
            break;
        }
        ++killed;
    }
    // Shows that the kills really took effect; a loop whose first run got through would otherwise
    // pass with nothing tested.
    EXPECT_GT(killed, 8);
}

// Unlike a kill, a failed step comes back as an error, so this runs in the test's own process, and
// `persist` must remove its temporary file itself before it returns.
TEST_F(SettingsPersist, FailureAtAnyStepKeepsTheOldFileWhole) {
    const std::string old_content = "theme\tdark\n";
    for (int fail_at = 1;; ++fail_at) {
        write_file(path, old_content);
        test_support::FaultPlatform faults;
        faults.fail_at = fail_at;
        const auto got = store::persist(path, {{"theme", "light"}}, std::nullopt, faults);
        // The first success means that `fail_at` has passed the last step, which ends the loop.
        if (got) {
            EXPECT_EQ(read_file(path), "theme\tlight\n");
            break;
        }
        // A failed folder flush comes after the rename, so the new file may be there.
        const std::string now = read_file(path);
        EXPECT_TRUE(now == old_content || now == "theme\tlight\n") << fail_at;
        EXPECT_FALSE(fs::exists(tmp)) << fail_at;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

/*
 * Checks the update helper piece by piece: its command line, the lock on its pid file, the
 * one-line result it leaves, the wait for a process to end, and the order of a whole run. The
 * first four work on real files and child processes in throw-away folders. The run is driven
 * through FakeEnv, whose clock moves only when the code sleeps and which writes down the calls
 * made to it, so hours of waiting cost nothing and the order can be compared as a list. Tables of
 * cases carry the expected outcomes, and the case's name or arguments are printed when one fails.
 */
#include "tavrinel-hub/bridge/updates/helper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "recovery_store.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace u = tavrinel_hub::updates_net;
using namespace std::chrono_literals;

// The first word must be exactly "apply" or "rollback" and the second a process number of 32 bits,
// a leading plus allowed: 4294967295 passes and 4294967296 does not. After these two, "--relaunch"
// counts wherever it stands, and other words are passed over, "--relaunch=1" among them.
TEST(UpdateHelper, CommandLines) {
    struct Case {
        std::vector<std::string> args;
        std::optional<u::HelperArgs> parsed;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{"apply"}, std::nullopt},
        {{"install", "77"}, std::nullopt},
        {{"Apply", "77"}, std::nullopt},
        {{"apply", "-5"}, std::nullopt},
        {{"apply", "+"}, std::nullopt},
        {{"apply", "4294967296"}, std::nullopt},
        {{"apply", "7 7"}, std::nullopt},
        {{"--relaunch", "apply", "77"}, std::nullopt},
        {{"apply", "+77"}, u::HelperArgs{false, 77, false}},
        {{"apply", "4294967295"}, u::HelperArgs{false, 4294967295u, false}},
        {{"rollback", "12", "--relaunch"}, u::HelperArgs{true, 12, true}},
        {{"apply", "12", "x", "y", "--relaunch"}, u::HelperArgs{false, 12, true}},
        {{"apply", "12", "--relaunch=1"}, u::HelperArgs{false, 12, false}},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Brackets keep the arguments apart in a failure message, so "7 7" as one argument can be
        // told from two.
        for (const auto& a : c.args) shown += "[" + a + "]";
        EXPECT_EQ(u::parse_args(c.args), c.parsed) << shown;
    }
}

// A child that holds the file's lock until killed.
pid_t lock_holder(const fs::path& file) {
    // The pipe is the signal that the lock is held. Without it the caller could try the lock
    // before the child had it.
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        // A flock belongs to the open file description, so the child opens the file itself and the
        // lock lasts as long as the child does.
        int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
        (void)::write(ready[1], "x", 1);
        for (;;) ::pause();
    }
    char c;
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    // The caller has to kill and reap this process; until then the lock stays held.
    return pid;
}

TEST(UpdateHelper, ThePidFile) {
    using Taken = u::HelperLock::Taken;
    struct Case {
        const char* name;
        void (*make)(const fs::path& file);
        Taken taken;
        bool removed;  // the file is gone once the lock is dropped
    };
    // The number in the file does not decide: "1" names a live process and the lock is still
    // taken, as it is over garbage. What is refused is a path that is not a plain file, and such
    // an object is left where it was.
    const Case cases[] = {
        {"none", [](const fs::path&) {}, Taken::Held, true},
        {"a stale number", [](const fs::path& f) { hub_test::write_file(f, std::to_string(hub_test::ended_pid())); },
         Taken::Held, true},
        {"a live unrelated process", [](const fs::path& f) { hub_test::write_file(f, "1"); }, Taken::Held, true},
        {"our own number", [](const fs::path& f) { hub_test::write_file(f, " " + std::to_string(::getpid()) + "\n"); },
         Taken::Held, true},
        {"garbage", [](const fs::path& f) { hub_test::write_file(f, "\xff\x01 not a number"); }, Taken::Held, true},
        {"a link", [](const fs::path& f) { fs::create_symlink(f.parent_path() / "elsewhere", f); }, Taken::Failed,
         false},
        {"a FIFO", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }, Taken::Failed, false},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }, Taken::Failed, false},
    };
    for (const auto& c : cases) {
        tavrinel_testing::TempDir dir;
        auto file = dir.path() / u::PID_FILE;
        c.make(file);
        {
            // The inner block ends the lock's life, so the check after it sees the folder as the
            // dropped lock leaves it.
            auto [taken, lock] = u::HelperLock::take(dir.path());
            EXPECT_EQ(taken, c.taken) << c.name;
            EXPECT_EQ(lock.has_value(), c.taken == Taken::Held) << c.name;
            if (lock) EXPECT_EQ(hub_test::read_file(file), std::to_string(::getpid())) << c.name;
        }
        // symlink_status looks at the link itself. The link's target does not exist, so a plain
        // exists on the path would call the link gone while it is still there.
        EXPECT_EQ(!fs::exists(fs::symlink_status(file)), c.removed) << c.name;
        // Opening through the link with a create flag would have made this file.
        EXPECT_FALSE(fs::exists(dir.path() / "elsewhere")) << c.name;
    }
    // Another helper at work holds the lock, whatever number the file shows.
    tavrinel_testing::TempDir dir;
    auto file = dir.path() / u::PID_FILE;
    pid_t holder = lock_holder(file);
    // The file now shows a process that has ended while another one holds the lock, so Busy can
    // only come from the lock.
    hub_test::write_file(file, std::to_string(hub_test::ended_pid()));
    {
        auto [taken, lock] = u::HelperLock::take(dir.path());
        EXPECT_EQ(taken, Taken::Busy);
        EXPECT_FALSE(lock.has_value());
    }
    EXPECT_TRUE(fs::exists(file)) << "the holder's file stays";
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // The kernel drops the flock when the holder dies, and the waitpid above makes sure that has
    // happened. The file left behind does not stand in the way.
    EXPECT_EQ(u::HelperLock::take(dir.path()).first, Taken::Held);
}

TEST(UpdateHelper, TheResultLine) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // none: no file
        std::optional<std::string> taken;
    };
    // Surrounding white space is trimmed, wide and no-break spaces included, and a text with
    // nothing left counts as no result. Bytes that are not UTF-8 and a file one byte over the
    // limit are refused whole, not repaired or cut.
    const Case cases[] = {
        {"none", std::nullopt, std::nullopt},
        {"a line", "Установлена 0.9.5 (была 0.9.4) · копия 0.9.4 сохранена для отката\n",
         "Установлена 0.9.5 (была 0.9.4) · копия 0.9.4 сохранена для отката"},
        {"blank", " \n\t\u00a0\n", std::nullopt},
        {"spaces around", "\u2003 Откат 0.9.5 → 0.9.4 \n", "Откат 0.9.5 → 0.9.4"},
        {"not UTF-8", "\xff\n", std::nullopt},
        {"too long", std::string(u::MAX_RESULT_BYTES + 1, 'x'), std::nullopt},
    };
    for (const auto& c : cases) {
        tavrinel_testing::TempDir dir;
        if (c.content) hub_test::write_file(dir.path() / u::RESULT_FILE, *c.content);
        EXPECT_EQ(u::take_last_result(dir.path()), c.taken) << c.name;
        // The file goes even when its content was refused, so a bad one is not met again at the
        // next start.
        EXPECT_FALSE(fs::exists(dir.path() / u::RESULT_FILE)) << c.name << ": read once";
    }
    tavrinel_testing::TempDir dir;
    u::write_result(dir.path(), "Откат не удался, версия прежняя: нет копии");
    EXPECT_EQ(hub_test::read_file(dir.path() / u::RESULT_FILE), "Откат не удался, версия прежняя: нет копии\n");
    // The first line is still on disk here; the second write replaces it and does not append, as
    // the next check shows.
    u::write_result(dir.path(), "второй");
    EXPECT_EQ(u::take_last_result(dir.path()), "второй");
    // A link in the result's place is never read through.
    hub_test::write_file(dir.path() / "secret", "secret\n");
    fs::create_symlink(dir.path() / "secret", dir.path() / u::RESULT_FILE);
    // The secret's text is valid as a result line, so only the refusal to follow the link can give
    // nullopt.
    EXPECT_EQ(u::take_last_result(dir.path()), std::nullopt);
    EXPECT_EQ(hub_test::read_file(dir.path() / "secret"), "secret\n");
}

TEST(UpdateHelper, WaitingForTheStartCentre) {
    // A number no process has: at once.
    auto start = std::chrono::steady_clock::now();
    u::wait_for_exit(static_cast<std::uint32_t>(hub_test::ended_pid()));
    // Zero stands for no process to wait for. For kill(2) it would mean the caller's own group,
    // which exists as long as the caller does, so it cannot be probed like other numbers.
    u::wait_for_exit(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    pid_t child = ::fork();
    if (child == 0) {
        ::usleep(300'000);
        ::_exit(0);
    }
    // Without a reaper the ended child would stay a zombie and its number would still be in use,
    // and the wait below could go on.
    std::thread reaper([&] { ::waitpid(child, nullptr, 0); });
    start = std::chrono::steady_clock::now();
    u::wait_for_exit(static_cast<std::uint32_t>(child));
    auto waited = std::chrono::steady_clock::now() - start;
    reaper.join();
    // A little under the child's 300 ms, since the child began its sleep before the clock was
    // read.
    EXPECT_GE(waited, 250ms);
    EXPECT_LT(waited, 5s);
}

// An environment on a fake clock that records what the run did.
struct FakeEnv : u::HelperEnv {
    std::vector<std::vector<std::string>> lists;  // one per look; the last repeats
    std::optional<std::string> list_error;
    std::expected<std::string, std::string> result = std::string("Установлена 0.9.5 (была 0.9.4)");
    std::chrono::steady_clock::time_point clock{};
    std::vector<std::string> calls;
    std::size_t looks = 0;

    void wait_start_centre(std::uint32_t pid) override { calls.push_back("wait " + std::to_string(pid)); }
    std::expected<std::vector<std::string>, std::string> clients() override {
        // A failing list returns before the count, so looks stays 0 for a broker that cannot be
        // reached.
        if (list_error) return std::unexpected(*list_error);
        // With three lists, looks 0, 1 and 2 pick each in turn and look 3 picks the third again.
        // The empty case is set apart because size() - 1 would wrap round.
        auto& l = lists.empty() ? empty : lists[std::min(looks, lists.size() - 1)];
        ++looks;
        return l;
    }
    std::chrono::steady_clock::time_point now() override { return clock; }
    // The only thing that moves the clock, so a waiting loop reaches its time limit without real
    // time passing.
    void sleep(std::chrono::milliseconds span) override { clock += span; }
    std::expected<std::string, std::string> run(bool rollback) override {
        calls.push_back(rollback ? "rollback" : "apply");
        return result;
    }
    std::expected<void, std::string> stop_broker() override {
        calls.push_back("stop");
        return {};
    }
    void report(const std::string& text) override { calls.push_back("report " + text); }
    void relaunch() override { calls.push_back("relaunch"); }
    std::vector<std::string> empty;
};

TEST(UpdateHelper, TheRun) {
    using Calls = std::vector<std::string>;
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> lists;
        bool list_fails;
        std::expected<std::string, std::string> result;
        bool rollback, relaunch;
        bool returned;
        std::size_t looks;
        Calls calls;
    };
    const std::string done = "Установлена 0.9.5 (была 0.9.4)";
    // Windows hold the run back: "hub", "write" and "vizaza" do, "menubar" and "hub-updater" do
    // not. A broker that cannot be reached counts as no windows. The broker is stopped only after
    // a job that did something; an empty text means nothing was pending and gives neither stop nor
    // report, and a failure is reported without a stop unless its text is empty. When the windows
    // stay open past the limit the run returns false with no job, report or relaunch, even though
    // a relaunch was asked for.
    const Case cases[] = {
        {"no broker clients", {}, false, done, false, false, true, 1, {"wait 9", "apply", "stop", "report " + done}},
        {"the broker not reachable",
         {},
         true,
         done,
         true,
         true,
         true,
         0,
         {"wait 9", "rollback", "stop", "report " + done, "relaunch"}},
        {"an editor, then none",
         {{"write"}, {"write", "menubar"}, {"hub-updater", "menubar"}},
         false,
         done,
         false,
         false,
         true,
         3,
         {"wait 9", "apply", "stop", "report " + done}},
        {"the start centre counts",
         {{"hub"}, {}},
         false,
         done,
         false,
         false,
         true,
         2,
         {"wait 9", "apply", "stop", "report " + done}},
        {"nothing pending", {}, false, std::string(), false, true, true, 1, {"wait 9", "apply", "relaunch"}},
        {"the job failed",
         {},
         false,
         std::unexpected(std::string("Установка при выходе не удалась, версия прежняя: x")),
         false,
         true,
         true,
         1,
         {"wait 9", "apply", "report Установка при выходе не удалась, версия прежняя: x", "relaunch"}},
        {"an empty failure", {}, false, std::unexpected(std::string()), false, false, true, 1, {"wait 9", "apply"}},
        {"a window open for ever", {{"vizaza"}}, false, done, false, true, false, 21'601, {"wait 9"}},
    };
    for (const auto& c : cases) {
        FakeEnv env;
        env.lists = c.lists;
        if (c.list_fails) env.list_error = "брокер недоступен";
        env.result = c.result;
        // The 9 is only passed on to the fake's wait_start_centre, which records it as the "wait
        // 9" that opens the expected calls.
        EXPECT_EQ(u::run_helper(env, c.rollback, 9, c.relaunch), c.returned) << c.name;
        EXPECT_EQ(env.calls, c.calls) << c.name;
        EXPECT_EQ(env.looks, c.looks) << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

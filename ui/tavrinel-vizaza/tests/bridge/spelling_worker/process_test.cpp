// The spelling client and its supervisor against stand-in workers that are
// late, die, exit while idle or write garbage, and against the real worker.
#include "tavrinel-vizaza/bridge/spelling_worker/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace sw = tavrinel_vizaza::spelling_worker;
namespace sp = sw::process;
using sw::Failure;
using namespace std::chrono_literals;

// The tests directory is a build-time macro, so the script is found whatever directory the tests
// run from.
const fs::path SCRIPT = fs::path(TAVRINEL_VIZAZA_TESTS_DIR) / "bridge/spelling_worker/test_worker.py";

struct Stand {
    fs::path pids =
        fs::temp_directory_path() / ("spell-pids-" + std::to_string(::getpid()) + "-" + std::to_string(next()++));
    // The tests declare the stand before the client, so the client is destroyed first and this
    // runs after it. Removing a file that was never created is no error, which suits a test whose
    // worker never started.
    ~Stand() { fs::remove(pids); }
    // The argument order is the script's interface: mode, pid file, then the mode's own argument.
    // That last one is passed even when empty, so the script gets the same number of arguments in
    // each mode.
    sp::CommandSpec spec(const std::string& mode, const std::string& arg = "", sp::Deadline d = {3, 0}) const {
        return sp::CommandSpec{"/usr/bin/python3", {SCRIPT.string(), mode, pids.string(), arg}, d};
    }
    // One line per worker started: its pid and whether the lease reached it.
    std::vector<std::pair<pid_t, std::string>> started() const {
        std::vector<std::pair<pid_t, std::string>> out;
        // A file that does not exist yet leaves the stream failed, and the result is an empty
        // list: no worker has started. A last line with a pid but no second word is not counted.
        std::ifstream in(pids);
        pid_t pid;
        std::string lease;
        while (in >> pid >> lease) out.emplace_back(pid, lease);
        return out;
    }
    // The counter sits in a function so that the default value of pids can use it from inside the
    // class. It is a plain int, so stands are to be made on one thread.
    static int& next() {
        static int n = 0;
        return n;
    }
};

// Polls until the one request in flight completes. The limit is well above the 3 s that is the
// longest deadline of a request waited for here, so reaching it means a lost completion, not a
// slow worker. The failure is then recorded and an empty completion returned, so the caller goes
// on.
sp::Completion wait(sp::Client& c, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (auto got = c.poll()) return *got;
        std::this_thread::sleep_for(2ms);
    }
    ADD_FAILURE() << "no completion";
    return {};
}

// For specs whose deadline make accepts. The check is an EXPECT because a gtest ASSERT can only be
// used in a function returning void.
sp::Client client(const sp::CommandSpec& spec) {
    auto c = sp::Client::make(spec);
    EXPECT_TRUE(c);
    return std::move(*c);
}

// Signal 0 delivers nothing and only asks whether the process exists. A zombie still exists, so
// false means the worker has been reaped too, not merely killed.
bool alive(pid_t pid) {
    return ::kill(pid, 0) == 0;
}

// Unlike alive, this also counts a process that has ended but has not been reaped. A test needs it
// when it waits for a worker to exit by itself, since the reaping is up to the supervisor.
bool ended_or_zombie(pid_t pid) {
    // A process reaped between the open and the read fails the read (ESRCH),
    // which a stream would throw for: read plainly, a failure meaning ended.
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    // No entry under /proc: the process has already been reaped.
    if (fd < 0) return true;
    char buffer[1024];
    // One read is enough, because the state stands right after the pid and the name at the start
    // of the line.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    const std::string text(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    // The name is in parentheses and may hold spaces or parentheses itself, so the last one is
    // looked for. In "123 (python3) S 1" it is at index 12 and the state letter at 14, two further
    // on.
    const auto close = text.rfind(')');
    return text.empty() || (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z');
}

const sw::Request LOAD = sw::request::Load{};

// Tries both ends of the range to the nanosecond: 0 s with 1 ns passes and 30 s with 1 ns does
// not, so a check of the seconds alone would fail here.
TEST(SpellingClient, TheDeadlineIsAboveZeroAndAtMost30Seconds) {
    struct Row {
        sp::Deadline d;
        bool ok;
    } rows[] = {{{0, 0}, false}, {{0, 1}, true}, {{30, 0}, true}, {{30, 1}, false}, {{3, 0}, true}};
    for (const Row& row : rows) {
        auto c = sp::Client::make(sp::CommandSpec{"/bin/true", {}, row.d});
        EXPECT_EQ(c.has_value(), row.ok) << row.d.seconds << " s " << row.d.nanos << " ns";
        if (!c) {
            EXPECT_EQ(c.error().text, sp::DEADLINE_TEXT);
        }
    }
}

// The rows fix how the program is found from the running executable: the exact file name is taken
// as it is, a file in a directory named deps leads to the program beside that directory, and other
// names are refused. The names with ".exe" and "-tests" show that a matching beginning is not
// enough.
TEST(SpellingClient, TheInstalledWorkerIsThisProgram) {
    struct Row {
        const char* exe;
        std::string program;  // "" for an error
        std::string_view error = "";
    } rows[] = {
        {"/opt/q/tavrinel-vizaza", "/opt/q/tavrinel-vizaza"},
        {"/opt/q/deps/helper", "/opt/q/tavrinel-vizaza"},
        {"/opt/q/tavrinel-vizaza.exe", "", sp::UNAVAILABLE_TEXT},
        {"/opt/q/tavrinel-vizaza-tests", "", sp::UNAVAILABLE_TEXT},
        {"/deps/helper", "/tavrinel-vizaza"},
    };
    for (const Row& row : rows) {
        auto spec = sp::CommandSpec::for_executable(row.exe);
        if (row.program.empty()) {
            ASSERT_FALSE(spec) << row.exe;
            EXPECT_EQ(spec.error().text, row.error) << row.exe;
            continue;
        }
        ASSERT_TRUE(spec) << row.exe;
        EXPECT_EQ(spec->program, row.program);
        EXPECT_EQ(spec->args, std::vector<std::string>{"--spelling-worker"});
        EXPECT_EQ(spec->deadline.seconds, 3u);
    }
}

TEST(SpellingClient, OneRequestAtATimeNumberedFromOne) {
    Stand s;
    // This mode answers with failure code 4, which reaches the client as Changed, and keeps
    // running for the next request.
    auto c = client(s.spec("fail", "4"));
    // Gives a worker started too early the time to write its line; without the pause the check
    // below could pass merely by being quick.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(s.started().empty()) << "no worker before the first request";
    auto first = c.submit(LOAD);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, 1u);
    // The slot stays taken until the completion is collected with poll, so a second submit is
    // refused rather than queued.
    EXPECT_EQ(c.submit(LOAD).error(), Failure::Busy);
    auto done = wait(c);
    EXPECT_EQ(done.id, 1u);
    EXPECT_EQ(done.result.error(), Failure::Changed);
    EXPECT_EQ(*c.submit(LOAD), 2u) << "the refused request took no identifier";
    EXPECT_EQ(wait(c).result.error(), Failure::Changed);
    EXPECT_EQ(s.started().size(), 1u) << "code 4 keeps the worker";
    EXPECT_EQ(s.started()[0].second, "no-lease");
    // The space in front of the word breaks the word rule, so encoding fails and submit itself
    // reports it. Nothing reaches the worker, and the client stays free.
    EXPECT_EQ(c.submit(sw::request::AddWord{"/d", {}, " bad"}).error(), Failure::Limit) << "does not encode";
    EXPECT_FALSE(c.poll()) << "nothing in flight";
}

TEST(SpellingClient, TheLeaseVariableNeverReachesTheWorker) {
    Stand s;
    ::setenv("QUOBRIX_SPELLING_LEASE_FD", "7", 1);
    {
        // The variable is set before the client exists and unset after it is gone, so it is in
        // this process's environment whenever the worker could be started.
        auto c = client(s.spec("fail", "4"));
        ASSERT_TRUE(c.submit(LOAD));
        wait(c);
    }
    ::unsetenv("QUOBRIX_SPELLING_LEASE_FD");
    ASSERT_EQ(s.started().size(), 1u);
    EXPECT_EQ(s.started()[0].second, "no-lease");
}

// Each row sends two requests to one client. The first shows which failure is reported; the second
// makes the client use a worker again, so the number of lines in the pid file tells whether the
// first worker was kept.
TEST(SpellingClient, FailuresThatLeaveTheWorkerInDoubtDiscardIt) {
    struct Row {
        const char* what;
        std::string mode, arg;
        Failure failure;
        bool discarded;
        // Long enough for the rows that are not about time. The late row sets 1 s against an
        // answer that takes 2 s.
        sp::Deadline deadline = {3, 0};
    } rows[] = {
        {"code 4 from the worker", "fail", "4", Failure::Changed, false},
        {"code 3 from the worker", "fail", "3", Failure::Limit, true},
        {"a death mid-request", "die", "", Failure::Incomplete, true},
        {"a late answer", "late", "2", Failure::TimedOut, true, {1, 0}},
        {"garbage", "garbage", "", Failure::Incomplete, true},
        {"an empty frame", "empty", "", Failure::Incomplete, true},
        {"a frame cut short", "cut", "", Failure::Incomplete, true},
        {"another request's identifier", "stale", "", Failure::Incomplete, true},
        {"bytes before the first frame", "chatter", "", Failure::Incomplete, true},
    };
    for (const Row& row : rows) {
        Stand s;
        auto c = client(s.spec(row.mode, row.arg, row.deadline));
        const auto began = std::chrono::steady_clock::now();
        ASSERT_TRUE(c.submit(LOAD)) << row.what;
        auto done = wait(c);
        ASSERT_FALSE(done.result) << row.what;
        EXPECT_EQ(done.result.error(), row.failure) << row.what;
        if (row.failure == Failure::TimedOut) {
            // The bound lies between the 1 s deadline and the 2 s answer, so only a client that
            // gave up at the deadline stays below it.
            EXPECT_LT(std::chrono::steady_clock::now() - began, 1900ms) << "the late reply is not waited for";
        }
        // The next request finds a worker of its own, or the same one.
        ASSERT_TRUE(c.submit(LOAD)) << row.what;
        // Only the wait matters: by its end the worker for the second request has written its
        // line. How this request ends differs by row and is not checked.
        wait(c);
        const auto workers = s.started();
        ASSERT_FALSE(workers.empty()) << row.what;
        EXPECT_EQ(workers.size(), row.discarded ? 2u : 1u) << row.what;
        if (row.discarded) {
            // The discarded worker must have been reaped by now, since a zombie would still count
            // as alive.
            EXPECT_FALSE(alive(workers[0].first)) << row.what << ": the first worker was ended";
        }
    }
}

TEST(SpellingClient, AWorkerThatExitsWhileIdleIsNoticed) {
    Stand s;
    auto c = client(s.spec("once"));
    ASSERT_TRUE(c.submit(LOAD));
    EXPECT_EQ(wait(c).result.error(), Failure::Changed);
    // Once it has ended (reaped, or a zombie until the supervisor looks),
    // the supervisor's idle check notices within its 20 ms slice.
    ASSERT_EQ(s.started().size(), 1u);
    const pid_t pid = s.started()[0].first;
    // Waits up to 5 s for the worker's own exit. Submitting earlier could hand the request to a
    // process about to end.
    for (int i = 0; i < 1000 && ended_or_zombie(pid) == false; ++i) std::this_thread::sleep_for(5ms);
    // Three of the supervisor's 20 ms slices, so that at least one idle check falls after the
    // exit.
    std::this_thread::sleep_for(60ms);
    ASSERT_TRUE(c.submit(LOAD));
    EXPECT_EQ(wait(c).result.error(), Failure::Changed) << "a new worker answered";
    EXPECT_EQ(s.started().size(), 2u);
}

TEST(SpellingClient, ACancelBeforeTheSupervisorTakesTheJob) {
    Stand s;
    auto c = client(s.spec("late", "0.3"));
    ASSERT_TRUE(c.submit(LOAD));
    EXPECT_TRUE(c.cancellable());
    // The worker would need 0.3 s to answer, which leaves the request unanswered when the cancel
    // arrives.
    c.cancel();
    EXPECT_EQ(wait(c).result.error(), Failure::Cancelled);
    ASSERT_TRUE(c.submit(sw::request::AddWord{"/d", {}, "кот"}));
    EXPECT_FALSE(c.cancellable()) << "a dictionary write runs to its end";
    // The outcome is of no interest; waiting lets the write finish before the client is dropped.
    wait(c);
}

TEST(SpellingClient, DroppingTheClientEndsTheWorkerAtOnce) {
    Stand s;
    int woken = 0;
    {
        // An answer 20 s away cannot arrive during the test. The loop below waits at most 2.5 s,
        // less than the 3 s deadline, so a timeout does not complete the request before the drop
        // either.
        auto c = client(s.spec("late", "20"));
        c.set_waker(std::make_shared<const std::function<void()>>([&] { ++woken; }));
        ASSERT_TRUE(c.submit(LOAD));
        for (int i = 0; i < 500 && s.started().empty(); ++i) std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(s.started().size(), 1u);
    const pid_t pid = s.started()[0].first;
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        std::this_thread::sleep_for(2ms);
        // Gone means reaped, so dropping the client has to collect the worker as well as end it.
        gone = !alive(pid);
    }
    EXPECT_TRUE(gone) << "still running 200 ms after the drop";
    EXPECT_EQ(woken, 0) << "no completion, no wake";
}

TEST(SpellingClient, TheWakerIsCalledAfterEachCompletion) {
    Stand s;
    auto c = client(s.spec("fail", "4"));
    // Atomic because the waker may run on a thread other than the one that reads the count.
    std::atomic<int> woken = 0;
    c.set_waker(std::make_shared<const std::function<void()>>([&] { ++woken; }));
    ASSERT_TRUE(c.submit(LOAD));
    wait(c);
    EXPECT_EQ(woken.load(), 1);
}

// A program that does not exist is not noticed by make or submit; the failure comes as the
// completion of the first request.
TEST(SpellingClient, AWorkerThatCannotStartIsUnavailable) {
    auto c = client(sp::CommandSpec{"/nonexistent/tavrinel-vizaza", {"--spelling-worker"}, {3, 0}});
    ASSERT_TRUE(c.submit(LOAD));
    EXPECT_EQ(wait(c).result.error(), Failure::Unavailable);
}

TEST(SpellingClient, TheRealWorkerAnswers) {
    const fs::path root = fs::temp_directory_path() / ("spell-real-" + std::to_string(::getpid()));
    const fs::path empty = root / "user", installed = root / "installed";
    fs::create_directories(empty);
    fs::create_directories(installed);
    // The smallest Hunspell pair that serves: an encoding line, and a word list whose first line
    // is the word count.
    std::ofstream(installed / "tiny.aff") << "SET UTF-8\n";
    std::ofstream(installed / "tiny.dic") << "1\ncat\n";
    auto spec = sp::CommandSpec::for_executable(TAVRINEL_VIZAZA_PROGRAM);
    ASSERT_TRUE(spec);
    // The installed dictionaries are one small pair, not the system's.
    ::setenv("TAVRINEL_DICTIONARIES", installed.c_str(), 1);
    auto c = client(*spec);
    // The folder for the user's own words exists but is empty. The load still has to report a
    // source for it, and to count one installed dictionary.
    ASSERT_TRUE(c.submit(sw::request::Load{empty}));
    auto loaded = wait(c);
    ::unsetenv("TAVRINEL_DICTIONARIES");
    ASSERT_TRUE(loaded.result);
    EXPECT_TRUE(std::get<sw::reply::Loaded>(*loaded.result).source);
    EXPECT_EQ(std::get<sw::reply::Loaded>(*loaded.result).dictionaries, 1u);
    // Only whole words are replaced: the first and last "cat" change while "catalog", which begins
    // with the same letters, stays.
    ASSERT_TRUE(c.submit(sw::request::ReplaceAll{{{"cat catalog cat", 1}}, "cat", "dog"}));
    auto replaced = wait(c);
    ASSERT_TRUE(replaced.result);
    EXPECT_EQ(std::get<sw::reply::Replaced>(*replaced.result).cells.at(0).text, "dog catalog dog");
    fs::remove_all(root);
}

}  // namespace TAVRINEL_FILE_LOCAL

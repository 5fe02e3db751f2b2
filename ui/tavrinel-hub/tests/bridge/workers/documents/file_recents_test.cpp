/*
 * Exercises FileRecents, which shows queued changes at once and has a worker process write them to
 * a file. Each test builds a list over a stub worker, the real one or none, makes changes, and
 * calls poll until replies or failures have been taken in. Changes stay queued until a job
 * confirms them, so the tests compare the queue, the shown list, the error text and the file on
 * disk. The last test kills the worker in the middle of its write and expects a retry to finish
 * the work.
 */
#include "tavrinel-hub/bridge/workers/documents/file_recents.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "settings_hooks.h"
#include "tavrinel-hub/bridge/workers/documents/recents_worker.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::recents;
using tavrinel_hub::content_worker::WorkerCommand;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

WorkerCommand real_worker() {
    return {TAVRINEL_HUB_PROGRAM, {"--recents-worker"}, hub_test::TEST_DEADLINE};
}

// Polls before each check, so done() sees the state after the newest reply. On timeout it records
// a failure and returns false, so callers wrap it in ASSERT_TRUE where going on makes no sense.
bool poll_until(FileRecents& list, const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        list.poll();
        if (done()) return true;
        std::this_thread::sleep_for(2ms);
    }
    ADD_FAILURE() << "the list never got there";
    return false;
}

std::vector<std::string> paths(const std::vector<Recent>& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r.path.native());
    return out;
}

// Reads pairs of a word and a process id and keeps the last pair, the newest worker. A missing or
// empty note gives 0, which the caller treats as no worker yet.
pid_t last_worker(const fs::path& note) {
    std::ifstream in(note);
    std::string word;
    pid_t pid = 0;
    while (in >> word >> pid) {}
    return pid;
}

// The state letter follows the process name, which stands in parentheses and may itself hold
// spaces or parentheses. Hence the search for the last ')': in "42 (a) b) T 1" it finds the one
// after b, and two characters on is T. Text without a ')' or cut off before the letter gives '?'.
char process_state(pid_t pid) {
    std::string stat = hub_test::read_file(fs::path("/proc") / std::to_string(pid) / "stat");
    auto close = stat.rfind(')');
    return close == std::string::npos || stat.size() < close + 3 ? '?' : stat[close + 2];
}

// A list whose first job never ends within the test, so changes stay queued.
FileRecents held_list(std::optional<fs::path> file = fs::path("/nowhere/hub-folders.tsv")) {
    return FileRecents(std::move(file), {}, hub_test::worker("sleep"));
}

TEST(FileRecents, RefusedChangesSayWhyAndLeaveTheList) {
    struct Case {
        const char* name;
        std::function<void(FileRecents&)> act;
        std::size_t queued;
        std::optional<std::string> message;
    };
    // The path is 40,006 bytes long and otherwise well formed, so its length is the only reason to
    // refuse it.
    const std::string long_name = "/" + std::string(40'000, 'a') + ".docx";
    const Case cases[] = {
        {"a name no program opens",
         [](FileRecents& l) {
             // An unknown ending, no ending and a bare dot are all passed over in silence: nothing
             // is queued and no message is set.
             l.add("/h/notes.qqq");
             l.pin("/h/x", true);
             l.remove("/h/y.");
         },
         0, std::nullopt},
        {"a TAB", [](FileRecents& l) { l.add("/h/a\tb.docx"); }, 0, TEXT_BAD_PATH},
        {"a line feed", [](FileRecents& l) { l.pin("/h/a\nb.docx", true); }, 0, TEXT_BAD_PATH},
        {"bytes that are not UTF-8", [](FileRecents& l) { l.remove("/h/\xff.docx"); }, 0, TEXT_BAD_PATH},
        {"a path past a frame's field", [&](FileRecents& l) { l.add(long_name); }, 0, TEXT_OVER_LIMIT},
        {"256 changes",
         [](FileRecents& l) {
             for (int i = 0; i < 256; ++i) l.add("/h/" + std::to_string(i) + ".docx");
         },
         256, std::nullopt},
        {"the 257th change",
         [](FileRecents& l) {
             // Changes 0 to 255 fill the queue; number 256 is refused and sets the message, while
             // those already queued stay.
             for (int i = 0; i < 257; ++i) l.add("/h/" + std::to_string(i) + ".docx");
         },
         256, TEXT_TOO_MANY},
    };
    for (const auto& c : cases) {
        // A fresh list for each case keeps one case's queue and message out of the next.
        auto list = held_list();
        c.act(list);
        EXPECT_EQ(list.queued(), c.queued) << c.name;
        EXPECT_EQ(list.error(), c.message) << c.name;
        // Busy because of the held first job, whether or not the change was accepted.
        EXPECT_TRUE(list.is_busy()) << c.name;
    }
    // A refused change is dropped; the next good one clears the message.
    auto list = held_list();
    list.add("/h/a\tb.docx");
    list.add("/h/good.docx");
    EXPECT_EQ(list.error(), std::nullopt);
    EXPECT_EQ(list.queued(), 1u);
}

// No reply ever arrives here, so what is shown comes from the queue: b.docx is added and removed
// again, and the pinned p.xlsx goes ahead of a.docx.
TEST(FileRecents, QueuedChangesShowAtOnce) {
    auto list = held_list();
    list.add("/h/a.docx");
    list.pin("/h/p.xlsx", true);
    list.add("/h/b.docx");
    list.remove("/h/b.docx");
    auto shown = list.list();
    ASSERT_EQ(paths(shown), (std::vector<std::string>{"/h/p.xlsx", "/h/a.docx"}));
    EXPECT_TRUE(shown[0].pinned);
    EXPECT_FALSE(shown[1].exists);
    EXPECT_EQ(shown[1].size, 0u);
    EXPECT_GE(shown[1].opened, now_seconds() - 5);
    // With the four changes above this makes at most 254, below the limit of 256, so none is
    // refused. The shown list is still cut to 200, and the cut must not cost the older pinned
    // entry its place.
    for (int i = 0; i < 250; ++i) list.add("/h/" + std::to_string(i) + ".docx");
    EXPECT_EQ(list.list().size(), 200u);
    EXPECT_TRUE(list.list().front().pinned);
}

TEST(FileRecents, WithoutAWorkerEverySendFails) {
    FileRecents list(fs::path("/nowhere/hub-folders.tsv"), {}, std::nullopt);
    EXPECT_EQ(list.error(), std::optional<std::string>(TEXT_NO_WORKER));
    EXPECT_FALSE(list.is_busy());
    int calls = 0;
    list.set_waker(tavrinel_hub::make_waker([&] { ++calls; }));
    EXPECT_EQ(calls, 1) << "the new waker is called once at once";
    list.add("/h/a.docx");
    EXPECT_EQ(list.error(), std::optional<std::string>(TEXT_NO_WORKER));
    // The change still shows although it cannot be sent.
    EXPECT_EQ(paths(list.list()), (std::vector<std::string>{"/h/a.docx"}));
    list.retry();
    EXPECT_EQ(list.error(), std::optional<std::string>(TEXT_NO_WORKER));
}

TEST(FileRecents, ConfirmsChangesThroughTheWorker) {
    tavrinel_testing::TempDir dir("hub-file-recents");
    // The test does not create the profile folder; the file read at the end proves that the
    // worker's write made it.
    fs::path file = dir / "profile" / "hub-folders.tsv";
    std::ofstream(dir / "found.docx") << "x";
    // The worker thread sends the reply before it wakes the window. Before
    // the list: its thread may wake once more while the list ends.
    std::atomic<int> wakes = 0;
    FileRecents list(file, {dir.path()}, real_worker());
    list.set_waker(tavrinel_hub::make_waker([&] { ++wakes; }));
    ASSERT_TRUE(poll_until(list, [&] { return !list.is_busy(); }));
    EXPECT_EQ(paths(list.list()), (std::vector<std::string>{(dir / "found.docx").native()}));
    // set_waker itself accounts for one call, so a count of two needs at least one from the worker
    // thread. That wake can come after its reply was already polled, hence the wait.
    EXPECT_TRUE(poll_until(list, [&] { return wakes >= 2; }));
    list.pin("/h/p.docx", true);
    list.add("/h/a.xlsx");
    ASSERT_TRUE(poll_until(list, [&] { return !list.is_busy(); }));
    EXPECT_EQ(list.queued(), 0u);
    EXPECT_EQ(list.error(), std::nullopt);
    auto shown = list.list();
    // The two changes join found.docx, which came from the searched folder and not from a change.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].path, fs::path("/h/p.docx"));
    std::string text = hub_test::read_file(file);
    // A line holds the path, then 1 for pinned or 0, then a further field; the test leaves that
    // last one open.
    EXPECT_NE(text.find("/h/p.docx\t1\t"), std::string::npos) << text;
    EXPECT_NE(text.find("/h/a.xlsx\t0\t"), std::string::npos) << text;
}

TEST(FileRecents, AChangeDuringAJobGoesWithTheNext) {
    tavrinel_testing::TempDir dir("hub-file-recents");
    fs::path file = dir / "hub-folders.tsv";
    FileRecents list(file, {}, hub_test::worker("recents-slow"));
    // The first refresh has to end, or first.docx would itself be a change made during a job.
    ASSERT_TRUE(poll_until(list, [&] { return !list.is_busy(); }));
    list.add("/h/first.docx");
    std::this_thread::sleep_for(100ms);
    list.add("/h/second.docx");
    // The first change still counts while its job runs: it leaves the queue on confirmation, not
    // on sending.
    EXPECT_EQ(list.queued(), 2u);
    ASSERT_TRUE(poll_until(list, [&] { return hub_test::read_file(file).find("first") != std::string::npos; }));
    // At most one, not exactly one: the second change may be confirmed by the time this is
    // checked.
    ASSERT_TRUE(poll_until(list, [&] { return list.queued() <= 1; }));
    EXPECT_NE(paths(list.list()).end(),
              std::find(paths(list.list()).begin(), paths(list.list()).end(), "/h/second.docx"));
    ASSERT_TRUE(poll_until(list, [&] { return !list.is_busy(); }));
    EXPECT_NE(hub_test::read_file(file).find("second"), std::string::npos);
}

// The same failing worker gives two messages: with an empty queue only the refresh was lost, with
// a queued change the save was.
TEST(FileRecents, FailuresNameWhatWasLost) {
    FileRecents refresh_only(fs::path("/nowhere/hub-folders.tsv"), {}, hub_test::worker("exit1"));
    ASSERT_TRUE(poll_until(refresh_only, [&] { return refresh_only.error().has_value(); }));
    EXPECT_EQ(refresh_only.error(), std::optional<std::string>(TEXT_NOT_REFRESHED));
    EXPECT_FALSE(refresh_only.is_busy());

    // A refresh tick while failed only marks the refresh as wanted.
    auto shared = refresh_only.supervisor_shared();
    ASSERT_TRUE(shared);
    {
        std::lock_guard lock(shared->refresh_mutex);
        shared->refresh = std::chrono::steady_clock::now();
    }
    // Leaves the supervisor time to act on the moved refresh, so that the poll would show a
    // wrongly sent job.
    std::this_thread::sleep_for(150ms);
    refresh_only.poll();
    EXPECT_FALSE(refresh_only.is_busy()) << "nothing is sent while failed";
    EXPECT_EQ(refresh_only.error(), std::optional<std::string>(TEXT_NOT_REFRESHED));
    refresh_only.retry();
    EXPECT_TRUE(refresh_only.is_busy());
    EXPECT_EQ(refresh_only.error(), std::nullopt);

    FileRecents with_change(fs::path("/nowhere/hub-folders.tsv"), {}, hub_test::worker("exit1"));
    // Queued before the first poll, so the change is already there when the failure is taken in.
    with_change.add("/h/a.docx");
    ASSERT_TRUE(poll_until(with_change, [&] { return with_change.error().has_value(); }));
    EXPECT_EQ(with_change.error(), std::optional<std::string>(TEXT_NOT_SAVED));
    EXPECT_EQ(with_change.queued(), 1u);
    EXPECT_EQ(paths(with_change.list()), (std::vector<std::string>{"/h/a.docx"}));
}

// The worker killed at each step of its write: the file is the old or the
// new one whole, the lock is free, the queued changes stay and a retry
// writes every one of them.
TEST(FileRecents, WorkerKilledDuringItsWrite) {
    const char* steps[] = {"lock", "read", "temporary", "write", "flush", "rename", "folder"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        tavrinel_testing::TempDir dir("hub-file-recents");
        fs::path file = dir / "hub-recent.tsv";
        const std::string old = "/h/old.docx\t0\t5\n";
        std::ofstream(file) << old;
        ::setenv(hub_test::NOTE_VARIABLE, (dir / "note").c_str(), 1);
        ::setenv(hub_test::STOP_STEP_VARIABLE, step, 1);
        ::setenv(hub_test::STOP_ARM_VARIABLE, (dir / "arm").c_str(), 1);
        FileRecents list(file, {}, hub_test::worker("recents-stop"));
        // The arm file does not exist yet, so this first job runs to its end; only a job after the
        // next line gets stopped.
        ASSERT_TRUE(poll_until(list, [&] { return !list.is_busy(); }));
        std::ofstream(dir / "arm") << "";
        // A job can start with this change alone, leaving the pin for the next one. That is why
        // the check after the kill asks only for new.docx in a new file.
        list.add("/h/new.docx");
        list.pin("/h/other.xlsx", true);
        pid_t worker = 0;
        auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            worker = last_worker(dir / "note");
            // The vanished arm file tells the stopping worker from the earlier one, whose id may
            // still be the last in the note. State T means that it is now stopped at the step.
            if (worker > 0 && !fs::exists(dir / "arm") && process_state(worker) == 'T') break;
            list.poll();
            std::this_thread::sleep_for(2ms);
        }
        // The loop above ends quietly on timeout, so this catches it. It also keeps a process id
        // of 0 from reaching kill, which would signal the test's own process group.
        ASSERT_EQ(process_state(worker), 'T');
        ::kill(worker, SIGKILL);
        ASSERT_TRUE(poll_until(list, [&] { return list.error().has_value(); }));
        EXPECT_EQ(list.error(), std::optional<std::string>(TEXT_NOT_SAVED));
        std::string now = hub_test::read_file(file);
        EXPECT_TRUE(now == old || now.starts_with(old + "/h/new.docx\t0\t")) << now;
        int lock = ::open((dir / "hub-recent.tsv.lock").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(lock, 0);
        // The kernel drops a flock when the holder's last descriptor closes, as happens when the
        // process dies. LOCK_NB turns a lock still held into a failed check instead of a hang.
        EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        ::close(lock);
        // The test's own lock went with the close above, so the retried worker can take it.
        list.retry();
        ASSERT_TRUE(poll_until(list, [&] { return !list.is_busy(); }));
        EXPECT_EQ(list.queued(), 0u);
        now = hub_test::read_file(file);
        EXPECT_TRUE(now.starts_with(old + "/h/new.docx\t0\t")) << now;
        EXPECT_NE(now.find("/h/other.xlsx\t1\t"), std::string::npos) << now;
        // If the killed worker had already put its new file in place, new.docx is applied a second
        // time and must still show once. The pinned entry leads, and old.docx with its time of 5
        // comes last.
        EXPECT_EQ(paths(list.list()), (std::vector<std::string>{"/h/other.xlsx", "/h/new.docx", "/h/old.docx"}));
    }
    ::unsetenv(hub_test::NOTE_VARIABLE);
    ::unsetenv(hub_test::STOP_STEP_VARIABLE);
    ::unsetenv(hub_test::STOP_ARM_VARIABLE);
}

}  // namespace TAVRINEL_FILE_LOCAL

/*
 * Drives a DiagnosticsView as its window would: prepare, export_package or verify queues one job,
 * poll applies the answer, and status gives the text to show. A preview has to be ready before a
 * save, and verify looks again at the file of the last save that was queued. A save that ends
 * without an answer leaves verify_required set, which blocks new previews and saves until a verify
 * has been answered. Some tests use the real worker program, others use helpers that sleep, stay
 * silent or echo.
 */
#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics_view.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "recovery_store.h"
#include "support_fixtures.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::diagnostics_worker;
using namespace std::chrono_literals;
using tavrinel_hub::content_worker::WorkerCommand;
namespace fs = std::filesystem;

// The real worker's preview hashes the whole program, here a sanitized one
// many times the installed size; on a busy machine that outlasts the
// installed deadline, which these rows do not test.
constexpr auto REAL_DEADLINE = 60s;

WorkerCommand real() {
    return {TAVRINEL_HUB_PROGRAM, {"--diagnostics-worker"}, REAL_DEADLINE};
}

// Frames until the job in flight is answered; the poll that applied it said
// so. Past the worker's deadline, which always answers.
bool settle(DiagnosticsView& view) {
    // 90 s in all, beyond the 60 s deadline of the real worker, so running out means that an
    // answer was lost.
    auto end = std::chrono::steady_clock::now() + REAL_DEADLINE + 30s;
    while (std::chrono::steady_clock::now() < end) {
        // The first poll that applies something decides the result; if a job is still pending
        // then, the caller's assertion fails.
        if (view.poll()) return !view.pending();
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

TEST(DiagnosticsView, WithoutAWorker) {
    tavrinel_testing::TempDir dir;
    DiagnosticsView view(std::nullopt);
    EXPECT_EQ(view.status(), TEXT_START);
    EXPECT_FALSE(view.export_package(dir.path() / "p.zip", true));
    EXPECT_EQ(view.status(), TEXT_START) << "no preview: nothing to save";
    EXPECT_FALSE(view.verify());
    EXPECT_EQ(view.status(), TEXT_START);
    // Of these calls, this is the one that tells the user there is no worker; the earlier ones
    // were refused for want of a preview or a save and left the status alone.
    EXPECT_FALSE(view.prepare());
    EXPECT_EQ(view.status(), TEXT_UNAVAILABLE);
    EXPECT_FALSE(view.poll());
    // Goes past the preview check of export_package with a ready snapshot, and is still refused
    // without creating a file.
    EXPECT_EQ(view.submit(JobKind::Save, dir.path() / "p.zip", true, hub_test::support_snapshot()), false);
    EXPECT_FALSE(fs::exists(dir.path() / "p.zip"));
    EXPECT_EQ(view.status(), TEXT_UNAVAILABLE);
    // The session's start is all the journal holds, so refused calls record no event.
    EXPECT_EQ(view.journal().codes(), (std::vector<std::uint8_t>{0}));
}

TEST(DiagnosticsView, PreviewSaveAndVerify) {
    tavrinel_testing::TempDir dir;
    // Before the view: its thread may wake once more while the view ends.
    std::atomic<int> woken{0};
    DiagnosticsView view(real());
    view.set_waker(tavrinel_hub::make_waker([&] { ++woken; }));
    // Recorded before the preview, because the snapshot carries the events held at that time: 0
    // for the start and 1 for this one.
    view.journal().record(tavrinel_hub::diagnostics::Event::LaunchAccepted);
    ASSERT_TRUE(view.prepare());
    EXPECT_EQ(view.status(), TEXT_PREPARING);
    // The refusal leaves the status of the running job in place.
    EXPECT_FALSE(view.prepare()) << "one job at a time";
    EXPECT_EQ(view.status(), TEXT_PREPARING);
    ASSERT_TRUE(settle(view));
    EXPECT_GT(woken.load(), 0);
    EXPECT_EQ(view.status(), TEXT_READY);
    ASSERT_TRUE(view.snapshot().has_value());
    EXPECT_EQ(view.snapshot()->events, (std::vector<std::uint8_t>{0, 1}));

    struct Step {
        const char* name;
        std::function<bool()> ask;
        bool queued;
        const char* status;
    };
    auto file = dir.path() / "support.zip";
    hub_test::write_file(dir.path() / "other.zip", "someone else's");
    // The order matters, since a verify checks the path and content of the last queued save, even
    // one that failed. Saving without events to the taken name therefore makes the next verify
    // report a difference, although the file there is the good one from before. The relative path
    // is refused before it is queued, so it leaves nothing to verify.
    const Step steps[] = {
        {"a relative path", [&] { return view.export_package("support.zip", true); }, false, TEXT_BAD_PATH},
        {"no save yet to verify", [&] { return view.verify(); }, false, TEXT_BAD_PATH},
        {"saved", [&] { return view.export_package(file, true); }, true, TEXT_SAVED_CHECKED},
        {"verified", [&] { return view.verify(); }, true, TEXT_SAVED_CHECKED},
        {"the name is taken", [&] { return view.export_package(file, false); }, true, TEXT_EXISTS},
        {"against the package without events", [&] { return view.verify(); }, true, TEXT_DIFFERENT},
        {"another file there", [&] { return view.export_package(dir.path() / "other.zip", true); }, true, TEXT_EXISTS},
        {"that file", [&] { return view.verify(); }, true, TEXT_DIFFERENT},
        {"a folder that is not there", [&] { return view.export_package(dir.path() / "no" / "p.zip", true); }, true,
         TEXT_WRITE_FAILED},
        {"gone", [&] { return view.verify(); }, true, TEXT_NOT_FOUND},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(s.ask(), s.queued) << s.name;
        // Nothing is in flight after a refused step, so settle would wait for an answer that does
        // not come.
        if (s.queued) {
            ASSERT_TRUE(settle(view)) << s.name;
        }
        EXPECT_EQ(view.status(), s.status) << s.name;
        // Failures count as answers here: the outcome of the save is known, so nothing has to be
        // verified first.
        EXPECT_FALSE(view.verify_required()) << s.name;
    }
    // A save to a taken name must leave the file that was there as it was.
    EXPECT_EQ(hub_test::read_file(dir.path() / "other.zip"), "someone else's");
    // The path of the failed save is remembered, which is why the last verify could report it as
    // not found.
    EXPECT_EQ(view.saved_path(), dir.path() / "no" / "p.zip");
    // A new preview drops the old one at once.
    ASSERT_TRUE(view.prepare());
    EXPECT_FALSE(view.snapshot().has_value());
    // With the old snapshot gone and the new one still on its way, there is nothing to save.
    EXPECT_FALSE(view.export_package(dir.path() / "x.zip", true));
    ASSERT_TRUE(settle(view));
    EXPECT_TRUE(view.snapshot().has_value());
}

TEST(DiagnosticsView, JobIdsWrapToOne) {
    // The second argument is the id used last, so the first job gets the largest 64-bit value.
    DiagnosticsView view(real(), std::numeric_limits<std::uint64_t>::max() - 1);
    ASSERT_TRUE(view.prepare());
    EXPECT_EQ(view.last_job_id(), std::numeric_limits<std::uint64_t>::max());
    ASSERT_TRUE(settle(view));
    ASSERT_TRUE(view.prepare());
    // Plain unsigned overflow would give 0; the view skips it and goes on with 1.
    EXPECT_EQ(view.last_job_id(), 1u);
    ASSERT_TRUE(settle(view));
    EXPECT_EQ(view.status(), TEXT_READY);
}

TEST(DiagnosticsView, ASaveWithoutAnswerBlocksUntilVerified) {
    tavrinel_testing::TempDir dir;
    // This helper answers the preview but sleeps through the save, which then runs into the 8 s
    // deadline.
    DiagnosticsView view(hub_test::worker("support-sleep-save", 8s));
    ASSERT_TRUE(view.prepare());
    ASSERT_TRUE(settle(view));
    ASSERT_EQ(view.status(), TEXT_READY);
    auto file = dir.path() / "p.zip";
    ASSERT_TRUE(view.export_package(file, true));
    EXPECT_EQ(view.status(), TEXT_SAVING);
    ASSERT_TRUE(settle(view));
    // A worker stopped during a save may or may not have written the file, so the view reports
    // neither success nor failure.
    EXPECT_EQ(view.status(), TEXT_SAVE_UNKNOWN);
    EXPECT_TRUE(view.verify_required());
    EXPECT_FALSE(view.prepare());
    EXPECT_EQ(view.status(), TEXT_VERIFY_FIRST);
    EXPECT_FALSE(view.export_package(dir.path() / "q.zip", true));
    EXPECT_EQ(view.status(), TEXT_VERIFY_FIRST);
    ASSERT_TRUE(view.verify());
    ASSERT_TRUE(settle(view));
    // Finding no file is enough to lift the block: the question was what the save left behind, and
    // that is now known.
    EXPECT_EQ(view.status(), TEXT_NOT_FOUND);
    EXPECT_FALSE(view.verify_required());
    EXPECT_TRUE(view.prepare());
}

TEST(DiagnosticsView, OutcomesOfOtherJobs) {
    struct Case {
        const char* name;
        WorkerCommand command;
        bool cancel;
        const char* status;
    };
    // The last case differs from a view without a worker: prepare is accepted, and the missing
    // program shows up as a failed job.
    const Case cases[] = {
        {"past its deadline", hub_test::worker("sleep", 300ms), false, TEXT_TIMEOUT},
        {"cancelled", hub_test::worker("sleep"), true, TEXT_CANCELLED},
        {"no reply", hub_test::worker("silent"), false, TEXT_WORKER_FAILED},
        {"the job echoed back", hub_test::worker("echo"), false, TEXT_WORKER_FAILED},
        {"no program", WorkerCommand{"/nonexistent/tavrinel-hub", {"--diagnostics-worker"}, 3s}, false,
         TEXT_WORKER_FAILED},
    };
    for (const auto& c : cases) {
        DiagnosticsView view(c.command);
        ASSERT_TRUE(view.prepare()) << c.name;
        // Comes straight after prepare, whether or not the worker is running yet; the job is still
        // answered, as cancelled.
        if (c.cancel) view.cancel();
        ASSERT_TRUE(settle(view)) << c.name;
        EXPECT_EQ(view.status(), c.status) << c.name;
        EXPECT_FALSE(view.snapshot().has_value()) << c.name;
        // An unanswered preview leaves no doubt about a file, so unlike a save it does not ask for
        // a verify.
        EXPECT_FALSE(view.verify_required()) << c.name;
    }
}

TEST(DiagnosticsView, TheThreadEndingDuringASave) {
    tavrinel_testing::TempDir dir;
    DiagnosticsView view(hub_test::worker("support-sleep-save", 30s));
    ASSERT_TRUE(view.prepare());
    ASSERT_TRUE(settle(view));
    ASSERT_TRUE(view.export_package(dir.path() / "p.zip", true));
    // Holds the state shared with the view's thread, so the test can stop the thread and watch its
    // alive flag.
    auto shared = view.supervisor_shared();
    ASSERT_TRUE(shared);
    // The thread stops its worker and ends.
    shared->stop.cancel();
    // The save in flight is still answered when its thread is stopped, as unknown, so the view
    // does not stay pending.
    ASSERT_TRUE(settle(view));
    EXPECT_EQ(view.status(), TEXT_SAVE_UNKNOWN);
    EXPECT_TRUE(view.verify_required());
    // The answer can arrive before the thread has ended, so alive is waited for; the checks below
    // need the thread to be gone.
    auto end = std::chrono::steady_clock::now() + 10s;
    while (shared->alive.load() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    ASSERT_FALSE(shared->alive.load());
    EXPECT_FALSE(view.poll());
    // A verify is what the view asks for now, but no thread is left to take the job, so it is
    // refused with the queue text.
    EXPECT_FALSE(view.verify());
    EXPECT_EQ(view.status(), TEXT_QUEUE);
    EXPECT_FALSE(fs::exists(dir.path() / "p.zip"));
}

TEST(DiagnosticsView, TheDefaultPathIsInHome) {
    const char* old = std::getenv("HOME");
    // Copied before the first setenv, because changing the variable may invalidate the pointer
    // from getenv.
    std::string kept = old ? old : "";
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(default_save_path(), fs::path("/home/u/quobrix-support.zip"));
    ::setenv("HOME", "relative", 1);
    // A relative home would give a relative path, which export_package refuses, so no default is
    // offered.
    EXPECT_FALSE(default_save_path().has_value());
    ::unsetenv("HOME");
    EXPECT_FALSE(default_save_path().has_value());
    // Put back just when it was set before; otherwise it stays unset, as it was at the start.
    if (old) ::setenv("HOME", kept.c_str(), 1);
}

}  // namespace TAVRINEL_FILE_LOCAL

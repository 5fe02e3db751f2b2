// The window's environment-check view over real worker processes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "tavrinel-hub/bridge/workers/env_check/env_view.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

namespace ec = tavrinel_hub::env_check;
using namespace std::chrono_literals;

// Polls until a result arrives or the time is up; how many polls said so.
int wait(ec::EnvView& view, std::chrono::seconds limit = 60s) {
    int changed = 0;
    auto end = std::chrono::steady_clock::now() + limit;
    // A finished check still counts as running until poll() has collected it, so the loop ends
    // through its own call of poll(). When the time runs out the function returns what it has
    // counted, and the caller's comparison with 1 then fails.
    while (view.running() && std::chrono::steady_clock::now() < end) {
        if (view.poll()) ++changed;
        std::this_thread::sleep_for(10ms);
    }
    return changed;
}

// Describes a window with nothing to warn about: a plain X11 backend, scale 1 and a name on each
// of the 12 nodes. Only the profile differs between calls, which lets a test tell one request from
// another.
ec::Request request(const std::filesystem::path& profile) {
    ec::Request q;
    q.present = true;
    q.backend = "X11";
    q.scale = 1.0f;
    q.width = 1440;
    q.height = 900;
    q.a11y_total = 12;
    q.a11y_named = 12;
    q.profile = profile;
    return q;
}

tavrinel_hub::content_worker::WorkerCommand real_worker() {
    return {TAVRINEL_HUB_PROGRAM, {std::string(ec::WORKER_SWITCH)}, hub_test::TEST_DEADLINE};
}

TEST(EnvView, OneCheckAtATime) {
    tavrinel_testing::TempDir dir("env-view");
    ec::EnvView view(real_worker());
    // The waker may be called from another thread, so the counter is atomic, and the lambda shares
    // its ownership.
    auto woken = std::make_shared<std::atomic<int>>(0);
    view.set_waker(tavrinel_hub::make_waker([woken] { ++*woken; }));
    EXPECT_FALSE(view.poll());
    view.start(request(dir / "first"));
    EXPECT_TRUE(view.running());
    // A start during a running check is ignored and not queued, and last_request() still shows the
    // first one.
    view.start(request(dir / "second"));
    EXPECT_EQ(view.last_request()->profile, dir / "first");
    // A result that came but was not polled keeps the view busy.
    auto end = std::chrono::steady_clock::now() + 60s;
    while (*woken == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    // One result wakes the window once. The loop above watches this counter and does not call
    // poll(), because polling would take the result and end the busy state under test.
    ASSERT_EQ(*woken, 1);
    view.start(request(dir / "third"));
    EXPECT_EQ(view.last_request()->profile, dir / "first");
    EXPECT_TRUE(view.poll());
    // The result is handed over once, and the next poll has nothing new.
    EXPECT_FALSE(view.poll());
    ASSERT_TRUE(view.report());
    EXPECT_FALSE(view.error());
    EXPECT_EQ(view.report()->rows.size(), ec::ROW_COUNT);
    EXPECT_EQ(view.report()->rows[1].result, "X11 · кадр 1440×900");
    // A check creates the profile folder when it tries to write there, so a missing folder shows
    // that no worker ran for the second request.
    EXPECT_FALSE(std::filesystem::exists(dir / "second"));
}

TEST(EnvView, Failures) {
    tavrinel_testing::TempDir dir("env-view-fail");
    struct Case {
        std::string name;
        tavrinel_hub::content_worker::WorkerCommand command;
        std::string_view error;
    };
    // Only a passed deadline has its own text. An unreadable answer, a failing exit and a program
    // that cannot be started share TEXT_FAILED.
    const std::vector<Case> cases = {
        {"deadline", hub_test::worker("sleep", 1s), ec::TEXT_TIMED_OUT},
        {"not a report", hub_test::worker("echo"), ec::TEXT_FAILED},
        {"exit 1", hub_test::worker("exit1"), ec::TEXT_FAILED},
        {"no program", {"/nonexistent/tavrinel-hub", {"--env-check-worker"}, 5s}, ec::TEXT_FAILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ec::EnvView failing(c.command);
        failing.start(request(dir.path()));
        EXPECT_EQ(wait(failing), 1);
        EXPECT_EQ(failing.error(), std::string(c.error));
        EXPECT_FALSE(failing.report());
    }
}

TEST(EnvView, ReportKeptBesideALaterError) {
    tavrinel_testing::TempDir dir("env-view-keep");
    // A worker that answers once, then dies at once.
    auto script = dir / "worker.sh";
    // The first run finds no marker file, creates it and becomes the real worker through exec,
    // which keeps the same input and output. $1 passes the switch on. Later runs find the marker
    // and exit with 1.
    std::ofstream(script) << "#!/bin/sh\n[ -e \"" << (dir / "ran").string() << "\" ] && exit 1\n: > \""
                          << (dir / "ran").string() << "\"\nexec \"" << TAVRINEL_HUB_PROGRAM << "\" \"$1\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ec::EnvView view(
        tavrinel_hub::content_worker::WorkerCommand{script, {"--env-check-worker"}, hub_test::TEST_DEADLINE});
    view.start(request(dir / "p"));
    ASSERT_EQ(wait(view), 1);
    ASSERT_TRUE(view.report()) << view.error().value_or("");
    // A copy, so that the comparison below does not look at the view's own object twice.
    auto first = *view.report();
    view.start(request(dir / "p"));
    EXPECT_FALSE(view.error());
    ASSERT_EQ(wait(view), 1);
    // A failed check sets the error but leaves the earlier report as it was, so both are present
    // now.
    EXPECT_EQ(view.error(), std::string(ec::TEXT_FAILED));
    EXPECT_EQ(view.report(), first);
    // A new start clears the error before its result.
    view.start(request(dir / "p"));
    EXPECT_FALSE(view.error());
    // Lets the third check finish before the view and the temporary folder go away.
    wait(view);
}

TEST(EnvView, WithoutTheInstalledProgram) {
    // The test program is not named as the start centre.
    ec::EnvView view;
    view.start(request("/tmp"));
    // With no program to run, start() sets the error itself and nothing is left running, so poll()
    // has no change to announce.
    EXPECT_FALSE(view.running());
    EXPECT_EQ(view.error(), std::string(ec::TEXT_UNAVAILABLE));
    EXPECT_FALSE(view.poll());
    ec::EnvView none(std::nullopt);
    none.start(request("/tmp"));
    EXPECT_EQ(none.error(), std::string(ec::TEXT_UNAVAILABLE));
}

TEST(EnvView, NoWakerStillCompletes) {
    tavrinel_testing::TempDir dir("env-view-nowaker");
    // Without a waker nothing announces the result, so polling alone has to find it.
    ec::EnvView view(hub_test::worker("exit1"));
    view.start(request(dir.path()));
    EXPECT_EQ(wait(view), 1);
    EXPECT_EQ(view.error(), std::string(ec::TEXT_FAILED));
}

}  // namespace TAVRINEL_FILE_LOCAL

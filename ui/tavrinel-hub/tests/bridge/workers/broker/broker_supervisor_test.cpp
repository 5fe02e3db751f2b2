/*
 * Sends jobs through a Supervisor's jobs() and compares the whole Reply taken from replies(), so
 * that rows, id, applied count and status are checked together. Helper workers that answer or
 * sleep bring out the different outcomes, and a missing program brings out one more. The lifetime
 * tests count threads by THREAD_NAME, so they take a baseline or wait for the thread before they
 * judge. The refresh test uses the same reply channel, where a signal is a Reply with id 0 instead
 * of an answer to a job.
 */
#include "tavrinel-hub/bridge/workers/broker/broker_supervisor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

#include "tavrinel-sandbox/child.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace std::chrono_literals;
using namespace tavrinel_hub::broker_worker;
using tavrinel_hub::recents::Recent;

Job job(std::uint64_t id, std::vector<Action> actions = {}) {
    return Job{"/profile", std::move(actions), id};
}

// A reply that does not come within the limit fails the test here, then turns into id 0 with
// Incomplete, so the caller compares an ordinary value and does not read an empty optional.
Reply next_reply(Supervisor& s, std::chrono::milliseconds limit = 10s) {
    auto got = s.replies().receive_for(limit);
    EXPECT_TRUE(got.value.has_value());
    return got.value.value_or(Reply{{}, 0, 0, ReplyStatus::Incomplete});
}

TEST(BrokerSupervisor, JobsThatCannotBeEncodedRunNoWorker) {
    auto s = Supervisor::start(hub_test::worker("broker-ok"));
    ASSERT_TRUE(s);
    auto wakes = std::make_shared<std::atomic<int>>(0);
    s->set_waker(tavrinel_hub::make_waker([wakes] { ++*wakes; }));
    // Taken before the first send: the same count at the end shows that the refusals started no
    // child.
    auto started = tavrinel_sandbox::child::started_count();
    std::vector<Action> many(257, action::Remove{"/a"});
    // One broken rule for each job: id 0, 257 actions, a tab in a path, an empty path, and a byte
    // that is not UTF-8.
    const std::vector<Job> refused = {
        job(0),
        job(1, many),
        job(2, {action::Remove{"/a\tb"}}),
        job(3, {action::Touch{Recent{"", 0, 0, 0, false, false}}}),
        job(4, {action::Pin{Recent{"/\xFF", 0, 0, 0, false, false}}}),
    };
    for (const auto& j : refused) {
        ASSERT_TRUE(s->jobs().send(j));
        // Waiting here before the next send ties each answer to its own job, including the one
        // whose id is 0.
        Reply r = next_reply(*s);
        EXPECT_EQ(r, (Reply{{}, j.id, 0, ReplyStatus::Limit}));
    }
    EXPECT_EQ(tavrinel_sandbox::child::started_count(), started);
    // The wake follows each reply.
    auto deadline = std::chrono::steady_clock::now() + 2s;
    // The last reply can be in hand before its wake has run, so the count gets up to 2 s to reach
    // five.
    while (wakes->load() < static_cast<int>(refused.size()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(wakes->load(), static_cast<int>(refused.size()));
}

TEST(BrokerSupervisor, JobsRunInTheirWorker) {
    auto s = Supervisor::start(hub_test::worker("broker-ok"));
    ASSERT_TRUE(s);
    // No actions: a valid job that only asks for the list.
    ASSERT_TRUE(s->jobs().send(job(7)));
    EXPECT_EQ(next_reply(*s), (Reply{{}, 7, 0, ReplyStatus::Ok}));
    Recent a{"/d/a.docx", 0, 10, 20, false, true};
    ASSERT_TRUE(s->jobs().send(job(8, {action::Touch{a}, action::Remove{"/d/b"}})));
    // Both actions count as applied, which makes 2, while the list holds just the touched row.
    EXPECT_EQ(next_reply(*s), (Reply{{a}, 8, 2, ReplyStatus::Ok}));

    // Start succeeds with a program path that does not exist; the failure arrives as the reply to
    // the first job.
    auto missing = Supervisor::start({"/nowhere/tavrinel-hub", {"--broker-recents-worker"}, 3s});
    ASSERT_TRUE(missing);
    ASSERT_TRUE(missing->jobs().send(job(9)));
    EXPECT_EQ(next_reply(*missing).status, ReplyStatus::Unavailable);

    // The helper outlasts its 300 ms deadline, so the supervisor answers for it, with nothing
    // applied.
    auto slow = Supervisor::start(hub_test::worker("broker-sleep", 300ms));
    ASSERT_TRUE(slow);
    ASSERT_TRUE(slow->jobs().send(job(10)));
    EXPECT_EQ(next_reply(*slow), (Reply{{}, 10, 0, ReplyStatus::TimedOut}));
}

TEST(BrokerSupervisor, DroppedWhileItsWorkerRuns) {
    tavrinel_testing::TempDir dir("hub-supervisor");
    ::setenv(hub_test::NOTE_VARIABLE, (dir / "note").c_str(), 1);
    // Other supervisor threads may still be ending, so the later checks compare with this count
    // and not with zero.
    auto before = hub_test::threads_named(THREAD_NAME);
    pid_t worker = 0;
    {
        auto s = Supervisor::start(hub_test::worker("broker-sleep", 20s));
        ASSERT_TRUE(s);
        ASSERT_TRUE(s->jobs().send(job(1)));
        auto deadline = std::chrono::steady_clock::now() + 5s;
        // The worker leaves a word and its process id in the note. Until both can be read, worker
        // stays 0 and the loop goes on.
        while (worker == 0 && std::chrono::steady_clock::now() < deadline) {
            std::istringstream note(hub_test::read_file(dir / "note"));
            std::string word;
            note >> word >> worker;
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_GT(worker, 0);
    }
    // The supervisor was destroyed at the brace above, so the time runs from the end of its
    // destructor.
    auto dropped = std::chrono::steady_clock::now();
    EXPECT_TRUE(hub_test::gone_within(worker, 1s));
    // One poll of the exchange; the bench times it, this leaves room for load.
    EXPECT_LE(std::chrono::steady_clock::now() - dropped, 1s);
    // Shares the one second with the worker's check above; the thread may end a little after the
    // destructor returns.
    while (hub_test::threads_named(THREAD_NAME) > before && std::chrono::steady_clock::now() - dropped < 1s)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(hub_test::threads_named(THREAD_NAME), before);
}

TEST(BrokerSupervisor, DroppedWhileIdleEndsItsThread) {
    auto before = hub_test::threads_named(THREAD_NAME);
    auto s = Supervisor::start(hub_test::worker("broker-ok"));
    ASSERT_TRUE(s);
    // Gives the new thread time to start and take its name before it is counted.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(hub_test::threads_named(THREAD_NAME), before + 1);
    s.reset();
    auto dropped = std::chrono::steady_clock::now();
    while (hub_test::threads_named(THREAD_NAME) > before && std::chrono::steady_clock::now() - dropped < 1s)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(hub_test::threads_named(THREAD_NAME), before);
    EXPECT_LE(std::chrono::steady_clock::now() - dropped, 1s);
}

// Idle, armed or not, the thread sleeps until a job or the armed time: a
// periodic look would wake it every few tens of milliseconds.
TEST(BrokerSupervisor, AnIdleThreadSleepsUntilAJobComes) {
    for (bool arm : {false, true}) {
        SCOPED_TRACE(arm ? "armed" : "not armed");
        auto s = Supervisor::start(hub_test::worker("broker-ok"));
        ASSERT_TRUE(s);
        if (arm) s->arm_refresh(Refresh::Arm);
        auto until = std::chrono::steady_clock::now() + 2s;
        while (hub_test::threads_named(THREAD_NAME) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        // Lets the wakes of starting up and arming pass before the baseline is read.
        std::this_thread::sleep_for(100ms);
        auto before = hub_test::thread_wakes(THREAD_NAME);
        std::this_thread::sleep_for(600ms);
        // A look every 50 ms would add about 12 wakes in these 600 ms, so a limit of 2 tells
        // sleeping from polling.
        EXPECT_LE(hub_test::thread_wakes(THREAD_NAME) - before, 2u);
        // An ended thread would also show no wakes; the answer to this job proves that it was
        // asleep.
        ASSERT_TRUE(s->jobs().send(job(8)));
        EXPECT_EQ(next_reply(*s), (Reply{{}, 8, 0, ReplyStatus::Ok}));
    }
}

// One signal about 30 s after arming, with job id 0, and no second one for
// the same arming; a disarmed supervisor never signals.
TEST(BrokerSupervisor, RefreshSignals) {
    auto armed = Supervisor::start(hub_test::worker("broker-ok"));
    auto disarmed = Supervisor::start(hub_test::worker("broker-ok"));
    ASSERT_TRUE(armed && disarmed);
    armed->arm_refresh(Refresh::Arm);
    disarmed->arm_refresh(Refresh::Arm);
    auto at = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(1s);
    // Disarmed after 1 s, long before the signal would be due.
    disarmed->arm_refresh(Refresh::Disarm);
    auto got = armed->replies().receive_for(35s);
    auto after = std::chrono::steady_clock::now() - at;
    ASSERT_TRUE(got.value.has_value());
    EXPECT_EQ(*got.value, (Reply{{}, 0, 0, ReplyStatus::RefreshDue}));
    EXPECT_GE(after, 30s);
    EXPECT_LE(after, 30s + 500ms);
    EXPECT_FALSE(armed->replies().receive_for(1s).value.has_value());
    // More than 30 s have passed since this one was armed, so a signal that outlived the disarming
    // would already be waiting and no further wait is needed.
    EXPECT_FALSE(disarmed->replies().try_receive().value.has_value());
}

}  // namespace TAVRINEL_FILE_LOCAL

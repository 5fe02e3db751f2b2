/*
 * Checks the thread that connects to the broker: a request id goes in, an attempt runs on that
 * thread, and its outcome comes back through a queue with room for one reply, followed by a wake.
 * The tests count wakes through an atomic counter and wait on conditions with a deadline, because
 * the work happens on another thread. Some tests replace the attempt with one that fails at once;
 * others connect to a stub or to a running broker. A fixed sleep is used where a test must show
 * that nothing further happens.
 */
#include "tavrinel-hub/bridge/startup/connector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "broker_run.h"
#include "stub_broker.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace std::chrono_literals;
using namespace tavrinel_hub::startup;
namespace tb = tavrinel_broker;

// Shared with the wakers it makes: the connector's thread may still wake
// after its test has ended.
struct Counter {
    std::shared_ptr<std::atomic<int>> count = std::make_shared<std::atomic<int>>(0);
    int calls() const { return count->load(); }
    tavrinel_hub::Waker waker() const {
        // The lambda copies the shared pointer and not `this`, so a late wake still finds a live
        // count.
        return tavrinel_hub::make_waker([count = count] { ++*count; });
    }
};

std::shared_ptr<WakerSlot> slot_with(const Counter& c) {
    auto slot = std::make_shared<WakerSlot>();
    slot->waker = c.waker();
    return slot;
}

Connection refused(tb::client::Wake) {
    return std::unexpected(tb::error(tb::ErrorKind::NotFound, "no broker here"));
}

// Tests the condition before the clock, so a condition that already holds succeeds even with a
// limit of zero. The predicate runs on the calling thread.
template <typename Pred>
bool within(std::chrono::milliseconds limit, Pred pred) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(Connector, IdleConnectorEndsWhenDropped) {
    Counter notices;
    // Taken before the start, so the checks compare against a baseline and do not assume that no
    // thread of this name is left from elsewhere.
    auto before = hub_test::threads_named(CONNECTOR_THREAD);
    auto c = Connector::start(slot_with(notices), nullptr, refused);
    ASSERT_TRUE(c);
    ASSERT_TRUE(within(1s, [&] { return hub_test::threads_named(CONNECTOR_THREAD) == before + 1; }));
    EXPECT_TRUE(c->alive());
    // Fetched before the connector is dropped, since `c` no longer holds a connector to ask
    // afterwards.
    auto alive = c->alive_flag();
    auto dropped_at = std::chrono::steady_clock::now();
    // Assigning the error destroys the connector held in `c`, which is the drop under test.
    c = std::unexpected(tavrinel_hub::Error{});
    ASSERT_TRUE(within(1s, [&] { return !alive->load(); }));
    // Within one 25 ms wait; the bench times it, this leaves room for load.
    EXPECT_LE(std::chrono::steady_clock::now() - dropped_at, 1s);
    // The guard clears the flag, then wakes the window.
    EXPECT_TRUE(within(1s, [&] { return notices.calls() == 1; })) << "the exit guard wakes the window";
    EXPECT_TRUE(within(1s, [&] { return hub_test::threads_named(CONNECTOR_THREAD) == before; }));
}

TEST(Connector, ASecondIdWaitsForTheFirstReplyToBeTaken) {
    Counter notices;
    std::atomic<int> attempts{0};
    auto c = Connector::start(slot_with(notices), nullptr, [&](tb::client::Wake w) {
        ++attempts;
        return refused(std::move(w));
    });
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->request(1));
    ASSERT_TRUE(within(2s, [&] { return notices.calls() == 1; }));
    ASSERT_TRUE(c->request(2));
    ASSERT_TRUE(within(2s, [&] { return attempts.load() == 2; }));
    // The second attempt has already run, so this pause gives a wrongly delivered reply time to
    // show up as a second wake.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(notices.calls(), 1) << "the second reply waits for room";
    auto first = c->take_reply();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, 1u);
    EXPECT_EQ(first->outcome.error().text, "no broker here");
    // Taking reply 1 empties the single place, so reply 2 can enter and cause its own wake.
    ASSERT_TRUE(within(2s, [&] { return notices.calls() == 2; }));
    auto second = c->take_reply();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, 2u);
    EXPECT_FALSE(c->take_reply());
}

// Stopped while a broker takes 2 s to greet: the client it gets is closed
// and nothing is queued.
TEST(Connector, DroppedDuringAnAttempt) {
    broker_test::Broker b;
    broker_test::Stub stub(b, "greet-late", "2");
    auto [ids, ids_rx] = tavrinel_base::bounded_queue<std::uint64_t>(1);
    auto [replies_tx, replies] = tavrinel_base::bounded_queue<ConnectionReply>(1);
    auto stop = tavrinel_base::CancelToken::make();
    auto alive = std::make_shared<std::atomic<bool>>(true);
    Counter notices;
    // Runs the thread function directly, so the test keeps the far ends of both queues, the stop
    // token and the flag, and can look at them after the thread has ended.
    std::thread t(run_connector, std::move(ids_rx), std::move(replies_tx), stop, alive, slot_with(notices), nullptr,
                  connect_hub);
    ASSERT_TRUE(ids.try_send(1));
    // Puts the cancel inside the 2 s greeting, so it arrives while the attempt is under way.
    std::this_thread::sleep_for(300ms);
    stop.cancel();
    ASSERT_TRUE(within(10s, [&] { return !alive->load(); }));
    t.join();
    EXPECT_FALSE(replies.try_receive().value.has_value());
    EXPECT_TRUE(within(2s, [&] { return stub.record().find("closed") != std::string::npos; }));
    // This one wake comes from the exit; a queued reply would have made it two.
    EXPECT_EQ(notices.calls(), 1);
}

// Every event of the real broker wakes the window once.
TEST(Connector, BrokerEventsWakeTheWindow) {
    broker_test::Broker b;
    broker_test::use_broker(b);
    b.start({"--idle-secs", "30"});
    ASSERT_TRUE(b.ready());
    Counter notices, events;
    auto c = Connector::start(slot_with(notices), events.waker());
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->request(1));
    ASSERT_TRUE(within(10s, [&] { return notices.calls() == 1; }));
    auto reply = c->take_reply();
    ASSERT_TRUE(reply);
    ASSERT_TRUE(reply->outcome) << reply->outcome.error().text;
    EXPECT_EQ(reply->id, 1u);
    // Lets events caused by connecting arrive first, so that the baseline below does not count
    // them later as touches.
    std::this_thread::sleep_for(200ms);
    int before = events.calls();
    auto other = tb::client::Client::connect(b.profile(), "write", false);
    ASSERT_TRUE(other);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE((*other)->touch("/d/" + std::to_string(i) + ".docx", "write", "d"));
    ASSERT_TRUE(within(5s, [&] { return events.calls() == before + 3; }));
    // Reaching three is not enough: a fourth, surplus wake would show up during this pause.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(events.calls(), before + 3);
    EXPECT_EQ(notices.calls(), 1) << "events go to the window's own waker";
}

}  // namespace TAVRINEL_FILE_LOCAL

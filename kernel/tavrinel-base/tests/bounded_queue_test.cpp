#include "tavrinel-base/bounded_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace TAVRINEL_FILE_LOCAL {

using namespace std::chrono_literals;
using namespace tavrinel_base;

TEST(BoundedQueue, OffersWithinCapacity) {
    auto [tx, rx] = bounded_queue<std::string>(2);
    EXPECT_EQ(tx.try_send("a").status, SendStatus::Sent);
    EXPECT_EQ(tx.try_send("b").status, SendStatus::Sent);
    auto full = tx.try_send("c");
    EXPECT_EQ(full.status, SendStatus::Full);
    EXPECT_EQ(full.value, "c") << "a refused value comes back";
    EXPECT_EQ(rx.try_receive().value, "a");
    EXPECT_EQ(rx.receive_for(10ms).value, "b");
    auto empty = rx.try_receive();
    EXPECT_EQ(empty.status, ReceiveStatus::Empty);
    EXPECT_FALSE(empty.value);
}

TEST(BoundedQueue, EitherEndSeesTheOtherGo) {
    {
        auto [tx, rx] = bounded_queue<int>(1);
        ASSERT_TRUE(tx.try_send(7));
        tx.close();
        // What was sent is still handed out, then the end shows.
        EXPECT_EQ(rx.try_receive().value, 7);
        EXPECT_EQ(rx.receive_for(1s).status, ReceiveStatus::Closed);
        EXPECT_TRUE(rx.sender_gone());
    }
    {
        auto [tx, rx] = bounded_queue<int>(1);
        ASSERT_TRUE(tx.try_send(1));
        std::thread later([r = std::move(rx)]() mutable {
            std::this_thread::sleep_for(50ms);
            r.close();
        });
        // Blocked on a full queue, the send returns once the receiver goes.
        auto sent = tx.send(2);
        later.join();
        EXPECT_EQ(sent.status, SendStatus::Closed);
        EXPECT_EQ(sent.value, 2);
        EXPECT_EQ(tx.try_send(3).status, SendStatus::Closed);
    }
}

TEST(BoundedQueue, AWaitEndsAtItsLimit) {
    auto [tx, rx] = bounded_queue<int>(1);
    auto begin = std::chrono::steady_clock::now();
    auto got = rx.receive_for(30ms);
    auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_EQ(got.status, ReceiveStatus::Empty);
    EXPECT_GE(took, 30ms);
    EXPECT_LT(took, 500ms);
    std::thread sender([t = std::move(tx)]() mutable {
        std::this_thread::sleep_for(20ms);
        (void)t.send(5);
    });
    EXPECT_EQ(rx.receive_for(5s).value, 5);
    sender.join();
}

// At capacity 0 a value goes straight to a receiver that waits, and a send
// returns once it was taken.
TEST(BoundedQueue, ZeroCapacityHandsOver) {
    auto [tx, rx] = bounded_queue<int>(0);
    EXPECT_EQ(tx.try_send(1).status, SendStatus::Full) << "nobody waits";
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        EXPECT_TRUE(tx.send(2));
        sent = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(sent.load()) << "not taken yet";
    EXPECT_EQ(rx.receive_for(5s).value, 2);
    sender.join();
    EXPECT_TRUE(sent.load());
}

// A wait without a limit ends with a value, with the sender's going, or
// with a rendezvous send that finds it waiting.
TEST(BoundedQueue, AWaitWithoutALimitEndsWithAValueOrTheSendersGoing) {
    struct Case {
        const char* name;
        std::size_t capacity;
        bool closes;
        ReceiveStatus status;
    };
    const Case cases[] = {
        {"a value", 1, false, ReceiveStatus::Received},
        {"a value at capacity 0", 0, false, ReceiveStatus::Received},
        {"the sender's going", 1, true, ReceiveStatus::Closed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [tx, rx] = bounded_queue<int>(c.capacity);
        std::thread sender([t = std::move(tx), closes = c.closes]() mutable {
            std::this_thread::sleep_for(50ms);
            if (closes)
                t.close();
            else
                EXPECT_TRUE(t.send(9));
        });
        auto got = rx.receive();
        sender.join();
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.value.has_value(), !c.closes);
    }
    // Until a deadline: what is queued by then, else empty at the deadline.
    auto [tx, rx] = bounded_queue<int>(1);
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(rx.receive_until(begin + 30ms).status, ReceiveStatus::Empty);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 30ms);
    ASSERT_TRUE(tx.try_send(4));
    EXPECT_EQ(rx.receive_until(begin).value, 4);
}

// An interrupt ends one wait early, as if nothing came, whether it comes
// during the wait or before it; once the queue is gone it does nothing.
TEST(BoundedQueue, AnInterruptEndsOneWait) {
    auto [tx, rx] = bounded_queue<int>(1);
    auto interrupt = rx.interrupt();
    std::thread other([&interrupt] {
        std::this_thread::sleep_for(50ms);
        interrupt();
    });
    EXPECT_EQ(rx.receive().status, ReceiveStatus::Empty);
    other.join();
    interrupt();
    EXPECT_EQ(rx.receive().status, ReceiveStatus::Empty);
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(rx.receive_for(30ms).status, ReceiveStatus::Empty);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 30ms) << "one wait ended, not every later one";
    ASSERT_TRUE(tx.try_send(6));
    interrupt();
    EXPECT_EQ(rx.receive().value, 6) << "what is queued still comes";
    rx.close();
    tx.close();
    interrupt();
}

TEST(BoundedQueue, ManyValuesInOrderAcrossThreads) {
    auto [tx, rx] = bounded_queue<int>(3);
    std::thread sender([t = std::move(tx)]() mutable {
        for (int i = 0; i < 10'000; ++i) ASSERT_TRUE(t.send(i));
    });
    for (int i = 0; i < 10'000; ++i) ASSERT_EQ(rx.receive_for(5s).value, i);
    sender.join();
    EXPECT_EQ(rx.receive_for(1s).status, ReceiveStatus::Closed);
}

}  // namespace TAVRINEL_FILE_LOCAL

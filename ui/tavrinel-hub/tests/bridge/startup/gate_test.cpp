/*
 * Checks the small pieces that start-up threads share: the numbering of attempts, the slot holding
 * the window's waker, and the gate on which threads wait for a route.
 */
#include "tavrinel-hub/bridge/startup/gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace TAVRINEL_FILE_LOCAL {

using namespace std::chrono_literals;
using namespace tavrinel_hub::startup;

TEST(StartupGate, AttemptIdsNeverReachZero) {
    struct Case {
        std::uint64_t previous, next;
    };
    // The last case is the wrap: after the largest 64-bit value comes 1, where plain addition
    // would give 0.
    const Case cases[] = {{0, 1}, {1, 2}, {41, 42}, {~std::uint64_t{0} - 1, ~std::uint64_t{0}}, {~std::uint64_t{0}, 1}};
    for (const auto& c : cases) EXPECT_EQ(next_attempt(c.previous), c.next) << c.previous;
}

TEST(StartupGate, NotifyCallsTheWakerOutsideTheLock) {
    WakerSlot slot;
    notify(slot);  // empty: nothing, no block
    int calls = 0;
    slot.waker = tavrinel_hub::make_waker([&] {
        // A waker that reads the slot again would deadlock under the lock.
        std::lock_guard lock(slot.mutex);
        ++calls;
    });
    notify(slot);
    notify(slot);
    EXPECT_EQ(calls, 2);
}

TEST(StartupGate, EverySetWakesEveryWaiter) {
    // The gate already holds Broker, so the first round sets the same value again and the second
    // changes it; both must wake the waiters.
    for (Route again : {Route::Broker, Route::Undecided}) {
        Gate gate;
        gate.set(Route::Broker);
        std::atomic<int> waiting{0}, woken{0};
        std::vector<std::thread> waiters;
        for (int i = 0; i < 8; ++i)
            waiters.emplace_back([&] {
                ++waiting;
                Route seen = gate.wait(10s);
                if (seen == again) ++woken;
            });
        while (waiting.load() < 8) std::this_thread::sleep_for(1ms);
        // The counter rises just before `wait` is called, so eight counted threads may not all be
        // waiting yet.
        std::this_thread::sleep_for(50ms);  // all inside their wait
        auto set_at = std::chrono::steady_clock::now();
        gate.set(again);
        for (auto& t : waiters) t.join();
        EXPECT_EQ(woken.load(), 8);
        // In the Broker round the value alone cannot tell a wake from the 10 s limit running out;
        // the elapsed time can.
        EXPECT_LT(std::chrono::steady_clock::now() - set_at, 1s);
        EXPECT_EQ(gate.route(), again);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

// The default-apps hand-off: its results, one thread at a time, a window
// gone before the thread sends.
#include "tavrinel-hub/app/dialogs/file_defaults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace TAVRINEL_FILE_LOCAL {

using namespace std::chrono_literals;
namespace fd = tavrinel_hub::file_defaults;

// Polls until the result changes or five seconds pass.
bool settle(fd::FileDefaults& f) {
    // The poll comes before the sleep, so a result that is already there costs no wait. A true
    // from poll() uses the change up: callers that poll again afterwards expect false.
    for (int i = 0; i < 500; ++i) {
        if (f.poll()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(FileDefaults, Results) {
    const std::string no_page = std::string("Не удалось начать: ") + fd::TEXT_NO_PAGE;
    struct Row {
        const char* what;
        bool allowed;
        fd::Hooks hooks;
        bool running_after_start;
        fd::Result want;
    };
    // A spawn hook answers with an error text when no thread was started and with an empty
    // optional when one was. Here the body is dropped unrun, so the failure has to be known by the
    // time start() returns.
    fd::Hooks refused = fd::standard_hooks();
    refused.spawn = [](std::function<void()>) {
        return std::optional<std::string>("Resource temporarily unavailable");
    };
    // The thread runs, but its hand-off yields no result. That must still end the run with a
    // message, or running() would stay true for good.
    fd::Hooks silent = fd::standard_hooks();
    silent.hand_off = [](bool) { return std::optional<fd::Result>(); };
    const Row rows[] = {
        {"off screen", false, fd::standard_hooks(), true, {false, "В этой сборке умолчания не меняются"}},
        {"this system, in the window", true, fd::standard_hooks(), true, {false, no_page}},
        {"a refused thread", true, refused, false, {false, "Не удалось начать: Resource temporarily unavailable"}},
        {"a thread that sends nothing", true, silent, true, {false, "Действие прервалось"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fd::FileDefaults f(r.hooks);
        f.allowed = r.allowed;
        EXPECT_FALSE(f.poll());
        f.start();
        EXPECT_EQ(f.running(), r.running_after_start);
        // The refused row skips the wait: its result must be set by start() itself, with no poll
        // in between.
        if (r.running_after_start) EXPECT_TRUE(settle(f));
        EXPECT_FALSE(f.running());
        ASSERT_TRUE(f.result());
        EXPECT_EQ(*f.result(), r.want);
        // A change is reported once. For the refused row this also shows that a result set inside
        // start() is not announced by poll().
        EXPECT_FALSE(f.poll());
    }
}

// A start while one runs makes no second thread; the old result stays
// shown until the new one comes.
TEST(FileDefaults, OneHandOffAtATime) {
    // Both are atomic because the hook runs on the spawned thread while the test thread reads and
    // sets them.
    std::atomic<int> threads = 0;
    std::atomic<bool> release = false;
    fd::Hooks hooks = fd::standard_hooks();
    hooks.hand_off = [&](bool) {
        ++threads;
        while (!release) std::this_thread::sleep_for(1ms);
        return std::optional<fd::Result>(fd::Result{true, "done"});
    };
    fd::FileDefaults f(hooks);
    f.start();
    f.start();
    // The hook is still spinning on release, so no result can have arrived, however the threads
    // are scheduled.
    EXPECT_FALSE(f.poll());
    release = true;
    ASSERT_TRUE(settle(f));
    EXPECT_EQ(*f.result(), (fd::Result{true, "done"}));
    // This must be lowered before the next start; otherwise the second hand-off could end at once
    // and the checks on running() and poll() below would race with it.
    release = false;
    f.start();
    f.start();
    EXPECT_TRUE(f.running());
    EXPECT_FALSE(f.poll());
    EXPECT_EQ(*f.result(), (fd::Result{true, "done"}));
    release = true;
    ASSERT_TRUE(settle(f));
    // Four starts, two threads: the second of each pair came while a hand-off was running.
    EXPECT_EQ(threads.load(), 2);
}

TEST(FileDefaults, WindowGoneBeforeTheSend) {
    std::atomic<bool> release = false, finished = false;
    fd::Hooks hooks = fd::standard_hooks();
    hooks.hand_off = [&](bool) {
        while (!release) std::this_thread::sleep_for(1ms);
        return std::optional<fd::Result>(fd::Result{true, "late"});
    };
    auto inner = hooks.spawn;
    // Wraps the standard spawn so that finished is set after the whole body, sending included, and
    // not just after the hook.
    hooks.spawn = [&, inner](std::function<void()> body) {
        return inner([&, body] {
            body();
            finished = true;
        });
    };
    {
        // The inner scope destroys f while its thread still waits for release, which is set only
        // afterwards. A destructor that joined the thread would therefore hang here.
        fd::FileDefaults f(hooks);
        f.start();
        EXPECT_TRUE(f.running());
    }
    release = true;
    // The thread refers to this function's locals, so the test waits for it, up to five seconds,
    // before they go.
    for (int i = 0; i < 500 && !finished; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(finished);
}

}  // namespace TAVRINEL_FILE_LOCAL

// The window's queued launcher over a scripted back-end on its own thread:
// what is refused at once, what comes back through `poll`, and nothing lost.
#include "tavrinel-hub/bridge/async_launcher.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub;
using namespace tavrinel_hub::async_launcher;
using namespace std::chrono_literals;

// Each command waits until the test opens the gate (when `hold`), then
// answers as told.
struct Script {
    // The worker thread reads the members below under this lock; a test that changes them after
    // its first command has gone out takes it too.
    std::mutex mutex;
    std::condition_variable changed;
    bool hold = false;
    std::optional<std::string> fail;
    std::vector<app::LiveDocument> live;
    // Written as a call arrives, before the gate, so a held call is already listed.
    std::vector<std::string> calls;
    void open() {
        std::lock_guard lock(mutex);
        hold = false;
        changed.notify_all();
    }
};

// Each method hands one line of text to `answer`, which blocks on the worker thread and not on the
// window's. The `Script` is shared so that a test can still steer the back-end after the launcher
// has taken it over.
class Backend final : public app::Launcher {
  public:
    explicit Backend(std::shared_ptr<Script> s) : s_(std::move(s)) {}
    std::expected<void, std::string> launch(std::uint8_t kind, const std::optional<std::filesystem::path>& path,
                                            const std::optional<std::string>&) override {
        // Recorded as "launch 0 /d/a.docx" with a path and "launch 0 -" without one; the template
        // text is left out.
        return answer("launch " + std::to_string(kind) + " " + (path ? path->string() : "-"));
    }
    std::expected<void, std::string> reveal(const std::filesystem::path& p) override {
        return answer("reveal " + p.string());
    }
    std::expected<std::vector<app::LiveDocument>, std::string> live_documents() override {
        if (auto a = answer("live"); !a) return std::unexpected(a.error());
        // `answer` has let go of the mutex by now, as it must: one thread cannot lock a
        // `std::mutex` twice. The list is read after the gate, so a test can change it while the
        // call is held.
        std::lock_guard lock(s_->mutex);
        return s_->live;
    }
    std::expected<void, std::string> focus_live_document(std::string_view id) override {
        return answer("focus " + std::string(id));
    }

  private:
    std::expected<void, std::string> answer(std::string call) {
        // The wait has to release the mutex while it sleeps, or `open` could not take it and the
        // gate would stay shut.
        std::unique_lock lock(s_->mutex);
        s_->calls.push_back(std::move(call));
        s_->changed.wait(lock, [&] { return !s_->hold; });
        // Read after the wait, so a reason set while the call was held still counts. It stays set,
        // and later calls fail too until the test resets it.
        if (s_->fail) return std::unexpected(*s_->fail);
        return {};
    }
    std::shared_ptr<Script> s_;
};

struct Queued {
    std::shared_ptr<Script> script = std::make_shared<Script>();
    std::unique_ptr<AsyncLauncher> launcher;
    explicit Queued(bool hold = false) {
        script->hold = hold;
        auto made = AsyncLauncher::with_factory_stop(
            [s = script](std::shared_ptr<std::atomic<bool>>) { return std::make_unique<Backend>(s); });
        EXPECT_TRUE(made);
        launcher = std::move(*made);
    }
    // Opens the gate before the launcher member is destroyed, so a test that ends with a command
    // held, or returns early from a failed ASSERT, does not leave the back-end waiting.
    ~Queued() { script->open(); }
    // Polls until `n` events came or two seconds passed.
    std::vector<app::LauncherEvent> events(std::size_t n) {
        std::vector<app::LauncherEvent> all;
        const auto until = std::chrono::steady_clock::now() + 2s;
        while (all.size() < n && std::chrono::steady_clock::now() < until) {
            // Takes the whole batch of a poll, so the result may hold more than `n`; after the
            // timeout it may hold fewer. Callers check the size before they index.
            for (auto& e : launcher->poll()) all.push_back(std::move(e));
            std::this_thread::sleep_for(2ms);
        }
        return all;
    }
};

TEST(AsyncLauncher, QueuedSuccessThenItsEvent) {
    // With the gate shut the command cannot be answered, so the busy state and the empty poll
    // below do not depend on timing.
    Queued q(true);
    ASSERT_TRUE(q.launcher->launch(0, std::filesystem::path("/d/a.docx"), std::nullopt));
    EXPECT_TRUE(q.launcher->is_busy());
    EXPECT_TRUE(q.launcher->poll().empty());
    q.script->open();
    auto events = q.events(1);
    ASSERT_EQ(events.size(), 1u);
    const auto* opened = std::get_if<app::event::Opened>(&events[0]);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->path, std::filesystem::path("/d/a.docx"));
    EXPECT_FALSE(q.launcher->is_busy());
}

TEST(AsyncLauncher, RefusedAtOnce) {
    struct Row {
        const char* name;
        std::function<std::expected<void, std::string>(AsyncLauncher&)> call;
        std::string message;
        // Tells two kinds of refusal apart: a document kind not offered yet is reported to the
        // caller alone, a bad value is also kept in `error()`.
        bool sets_error;
    };
    // The zero-byte row passes its length, 6, because a plain literal would end at the zero and go
    // through as "/d/a". The byte 0xff cannot occur in UTF-8.
    const Row rows[] = {
        {"slides", [](AsyncLauncher& l) { return l.launch(2, std::nullopt, std::nullopt); },
         "Quobrix Slides выйдет в следующих версиях", false},
        {"zero byte", [](AsyncLauncher& l) { return l.reveal(std::string("/d/a\0b", 6)); }, TEXT_BAD_VALUE, true},
        {"not UTF-8", [](AsyncLauncher& l) { return l.launch(0, std::filesystem::path("/d/\xff"), std::nullopt); },
         TEXT_BAD_VALUE, true},
        {"long path", [](AsyncLauncher& l) { return l.reveal(std::string(MAX_PATH_BYTES + 1, 'a')); }, TEXT_BAD_VALUE,
         true},
        {"4,097 bytes of template text",
         [](AsyncLauncher& l) { return l.launch(0, std::nullopt, std::string(4097, 't')); }, TEXT_BAD_VALUE, true},
        {"empty id", [](AsyncLauncher& l) { return l.focus_live_document(""); }, TEXT_BAD_VALUE, true},
    };
    for (const Row& r : rows) {
        // A new launcher for each row, so an error kept from one cannot decide the next.
        Queued q;
        auto done = r.call(*q.launcher);
        ASSERT_FALSE(done) << r.name;
        EXPECT_EQ(done.error(), r.message) << r.name;
        EXPECT_EQ(q.launcher->error().has_value(), r.sets_error) << r.name;
        if (r.sets_error) EXPECT_EQ(*q.launcher->error(), r.message) << r.name;
    }
}

TEST(AsyncLauncher, ThirtyTwoUnansweredOrFailedRefuseTheNext) {
    // Failed entries kept for retry count together with unanswered commands: 1 failed and 31
    // waiting make 32, and the next is refused.
    Queued q(true);
    q.script->fail = "не вышло";
    ASSERT_TRUE(q.launcher->reveal("/d/first"));
    q.script->open();
    ASSERT_EQ(q.events(1).size(), 1u);  // one failed, kept for retry
    // Held to the end of the test: the worker stops at this mutex in `answer`, so none of the 31
    // is answered while they are counted. Declared after `q`, the lock is released before
    // `~Queued` calls `open`, which takes the same mutex.
    std::lock_guard hold_again(q.script->mutex);
    q.script->hold = true;
    q.script->fail.reset();
    for (int i = 0; i < 31; ++i) ASSERT_TRUE(q.launcher->reveal("/d/" + std::to_string(i))) << i;
    auto next = q.launcher->reveal("/d/next");
    ASSERT_FALSE(next);
    EXPECT_EQ(next.error(), TEXT_FULL);
    EXPECT_EQ(q.launcher->error(), std::optional<std::string>(TEXT_FULL));
    EXPECT_TRUE(q.launcher->live_documents()) << "the live list still goes";
}

TEST(AsyncLauncher, TwoLiveCallsSendOneRefresh) {
    Queued q(true);
    q.script->live = {app::LiveDocument{.document_id = "d1"}};
    // Both calls return at once with the list the window has, still empty. The second finds a
    // refresh under way and sends no other.
    EXPECT_EQ(q.launcher->live_documents()->size(), 0u);
    EXPECT_EQ(q.launcher->live_documents()->size(), 0u);
    q.script->open();
    auto events = q.events(1);
    ASSERT_EQ(events.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<app::event::Live>(events[0]));
    std::lock_guard lock(q.script->mutex);
    EXPECT_EQ(q.script->calls, std::vector<std::string>{"live"});
}

TEST(AsyncLauncher, LiveLimitsAndRetry) {
    struct Row {
        const char* name;
        std::vector<app::LiveDocument> list;
    };
    const Row rows[] = {
        {"1,001 documents", std::vector<app::LiveDocument>(1001)},
        {"a 4,097-byte title", {app::LiveDocument{.title = std::string(4097, 't')}}},
    };
    for (const Row& r : rows) {
        Queued q;
        q.script->live = r.list;
        q.launcher->set_live_watch(true);
        ASSERT_TRUE(q.launcher->live_documents());
        // Time for the answer to arrive before a single poll. `events` would not do, since the
        // event it would wait for is the one that must not come.
        std::this_thread::sleep_for(100ms);
        for (const auto& e : q.launcher->poll()) EXPECT_FALSE(std::holds_alternative<app::event::Live>(e)) << r.name;
        EXPECT_EQ(q.launcher->error(), std::optional<std::string>(TEXT_LIVE_LIMIT)) << r.name;
        {
            // Puts the back-end within the limits before the retry asks again; otherwise the same
            // error would return.
            std::lock_guard lock(q.script->mutex);
            q.script->live = {};
        }
        q.launcher->retry();
        // Cleared by `retry` itself, as nothing has been polled since.
        EXPECT_EQ(q.launcher->error(), std::nullopt) << r.name;
        auto events = q.events(1);
        ASSERT_FALSE(events.empty()) << r.name;
        EXPECT_TRUE(std::holds_alternative<app::event::Live>(events[0])) << r.name;
    }
}

TEST(AsyncLauncher, RefreshOvertakenByALaunchIsDroppedAndRearmed) {
    // The gate holds the refresh until the launch is queued behind it. Its list then describes the
    // time before the launch, so the first event handed out is `Opened`.
    Queued q(true);
    q.launcher->set_live_watch(true);
    ASSERT_TRUE(q.launcher->live_documents());
    ASSERT_TRUE(q.launcher->launch(0, std::nullopt, std::nullopt));
    q.script->open();
    auto first = q.events(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<app::event::Opened>(first[0])) << "the stale list is dropped";
    // Due again 500 ms later.
    const auto rearmed = std::chrono::steady_clock::now();
    auto again = q.events(1);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<app::event::LiveChanged>(again[0]));
    // 400 ms and not 500, because `rearmed` is taken a little after the launcher started its own
    // count.
    EXPECT_GE(std::chrono::steady_clock::now() - rearmed, 400ms);
}

TEST(AsyncLauncher, LongFailureCutAtACharacter) {
    std::string text;
    for (int i = 0; i < 2500; ++i) text += "ж";  // 5,000 bytes
    // Each letter takes two bytes, so byte 4,096 falls between two of them: 2,048 letters stay,
    // and the ellipsis comes on top of the limit.
    const std::string cut = cut_message(text);
    EXPECT_EQ(cut, text.substr(0, 4096) + "…");
    // One leading byte moves the letters to odd offsets, where a cut at 4,096 would split one. It
    // falls back to 4,095: the "x" and 2,047 letters.
    EXPECT_EQ(cut_message("x" + text).size(), 4095u + std::string("…").size());
    EXPECT_EQ(cut_message("short"), "short");
}

TEST(AsyncLauncher, FailedFocusGivesBothEventsInOnePoll) {
    Queued q(true);
    q.script->fail = "документ закрыт";
    ASSERT_TRUE(q.launcher->focus_live_document("doc-7"));
    q.script->open();
    // One wait and one poll, not `events(2)`, which could gather the two over several polls and so
    // prove nothing about their coming together.
    std::this_thread::sleep_for(100ms);
    auto events = q.launcher->poll();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<app::event::Failed>(events[0]).message, "документ закрыт");
    EXPECT_EQ(std::get<app::event::FocusFailed>(events[1]).document_id, "doc-7");
}

TEST(AsyncLauncher, WorkerEndFailsEveryUnansweredCommand) {
    // Making the launcher and sending the command both succeed although the factory yields null,
    // because it runs on the worker thread; the failure can only come back as an event.
    std::unique_ptr<AsyncLauncher> l = std::move(*AsyncLauncher::with_factory_stop(
        [](std::shared_ptr<std::atomic<bool>>) -> std::unique_ptr<app::Launcher> { return nullptr; }));
    // A back-end that could not be built answers every command with the stopped text.
    ASSERT_TRUE(l->reveal("/d/a"));
    std::this_thread::sleep_for(100ms);
    auto events = l->poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<app::event::Failed>(events[0]).message, TEXT_STOPPED);
}

// The stop flag the factory was given, handed over from the worker thread.
struct StopFlag {
    std::mutex mutex;
    std::shared_ptr<std::atomic<bool>> flag;
    void keep(std::shared_ptr<std::atomic<bool>> f) {
        std::lock_guard lock(mutex);
        flag = std::move(f);
    }
    void raise() {
        // The factory may not have run yet, so this tries 200 times, 5 ms apart, for about a
        // second.
        for (int i = 0; i < 200; ++i) {
            {
                // The inner block ends the lock before the sleep, so `keep` can get in meanwhile.
                std::lock_guard lock(mutex);
                if (flag) {
                    flag->store(true);
                    return;
                }
            }
            std::this_thread::sleep_for(5ms);
        }
        FAIL() << "the factory never ran";
    }
};

TEST(AsyncLauncher, RetryKeepsTheEntrysOwnMessage) {
    auto script = std::make_shared<Script>();
    script->fail = "своя причина";
    // Declared before the launcher, so it is destroyed after it; the factory holds a reference to
    // it.
    StopFlag stop;
    auto l = std::move(*AsyncLauncher::with_factory_stop([&, script](std::shared_ptr<std::atomic<bool>> s) {
        stop.keep(std::move(s));
        return std::make_unique<Backend>(script);
    }));
    ASSERT_TRUE(l->reveal("/d/a"));
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(l->poll().size(), 1u);
    // The worker ends: the resubmission is refused, the entry stays as it was.
    stop.raise();
    std::this_thread::sleep_for(100ms);
    l->retry();
    // The stopped text here would hide why the reveal failed. Only a new command, like the one
    // below, is answered with it.
    EXPECT_EQ(l->error(), std::optional<std::string>("своя причина"));
    EXPECT_FALSE(l->is_busy());
    auto refused = l->reveal("/d/b");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), TEXT_STOPPED);
}

TEST(AsyncLauncher, AfterTheWorkerEndsPollFailsTheUnanswered) {
    auto script = std::make_shared<Script>();
    script->hold = true;
    StopFlag stop;
    auto l = std::move(*AsyncLauncher::with_factory_stop([&, script](std::shared_ptr<std::atomic<bool>> s) {
        stop.keep(std::move(s));
        return std::make_unique<Backend>(script);
    }));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(l->reveal("/d/" + std::to_string(i)));
    // Lets the worker take the first command and reach the gate, with the other two behind it.
    std::this_thread::sleep_for(50ms);
    // Raised before the gate opens, so the flag is set when the held command returns. In the other
    // order its reply could go out first.
    stop.raise();
    script->open();  // the command under way returns; no reply goes out
    std::this_thread::sleep_for(100ms);
    // The three unanswered commands end as one kept error and not as events. The poll comes first
    // because it is what settles them.
    EXPECT_TRUE(l->poll().empty());
    EXPECT_FALSE(l->is_busy());
    EXPECT_EQ(l->error(), std::optional<std::string>(TEXT_STOPPED));
}

TEST(AsyncLauncher, SetWakerCallsOnceAndTheWatchOffClearsARefresh) {
    Queued q;
    auto calls = std::make_shared<std::atomic<int>>(0);
    q.launcher->set_waker(make_waker([calls] { ++*calls; }));
    EXPECT_GE(calls->load(), 1);
    q.launcher->set_live_watch(true);
    ASSERT_TRUE(q.launcher->live_documents());
    auto live = q.events(1);
    ASSERT_EQ(live.size(), 1u);
    q.launcher->set_live_watch(false);
    // Longer than the 500 ms after which a watched list falls due, so a refresh still armed would
    // show up in the poll.
    std::this_thread::sleep_for(700ms);
    for (const auto& e : q.launcher->poll()) EXPECT_FALSE(std::holds_alternative<app::event::LiveChanged>(e));
}

TEST(AsyncLauncher, WindowThreadNeverWaitsOnASlowBackEnd) {
    Queued q(true);  // every command held as a back-end that takes seconds would
    const auto t0 = std::chrono::steady_clock::now();
    std::size_t refused = 0;
    for (int i = 0; i < 1000; ++i) {
        if (!q.launcher->reveal("/d/" + std::to_string(i))) ++refused;
        (void)q.launcher->poll();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    // The command at the gate still takes up a place: one counts until it is answered, not until
    // the worker picks it up. So exactly the capacity is accepted.
    EXPECT_EQ(refused, 1000u - QUEUE_CAPACITY);
}

}  // namespace TAVRINEL_FILE_LOCAL

namespace TAVRINEL_FILE_LOCAL {

// Ten thousand launches in one burst: each is refused at once or answered
// later, none is lost.
TEST(AsyncLauncher, ABurstOfLaunchesLosesNone) {
    Queued q;
    std::size_t refused = 0, opened = 0, failed = 0;
    const auto count = [&](std::vector<tavrinel_hub::app::LauncherEvent> events) {
        for (const auto& e : events) {
            if (std::holds_alternative<tavrinel_hub::app::event::Opened>(e)) ++opened;
            if (std::holds_alternative<tavrinel_hub::app::event::Failed>(e)) ++failed;
        }
    };
    for (int i = 0; i < 10'000; ++i) {
        if (!q.launcher->launch(0, std::filesystem::path("/d/" + std::to_string(i) + ".docx"), std::nullopt)) ++refused;
        // Polls at 0, 64 and so on to 9,984, 157 times in all, so answers are taken in while the
        // burst is still going on.
        if (i % 64 == 0) count(q.launcher->poll());
    }
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (refused + opened + failed < 10'000 && std::chrono::steady_clock::now() < until) {
        count(q.launcher->poll());
        std::this_thread::sleep_for(1ms);
    }
    // A lost command would leave the sum short when the 20 seconds run out; one answered twice
    // could push it over.
    EXPECT_EQ(refused + opened + failed, 10'000u);
    EXPECT_GT(opened, 0u);
    EXPECT_FALSE(q.launcher->is_busy());
}

}  // namespace TAVRINEL_FILE_LOCAL

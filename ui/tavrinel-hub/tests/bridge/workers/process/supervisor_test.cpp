#include "tavrinel-hub/bridge/workers/process/supervisor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

#include "tavrinel-hub/bridge/workers/process/supervisor_kinds.h"
#include "tavrinel-sandbox/child.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace std::chrono_literals;
using namespace tavrinel_hub;

folder_worker::Job folder_job(std::uint64_t id, tavrinel_base::CancelToken cancel = {}) {
    return folder_worker::Job{"/d", std::move(cancel), id};
}

template <typename S>
auto next_reply(S& s, std::chrono::milliseconds limit = 30s) {
    auto got = s.replies().receive_for(limit);
    EXPECT_TRUE(got.value.has_value());
    return got.value.value_or(typename S::Reply{});
}

std::shared_ptr<std::atomic<int>> count_wakes(auto& s) {
    auto wakes = std::make_shared<std::atomic<int>>(0);
    s.set_waker(make_waker([wakes] { ++*wakes; }));
    return wakes;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 2s) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Each worker behaviour and the status its job gets; a failed job never
// stops the supervisor, so all run through one.
TEST(Supervisor, WhatEachWorkerGivesTheOwner) {
    struct Case {
        const char* mode;
        std::uint8_t status;
    };
    const Case cases[] = {
        {"folder-ok", 0},    {"folder-late", 0},   {"folder-die", 7},      {"silent", 7},
        {"folder-plus1", 7}, {"folder-minus1", 7}, {"folder-other-id", 7}, {"noise", 7},
        {"claim-4g", 7},     {"exit1", 7},         {"folder-ok", 0},
    };
    std::uint64_t id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto s = folder_worker::Supervisor::start(hub_test::worker(c.mode));
        ASSERT_TRUE(s.has_value());
        ASSERT_TRUE(s->jobs().try_send(folder_job(++id)));
        auto r = next_reply(*s);
        EXPECT_EQ(r.id, id);
        EXPECT_EQ(r.status, c.status);
        if (c.status == 0) {
            ASSERT_EQ(r.entries.size(), 1u);
            EXPECT_EQ(r.entries[0].path, "/d/a.docx");
        } else {
            EXPECT_TRUE(r.entries.empty());
        }
        // Whatever the worker did, nothing of it is left.
        EXPECT_EQ(hub_test::children().all, 0u);
    }
    auto s = folder_worker::Supervisor::start(hub_test::worker("folder-die"));
    ASSERT_TRUE(s.has_value());
    ASSERT_TRUE(s->jobs().try_send(folder_job(1)));
    EXPECT_EQ(next_reply(*s).status, 7);
    ASSERT_TRUE(s->jobs().try_send(folder_job(2)));
    auto again = next_reply(*s);
    EXPECT_EQ(again.id, 2u);
    EXPECT_EQ(again.status, 7);
    EXPECT_TRUE(s->alive());
}

TEST(Supervisor, DeadlineKillsAndReapsTheWorker) {
    tavrinel_testing::TempDir dir("hub-supervisor");
    ::setenv(hub_test::NOTE_VARIABLE, (dir / "note").c_str(), 1);
    // Long enough for the sanitized test program to start and write its note
    // even on a loaded machine; it then sleeps past the deadline.
    auto s = folder_worker::Supervisor::start(hub_test::worker("broker-sleep", 3000ms));
    ASSERT_TRUE(s.has_value());
    ASSERT_TRUE(s->jobs().try_send(folder_job(5)));
    auto r = next_reply(*s);
    EXPECT_EQ(r.id, 5u);
    EXPECT_EQ(r.status, 5);
    std::istringstream note(hub_test::read_file(dir / "note"));
    std::string word;
    pid_t worker = 0;
    note >> word >> worker;
    ASSERT_GT(worker, 0);
    EXPECT_FALSE(hub_test::alive(worker));
    EXPECT_EQ(hub_test::children().zombies, 0u);
    int status = 0;
    // Already reaped: nothing is left for anyone to wait for.
    EXPECT_EQ(::waitpid(worker, &status, WNOHANG), -1);
    ::unsetenv(hub_test::NOTE_VARIABLE);
}

TEST(Supervisor, JobsThatNeedNoWorker) {
    auto preview = preview_worker::Supervisor::start(hub_test::worker("folder-ok"));
    auto folder = folder_worker::Supervisor::start(hub_test::worker("folder-ok"));
    ASSERT_TRUE(preview && folder);
    auto started = tavrinel_sandbox::child::started_count();
    auto cancelled = tavrinel_base::CancelToken::make();
    cancelled.cancel();
    struct Case {
        const char* name;
        content_worker::Job job;
        std::uint8_t status;
    };
    const Case cases[] = {
        {"a presentation", {std::nullopt, "/d/a.pptx", 1, {}, 2}, 2},
        {"an empty path", {std::nullopt, "", 2, {}, 0}, 2},
        {"a path past the limit", {std::nullopt, std::string(40'000, 'a'), 3, {}, 0}, 2},
        {"cancelled before it is taken", {std::nullopt, "/d/a.docx", 4, cancelled, 0}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(preview->jobs().try_send(c.job));
        auto r = next_reply(*preview);
        EXPECT_EQ(r.id, c.job.seq);
        EXPECT_EQ(r.status, c.status);
    }
    ASSERT_TRUE(folder->jobs().try_send(folder_job(9, cancelled)));
    EXPECT_EQ(next_reply(*folder).status, 6);
    ASSERT_TRUE(folder->jobs().try_send(folder_job(0)));
    EXPECT_EQ(next_reply(*folder).status, 3);
    EXPECT_EQ(tavrinel_sandbox::child::started_count(), started);
}

TEST(Supervisor, DroppedWhileIdle) {
    auto before = hub_test::threads_named(folder_worker::Kind::THREAD_NAME);
    auto started = folder_worker::Supervisor::start(hub_test::worker("folder-ok"));
    ASSERT_TRUE(started.has_value());
    std::optional<folder_worker::Supervisor> s(std::move(*started));
    auto wakes = count_wakes(*s);
    auto shared = s->shared();
    ASSERT_TRUE(eventually([&] { return hub_test::threads_named(folder_worker::Kind::THREAD_NAME) == before + 1; }));
    s.reset();
    auto dropped = std::chrono::steady_clock::now();
    ASSERT_TRUE(eventually([&] { return !shared->alive.load(); }));
    // One receive period; a slower end would be a wait for the worker, which
    // never answers. The rest is room for a loaded machine.
    EXPECT_LE(std::chrono::steady_clock::now() - dropped, 1s);
    EXPECT_TRUE(eventually([&] { return hub_test::threads_named(folder_worker::Kind::THREAD_NAME) == before; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(wakes->load(), 1);
}

// An idle thread sleeps until something comes: no wakes while nothing is
// queued (a periodic look would wake it every few tens of milliseconds),
// with and without a refresh slot, armed or not; a job still wakes it.
TEST(Supervisor, AnIdleThreadSleepsUntilAJobComes) {
    auto quiet = [](const char* name, auto& s, auto job, std::uint64_t id) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(eventually([&] { return hub_test::threads_named(name) >= 1; }));
        std::this_thread::sleep_for(100ms);
        auto before = hub_test::thread_wakes(name);
        std::this_thread::sleep_for(600ms);
        EXPECT_LE(hub_test::thread_wakes(name) - before, 2u);
        ASSERT_TRUE(s.jobs().try_send(std::move(job)));
        EXPECT_EQ(next_reply(s).id, id);
    };
    auto folder = folder_worker::Supervisor::start(hub_test::worker("folder-ok"));
    auto recents = recents_worker::Supervisor::start(hub_test::worker("folder-ok"));
    auto preview = preview_worker::Supervisor::start(hub_test::worker("folder-ok"));
    ASSERT_TRUE(folder && recents && preview);
    preview->arm_refresh(true);
    quiet(folder_worker::Kind::THREAD_NAME, *folder, folder_job(3), 3);
    quiet(recents_worker::Kind::THREAD_NAME, *recents, recents_worker::Job{std::nullopt, {}, {}, {}, 5}, 5);
    quiet(preview_worker::Kind::THREAD_NAME, *preview, content_worker::Job{std::nullopt, "/d/a.docx", 4, {}, 0}, 4);
}

TEST(Supervisor, DroppedDuringAnExchange) {
    tavrinel_testing::TempDir dir("hub-supervisor");
    ::setenv(hub_test::NOTE_VARIABLE, (dir / "note").c_str(), 1);
    pid_t worker = 0;
    std::shared_ptr<supervisor::Shared> shared;
    {
        auto s = template_catalog_worker::Supervisor::start(hub_test::worker("broker-sleep"));
        ASSERT_TRUE(s.has_value());
        shared = s->shared();
        ASSERT_TRUE(s->jobs().try_send(template_catalog_worker::Job{{{"/t", 1}}, {}, 1}));
        ASSERT_TRUE(eventually(
            [&] {
                std::istringstream note(hub_test::read_file(dir / "note"));
                std::string word;
                note >> word >> worker;
                return worker > 0;
            },
            10s));
    }
    auto dropped = std::chrono::steady_clock::now();
    EXPECT_TRUE(hub_test::gone_within(worker, 1s));
    // One look of the exchange at the flag (the worker sleeps for ever); the
    // rest is room for load.
    EXPECT_LE(std::chrono::steady_clock::now() - dropped, 1s);
    EXPECT_TRUE(eventually([&] { return !shared->alive.load(); }));
    ::unsetenv(hub_test::NOTE_VARIABLE);
}

// A waker that takes the owner's lock: the owner holds that lock while it
// sends, takes replies and replaces the waker, and nothing waits on it.
TEST(Supervisor, WakerTakingTheOwnersLock) {
    auto s = folder_worker::Supervisor::start(hub_test::worker("folder-ok"));
    ASSERT_TRUE(s.has_value());
    auto view = std::make_shared<std::mutex>();
    auto wakes = std::make_shared<std::atomic<int>>(0);
    auto waker = make_waker([view, wakes] {
        std::lock_guard lock(*view);
        ++*wakes;
    });
    s->set_waker(waker);
    int replies = 0;
    auto until = std::chrono::steady_clock::now() + 30s;
    std::uint64_t id = 0;
    while (replies < 3 && std::chrono::steady_clock::now() < until) {
        std::lock_guard lock(*view);
        (void)s->jobs().try_send(folder_job(++id));
        s->set_waker(waker);
        if (s->replies().try_receive().value) ++replies;
    }
    EXPECT_EQ(replies, 3);
    EXPECT_TRUE(eventually([&] { return wakes->load() >= 3; }));
}

// Armed twice: one tick 30 s after the later arming. Armed then cleared:
// none. Armed while a job runs: the tick after that job's reply.
TEST(Supervisor, RefreshSlot) {
    auto twice = recents_worker::Supervisor::start(hub_test::worker("folder-ok"));
    auto cleared = content_worker::Supervisor::start(hub_test::worker("folder-ok"));
    auto busy = preview_worker::Supervisor::start(hub_test::worker("broker-sleep", 31s));
    ASSERT_TRUE(twice && cleared && busy);
    twice->arm_refresh(true);
    cleared->arm_refresh(true);
    ASSERT_TRUE(busy->jobs().try_send(content_worker::Job{std::nullopt, "/d/a.docx", 4, {}, 0}));
    std::this_thread::sleep_for(1s);
    busy->arm_refresh(true);
    // Read before the arming, which reads its own clock: a thread put off
    // between the two would see the tick come early.
    auto later = std::chrono::steady_clock::now();
    twice->arm_refresh(true);
    cleared->arm_refresh(false);
    auto tick = next_reply(*twice, 35s);
    auto after = std::chrono::steady_clock::now() - later;
    EXPECT_EQ(tick.id, 0u);
    EXPECT_EQ(tick.status, supervisor::STATUS_REFRESH);
    EXPECT_GE(after, 30s);
    EXPECT_LE(after, 30s + 500ms);
    EXPECT_FALSE(cleared->replies().try_receive().value.has_value());
    auto first = next_reply(*busy, 10s);
    EXPECT_EQ(first.id, 4u);
    EXPECT_EQ(first.status, 5);
    auto second = next_reply(*busy, 2s);
    EXPECT_EQ(second.id, 0u);
    EXPECT_EQ(second.status, supervisor::STATUS_REFRESH);
    EXPECT_FALSE(twice->replies().receive_for(500ms).value.has_value());
}

}  // namespace TAVRINEL_FILE_LOCAL

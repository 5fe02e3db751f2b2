/*
 * Sends jobs to a running dictionary supervisor and checks the replies that come back. A job goes
 * in through jobs(), and its outcome returns through replies() under the job's own number,
 * including when the job cannot be encoded or the program cannot be started. Two further tests
 * interrupt a run, once by releasing the supervisor and once by cancelling the job.
 */
#include "tavrinel-hub/bridge/workers/dictionary/dictionary_supervisor.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace std::chrono_literals;
using namespace tavrinel_hub::dictionary_worker;
using tavrinel_hub::content_worker::WorkerCommand;

WorkerCommand real_worker() {
    return {TAVRINEL_HUB_PROGRAM, {"--dictionary-worker"}, hub_test::TEST_DEADLINE};
}

// A timeout records a failure and yields a default Reply, so the caller's own checks still run
// instead of reading an empty optional.
Reply next_reply(Supervisor& s) {
    auto got = s.replies().receive_for(30s);
    EXPECT_TRUE(got.value.has_value());
    return got.value.value_or(Reply{});
}

TEST(DictionarySupervisor, WhatEachWorkerGivesThePage) {
    tavrinel_testing::TempDir dir{"hub-dictionary"};
    struct Case {
        const char* name;
        WorkerCommand command;
        Job job;
        std::uint8_t status;
    } cases[] = {
        {"the real worker", real_worker(), Job{Scan{dir.path()}, 4, {}}, STATUS_DONE},
        {"a job frame echoed back", hub_test::worker("echo"), Job{Scan{dir.path()}, 5, {}}, 7},
        {"a worker that writes nothing", hub_test::worker("silent"), Job{Scan{dir.path()}, 6, {}}, 7},
        // Never started: the action cannot be encoded.
        {"an empty folder path", WorkerCommand{"/nonexistent/worker", {}, 1s}, Job{Scan{""}, 7, {}}, STATUS_INVALID},
        {"a missing worker program", WorkerCommand{"/nonexistent/worker", {}, 1s}, Job{Scan{dir.path()}, 8, {}}, 8},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = start_supervisor(c.command);
        ASSERT_TRUE(s.has_value());
        // Read before the job is moved into the queue, as c.job must not be relied on afterwards.
        std::uint64_t number = c.job.number;
        ASSERT_TRUE(s->jobs().try_send(std::move(c.job)));
        auto r = next_reply(*s);
        EXPECT_EQ(r.id, number);
        EXPECT_EQ(r.status, c.status);
        if (c.status != STATUS_DONE) {
            EXPECT_FALSE(r.dictionaries || r.snapshot || r.confirmed);
            EXPECT_TRUE(r.recovered.empty());
        }
    }
}

TEST(DictionarySupervisor, ReleasedDuringARunEndsTheThread) {
    auto s = start_supervisor(hub_test::worker("sleep"));
    ASSERT_TRUE(s.has_value());
    // This copy outlives the supervisor, so the alive flag can still be read after s.reset().
    auto shared = s->shared();
    ASSERT_TRUE(s->jobs().try_send(Job{Scan{"/d"}, 1, {}}));
    // Gives the thread time to take the job, so that the release falls inside a run.
    std::this_thread::sleep_for(200ms);
    s.reset();
    auto until = std::chrono::steady_clock::now() + 5s;
    while (shared->alive.load() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(shared->alive.load());
}

TEST(DictionarySupervisor, ACancelledScanEndsAsCancelled) {
    auto s = start_supervisor(hub_test::worker("sleep"));
    ASSERT_TRUE(s.has_value());
    auto cancel = tavrinel_base::CancelToken::make();
    ASSERT_TRUE(s->jobs().try_send(Job{Scan{"/d"}, 3, cancel}));
    std::this_thread::sleep_for(100ms);
    cancel.cancel();
    EXPECT_EQ(next_reply(*s).status, 6);
    // Cancelling ends the job, not the thread.
    EXPECT_TRUE(s->alive());
}

}  // namespace TAVRINEL_FILE_LOCAL

/*
 * Checks that jobs handed to a JobThread run in hand order, once with a thread behind it and once
 * with a starter that throws, so that the jobs run in the calling thread. Both cases share one
 * body: three jobs as a batch, a fourth alone, then a last job that fulfils the promise the test
 * waits on.
 */
#include "tavrinel-base/job_thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_base::JobThread;

void refused(std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

// Jobs run in the order handed, across hands, on the thread; when no thread
// can start they run where they are handed, before the hand returns.
TEST(JobThread, JobsRunInTheOrderHandedOnItsThreadOrHere) {
    JobThread without(refused);
    struct Case {
        const char* what;
        JobThread& jobs;
        bool running;
    };
    const Case cases[] = {
        {"the process's thread", tavrinel_base::job_thread(), true},
        {"no thread could start", without, false},
    };
    for (const Case& c : cases) {
        std::mutex mutex;
        std::vector<int> order;
        std::vector<std::thread::id> threads;
        const auto job = [&](int n) {
            // n is copied because it is gone once job returns; the mutex and vectors are captured
            // by reference, so they must outlive the run.
            return [&, n] {
                std::lock_guard lock(mutex);
                order.push_back(n);
                threads.push_back(std::this_thread::get_id());
            };
        };
        std::vector<JobThread::Job> first;
        for (int n = 0; n < 3; ++n) first.push_back(job(n));
        c.jobs.hand(std::move(first));
        c.jobs.hand(job(3));
        std::promise<void> done;
        c.jobs.hand([&] { done.set_value(); });
        // Has to come before the wait on done, or a job run after the hand returned would still be
        // counted.
        if (!c.running) {
            std::lock_guard lock(mutex);
            EXPECT_EQ(order.size(), 4u) << c.what << ": not run before the hand returned";
        }
        done.get_future().get();
        EXPECT_EQ(c.jobs.running(), c.running) << c.what;
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3})) << c.what;
        for (const std::thread::id id : threads) EXPECT_EQ(id == std::this_thread::get_id(), !c.running) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

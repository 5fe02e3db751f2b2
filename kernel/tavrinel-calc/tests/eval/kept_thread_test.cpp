// The recalculation thread a calling thread keeps across recalculations:
// each job still gets the whole stack, a failure reaches its caller, and
// threads that recalculate at once each keep their own.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "tavrinel-calc/eval/eval.h"

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

namespace ev = tavrinel_calc::eval;

struct Seen {
    pthread_t thread{};
    std::size_t stack = 0;
};

void note_thread(void* p) {
    auto& seen = *static_cast<Seen*>(p);
    seen.thread = pthread_self();
    pthread_attr_t attr;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    void* low = nullptr;
    pthread_attr_getstack(&attr, &low, &seen.stack);
    pthread_attr_destroy(&attr);
}

void fail_with_text(void* p) {
    throw std::runtime_error(*static_cast<std::string*>(p));
}

void nested(void* p) {
    ev::run_on_recalc_thread(note_thread, p);
}

std::string lambda_depth(int n) {
    return "=LET(f,LAMBDA(g,n,IF(n=0,0,1+g(g,n-1))),f(f," + std::to_string(n) + "))";
}

// A1 reads A2 on demand, and so on down: one stack frame after another.
void on_demand_chain(Book& b, int cells) {
    for (int r = 1; r < cells; ++r)
        b.set("A" + std::to_string(r), "=" + std::string(20, '-') + "INDIRECT(\"A" + std::to_string(r + 1) + "\")+1");
    b.set("A" + std::to_string(cells), "=1");
}

TEST(KeptThread, JobsRunOffTheCallerWithTheWholeStack) {
    Seen first, second, inner;
    ev::run_on_recalc_thread(note_thread, &first);
    ev::run_on_recalc_thread(note_thread, &second);
    ev::run_on_recalc_thread(nested, &inner);
    EXPECT_FALSE(pthread_equal(first.thread, pthread_self()));
    EXPECT_TRUE(pthread_equal(first.thread, second.thread));
    EXPECT_GE(first.stack, ev::recalc_stack_size() - (1u << 20));
    EXPECT_GE(second.stack, first.stack);
    // A job's own recalculation gets a thread of its own, not a deadlock.
    EXPECT_FALSE(pthread_equal(inner.thread, first.thread));
    EXPECT_GE(inner.stack, first.stack);
}

TEST(KeptThread, AFailureReachesTheCallerAndTheNextJobRuns) {
    for (const std::string text : {"первая / first", "вторая / second"}) {
        std::string said = text;
        try {
            ev::run_on_recalc_thread(fail_with_text, &said);
            ADD_FAILURE() << "no exception for " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), text);
        }
        Seen after;
        ev::run_on_recalc_thread(note_thread, &after);
        EXPECT_NE(after.stack, 0u);
    }
}

// A deep recursion uses much of the kept stack; the recalculations after it,
// deep or not, must find it whole.
TEST(KeptThread, DeepRecalculationsInARowKeepTheirDepth) {
    struct Case {
        int chain, lambda;
        std::string want;
    };
    for (const Case& c : {Case{3'000, 0, "3000"}, Case{0, 5, "5"}, Case{3'000, 0, "3000"}, Case{0, 1'000, "1000"},
                          Case{200, 0, "200"}}) {
        Book b;
        if (c.chain)
            on_demand_chain(b, c.chain);
        else
            b.set("A1", lambda_depth(c.lambda));
        b.recalc();
        EXPECT_EQ(b.get("A1"), c.want) << c.chain << " " << c.lambda;
    }
}

TEST(KeptThread, ThreadsRecalculatingAtOnceKeepTheirOwn) {
    constexpr int THREADS = 4, ROUNDS = 30;
    std::vector<std::string> got(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([t, &got] {
            Book b;
            b.set("B1", "=A1*2");
            b.set("B2", "=B1+" + std::to_string(t));
            for (int round = 1; round <= ROUNDS; ++round) {
                b.set("A1", std::to_string(round));
                b.recalc();
                if (b.get("B2") != std::to_string(round * 2 + t)) {
                    got[t] = "round " + std::to_string(round) + ": " + b.get("B2");
                    return;
                }
            }
            got[t] = "ok";
        });
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < THREADS; ++t) EXPECT_EQ(got[t], "ok") << "thread " << t;
}

// A process forked without a new program, as a fast death test is, has
// the thread's record but not the thread: its recalculation starts its own.
TEST(KeptThread, AForkedChildRecalculatesOnItsOwn) {
    GTEST_FLAG_SET(death_test_style, "fast");
    Book b;
    b.set("A1", "2");
    b.set("B1", "=A1*3");
    b.recalc();
    ASSERT_EQ(b.get("B1"), "6");
    EXPECT_EXIT(
        {
            b.set("A1", "5");
            b.recalc();
            std::_Exit(b.get("B1") == "15" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

}  // namespace TAVRINEL_FILE_LOCAL

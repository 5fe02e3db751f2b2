#include "tavrinel-hub/bridge/workers/process/worker_process.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/sanitizers.h"
#include "tavrinel-sandbox/child.h"
#include "testing/temp_dir.h"
#include "workers.h"

#if defined(TAVRINEL_ADDRESS_SANITIZER)
// The sanitizer runtime's allocation hooks (its header is not installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*on_malloc)(const volatile void*, std::size_t),
                                                         void (*on_free)(const volatile void*));
#endif

namespace TAVRINEL_FILE_LOCAL {

using namespace std::chrono_literals;
using tavrinel_base::CancelToken;
using tavrinel_hub::content_worker::Outcome;
using tavrinel_hub::content_worker::WorkerCommand;
using tavrinel_hub::worker_process::exchange;
using tavrinel_hub::worker_process::Reply;
namespace fs = std::filesystem;

std::vector<std::uint8_t> text(const std::string& s) {
    return {s.begin(), s.end()};
}

std::vector<std::uint8_t> length_job(std::uint32_t n) {
    std::vector<std::uint8_t> job(4);
    tavrinel_base::store_le32(job.data(), n);
    return job;
}

// Far below a second deadline or a join that waits on a held pipe, far
// above a poll and a teardown on a busy machine.
constexpr auto SLACK = 150ms;

Reply run(const WorkerCommand& command, std::vector<std::uint8_t> job, std::uint32_t limit = 1 << 20) {
    return exchange(command, std::move(job), limit, CancelToken(), CancelToken());
}

// The sleepers a worker noted.
std::vector<pid_t> sleepers(const fs::path& note) {
    std::vector<pid_t> out;
    std::istringstream in(hub_test::read_file(note));
    std::string word;
    while (in >> word)
        if (word == "sleeper") {
            pid_t pid = 0;
            in >> pid;
            out.push_back(pid);
        }
    return out;
}

class Exchange : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv(hub_test::NOTE_VARIABLE, note().c_str(), 1); }
    void TearDown() override { ::unsetenv(hub_test::NOTE_VARIABLE); }
    fs::path note() const { return dir_ / "note"; }
    tavrinel_testing::TempDir dir_{"hub-exchange"};
};

struct Case {
    const char* name;
    const char* mode;
    std::vector<std::uint8_t> job;
    std::uint32_t limit;
    std::optional<std::vector<std::uint8_t>> reply;  // none: Incomplete
};

// Every way a worker that ends by itself may answer: only a whole frame,
// ended by the end of the stream, within the limit, from a worker that
// exits 0, is a reply.
TEST_F(Exchange, RepliesOfWorkersThatEnd) {
    const std::vector<Case> cases = {
        {"an echo", "echo", text("hello"), 1 << 20, text("hello")},
        {"a reply of length 0", "echo", {}, 1 << 20, std::vector<std::uint8_t>{}},
        {"a reply of exactly the limit", "sized", length_job(100), 100, std::vector<std::uint8_t>(100, 'r')},
        {"a reply one byte over the limit", "sized", length_job(101), 100, std::nullopt},
        {"no reply, status 0", "silent", text("x"), 1 << 20, std::nullopt},
        {"a byte after the reply", "trailing", text("x"), 1 << 20, std::nullopt},
        {"status 1 after a whole reply", "exit1", text("x"), 1 << 20, std::nullopt},
        {"a length with fewer bytes behind it", "past-length", text("x"), 1 << 20, std::nullopt},
        {"a 4 GiB claim", "claim-4g", text("x"), 0xFFFFFFFFu, std::nullopt},
        {"a job of exactly the worker's limit", "small", std::vector<std::uint8_t>(16, 'j'), 1 << 20,
         std::vector<std::uint8_t>(16, 'j')},
        {"a job over the worker's limit", "small", std::vector<std::uint8_t>(17, 'j'), 1 << 20, std::nullopt},
        // The worker goes before taking the job: the job is not delivered.
        {"a job the worker never read", "no-read", std::vector<std::uint8_t>(4 << 20, 'j'), 1 << 20, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = run(hub_test::worker(c.mode), c.job, c.limit);
        if (c.reply) {
            ASSERT_TRUE(got.has_value()) << static_cast<int>(got.error());
            EXPECT_EQ(*got, *c.reply);
        } else {
            ASSERT_FALSE(got.has_value());
            EXPECT_EQ(got.error(), Outcome::Incomplete);
        }
    }
    // The worker said why it refused the long job, and stopped there.
    EXPECT_NE(hub_test::read_file(note()).find("frame limit"), std::string::npos);
}

// Workers that do not end by the deadline are ended at it, with what they
// started, within a poll and the teardown (the bench times that closely;
// here the bound only leaves room for a loaded machine).
TEST_F(Exchange, WorkersPastTheirDeadline) {
    const char* modes[] = {"sleep", "reply-then-sleep", "close-and-run", "ignore-term", "fork-sleeper", "hold-pipe"};
    constexpr auto deadline = 300ms;
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        std::filesystem::remove(note());
        auto begin = std::chrono::steady_clock::now();
        auto got = run(hub_test::worker(mode, deadline), text("job"));
        auto took = std::chrono::steady_clock::now() - begin;
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), Outcome::TimedOut);
        EXPECT_GE(took, deadline);
        EXPECT_LE(took, deadline + SLACK);
        for (pid_t pid : sleepers(note())) EXPECT_TRUE(hub_test::gone_within(pid, 100ms)) << pid;
        EXPECT_EQ(hub_test::children().all, 0u);
    }
}

TEST_F(Exchange, FlagsAndMissingPrograms) {
    auto before = tavrinel_sandbox::child::started_count();
    for (int which = 0; which < 2; ++which) {
        CancelToken cancel = CancelToken::make(), stop = CancelToken::make();
        (which == 0 ? cancel : stop).cancel();
        auto got = exchange(hub_test::worker("echo"), text("x"), 100, cancel, stop);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), Outcome::Cancelled);
    }
    EXPECT_EQ(tavrinel_sandbox::child::started_count(), before) << "a set flag starts nothing";

    WorkerCommand missing{dir_ / "no-such-program", {"--test-echo"}, 3s};
    auto got = run(missing, text("x"));
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), Outcome::Unavailable);

    // Set while the worker runs: it and its sleeper go at the next look.
    for (bool use_stop : {false, true}) {
        std::filesystem::remove(note());
        CancelToken cancel = CancelToken::make(), stop = CancelToken::make();
        std::thread later([&] {
            // Once the worker runs and has started its sleeper.
            auto limit = std::chrono::steady_clock::now() + 10s;
            while (sleepers(note()).empty() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(5ms);
            (use_stop ? stop : cancel).cancel();
        });
        auto r = exchange(hub_test::worker("fork-sleeper"), text("x"), 100, cancel, stop);
        later.join();
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), Outcome::Cancelled);
        auto noted = sleepers(note());
        ASSERT_EQ(noted.size(), 1u);
        EXPECT_TRUE(hub_test::gone_within(noted[0], 100ms));
    }
}

// What the worker's program sees from its first instruction on.
TEST_F(Exchange, TheWorkerIsConfinedBeforeItRuns) {
    ::setenv("QUOBRIX_HUB_LEASE_FD", "7", 1);
    ::setenv("HUB_TEST_KEPT", "kept value", 1);
    auto got = run(hub_test::worker("limits"), text("x"));
    ::unsetenv("QUOBRIX_HUB_LEASE_FD");
    ASSERT_TRUE(got.has_value());
    std::string seen(got->begin(), got->end());
    auto env_at = seen.find("--\n");
    std::string limits = seen.substr(0, env_at);
    std::string rest = seen.substr(env_at + 3);
    std::string env = rest.substr(0, rest.find("--\n"));
    std::string folder = rest.substr(rest.find("--\n") + 3);
    EXPECT_EQ(env.find("QUOBRIX_HUB_LEASE_FD"), std::string::npos);
    EXPECT_NE(env.find("HUB_TEST_KEPT=kept value\n"), std::string::npos);
    EXPECT_EQ(folder, fs::current_path().string() + "\n");
#if defined(TAVRINEL_ADDRESS_SANITIZER)
    // The sanitizer's allocator holds the limit instead of the address space.
    EXPECT_NE(env.find("soft_rss_limit_mb=512"), std::string::npos) << env;
#elif defined(TAVRINEL_THREAD_SANITIZER)
    // The thread sanitizer's build runs its workers unlimited.
#else
    auto row = [&](const std::string& name) {
        auto at = limits.find(name);
        return at == std::string::npos ? std::string() : limits.substr(at, limits.find('\n', at) - at);
    };
    EXPECT_NE(row("Max address space").find("536870912"), std::string::npos) << limits;
    EXPECT_NE(row("Max data size").find("536870912"), std::string::npos) << limits;
#endif
}

TEST_F(Exchange, MemoryPastTheLimitIsRefused) {
    auto got = run(hub_test::worker("allocate", 20s), text("x"));
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), Outcome::Incomplete);
}

#if defined(TAVRINEL_ADDRESS_SANITIZER)
std::atomic<std::size_t> largest_allocation{0};
void on_malloc(const volatile void*, std::size_t size) {
    std::size_t seen = largest_allocation.load();
    while (size > seen && !largest_allocation.compare_exchange_weak(seen, size)) {}
}
void on_free(const volatile void*) {}
#endif

// A length is believed only as far as its bytes come.
TEST_F(Exchange, ALengthClaimAllocatesNothing) {
#if defined(TAVRINEL_ADDRESS_SANITIZER)
    __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
    largest_allocation = 0;
    auto got = run(hub_test::worker("claim-4g"), text("x"), 0xFFFFFFFFu);
    EXPECT_FALSE(got.has_value());
    EXPECT_LT(largest_allocation.load(), std::size_t{1} << 20);
#else
    GTEST_SKIP() << "the allocation hook needs the sanitizer's allocator";
#endif
}

TEST_F(Exchange, AThousandExchangesLeaveNothingBehind) {
    // The first start brings the program's one forking thread, which stays.
    ASSERT_TRUE(run(hub_test::worker("echo"), text("warm")).has_value());
    auto fds = hub_test::open_descriptors();
    auto threads = hub_test::threads();
    for (int i = 0; i < 1000; ++i) {
        auto got = run(hub_test::worker("echo"), text(std::to_string(i)));
        ASSERT_TRUE(got.has_value()) << i;
        ASSERT_EQ(std::string(got->begin(), got->end()), std::to_string(i));
    }
    EXPECT_EQ(hub_test::open_descriptors(), fds);
    EXPECT_EQ(hub_test::threads(), threads);
    auto left = hub_test::children();
    EXPECT_EQ(left.all, 0u);
    EXPECT_EQ(left.zombies, 0u);
}

TEST_F(Exchange, SixtyFourAtOnce) {
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int i = 0; i < 64; ++i)
        threads.emplace_back([&, i] {
            // Sixty-four sanitized starts at once may take seconds on a busy machine.
            bool sleeper = i % 8 == 0;
            auto got = run(hub_test::worker(sleeper ? "sleep" : "echo", sleeper ? 2s : 60s), text(std::to_string(i)));
            bool right = sleeper ? (!got && got.error() == Outcome::TimedOut)
                                 : (got && std::string(got->begin(), got->end()) == std::to_string(i));
            if (right) ++good;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), 64);
    EXPECT_EQ(hub_test::children().all, 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL

// A recalculation under an address-space limit, as a confined worker runs
// it: its thread and the pool's ask for what the process can still map.
// Each case runs in a fresh process of its own (a death test re-run alone),
// where the limit is set before the first recalculation.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine_fixture.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/eval/pool.h"

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

namespace ev = tavrinel_calc::eval;
constexpr std::size_t MIB = 1ull << 20;

// What the process maps now (a sanitizer's shadow among it), from /proc.
std::size_t mapped_now() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Leaves the process `room` bytes more to map.
void limit_room(std::size_t room) {
    const rlim_t at = mapped_now() + room;
    rlimit limit{at, at};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) std::abort();
}

[[noreturn]] void end(bool ok, const std::string& said) {
    std::fprintf(stderr, "%s\n", said.c_str());
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
}

// Two sheets, a name, a cross-sheet total and enough rows for the pool.
std::string recalculated() {
    Book b;
    b.wb.add_sheet("Итоги");
    b.wb.parallel_from = 1;
    for (int r = 1; r <= 2'000; ++r) {
        b.set("A" + std::to_string(r), std::to_string(r));
        b.set("B" + std::to_string(r), "=A" + std::to_string(r) + "*2");
    }
    b.set("A1", "=SUM(Sheet1!B1:B2000)", 1);
    b.set("A2", "=A1/Sheet1!A2000", 1);
    try {
        b.recalc();
    } catch (const std::exception& e) {
        return e.what();
    }
    return b.get("A1", 1) + " " + b.get("A2", 1);
}

class RecalcStack : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Main asked for 512 MiB whatever the room, so every recalculation under a
// 512 MiB worker's limit failed to start its thread.
TEST_F(RecalcStack, ABookRecalculatesWithinTheRoomLeft) {
    for (std::size_t room : {64 * MIB, 256 * MIB, 512 * MIB}) {
        EXPECT_EXIT(
            {
                limit_room(room);
                const std::string got = recalculated();
                end(got == "4002000 2001", got);
            },
            ::testing::ExitedWithCode(0), "")
            << room / MIB << " MiB";
    }
}

// A share of the room, within the bounds; the pool starts only the workers
// whose stacks fit their shares, and none past the room.
TEST_F(RecalcStack, TheStackIsAShareOfTheRoom) {
    struct Case {
        std::size_t room, low, high;
    };
    for (Case c : {Case{64 * MIB, 14 * MIB, 16 * MIB}, Case{256 * MIB, 62 * MIB, 64 * MIB},
                   Case{16 * MIB, ev::RECALC_STACK_FLOOR, ev::RECALC_STACK_FLOOR},
                   Case{8ull << 30, ev::RECALC_STACK, ev::RECALC_STACK}}) {
        EXPECT_EXIT(
            {
                limit_room(c.room);
                const std::size_t stack = ev::recalc_stack_size();
                const std::size_t threads = ev::threads_within(ev::MAX_POOL_WORKERS, 8 * MIB);
                const std::size_t fit = std::min<std::size_t>(ev::MAX_POOL_WORKERS, c.room / (32 * MIB));
                end(stack >= c.low && stack <= c.high && threads + 1 >= fit && threads <= fit,
                    std::to_string(stack / MIB) + " MiB, " + std::to_string(threads) + " threads");
            },
            ::testing::ExitedWithCode(0), "")
            << c.room / MIB << " MiB of room";
    }
}

// The depth guard reads the stack the thread got: far past it, a formula
// answers #CALC! instead of overflowing the smaller stack.
TEST_F(RecalcStack, DeepFormulasEndWithinTheStackGot) {
    EXPECT_EXIT(
        {
            limit_room(64 * MIB);
            Book b;
            b.set("A1", "=LET(f,LAMBDA(g,n,IF(n=0,0,1+g(g,n-1))),f(f,1000000))");
            b.set("A2", "=LET(f,LAMBDA(g,n,IF(n=0,0,1+g(g,n-1))),f(f,100))");
            b.recalc();
            const std::string got = b.get("A1") + " " + b.get("A2");
            end(got == "#CALC! 100", got);
        },
        ::testing::ExitedWithCode(0), "");
}

// With less room than the floor the thread cannot start, and says so.
TEST_F(RecalcStack, AThreadThatCannotStartSaysWhy) {
    EXPECT_EXIT(
        {
            limit_room(2 * MIB);
            bool said = false;
            try {
                ev::run_on_recalc_thread([](void*) {}, nullptr);
            } catch (const ev::ThreadUnavailable& e) {
                said = std::string(e.what()).starts_with("поток пересчёта / recalculation thread: ");
            }
            end(said, said ? "said" : "not said");
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace TAVRINEL_FILE_LOCAL

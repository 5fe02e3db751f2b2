// The program started again, timed to its first instruction: posix_spawn
// returns once the child has been through exec, so the call's own time is
// that. Beside it, posix_spawn of /bin/true with standard input on
// /dev/null, the floor of any start. Each child is gone before the next
// start, outside the timing (spawn_self's collected by its waiter thread).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "tavrinel-platform/spawn.h"

extern char** environ;

namespace {

namespace tp = tavrinel_platform;

void BM_SpawnSelf(benchmark::State& state) {
    const tp::SelfArgument args[] = {tp::SelfArgument::word("--bench-exit"), tp::SelfArgument::path("a.docx")};
    const bool with_text = state.range(0) != 0;
    for (auto _ : state) {
        const auto pid = with_text ? tp::spawn_self(args, "пароль") : tp::spawn_self(args);
        if (!pid) {
            state.SkipWithError(pid.error().c_str());
            return;
        }
        // Gone before the next start, as /bin/true's below: no start waits
        // behind the one before.
        state.PauseTiming();
        while (::kill(*pid, 0) == 0) ::usleep(100);
        state.ResumeTiming();
    }
    state.SetLabel(with_text ? "stdin text" : "stdin /dev/null");
}
BENCHMARK(BM_SpawnSelf)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_PosixSpawnTrue(benchmark::State& state) {
    char name[] = "/bin/true";
    char* argv[] = {name, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    for (auto _ : state) {
        pid_t pid = -1;
        if (posix_spawn(&pid, name, &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("posix_spawn");
            break;
        }
        state.PauseTiming();
        waitpid(pid, nullptr, 0);
        state.ResumeTiming();
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_PosixSpawnTrue)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // The started copy takes its input, as a new window takes its password, and ends.
    if (argc >= 2 && std::strcmp(argv[1], "--bench-exit") == 0) {
        char buf[256];
        while (::read(0, buf, sizeof buf) > 0) {}
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

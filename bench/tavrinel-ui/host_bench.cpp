// The host loop's own cost per frame: a burst of events (a few moves, a
// press and release, a wheel step, two keys, a typed letter) mapped into
// the interaction, one frame of a program that draws nothing, the requests
// compared and nothing presented (the headless driver counts instead).
// Beside it, an empty loop over the same events: a visit of each with
// nothing done, and one call per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_fonts.h"
#include "tavrinel-ui/host/headless.h"

namespace {

namespace host = tavrinel_ui::host;
namespace tp = tavrinel_platform;

std::vector<tp::Event> burst(int i) {
    const double x = 100 + i % 50;
    return {tp::event::MouseMove{x, 80},
            tp::event::MouseMove{x + 1, 81},
            tp::event::MouseButton{true, x + 1, 81},
            tp::event::MouseButton{false, x + 1, 81},
            tp::event::Wheel{0, 40},
            tp::event::Key{tp::key::Down, {}, std::nullopt},
            tp::event::Key{'s', {false, true, false, false}, std::nullopt},
            tp::event::Key{tp::key::Other, {}, "ы"}};
}

class Empty final : public host::Program {
  public:
    void frame(host::Frame&) override {}
};

void BM_HostLoop_EmptyFrame(benchmark::State& state) {
    Empty program;
    // The loop's cost with every frame painted whole, as frame timings take it.
    auto driver = host::Headless::create(program, ui_bench::fonts(), 1440, 900, 1, {.full_frames = true});
    if (!driver) {
        state.SkipWithError("no driver");
        return;
    }
    (*driver)->frame();
    std::vector<std::vector<tp::Event>> bursts;
    for (int i = 0; i < 64; ++i) bursts.push_back(burst(i));
    std::size_t n = 0;
    for (auto _ : state) {
        for (const tp::Event& e : bursts[n++ % bursts.size()]) (*driver)->post(e);
        benchmark::DoNotOptimize((*driver)->pump());
    }
}
BENCHMARK(BM_HostLoop_EmptyFrame)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The floor: the same events queued and visited, and one call a frame.
void BM_EmptyLoop_SameEvents(benchmark::State& state) {
    std::vector<std::vector<tp::Event>> bursts;
    for (int i = 0; i < 64; ++i) bursts.push_back(burst(i));
    std::vector<tp::Event> queue;
    std::size_t n = 0, seen = 0;
    void (*volatile frame)(std::size_t&) = [](std::size_t& s) { ++s; };
    for (auto _ : state) {
        for (const tp::Event& e : bursts[n++ % bursts.size()]) queue.push_back(e);
        for (const tp::Event& e : queue) std::visit([&](const auto&) { ++seen; }, e);
        queue.clear();
        frame(seen);
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_EmptyLoop_SameEvents)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

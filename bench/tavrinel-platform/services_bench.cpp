// The accessibility tree's frame hand-over and the dump walk at 5,000
// nodes (no display needed: the tree is the window's object model), and the
// start-up read of the desktop's preferences: run it once on a bus with the
// stand-in portal (theme.sh) and once with none.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tavrinel-platform/desktop/portal.h"
#include "tavrinel-platform/uia/bridge.h"

namespace {

namespace tp = tavrinel_platform;

// Cells from `first` on, a hundred to a row.
std::vector<tp::AccessNode> frame(std::size_t count, std::size_t first = 0) {
    std::vector<tp::AccessNode> nodes(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = first + k;
        nodes[k].id = 0x9e3779b97f4a7c15ull * (i + 1);
        nodes[k].name = "Ячейка " + std::to_string(i);
        nodes[k].role = static_cast<tp::Role>(i % 8);
        nodes[k].rect = {double(k % 100) * 20, double(k / 100) * 18, 20, 18};
    }
    return nodes;
}

void BM_UpdateAccessibility(benchmark::State& state) {
    tavrinel_platform::uia::Bridge bridge(
        "Окно", [] {}, nullptr);
    // The shell hands over its list only when it differs from the last:
    // here a scroll by one row and back, every identity and name moved.
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<tp::AccessNode> frames[] = {frame(count), frame(count, 100)};
    std::size_t turn = 0;
    for (auto _ : state) {
        bridge.update(frames[turn], 1.5);
        turn ^= 1;
    }
}
BENCHMARK(BM_UpdateAccessibility)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_DumpWalk(benchmark::State& state) {
    tavrinel_platform::uia::Bridge bridge(
        "Окно", [] {}, nullptr);
    bridge.update(frame(static_cast<std::size_t>(state.range(0))), 1.5);
    for (auto _ : state) {
        auto entries = bridge.snapshot();
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_DumpWalk)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_PortalOpen(benchmark::State& state) {
    for (auto _ : state) {
        auto portal = tavrinel_platform::desktop::Portal::open();
        benchmark::DoNotOptimize(portal.get());
    }
    state.SetLabel(std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr ? "bus" : "no bus");
}
BENCHMARK(BM_PortalOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

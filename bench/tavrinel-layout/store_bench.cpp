// The font store's first use: reading and verifying the thirty bundle files
// and registering them, and the heap the store holds beyond the bundle's own
// bytes (the faces view those bytes rather than copying them).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "peak_heap.h"
#include "tavrinel-fontpack/fontpack.h"
#include "tavrinel-layout/font.h"

namespace {

using tavrinel_layout::font::FontStore;

tavrinel_fontpack::Bundle fresh_bundle() {
    return tavrinel_fontpack::Bundle(tavrinel_fontpack::manifest(),
                                     [] { return std::vector<std::filesystem::path>{TAVRINEL_FONTS_BUILD_DIR}; });
}

void FirstUse_FontStore(benchmark::State& state) {
    for (auto _ : state) {
        auto bundle = fresh_bundle();
        auto store = FontStore::from_bundle([&](std::string_view n) { return bundle.get(n); });
        if (!store) return state.SkipWithError(store.error().text.c_str());
        benchmark::DoNotOptimize(store->faces.size());
    }
}

void Memory_FontStore(benchmark::State& state) {
    auto bundle = fresh_bundle();
    std::size_t bundle_bytes = 0, store_bytes = 0;
    for (auto _ : state) {
        {
            peak_heap::Scope whole;
            auto warm = fresh_bundle();
            for (auto name : tavrinel_layout::font::BUNDLE_FONTS) benchmark::DoNotOptimize(warm.get(name));
            bundle_bytes = whole.above_start();
        }
        for (auto name : tavrinel_layout::font::BUNDLE_FONTS) bundle.get(name);
        peak_heap::Scope only_store;
        auto store = FontStore::from_bundle([&](std::string_view n) { return bundle.get(n); });
        benchmark::DoNotOptimize(store->faces.size());
        store_bytes = only_store.above_start();
    }
    state.counters["bundle_heap_MB"] = static_cast<double>(bundle_bytes) / 1e6;
    state.counters["store_heap_MB"] = static_cast<double>(store_bytes) / 1e6;
}

BENCHMARK(FirstUse_FontStore)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Memory_FontStore)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

// The font store's first use: reading and verifying the thirty bundle files
// and registering them, whole and with the CJK pair deferred as the process's
// store has it, and the heap the store holds beyond the bundle's own bytes
// (the faces view those bytes rather than copying them). Then the installed
// fonts' index, built from the system's folders and read back as kept.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "peak_heap.h"
#include "tavrinel-fontpack/fontpack.h"
#include "tavrinel-fontpack/system_files.h"
#include "tavrinel-layout/font.h"
#include "tavrinel-layout/system_index.h"

namespace {

using tavrinel_layout::font::FontStore;
using tavrinel_layout::font::SystemIndex;

// The search function returns a single folder, the build tree's font directory, so the benchmarks
// load the fonts built there and not the copies of an installed program.
tavrinel_fontpack::Bundle fresh_bundle() {
    return tavrinel_fontpack::Bundle(tavrinel_fontpack::manifest(),
                                     [] { return std::vector<std::filesystem::path>{TAVRINEL_FONTS_BUILD_DIR}; });
}

// The bundle is made inside the timed loop, so each iteration pays for fetching the fonts as well
// as registering them. A store error skips the benchmark with the store's own text.
void FirstUse_FontStore(benchmark::State& state) {
    for (auto _ : state) {
        auto bundle = fresh_bundle();
        // The callback holds the bundle by reference. Declared first, the bundle is destroyed
        // after the store.
        auto store = FontStore::from_bundle([&](std::string_view n) { return bundle.get(n); });
        if (!store) return state.SkipWithError(store.error().text.c_str());
        benchmark::DoNotOptimize(store->faces.size());
    }
}

void FirstUse_FontStoreDeferred(benchmark::State& state) {
    for (auto _ : state) {
        auto bundle = fresh_bundle();
        // The last argument is the one difference from FirstUse_FontStore, so the gap between the
        // two times is what deferring saves.
        auto store = FontStore::from_bundle([&](std::string_view n) { return bundle.get(n); }, true);
        if (!store) return state.SkipWithError(store.error().text.c_str());
        benchmark::DoNotOptimize(store->faces.size());
    }
}

void Installed_IndexBuilt(benchmark::State& state) {
    // Listing the folders stays outside the loop and out of the time.
    const auto dirs = tavrinel_fontpack::system_font_dirs();
    std::size_t entries = 0;
    for (auto _ : state) entries = SystemIndex::build(dirs).entries.size();
    state.counters["faces"] = static_cast<double>(entries);
}

void Installed_IndexKept(benchmark::State& state) {
    const auto dirs = tavrinel_fontpack::system_font_dirs();
    // The process id keeps two runs at once from sharing a file. The untimed call that follows
    // gives the loop an index to read back.
    const auto kept = std::filesystem::temp_directory_path() / ("tavrinel-bench-index-" + std::to_string(::getpid()));
    (void)SystemIndex::kept_or_built(dirs, kept);
    bool was_kept = false;
    for (auto _ : state) benchmark::DoNotOptimize(SystemIndex::kept_or_built(dirs, kept, &was_kept).entries.size());
    // Removed before the check, so the file goes even when the benchmark is reported as skipped.
    std::filesystem::remove(kept);
    if (!was_kept) state.SkipWithError("the kept index was not read back");
}

void Memory_FontStore(benchmark::State& state) {
    auto bundle = fresh_bundle();
    std::size_t bundle_bytes = 0, store_bytes = 0;
    for (auto _ : state) {
        {
            // The figure is read while the warm bundle is alive; the bundle is then freed at the
            // end of this block, before the store is measured.
            peak_heap::Scope whole;
            auto warm = fresh_bundle();
            for (auto name : tavrinel_layout::font::BUNDLE_FONTS) benchmark::DoNotOptimize(warm.get(name));
            bundle_bytes = whole.above_start();
        }
        // Fetching every font before the second scope opens puts the bundle's bytes in its
        // starting level, so they are not charged to the store.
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
BENCHMARK(FirstUse_FontStoreDeferred)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Installed_IndexBuilt)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Installed_IndexKept)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// The result is the two heap counters, not the time, so one iteration is enough.
BENCHMARK(Memory_FontStore)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

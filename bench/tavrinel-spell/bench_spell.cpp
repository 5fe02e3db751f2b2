// Loading, checking and suggesting side by side with libhunspell and nuspell
// on Debian's ru_RU and en_US (the inputs come from make_texts.py).
#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <hunspell/hunspell.hxx>
#include <nuspell/dictionary.hxx>

#include "tavrinel-spell/dictionary.h"

namespace {

// The benchmark argument, 0 or 1, indexes this array and every per-language array below, so they
// must all keep the same order.
const char* const NAMES[] = {"ru_RU", "en_US"};
const std::string FOLDER = "/usr/share/hunspell/";

std::string read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Splits on any stretch of whitespace, so repeated blanks and line ends never yield an empty word.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string w;
    while (ss >> w) out.push_back(w);
    return out;
}

// Keeps each non-empty line whole, so unlike split() an entry with a space inside it stays one
// entry.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string l;
    while (std::getline(ss, l))
        if (!l.empty()) out.push_back(l);
    return out;
}

// path(0, ".aff") gives "/usr/share/hunspell/ru_RU.aff"; the installed dictionaries come from
// here, while the benchmark words come from data().
std::string path(int which, const char* ext) {
    return FOLDER + NAMES[which] + ext;
}
std::string data(int which, const char* ext) {
    return std::string(TAVRINEL_BENCH_DATA) + "/" + NAMES[which] + ext;
}

// Both languages load on the first call, whichever index is asked for; later calls only index the
// array.
const tavrinel_spell::Dictionary& ours(int which) {
    static const tavrinel_spell::Dictionary d[2] = {
        *tavrinel_spell::Dictionary::from_bytes(read(path(0, ".aff")), read(path(0, ".dic"))),
        *tavrinel_spell::Dictionary::from_bytes(read(path(1, ".aff")), read(path(1, ".dic")))};
    return d[which];
}
// Returned non-const because Hunspell's spell and suggest are not const members. As in ours(), the
// first call loads both languages.
Hunspell& hun(int which) {
    static Hunspell h0(path(0, ".aff").c_str(), path(0, ".dic").c_str());
    static Hunspell h1(path(1, ".aff").c_str(), path(1, ".dic").c_str());
    return which == 0 ? h0 : h1;
}
const nuspell::Dictionary& nus(int which) {
    // Each element comes from a lambda because nuspell loads into an already constructed object,
    // and the array itself is const. Only the .aff path is passed; nuspell finds the .dic beside
    // it.
    static const nuspell::Dictionary d[2] = {[] {
                                                 nuspell::Dictionary d;
                                                 d.load_aff_dic(path(0, ".aff"));
                                                 return d;
                                             }(),
                                             [] {
                                                 nuspell::Dictionary d;
                                                 d.load_aff_dic(path(1, ".aff"));
                                                 return d;
                                             }()};
    return d[which];
}

// Loading includes reading both files, as the other two do.
void BM_load_ours(benchmark::State& state) {
    int w = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto d = tavrinel_spell::Dictionary::from_bytes(read(path(w, ".aff")), read(path(w, ".dic")));
        // Reading a value out of the result keeps the compiler from dropping the load. The
        // dictionary is destroyed at the end of each iteration, so freeing it is part of the
        // measured time, as it is for the other two libraries.
        benchmark::DoNotOptimize(d->max_word_chars());
    }
    state.SetLabel(NAMES[w]);
}
void BM_load_hunspell(benchmark::State& state) {
    int w = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The constructor does all the reading and parsing, so there is no separate load call to
        // time.
        Hunspell h(path(w, ".aff").c_str(), path(w, ".dic").c_str());
        benchmark::DoNotOptimize(&h);
    }
    state.SetLabel(NAMES[w]);
}
void BM_load_nuspell(benchmark::State& state) {
    int w = static_cast<int>(state.range(0));
    for (auto _ : state) {
        nuspell::Dictionary d;
        d.load_aff_dic(path(w, ".aff"));
        benchmark::DoNotOptimize(&d);
    }
    state.SetLabel(NAMES[w]);
}

// Words for the checking benchmarks, read and split once for both languages and then shared, so
// each library is given the same list in the same order.
const std::vector<std::string>& text(int which) {
    static const std::vector<std::string> t[2] = {split(read(data(0, ".text"))), split(read(data(1, ".text")))};
    return t[which];
}

// Check takes the language index and a word and returns true when the word is accepted; the misses
// are what gets counted.
template <class Check>
void check_text(benchmark::State& state, Check check) {
    int w = static_cast<int>(state.range(0));
    // Fetched before the timing loop, so reading and splitting the text is not measured.
    const auto& words = text(w);
    std::size_t wrong = 0;
    for (auto _ : state)
        for (const auto& word : words) wrong += !check(w, word);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
    // wrong adds up over all iterations, so it is divided back to one pass: 3 iterations with 40
    // misses each give 120 / 3 = 40. The max keeps the divisor from being zero.
    state.counters["misspelt"] = static_cast<double>(wrong / std::max<std::size_t>(1, state.iterations()));
    state.SetLabel(NAMES[w]);
}
void BM_check_ours(benchmark::State& s) {
    check_text(s, [](int w, const std::string& x) { return ours(w).check(x); });
}
void BM_check_hunspell(benchmark::State& s) {
    check_text(s, [](int w, const std::string& x) { return hun(w).spell(x); });
}
void BM_check_nuspell(benchmark::State& s) {
    check_text(s, [](int w, const std::string& x) { return nus(w).spell(x); });
}

// One pass over the words, each timed on its own: median, 99th percentile
// and worst latency in milliseconds.
template <class Suggest>
void suggest_each(benchmark::State& state, const char* ext, Suggest suggest) {
    int w = static_cast<int>(state.range(0));
    // Read by line and before the loop, so file access stays out of every latency.
    auto words = lines(read(data(w, ext)));
    // Untimed: a dictionary loads on its first use, which is no word's time.
    benchmark::DoNotOptimize(suggest(w, "x").data());
    std::vector<double> ms;
    for (auto _ : state) {
        // Emptied at the start of each pass, so the figures below describe the last pass alone.
        ms.clear();
        for (const auto& word : words) {
            auto t0 = std::chrono::steady_clock::now();
            auto out = suggest(w, word);
            benchmark::DoNotOptimize(out.data());
            // The clock is read before out is destroyed, so a latency covers making the
            // suggestions but not freeing them.
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    // The three figures are read by position, so the latencies must be in ascending order first.
    std::sort(ms.begin(), ms.end());
    // For an even count this is the upper of the two middle values: 200 words give ms[100].
    state.counters["median_ms"] = ms[ms.size() / 2];
    // 200 words give index 198, the second slowest; with 100 words or fewer the index is the last
    // one, so p99 equals the worst.
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["worst_ms"] = ms.back();
    state.SetLabel(NAMES[w]);
}
auto ours_suggest = [](int w, const std::string& x) { return ours(w).suggest(x); };
auto hun_suggest = [](int w, const std::string& x) { return hun(w).suggest(x); };
// nuspell fills a vector passed by reference, so this wrapper returns it by value to match the
// other two; creating the vector is therefore within the timed span.
auto nus_suggest = [](int w, const std::string& x) {
    std::vector<std::string> out;
    nus(w).suggest(x, out);
    return out;
};
void BM_suggest_ours(benchmark::State& s) {
    suggest_each(s, ".near", ours_suggest);
}
void BM_suggest_hunspell(benchmark::State& s) {
    suggest_each(s, ".near", hun_suggest);
}
void BM_suggest_nuspell(benchmark::State& s) {
    suggest_each(s, ".near", nus_suggest);
}
// Same procedure and libraries as the .near benchmarks; only the word file differs.
void BM_suggest_long_ours(benchmark::State& s) {
    suggest_each(s, ".long", ours_suggest);
}
void BM_suggest_long_hunspell(benchmark::State& s) {
    suggest_each(s, ".long", hun_suggest);
}
void BM_suggest_long_nuspell(benchmark::State& s) {
    suggest_each(s, ".long", nus_suggest);
}

}  // namespace

// DenseRange(0, 1) registers one benchmark per language. Each is repeated five times for at least
// two seconds, and only the aggregates are printed.
BENCHMARK(BM_load_ours)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_load_hunspell)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_load_nuspell)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_check_ours)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_check_hunspell)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_check_nuspell)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
// A single iteration is enough because the latencies come from the counters; the time in seconds
// is that of the whole word list.
BENCHMARK(BM_suggest_ours)->DenseRange(0, 1)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_suggest_hunspell)->DenseRange(0, 1)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_suggest_nuspell)->DenseRange(0, 1)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_suggest_long_ours)->DenseRange(0, 1)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_suggest_long_hunspell)->DenseRange(0, 1)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_suggest_long_nuspell)->DenseRange(0, 1)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();

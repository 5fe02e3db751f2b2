// Hyphenating every word of a 100,000-word English and German text, beside
// libhyphen's hnj_hyphen_hyphenate2 over the same words, and the first-use
// cost of the German patterns. The words come from Debian's word lists
// (wamerican, wngerman), drawn with a fixed seed.
#include <benchmark/benchmark.h>

#include <hyphen.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tavrinel-hyph/hyph.h"

namespace {

// Draws per language, with replacement, so a word may occur more than once.
constexpr std::size_t WORDS = 100000;

// Builds each language's sample on first request and keeps it in a static, so both libraries run
// over the same words and the returned reference stays valid. Index 0 is English, 1 German; the
// array has no other slot.
const std::vector<std::string>& words(int which) {
    static std::vector<std::string> made[2];
    auto& w = made[which];
    if (w.empty()) {
        const char* list = which == 0 ? "/usr/share/dict/american-english" : "/usr/share/dict/ngerman";
        std::ifstream in(list);
        // The word list is installed only when it can't be opened, which needs apt and the rights
        // to use it. Opening the stream again clears its failed state if it succeeds.
        if (!in) {
            std::system("DEBIAN_FRONTEND=noninteractive apt-get install -y wamerican wngerman > /dev/null");
            in.open(list);
        }
        std::vector<std::string> all;
        // Leaves out empty lines and forms with an apostrophe, such as "dog's".
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line.find('\'') == std::string::npos) all.push_back(line);
        // The standard fixes mt19937's sequence for a seed, and plain modulo keeps the choice the
        // same across standard libraries, which uniform_int_distribution would not. The empty
        // check also prevents a modulo by zero.
        std::mt19937 rng(5);
        for (std::size_t i = 0; i < WORDS && !all.empty(); ++i) w.push_back(all[rng() % all.size()]);
    }
    return w;
}

void Hyphenate_Tavrinel(benchmark::State& state, int which) {
    const auto lang = which == 0 ? tavrinel_hyph::Lang::English : tavrinel_hyph::Lang::German;
    // Asks for the patterns before the loop, so that preparing them is not timed here;
    // FirstUse_GermanPatterns measures that cost.
    tavrinel_hyph::patterns(lang);
    std::size_t pieces = 0;
    for (auto _ : state) {
        // Reset each iteration, so the counter reports one pass over the words however many
        // iterations run. Summing the sizes also makes use of each result.
        pieces = 0;
        for (const auto& w : words(which)) pieces += tavrinel_hyph::hyphenate(w, lang).offsets.size();
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words(which).size()));
}

void Hyphenate_Libhyphen(benchmark::State& state, int which) {
    HyphenDict* dict =
        hnj_hyphen_load(which == 0 ? "/usr/share/hyphen/hyph_en_US.dic" : "/usr/share/hyphen/hyph_de_DE.dic");
    // Without the dictionary the benchmark is reported as an error and the other ones still run.
    if (!dict) return state.SkipWithError("no libhyphen dictionary");
    std::vector<char> hyphens, hyphenated;
    std::size_t marks = 0;
    for (auto _ : state) {
        marks = 0;
        for (const auto& w : words(which)) {
            // libhyphen writes into the caller's buffers, sized from the word's bytes: a 10-byte
            // word gets 15 and 25. The vectors live outside the loops, so their capacity is reused
            // and assign mostly just clears them.
            hyphens.assign(w.size() + 5, 0);
            hyphenated.assign(w.size() * 2 + 5, 0);
            char** rep = nullptr;
            int* pos = nullptr;
            int* cut = nullptr;
            hnj_hyphen_hyphenate2(dict, w.data(), static_cast<int>(w.size()), hyphens.data(), hyphenated.data(), &rep,
                                  &pos, &cut);
            // The library marks positions with digit characters, and an odd digit allows a break.
            // The low bit of the character tells: '1' is 0x31 and counts, '2' is 0x32 and doesn't.
            for (std::size_t i = 0; i < w.size(); ++i) marks += hyphens[i] & 1;
            // The three arrays are allocated by the library only for words whose spelling changes
            // at a break, and belong to the caller. The strings in rep go first, then the arrays.
            if (rep) {
                for (std::size_t i = 0; i < w.size(); ++i) std::free(rep[i]);
                std::free(rep), std::free(pos), std::free(cut);
            }
        }
    }
    hnj_hyphen_free(dict);
    state.counters["breaks"] = static_cast<double>(marks);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words(which).size()));
}

// Parses the pattern text anew in each iteration instead of calling patterns(), so each one pays
// the full cost. Reading max_len through DoNotOptimize keeps the parse from being dropped.
void FirstUse_GermanPatterns(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            tavrinel_hyph::engine::Patterns::parse(tavrinel_hyph::langs::pattern_text(tavrinel_hyph::Lang::German))
                .max_len);
}

// The captured number is the `which` of the functions above. Ours and libhyphen's are registered
// in turn for each language, so the pairs to compare stand together in the report.
BENCHMARK_CAPTURE(Hyphenate_Tavrinel, english, 0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(Hyphenate_Libhyphen, english, 0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(Hyphenate_Tavrinel, german, 1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(Hyphenate_Libhyphen, german, 1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(FirstUse_GermanPatterns)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

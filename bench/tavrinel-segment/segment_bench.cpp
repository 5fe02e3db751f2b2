// Word breaking 1 MB of Thai and of Khmer, beside ICU's dictionary word
// BreakIterator over the same text, and the first-use cost of a word list.
#include <benchmark/benchmark.h>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tavrinel-archive/inflate.h"
#include "tavrinel-segment/segment.h"

namespace {

// Returns the file's bytes still compressed; load does the unpacking. A file that cannot be opened
// gives an empty vector.
std::vector<std::uint8_t> stored(const char* name) {
    std::ifstream in(std::string(TAVRINEL_SEGMENT_DICT) + "/" + name + ".deflate", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Dictionary words in random order, a space after every dozen or so, and
// one made-up word in twenty, to 1 MB.
const std::string& text(int which) {
    // Each language's text is made on first request and kept, so both word breakers work on the
    // same string.
    static std::string made[2];
    std::string& t = made[which];
    if (t.empty()) {
        const auto bytes = stored(which == 0 ? "thai" : "khmer");
        auto words = tavrinel_segment::load(bytes).words;
        std::vector<std::string> list(words.begin(), words.end());
        // Sorting fixes the order the words are picked from. With the constant seed, and mt19937's
        // sequence set by the standard, each run gets the same text.
        std::sort(list.begin(), list.end());
        std::mt19937 rng(11);
        for (int n = 0; t.size() < (1u << 20); ++n) {
            const std::string& w = list[rng() % list.size()];
            // Thai and Khmer letters take 3 bytes in UTF-8, so the half is rounded down to a
            // multiple of 3. A 15-byte word gives 15 / 2 = 7, then 6: its first two letters go in
            // front of the whole word.
            t += n % 20 == 19 ? w.substr(0, w.size() / 2 / 3 * 3) + w : w;
            if (n % 12 == 11) t += ' ';
        }
    }
    return t;
}

void Breaks_Tavrinel(benchmark::State& state, int which) {
    const std::string& t = text(which);
    tavrinel_segment::word_breaks(t);  // the list loads outside the timing
    std::size_t found = 0;
    for (auto _ : state) found = tavrinel_segment::word_breaks(t).size();
    state.counters["breaks"] = static_cast<double>(found);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.size()));
}

void Breaks_Icu(benchmark::State& state, int which) {
    const std::string& t = text(which);
    // ICU works on UTF-16; the conversion stays outside the timing. The iterator refers to this
    // string, so it must outlive the loop.
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(t);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createWordInstance(icu::Locale(which == 0 ? "th" : "km"), status));
    it->setText(u);
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        // first() returns the boundary at 0, so the count includes the start of the text.
        for (std::int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) ++found;
    }
    state.counters["breaks"] = static_cast<double>(found);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.size()));
}

// The compressed file is read once beforehand, so each pass measures unpacking and building the
// list, not the disk.
void FirstUse_KhmerList(benchmark::State& state) {
    const auto bytes = stored("khmer");
    for (auto _ : state) benchmark::DoNotOptimize(tavrinel_segment::load(bytes).words.size());
}

// The last captured number picks the language, 0 for Thai and 1 for Khmer, in text() and in the
// ICU locale.
BENCHMARK_CAPTURE(Breaks_Tavrinel, thai, 0)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(Breaks_Icu, thai, 0)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(Breaks_Tavrinel, khmer, 1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(Breaks_Icu, khmer, 1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(FirstUse_KhmerList)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

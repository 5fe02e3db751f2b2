// NFC, bidi levels and line-break opportunities side by side with ICU (and
// fribidi for bidi) on a few megabytes of mixed Latin, Cyrillic, Arabic and
// CJK paragraphs. The references get their input in the form they work on
// (UTF-16 or UTF-32 converted beforehand); ours read UTF-8.
#include "tavrinel-unicode/bidi.h"
#include "tavrinel-unicode/linebreak.h"
#include "tavrinel-unicode/normalize.h"
#include "tavrinel-unicode/utf.h"

#include <benchmark/benchmark.h>
#include <fribidi.h>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/ubidi.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <random>
#include <string>
#include <vector>

namespace {

namespace tu = tavrinel_unicode;

// Builds one reproducible set of mixed-script paragraphs and times NFC, bidi levels and line
// breaks on it. The NFC and line-break runs take the whole text joined by newlines, while the bidi
// runs take one paragraph at a time. The joined, UTF-16 and UTF-32 forms are derived from the
// paragraphs on first use and kept in function-local statics, so every run sees the same text.
// Each run hands its result to DoNotOptimize, so the compiler has to keep the work.
const std::vector<std::string>& paragraphs() {
    static const std::vector<std::string> result = [] {
        // One word is split into two literals because a hex escape takes in every hex digit after
        // it; an e written straight after \x9F would become part of the escape.
        const char* latin[] = {"the",
                               "quick",
                               "brown",
                               "fox",
                               "caf\xC3\xA9",
                               "na\xC3\xAFve",
                               "re\xCC\x81sume\xCC\x81",
                               "Stra\xC3\x9F"
                               "e",
                               "(see",
                               "page",
                               "12.5%),",
                               "and",
                               "\xE2\x80\x9Cquoted\xE2\x80\x9D",
                               "text.",
                               "x\xCC\xA3\xCC\x82"};
        const char* cyrillic[] = {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xD0\xBC\xD0\xB8\xD1\x80",
                                  "\xD0\xB9\xD0\xBE\xD0\xB6", "\xD0\xB8\xCC\x86", "\xD0\xB4\xD0\xBE\xD0\xBC"};
        const char* arabic[] = {
            "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", "\xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85",
            "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8", "\xD9\xA1\xD9\xA2\xD9\xA3", "(\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85)"};
        const char* cjk[] = {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE4\xB8\xAD\xE6\x96\x87\xE3\x80\x82",
                             "\xE3\x81\x8B\xE3\x81\xAA", "\xE3\x80\x8C\xE6\x96\x87\xE3\x80\x8D",
                             "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4"};
        // The fixed seed gives the same text in every run of the program, so timings can be
        // compared.
        std::mt19937 rng(3);
        std::vector<std::string> out;
        std::size_t total = 0;
        // The size is checked between paragraphs, so the text passes 4 MiB by less than one
        // paragraph.
        while (total < (4u << 20)) {
            std::string p;
            int script = static_cast<int>(rng() % 4);
            int words = 40 + static_cast<int>(rng() % 80);
            for (int w = 0; w < words; ++w) {
                // One word in five draws its script again from all four, the main one included, so
                // about 85 percent of the words keep the main script (4/5 + 1/5 x 1/4).
                int s = rng() % 5 == 0 ? static_cast<int>(rng() % 4) : script;
                const char* word = s == 0   ? latin[rng() % std::size(latin)]
                                   : s == 1 ? cyrillic[rng() % std::size(cyrillic)]
                                   : s == 2 ? arabic[rng() % std::size(arabic)]
                                            : cjk[rng() % std::size(cjk)];
                p += word;
                // CJK words run on without a space, so breaks there have to come from the
                // characters themselves.
                if (s != 3) p += ' ';
            }
            // The extra byte is the newline corpus() adds, which makes total equal to
            // corpus().size().
            total += p.size() + 1;
            out.push_back(std::move(p));
        }
        return out;
    }();
    return result;
}

const std::string& corpus() {
    static const std::string text = [] {
        std::string t;
        for (const auto& p : paragraphs()) t += p + "\n";
        return t;
    }();
    return text;
}

// The UTF-16 and UTF-32 runs are counted in UTF-8 bytes too, so the rates for one job share a
// scale.
void set_bytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().size()));
}

void BM_nfc_ours(benchmark::State& state) {
    for (auto _ : state) {
        auto out = tu::normalize::nfc(corpus());
        benchmark::DoNotOptimize(out.data());
    }
    set_bytes(state);
}

void BM_nfc_icu(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    for (auto _ : state) {
        std::string out;
        // Reserved once for the whole output, as ours does.
        icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(corpus().size()));
        // ICU calls return at once when status already holds a failure, so it is cleared before
        // each call; otherwise one error would leave the later rounds with no work.
        status = U_ZERO_ERROR;
        nfc->normalizeUTF8(0, icu::StringPiece(corpus().data(), static_cast<int32_t>(corpus().size())), sink, nullptr,
                           status);
        benchmark::DoNotOptimize(out.data());
    }
    set_bytes(state);
}

void BM_bidi_ours(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& p : paragraphs()) {
            auto levels = tu::bidi::levels(p, 2);
            benchmark::DoNotOptimize(levels.levels.data());
        }
    }
    set_bytes(state);
}

const std::vector<std::u16string>& paragraphs16() {
    static const std::vector<std::u16string> v = [] {
        std::vector<std::u16string> out;
        for (const auto& p : paragraphs()) out.push_back(tu::utf::to_utf16(p));
        return out;
    }();
    return v;
}

void BM_bidi_icu(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    // One object serves every paragraph and reuses its buffers. It owns the level array, so it is
    // closed only after the loop.
    UBiDi* bidi = ubidi_open();
    for (auto _ : state) {
        for (const auto& p : paragraphs16()) {
            status = U_ZERO_ERROR;
            // ubidi_setPara keeps the text pointer instead of copying, so the paragraph must
            // outlive the reads that follow. UBIDI_DEFAULT_LTR takes the direction from the first
            // strong character, or left to right when there is none.
            ubidi_setPara(bidi, p.data(), static_cast<int32_t>(p.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
            const UBiDiLevel* levels = ubidi_getLevels(bidi, &status);
            benchmark::DoNotOptimize(levels);
        }
    }
    ubidi_close(bidi);
    set_bytes(state);
}

const std::vector<std::u32string>& paragraphs32() {
    static const std::vector<std::u32string> v = [] {
        std::vector<std::u32string> out;
        for (const auto& p : paragraphs()) {
            std::u32string s;
            std::size_t pos = 0;
            while (pos < p.size()) s.push_back(tu::utf::next_utf8(p, pos));
            out.push_back(std::move(s));
        }
        return out;
    }();
    return v;
}

void BM_bidi_fribidi(benchmark::State& state) {
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FriBidiLevel> levels;
    for (auto _ : state) {
        for (const auto& p : paragraphs32()) {
            auto n = static_cast<FriBidiStrIndex>(p.size());
            const auto* chars = reinterpret_cast<const FriBidiChar*>(p.data());
            // The vectors live outside the loops and keep their capacity, so allocation stops once
            // the longest paragraph has been seen.
            types.resize(p.size());
            brackets.resize(p.size());
            levels.resize(p.size());
            fribidi_get_bidi_types(chars, n, types.data());
            fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
            // Set afresh for each paragraph because the call writes the resolved direction back;
            // otherwise a paragraph would start from the direction of the one before it.
            FriBidiParType direction = FRIBIDI_PAR_ON;
            fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data());
            benchmark::DoNotOptimize(levels.data());
        }
    }
    set_bytes(state);
}

void BM_linebreak_ours(benchmark::State& state) {
    for (auto _ : state) {
        auto breaks = tu::linebreak::line_breaks(corpus());
        benchmark::DoNotOptimize(breaks.data());
    }
    set_bytes(state);
}

void BM_linebreak_icu(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    for (auto _ : state) {
        status = U_ZERO_ERROR;
        UText* text = utext_openUTF8(nullptr, corpus().data(), static_cast<int64_t>(corpus().size()), &status);
        it->setText(text, status);
        std::vector<std::pair<std::size_t, int>> breaks;
        breaks.reserve(corpus().size() / 4 + 1);  // as ours reserves
        // The first next() already moves past the start, so position 0 is not recorded, while the
        // end of the text is. Over a UTF-8 UText the positions are byte offsets.
        for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next()) {
            breaks.emplace_back(static_cast<std::size_t>(b), it->getRuleStatus());
        }
        benchmark::DoNotOptimize(breaks.data());
        utext_close(text);
    }
    set_bytes(state);
}

BENCHMARK(BM_nfc_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_nfc_icu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bidi_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bidi_icu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bidi_fribidi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_linebreak_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_linebreak_icu)->Unit(benchmark::kMillisecond);

}  // namespace

// Stays outside the unnamed namespace because it defines main, which has to be at global scope.
BENCHMARK_MAIN();

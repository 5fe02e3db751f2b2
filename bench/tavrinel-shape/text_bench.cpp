// Shaping whole documents: about 5 MB of running text per script, one run
// per paragraph, and one 1 MB Devanagari line shaped as a single run, beside
// HarfBuzz on the same fonts, text and features (kerning on, ligatures off).
//
// The text is made here from a fixed vocabulary with a fixed seed, so every
// run shapes the same bytes. TAVRINEL_BENCH_TEXT_BYTES sets a smaller size
// for instruction counts, which are taken of the passes alone:
//   TAVRINEL_BENCH_TEXT_BYTES=200000 valgrind --tool=callgrind \
//     --toggle-collect='*pass_tavrinel*' bench-shape-text --benchmark_filter=Tavrinel/devanagari$
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "side_by_side.h"

namespace {

using namespace bench_shape;

const char* const english[] = {
    "the",         "of",     "and",       "office",     "document", "table",    "with",    "a",
    "spreadsheet", "every",  "paragraph", "typography", "kerning",  "quickly",  "AVAT",    "Wolf",
    "Type",        "brown",  "fox",       "jumps",      "over",     "lazy",     "dog",     "wizard's",
    "job",         "vex",    "chumps",    "in",         "fog",      "letters",  "their",   "pairs",
    "line",        "grumpy", "toxic",     "brew",       "queen",    "jack",     "sphinx",  "quartz",
    "judge",       "vow",    "1999",      "42",         "page",     "footnote", "chapter",
};
const char* const arabic[] = {
    "بسم",   "الله",    "الرحمن", "الرحيم", "الحمد",  "لله",     "رب",    "العالمين", "مالك",    "يوم",    "الدين",
    "اللغة", "العربية", "من",     "أكثر",   "اللغات", "انتشاراً", "في",    "العالم",   "يتحدثها", "مليون",  "نسمة",
    "وتُكتب", "اليمين",  "إلى",    "اليسار", "بحروف",  "متصلة",   "تتغير", "أشكالها",  "بحسب",    "موقعها", "الكلمة",
    "كتاب",  "مدرسة",   "لا",     "لأن",    "السلام", "عليكم",   "مُحَمَّد",  "جدول",     "صفحة",    "فقرة",   "٢٠٢٤",
};
const char* const hindi[] = {
    "हिन्दी", "विश्व",  "की",      "प्रमुख", "भाषाओं", "में",    "से",       "एक",       "है",      "और",    "भारत",  "राजभाषा",
    "इसकी",  "लिपि",  "देवनागरी", "जिसमें", "स्वर",   "व्यंजन", "मात्राएँ",  "संयुक्ताक्षर", "जैसे",     "क्ष",    "त्र",    "ज्ञ",
    "श्र",    "मिलकर", "शब्द",     "बनाते", "हैं",     "कृपया", "ध्यान",    "दें",        "कि",     "प्रत्येक", "अक्षर",  "रूप",
    "उसके",   "आसपास", "अक्षरों",   "पर",   "निर्भर", "करता", "कार्यालय", "दस्तावेज़",   "तालिका", "पृष्ठ",   "अनुच्छेद", "धर्म",
    "पूर्व",   "वर्ष",   "क़िला",    "ग़ज़ल",  "द्वार",  "स्थान", "उद्देश्य",   "महत्त्वपूर्ण", "२०२४",
};

struct Words {
    const char* const* list;
    std::size_t count;
    const char* stop;
};

// A deterministic stand-in for running text: sentences of 5 to 16 words,
// an occasional comma, paragraphs of 3 to 10 sentences.
std::vector<std::string> paragraphs_of(const Words& w, std::size_t bytes) {
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&](std::uint64_t n) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state % n;
    };
    std::vector<std::string> out;
    std::size_t total = 0;
    while (total < bytes) {
        std::string p;
        for (std::uint64_t s = 0, sentences = 3 + next(8); s < sentences; ++s) {
            if (!p.empty()) p += ' ';
            for (std::uint64_t k = 0, words = 5 + next(12); k < words; ++k) {
                if (k) p += next(9) == 0 ? ", " : " ";
                p += w.list[next(w.count)];
            }
            p += w.stop;
        }
        total += p.size() + 1;
        out.push_back(std::move(p));
    }
    return out;
}

std::size_t text_bytes() {
    const char* v = std::getenv("TAVRINEL_BENCH_TEXT_BYTES");
    return v ? std::strtoull(v, nullptr, 10) : 5'000'000;
}

const fs::path noto = "/usr/share/fonts/truetype/noto";

std::vector<std::string> one_line(std::vector<std::string> paragraphs, std::size_t bytes) {
    std::string line;
    for (const std::string& p : paragraphs) {
        if (line.size() >= bytes) break;
        if (!line.empty()) line += ' ';
        line += p;
    }
    return {line};
}

Case& get(int which) {
    const std::size_t bytes = text_bytes();
    if (which == 0) {
        static Case c(fs::path(TAVRINEL_FONTS_BUILD_DIR) / "LiberationSans-Regular.ttf",
                      paragraphs_of({english, std::size(english), "."}, bytes), "Latn", "en", false);
        return c;
    }
    if (which == 1) {
        static Case c(noto / "NotoNaskhArabic-Regular.ttf", paragraphs_of({arabic, std::size(arabic), "."}, bytes),
                      "Arab", "ar", true);
        return c;
    }
    if (which == 2) {
        static Case c(noto / "NotoSansDevanagari-Regular.ttf", paragraphs_of({hindi, std::size(hindi), "।"}, bytes),
                      "Deva", "hi", false);
        return c;
    }
    static Case c(noto / "NotoSansDevanagari-Regular.ttf",
                  one_line(paragraphs_of({hindi, std::size(hindi), "।"}, bytes / 5), bytes / 5), "Deva", "hi", false);
    return c;
}

void report(benchmark::State& state, const Case& c, std::size_t glyphs) {
    std::size_t bytes = 0;
    for (const std::string& run : c.runs) bytes += run.size();
    state.SetItemsProcessed(static_cast<std::int64_t>(glyphs));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    state.counters["runs"] = static_cast<double>(c.runs.size());
}

// Lazily built tables and the automata are made on first use; a program
// that shapes documents has them long before the next one.
constexpr std::size_t WARM_UP_RUNS = 50;

void Shape_Tavrinel(benchmark::State& state, int which) {
    Case& c = get(which);
    for (std::size_t i = 0; i < c.runs.size() && i < WARM_UP_RUNS; ++i)
        benchmark::DoNotOptimize(tavrinel_shape::shape(c.face, c.plan, c.runs[i]).data());
    std::size_t glyphs = 0;
    for (auto _ : state) glyphs += pass_tavrinel(c);
    report(state, c, glyphs);
}

void Shape_HarfBuzz(benchmark::State& state, int which) {
    Case& c = get(which);
    HarfBuzzRun h;
    hb_buffer_t* buffer = h.buffer;
    const hb_feature_t* features = h.features;
    for (std::size_t i = 0; i < c.runs.size() && i < WARM_UP_RUNS; ++i) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, c.runs[i].data(), static_cast<int>(c.runs[i].size()), 0,
                           static_cast<int>(c.runs[i].size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(c.font, buffer, features, 3);
    }
    std::size_t glyphs = 0;
    for (auto _ : state) glyphs += pass_harfbuzz(c, buffer, features);
    report(state, c, glyphs);
}

// A pass takes about a second, so each measurement is one pass; run with
// --benchmark_repetitions and read the medians.
BENCHMARK_CAPTURE(Shape_Tavrinel, latin, 0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shape_HarfBuzz, latin, 0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shape_Tavrinel, arabic, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shape_HarfBuzz, arabic, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shape_Tavrinel, devanagari, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shape_HarfBuzz, devanagari, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shape_Tavrinel, devanagari_line, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Shape_HarfBuzz, devanagari_line, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

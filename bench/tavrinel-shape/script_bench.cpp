// Shaping long Arabic and Devanagari paragraphs in runs of about 60
// characters with a cached plan, beside HarfBuzz on the same fonts and runs.
#include <string>
#include <vector>

#include "side_by_side.h"
#include "tavrinel-unicode/utf.h"

namespace {

using namespace bench_shape;

const char* const arabic =
    "بسم الله الرحمن الرحيم. الحمد لله رب العالمين، الرحمن الرحيم، مالك يوم الدين. "
    "اللغة العربية من أكثر اللغات انتشاراً في العالم، يتحدثها أكثر من أربعمائة مليون نسمة، "
    "وتُكتب من اليمين إلى اليسار بحروف متصلة تتغير أشكالها بحسب موقعها في الكلمة. ";

const char* const devanagari =
    "हिन्दी विश्व की प्रमुख भाषाओं में से एक है और भारत की राजभाषा है। इसकी लिपि देवनागरी है, "
    "जिसमें स्वर, व्यंजन, मात्राएँ और संयुक्ताक्षर जैसे क्ष, त्र, ज्ञ और श्र मिलकर शब्द बनाते हैं। "
    "कृपया ध्यान दें कि प्रत्येक अक्षर का रूप उसके आसपास के अक्षरों पर निर्भर करता है। ";

// The 12,000 limit counts bytes, not characters: Arabic letters take two bytes each and Devanagari
// three, so the Devanagari paragraph has fewer characters and runs.
std::vector<std::string> runs_of(const char* sentence) {
    std::string paragraph;
    while (paragraph.size() < 12000) paragraph += sentence;
    std::vector<std::string> runs;
    std::size_t start = 0, count = 0;
    for (std::size_t at = 0; at < paragraph.size();) {
        // Moves at past one whole character, so a cut never splits a UTF-8 sequence.
        tavrinel_unicode::utf::next_utf8(paragraph, at);
        // The second condition closes the last run, which may be shorter than 60.
        if (++count == 60 || at == paragraph.size()) {
            runs.push_back(paragraph.substr(start, at - start));
            start = at;
            count = 0;
        }
    }
    return runs;
}

// Both cases are built on the first call, whichever is asked for, so both fonts must be installed
// even to run one benchmark. Later calls return the same objects.
Case& get(int which) {
    const fs::path noto = "/usr/share/fonts/truetype/noto";
    static Case arabic_case(noto / "NotoNaskhArabic-Regular.ttf", runs_of(arabic), "Arab", "ar", true);
    static Case devanagari_case(noto / "NotoSansDevanagari-Regular.ttf", runs_of(devanagari), "Deva", "hi", false);
    return which == 0 ? arabic_case : devanagari_case;
}

void report(benchmark::State& state, std::size_t glyphs) {
    state.SetItemsProcessed(static_cast<std::int64_t>(glyphs));
}

void Shape_Tavrinel(benchmark::State& state, int which) {
    Case& c = get(which);
    // One untimed pass, so that work done only on first use stays out of the loop.
    pass_tavrinel(c);
    std::size_t glyphs = 0;
    for (auto _ : state) glyphs += pass_tavrinel(c);
    report(state, glyphs);
}

void Shape_HarfBuzz(benchmark::State& state, int which) {
    Case& c = get(which);
    // Owns what the two pointers below refer to, so it has to stay in scope until the loop ends.
    HarfBuzzRun h;
    hb_buffer_t* buffer = h.buffer;
    const hb_feature_t* features = h.features;
    pass_harfbuzz(c, buffer, features);
    std::size_t glyphs = 0;
    for (auto _ : state) glyphs += pass_harfbuzz(c, buffer, features);
    report(state, glyphs);
}

// The captured number is the one get() takes: 0 for Arabic, otherwise Devanagari.
BENCHMARK_CAPTURE(Shape_Tavrinel, arabic, 0);
BENCHMARK_CAPTURE(Shape_HarfBuzz, arabic, 0);
BENCHMARK_CAPTURE(Shape_Tavrinel, devanagari, 1);
BENCHMARK_CAPTURE(Shape_HarfBuzz, devanagari, 1);

}  // namespace

BENCHMARK_MAIN();

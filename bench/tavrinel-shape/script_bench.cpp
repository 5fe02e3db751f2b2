// Shaping long Arabic and Devanagari paragraphs in runs of about 60
// characters with a cached plan, beside HarfBuzz on the same fonts and runs.
#include <benchmark/benchmark.h>

#include <hb.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tavrinel-shape/shape.h"
#include "tavrinel-unicode/utf.h"

namespace fs = std::filesystem;

namespace {

const char* const arabic =
    "بسم الله الرحمن الرحيم. الحمد لله رب العالمين، الرحمن الرحيم، مالك يوم الدين. "
    "اللغة العربية من أكثر اللغات انتشاراً في العالم، يتحدثها أكثر من أربعمائة مليون نسمة، "
    "وتُكتب من اليمين إلى اليسار بحروف متصلة تتغير أشكالها بحسب موقعها في الكلمة. ";

const char* const DEVANAGARI =
    "हिन्दी विश्व की प्रमुख भाषाओं में से एक है और भारत की राजभाषा है। इसकी लिपि देवनागरी है, "
    "जिसमें स्वर, व्यंजन, मात्राएँ और संयुक्ताक्षर जैसे क्ष, त्र, ज्ञ और श्र मिलकर शब्द बनाते हैं। "
    "कृपया ध्यान दें कि प्रत्येक अक्षर का रूप उसके आसपास के अक्षरों पर निर्भर करता है। ";

std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> runs_of(const char* sentence) {
    std::string paragraph;
    while (paragraph.size() < 12000) paragraph += sentence;
    std::vector<std::string> runs;
    std::size_t start = 0, count = 0;
    for (std::size_t at = 0; at < paragraph.size();) {
        tavrinel_unicode::utf::next_utf8(paragraph, at);
        if (++count == 60 || at == paragraph.size()) {
            runs.push_back(paragraph.substr(start, at - start));
            start = at;
            count = 0;
        }
    }
    return runs;
}

struct Case {
    std::vector<std::uint8_t> bytes;
    tavrinel_shape::ShapeFace face;
    tavrinel_shape::plan::Plan plan;
    std::vector<std::string> runs;
    hb_blob_t* blob;
    hb_face_t* hb_face;
    hb_font_t* font;
    hb_script_t script;
    const char* language;
    bool rtl;

    Case(const char* file, const char* text, const char* iso_script, const char* lang, bool RIGHT_TO_LEFT)
        : bytes(read_file(fs::path("/usr/share/fonts/truetype/noto") / file)),
          face(*tavrinel_font::Face::parse(tavrinel_font::SharedBytes::unowned(bytes), 0)),
          plan(tavrinel_shape::plan::Plan::build(face, tavrinel_shape::tag(iso_script), RIGHT_TO_LEFT, lang,
                                                 {{tavrinel_shape::tag("kern"), 1},
                                                  {tavrinel_shape::tag("liga"), 0},
                                                  {tavrinel_shape::tag("clig"), 0}})),
          runs(runs_of(text)),
          language(lang),
          rtl(RIGHT_TO_LEFT) {
        blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                              HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face = hb_face_create(blob, 0);
        font = hb_font_create(hb_face);
        script = hb_script_from_string(iso_script, -1);
    }
};

Case& get(int which) {
    static Case arabic_case("NotoNaskhArabic-Regular.ttf", arabic, "Arab", "ar", true);
    static Case devanagari_case("NotoSansDevanagari-Regular.ttf", DEVANAGARI, "Deva", "hi", false);
    return which == 0 ? arabic_case : devanagari_case;
}

[[gnu::noinline]] std::size_t pass_tavrinel(const Case& c) {
    std::size_t glyphs = 0;
    for (const std::string& run : c.runs) {
        auto out = tavrinel_shape::shape(c.face, c.plan, run);
        glyphs += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    return glyphs;
}

[[gnu::noinline]] std::size_t pass_harfbuzz(const Case& c, hb_buffer_t* buffer, const hb_feature_t* features) {
    std::size_t glyphs = 0;
    for (const std::string& run : c.runs) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, run.data(), static_cast<int>(run.size()), 0, static_cast<int>(run.size()));
        hb_buffer_set_direction(buffer, c.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, c.script);
        hb_buffer_set_language(buffer, hb_language_from_string(c.language, -1));
        hb_shape(c.font, buffer, features, 3);
        glyphs += hb_buffer_get_length(buffer);
        benchmark::DoNotOptimize(hb_buffer_get_glyph_positions(buffer, nullptr));
    }
    return glyphs;
}

void report(benchmark::State& state, std::size_t glyphs) {
    state.SetItemsProcessed(static_cast<std::int64_t>(glyphs));
}

void Shape_Tavrinel(benchmark::State& state, int which) {
    Case& c = get(which);
    pass_tavrinel(c);
    std::size_t glyphs = 0;
    for (auto _ : state) glyphs += pass_tavrinel(c);
    report(state, glyphs);
}

void Shape_HarfBuzz(benchmark::State& state, int which) {
    Case& c = get(which);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_feature_t features[3];
    hb_feature_from_string("kern=1", -1, &features[0]);
    hb_feature_from_string("liga=0", -1, &features[1]);
    hb_feature_from_string("clig=0", -1, &features[2]);
    pass_harfbuzz(c, buffer, features);
    std::size_t glyphs = 0;
    for (auto _ : state) glyphs += pass_harfbuzz(c, buffer, features);
    report(state, glyphs);
    hb_buffer_destroy(buffer);
}

BENCHMARK_CAPTURE(Shape_Tavrinel, arabic, 0);
BENCHMARK_CAPTURE(Shape_HarfBuzz, arabic, 0);
BENCHMARK_CAPTURE(Shape_Tavrinel, DEVANAGARI, 1);
BENCHMARK_CAPTURE(Shape_HarfBuzz, DEVANAGARI, 1);

}  // namespace

BENCHMARK_MAIN();

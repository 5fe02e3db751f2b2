// Shaping long right-to-left Arabic paragraphs in runs of about 60
// characters with a cached plan, beside HarfBuzz on the same font and runs.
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
    std::vector<std::uint8_t> bytes = read_file("/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf");
    tavrinel_shape::ShapeFace face{*tavrinel_font::Face::parse(tavrinel_font::SharedBytes::unowned(bytes), 0)};
    tavrinel_shape::plan::Plan plan = tavrinel_shape::plan::Plan::build(
        face, tavrinel_shape::tag("Arab"), true, "ar",
        {{tavrinel_shape::tag("kern"), 1}, {tavrinel_shape::tag("liga"), 0}, {tavrinel_shape::tag("clig"), 0}});
    std::vector<std::string> runs = runs_of(arabic);
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* hb_face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(hb_face);
};

Case& get() {
    static Case c;
    return c;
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
        hb_buffer_set_direction(buffer, HB_DIRECTION_RTL);
        hb_buffer_set_script(buffer, HB_SCRIPT_ARABIC);
        hb_buffer_set_language(buffer, hb_language_from_string("ar", -1));
        hb_shape(c.font, buffer, features, 3);
        glyphs += hb_buffer_get_length(buffer);
        benchmark::DoNotOptimize(hb_buffer_get_glyph_positions(buffer, nullptr));
    }
    return glyphs;
}

void report(benchmark::State& state, std::size_t glyphs) {
    state.SetItemsProcessed(static_cast<std::int64_t>(glyphs));
}

void Shape_Tavrinel_arabic(benchmark::State& state) {
    Case& c = get();
    pass_tavrinel(c);
    std::size_t glyphs = 0;
    for (auto _ : state) glyphs += pass_tavrinel(c);
    report(state, glyphs);
}

void Shape_HarfBuzz_arabic(benchmark::State& state) {
    Case& c = get();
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

BENCHMARK(Shape_Tavrinel_arabic);
BENCHMARK(Shape_HarfBuzz_arabic);

}  // namespace

BENCHMARK_MAIN();

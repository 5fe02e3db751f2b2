// Shaping long paragraphs in runs of about 60 characters with a cached plan,
// as the layout does, beside HarfBuzz on the same fonts and runs. Both use
// the features the word processor passes (kerning on, ligatures off).
#include <benchmark/benchmark.h>

#include <hb.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "side_by_side.h"
#include "tavrinel-shape/shape.h"
#include "tavrinel-unicode/utf.h"

namespace fs = std::filesystem;

namespace {

using bench_shape::HarfBuzzRun;
using bench_shape::read_file;

const fs::path bundle = TAVRINEL_FONTS_BUILD_DIR;

const char* const latin =
    "The quick brown fox jumps over the lazy dog while a wizard's job is to vex chumps quickly in fog. "
    "Typography, at its best, is invisible: AVAT, Wolf and Type keep their kerning pairs in every line. "
    "Grumpy wizards make toxic brew for the evil queen and jack; sphinx of black quartz, judge my vow. ";
const char* const cyrillic =
    "Съешь же ещё этих мягких французских булок, да выпей чаю. В чащах юга жил бы цитрус? Да, но фальшивый "
    "экземпляр! Широкая электрификация южных губерний даст мощный толчок подъёму сельского хозяйства. ";
const char* const cjk =
    "汉字是世界上最古老的文字之一，它的排版需要考虑标点、间距和字体的选择。"
    "我们在这里测试一段较长的中文段落，其中包含逗号、句号以及“引号”和（括号）等常见符号。";

// The paragraph repeated to about 6,000 characters, cut into runs of 60.
std::vector<std::string> runs_of(const char* sentence) {
    // The size is in bytes, so the character count depends on the script: about 12,000 for the
    // Latin text, and near 4,000 for the Chinese at three bytes each.
    std::string paragraph;
    while (paragraph.size() < 12000) paragraph += sentence;
    std::vector<std::string> runs;
    std::size_t start = 0, count = 0;
    for (std::size_t at = 0; at < paragraph.size();) {
        tavrinel_unicode::utf::next_utf8(paragraph, at);
        // Counts code points, not bytes, and also closes the shorter run left at the end. The cut
        // may fall inside a word, which is the same for both shapers.
        if (++count == 60 || at == paragraph.size()) {
            runs.push_back(paragraph.substr(start, at - start));
            start = at;
            count = 0;
        }
    }
    return runs;
}

// One font and text made ready for both shapers. Members are initialized in the order they are
// declared: face looks into bytes and plan is built from face, so that order must hold. A copy's
// face would still point into the first object's bytes.
struct Case {
    std::vector<std::uint8_t> bytes;
    tavrinel_shape::ShapeFace face;
    tavrinel_shape::plan::Plan plan;
    std::vector<std::string> runs;
    hb_blob_t* blob;
    hb_face_t* hb_face;
    hb_font_t* font;
    const char* language;
    hb_script_t script;

    Case(const char* file, const char* text, const char* lang)
        : bytes(read_file(bundle / file)),
          face(*tavrinel_font::Face::parse(tavrinel_font::SharedBytes::unowned(bytes), 0)),
          plan(make_plan(face, text, lang)),
          runs(runs_of(text)),
          language(lang) {
        // Read-only mode makes HarfBuzz use these bytes in place, so both shapers read the same
        // memory. With no destroy callback, the vector remains the owner and must outlive the
        // blob.
        blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                              HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face = hb_face_create(blob, 0);
        // No scale is set, so HarfBuzz reports positions in the font's own units, its default.
        font = hb_font_create(hb_face);
        // The script is guessed once from the whole text and used for each run, so a run holding
        // little but punctuation is not judged by itself.
        auto s = tavrinel_shape::guess_script(text);
        script = hb_script_from_iso15924_tag(*s);
    }

    static tavrinel_shape::plan::Plan make_plan(const tavrinel_shape::ShapeFace& face, const char* text,
                                                const char* lang) {
        using tavrinel_shape::tag;
        // These settings have to agree with the three features handed to hb_shape, or the two
        // sides would do different work.
        std::vector<tavrinel_shape::plan::Feature> features = {{tag("kern"), 1}, {tag("liga"), 0}, {tag("clig"), 0}};
        return tavrinel_shape::plan::Plan::build(face, tavrinel_shape::guess_script(text), false, lang, features);
    }
};

// The first call builds all three cases, so each font must be present even when a filter selects
// one benchmark. They last until the program ends.
Case& get(int which) {
    static Case latin_case("LiberationSans-Regular.ttf", latin, "en");
    static Case cyrillic_case("Carlito-Regular.ttf", cyrillic, "ru");
    static Case cjk_case("Unicode-NotoSansCJKsc-Regular.otf", cjk, "zh");
    return which == 0 ? latin_case : which == 1 ? cyrillic_case : cjk_case;
}

// One pass over every run of the paragraph; kept out of line so that an
// instruction count can be taken of exactly these calls
// (valgrind --tool=callgrind --toggle-collect='*pass_tavrinel*').
[[gnu::noinline]] std::size_t pass_tavrinel(const Case& c) {
    std::size_t glyphs = 0;
    for (const std::string& run : c.runs) {
        // The plan comes ready from the Case, while the output is new for each run, so its
        // allocation is part of the measured time.
        auto out = tavrinel_shape::shape(c.face, c.plan, run);
        glyphs += out.size();
        // Keeps the optimizer from dropping a result that is otherwise only counted.
        benchmark::DoNotOptimize(out.data());
    }
    return glyphs;
}

[[gnu::noinline]] std::size_t pass_harfbuzz(const Case& c, HarfBuzzRun& h) {
    std::size_t glyphs = 0;
    for (const std::string& run : c.runs) {
        // Clearing removes the direction, script and language together with the old text, which is
        // why they are set again for each run. The buffer object itself is reused.
        hb_buffer_clear_contents(h.buffer);
        hb_buffer_add_utf8(h.buffer, run.data(), static_cast<int>(run.size()), 0, static_cast<int>(run.size()));
        hb_buffer_set_direction(h.buffer, HB_DIRECTION_LTR);
        hb_buffer_set_script(h.buffer, c.script);
        hb_buffer_set_language(h.buffer, hb_language_from_string(c.language, -1));
        // The 3 is the number of entries read from h.features.
        hb_shape(c.font, h.buffer, h.features, 3);
        glyphs += hb_buffer_get_length(h.buffer);
        benchmark::DoNotOptimize(hb_buffer_get_glyph_positions(h.buffer, nullptr));
    }
    return glyphs;
}

void report(benchmark::State& state, std::size_t glyphs) {
    state.SetItemsProcessed(static_cast<std::int64_t>(glyphs));
    // kIsRate divides the total by the elapsed time, so glyphs must be the sum over all
    // iterations, not the count of one pass.
    state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
}

// Both shapers first shape the paragraph once untimed: lazily built tables
// and cached plans are then in place, as they are in a running program.
void Shape_Tavrinel(benchmark::State& state, int which) {
    Case& c = get(which);
    // Calls shape directly rather than through pass_tavrinel, so an instruction count that is
    // switched on by that function's name leaves this warm-up out.
    for (const std::string& run : c.runs) benchmark::DoNotOptimize(tavrinel_shape::shape(c.face, c.plan, run).data());
    std::size_t glyphs = 0;
    for (auto _ : state) glyphs += pass_tavrinel(c);
    report(state, glyphs);
}

void Shape_HarfBuzz(benchmark::State& state, int which) {
    Case& c = get(which);
    HarfBuzzRun h;
    // The warm-up loop is written out here for the same reason: pass_harfbuzz is entered only from
    // the timed loop.
    for (const std::string& run : c.runs) {
        hb_buffer_clear_contents(h.buffer);
        hb_buffer_add_utf8(h.buffer, run.data(), static_cast<int>(run.size()), 0, static_cast<int>(run.size()));
        hb_buffer_guess_segment_properties(h.buffer);
        hb_shape(c.font, h.buffer, h.features, 3);
    }
    std::size_t glyphs = 0;
    for (auto _ : state) glyphs += pass_harfbuzz(c, h);
    report(state, glyphs);
}

// The pairs share a case number, 0 Latin, 1 Cyrillic and 2 Chinese, so neighbouring results are
// for the same font and runs.
BENCHMARK_CAPTURE(Shape_Tavrinel, latin, 0);
BENCHMARK_CAPTURE(Shape_HarfBuzz, latin, 0);
BENCHMARK_CAPTURE(Shape_Tavrinel, cyrillic, 1);
BENCHMARK_CAPTURE(Shape_HarfBuzz, cyrillic, 1);
BENCHMARK_CAPTURE(Shape_Tavrinel, cjk, 2);
BENCHMARK_CAPTURE(Shape_HarfBuzz, cjk, 2);

}  // namespace

BENCHMARK_MAIN();

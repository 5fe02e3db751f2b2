// 10,000 paragraphs of 40 to 120 words (Latin, Cyrillic, Arabic mixed with
// Latin, Chinese) laid out at 6.5 inches in the bundle's faces, left-aligned
// and justified, side by side with Pango given the same faces through a
// fontconfig folder; ours again with hyphenation on.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "pango_bundle.h"
#include "tavrinel-layout/paragraph.h"
#include "testing/font_bundle.h"

namespace {

using namespace tavrinel_layout;
using tavrinel_core::units::Length;

// Times line breaking over one shared set of generated paragraphs, once through layout_paragraph
// and once through Pango. samples() builds the texts from a fixed seed and keeps them; Ours and
// Pango each loop over them, count the resulting lines and publish that count beside a paragraph
// rate, so the two can be compared for agreement as well as speed. The registrations at the end
// choose alignment and hyphenation.
constexpr std::int64_t PT = 12700, INCH = 914400;
constexpr std::int64_t WIDTH = 6 * INCH + INCH / 2;
constexpr int PARAGRAPHS = 10000;

struct Sample {
    std::string text;
    const char* lang;
};

// The set is built on the first call and then shared, so each benchmark gets identical texts. The
// fixed seed keeps them the same from run to run.
const std::vector<Sample>& samples() {
    static const std::vector<Sample> all = [] {
        static const char* const latin[] = {
            "layout",        "paragraph", "the",   "of",      "document", "page", "line",   "break",       "column",
            "justification", "width",     "glyph", "running", "style",    "a",    "margin", "typesetting", "note"};
        static const char* const cyrillic[] = {"строка",       "абзац",  "и", "документ", "страница", "перенос",
                                               "выравнивание", "ширина", "в", "шрифт",    "колонка",  "текст"};
        static const char* const arabic[] = {"النص", "الفقرة", "في", "الصفحة", "السطر", "الخط", "العرض"};
        static const char* const chinese[] = {"排版", "段落", "文档", "页面", "行", "字体", "宽度", "的", "文本"};
        std::mt19937 rng(10000);
        std::vector<Sample> out;
        for (int i = 0; i < PARAGRAPHS; ++i) {
            // The remainder is 0 to 80, which gives 40 to 120 words.
            const int words = 40 + int(rng() % 81);
            std::string s;
            // The four kinds take turns, 2500 paragraphs each, so a change in one script's speed
            // shows in the total with equal weight of count.
            const int kind = i % 4;
            for (int w = 0; w < words; ++w) {
                if (kind == 0) {
                    s += latin[rng() % std::size(latin)];
                } else if (kind == 1) {
                    s += cyrillic[rng() % std::size(cyrillic)];
                } else if (kind == 2) {
                    // About one word in four is Latin, so direction changes keep occurring inside
                    // a line and bidirectional text is exercised.
                    s += rng() % 4 == 0 ? latin[rng() % std::size(latin)] : arabic[rng() % std::size(arabic)];
                } else {
                    s += chinese[rng() % std::size(chinese)];
                    // About one word in twelve is followed by a full-width comma, which brings
                    // punctuation into text that has no spaces.
                    if (rng() % 12 == 0) s += "，";
                    continue;  // no spaces between Chinese words
                }
                // Adds a space between words but not after the last, so no paragraph ends in a
                // blank.
                if (w + 1 < words) s += ' ';
            }
            out.push_back({std::move(s), kind == 0 ? "en-US" : kind == 1 ? "ru-RU" : kind == 2 ? "ar" : "zh-CN"});
        }
        return out;
    }();
    return all;
}

void Ours(benchmark::State& state, std::uint8_t align, bool hyphenate) {
    if (!layout_test::have_bundle()) return state.SkipWithError("no font bundle in build/fonts");
    const font::FontStore& store = layout_test::store();
    const auto face = store.find("Liberation Serif", false, false);
    if (!face) return state.SkipWithError("no Liberation Serif in the store");
    paragraph::ParagraphStyle style;
    style.width = Length{WIDTH};
    style.align = align;
    style.hyphenate = hyphenate;
    for (auto _ : state) {
        std::size_t lines = 0;
        for (const Sample& s : samples()) {
            paragraph::TextRun run;
            run.lang = s.lang;
            run.size = Length{12 * PT};
            run.font = *face;
            // One run spans the whole text; the end is a byte count, the size of the UTF-8 string.
            // The run is passed by pointer and has to outlive the call below.
            run.end = s.text.size();
            lines += paragraph::layout_paragraph(store, s.text, {&run, 1}, style).lines.size();
        }
        benchmark::DoNotOptimize(lines);
        // Assigned and not added up, so it holds the count of one pass whatever the number of
        // iterations.
        state.counters["lines"] = double(lines);
    }
    // The library multiplies this by the iterations and divides by the time: 20 iterations in 4 s
    // give 10000 * 20 / 4 = 50000 paragraphs a second.
    state.counters["paragraphs/s"] =
        benchmark::Counter(double(PARAGRAPHS), benchmark::Counter::kIsIterationInvariantRate);
}

void Pango(benchmark::State& state, bool justify) {
    if (!layout_test::have_bundle()) return state.SkipWithError("no font bundle in build/fonts");
    // Map, context and font description are made once, outside the timed loop; just the layout
    // object is new for each paragraph.
    PangoFontMap* map = pango_bundle::font_map();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* serif = pango_font_description_from_string("Liberation Serif 12");
    for (auto _ : state) {
        std::size_t lines = 0;
        for (const Sample& s : samples()) {
            PangoLayout* layout = pango_layout_new(context);
            pango_layout_set_font_description(layout, serif);
            // Points at 72 dpi: EMU ÷ 12700, in Pango units.
            pango_layout_set_width(layout, static_cast<int>(WIDTH * PANGO_SCALE / PT));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
            pango_layout_set_justify(layout, justify);
            pango_layout_set_text(layout, s.text.data(), static_cast<int>(s.text.size()));
            // Fetching the lines is what makes Pango do the layout, which it puts off until a
            // result is needed. The list belongs to the layout, so it is not freed here.
            for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) ++lines;
            g_object_unref(layout);
        }
        benchmark::DoNotOptimize(lines);
        state.counters["lines"] = double(lines);
    }
    state.counters["paragraphs/s"] =
        benchmark::Counter(double(PARAGRAPHS), benchmark::Counter::kIsIterationInvariantRate);
    pango_font_description_free(serif);
    g_object_unref(context);
    g_object_unref(map);
}

}  // namespace

BENCHMARK_CAPTURE(Ours, left, paragraph::ALIGN_LEFT, false)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK_CAPTURE(Ours, justified, paragraph::ALIGN_JUSTIFY, false)->Unit(benchmark::kMillisecond)->Repetitions(3);
// Has no Pango counterpart below; compare it with the left-aligned run above to see what
// hyphenation costs.
BENCHMARK_CAPTURE(Ours, left_hyphenated, paragraph::ALIGN_LEFT, true)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK_CAPTURE(Pango, left, false)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK_CAPTURE(Pango, justified, true)->Unit(benchmark::kMillisecond)->Repetitions(3);

BENCHMARK_MAIN();

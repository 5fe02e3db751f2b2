// A 500-page document (10,000 paragraphs of mixed formatting, headings and
// lists): resolving every run's and paragraph's effective formatting, with
// and without the cascade cache, and one snapshot round trip beside a plain
// deep copy of the same document.
#include <benchmark/benchmark.h>

#include "tavrinel-text-model/builtin.h"
#include "tavrinel-text-model/snapshot.h"

namespace {

using namespace tavrinel_text_model;
using styles::emu;

// Also scales the items-processed figures below, so those stay right when the size changes.
constexpr int PARAGRAPHS = 10'000;

// Built from counters alone with no random input, so every run of the program measures an
// identical document of 10,000 paragraphs and 50,000 text runs.
Document build_document() {
    Document doc;
    doc.styles = builtin::new_document_styles("ru-RU");
    styles::Style strong;
    strong.id = "Strong";
    strong.name = "Strong";
    strong.kind = styles::StyleKind::Character;
    strong.char_props.bold = true;
    doc.styles.styles["Strong"] = strong;

    numbering::AbstractNum list;
    // Formats repeat every three levels: 0, 3 and 6 are decimal, 1, 4 and 7 letters, 2, 5 and 8
    // roman.
    for (std::uint8_t i = 0; i < 9; ++i) {
        numbering::Level l;
        l.format = i % 3 == 0   ? numbering::NumFormat::Decimal
                   : i % 3 == 1 ? numbering::NumFormat::LowerLetter
                                : numbering::NumFormat::LowerRoman;
        // The placeholder is one-based while the level index is zero-based, so level 0 gets "%1."
        // and level 8 gets "%9.".
        l.text = "%" + std::to_string(i + 1) + ".";
        // Each level moves in by another 457200, so level 2 sits at 1371600; the negative
        // first-line indent pulls the first line back by half a step.
        l.para_props.indent_left = emu(457200 * (i + 1));
        l.para_props.indent_first = emu(-228600);
        list.levels[i] = l;
    }
    doc.numbering.abstracts[1] = list;
    // Two list instances share one definition, so they have the same formats and indents under
    // different ids.
    doc.numbering.nums[1].abstract_id = 1;
    doc.numbering.nums[2].abstract_id = 1;

    Section section;
    const char* styles_cycle[] = {"Normal", "Normal",   "ListParagraph", "Heading1", "Normal",
                                  "Quote",  "Heading2", "ListParagraph", "Normal",   "Caption"};
    for (int i = 0; i < PARAGRAPHS; ++i) {
        Paragraph p;
        // The cycle puts ListParagraph at every index ending in 2 or 7, which makes 2,000 numbered
        // paragraphs.
        p.style = styles_cycle[i % 10];
        if (*p.style == "ListParagraph")
            p.props.numbering = styles::NumRef{static_cast<std::uint32_t>(1 + i % 2), static_cast<std::uint8_t>(i % 3)};
        // Seven shares no factor with the style cycle of ten, so direct justification falls on
        // every style in turn.
        if (i % 7 == 0) p.props.align = styles::Alignment::Justify;
        // Runs 0 and 4 carry no properties; 1 has direct bold, 2 a character style and 3 a direct
        // colour, so each paragraph resolves both direct and style-based formatting.
        for (int r = 0; r < 5; ++r) {
            CharProps props;
            if (r == 1) props.bold = true;
            if (r == 2) props.style = "Strong";
            if (r == 3) props.color = 0xC00000;
            p.inlines.push_back(Inline::Text{"Lorem ipsum dolor sit amet, consectetur adipiscing ", std::move(props)});
        }
        section.blocks.emplace_back(std::move(p));
    }
    doc.sections.push_back(std::move(section));
    return doc;
}

// Built on the first call and then shared read-only. The benchmarks fetch it before their timing
// loops, so building it is never measured.
const Document& document() {
    static const Document doc = build_document();
    return doc;
}

// Every run and paragraph through the sheet's own (uncached) resolution.
void BM_ResolveAll(benchmark::State& state) {
    const Document& doc = document();
    for (auto _ : state) {
        std::int64_t sink = 0;
        for (const Paragraph* p : doc.paragraphs()) {
            // Stays empty for a paragraph without numbering, and a null pointer is then passed in
            // place of the level's properties. Otherwise the pointer refers to this local, so
            // level must outlive the call.
            std::optional<numbering::Level> level;
            if (p->props.numbering) level = doc.numbering.level(p->props.numbering->num_id, p->props.numbering->level);
            styles::ResolvedPara rp =
                doc.styles.resolve_para_in(std::nullopt, p->style, level ? &level->para_props : nullptr, p->props);
            // Adding one field of each result to sink makes the work observable, so the compiler
            // can't drop the resolution.
            sink += rp.indent_left.emu;
            for (const Inline& item : p->inlines)
                if (const auto* run = item.as<Inline::Text>())
                    sink += doc.styles.resolve_char_in(std::nullopt, p->style, run->props).size.emu;
        }
        benchmark::DoNotOptimize(sink);
    }
    // Six items per paragraph, itself and its five runs, so one pass counts 60,000.
    state.SetItemsProcessed(state.iterations() * PARAGRAPHS * 6);
}
BENCHMARK(BM_ResolveAll)->Unit(benchmark::kMillisecond);

// The same through the cascade cache, synced once per pass.
void BM_ResolveAllCached(benchmark::State& state) {
    const Document& doc = document();
    for (auto _ : state) {
        // Created inside the loop, so every pass starts with an empty cache and pays for filling
        // it; a cache kept outside would time lookups alone after the first pass.
        styles::CascadeCache cache;
        cache.sync(doc.styles);
        std::int64_t sink = 0;
        for (const Paragraph* p : doc.paragraphs()) {
            std::optional<numbering::Level> level;
            if (p->props.numbering) level = doc.numbering.level(p->props.numbering->num_id, p->props.numbering->level);
            // Takes the same arguments as the uncached benchmark, so the two timings differ only
            // by the sync and the resolver used.
            styles::ResolvedPara rp =
                cache.resolve_para_in(std::nullopt, p->style, level ? &level->para_props : nullptr, p->props);
            sink += rp.indent_left.emu;
            for (const Inline& item : p->inlines)
                if (const auto* run = item.as<Inline::Text>())
                    sink += cache.resolve_char_in(std::nullopt, p->style, run->props).size.emu;
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * PARAGRAPHS * 6);
}
BENCHMARK(BM_ResolveAllCached)->Unit(benchmark::kMillisecond);

// List labels of every numbered paragraph in reading order.
void BM_NumberAll(benchmark::State& state) {
    const Document& doc = document();
    for (auto _ : state) {
        // New for each pass, so no list counts carry over from the one before.
        numbering::Numberer numberer;
        std::size_t sink = 0;
        for (const Paragraph* p : doc.paragraphs())
            if (p->props.numbering)
                if (auto n = numberer.next(doc.numbering, p->props.numbering->num_id, p->props.numbering->level))
                    sink += n->label.size();
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_NumberAll)->Unit(benchmark::kMillisecond);

void BM_SnapshotRoundTrip(benchmark::State& state) {
    const Document& doc = document();
    std::size_t bytes = 0;
    for (auto _ : state) {
        tavrinel_wire::Bytes out = tavrinel_wire::encode(doc);
        // Every iteration encodes the same document, so the last size stands for all of them in
        // the totals below.
        bytes = out.size();
        auto back = tavrinel_wire::decode<Document>(out);
        if (!back) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["snapshot_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SnapshotRoundTrip)->Unit(benchmark::kMillisecond);

// Encoding alone; set against the round trip, it shows how much of that time goes to decoding.
void BM_SnapshotEncode(benchmark::State& state) {
    const Document& doc = document();
    for (auto _ : state) benchmark::DoNotOptimize(tavrinel_wire::encode(doc));
}
BENCHMARK(BM_SnapshotEncode)->Unit(benchmark::kMillisecond);

// Reference: a plain deep copy of the same document.
void BM_DeepCopy(benchmark::State& state) {
    const Document& doc = document();
    for (auto _ : state) {
        // The copy is destroyed at the end of each iteration, so the time includes freeing it as
        // well as making it.
        Document copy = doc;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_DeepCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The face reader beside FreeType on bundle fonts: glyph_index over every
// code point, advances of every glyph, and the outline of every glyph
// (unscaled, unhinted: what the renderer asks for); and loading and
// verifying the whole bundle once.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tavrinel-font/face.h"
#include "tavrinel-fontpack/fontpack.h"

namespace fs = std::filesystem;

namespace {

// Set at build time, so the binary reads the fonts of the build it came from. A namespace-scope
// path is built before main, and the fonts are opened later, inside the first benchmark.
const fs::path bundle = TAVRINEL_FONTS_BUILD_DIR;
const char* const CARLITO = "Carlito-Regular.ttf";
const char* const cjk = "Unicode-NotoSansCJKsc-Regular.otf";

// Reads through stream buffer iterators, which skip no whitespace, so the vector holds the exact
// bytes. A file that can't be opened gives an empty vector, not an error.
std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One font opened by both readers over the same buffer. Neither reader takes a copy of it, so
// `bytes` has to stay unchanged for as long as `face` and `ft` are in use.
struct Fonts {
    tavrinel_font::Face face;
    std::vector<std::uint8_t> bytes;
    FT_Library library = nullptr;
    FT_Face ft = nullptr;

    // The buffer is filled in the initializer list, so it is complete before the body hands its
    // address to either reader.
    explicit Fonts(const char* name) : bytes(read_file(bundle / name)) {
        face = *tavrinel_font::Face::parse(tavrinel_font::SharedBytes::unowned(bytes), 0);
        FT_Init_FreeType(&library);
        FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &ft);
        // With the Unicode charmap selected, FT_Get_Char_Index takes code points, the same input
        // the other reader gets.
        FT_Select_Charmap(ft, FT_ENCODING_UNICODE);
    }
    ~Fonts() {
        // The face goes before its library, because FT_Done_FreeType also frees the faces still
        // open in it. The buffer outlives both calls, as members are destroyed after this body.
        FT_Done_Face(ft);
        FT_Done_FreeType(library);
    }
};

Fonts& fonts(const char* name) {
    // Both fonts load on the first call, whichever name is asked for. The benchmarks call this
    // ahead of their state loop, so loading stays out of the timings.
    static Fonts a(CARLITO), b(cjk);
    // Compares the text, not the pointer. A name other than CARLITO gets the CJK font.
    return std::string_view(name) == CARLITO ? a : b;
}

// Does the least work a pen can do while still using each end point, so the time measured is the
// outline reader's. Control points are ignored, as in the FreeType callbacks below: quad_to(1, 2,
// 3, 4) adds 7.
class CountingPen : public tavrinel_font::glyf::Pen {
  public:
    void move_to(float x, float y) override { sum += x + y; }
    void line_to(float x, float y) override { sum += x + y; }
    void quad_to(float, float, float x, float y) override { sum += x + y; }
    void cubic_to(float, float, float, float, float x, float y) override { sum += x + y; }
    // FreeType's decomposition has no close callback, so the two outline sums differ by design and
    // are not meant to be compared.
    void close() override { sum += 1; }
    float sum = 0;
};

void GlyphIndex_Tavrinel(benchmark::State& state, const char* name) {
    auto& f = fonts(name);
    for (auto _ : state) {
        unsigned sum = 0;
        // The bound is inclusive: 0x110000 = 1,114,112 lookups a pass. Unmapped code points are
        // among them, so misses are timed as well as hits.
        for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) sum += f.face.glyph_index_u32(c);
        // Without a visible use of the sum the compiler could drop the whole loop.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 0x110000);
}

void GlyphIndex_FreeType(benchmark::State& state, const char* name) {
    auto& f = fonts(name);
    for (auto _ : state) {
        unsigned sum = 0;
        for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) sum += FT_Get_Char_Index(f.ft, c);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 0x110000);
}

void Advance_Tavrinel(benchmark::State& state, const char* name) {
    auto& f = fonts(name);
    for (auto _ : state) {
        unsigned sum = 0;
        // The counter is wider than the 16-bit glyph id and is narrowed only for the call.
        for (unsigned g = 0; g < f.face.num_glyphs; ++g) sum += f.face.advance(static_cast<std::uint16_t>(g));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * f.face.num_glyphs);
}

void Advance_FreeType(benchmark::State& state, const char* name) {
    auto& f = fonts(name);
    for (auto _ : state) {
        FT_Fixed sum = 0;
        // Takes the count from the other reader's face, so both benchmarks do the same number of
        // calls.
        for (unsigned g = 0; g < f.face.num_glyphs; ++g) {
            FT_Fixed a = 0;
            // FT_LOAD_NO_SCALE gives the advance in font units. `a` starts at zero for each glyph,
            // so a failed call adds nothing.
            FT_Get_Advance(f.ft, g, FT_LOAD_NO_SCALE, &a);
            sum += a;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * f.face.num_glyphs);
}

void Outline_Tavrinel(benchmark::State& state, const char* name) {
    auto& f = fonts(name);
    for (auto _ : state) {
        // A new pen for each pass, shared by all glyphs of that pass.
        CountingPen pen;
        for (unsigned g = 0; g < f.face.num_glyphs; ++g) f.face.outline(static_cast<std::uint16_t>(g), pen);
        benchmark::DoNotOptimize(pen.sum);
    }
    state.SetItemsProcessed(state.iterations() * f.face.num_glyphs);
}

// The callbacks mirror CountingPen: `u` points at the caller's float sum, and only the end point
// is added. They return 0 because another value would stop the decomposition.
int ft_move(const FT_Vector* p, void* u) {
    *static_cast<float*>(u) += static_cast<float>(p->x + p->y);
    return 0;
}
int ft_line(const FT_Vector* p, void* u) {
    *static_cast<float*>(u) += static_cast<float>(p->x + p->y);
    return 0;
}
int ft_conic(const FT_Vector*, const FT_Vector* p, void* u) {
    *static_cast<float*>(u) += static_cast<float>(p->x + p->y);
    return 0;
}
int ft_cubic(const FT_Vector*, const FT_Vector*, const FT_Vector* p, void* u) {
    *static_cast<float*>(u) += static_cast<float>(p->x + p->y);
    return 0;
}

void Outline_FreeType(benchmark::State& state, const char* name) {
    auto& f = fonts(name);
    // The last two fields are shift and delta; zeros pass the coordinates through unchanged.
    const FT_Outline_Funcs funcs{ft_move, ft_line, ft_conic, ft_cubic, 0, 0};
    for (auto _ : state) {
        float sum = 0;
        for (unsigned g = 0; g < f.face.num_glyphs; ++g) {
            // Each load overwrites the face's single glyph slot, so the outline is walked before
            // the next load. A glyph that fails to load is left out.
            if (FT_Load_Glyph(f.ft, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
                FT_Outline_Decompose(&f.ft->glyph->outline, &funcs, &sum);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * f.face.num_glyphs);
}

// A fresh bundle each time: every file read, hashed and compared once.
void Bundle_LoadAndVerifyAll(benchmark::State& state) {
    // Declared outside the loop because the byte count below needs it, and reset in each pass so
    // that it holds one pass only. Three passes over 50 MB report 150 MB.
    std::size_t total = 0;
    for (auto _ : state) {
        tavrinel_fontpack::Bundle b(tavrinel_fontpack::manifest(), [] { return std::vector<fs::path>{bundle}; });
        total = 0;
        for (const auto& row : tavrinel_fontpack::manifest()) {
            auto bytes = b.get(row.name);
            if (!bytes)
                state.SkipWithError(bytes.error().c_str());
            else
                total += bytes->size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}

// Benchmarks run in the order registered, so each reader's line is printed next to its FreeType
// counterpart for the same font.
BENCHMARK_CAPTURE(GlyphIndex_Tavrinel, Carlito, CARLITO)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GlyphIndex_FreeType, Carlito, CARLITO)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GlyphIndex_Tavrinel, CJK, cjk)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GlyphIndex_FreeType, CJK, cjk)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Advance_Tavrinel, Carlito, CARLITO)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Advance_FreeType, Carlito, CARLITO)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Advance_Tavrinel, CJK, cjk)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Advance_FreeType, CJK, cjk)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Outline_Tavrinel, Carlito, CARLITO)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Outline_FreeType, Carlito, CARLITO)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Outline_Tavrinel, CJK, cjk)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Outline_FreeType, CJK, cjk)->Unit(benchmark::kMillisecond);
BENCHMARK(Bundle_LoadAndVerifyAll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

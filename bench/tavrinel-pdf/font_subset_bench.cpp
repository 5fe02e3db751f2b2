// Subsetting a TrueType face and the CID-keyed CFF face for 200 and 2,000
// used glyphs: ours beside hb-subset and fontTools' subsetter, medians of
// several runs, with the sizes of what each writes. hb-subset's time is its
// own iterations' difference, so its start-up and file reading drop out;
// fontTools is timed in-process from bytes in memory. All keep glyph ids.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../common/median.h"
#include "../common/shell.h"
#include "tavrinel-font/face.h"
#include "tavrinel-pdf/font/cff.h"
#include "tavrinel-pdf/font/truetype.h"

namespace {

constexpr int ROUNDS = 7;
// One more than a round number, because the single-iteration run is subtracted and 20 iterations
// remain.
constexpr int HB_ITERATIONS = 21;
constexpr int PY_ROUNDS = 3;

// The index picks a face inside a collection and is 0 for a file with a single font.
struct FontFile {
    const char* label;
    const char* path;
    unsigned index;
};

std::vector<std::uint8_t> read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the tool with 1 and with 21 iterations and divides the difference by 20. If the runs take
// 30 ms and 230 ms, one subset costs 200 / 20 = 10 ms. The size of the last output goes back
// through the pointer, and the glyph list must already be on disk.
double hb_subset_seconds(const FontFile& f, const std::string& gids_file, std::size_t* size) {
    const std::string out = "/tmp/bench-pdf-font-hb.bin";
    auto run = [&](int n) {
        return bench::median_seconds(3, [&] {
            std::string cmd =
                "hb-subset --face-index=" + std::to_string(f.index) + " --gids-file=" + gids_file +
                " --retain-gids --notdef-outline --layout-features='' --num-iterations=" + std::to_string(n) +
                " --output-file=" + out + " " + f.path;
            if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "hb-subset failed\n");
        });
    };
    double one = run(1), many = run(HB_ITERATIONS);
    *size = read(out.c_str()).size();
    std::remove(out.c_str());
    return (many - one) / (HB_ITERATIONS - 1);
}

}  // namespace

int main() {
    namespace font = tavrinel_pdf::font;
    const FontFile fonts[] = {
        {"Carlito (TrueType)", "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf", 0},
        {"Noto Sans CJK (CID-keyed CFF, in a collection)", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0},
    };
    std::printf("%s\n", bench::shell("uptime").c_str());
    for (const FontFile& f : fonts) {
        auto bytes = read(f.path);
        // A font that is not installed is reported and skipped, so the other one is still
        // measured.
        if (bytes.empty()) {
            std::printf("%s: %s missing\n", f.label, f.path);
            continue;
        }
        // The vector is moved from here, so everything later works from shared.
        auto shared = tavrinel_font::SharedBytes::adopt(std::move(bytes));
        auto parsed = tavrinel_font::Face::parse(shared, f.index);
        if (!parsed) continue;
        const std::uint16_t glyphs = parsed->num_glyphs;
        // The outline format is told by the glyf table: a face without one is treated as CFF,
        // which selects the subsetter below.
        const bool cff = !parsed->has_table({'g', 'l', 'y', 'f'});
        for (std::size_t want : {200u, 2000u}) {
            // Glyph ids spread evenly over the face, as a long text's would be.
            font::GlyphSet used;
            // Multiplying before dividing keeps the steps even: with 1,000 glyphs and 200 wanted,
            // the ids run 4, 9, 14 and so on up to 999. In a face with fewer glyphs than wanted,
            // repeats fall together in the set and the bound on i ends the loop, so fewer ids than
            // asked for may result.
            for (std::size_t i = 1; used.size() < want && i < glyphs; ++i)
                used.insert(static_cast<std::uint16_t>(i * (glyphs - 1) / want % glyphs));
            std::string list;
            for (std::uint16_t g : used) list += (list.empty() ? "" : ",") + std::to_string(g);
            const std::string gids_file = "/tmp/bench-pdf-font-gids.txt";
            // The temporary stream closes at the end of the statement, so both peers read a
            // complete list.
            std::ofstream(gids_file) << list;

            std::size_t ours_size = 0;
            // The face is parsed again in each round, so parsing counts in our time.
            double ours = bench::median_seconds(ROUNDS, [&] {
                auto face = tavrinel_font::Face::parse(shared, f.index);
                auto program = cff ? font::subset_cff(*face, used) : font::subset_truetype(*face, used);
                // Stops the program rather than print a time for a subset that was never made.
                if (!program) std::abort();
                ours_size = program->size();
            });
            std::size_t hb_size = 0;
            double hb = hb_subset_seconds(f, gids_file, &hb_size);
            // PYFTSUBSET_TIME is joined to the text around it by the compiler, so it must be
            // defined as a string literal.
            std::string py = bench::shell("/usr/bin/python3 " PYFTSUBSET_TIME " " + std::string(f.path) + " " +
                                          std::to_string(f.index) + " " + gids_file + " " + std::to_string(PY_ROUNDS));
            double py_seconds = 0;
            std::size_t py_size = 0;
            // Output that does not match leaves both values at zero, and the row then prints
            // zeros.
            std::sscanf(py.c_str(), "%lf %zu", &py_seconds, &py_size);
            // Only now have both peers finished with the glyph list.
            std::remove(gids_file.c_str());
            std::printf("%s, %zu glyphs of %u (medians: ours %d, hb-subset %d iterations, fontTools %d)\n", f.label,
                        used.size(), glyphs, ROUNDS, HB_ITERATIONS, PY_ROUNDS);
            std::printf("  ours:       %9.2f ms  %10zu bytes\n", ours * 1000, ours_size);
            std::printf("  hb-subset:  %9.2f ms  %10zu bytes\n", hb * 1000, hb_size);
            std::printf("  pyftsubset: %9.2f ms  %10zu bytes\n", py_seconds * 1000, py_size);
        }
    }
    // The load is printed again to compare with the line at the start.
    std::printf("%s", bench::shell("uptime").c_str());
}

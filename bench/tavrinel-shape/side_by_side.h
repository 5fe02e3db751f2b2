/*
 * Loads one font file into both shapers from a single byte buffer, and gives each shaper a pass
 * function that shapes the same runs and returns its glyph total. Building a Case parses the font,
 * builds the plan and creates the HarfBuzz objects, so neither pass reads a file or creates a
 * font. pass_tavrinel needs only the Case; pass_harfbuzz also takes the buffer and features that a
 * HarfBuzzRun holds, and refills that buffer for each run.
 */
#pragma once
// What the shaping benchmarks share: a font loaded for both shapers with a
// plan for the features the word processor passes (kerning on, ligatures
// off), and one pass over the runs with each.
#include <benchmark/benchmark.h>

#include <hb.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tavrinel-shape/shape.h"

namespace bench_shape {

namespace fs = std::filesystem;

inline std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Case {
    // Declared first because members are initialised in this order: face is parsed from bytes, and
    // plan is then built from face.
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

    Case(const fs::path& file, std::vector<std::string> text, const char* iso_script, const char* lang,
         bool right_to_left)
        : bytes(read_file(file)),
          face(*tavrinel_font::Face::parse(tavrinel_font::SharedBytes::unowned(bytes), 0)),
          plan(tavrinel_shape::plan::Plan::build(
              face, tavrinel_shape::tag(iso_script), right_to_left, lang,
              {{tavrinel_shape::tag("kern"), 1}, {tavrinel_shape::tag("liga"), 0}, {tavrinel_shape::tag("clig"), 0}})),
          runs(std::move(text)),
          language(lang),
          rtl(right_to_left) {
        // The read-only blob points into bytes without copying them and has no destroy callback,
        // so bytes must stay alive and unchanged for as long as font is used.
        blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                              HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face = hb_face_create(blob, 0);
        font = hb_font_create(hb_face);
        script = hb_script_from_string(iso_script, -1);
    }
};

// Out of line so that an instruction count covers exactly these calls
// (valgrind --tool=callgrind --toggle-collect='*pass_tavrinel*').
[[gnu::noinline]] inline std::size_t pass_tavrinel(const Case& c) {
    std::size_t glyphs = 0;
    for (const std::string& run : c.runs) {
        auto out = tavrinel_shape::shape(c.face, c.plan, run);
        glyphs += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    return glyphs;
}

[[gnu::noinline]] inline std::size_t pass_harfbuzz(const Case& c, hb_buffer_t* buffer, const hb_feature_t* features) {
    std::size_t glyphs = 0;
    for (const std::string& run : c.runs) {
        // Keeps the buffer's allocation but drops its text, direction, script and language, which
        // is why all of them are set again for each run.
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, run.data(), static_cast<int>(run.size()), 0, static_cast<int>(run.size()));
        hb_buffer_set_direction(buffer, c.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, c.script);
        hb_buffer_set_language(buffer, hb_language_from_string(c.language, -1));
        // The 3 is the length of HarfBuzzRun::features. After this call the buffer holds glyphs,
        // so its length counts glyphs and not UTF-8 bytes.
        hb_shape(c.font, buffer, features, 3);
        glyphs += hb_buffer_get_length(buffer);
        benchmark::DoNotOptimize(hb_buffer_get_glyph_positions(buffer, nullptr));
    }
    return glyphs;
}

// HarfBuzz's reused buffer and the same features.
struct HarfBuzzRun {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_feature_t features[3];
    HarfBuzzRun() {
        hb_feature_from_string("kern=1", -1, &features[0]);
        hb_feature_from_string("liga=0", -1, &features[1]);
        hb_feature_from_string("clig=0", -1, &features[2]);
    }
    ~HarfBuzzRun() { hb_buffer_destroy(buffer); }
    // The destructor releases buffer, so a copy sharing the pointer would release it twice.
    HarfBuzzRun(const HarfBuzzRun&) = delete;
    HarfBuzzRun& operator=(const HarfBuzzRun&) = delete;
};

}  // namespace bench_shape

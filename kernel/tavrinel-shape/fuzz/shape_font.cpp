// Fuzzed font bytes through the whole shaper: the layout tables (GSUB, GPOS,
// GDEF, kern) of a damaged or hostile font must never make shaping read
// outside the font, loop, or return a cluster outside the text.
//   byte 0: bits 0-4 script, bit 7 right to left; byte 1: text length n;
//   n bytes of text; the rest is the font file.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tavrinel-shape/plan_cache.h"
#include "tavrinel-shape/shape.h"

namespace {

namespace shape = tavrinel_shape;

// Every script with its own shaper, and a few that take the default one.
constexpr shape::Tag scripts[] = {
    shape::tag("Latn"), shape::tag("Cyrl"), shape::tag("Grek"), shape::tag("Hebr"), shape::tag("Arab"),
    shape::tag("Syrc"), shape::tag("Mong"), shape::tag("Deva"), shape::tag("Beng"), shape::tag("Knda"),
    shape::tag("Mlym"), shape::tag("Taml"), shape::tag("Telu"), shape::tag("Sinh"), shape::tag("Thai"),
    shape::tag("Laoo"), shape::tag("Khmr"), shape::tag("Mymr"), shape::tag("Tibt"), shape::tag("Bali"),
    shape::tag("Java"), shape::tag("Hang"), shape::tag("Hani"), shape::tag("Zyyy"),
};

const std::vector<shape::plan::Feature> feature_sets[] = {
    {},
    {{shape::tag("kern"), 0}, {shape::tag("liga"), 0}},
    {{shape::tag("smcp"), 1}, {shape::tag("salt"), 2}, {shape::tag("aalt"), 1}},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    shape::Tag script = scripts[(data[0] & 0x1F) % std::size(scripts)];
    bool rtl = data[0] & 0x80;
    std::size_t n = data[1];
    if (size - 2 < n) return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 2), n);
    std::vector<std::uint8_t> font(data + 2 + n, data + size);
    auto face = tavrinel_font::Face::parse(tavrinel_font::SharedBytes::adopt(std::move(font)), 0);
    if (!face) return 0;
    shape::ShapeFace shape_face(std::move(*face));
    shape::PlanCache cache(4);
    for (const auto& features : feature_sets) {
        auto plan = cache.get(shape_face, script, rtl, "en", features);
        auto glyphs = shape::shape(shape_face, *plan, text, {}, {});
        for (const auto& g : glyphs)
            if (g.cluster > text.size()) __builtin_trap();
    }
    return 0;
}

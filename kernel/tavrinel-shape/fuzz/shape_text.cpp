// Random text with random features, scripts and directions over the
// fixture fonts, which hold every kind of lookup: shaping must return and
// touch nothing outside its buffers.
//   byte 0: font; byte 1: bit 0 right to left, bits 1-3 script;
//   byte 2: feature count (low 3 bits), then 3 bytes per feature (tag,
//   value, range); one byte splitting the rest into context before, the
//   run, and context after.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "tavrinel-shape/plan_cache.h"
#include "tavrinel-shape/shape.h"

namespace {

namespace shape = tavrinel_shape;

const char* const FONT_NAMES[] = {"gsub", "context", "flags", "gpos", "legacy-kern", "plain", "no-space"};

const std::vector<std::unique_ptr<shape::ShapeFace>>& faces() {
    static const auto loaded = [] {
        std::vector<std::unique_ptr<shape::ShapeFace>> out;
        for (const char* name : FONT_NAMES) {
            std::ifstream in(std::filesystem::path(TAVRINEL_SHAPE_FIXTURES) / (std::string(name) + ".ttf"),
                             std::ios::binary);
            std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            auto face = tavrinel_font::Face::parse(tavrinel_font::SharedBytes::adopt(std::move(bytes)), 0);
            if (face) out.push_back(std::make_unique<shape::ShapeFace>(std::move(*face)));
        }
        return out;
    }();
    return loaded;
}

constexpr shape::Tag scripts[] = {shape::tag("Latn"), shape::tag("Cyrl"), shape::tag("Grek"), shape::tag("Hani"),
                                  shape::tag("Zyyy"), shape::tag("Hebr"), shape::tag("Zzzz"), shape::tag("Tfng")};
constexpr shape::Tag features[] = {
    shape::tag("kern"), shape::tag("liga"), shape::tag("clig"), shape::tag("calt"), shape::tag("ccmp"),
    shape::tag("smcp"), shape::tag("salt"), shape::tag("ss01"), shape::tag("ss02"), shape::tag("frac"),
    shape::tag("numr"), shape::tag("dnom"), shape::tag("mark"), shape::tag("mkmk"), shape::tag("curs"),
    shape::tag("dist"), shape::tag("rlig"), shape::tag("rvrn"), shape::tag("aalt"), shape::tag("xxxx"),
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& all = faces();
    if (all.empty() || size < 4) return 0;
    const shape::ShapeFace& face = *all[data[0] % all.size()];
    bool rtl = data[1] & 1;
    shape::Tag script = scripts[(data[1] >> 1) % std::size(scripts)];
    std::size_t count = data[2] & 7, at = 3;
    std::vector<shape::plan::Feature> list;
    for (std::size_t k = 0; k < count && at + 3 <= size; ++k, at += 3) {
        shape::plan::Feature f;
        f.tag = features[data[at] % std::size(features)];
        f.value = data[at + 1] == 0xFF ? 0xFFFFFFFF : data[at + 1];
        if (data[at + 2]) {
            f.start = data[at + 2] & 0x0F;
            f.end = data[at + 2] >> 4;
        }
        list.push_back(f);
    }
    if (at >= size) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data + at + 1), size - at - 1);
    std::size_t split = data[at] % 16;
    std::string_view before = rest.substr(0, split < rest.size() ? split : 0);
    std::string_view text = rest.substr(before.size());
    std::string_view after = text.size() > 8 ? text.substr(text.size() - text.size() / 4) : std::string_view();
    text.remove_suffix(after.size());

    // Plans come through the cache, as the layout gets them.
    static shape::PlanCache cache(8);
    auto plan = cache.get(face, script, rtl, "en", list);
    auto glyphs = shape::shape(face, *plan, text, before, after);
    for (const auto& g : glyphs)
        if (g.cluster > text.size()) __builtin_trap();
    return 0;
}

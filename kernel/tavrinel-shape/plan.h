#pragma once
// A compiled shaping plan: the OpenType script and language system chosen
// in GSUB and GPOS, the complex shaper for the script, the feature map with
// its mask bits and lookup stages, and how positioning is done. Built once
// per (face, script, direction, language, features), then only read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-shape/map.h"
#include "tavrinel-shape/tag.h"

namespace tavrinel_shape {
class ShapeFace;
namespace buffer {
class Buffer;
}
}  // namespace tavrinel_shape

namespace tavrinel_shape::plan {

class Plan;
class Planner;

// A caller's feature: value over the clusters [start, end).
struct Feature {
    Tag tag = 0;
    std::uint32_t value = 1;
    std::uint32_t start = 0, end = 0xFFFFFFFF;

    bool is_global() const { return start == 0 && end == 0xFFFFFFFF; }
    bool operator==(const Feature&) const = default;
};

enum class NormalizationMode : std::uint8_t {
    None,
    Decomposed,
    ComposedDiacritics,
    ComposedDiacriticsNoShortCircuit,
    Auto
};
enum class ZeroWidthMarks : std::uint8_t { None, ByGdefEarly, ByGdefLate };

// What a complex shaper keeps per plan.
struct ShaperData {
    virtual ~ShaperData() = default;
};

struct Decomposition {
    std::uint32_t a = 0, b = 0;  // b = 0 for a single character
};

// The hooks through which a complex shaper joins the plan and the pipeline;
// one static record per shaper.
struct Shaper {
    void (*collect_features)(Planner&) = nullptr;
    void (*override_features)(Planner&) = nullptr;
    std::unique_ptr<const ShaperData> (*create_data)(const Plan&) = nullptr;
    void (*preprocess_text)(const Plan&, const ShapeFace&, buffer::Buffer&) = nullptr;
    void (*postprocess_glyphs)(const Plan&, const ShapeFace&, buffer::Buffer&) = nullptr;
    std::optional<Decomposition> (*decompose)(const Plan&, std::uint32_t) = nullptr;
    std::optional<std::uint32_t> (*compose)(const Plan&, std::uint32_t, std::uint32_t) = nullptr;
    void (*setup_masks)(const Plan&, const ShapeFace&, buffer::Buffer&) = nullptr;
    void (*reorder_marks)(const Plan&, buffer::Buffer&, std::size_t, std::size_t) = nullptr;

    NormalizationMode normalization = NormalizationMode::Auto;
    ZeroWidthMarks zero_width_marks = ZeroWidthMarks::ByGdefLate;
    std::optional<Tag> gpos_tag;
    bool fallback_position = true;
};

// The plan under construction, as the shapers' feature hooks see it.
class Planner {
  public:
    Planner(const ShapeFace& face, std::optional<Tag> script, bool rtl, const map::TableChoice (&choices)[2],
            const Shaper& shaper);

    const ShapeFace& face;
    std::optional<Tag> script;
    bool rtl;
    map::TableChoice choices[2];
    const Shaper* shaper;
    map::MapBuilder map;
};

class Plan {
  public:
    // Never fails: unreadable tables give a plan without lookups.
    static Plan build(const ShapeFace& face, std::optional<Tag> script, bool rtl,
                      std::optional<std::string_view> language, const std::vector<Feature>& features);

    map::Map map;
    const Shaper* shaper = nullptr;
    std::unique_ptr<const ShaperData> data;
    std::vector<Feature> user_features;
    std::uint32_t frac_mask = 0, numr_mask = 0, dnom_mask = 0, rtlm_mask = 0, kern_mask = 0;
    bool rtl = false;
    std::optional<Tag> script;
    bool requested_kerning = false, has_frac = false, has_gpos_mark = false, zero_marks = false;
    bool fallback_glyph_classes = false, fallback_mark_positioning = false;
    bool adjust_mark_positioning_when_zeroing = false, apply_gpos = false, apply_kern = false;

    std::uint32_t mask(Tag t) const { return map.mask(t); }
    std::uint32_t one_mask(Tag t) const { return map.one_mask(t); }
};

// The script and language system a table chooses (nothing without the table).
map::TableChoice choose(const ShapeFace& face, int table, std::optional<Tag> script,
                        std::optional<std::string_view> language);

}  // namespace tavrinel_shape::plan

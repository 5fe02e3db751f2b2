#pragma once
// The feature map of a plan: which features are on, which mask bits carry
// them, and which GSUB and GPOS lookups run in which stage.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tavrinel-shape/tag.h"

namespace tavrinel_shape {
class ShapeFace;
namespace buffer {
class Buffer;
}
namespace plan {
class Plan;
}
}  // namespace tavrinel_shape

namespace tavrinel_shape::map {

inline constexpr std::uint32_t F_GLOBAL = 0x01;
inline constexpr std::uint32_t F_HAS_FALLBACK = 0x02;
inline constexpr std::uint32_t F_MANUAL_ZWNJ = 0x04;
inline constexpr std::uint32_t F_MANUAL_ZWJ = 0x08;
inline constexpr std::uint32_t F_GLOBAL_SEARCH = 0x10;
inline constexpr std::uint32_t F_RANDOM = 0x20;
inline constexpr std::uint32_t F_PER_SYLLABLE = 0x40;

// Bit 31 of every glyph's mask: on/off features that are on everywhere.
inline constexpr std::uint32_t GLOBAL_BIT = 0x80000000;
inline constexpr unsigned GLOBAL_SHIFT = 31;

inline constexpr int GSUB = 0, GPOS = 1;

using PauseFn = void (*)(const plan::Plan&, const ShapeFace&, buffer::Buffer&);

struct FeatureInfo {
    std::uint32_t stage[2] = {0, 0};
    std::uint32_t seq = 0;
    Tag tag = 0;
    std::uint32_t max_value = 0, flags = 0, default_value = 0;
};

struct FeatureMap {
    Tag tag = 0;
    std::optional<std::uint16_t> index[2];
    std::uint32_t stage[2] = {0, 0};
    unsigned shift = 0;
    std::uint32_t mask = 0, one_mask = 0;
    bool needs_fallback = false, auto_zwnj = true, auto_zwj = true, random = false, per_syllable = false;
};

struct LookupMap {
    std::uint32_t mask = 0;
    std::uint16_t index = 0;
    bool auto_zwnj = true, auto_zwj = true, random = false, per_syllable = false;
};

struct Stage {
    std::size_t last_lookup = 0;  // exclusive end in the table's lookups
    PauseFn pause = nullptr;
};

struct Map {
    std::vector<FeatureMap> features;  // by tag
    std::vector<LookupMap> lookups[2];
    std::vector<Stage> stages[2];
    std::uint32_t global_mask = GLOBAL_BIT;
    std::optional<Tag> chosen_script[2];
    bool found_script[2] = {false, false};

    const FeatureMap* feature(Tag t) const;
    std::uint32_t mask(Tag t) const;
    std::uint32_t one_mask(Tag t) const;
};

// The script and language system chosen in one table.
struct TableChoice {
    std::optional<Tag> script;
    bool found_script = false;
    std::optional<std::size_t> lang_sys;  // from the start of the table
    std::optional<std::uint16_t> required_index;
    Tag required_tag = 0;
};

class MapBuilder {
  public:
    MapBuilder(const ShapeFace& face, const TableChoice (&choices)[2]);

    void add_feature(Tag tag, std::uint32_t flags, std::uint32_t value);
    void enable_feature(Tag tag, std::uint32_t flags = 0, std::uint32_t value = 1) {
        add_feature(tag, flags | F_GLOBAL, value);
    }
    void add_pause(int table, PauseFn pause = nullptr);
    void add_gsub_pause(PauseFn pause = nullptr) { add_pause(GSUB, pause); }
    void add_gpos_pause(PauseFn pause = nullptr) { add_pause(GPOS, pause); }

    void compile(Map& m);

    // Appends the lookups of one feature of the table (in its stored order).
    void collect_lookups(Map& m, int table, std::uint16_t feature_index, std::uint32_t mask, bool auto_zwnj,
                         bool auto_zwj, bool random, bool per_syllable) const;

    std::vector<FeatureInfo> feature_infos;
    bool is_simple = true;

  private:
    struct BuilderStage {
        std::uint32_t index;
        PauseFn pause;
    };

    void dedup();
    void collect_feature_maps(Map& m);
    std::optional<std::uint16_t> find_feature(int table, Tag tag, bool global_search) const;

    const ShapeFace& face_;
    TableChoice choices_[2];
    std::vector<BuilderStage> stages_[2];
    std::uint32_t current_stage_[2] = {0, 0};
    std::uint32_t required_stage_[2] = {0, 0};
};

}  // namespace tavrinel_shape::map

/*
 * Compiles the features requested for a run into an ordered plan of lookups for the two layout
 * tables, with a bit mask per feature to select glyphs. Requests and pauses are gathered first;
 * each pause closes a stage, so the order of those calls fixes where a feature falls. Compiling
 * then merges repeated requests, hands out mask bits, finds the features in the font and lists
 * their lookups stage by stage.
 */
#include "tavrinel-shape/map.h"

#include <algorithm>
#include <bit>
#include <tuple>

#include "tavrinel-shape/shape_face.h"

namespace tavrinel_shape::map {

namespace {

// A feature value takes at most this many mask bits.
constexpr unsigned MAX_BITS_PER_FEATURE = 8;
// Bits 0-3 belong to the shapers; bit 31 is the global bit.
constexpr unsigned FIRST_FEATURE_BIT = 4;

std::optional<Tag> feature_tag(read::Data t, std::uint16_t index) {
    std::size_t list = t.u16(6).value_or(0);
    auto count = t.u16(list);
    if (!count || index >= *count) return std::nullopt;
    return t.u32(list + 2 + 6 * std::size_t{index});
}

}  // namespace

// Null when the feature was dropped or never requested; mask and one_mask turn that into 0, which
// selects no bits.
const FeatureMap* Map::feature(Tag t) const {
    for (const FeatureMap& f : features)
        if (f.tag == t) return &f;
    return nullptr;
}

std::uint32_t Map::mask(Tag t) const {
    const FeatureMap* f = feature(t);
    return f ? f->mask : 0;
}

std::uint32_t Map::one_mask(Tag t) const {
    const FeatureMap* f = feature(t);
    return f ? f->one_mask : 0;
}

MapBuilder::MapBuilder(const ShapeFace& face, const TableChoice (&choices)[2]) : face_(face) {
    choices_[0] = choices[0];
    choices_[1] = choices[1];
}

void MapBuilder::add_feature(Tag tag, std::uint32_t flags, std::uint32_t value) {
    FeatureInfo info;
    info.tag = tag;
    info.seq = static_cast<std::uint32_t>(feature_infos.size());
    info.max_value = value;
    info.flags = flags;
    info.default_value = (flags & F_GLOBAL) ? value : 0;
    info.stage[0] = current_stage_[0];
    info.stage[1] = current_stage_[1];
    feature_infos.push_back(info);
}

void MapBuilder::add_pause(int table, PauseFn pause) {
    // The pause is filed under the stage it ends, and whatever is added next belongs to the
    // following stage.
    stages_[table].push_back({current_stage_[table], pause});
    ++current_stage_[table];
}

// Sorting by tag and then by request order lets later requests override earlier ones. A later
// global request replaces the value; a non-global one keeps the default, can only raise the
// maximum, and clears F_GLOBAL so the feature gets bits of its own. Global 1 followed by
// non-global 3 ends as default 1, maximum 3, two bits wide. The earliest stage wins.
void MapBuilder::dedup() {
    std::stable_sort(feature_infos.begin(), feature_infos.end(), [](const FeatureInfo& a, const FeatureInfo& b) {
        return a.tag != b.tag ? a.tag < b.tag : a.seq < b.seq;
    });
    std::size_t j = 0;
    for (std::size_t i = 1; i < feature_infos.size(); ++i) {
        FeatureInfo& merged = feature_infos[j];
        const FeatureInfo& next = feature_infos[i];
        if (next.tag != merged.tag) {
            feature_infos[++j] = next;
            continue;
        }
        if (next.flags & F_GLOBAL) {
            merged.flags |= F_GLOBAL;
            merged.max_value = next.max_value;
            merged.default_value = next.default_value;
        } else {
            merged.flags &= ~F_GLOBAL;
            merged.max_value = std::max(merged.max_value, next.max_value);
        }
        merged.flags |= next.flags & F_HAS_FALLBACK;
        merged.stage[0] = std::min(merged.stage[0], next.stage[0]);
        merged.stage[1] = std::min(merged.stage[1], next.stage[1]);
    }
    if (!feature_infos.empty()) feature_infos.resize(j + 1);
}

// The chosen language system is searched first, its feature indices starting at 6, after the count
// at 4. global_search widens this to the table's whole feature list, where the first record with
// the tag is taken.
std::optional<std::uint16_t> MapBuilder::find_feature(int table, Tag tag, bool global_search) const {
    read::Data t = face_.table(table);
    if (t.empty()) return std::nullopt;
    const TableChoice& choice = choices_[table];
    if (choice.lang_sys) {
        std::size_t ls = *choice.lang_sys;
        std::uint16_t count = t.u16(ls + 4).value_or(0);
        for (std::size_t i = 0; i < count; ++i) {
            auto index = t.u16(ls + 6 + 2 * i);
            if (!index) break;
            if (feature_tag(t, *index) == tag) return *index;
        }
    }
    if (!global_search) return std::nullopt;
    std::size_t list = t.u16(6).value_or(0);
    std::uint16_t count = t.u16(list).value_or(0);
    for (std::uint16_t i = 0; i < count; ++i) {
        auto record = t.u32(list + 2 + 6 * std::size_t{i});
        if (!record) break;
        if (*record == tag) return i;
    }
    return std::nullopt;
}

void MapBuilder::collect_feature_maps(Map& m) {
    unsigned next_bit = FIRST_FEATURE_BIT;
    for (const FeatureInfo& info : feature_infos) {
        bool global = (info.flags & F_GLOBAL) != 0;
        bool uses_global_bit = global && info.max_value == 1;
        // Global features with maximum 1 share the global bit and use none of their own. Others
        // get enough bits for their largest value, up to 8: a maximum of 5 needs 3 bits, and
        // starting at bit 4 its mask is 0x70.
        unsigned bits = uses_global_bit ? 0 : std::min(MAX_BITS_PER_FEATURE, unsigned(std::bit_width(info.max_value)));
        if (info.max_value == 0 || next_bit + bits > GLOBAL_SHIFT - 1) continue;

        FeatureMap f;
        f.tag = info.tag;
        for (int t = 0; t < 2; ++t) {
            if (choices_[t].required_index && choices_[t].required_tag == info.tag) required_stage_[t] = info.stage[t];
            f.index[t] = find_feature(t, info.tag, false);
        }
        if (!f.index[0] && !f.index[1] && (info.flags & F_GLOBAL_SEARCH))
            for (int t = 0; t < 2; ++t) f.index[t] = find_feature(t, info.tag, true);
        bool found = f.index[0] || f.index[1];
        // Bits are taken only past this point, so a feature the font lacks costs none unless it
        // has a fallback; it then keeps its mask, with needs_fallback set.
        if (!found && !(info.flags & F_HAS_FALLBACK)) continue;

        f.stage[0] = info.stage[0];
        f.stage[1] = info.stage[1];
        if (uses_global_bit) {
            f.shift = GLOBAL_SHIFT;
            f.mask = GLOBAL_BIT;
        } else {
            f.shift = next_bit;
            f.mask =
                static_cast<std::uint32_t>((std::uint64_t{1} << (next_bit + bits)) - (std::uint64_t{1} << next_bit));
            next_bit += bits;
        }
        m.global_mask |= (info.default_value << f.shift) & f.mask;
        f.one_mask = (std::uint32_t{1} << f.shift) & f.mask;
        f.needs_fallback = !found;
        f.auto_zwnj = !(info.flags & F_MANUAL_ZWNJ);
        f.auto_zwj = !(info.flags & F_MANUAL_ZWJ);
        f.random = (info.flags & F_RANDOM) != 0;
        f.per_syllable = (info.flags & F_PER_SYLLABLE) != 0;
        m.features.push_back(f);
    }
    // Simple maps skip dedup, so their sort by tag happens here.
    if (is_simple)
        std::stable_sort(m.features.begin(), m.features.end(),
                         [](const FeatureMap& a, const FeatureMap& b) { return a.tag < b.tag; });
}

void MapBuilder::collect_lookups(Map& m, int table, std::uint16_t feature_index, std::uint32_t mask, bool auto_zwnj,
                                 bool auto_zwj, bool random, bool per_syllable) const {
    read::Data t = face_.table(table);
    const LayoutTableRef* layout = face_.layout(table);
    if (!layout || t.size() < 8) return;
    std::size_t list = *t.u16(6);
    // The offset follows the 4-byte tag in the record and counts from the start of the feature
    // list.
    auto offset = t.u16(list + 2 + 6 * std::size_t{feature_index} + 4);
    if (!offset || !t.fits(list + 2 + 6 * std::size_t{feature_index}, 6)) return;
    std::size_t feature = list + *offset;
    if (!t.fits(feature, 4)) return;
    std::uint16_t count = *t.u16(feature + 2);
    std::size_t lookups = layout->lookups.lookups.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto index = t.u16(feature + 4 + 2 * i);
        // Indices past the font's lookup list are left out, so those that land in the map are
        // within its range.
        if (!index || *index >= lookups) continue;
        m.lookups[table].push_back({mask, *index, auto_zwnj, auto_zwj, random, per_syllable});
    }
}

void MapBuilder::compile(Map& m) {
    m.global_mask = GLOBAL_BIT;
    for (int t = 0; t < 2; ++t) {
        m.chosen_script[t] = choices_[t].script;
        m.found_script[t] = choices_[t].found_script;
    }
    if (!is_simple) dedup();
    collect_feature_maps(m);
    // The loop below stops before current_stage_, so features added since the last pause are
    // reached only if their stage is closed first.
    add_gsub_pause();
    add_gpos_pause();

    for (int t = 0; t < 2; ++t) {
        std::vector<LookupMap>& lookups = m.lookups[t];
        std::size_t stage_index = 0, last = 0;
        for (std::uint32_t s = 0; s < current_stage_[t]; ++s) {
            if (choices_[t].required_index && required_stage_[t] == s)
                collect_lookups(m, t, *choices_[t].required_index, GLOBAL_BIT, true, true, false, false);
            for (const FeatureMap& f : m.features)
                if (f.index[t] && f.stage[t] == s)
                    collect_lookups(m, t, *f.index[t], f.mask, f.auto_zwnj, f.auto_zwj, f.random, f.per_syllable);

            // Only this stage's lookups are sorted, since earlier stages must keep their place. A
            // lookup reached by several features is kept once with the masks joined, 0x10 and 0x20
            // giving 0x30, so it covers the glyphs of both. The automatic joiner flags survive
            // only if all of them set them.
            auto begin = lookups.begin() + static_cast<std::ptrdiff_t>(last);
            std::stable_sort(begin, lookups.end(), [](const LookupMap& a, const LookupMap& b) {
                return std::tie(a.index, a.auto_zwnj, a.auto_zwj, a.random, a.mask, a.per_syllable) <
                       std::tie(b.index, b.auto_zwnj, b.auto_zwj, b.random, b.mask, b.per_syllable);
            });
            std::size_t j = last;
            for (std::size_t i = last + 1; i < lookups.size(); ++i) {
                if (lookups[i].index != lookups[j].index) {
                    lookups[++j] = lookups[i];
                    continue;
                }
                lookups[j].mask |= lookups[i].mask;
                lookups[j].auto_zwnj = lookups[j].auto_zwnj && lookups[i].auto_zwnj;
                lookups[j].auto_zwj = lookups[j].auto_zwj && lookups[i].auto_zwj;
            }
            // Without this test a stage that added nothing would grow the list by one blank entry.
            if (lookups.size() > last) lookups.resize(j + 1);
            last = lookups.size();

            // The entry records where the stage's lookups end, and is made even for a stage with
            // none, so that its pause is kept.
            if (stage_index < stages_[t].size() && stages_[t][stage_index].index == s) {
                m.stages[t].push_back({last, stages_[t][stage_index].pause});
                ++stage_index;
            }
        }
    }
}

}  // namespace tavrinel_shape::map

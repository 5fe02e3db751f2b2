#include "tavrinel-font/layout.h"

#include <algorithm>

namespace tavrinel_font::layout {

std::optional<std::uint16_t> coverage(read::Data t, std::uint16_t glyph) {
    if (t.size() < 4) return std::nullopt;
    std::uint16_t format = *t.u16(0), count = *t.u16(2);
    std::size_t lo = 0, hi = count;
    if (format == 1) {
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            auto g = t.u16(4 + 2 * mid);
            if (!g) return std::nullopt;
            if (glyph < *g)
                hi = mid;
            else if (glyph > *g)
                lo = mid + 1;
            else
                return static_cast<std::uint16_t>(mid);
        }
        return std::nullopt;
    }
    if (format == 2) {
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            std::size_t at = 4 + 6 * mid;
            auto start = t.u16(at), end = t.u16(at + 2);
            if (!start || !end) return std::nullopt;
            if (glyph < *start)
                hi = mid;
            else if (glyph > *end)
                lo = mid + 1;
            else {
                auto index = t.u16(at + 4);
                if (!index) return std::nullopt;
                return static_cast<std::uint16_t>(*index + (glyph - *start));
            }
        }
    }
    return std::nullopt;
}

std::uint16_t class_def(read::Data t, std::uint16_t glyph) {
    if (t.size() <= 1) return 0;
    auto format = t.u16(0);
    if (format == 1) {
        if (t.size() < 6) return 0;
        std::uint16_t start = *t.u16(2), count = *t.u16(4);
        if (glyph < start || glyph - start >= count) return 0;
        return t.u16(6 + 2 * std::size_t(glyph - start)).value_or(0);
    }
    if (format == 2) {
        if (t.size() < 4) return 0;
        std::size_t lo = 0, hi = *t.u16(2);
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            std::size_t at = 4 + 6 * mid;
            auto start = t.u16(at), end = t.u16(at + 2);
            if (!start || !end) return 0;
            if (glyph < *start)
                hi = mid;
            else if (glyph > *end)
                lo = mid + 1;
            else
                return t.u16(at + 4).value_or(0);
        }
    }
    return 0;
}

namespace {

// Appends the feature's lookups when its record carries the wanted tag;
// false when a structure does not fit, which ends the whole walk.
bool add_feature(read::Data t, std::size_t features, std::uint16_t feature_count, std::uint16_t index,
                 std::uint32_t wanted, std::vector<std::uint16_t>& out) {
    if (index >= feature_count) return true;
    std::size_t rec = features + 2 + 6 * std::size_t{index};
    auto tag = t.u32(rec);
    auto offset = t.u16(rec + 4);
    if (!tag || !offset) return false;
    if (*tag != wanted) return true;
    std::size_t feature = features + *offset;
    auto count = t.u16(feature + 2);
    if (!count) return false;
    for (std::size_t i = 0; i < *count; ++i) {
        auto lookup = t.u16(feature + 4 + 2 * i);
        if (!lookup) return false;
        out.push_back(*lookup);
    }
    return true;
}

bool walk_lang_sys(read::Data t, std::size_t lang_sys, std::size_t features, std::uint16_t feature_count,
                   std::uint32_t wanted, std::vector<std::uint16_t>& out) {
    auto required = t.u16(lang_sys + 2);
    auto count = t.u16(lang_sys + 4);
    if (!required || !count) return false;
    for (std::size_t i = 0; i < *count; ++i) {
        auto index = t.u16(lang_sys + 6 + 2 * i);
        if (!index || !add_feature(t, features, feature_count, *index, wanted, out)) return false;
    }
    if (*required != 0xFFFF) return add_feature(t, features, feature_count, *required, wanted, out);
    return true;
}

}  // namespace

std::vector<std::uint16_t> feature_lookups(read::Data t, std::uint32_t feature,
                                           std::span<const std::uint32_t> scripts) {
    std::vector<std::uint16_t> out;
    if (t.size() < 8) return out;
    std::size_t script_list = *t.u16(4), feature_list = *t.u16(6);
    auto script_count = t.u16(script_list);
    auto feature_count = t.u16(feature_list);
    if (!script_count || !feature_count || *script_count == 0) return out;
    for (std::size_t i = 0; i < *script_count; ++i) {
        std::size_t rec = script_list + 2 + 6 * i;
        auto tag = t.u32(rec);
        auto offset = t.u16(rec + 4);
        if (!tag || !offset) break;
        if (std::find(scripts.begin(), scripts.end(), *tag) == scripts.end()) continue;
        std::size_t script = script_list + *offset;
        auto default_lang = t.u16(script);
        if (!default_lang) break;
        if (*default_lang == 0) continue;
        if (!walk_lang_sys(t, script + *default_lang, feature_list, *feature_count, feature, out)) break;
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace tavrinel_font::layout

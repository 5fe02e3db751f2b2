/*
 * Reads GSUB or GPOS bytes into shared lookup objects and answers coverage and class queries by
 * binary search. The LayoutTable constructor walks the lookup list and calls parse_lookup() for
 * each new offset its budget allows; the subtables it stores carry offsets from the start of the
 * whole table. find_feature() is separate: it walks from script to language system to feature
 * records in the raw table and needs no parsed lookups.
 */
#include "tavrinel-shape/ot.h"

#include <algorithm>
#include <unordered_map>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-font/layout.h"

namespace tavrinel_shape::ot {

namespace {

constexpr std::uint16_t USE_MARK_FILTERING_SET = 0x0010;
constexpr std::uint16_t REVERSE_CHAINING = 8;

}  // namespace

std::optional<std::uint16_t> coverage(read::Data t, std::uint32_t glyph32) {
    const std::uint8_t* p = t.bytes().data();
    std::size_t size = t.size();
    if (size < 4) return std::nullopt;
    auto glyph = static_cast<std::uint16_t>(glyph32);
    std::uint16_t format = tavrinel_base::load_be16(p), count = tavrinel_base::load_be16(p + 2);
    std::size_t lo = 0, hi = count;
    if (format == 1) {
        // An array that runs past the data goes to the layout version, because the search below
        // reads without bounds checks. Three glyphs need 10 bytes.
        if (4 + 2 * std::size_t{count} > size) return tavrinel_font::layout::coverage(t, glyph);
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            std::uint16_t g = tavrinel_base::load_be16(p + 4 + 2 * mid);
            if (glyph < g)
                hi = mid;
            else if (glyph > g)
                lo = mid + 1;
            else
                return static_cast<std::uint16_t>(mid);
        }
        return std::nullopt;
    }
    if (format == 2) {
        if (4 + 6 * std::size_t{count} > size) return tavrinel_font::layout::coverage(t, glyph);
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            // Each range holds its first glyph, last glyph and the index of the first. A range 10
            // to 14 starting at index 3 gives glyph 12 the index 5.
            const std::uint8_t* r = p + 4 + 6 * mid;
            std::uint16_t start = tavrinel_base::load_be16(r), end = tavrinel_base::load_be16(r + 2);
            if (glyph < start)
                hi = mid;
            else if (glyph > end)
                lo = mid + 1;
            else
                return static_cast<std::uint16_t>(tavrinel_base::load_be16(r + 4) + (glyph - start));
        }
    }
    return std::nullopt;
}

// Only a complete format 2 table is searched here; other formats and short data go to the layout
// version. A glyph in no range has class 0.
std::uint16_t class_def(read::Data t, std::uint32_t glyph32) {
    const std::uint8_t* p = t.bytes().data();
    std::size_t size = t.size();
    auto glyph = static_cast<std::uint16_t>(glyph32);
    if (size < 4 || tavrinel_base::load_be16(p) != 2 || 4 + 6 * std::size_t{tavrinel_base::load_be16(p + 2)} > size)
        return tavrinel_font::layout::class_def(t, glyph);
    std::size_t lo = 0, hi = tavrinel_base::load_be16(p + 2);
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        const std::uint8_t* r = p + 4 + 6 * mid;
        std::uint16_t start = tavrinel_base::load_be16(r), end = tavrinel_base::load_be16(r + 2);
        if (glyph < start)
            hi = mid;
        else if (glyph > end)
            lo = mid + 1;
        else
            return tavrinel_base::load_be16(r + 4);
    }
    return 0;
}

std::optional<Lookup> parse_lookup(read::Data t, std::size_t at, bool is_gsub) {
    if (!t.fits(at, 6)) return std::nullopt;
    std::uint16_t type = *t.u16(at), flag = *t.u16(at + 2), count = *t.u16(at + 4);
    Lookup lookup;
    lookup.flags = flag;
    // The filtering set follows the subtable offsets, so with two subtables it is read at byte 10
    // of the lookup.
    if (flag & USE_MARK_FILTERING_SET)
        if (auto set = t.u16(at + 6 + 2 * std::size_t{count})) lookup.flags |= std::uint32_t{*set} << 16;
    if (count == 0) return lookup;

    // These types only wrap another lookup type behind a 32-bit offset, which is unpacked here so
    // that callers see the wrapped type.
    const std::uint16_t extension = is_gsub ? 7 : 9;
    if (type == extension) {
        for (std::size_t i = 0; i < count; ++i) {
            auto entry = t.u16(at + 6 + 2 * i);
            if (!entry) continue;
            std::size_t sub = at + *entry;
            if (!t.fits(sub, 8) || *t.u16(sub) != 1) continue;
            std::uint16_t wrapped = *t.u16(sub + 2);
            if (wrapped == extension) continue;
            // The 32-bit offset counts from the wrapper, not from the lookup: a lookup at 100 with
            // entry 20 and offset 1000 gives 1120.
            lookup.subtables.push_back({sub + *t.u32(sub + 4), static_cast<std::uint8_t>(wrapped)});
            if (i == 0 && is_gsub && wrapped == REVERSE_CHAINING) lookup.reverse = true;
        }
        return lookup;
    }
    for (std::size_t i = 0; i < count; ++i) {
        auto entry = t.u16(at + 6 + 2 * i);
        // Later entries lie further on and would fail too, so the loop ends here; the extension
        // loop skips single bad entries instead.
        if (!entry) break;
        lookup.subtables.push_back({at + *entry, static_cast<std::uint8_t>(type)});
    }
    lookup.reverse = is_gsub && type == REVERSE_CHAINING && !lookup.subtables.empty();
    return lookup;
}

LayoutTable::LayoutTable(read::Data t, std::size_t table_offset, bool is_gsub)
    : offset(table_offset), length(t.size()) {
    if (t.size() < 10) return;
    std::size_t list = *t.u16(8);
    auto count = t.u16(list);
    if (list == 0 || !count || *count == 0) return;
    lookups.reserve(*count);
    // Keyed by lookup offset. A failed or unaffordable lookup stays as a null entry, so repeats of
    // its offset are absent too and are not parsed again.
    std::unordered_map<std::size_t, std::shared_ptr<const Lookup>> parsed;
    std::size_t budget = t.size() / 2;
    for (std::size_t i = 0; i < *count; ++i) {
        auto entry = t.u16(list + 2 + 2 * i);
        if (!entry) {
            // Keeps a place for the unreadable entry, since a lookup's position in the vector is
            // its lookup index.
            lookups.emplace_back();
            continue;
        }
        std::size_t at = list + *entry;
        auto [it, fresh] = parsed.try_emplace(at);
        if (fresh && t.fits(at, 6)) {
            // Charged before parsing: the entries the table can hold at all.
            std::size_t entries = std::min<std::size_t>(*t.u16(at + 4), (t.size() - at - 6) / 2);
            // A lookup over the budget is charged nothing, so a smaller one after it may still
            // fit. A table of 1000 bytes starts with 500 entries.
            if (entries <= budget) {
                budget -= entries;
                if (auto lookup = parse_lookup(t, at, is_gsub))
                    it->second = std::make_shared<const Lookup>(std::move(*lookup));
            }
        }
        lookups.push_back(it->second);
    }
}

// Without a language index the script's default language system is used, whose offset is the
// script's first field. An offset of 0 means there is none, and feature indices past the feature
// list are skipped.
bool find_feature(read::Data t, std::uint16_t script_index, std::optional<std::uint16_t> language_index) {
    if (t.size() < 6) return false;
    std::size_t scripts = *t.u16(4), features = t.u16(6).value_or(0);
    auto script_offset = t.u16(scripts + 2 + 6 * std::size_t{script_index} + 4);
    if (!script_offset) return false;
    std::size_t script = scripts + *script_offset;
    std::optional<std::uint16_t> lang_offset =
        language_index ? t.u16(script + 4 + 6 * std::size_t{*language_index} + 4) : t.u16(script);
    if (!lang_offset || *lang_offset == 0) return false;
    std::size_t lang = script + *lang_offset;
    if (!t.fits(lang, 6)) return false;
    std::uint16_t count = *t.u16(lang + 4);
    std::uint16_t feature_count = t.u16(features).value_or(0);
    for (std::size_t i = 0; i < count; ++i) {
        auto index = t.u16(lang + 6 + 2 * i);
        if (!index || *index >= feature_count) continue;
        auto tag = t.u32(features + 2 + 6 * std::size_t{*index});
        if (tag && *tag == read::tag("rclt")) return true;
    }
    return false;
}

}  // namespace tavrinel_shape::ot

/*
 * Tells whether the lookups in a feature's stage would match a glyph sequence as a whole, reading
 * the font's GSUB table directly and changing nothing. would_substitute finds the stage's range of
 * lookups and passes their subtables to subtable_would_apply, which sends ligature and contextual
 * types to their own readers. The sequence has to be exactly as long as a rule's input, so a rule
 * for its first glyphs alone, or for a longer sequence, doesn't count. For contextual rules a
 * match is enough: the lookups they would run are not followed. A value that can't be read makes
 * its rule or subtable count as no match.
 */
#include "tavrinel-shape/shapers/would_substitute.h"

#include "tavrinel-shape/map.h"
#include "tavrinel-shape/ot.h"
#include "tavrinel-shape/shape_face.h"

namespace tavrinel_shape::shapers::syllabic {

namespace {

using Glyphs = std::span<const std::uint32_t>;
using Match = bool (*)(read::Data sub, std::size_t class_def, std::uint32_t glyph, std::uint16_t value);

bool match_glyph(read::Data, std::size_t, std::uint32_t glyph, std::uint16_t value) {
    return glyph == value;
}

bool match_class(read::Data sub, std::size_t class_def, std::uint32_t glyph, std::uint16_t value) {
    return class_def != 0 && ot::class_def(sub.from(class_def), glyph) == value;
}

bool covered(read::Data sub, std::size_t at, std::uint32_t glyph) {
    auto offset = sub.u16(at);
    // A zero offset means there is no coverage table; following it would read the subtable's own
    // header as one.
    return offset && *offset != 0 && ot::coverage(sub.from(*offset), glyph).has_value();
}

// Rule sets of contextual (format 1 and 2) and chained contextual subtables.
bool rules_would_apply(read::Data sub, std::size_t set, Glyphs glyphs, bool chained, bool zero_context, Match match,
                       std::size_t class_def) {
    auto count = sub.u16(set);
    if (!count) return false;
    std::size_t n = glyphs.size();
    for (std::size_t r = 0; r < *count; ++r) {
        auto offset = sub.u16(set + 2 + 2 * r);
        // An unreadable offset ends the search, since the offsets after it lie further out still.
        // A rule that can't be read itself is only skipped.
        if (!offset) return false;
        std::size_t rule = set + *offset;
        std::size_t input;
        if (!chained) {
            auto glyph_count = sub.u16(rule);
            // The count includes the first glyph, which the rule doesn't store, and a count of 0
            // is treated as 1. The stored values start after this count and the count of lookup
            // records, hence rule + 4.
            if (!glyph_count || std::max<std::size_t>(*glyph_count, 1) != n) continue;
            input = rule + 4;
        } else {
            auto backtrack = sub.u16(rule);
            if (!backtrack) continue;
            // The backtrack values have to be stepped over to find the input. With two of them the
            // input count is at rule + 6 and the input at rule + 8; for three glyphs, two values
            // are stored and the lookahead count is at rule + 12.
            std::size_t at = rule + 2 + 2 * std::size_t{*backtrack};
            auto input_count = sub.u16(at);
            if (!input_count || *input_count != n) continue;
            input = at + 2;
            auto lookahead = sub.u16(input + 2 * (n - 1));
            if (!lookahead) continue;
            // The caller gives no surrounding glyphs, so context can't be checked. With
            // zero_context a rule that needs some is refused; otherwise its context is ignored.
            if (zero_context && (*backtrack != 0 || *lookahead != 0)) continue;
        }
        bool all = true;
        // Starts at 1 because the first glyph has already chosen the rule set, by its coverage
        // index or its class.
        for (std::size_t k = 1; k < n && all; ++k) {
            auto value = sub.u16(input + 2 * (k - 1));
            all = value && match(sub, class_def, glyphs[k], *value);
        }
        if (all) return true;
    }
    return false;
}

bool ligature_would_apply(read::Data sub, Glyphs glyphs) {
    auto covered_at = sub.u16(2);
    if (!covered_at) return false;
    auto index = ot::coverage(sub.from(*covered_at), glyphs[0]);
    if (!index) return false;
    // Ligature sets are in coverage order and their offsets follow three 16-bit fields, so index 2
    // is read at byte 10.
    auto set_offset = sub.u16(6 + 2 * std::size_t{*index});
    if (!set_offset) return false;
    std::size_t set = *set_offset;
    auto count = sub.u16(set);
    if (!count) return false;
    for (std::size_t k = 0; k < *count; ++k) {
        auto offset = sub.u16(set + 2 + 2 * k);
        if (!offset) return false;
        std::size_t lig = set + *offset;
        auto components = sub.u16(lig + 2);
        // The component count includes the first glyph, so a ligature of three stores two ids. It
        // doesn't answer for a sequence of its first two glyphs.
        if (!components || std::max<std::size_t>(*components, 1) != glyphs.size()) continue;
        bool all = true;
        // An id that can't be read is an empty optional, which compares unequal to any glyph.
        for (std::size_t c = 1; c < glyphs.size() && all; ++c) all = sub.u16(lig + 4 + 2 * (c - 1)) == glyphs[c];
        if (all) return true;
    }
    return false;
}

bool context_would_apply(read::Data sub, Glyphs glyphs, bool chained, bool zero_context) {
    auto format = sub.u16(0);
    if (!format) return false;
    std::size_t n = glyphs.size();
    if (*format == 1) {
        auto cov = sub.u16(2);
        if (!cov) return false;
        auto index = ot::coverage(sub.from(*cov), glyphs[0]);
        if (!index) return false;
        auto set = sub.u16(6 + 2 * std::size_t{*index});
        return set && *set && rules_would_apply(sub, *set, glyphs, chained, zero_context, match_glyph, 0);
    }
    if (*format == 2) {
        // The chained form has three class definitions (backtrack, input, lookahead) where the
        // plain one has a single one. The input classes are the second of them, and the set count
        // moves from byte 6 to byte 10.
        std::size_t class_at = chained ? 6 : 4, sets_at = chained ? 10 : 6;
        auto class_offset = sub.u16(class_at);
        std::size_t class_def = class_offset && *class_offset < sub.size() ? *class_offset : 0;
        std::uint16_t klass = class_def ? ot::class_def(sub.from(class_def), glyphs[0]) : 0;
        auto set_count = sub.u16(sets_at);
        if (!set_count || klass >= *set_count) return false;
        auto set = sub.u16(sets_at + 2 + 2 * std::size_t{klass});
        return set && *set && rules_would_apply(sub, *set, glyphs, chained, zero_context, match_class, class_def);
    }
    if (*format == 3) {
        std::size_t inputs;
        if (!chained) {
            auto glyph_count = sub.u16(2);
            if (!glyph_count || *glyph_count != n) return false;
            inputs = 6;
        } else {
            auto backtrack = sub.u16(2);
            if (!backtrack) return false;
            // One backtrack coverage puts the input count at byte 6 and the input offsets at byte
            // 8; with two input glyphs the lookahead count is then at byte 12.
            std::size_t at = 4 + 2 * std::size_t{*backtrack};
            auto input_count = sub.u16(at);
            if (!input_count || *input_count != n) return false;
            inputs = at + 2;
            auto lookahead = sub.u16(inputs + 2 * n);
            if (!lookahead) return false;
            if (zero_context && (*backtrack != 0 || *lookahead != 0)) return false;
        }
        for (std::size_t k = 1; k < n; ++k)
            if (!covered(sub, inputs + 2 * k, glyphs[k])) return false;
        return true;
    }
    return false;
}

bool subtable_would_apply(read::Data sub, std::uint8_t type, Glyphs glyphs, bool zero_context) {
    auto format = sub.u16(0);
    if (!format) return false;
    switch (type) {
        case 4:
            return *format == 1 && ligature_would_apply(sub, glyphs);
        case 5:
            return context_would_apply(sub, glyphs, false, zero_context);
        case 6:
            return context_would_apply(sub, glyphs, true, zero_context);
        default:
            return false;
    }
}

}  // namespace

bool would_substitute(const plan::Plan& plan, const ShapeFace& face, Tag feature, Glyphs glyphs, bool zero_context) {
    const map::FeatureMap* f = plan.map.feature(feature);
    const LayoutTableRef* gsub = face.layout(map::GSUB);
    // The readers above use glyphs[0] and n - 1 unchecked, so an empty sequence has to stop here.
    if (!f || !gsub || glyphs.empty()) return false;
    const auto& stages = plan.map.stages[map::GSUB];
    std::size_t s = f->stage[map::GSUB];
    if (s >= stages.size()) return false;
    // last_lookup is a running end: with ends 3 and 7, stage 1 holds lookups 3 to 6. Whatever is
    // in the stage is asked, whichever feature put it there, so the answer is about one feature
    // only if it has the stage to itself.
    std::size_t first = s == 0 ? 0 : stages[s - 1].last_lookup, last = stages[s].last_lookup;
    const auto& lookups = plan.map.lookups[map::GSUB];
    read::Data table = face.table(map::GSUB);
    for (std::size_t k = first; k < last && k < lookups.size(); ++k) {
        std::size_t index = lookups[k].index;
        if (index >= gsub->lookups.lookups.size() || !gsub->lookups.lookups[index]) continue;
        // Lookups that cannot start at the first glyph are not read.
        if (index < gsub->digests.size() && !gsub->digests[index].may_have(glyphs[0])) continue;
        for (const ot::Subtable& st : gsub->lookups.lookups[index]->subtables) {
            // Subtable offsets count from the start of the GSUB table, not from their lookup.
            if (st.offset >= table.size()) continue;
            if (subtable_would_apply(table.from(st.offset), st.type, glyphs, zero_context)) return true;
        }
    }
    return false;
}

}  // namespace tavrinel_shape::shapers::syllabic

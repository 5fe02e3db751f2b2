/*
 * Applies one GSUB subtable to the glyph at the buffer's cursor. Each function turns that glyph
 * into a Coverage index, uses the index to pick its data from the subtable, and only then edits
 * the buffer through the context. Substitutions that take several glyphs or depend on neighbours
 * go through the matchers in apply, which receive their table data as an untyped pointer.
 */
#include "tavrinel-shape/gsub.h"

#include <bit>

#include "tavrinel-font/layout.h"

namespace tavrinel_shape::gsub {

namespace {

using apply::Ctx;
using ot::coverage;

// The current glyph's index in the subtable's Coverage (at 2).
std::optional<std::uint16_t> covered(const Ctx& c, read::Data sub) {
    auto offset = sub.u16(2);
    if (!offset) return std::nullopt;
    return coverage(sub.from(*offset), static_cast<std::uint16_t>(c.buffer.cur().codepoint));
}

// The table an offset array entry points at; nothing when the entry or
// the table start does not fit.
std::optional<read::Data> indexed(read::Data sub, std::size_t count_at, std::size_t index) {
    auto count = sub.u16(count_at);
    if (!count || index >= *count) return std::nullopt;
    auto offset = sub.u16(count_at + 2 + 2 * index);
    if (!offset || *offset >= sub.size()) return std::nullopt;
    return sub.from(*offset);
}

// Item 0 is the second glyph of the ligature: the first was matched through Coverage and is not
// listed, so the components start at 4, after the ligature glyph and the component count.
bool ligature_component(const Ctx&, const buffer::Info& info, std::size_t item, const void* data) {
    auto lig = static_cast<const read::Data*>(data);
    auto g = lig->u16(4 + 2 * item);
    return g && *g == info.codepoint;
}

}  // namespace

bool single(Ctx& c, read::Data sub) {
    auto i = covered(c, sub);
    if (!i) return false;
    std::uint16_t format = *sub.u16(0);
    if (format == 1) {
        auto delta = sub.u16(4);
        if (!delta) return false;
        // The delta wraps at 16 bits, which is how it can go down: glyph 5 with delta 0xFFFE gives
        // 0x10003, masked to 3.
        c.replace_glyph((c.buffer.cur().codepoint + *delta) & 0xFFFF);
        return true;
    }
    if (format == 2) {
        auto count = sub.u16(4);
        if (!count || *i >= *count) return false;
        auto g = sub.u16(6 + 2 * std::size_t{*i});
        if (!g) return false;
        c.replace_glyph(*g);
        return true;
    }
    return false;
}

bool multiple(Ctx& c, read::Data sub) {
    if (*sub.u16(0) != 1) return false;
    auto i = covered(c, sub);
    if (!i) return false;
    auto sequence = indexed(sub, 4, *i);
    if (!sequence) return false;
    auto count = sequence->u16(0);
    // The whole glyph list is checked before any edit, so the reads below cannot come back empty
    // halfway through the output.
    if (!count || !sequence->fits(2, 2 * std::size_t{*count})) return false;
    buffer::Buffer& b = c.buffer;
    if (*count == 1) {
        c.replace_glyph(*sequence->u16(2));
        return true;
    }
    if (*count == 0) {
        b.delete_glyph();
        return true;
    }
    std::uint16_t klass = (b.cur().glyph_props & buffer::LIGATURE) ? buffer::BASE_GLYPH : 0;
    // A glyph that already belongs to a ligature keeps its place in it.
    bool attached = b.cur().lig_id() != 0;
    for (std::size_t k = 0; k < *count; ++k) {
        if (!attached) b.cur().lig_props = static_cast<std::uint8_t>(k & 0x0F);
        std::uint16_t g = *sequence->u16(2 + 2 * k);
        c.set_glyph_class(g, klass, false, true);
        b.output_glyph(g);
    }
    b.skip_glyph();
    return true;
}

bool alternate(Ctx& c, read::Data sub) {
    if (*sub.u16(0) != 1) return false;
    auto i = covered(c, sub);
    if (!i) return false;
    auto set = indexed(sub, 4, *i);
    if (!set) return false;
    auto count = set->u16(0);
    if (!count || *count == 0) return false;
    // The feature's value is the glyph's mask bits under the lookup mask, shifted down: lookup
    // mask 0x70 and glyph mask 0x20 give 2, the second alternate, read at 2 + 2 * 1 = 4. Value 0
    // means off.
    std::uint32_t v = (c.lookup_mask & c.buffer.cur().mask) >> std::countr_zero(c.lookup_mask);
    if (v == 255 && c.random) {
        // The new state stays in the context, so a given start state yields the same picks. A new
        // state of 7 among 3 alternates gives 7 % 3 + 1 = 2.
        c.rng_state = static_cast<std::uint32_t>((std::uint64_t{c.rng_state} * 48271 % 4294967296u) % 2147483647u);
        v = c.rng_state % *count + 1;
    }
    if (v == 0 || v > *count) return false;
    auto g = set->u16(2 + 2 * std::size_t{v - 1});
    if (!g) return false;
    c.replace_glyph(*g);
    return true;
}

bool ligature(Ctx& c, read::Data sub) {
    if (*sub.u16(0) != 1) return false;
    auto i = covered(c, sub);
    if (!i) return false;
    auto set = indexed(sub, 4, *i);
    if (!set) return false;
    std::uint16_t count = set->u16(0).value_or(0);
    // The first ligature that matches wins, so the font's order decides: f+i listed before f+i+l
    // would keep the longer one from being reached. An entry that does not fit is skipped and the
    // rest are still tried.
    for (std::size_t k = 0; k < count; ++k) {
        auto offset = set->u16(2 + 2 * k);
        if (!offset || !set->fits(*offset, 4)) continue;
        read::Data lig = set->from(*offset);
        std::uint16_t glyph = *lig.u16(0), components = *lig.u16(2);
        if (components < 2) {
            c.replace_glyph(glyph);
            return true;
        }
        apply::Matcher m{ligature_component, &lig};
        std::size_t end = 0;
        unsigned total = 0;
        if (!apply::match_input(c, components - 1u, m, end, total)) continue;
        apply::ligate_input(c, components, end, total, glyph);
        return true;
    }
    return false;
}

bool reverse_chain_single(Ctx& c, read::Data sub) {
    // Refused unless depth_left is still at its maximum, so this does not run from within another
    // lookup.
    if (*sub.u16(0) != 1 || c.depth_left != apply::MAX_NESTING) return false;
    auto i = covered(c, sub);
    if (!i) return false;
    auto backtrack = sub.u16(4);
    if (!backtrack) return false;
    // Both coverage lists vary in length, so later positions are computed from the counts: 1
    // backtrack and 2 lookahead entries put the lookahead count at 8, the glyph count at 14 and
    // the first substitute at 16.
    std::size_t lookahead_at = 6 + 2 * std::size_t{*backtrack};
    auto lookahead = sub.u16(lookahead_at);
    if (!lookahead) return false;
    std::size_t glyphs_at = lookahead_at + 2 + 2 * std::size_t{*lookahead};
    auto count = sub.u16(glyphs_at);
    if (!count || *i >= *count) return false;
    auto substitute = sub.u16(glyphs_at + 2 + 2 * std::size_t{*i});
    if (!substitute) return false;

    struct Coverages {
        read::Data sub;
        std::size_t at, count;
    };
    auto in_coverage = [](const Ctx&, const buffer::Info& info, std::size_t item, const void* data) {
        auto list = static_cast<const Coverages*>(data);
        if (item >= list->count) return false;
        auto offset = list->sub.u16(list->at + 2 * item);
        return offset && coverage(list->sub.from(*offset), static_cast<std::uint16_t>(info.codepoint)).has_value();
    };
    Coverages back{sub, 6, *backtrack}, ahead{sub, lookahead_at + 2, *lookahead};
    std::size_t start = 0, end = 0;
    if (!apply::match_backtrack(c, *backtrack, {in_coverage, &back}, start)) return false;
    if (!apply::match_lookahead(c, *lookahead, {in_coverage, &ahead}, c.buffer.idx + 1, end)) return false;
    c.replace_glyph_inplace(*substitute);
    return true;
}

}  // namespace tavrinel_shape::gsub

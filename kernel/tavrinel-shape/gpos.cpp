/*
 * Applies the GPOS positioning subtables to the glyph at the buffer's idx. A function that does
 * not match returns false with the positions untouched; one that matches writes them and moves idx
 * on. pair, cursive and the mark functions read the format word untested, so sub must hold at
 * least two bytes. Cursive and mark attachments are stored as an offset from another glyph plus
 * the distance to it in attach_chain, and propagate resolves these links once the lookups are
 * done. Until then a y_offset on a cursive chain is relative to its parent.
 */
#include "tavrinel-shape/gpos.h"

#include <array>
#include <bit>
#include <vector>

#include "tavrinel-font/layout.h"

namespace tavrinel_shape::gpos {

namespace {

using apply::Ctx;
using buffer::Buffer;
using buffer::Info;
using buffer::Position;
using ot::class_def;
using ot::coverage;

// A cursive chain is followed at most this far when a mark attaches, as
// when offsets are propagated; a longer (or circular) chain is cut.
constexpr int MAX_CHAIN_WALK = 64;

std::uint16_t glyph_of(const Info& info) {
    return static_cast<std::uint16_t>(info.codepoint);
}

// Two bytes per field bit among the low eight.
std::size_t record_size(std::uint16_t format) {
    // Format 0x05 has two bits set and so takes 4 bytes. Fields that apply_value does not read
    // still count, or the records after them would be misplaced.
    static constexpr auto sizes = [] {
        std::array<std::uint8_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(2 * std::popcount(i));
        return t;
    }();
    return sizes[format & 0xFF];
}

// Gives the glyph's coverage index, which the callers use to pick a record; nothing when the
// offset cannot be read or the glyph is not covered.
std::optional<std::uint16_t> covered_at(read::Data sub, std::size_t at, const Info& info) {
    auto offset = sub.u16(at);
    if (!offset) return std::nullopt;
    return coverage(sub.from(*offset), glyph_of(info));
}

// The table at a 16-bit offset stored at `at`; nothing when it is 0.
std::optional<read::Data> table_at(read::Data sub, std::size_t at) {
    auto offset = sub.u16(at);
    if (!offset || *offset == 0) return std::nullopt;
    return sub.from(*offset);
}

// The distance is parent minus child: a mark at 12 on a base at 10 stores -2. One that does not
// fit 16 bits becomes 0, which means not attached.
void attach_chain(Position& p, std::ptrdiff_t distance) {
    p.attach_chain = (distance >= INT16_MIN && distance <= INT16_MAX) ? static_cast<std::int16_t>(distance) : 0;
}

// Turns the cursive chain that glyph i leads around, so that what hung on
// it now hangs the other way; stops at the new parent.
void reverse_cursive_minor_offset(Buffer& b, std::size_t i, std::size_t new_parent) {
    struct Link {
        std::size_t from, to;
        std::int16_t chain;
        std::uint8_t type;
    };
    std::vector<Link> path;
    for (std::size_t at = i;;) {
        Position& p = b.pos[at];
        if (p.attach_chain == 0 || p.attach_type != buffer::ATTACH_CURSIVE) break;
        std::int16_t chain = p.attach_chain;
        // Clearing the link while walking also ends a circular chain, because a glyph met twice
        // has 0 here.
        p.attach_chain = 0;
        std::ptrdiff_t j = static_cast<std::ptrdiff_t>(at) + chain;
        if (j < 0 || static_cast<std::size_t>(j) >= b.len || static_cast<std::size_t>(j) == new_parent) break;
        path.push_back({at, static_cast<std::size_t>(j), chain, p.attach_type});
        at = static_cast<std::size_t>(j);
    }
    // Links are rewritten from the far end, since each step reads the old y_offset of a glyph that
    // the next step overwrites. For 1 to 2 to 3 with offsets 10 and 20, glyph 3 gets -20 first,
    // then glyph 2 gets -10. Glyph 1 is left to the caller.
    for (auto link = path.rbegin(); link != path.rend(); ++link) {
        Position& to = b.pos[link->to];
        to.y_offset = -b.pos[link->from].y_offset;
        to.attach_chain = static_cast<std::int16_t>(-link->chain);
        to.attach_type = link->type;
    }
}

// The glyph a mark attaches to: the nearest earlier glyph that is not a
// mark, reused for later marks of the same cluster.
std::optional<std::size_t> find_base(Ctx& c, bool (*accept)(const Ctx&, std::size_t, read::Data), read::Data coverage) {
    Buffer& b = c.buffer;
    // The cache describes the glyphs before cached_base_end, so it is dropped when idx has moved
    // back before that point.
    if (b.idx < c.cached_base_end) {
        c.cached_base = -1;
        c.cached_base_end = 0;
    }
    // Glyphs already searched are not visited again. With a base at 3, the mark at 4 finds it; the
    // mark at 5 looks at glyph 4 alone and keeps 3.
    for (std::size_t k = b.idx; k-- > c.cached_base_end;) {
        const Info& info = b.info[k];
        if (info.is_mark()) continue;
        // Ignorable glyphs are passed over, apart from a joiner while auto_zwj is off and glyphs
        // flagged SUBSTITUTED.
        if (info.is_ignorable() && !(info.is_zwj() && !c.auto_zwj) && !(info.glyph_props & buffer::SUBSTITUTED))
            continue;
        if (!(info.mask & c.lookup_mask) || !accept(c, k, coverage)) continue;
        c.cached_base = static_cast<std::int32_t>(k);
        break;
    }
    c.cached_base_end = static_cast<std::uint32_t>(b.idx);
    if (c.cached_base < 0) return std::nullopt;
    return static_cast<std::size_t>(c.cached_base);
}

bool in_coverage(read::Data cov, const Info& info) {
    return coverage(cov, glyph_of(info)).has_value();
}

// Marks go on the first glyph of a multiple substitution's sequence only.
bool accept_base(const Ctx& c, std::size_t k, read::Data cov) {
    const Info* info = c.buffer.info.data();
    const Info& g = info[k];
    if (k == 0 || !(g.glyph_props & buffer::MULTIPLIED) || g.lig_comp() == 0) return true;
    const Info& p = info[k - 1];
    // A later piece directly follows a glyph of the same sequence whose component is one lower. It
    // is refused so that the search goes on to the first piece, unless the subtable covers it by
    // itself.
    bool later_piece = (p.glyph_props & buffer::MULTIPLIED) && !p.is_mark() && p.lig_id() == g.lig_id() &&
                       g.lig_comp() == p.lig_comp() + 1;
    return !later_piece || in_coverage(cov, g);
}

// Unlike accept_base, this does not look at the glyph before: a multiplied glyph with a nonzero
// component has to be covered.
bool accept_ligature(const Ctx& c, std::size_t k, read::Data cov) {
    const Info& g = c.buffer.info[k];
    if (!(g.glyph_props & buffer::MULTIPLIED) || g.lig_comp() == 0) return true;
    return in_coverage(cov, g);
}

void mark_attach(Ctx& c, Anchor base, Anchor mark, std::size_t b_index) {
    Buffer& b = c.buffer;
    // propagate adds the base's x offset to a mark but not its y offset, so the heights along the
    // base's cursive chain are summed here. The step limit keeps a circular chain from looping.
    std::int64_t y = b.pos[b_index].y_offset;
    std::size_t at = b_index;
    for (int steps = 0; steps < MAX_CHAIN_WALK; ++steps) {
        const Position& p = b.pos[at];
        if (p.attach_type != buffer::ATTACH_CURSIVE || p.attach_chain == 0) break;
        std::ptrdiff_t next = static_cast<std::ptrdiff_t>(at) + p.attach_chain;
        if (next < 0 || static_cast<std::size_t>(next) >= b.len) break;
        at = static_cast<std::size_t>(next);
        y += b.pos[at].y_offset;
    }
    Position& o = b.pos[b.idx];
    // The offset brings the two anchors together: base (300, 700) and mark (100, 500) give (200,
    // 200), before y is added.
    o.x_offset = add(base.x, -std::int64_t{mark.x});
    o.y_offset = add(std::int64_t{base.y} - mark.y, y);
    o.attach_type = buffer::ATTACH_MARK;
    attach_chain(o, static_cast<std::ptrdiff_t>(b_index) - static_cast<std::ptrdiff_t>(b.idx));
    b.scratch_flags |= buffer::HAS_ATTACHMENT;
    ++b.idx;
}

// The mark's record and the base anchor at `anchor_at` in `anchors`.
bool attach_with(Ctx& c, read::Data mark_array, std::uint16_t mark_index, std::uint16_t class_count, read::Data anchors,
                 std::size_t first_anchor, std::size_t base) {
    auto record = mark_record(mark_array, mark_index);
    // A class outside the count would read an anchor from the next row.
    if (!record || record->mark_class >= class_count) return false;
    // first_anchor is the start of the base's row, with one 16-bit offset per mark class. A zero
    // offset there makes anchor return nothing, so the subtable does not match.
    auto offset = anchors.u16(first_anchor + 2 * std::size_t{record->mark_class});
    if (!offset) return false;
    auto base_anchor = anchor(anchors, *offset);
    if (!base_anchor) return false;
    mark_attach(c, *base_anchor, record->anchor, base);
    return true;
}

}  // namespace

std::optional<Anchor> anchor(read::Data view, std::size_t offset) {
    // The six bytes are checked together, which is what allows the unchecked reads below. Formats
    // 2 and 3 begin with the same fields, and their extra data is not used.
    if (offset == 0 || !view.fits(offset, 6)) return std::nullopt;
    std::uint16_t format = *view.u16(offset);
    if (format < 1 || format > 3) return std::nullopt;
    return Anchor{*view.i16(offset + 2), *view.i16(offset + 4)};
}

std::optional<MarkRecord> mark_record(read::Data array, std::size_t m) {
    auto count = array.u16(0);
    if (!count || m >= *count) return std::nullopt;
    // Records are 4 bytes each after the count, so mark 2 has its class at 10 and its anchor
    // offset at 12. That offset counts from the start of the array.
    auto klass = array.u16(2 + 4 * m), offset = array.u16(4 + 4 * m);
    if (!klass || !offset || *offset == 0) return std::nullopt;
    auto a = anchor(array, *offset);
    if (!a) return std::nullopt;
    return MarkRecord{*klass, *a};
}

// Fields are packed in bit order and absent ones take no room: format 0x04 reads the advance at
// `at`, format 0x05 reads it at `at` + 2. Values are added to what earlier lookups left, and an
// unreadable one stops the rest.
void apply_value(Position& p, read::Data sub, std::size_t at, std::uint16_t format) {
    if (format & 0x01) {
        auto v = sub.i16(at);
        if (!v) return;
        p.x_offset = add(p.x_offset, *v);
        at += 2;
    }
    if (format & 0x02) {
        auto v = sub.i16(at);
        if (!v) return;
        p.y_offset = add(p.y_offset, *v);
        at += 2;
    }
    if (format & 0x04) {
        auto v = sub.i16(at);
        if (!v) return;
        p.x_advance = add(p.x_advance, *v);
    }
}

bool single(Ctx& c, read::Data sub) {
    Buffer& b = c.buffer;
    auto i = covered_at(sub, 2, b.cur());
    auto format = sub.u16(4);
    if (!i || !format) return false;
    // The successful read at 4 has already shown that this word is there.
    std::uint16_t f = *sub.u16(0);
    if (f == 1) {
        apply_value(b.pos[b.idx], sub, 6, *format);
    } else if (f == 2) {
        auto count = sub.u16(6);
        if (!count || *i >= *count) return false;
        // With index 3 and format 0x05 the value starts at 8 + 3 * 4 = 20; format 1 above shares
        // one value among all covered glyphs.
        apply_value(b.pos[b.idx], sub, 8 + *i * record_size(*format), *format);
    } else {
        return false;
    }
    ++b.idx;
    return true;
}

bool pair(Ctx& c, read::Data sub) {
    Buffer& b = c.buffer;
    std::uint16_t f = *sub.u16(0);
    if (f != 1 && f != 2) return false;
    auto i = covered_at(sub, 2, b.cur());
    auto format1 = sub.u16(4), format2 = sub.u16(6);
    if (!i || !format1 || !format2) return false;
    apply::Skipper s = c.skipper(b.idx, false);
    if (!c.next(s, nullptr)) return false;
    std::size_t second = s.idx;
    std::size_t size1 = record_size(*format1), size2 = record_size(*format2);
    read::Data records = sub;
    std::size_t at = 0;
    if (f == 1) {
        auto set = sub.u16(8);
        if (!set || *i >= *set) return false;
        auto offset = sub.u16(10 + 2 * std::size_t{*i});
        if (!offset) return false;
        read::Data pairs = sub.from(*offset);
        std::uint16_t count = pairs.u16(0).value_or(0);
        std::size_t size = 2 + size1 + size2;
        std::size_t lo = 0, hi = count;
        std::optional<std::size_t> found;
        std::uint32_t wanted = b.info[second].codepoint;
        // The search relies on the records being sorted by second glyph. An unreadable record ends
        // it as not found.
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            auto g = pairs.u16(2 + mid * size);
            if (!g) break;
            if (wanted < *g)
                hi = mid;
            else if (wanted > *g)
                lo = mid + 1;
            else {
                // Skips the glyph id, so `at` points at the first value. With 4-byte records,
                // record 3 starts at 14 and its values at 16.
                found = 2 + mid * size + 2;
                break;
            }
        }
        if (!found) return false;
        records = pairs;
        at = *found;
    } else {
        // The fixed header is 16 bytes, so the two class counts below can be read without a test.
        if (sub.size() < 16) return false;
        read::Data classes1 = table_at(sub, 8).value_or(read::Data()),
                   classes2 = table_at(sub, 10).value_or(read::Data());
        std::uint16_t class1 = class_def(classes1, glyph_of(b.cur())),
                      class2 = class_def(classes2, glyph_of(b.info[second]));
        std::uint16_t count1 = *sub.u16(12), count2 = *sub.u16(14);
        if (class1 >= count1 || class2 >= count2) return false;
        // The values form a matrix with a row per first class. Class 2 against class 3, with
        // count2 = 5 and 4 bytes per cell, lies at 16 + 13 * 4 = 68.
        at = 16 + (std::size_t{class1} * count2 + class2) * (size1 + size2);
    }
    if (*format1 != 0) apply_value(b.pos[b.idx], records, at, *format1);
    // A second glyph that has a value record of its own is used up by this pair; otherwise it
    // stays current and can open the next pair.
    if (*format2 != 0) {
        apply_value(b.pos[second], records, at + size1, *format2);
        b.idx = second + 1;
    } else {
        b.idx = second;
    }
    return true;
}

bool cursive(Ctx& c, read::Data sub) {
    Buffer& b = c.buffer;
    if (*sub.u16(0) != 1) return false;
    auto count = sub.u16(4);
    if (!count) return false;
    // Each covered glyph has two offsets in a 4-byte record: field 0 is the entry anchor, field 2
    // the exit.
    auto entry_exit = [&](const Info& info, std::size_t field) -> std::optional<Anchor> {
        auto k = covered_at(sub, 2, info);
        if (!k || *k >= *count) return std::nullopt;
        auto offset = sub.u16(6 + 4 * std::size_t{*k} + field);
        if (!offset) return std::nullopt;
        return anchor(sub, *offset);
    };
    std::size_t j = b.idx;
    // The current glyph's entry meets the exit of the glyph before it; when either is missing
    // nothing is joined.
    auto entry = entry_exit(b.info[j], 0);
    if (!entry) return false;
    apply::Skipper s = c.skipper(b.idx, false);
    if (!c.prev(s, nullptr)) return false;
    std::size_t i = s.idx;
    auto exit = entry_exit(b.info[i], 2);
    if (!exit) return false;

    Position &pi = b.pos[i], &pj = b.pos[j];
    if (b.direction) {
        std::int32_t d = add(exit->x, pi.x_offset);
        pi.x_advance = add(pi.x_advance, -std::int64_t{d});
        pi.x_offset = add(pi.x_offset, -std::int64_t{d});
        pj.x_advance = add(entry->x, pj.x_offset);
    } else {
        // The previous advance now ends at its exit point, and the current glyph moves back by its
        // entry. With exit 500 and entry 30, the previous advance is 500, and a current advance of
        // 400 becomes 370 with offset -30.
        pi.x_advance = add(exit->x, pi.x_offset);
        std::int32_t d = add(entry->x, pj.x_offset);
        pj.x_advance = add(pj.x_advance, -std::int64_t{d});
        pj.x_offset = add(pj.x_offset, -std::int64_t{d});
    }
    std::int32_t y = add(entry->y, -std::int64_t{exit->y});
    std::size_t child = j, parent = i;
    std::int32_t offset = add(0, -std::int64_t{y});
    // The lookup flag chooses which glyph moves vertically. With entry 100 and exit 250 the
    // current glyph rises by 150; with the flag set the previous one drops by 150 instead.
    if (c.lookup_props & apply::RIGHT_TO_LEFT) {
        child = i;
        parent = j;
        offset = y;
    }
    // This has to come before the child gets its new link, because the old one leads to the glyphs
    // that must now hang from the child.
    reverse_cursive_minor_offset(b, child, parent);
    Position &pc = b.pos[child], &pp = b.pos[parent];
    pc.attach_type = buffer::ATTACH_CURSIVE;
    attach_chain(pc, static_cast<std::ptrdiff_t>(parent) - static_cast<std::ptrdiff_t>(child));
    b.scratch_flags |= buffer::HAS_ATTACHMENT;
    pc.y_offset = offset;
    // The sum is 0 when the parent points straight back at the child, say -1 and +1. Dropping the
    // parent's link breaks the loop.
    if (pp.attach_chain + pc.attach_chain == 0) {
        pp.attach_chain = 0;
        pp.y_offset = 0;
    }
    ++b.idx;
    return true;
}

bool mark_base(Ctx& c, read::Data sub) {
    Buffer& b = c.buffer;
    if (*sub.u16(0) != 1) return false;
    auto mark = covered_at(sub, 2, b.cur());
    if (!mark) return false;
    auto base_cov_offset = sub.u16(4);
    auto class_count = sub.u16(6);
    auto marks = table_at(sub, 8), bases = table_at(sub, 10);
    if (!base_cov_offset || !class_count || !marks || !bases) return false;
    read::Data base_coverage = sub.from(*base_cov_offset);
    auto base = find_base(c, accept_base, base_coverage);
    if (!base) return false;
    // The nearest base itself has to be covered; when it is not, the search does not go further
    // back for another.
    auto base_index = coverage(base_coverage, glyph_of(b.info[*base]));
    auto base_count = bases->u16(0);
    if (!base_index || !base_count || *base_index >= *base_count) return false;
    return attach_with(c, *marks, *mark, *class_count, *bases, 2 + 2 * std::size_t{*base_index} * *class_count, *base);
}

bool mark_lig(Ctx& c, read::Data sub) {
    Buffer& b = c.buffer;
    if (*sub.u16(0) != 1) return false;
    auto mark = covered_at(sub, 2, b.cur());
    if (!mark) return false;
    auto lig_cov_offset = sub.u16(4);
    auto class_count = sub.u16(6);
    auto marks = table_at(sub, 8), ligatures = table_at(sub, 10);
    if (!lig_cov_offset || !class_count || !marks || !ligatures) return false;
    read::Data lig_coverage = sub.from(*lig_cov_offset);
    auto found = find_base(c, accept_ligature, lig_coverage);
    if (!found) return false;
    auto lig_index = coverage(lig_coverage, glyph_of(b.info[*found]));
    auto lig_count = ligatures->u16(0);
    if (!lig_index || !lig_count || *lig_index >= *lig_count) return false;
    auto attach = table_at(*ligatures, 2 + 2 * std::size_t{*lig_index});
    if (!attach) return false;
    auto components = attach->u16(0);
    if (!components || *components == 0) return false;
    const Info &lig = b.info[*found], &m = b.cur();
    // The last component is the default, and the test for 0 above keeps this subtraction from
    // wrapping. A mark from the same ligature uses its own component, capped by the table: of 3
    // components, mark component 2 gives index 1 and 5 gives index 2.
    std::size_t component = *components - 1u;
    if (lig.lig_id() != 0 && lig.lig_id() == m.lig_id() && m.lig_comp() != 0)
        component = std::min<std::size_t>(*components, m.lig_comp()) - 1;
    return attach_with(c, *marks, *mark, *class_count, *attach, 2 + 2 * component * *class_count, *found);
}

bool mark_mark(Ctx& c, read::Data sub) {
    Buffer& b = c.buffer;
    if (*sub.u16(0) != 1) return false;
    auto mark1 = covered_at(sub, 2, b.cur());
    if (!mark1 || b.idx == 0) return false;
    // The walk back leaves out the lookup's ignore flags, so may_skip judges the preceding glyphs
    // without them.
    std::uint32_t props = c.lookup_props & ~apply::IGNORE_FLAGS;
    std::optional<std::size_t> candidate;
    for (std::size_t k = b.idx; k-- > 0;) {
        apply::Skip s = c.may_skip(b.info[k], props, false);
        if (s == apply::Skip::Yes) continue;
        bool shared = (b.info[k].mask & c.lookup_mask) != 0;
        // The first glyph that is definitely not skippable ends the walk, whether or not this
        // lookup's mask takes it in; an answer that is neither Yes nor No is passed over.
        if (s == apply::Skip::No) {
            if (shared) candidate = k;
            break;
        }
    }
    if (!candidate) return false;
    const Info &cur = b.cur(), &other = b.info[*candidate];
    if (!other.is_mark()) return false;
    std::uint8_t id1 = cur.lig_id(), c1 = cur.lig_comp(), id2 = other.lig_id(), c2 = other.lig_comp();
    // Marks on different components of one ligature must not stack: id 3 with components 1 and 2
    // is refused. Differing ids pass when one mark has an id but component 0.
    bool accepted = id1 == id2 ? (id1 == 0 || c1 == c2) : ((id1 > 0 && c1 == 0) || (id2 > 0 && c2 == 0));
    if (!accepted) return false;
    auto mark2_index = covered_at(sub, 4, other);
    auto class_count = sub.u16(6);
    auto marks1 = table_at(sub, 8), marks2 = table_at(sub, 10);
    if (!mark2_index || !class_count || !marks1 || !marks2) return false;
    auto count2 = marks2->u16(0);
    if (!count2 || *mark2_index >= *count2) return false;
    return attach_with(c, *marks1, *mark1, *class_count, *marks2, 2 + 2 * std::size_t{*mark2_index} * *class_count,
                       *candidate);
}

void propagate(Buffer& b, std::size_t i, bool forward, int depth) {
    Position& p = b.pos[i];
    std::int16_t chain = p.attach_chain;
    std::uint8_t type = p.attach_type;
    // The link is cleared before following it, so a glyph is resolved once and a circular chain
    // comes to an end.
    p.attach_chain = 0;
    std::ptrdiff_t jj = static_cast<std::ptrdiff_t>(i) + chain;
    if (depth == 0 || chain == 0 || jj < 0 || static_cast<std::size_t>(jj) >= b.len) return;
    std::size_t j = static_cast<std::size_t>(jj);
    // The parent's offset must be final before it is added to this glyph. When depth runs out, the
    // chain is cut at that point.
    if (b.pos[j].attach_chain != 0) propagate(b, j, forward, depth - 1);
    Position &pi = b.pos[i], &pj = b.pos[j];
    if (type == buffer::ATTACH_CURSIVE) {
        pi.y_offset = add(pi.y_offset, pj.y_offset);
        return;
    }
    if (type != buffer::ATTACH_MARK) return;
    pi.x_offset = add(pi.x_offset, pj.x_offset);
    auto adjust = [&](std::size_t from, std::size_t to, int sign) {
        for (std::size_t k = from; k < to; ++k) {
            pi.x_offset = add(pi.x_offset, sign * std::int64_t{b.pos[k].x_advance});
            pi.y_offset = add(pi.y_offset, sign * std::int64_t{b.pos[k].y_advance});
        }
    };
    // The offset was measured from the base's origin, but the mark is drawn from its own pen
    // position, so the advances in between are taken out. Forward, a base at 2 with advance 600
    // turns an offset of 200 on the mark at 3 into -400; backward, the advances after the base up
    // to and including the mark's own are added.
    if (j < i) {
        if (forward)
            adjust(j, i, -1);
        else
            adjust(j + 1, i + 1, +1);
    } else {
        // With the parent later in the buffer the signs swap: forward, the advances from this
        // glyph up to the parent are added.
        if (forward)
            adjust(i, j, +1);
        else
            adjust(i + 1, j + 1, -1);
    }
}

}  // namespace tavrinel_shape::gpos

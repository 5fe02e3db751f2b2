/*
 * Turns a run of text into positioned glyphs by passing one buffer through a fixed series of
 * steps. While codepoint holds characters, the steps set clusters, feature masks, mirrored forms
 * and the normalized sequence. map_glyphs then overwrites codepoint with glyph ids, and
 * substitution, advances, GPOS or kern, mark zeroing and attachments work on those. Masks written
 * early decide which glyphs the later lookups and kern pairs touch. A buffer marked right-to-left
 * is reversed for good only near the end, so the positioning steps have to look at its direction.
 */
#include "tavrinel-shape/shape.h"

#include <algorithm>

#include "tavrinel-font/kern.h"
#include "tavrinel-shape/apply.h"
#include "tavrinel-shape/fallback.h"
#include "tavrinel-shape/gpos.h"
#include "tavrinel-shape/normalize.h"
#include "tavrinel-shape/unicode.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_shape {

namespace {

using buffer::Buffer;
using buffer::Info;
using buffer::Position;

// Characters of context kept on each side of the run.
constexpr std::size_t CONTEXT_LENGTH = 5;
// Glyphs whose storage a thread keeps between runs.
constexpr std::size_t KEPT_CAPACITY = 1 << 16;

void set_up(Buffer& b, const plan::Plan& plan, std::string_view text, std::string_view before, std::string_view after) {
    using tavrinel_unicode::utf::next_utf8;
    // As add() per character: room for one per byte, cut to the count.
    b.info.resize(text.size());
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size(); ++n) {
        Info& info = b.info[n];
        // Stored before next_utf8 moves `at`, so a cluster is the byte offset where its character
        // starts: "aéb" gives 0, 1 and 3.
        info.cluster = static_cast<std::uint32_t>(at);
        info.mask = plan.map.global_mask;
        info.codepoint = next_utf8(text, at);
    }
    b.info.resize(n);
    b.pos.resize(n);
    b.len = n;
    // Characters before the run, nearest first: decode a tail long enough for five.
    std::size_t from = before.size() > 4 * CONTEXT_LENGTH ? before.size() - 4 * CONTEXT_LENGTH : 0;
    while (from > 0 && (static_cast<unsigned char>(before[from]) & 0xC0) == 0x80) --from;
    std::vector<char32_t> tail;
    for (std::size_t at = from; at < before.size();) tail.push_back(next_utf8(before, at));
    // Walks the tail backwards, so "abc" before the run is stored as c, b, a. Both context loops
    // append at context_len, which has to start at zero.
    for (auto it = tail.rbegin(); it != tail.rend() && b.context_len[0] < CONTEXT_LENGTH; ++it)
        b.context[0][b.context_len[0]++] = *it;
    for (std::size_t at = 0; at < after.size() && b.context_len[1] < CONTEXT_LENGTH;)
        b.context[1][b.context_len[1]++] = next_utf8(after, at);
    b.script = plan.script.value_or(tag("Zzzz"));
    b.direction = plan.rtl;
}

// Swaps a character for its mirror image when the font has a glyph for that. Everything else gets
// the rtlm mask, which leaves the mirroring to the font's own lookups. It has to run while
// codepoint still holds characters.
void mirror(const plan::Plan& plan, const ShapeFace& face, Buffer& b) {
    for (std::size_t i = 0; i < b.len; ++i) {
        Info& info = b.info[i];
        auto mirrored = info.codepoint < 0x110000 ? tavrinel_unicode::props::mirroring(info.codepoint) : std::nullopt;
        if (mirrored && face.nominal_glyph(*mirrored))
            info.codepoint = *mirrored;
        else
            info.mask |= plan.rtlm_mask;
    }
}

// Marks digits around a fraction slash. In "11⁄2" the slash is at 2, start becomes 0 and end 4, so
// glyphs 0 and 1 get the `pre` mask, the slash gets frac alone and glyph 3 gets `post`.
void fraction_masks(const plan::Plan& plan, Buffer& b) {
    std::uint32_t pre = plan.numr_mask | plan.frac_mask, post = plan.frac_mask | plan.dnom_mask;
    // In a right-to-left buffer the digits stored before the slash take the denominator's mask and
    // those after it the numerator's.
    if (b.direction) std::swap(pre, post);
    auto digit = [&](std::size_t i) { return b.info[i].category() == unicode::Nd; };
    for (std::size_t i = 0; i < b.len; ++i) {
        if (b.info[i].codepoint != 0x2044) continue;
        std::size_t start = i, end = i + 1;
        while (start > 0 && digit(start - 1)) --start;
        while (end < b.len && digit(end)) ++end;
        // A slash without a digit on both sides is not a fraction and keeps its masks.
        if (start == i || end == i + 1) continue;
        for (std::size_t j = start; j < i; ++j) b.info[j].mask |= pre;
        b.info[i].mask |= plan.frac_mask;
        for (std::size_t j = i + 1; j < end; ++j) b.info[j].mask |= post;
        // The loop's own increment resumes at `end`, the first character past the fraction.
        i = end - 1;
    }
}

// Writes each ranged feature's value into its own bit field of the mask, for glyphs whose cluster
// lies in the range. Clusters are byte offsets, so start and end count bytes of the run, not
// characters. When two ranges of the same feature overlap, the later entry wins.
void ranged_features(const plan::Plan& plan, Buffer& b) {
    for (const plan::Feature& f : plan.user_features) {
        if (f.is_global()) continue;
        const map::FeatureMap* m = plan.map.feature(f.tag);
        if (!m || m->mask == 0) continue;
        b.charge(static_cast<std::int64_t>(b.len));
        // The final mask keeps a value out of neighbouring fields: with shift 8 and field 0x300,
        // value 2 becomes 0x200.
        std::uint32_t value = (f.value << m->shift) & m->mask;
        for (std::size_t i = 0; i < b.len; ++i) {
            Info& info = b.info[i];
            if (info.cluster >= f.start && info.cluster < f.end) info.mask = (info.mask & ~m->mask) | value;
        }
    }
}

// From here on codepoint is a glyph id, so a step that needs the character itself has to come
// earlier. With fallback classes, glyph_props is built from the Unicode category instead: a
// nonspacing mark becomes MARK unless it is ignorable, and the rest become BASE_GLYPH.
void map_glyphs(const plan::Plan& plan, const ShapeFace& face, Buffer& b) {
    for (std::size_t i = 0; i < b.len; ++i) {
        Info& info = b.info[i];
        info.codepoint = info.glyph;
        info.glyph_props = face.glyph_props(info.codepoint);
        info.lig_props = 0;
        if (plan.fallback_glyph_classes)
            info.glyph_props =
                info.category() == unicode::Mn && !info.ignorable_unsubstituted() ? buffer::MARK : buffer::BASE_GLYPH;
    }
}

void set_advances(const ShapeFace& face, Buffer& b) {
    b.reset_positions();
    for (std::size_t i = 0; i < b.len; ++i) b.pos[i].x_advance = face.advance(b.info[i].codepoint);
}

// Widths for spaces the font lacks, drawn with its space glyph.
void space_widths(const ShapeFace& face, Buffer& b) {
    std::int64_t u = face.units_per_em;
    for (std::size_t i = 0; i < b.len; ++i) {
        const Info& info = b.info[i];
        if (info.category() != unicode::Zs || (info.glyph_props & buffer::LIGATED)) continue;
        std::int32_t& advance = b.pos[i].x_advance;
        // The kind of space sits in the upper byte of props. Kinds without a case below keep the
        // advance of the glyph that draws them.
        std::uint8_t kind = static_cast<std::uint8_t>(info.props >> 8);
        switch (kind) {
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case 6:
            case 16:
                // These kinds are also the divisor of the em, rounded to nearest: with 1000 units,
                // kind 3 gives 333, kind 6 gives 167 and kind 16 gives 63.
                advance = static_cast<std::int32_t>((u + kind / 2) / kind);
                break;
            case 17:
                advance = static_cast<std::int32_t>(u * 4 / 18);
                break;
            case 19:
                if (!face.has_cmap()) break;
                // Takes the width of the first digit the font maps; the inner break leaves only
                // this loop. With no digit mapped the advance stays as it was.
                for (std::uint32_t d = '0'; d <= '9'; ++d)
                    if (auto g = face.nominal_glyph(d)) {
                        advance = face.advance(*g);
                        break;
                    }
                break;
            case 20: {
                auto g = face.nominal_glyph('.');
                if (!g) g = face.nominal_glyph(',');
                if (g) advance = face.advance(*g);
                break;
            }
            case 21:
                advance /= 2;
                break;
            default:
                break;
        }
    }
}

// Kerns neighbouring glyphs with the kern table, in visual order, hence the reversal before and
// after. Marks and ignorables between two glyphs are stepped over, so a base still kerns with the
// next base across an accent. The adjustments of successive subtables add up.
void legacy_kern(const plan::Plan& plan, const ShapeFace& face, Buffer& b) {
    read::Data table = face.kern_bytes();
    if (b.direction) b.reverse();
    std::uint32_t mask = plan.kern_mask;
    auto skipped = [&](const Info& info) { return info.is_mark() || info.ignorable_unsubstituted(); };
    for (const auto& s : tavrinel_font::kern::subtables(table)) {
        if (!s.horizontal || s.cross_stream || s.variation || s.format == 1) continue;
        for (std::size_t j = 0; j < b.len;) {
            if (!(b.info[j].mask & mask) || j + 1 == b.len) {
                ++j;
                continue;
            }
            std::size_t k = j + 1;
            while (k < b.len && skipped(b.info[k])) ++k;
            if (k == b.len) break;
            // The right glyph has kerning switched off, so it cannot begin a pair either and the
            // search goes on behind it.
            if (!(b.info[k].mask & mask)) {
                j = k + 1;
                continue;
            }
            auto v = tavrinel_font::kern::value(table, s, face.face.num_glyphs,
                                                static_cast<std::uint16_t>(b.info[j].codepoint),
                                                static_cast<std::uint16_t>(b.info[k].codepoint));
            if (v && *v != 0) {
                // Splits the value between both glyphs without losing a unit: -51 gives first -26
                // and second -25. The right glyph's offset moves by second as well, so it is drawn
                // the full 51 units closer, and so is what follows it.
                std::int32_t first = *v >> 1, second = *v - first;
                b.pos[j].x_advance = gpos::add(b.pos[j].x_advance, first);
                b.pos[k].x_advance = gpos::add(b.pos[k].x_advance, second);
                b.pos[k].x_offset = gpos::add(b.pos[k].x_offset, second);
            }
            // The right glyph of this pair is the left glyph of the next one.
            j = k;
        }
    }
    if (b.direction) b.reverse();
}

void zero_ignorables(Buffer& b) {
    for (std::size_t i = 0; i < b.len; ++i)
        if (b.info[i].ignorable_unsubstituted()) {
            Position& p = b.pos[i];
            p.x_advance = p.y_advance = p.x_offset = 0;
        }
}

// Resolves attached glyphs in the order they will appear on the line; a right-to-left buffer is
// not yet reversed here, so it is walked from its end. An attach_chain of 0 means the glyph hangs
// on no other.
void propagate_attachments(Buffer& b) {
    constexpr int depth = apply::MAX_NESTING;
    if (b.direction) {
        for (std::size_t i = b.len; i-- > 0;)
            if (b.pos[i].attach_chain != 0) gpos::propagate(b, i, false, depth);
    } else {
        for (std::size_t i = 0; i < b.len; ++i)
            if (b.pos[i].attach_chain != 0) gpos::propagate(b, i, true, depth);
    }
}

// Makes ignorables invisible. If the font maps a space, they become that glyph, whose advance
// zero_ignorables has already cleared. Otherwise they are taken out and the rest is closed up in
// place, with the clusters adjusted so that their text still belongs to a glyph.
void hide_ignorables(const ShapeFace& face, Buffer& b) {
    if (auto space = face.nominal_glyph(0x0020)) {
        for (std::size_t i = 0; i < b.len; ++i)
            if (b.info[i].ignorable_unsubstituted()) b.info[i].codepoint = *space;
        return;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < b.len; ++i) {
        const Info& info = b.info[i];
        if (!info.ignorable_unsubstituted()) {
            if (kept != i) {
                b.info[kept] = b.info[i];
                b.pos[kept] = b.pos[i];
            }
            ++kept;
            continue;
        }
        std::uint32_t cluster = info.cluster;
        // The next glyph has the same cluster, so nothing is lost with this one.
        if (i + 1 < b.len && b.info[i + 1].cluster == cluster) continue;
        if (kept > 0) {
            std::uint32_t old = b.info[kept - 1].cluster;
            // Only a lower cluster has to be handed back, as happens in reversed text: with 5 kept
            // and 3 dropped, the glyphs of cluster 5 take 3. In rising order the earlier cluster
            // already covers the dropped text.
            if (cluster < old)
                for (std::size_t k = kept; k > 0 && b.info[k - 1].cluster == old; --k) b.info[k - 1].cluster = cluster;
            continue;
        }
        // Nothing is kept yet, so only the following glyph can take over the cluster.
        if (i + 1 < b.len) b.merge_clusters(i, i + 2);
    }
    b.len = kept;
    b.pos.resize(kept);
}

}  // namespace

std::optional<Tag> guess_script(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        Tag s = tag(tavrinel_unicode::props::script(tavrinel_unicode::utf::next_utf8(text, at)));
        if (s != tag("Zinh") && s != tag("Zyyy") && s != tag("Zzzz")) return s;
    }
    return std::nullopt;
}

// Takes the width from marks. With `adjust`, a mark first moves back by its own advance, so an
// advance of 300 at offset 0 becomes advance 0 at offset -300. The offsets must therefore be
// worked out before the advances are cleared.
void zero_mark_widths_by_gdef(Buffer& b, bool adjust) {
    for (std::size_t i = 0; i < b.len; ++i) {
        if (!b.info[i].is_mark()) continue;
        Position& p = b.pos[i];
        if (adjust) {
            p.x_offset = gpos::add(p.x_offset, -std::int64_t{p.x_advance});
            p.y_offset = gpos::add(p.y_offset, -std::int64_t{p.y_advance});
        }
        p.x_advance = p.y_advance = 0;
    }
}

void apply_table(const plan::Plan& plan, const ShapeFace& face, Buffer& b, int t) {
    const auto& stages = plan.map.stages[t];
    const LayoutTableRef* layout = face.layout(t);
    if (!layout) {
        // Pauses run even without the table, since a shaper's own steps may hang on them.
        for (const map::Stage& s : stages)
            if (s.pause) s.pause(plan, face, b);
        return;
    }
    apply::Ctx c(face, t, b);
    const auto& lookups = plan.map.lookups[t];
    std::size_t i = 0;
    for (const map::Stage& s : stages) {
        // last_lookup is an exclusive end and `i` runs on across stages: ends of 3 and 5 mean
        // lookups 0 to 2, the first pause, then lookups 3 and 4.
        for (; i < s.last_lookup && i < lookups.size(); ++i) {
            const map::LookupMap& l = lookups[i];
            if (l.index >= layout->lookups.lookups.size() || !layout->lookups.lookups[l.index]) continue;
            c.lookup_mask = l.mask;
            c.auto_zwnj = l.auto_zwnj;
            c.auto_zwj = l.auto_zwj;
            c.random = l.random;
            c.per_syllable = l.per_syllable;
            // What was cached about a base under the previous lookup must not carry over to this
            // one.
            c.cached_base = -1;
            c.cached_base_end = 0;
            apply::apply_string(c, *layout->lookups.lookups[l.index], l.index);
        }
        if (s.pause) {
            s.pause(plan, face, b);
            // The pause may have changed glyphs, and a stale digest could make later lookups pass
            // over them.
            c.refresh_digest();
        }
    }
}

std::vector<GlyphPosition> shape(const ShapeFace& face, const plan::Plan& plan, std::string_view text,
                                 std::string_view before, std::string_view after) {
    // Each thread keeps its buffer's storage from run to run.
    thread_local Buffer b;
    // Storage a huge run grew is kept while runs stay that long (a long
    // paragraph is shaped again on every edit) and let go at the first
    // ordinary run, so it does not stay for the rest of the thread's life.
    if (b.info.capacity() > KEPT_CAPACITY && text.size() <= KEPT_CAPACITY) b = Buffer();
    // The buffer is shared by every call on this thread, so a shaper hook must not call shape()
    // itself: that would wipe the run in progress.
    b.clear();
    set_up(b, plan, text, before, after);
    b.set_limits(b.len);
    const plan::Shaper& shaper = *plan.shaper;

    unicode::set_properties(b);
    unicode::ensure_native_direction(b, plan.script.has_value(), plan.script.value_or(0));
    if (shaper.preprocess_text) shaper.preprocess_text(plan, face, b);
    if (b.len > 0) {
        if (plan.rtl) mirror(plan, face, b);
        normalize::normalize(plan, face, b);
        if ((b.scratch_flags & buffer::HAS_FRACTION_SLASH) && plan.has_frac) fraction_masks(plan, b);
        if (shaper.setup_masks) shaper.setup_masks(plan, face, b);
        // Comes after the shaper's masks, so a caller's range has the last word on its feature's
        // bits.
        ranged_features(plan, b);
        if (plan.fallback_mark_positioning) fallback::recategorize_marks(b);
    }
    map_glyphs(plan, face, b);
    apply_table(plan, face, b, map::GSUB);

    set_advances(face, b);
    if (b.scratch_flags & buffer::HAS_SPACE_FALLBACK) space_widths(face, b);
    // Right-to-left marks need no shift back, because after the reversal they stand before their
    // base.
    bool adjust = plan.adjust_mark_positioning_when_zeroing && !b.direction;
    if (plan.zero_marks && shaper.zero_width_marks == plan::ZeroWidthMarks::ByGdefEarly)
        zero_mark_widths_by_gdef(b, adjust);
    if (plan.apply_gpos) apply_table(plan, face, b, map::GPOS);
    if (plan.apply_kern && plan.requested_kerning && face.kern_offset) legacy_kern(plan, face, b);
    if (plan.zero_marks && shaper.zero_width_marks == plan::ZeroWidthMarks::ByGdefLate)
        zero_mark_widths_by_gdef(b, adjust);
    if (b.scratch_flags & buffer::HAS_IGNORABLES) zero_ignorables(b);
    // Waits until kerning and zeroing have settled the advances, since an attached glyph's final
    // offset depends on those between it and its base.
    if (b.scratch_flags & buffer::HAS_ATTACHMENT) propagate_attachments(b);
    if (plan.fallback_mark_positioning) fallback::position_marks(plan, face, b, adjust);
    if (b.direction) b.reverse();
    if (b.scratch_flags & buffer::HAS_IGNORABLES) hide_ignorables(face, b);
    if (shaper.postprocess_glyphs) shaper.postprocess_glyphs(plan, face, b);

    b.direction = plan.rtl;
    std::vector<GlyphPosition> out(b.len);
    for (std::size_t i = 0; i < b.len; ++i) {
        const Position& p = b.pos[i];
        out[i] = {static_cast<std::uint16_t>(b.info[i].codepoint),
                  b.info[i].cluster,
                  p.x_advance,
                  p.y_advance,
                  p.x_offset,
                  p.y_offset};
    }
    return out;
}

}  // namespace tavrinel_shape

/*
 * Runs one layout lookup over a glyph buffer, for substitution and for positioning alike.
 * apply_string walks the buffer and offers each glyph that could start a match to
 * apply_lookup_here, which tries the subtables in order. Contextual subtables can come back in
 * through apply_records, which runs nested lookups at matched positions. The matchers share a
 * Skipper that decides which glyphs a lookup passes over, and they leave what they found in the
 * context's positions array. That array, lookup_props and the buffer's idx are shared state:
 * lookup_props has to be set before matching, and positions hold good until the next match
 * overwrites them.
 */
#include "tavrinel-shape/apply.h"

#include <algorithm>

#include "tavrinel-shape/context.h"
#include "tavrinel-shape/gpos.h"
#include "tavrinel-shape/gsub.h"

namespace tavrinel_shape::apply {

using buffer::Buffer;
using buffer::Info;

// The face must have a layout for table t, since the result is dereferenced here.
Ctx::Ctx(const ShapeFace& f, int t, Buffer& b)
    : face(f), layout(*f.layout(t)), table(f.table(t)), buffer(b), table_index(t) {
    positions.reserve(MAX_CONTEXT_LENGTH);
    refresh_digest();
}

Ctx::Ctx(const ShapeFace& f, const LayoutTableRef& l, read::Data t, int index, Buffer& b)
    : face(f), layout(l), table(t), buffer(b), table_index(index) {
    positions.reserve(MAX_CONTEXT_LENGTH);
    refresh_digest();
}

// Rebuilds the summary of glyphs present. set_glyph_class adds new glyphs to it but takes none
// out, so between refreshes it may list glyphs that are gone; that costs a wasted pass, while a
// missing glyph would make apply_string skip a lookup that applies.
void Ctx::refresh_digest() {
    digest = Digest();
    for (std::size_t i = 0; i < buffer.len; ++i) digest.add(buffer.info[i].codepoint);
}

// The class bits in glyph_props line up with the ignore flags in props, so one AND tests them. The
// remaining rules concern marks alone, and a filtering set takes precedence over an attachment
// type. The set's index sits in the upper half of props: 0x0003 there names set 3.
bool Ctx::glyph_filter(const Info& info, std::uint32_t props) const {
    std::uint16_t gp = info.glyph_props;
    if (gp & props & IGNORE_FLAGS) return false;
    if (!(gp & buffer::MARK)) return true;
    if (props & USE_MARK_FILTERING_SET) return face.in_mark_set(props >> 16, info.codepoint);
    if (props & MARK_ATTACHMENT_TYPE) return (props & MARK_ATTACHMENT_TYPE) == (gp & MARK_ATTACHMENT_TYPE);
    return true;
}

// Yes means the lookup's flags exclude the glyph, No that it has to match, and Maybe that it is
// taken if it matches and passed over if not. Joiners depend on the table: positioning ignores
// ZWNJ throughout and ZWJ in context or with auto_zwj; substitution ignores ZWJ in context and
// ZWNJ there with auto_zwnj, but in the input sequence ZWNJ blocks and ZWJ needs auto_zwj.
Skip Ctx::may_skip(const Info& info, std::uint32_t props, bool context) const {
    if (!glyph_filter(info, props)) return Skip::Yes;
    bool zwnj_ignorable, zwj_ignorable;
    if (!is_gsub()) {
        zwnj_ignorable = true;
        zwj_ignorable = context || auto_zwj;
    } else if (context) {
        zwnj_ignorable = auto_zwnj;
        zwj_ignorable = true;
    } else {
        zwnj_ignorable = false;
        zwj_ignorable = auto_zwj;
    }
    // An ignorable character that a substitution has already replaced counts as an ordinary glyph.
    if (!info.is_ignorable() || (info.glyph_props & buffer::SUBSTITUTED)) return Skip::No;
    if (info.is_zwnj() && !zwnj_ignorable) return Skip::No;
    if (info.is_zwj() && !zwj_ignorable) return Skip::No;
    if (is_gsub() && info.is_hidden()) return Skip::No;
    return Skip::Maybe;
}

// start is exclusive: next() and prev() move before they look. The syllable comes from the glyph
// at idx, or is 0 at the buffer's end, and lookup_props is copied, so it must be set by now.
Skipper Ctx::skipper(std::size_t start, bool context) const {
    Skipper s;
    s.idx = start;
    s.end = buffer.len;
    s.props = lookup_props;
    s.syllable = buffer.idx < buffer.len ? buffer.cur().syllable : 0;
    s.context = context;
    return s;
}

namespace {

// Whether a glyph the skipper did not pass over may be the item.
bool may_match(const Ctx& c, const Skipper& s, const Info& info) {
    // Context glyphs need not carry the lookup's own feature mask, though a glyph whose mask is 0
    // still fails.
    std::uint32_t m = s.context ? ~std::uint32_t{0} : c.lookup_mask;
    if (!(info.mask & m)) return false;
    return !(c.per_syllable && s.syllable != 0) || info.syllable == s.syllable;
}

// One step's verdict on a glyph: 1 matched, 0 keep going, -1 fail.
int step(const Ctx& c, Skipper& s, const Info& info, const Matcher* m) {
    // A matcher is asked about a Maybe glyph too, so a sequence can name a joiner explicitly.
    // Without a matcher a Maybe glyph is passed over and the first No glyph decides.
    Skip skip = c.may_skip(info, s.props, s.context);
    if (skip == Skip::Yes) return 0;
    bool candidate = may_match(c, s, info);
    if (m) {
        if (candidate && m->fn(c, info, s.matched, m->data)) return 1;
        return skip == Skip::No ? -1 : 0;
    }
    if (skip == Skip::No) return candidate ? 1 : -1;
    return 0;
}

}  // namespace

bool Ctx::next(Skipper& s, const Matcher* m) const {
    // idx is raised before the read, so the last index to step from is end - 1: with end 5 and idx
    // 2, glyphs 3 and 4 are examined. The test for 0 keeps the subtraction from wrapping.
    std::size_t stop = s.end == 0 ? 0 : s.end - 1;
    while (s.idx < stop) {
        ++s.idx;
        int verdict = step(*this, s, buffer.info[s.idx], m);
        if (verdict == 1) {
            // Counts matches, not glyphs passed over, so the matcher receives the item's index in
            // its own sequence.
            ++s.matched;
            return true;
        }
        if (verdict < 0) return false;
    }
    return false;
}

// Here idx counts glyphs of the backtrack side, read through back(), and not positions in info.
bool Ctx::prev(Skipper& s, const Matcher* m) const {
    while (s.idx > 0) {
        --s.idx;
        int verdict = step(*this, s, buffer.back(s.idx), m);
        if (verdict == 1) {
            ++s.matched;
            return true;
        }
        if (verdict < 0) return false;
    }
    return false;
}

// Must run while cur() is still the glyph being replaced. The face's glyph classes win over the
// guess; with neither, the old class bits stay.
void Ctx::set_glyph_class(std::uint32_t glyph, std::uint16_t guess, bool ligature, bool component) {
    digest.add(glyph);
    Info& cur = buffer.cur();
    std::uint16_t p = cur.glyph_props;
    // The mask clears the bits 0x70 before the new ones are set, so earlier substitution marks in
    // them do not survive into a ligature. MULTIPLIED is added after this and is not lost.
    if (ligature)
        p = static_cast<std::uint16_t>((p & 0xFF8F) | buffer::SUBSTITUTED | buffer::LIGATED);
    else
        p |= buffer::SUBSTITUTED;
    if (component) p |= buffer::MULTIPLIED;
    if (face.has_glyph_classes())
        cur.glyph_props = static_cast<std::uint16_t>((p & buffer::PRESERVE) | face.glyph_props(glyph));
    else if (guess != 0)
        cur.glyph_props = static_cast<std::uint16_t>(guess | (p & buffer::PRESERVE));
    else
        cur.glyph_props = p;
}

void Ctx::replace_glyph(std::uint32_t glyph) {
    set_glyph_class(glyph);
    if (buffer.have_output) {
        buffer.replace_glyph(glyph);
    } else {
        // Passes that never change the glyph count run without an output side.
        buffer.cur().codepoint = glyph;
        ++buffer.idx;
    }
}

// Leaves idx where it is, unlike replace_glyph, so the caller keeps control of the walk.
void Ctx::replace_glyph_inplace(std::uint32_t glyph) {
    set_glyph_class(glyph);
    buffer.cur().codepoint = glyph;
}

namespace {

// Lookups that only ever swap one glyph for another behave the same
// without an output side, which saves copying the buffer per pass.
bool is_inplace(const ot::Lookup& lookup) {
    return std::all_of(lookup.subtables.begin(), lookup.subtables.end(),
                       [](const ot::Subtable& s) { return s.type == 1 || s.type == 3; });
}

}  // namespace

// The caller sets lookup_mask beforehand, and lookup_index must be this lookup's own index, as it
// picks the coverage digest. Digests can report a glyph that is absent, so passing this check
// promises no match.
void apply_string(Ctx& c, const ot::Lookup& lookup, std::size_t lookup_index) {
    Buffer& b = c.buffer;
    if (b.len == 0 || c.lookup_mask == 0) return;
    const Digest& covered = c.layout.digests[lookup_index];
    if (!covered.may_intersect(c.digest)) return;
    c.lookup_props = lookup.flags;

    // Walking from the end lets each glyph see the already processed glyphs after it. Nothing
    // changes length here, so there is no output side and the loop sets idx itself.
    if (lookup.reverse) {
        for (std::size_t i = b.len; i-- > 0;) {
            const Info& info = b.info[i];
            if (!(info.mask & c.lookup_mask) || !covered.may_have(info.codepoint) ||
                !c.glyph_filter(info, c.lookup_props))
                continue;
            b.idx = i;
            apply_lookup_here(c, lookup);
        }
        b.idx = 0;
        return;
    }

    bool output = c.is_gsub() && !is_inplace(lookup);
    if (output) b.clear_output();
    b.idx = 0;
    auto candidate = [&](const Info& info) {
        return (info.mask & c.lookup_mask) && covered.may_have(info.codepoint) && c.glyph_filter(info, c.lookup_props);
    };
    // A nested lookup that runs too deep clears successful, which ends the walk; sync() still runs
    // below.
    while (b.successful && b.idx < b.len) {
        // Glyphs the lookup cannot start at move over in one copy.
        std::size_t skip = b.idx;
        while (skip < b.len && !candidate(b.info[skip])) ++skip;
        if (skip > b.idx) {
            b.next_glyphs(skip - b.idx);
            continue;
        }
        // An applied subtable is expected to have moved idx past what it consumed; otherwise this
        // glyph is carried over unchanged.
        if (apply_lookup_here(c, lookup)) continue;
        b.next_glyph();
    }
    if (output) b.sync();
    b.idx = 0;
}

// The first subtable that applies ends the search. Type numbers depend on the table: 5 is a
// context in substitution, while in positioning it attaches marks to ligatures and 7 is the
// context. Data under two bytes is too short to hold a format field.
bool apply_lookup_here(Ctx& c, const ot::Lookup& lookup) {
    for (const ot::Subtable& s : lookup.subtables) {
        read::Data sub = c.table.from(s.offset);
        if (sub.size() < 2) continue;
        bool applied = false;
        if (c.is_gsub()) {
            switch (s.type) {
                case 1:
                    applied = gsub::single(c, sub);
                    break;
                case 2:
                    applied = gsub::multiple(c, sub);
                    break;
                case 3:
                    applied = gsub::alternate(c, sub);
                    break;
                case 4:
                    applied = gsub::ligature(c, sub);
                    break;
                case 5:
                    applied = context::context(c, sub);
                    break;
                case 6:
                    applied = context::chain_context(c, sub);
                    break;
                case 8:
                    applied = gsub::reverse_chain_single(c, sub);
                    break;
                default:
                    break;
            }
        } else {
            switch (s.type) {
                case 1:
                    applied = gpos::single(c, sub);
                    break;
                case 2:
                    applied = gpos::pair(c, sub);
                    break;
                case 3:
                    applied = gpos::cursive(c, sub);
                    break;
                case 4:
                    applied = gpos::mark_base(c, sub);
                    break;
                case 5:
                    applied = gpos::mark_lig(c, sub);
                    break;
                case 6:
                    applied = gpos::mark_mark(c, sub);
                    break;
                case 7:
                    applied = context::context(c, sub);
                    break;
                case 8:
                    applied = context::chain_context(c, sub);
                    break;
                default:
                    break;
            }
        }
        if (applied) return true;
    }
    return false;
}

namespace {

// What a matched glyph adds to the component count of a ligature.
unsigned components_of(const Info& info) {
    // A ligature counts the components in its low four bits. The pieces of a multiplied glyph
    // count once together: the piece with component 0 falls through to 1 and the others give 0.
    if ((info.glyph_props & buffer::LIGATURE) && info.is_lig_base()) return info.lig_props & 0x0F;
    if ((info.glyph_props & buffer::MULTIPLIED) && !info.is_lig_base() && info.lig_comp() != 0) return 0;
    return 1;
}

}  // namespace

// count leaves out the first glyph, which the caller has already matched at idx. On success
// positions holds count + 1 indexes into info, end is one past the last match, and total is the
// number of components a ligature of them would have. On failure positions may be partly
// overwritten.
bool match_input(Ctx& c, std::size_t count, const Matcher& m, std::size_t& end, unsigned& total) {
    Buffer& b = c.buffer;
    const Info& first = b.cur();
    if (count == 0) {
        c.positions.assign(1, b.idx);
        end = b.idx + 1;
        total = first.lig_num_comps();
        return true;
    }
    if (count + 1 > MAX_CONTEXT_LENGTH) return false;
    c.positions.resize(count + 1);
    std::uint8_t first_id = first.lig_id(), first_comp = first.lig_comp();
    bool attached = first_id != 0 && first_comp != 0;
    enum class LigBase { Unchecked, MaySkip, MayNotSkip } lig_base = LigBase::Unchecked;
    Skipper s = c.skipper(b.idx, false);
    unsigned sum = 0;
    for (std::size_t k = 1; k <= count; ++k) {
        if (!c.next(s, &m)) return false;
        c.positions[k] = s.idx;
        const Info& info = b.info[s.idx];
        std::uint8_t this_id = info.lig_id(), this_comp = info.lig_comp();
        // Marks on different components of a ligature must not match together. If the first glyph
        // hangs on a component, later ones must share its id and component, unless the lookup
        // ignores that ligature. If it does not, a later glyph may hang only on a ligature with
        // the first glyph's id.
        if (attached) {
            if (this_id != first_id || this_comp != first_comp) {
                if (lig_base == LigBase::Unchecked) {
                    // Allowed only when the ligature the first glyph hangs on is itself skipped.
                    lig_base = LigBase::MayNotSkip;
                    // The ligature has already been moved to the output side, so it is sought
                    // backwards there among glyphs of the same id; component 0 is the ligature
                    // itself. The answer is kept, so this runs at most once per match.
                    for (std::size_t j = b.out_len; j > 0 && b.out_info[j - 1].lig_id() == first_id; --j) {
                        if (b.out_info[j - 1].lig_comp() != 0) continue;
                        if (c.may_skip(b.out_info[j - 1], s.props, false) == Skip::Yes) lig_base = LigBase::MaySkip;
                        break;
                    }
                }
                if (lig_base == LigBase::MayNotSkip) return false;
            }
        } else if (this_id != 0 && this_comp != 0 && this_id != first_id) {
            return false;
        }
        sum += components_of(info);
    }
    end = s.idx + 1;
    c.positions[0] = b.idx;
    total = sum + first.lig_num_comps();
    return true;
}

bool match_backtrack(Ctx& c, std::size_t count, const Matcher& m, std::size_t& start) {
    Skipper s = c.skipper(c.buffer.backtrack_len(), true);
    for (std::size_t k = 0; k < count; ++k)
        if (!c.prev(s, &m)) return false;
    start = s.idx;
    return true;
}

// start is one past the input, so the skipper begins one before it and looks at start first; start
// must be at least 1.
bool match_lookahead(Ctx& c, std::size_t count, const Matcher& m, std::size_t start, std::size_t& end) {
    Skipper s = c.skipper(start - 1, true);
    for (std::size_t k = 0; k < count; ++k)
        if (!c.next(s, &m)) return false;
    end = s.idx + 1;
    if (count == 0) end = start;
    return true;
}

namespace {

// The id has three bits in lig_props and 0 means no ligature, so serials divisible by 8 are
// skipped: after 7 comes 9, which gives id 1. Ids therefore repeat after seven ligatures.
std::uint8_t allocate_lig_id(Buffer& b) {
    std::uint8_t& s = b.next_lig_serial;
    do s = (s == 0 || s == 255) ? 1 : static_cast<std::uint8_t>(s + 1);
    while ((s & 7) == 0);
    return s & 7;
}

}  // namespace

// Here count includes the first glyph, unlike in match_input, whose positions and total this
// needs. Component glyphs are dropped, while glyphs skipped between them are kept and tied to the
// component they followed.
void ligate_input(Ctx& c, std::size_t count, std::size_t match_end, unsigned total, std::uint32_t lig_glyph) {
    Buffer& b = c.buffer;
    b.merge_clusters(b.idx, match_end);
    // A base followed by marks alone, or marks alone, is no real ligature: it gets no new id, and
    // the first glyph's lig_props stay, so a mark remains attached where it was.
    bool base_ligature = (b.info[c.positions[0]].glyph_props & buffer::BASE_GLYPH) != 0;
    bool mark_ligature = b.info[c.positions[0]].is_mark();
    for (std::size_t k = 1; k < count; ++k)
        if (!b.info[c.positions[k]].is_mark()) {
            base_ligature = mark_ligature = false;
            break;
        }
    bool real = !base_ligature && !mark_ligature;
    std::uint8_t id = real ? allocate_lig_id(b) : 0;
    unsigned last_comps = b.cur().lig_num_comps(), so_far = last_comps;
    std::uint8_t last_id = b.cur().lig_id();
    if (real) {
        Info& cur = b.cur();
        // Id in the top three bits, 0x10 for the ligature itself, component count in the low four:
        // id 3 with 2 components gives 0x72.
        cur.lig_props = static_cast<std::uint8_t>(id << 5 | 0x10 | (total & 0x0F));
        if (cur.category() == 12) cur.props = static_cast<std::uint16_t>(7 | (cur.props & 0xE0));
    }
    c.set_glyph_class(lig_glyph, real ? buffer::LIGATURE : 0, true, false);
    b.replace_glyph(lig_glyph);

    for (std::size_t k = 1; k < count; ++k) {
        while (b.idx < c.positions[k] && b.successful) {
            if (real) {
                unsigned comp = b.cur().lig_comp();
                if (comp == 0) comp = last_comps;
                // so_far includes the latest component glyph, so its count is taken off before the
                // mark's own component is added. After a plain glyph and a two-part ligature
                // so_far is 3, and a mark on that ligature's first part gets 3 - 2 + 1 = 2.
                unsigned new_comp = so_far - last_comps + std::min(comp, last_comps);
                b.cur().lig_props = static_cast<std::uint8_t>(id << 5 | (new_comp & 0x0F));
            }
            b.next_glyph();
        }
        if (!b.successful || b.idx >= b.len) return;
        last_id = b.cur().lig_id();
        last_comps = components_of(b.cur());
        // Steps over the component without copying it to the output side, which removes it.
        ++b.idx;
        // The last component is left out of so_far, because the loop over trailing marks adds
        // their offset within it.
        if (k + 1 < count) so_far += last_comps;
    }

    if (mark_ligature || last_id == 0) return;
    // Marks after the match that hung on the last component follow it into the new ligature. With
    // so_far 1 and a two-part last component, its second part becomes component 3.
    for (std::size_t i = b.idx; i < b.len; ++i) {
        Info& info = b.info[i];
        if (info.lig_id() != last_id || info.is_lig_base()) break;
        unsigned comp = info.lig_comp();
        if (comp == 0) break;
        info.lig_props = static_cast<std::uint8_t>(id << 5 | ((so_far + std::min(comp, last_comps)) & 0x0F));
    }
}

// Records run in order, each on the result of those before it. last is the index of the final
// entry in positions, so last + 1 positions are used.
void apply_records(Ctx& c, std::size_t last, std::size_t match_end, std::span<const LookupRecord> records) {
    using std::ptrdiff_t;
    Buffer& b = c.buffer;
    ptrdiff_t count = static_cast<ptrdiff_t>(last) + 1;
    if (count > static_cast<ptrdiff_t>(MAX_CONTEXT_LENGTH) || static_cast<std::size_t>(count) > c.positions.size())
        return;
    // Positions from here on count from the start of the output side.
    ptrdiff_t mp[MAX_CONTEXT_LENGTH];
    // Nested lookups move idx and change lengths, so info indexes would go stale. With 4 glyphs
    // behind and idx 6, positions 6 and 8 become 4 and 6.
    ptrdiff_t bl = static_cast<ptrdiff_t>(b.backtrack_len());
    ptrdiff_t end = bl + static_cast<ptrdiff_t>(match_end) - static_cast<ptrdiff_t>(b.idx);
    for (ptrdiff_t j = 0; j < count; ++j)
        mp[j] = static_cast<ptrdiff_t>(c.positions[static_cast<std::size_t>(j)]) + bl - static_cast<ptrdiff_t>(b.idx);

    for (const LookupRecord& r : records) {
        if (!b.successful) break;
        ptrdiff_t s = r.sequence_index;
        if (s >= count) continue;
        ptrdiff_t orig_len = static_cast<ptrdiff_t>(b.backtrack_len() + b.lookahead_len());
        // Earlier records may have shortened the buffer past this position.
        if (mp[s] >= orig_len) continue;
        if (!b.move_to(static_cast<std::size_t>(mp[s]))) break;
        // Running out of operations just stops the records, while running out of depth fails the
        // whole buffer. Together they bound the work nested lookups can cause.
        if (b.max_ops < 1) break;
        if (c.depth_left == 0) {
            b.successful = false;
            break;
        }
        --b.max_ops;
        const auto& lookups = c.layout.lookups.lookups;
        if (r.lookup_index >= lookups.size() || !lookups[r.lookup_index]) continue;
        const ot::Lookup& nested = *lookups[r.lookup_index];
        --c.depth_left;
        std::uint32_t saved_props = c.lookup_props;
        std::vector<std::size_t> saved_positions;
        // The nested lookup's own matching overwrites positions and reads lookup_props, so both
        // are set aside and restored even when it does not apply.
        saved_positions.swap(c.positions);
        c.lookup_props = nested.flags;
        bool applied = apply_lookup_here(c, nested);
        c.positions.swap(saved_positions);
        c.lookup_props = saved_props;
        ++c.depth_left;
        if (!applied) continue;

        ptrdiff_t delta = static_cast<ptrdiff_t>(b.backtrack_len() + b.lookahead_len()) - orig_len;
        if (delta == 0) continue;
        // A longer buffer is taken as glyphs added right after the current
        // position, a shorter one as the positions after it removed.
        end += delta;
        // A nested lookup can remove glyphs beyond this match. With end 7, position 6 and delta
        // -3, end would be 4; it is held at 6 and delta becomes -1.
        if (end < mp[s]) {
            delta += mp[s] - end;
            end = mp[s];
        }
        ptrdiff_t next = s + 1;
        if (delta > 0) {
            // The grown list would not fit in mp, so the remaining records are dropped; idx is
            // still moved to end below.
            if (count + delta > static_cast<ptrdiff_t>(MAX_CONTEXT_LENGTH)) break;
        } else {
            // No more positions can be removed than follow the current one.
            delta = std::max(delta, next - count);
            next -= delta;
        }
        if (delta > 0)
            std::copy_backward(mp + next, mp + count, mp + count + delta);
        else
            std::copy(mp + next, mp + count, mp + next + delta);
        next += delta;
        count += delta;
        // Added glyphs get consecutive positions and later ones shift by delta: 4, 5, 6 with one
        // glyph added at the first becomes 4, 5, 6, 7.
        for (ptrdiff_t j = s + 1; j < next; ++j) mp[j] = mp[j - 1] + 1;
        for (; next < count; ++next) mp[next] += delta;
    }
    // Leaves idx after the whole match, so the walk in apply_string does not start again inside
    // it.
    b.move_to(static_cast<std::size_t>(std::max<ptrdiff_t>(end, 0)));
}

}  // namespace tavrinel_shape::apply

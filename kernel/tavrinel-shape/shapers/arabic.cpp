/*
 * Works out cursive joining forms and stretches the glyphs 'stch' multiplied, as the hooks of a
 * shaping plan. collect_features orders the features and their pauses, and create_data turns the
 * finished map into the Data that later hooks fetch through arabic_data. setup_masks runs the
 * joining machine while codepoints are still characters and leaves an Action in shaper_position,
 * which selects the feature mask. After 'stch', record_stch overwrites that field with a stretch
 * kind and raises HAS_STCH; postprocess_glyphs tests the flag and needs final advances to measure
 * the room.
 */
#include "tavrinel-shape/shapers/arabic.h"

#include <algorithm>
#include <cstring>

#include "tavrinel-shape/map.h"
#include "tavrinel-shape/shape_face.h"
#include "tavrinel-shape/unicode.h"
#include "tavrinel-unicode/props.h"

namespace tavrinel_shape::shapers::arabic {

namespace {

using buffer::Buffer;
using buffer::Info;
namespace props = tavrinel_unicode::props;

// Columns of the joining machine; transparent characters have none.
enum JoiningClass : std::uint8_t { U, L, R, D, ALAPH, DALATH_RISH, TRANSPARENT };

// One step of the machine: `prev` revises the last non-transparent character, `curr` is a
// tentative form for this one that the next step may revise, and `next` is the row to continue in.
struct Entry {
    Action prev, curr;
    std::uint8_t next;
};

// Rows are states, columns the classes U to DALATH_RISH; NONE as `prev` leaves the earlier form
// alone. Letters D, D, R from state 0: the first gets ISOL (state 2), the second makes it INIT and
// takes FINA (state 3), the third makes the second MEDI and takes FINA (state 1), giving INIT,
// MEDI, FINA.
constexpr Entry machine[7][6] = {
    {{NONE, NONE, 0}, {NONE, ISOL, 2}, {NONE, ISOL, 1}, {NONE, ISOL, 2}, {NONE, ISOL, 1}, {NONE, ISOL, 6}},
    {{NONE, NONE, 0}, {NONE, ISOL, 2}, {NONE, ISOL, 1}, {NONE, ISOL, 2}, {NONE, FIN2, 5}, {NONE, ISOL, 6}},
    {{NONE, NONE, 0}, {NONE, ISOL, 2}, {INIT, FINA, 1}, {INIT, FINA, 3}, {INIT, FINA, 4}, {INIT, FINA, 6}},
    {{NONE, NONE, 0}, {NONE, ISOL, 2}, {MEDI, FINA, 1}, {MEDI, FINA, 3}, {MEDI, FINA, 4}, {MEDI, FINA, 6}},
    {{NONE, NONE, 0}, {NONE, ISOL, 2}, {MED2, ISOL, 1}, {MED2, ISOL, 2}, {MED2, FIN2, 5}, {MED2, ISOL, 6}},
    {{NONE, NONE, 0}, {NONE, ISOL, 2}, {ISOL, ISOL, 1}, {ISOL, ISOL, 2}, {ISOL, FIN2, 5}, {ISOL, ISOL, 6}},
    {{NONE, NONE, 0}, {NONE, ISOL, 2}, {NONE, ISOL, 1}, {NONE, ISOL, 2}, {NONE, FIN3, 5}, {NONE, ISOL, 6}},
};

// Indexed by Action from ISOL to INIT, so the order must stay that of the enum.
constexpr Tag positional[7] = {tag("isol"), tag("fina"), tag("fin2"), tag("fin3"),
                               tag("medi"), tag("med2"), tag("init")};

// The group is tested before the type because ALAPH and DALATH_RISH have columns of their own.
// Surrogates and values past U+10FFFF return U before any property lookup.
JoiningClass joining_class(std::uint32_t u) {
    if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return U;
    if (auto group = props::joining_group(static_cast<char32_t>(u))) {
        if (std::strcmp(*group, "ALAPH") == 0) return ALAPH;
        if (std::strcmp(*group, "DALATH_RISH") == 0) return DALATH_RISH;
    }
    switch (props::joining_type(static_cast<char32_t>(u))) {
        case props::JoiningType::L:
            return L;
        case props::JoiningType::R:
            return R;
        case props::JoiningType::T:
            return TRANSPARENT;
        case props::JoiningType::U:
            return U;
        // Join-causing characters such as tatweel connect on both sides, so they share the
        // dual-joining column.
        case props::JoiningType::D:
        case props::JoiningType::C:
            return D;
    }
    return U;
}

// A run in reorder_marks stops at the first mark not listed here, even if its combining class is
// the same.
bool is_modifier_mark(std::uint32_t u) {
    static constexpr std::uint32_t marks[] = {0x0654, 0x0655, 0x0658, 0x06DC, 0x06E3, 0x06E7, 0x06E8,
                                              0x08CA, 0x08CB, 0x08CD, 0x08CE, 0x08CF, 0x08D3, 0x08F3};
    return std::find(std::begin(marks), std::end(marks), u) != std::end(marks);
}

// Null when the plan carries no data or another shaper's, so callers test the result.
const Data* arabic_data(const plan::Plan& plan) {
    return dynamic_cast<const Data*>(plan.data.get());
}

// Whether the chosen language system of a table lists 'rclt'.
bool lists_rclt(const ShapeFace& face, int table, const map::TableChoice& choice) {
    if (!choice.lang_sys) return false;
    read::Data t = face.table(table);
    std::size_t lang = *choice.lang_sys;
    // Offset 6 of the table header leads to the FeatureList. In the LangSys the index count is at
    // 4 and the indices start at 6; feature records are 6 bytes after a 2-byte count, so index 3
    // has its tag at 20.
    auto features = t.u16(6);
    auto count = t.u16(lang + 4);
    if (!features || !count) return false;
    std::uint16_t feature_count = t.u16(*features).value_or(0);
    for (std::size_t i = 0; i < *count; ++i) {
        auto index = t.u16(lang + 6 + 2 * i);
        if (!index || *index >= feature_count) continue;
        if (t.u32(*features + 2 + 6 * std::size_t{*index}) == tag("rclt")) return true;
    }
    return false;
}

}  // namespace

void collect_features(plan::Planner& p) {
    auto& m = p.map;
    bool arab = p.script == tag("Arab");
    m.enable_feature(tag("stch"));
    // The pause must fall between 'stch' and 'ccmp': glyphs that 'ccmp' multiplies would otherwise
    // be recorded as stretching too.
    m.add_gsub_pause(record_stch);
    m.enable_feature(tag("ccmp"), map::F_MANUAL_ZWJ);
    m.enable_feature(tag("locl"), map::F_MANUAL_ZWJ);
    m.add_gsub_pause();
    // A pause after each form keeps their lookups in separate stages, applied in this order.
    for (Tag t : {tag("isol"), tag("fina"), tag("fin2"), tag("fin3"), tag("medi"), tag("med2"), tag("init")}) {
        bool has_fallback = arab && (t == tag("isol") || t == tag("fina") || t == tag("medi") || t == tag("init"));
        m.add_feature(t, map::F_MANUAL_ZWJ | (has_fallback ? map::F_HAS_FALLBACK : 0), 1);
        m.add_gsub_pause();
    }
    m.enable_feature(tag("rlig"), map::F_HAS_FALLBACK | map::F_MANUAL_ZWJ);
    // Placed after the positional features and 'rlig', so the fallback acts at the point where the
    // font's own forms would be done.
    if (arab) m.add_gsub_pause(fallback_shape);
    m.enable_feature(tag("calt"), map::F_MANUAL_ZWJ);
    if (!lists_rclt(p.face, map::GSUB, p.choices[map::GSUB]) && !lists_rclt(p.face, map::GPOS, p.choices[map::GPOS]))
        m.add_gsub_pause();
    m.enable_feature(tag("liga"), map::F_MANUAL_ZWJ);
    m.enable_feature(tag("clig"), map::F_MANUAL_ZWJ);
    m.enable_feature(tag("mset"), map::F_MANUAL_ZWJ);
}

std::unique_ptr<const plan::ShaperData> create_data(const plan::Plan& plan) {
    auto d = std::make_unique<Data>();
    // Slot 7, NONE, keeps its zero, so characters without a form gain no feature bit.
    for (std::size_t i = 0; i < 7; ++i) d->action_masks[i] = plan.mask(positional[i]);
    d->do_fallback = plan.script == tag("Arab");
    // One form that the font supplies itself, or one missing from the map, turns the whole
    // fallback off.
    for (Tag t : {tag("isol"), tag("fina"), tag("medi"), tag("init")}) {
        const map::FeatureMap* f = plan.map.feature(t);
        d->do_fallback = d->do_fallback && f && f->needs_fallback;
    }
    d->has_stch = plan.mask(tag("stch")) != 0;
    return d;
}

// Needs characters, not glyph ids, in codepoint. `prev` is the last non-transparent character in
// the buffer; marks between two letters change neither it nor the state.
void setup_masks_inner(const ActionMasks& masks, std::optional<Tag> script, Buffer& b) {
    std::optional<std::size_t> prev;
    std::uint8_t state = 0;
    // The nearest non-transparent character before the buffer sets the starting state. `prev`
    // stays empty, as there is no earlier glyph to revise.
    for (std::size_t k = 0; k < b.context_len[0]; ++k) {
        JoiningClass c = joining_class(b.context[0][k]);
        if (c == TRANSPARENT) continue;
        state = machine[0][c].next;
        break;
    }
    for (std::size_t i = 0; i < b.len; ++i) {
        JoiningClass c = joining_class(b.info[i].codepoint);
        if (c == TRANSPARENT) {
            b.info[i].shaper_position = NONE;
            continue;
        }
        const Entry& e = machine[state][c];
        if (prev && e.prev != NONE) b.info[*prev].shaper_position = e.prev;
        b.info[i].shaper_position = e.curr;
        prev = i;
        state = e.next;
    }
    // The text after the buffer can still change the last letter, for example from FINA to MEDI.
    for (std::size_t k = 0; k < b.context_len[1]; ++k) {
        JoiningClass c = joining_class(b.context[1][k]);
        if (c == TRANSPARENT) continue;
        const Entry& e = machine[state][c];
        if (prev && e.prev != NONE) b.info[*prev].shaper_position = e.prev;
        break;
    }
    // Mongolian variation selectors take the form of the character before them. Going forward, a
    // row of selectors passes the same form along.
    if (script == tag("Mong") && b.len > 1)
        for (std::size_t i = 0; i + 1 < b.len; ++i) {
            std::uint32_t u = b.info[i + 1].codepoint;
            if ((u >= 0x180B && u <= 0x180D) || u == 0x180F) b.info[i + 1].shaper_position = b.info[i].shaper_position;
        }
    for (std::size_t i = 0; i < b.len; ++i) b.info[i].mask |= masks[b.info[i].shaper_position & 7];
}

void setup_masks(const plan::Plan& plan, const ShapeFace&, Buffer& b) {
    if (const Data* d = arabic_data(plan)) setup_masks_inner(d->action_masks, plan.script, b);
}

void record_stch(const plan::Plan& plan, const ShapeFace&, Buffer& b) {
    const Data* d = arabic_data(plan);
    if (!d || !d->has_stch) return;
    bool any = false;
    for (std::size_t i = 0; i < b.len; ++i) {
        Info& g = b.info[i];
        if (!(g.glyph_props & buffer::MULTIPLIED)) continue;
        // Odd components of the multiplied glyph repeat and even ones stay fixed: components 0, 1,
        // 2 become fixed, repeating, fixed.
        g.shaper_position = (!g.is_lig_base() && (g.lig_comp() & 1)) ? STRETCH_REPEATING : STRETCH_FIXED;
        any = true;
    }
    if (any) b.scratch_flags |= HAS_STCH;
}

// Expects the marks in [start, end) sorted by combining class. Classes 28, 220, 230, the last two
// being modifier marks: round 220 moves the second to the front as 25, round 230 puts the third
// behind it as 26, giving 25, 26, 28.
void reorder_marks(const plan::Plan&, Buffer& b, std::size_t start, std::size_t end) {
    auto cc = [&](std::size_t i) { return b.info[i].combining_class(); };
    std::size_t i = start;
    for (std::uint8_t round : {220, 230}) {
        while (i < end && cc(i) < round) ++i;
        if (i == end) break;
        if (cc(i) > round) continue;
        std::size_t j = i;
        while (j < end && cc(j) == round && is_modifier_mark(b.info[j].codepoint)) ++j;
        if (j == i) continue;
        // Merged before the rotation, which would otherwise leave cluster values out of order.
        b.merge_clusters(start, j);
        std::rotate(b.info.begin() + start, b.info.begin() + i, b.info.begin() + j);
        // Below every other Arabic mark's class, so the run stays ordered.
        std::uint16_t low = round == 220 ? 25 : 26;
        for (std::size_t k = start; k < start + (j - i); ++k)
            b.info[k].props = static_cast<std::uint16_t>((b.info[k].props & 0x00FF) | (low << 8));
        start += j - i;
        i = j;
    }
}

namespace {

bool is_stretch(const Info& g) {
    return g.shaper_position == STRETCH_FIXED || g.shaper_position == STRETCH_REPEATING;
}

// Characters a stretched glyph may fill the room of.
bool is_word_category(std::uint8_t gc) {
    using namespace unicode;
    // Cased letters, punctuation, spaces and controls reach the default and so end the room
    // measured in front of a sequence, unless they are ignorable.
    switch (gc) {
        case Cn:
        case Co:
        case Lm:
        case Lo:
        case Mc:
        case Me:
        case Mn:
        case Nd:
        case Nl:
        case No:
        case Sc:
        case Sk:
        case Sm:
        case So:
            return true;
        default:
            return false;
    }
}

// Glyphs [start, end), the room left after the fixed tiles, the amount by which extra copies
// overlap, and the copies added to each repeating tile beyond its first.
struct Sequence {
    std::size_t start, end;
    std::int32_t w_remaining, overlap, n_copies;
};

// The stretch sequence ending at `end`, measured against its context.
Sequence measure(const ShapeFace& face, const Buffer& b, std::size_t end) {
    std::int32_t w_fixed = 0, w_repeating = 0, n_repeating = 0;
    std::size_t i = end;
    while (i > 0 && is_stretch(b.info[i - 1])) {
        --i;
        std::int32_t width = face.advance(b.info[i].codepoint);
        if (b.info[i].shaper_position == STRETCH_FIXED) {
            w_fixed += width;
        } else {
            w_repeating += width;
            ++n_repeating;
        }
    }
    std::int32_t w_total = 0;
    // The room is the advances of the word directly before the sequence; another stretch sequence
    // ends it.
    for (std::size_t c = i; c > 0; --c) {
        const Info& g = b.info[c - 1];
        if (is_stretch(g) || !(g.ignorable_unsubstituted() || is_word_category(g.category()))) break;
        w_total += b.pos[c - 1].x_advance;
    }
    Sequence s{i, end, w_total - w_fixed, 0, 0};
    // Whole repeats that fit, less the one already present. With 700 left and one tile of 200,
    // that is 3 - 1 = 2 extra copies.
    if (w_repeating > 0 && w_repeating < s.w_remaining) s.n_copies = s.w_remaining / w_repeating - 1;
    // A gap remains (700 - 600), so one more copy is added and the excess shared out: 800 - 700 =
    // 100 over 3 extra copies gives an overlap of 33. A zero-width tile gets a single extra copy
    // here and no overlap.
    if (s.w_remaining - w_repeating * (s.n_copies + 1) > 0 && n_repeating > 0) {
        ++s.n_copies;
        std::int32_t excess = w_repeating * (s.n_copies + 1) - s.w_remaining;
        if (excess > 0) {
            s.overlap = excess / (s.n_copies * n_repeating);
            s.w_remaining = 0;
        }
    }
    return s;
}

std::size_t repeating_count(const Buffer& b, const Sequence& s) {
    std::size_t n = 0;
    for (std::size_t k = s.start; k < s.end; ++k) n += b.info[k].shaper_position == STRETCH_REPEATING;
    return n;
}

// Two passes: the first counts the added glyphs without writing, so giving up at the limit leaves
// the buffer untouched; the second expands in place from the end.
void stretch(const ShapeFace& face, Buffer& b) {
    std::size_t extra = 0;
    for (std::size_t i = b.len; i > 0;) {
        if (!is_stretch(b.info[i - 1])) {
            --i;
            continue;
        }
        Sequence s = measure(face, b, i);
        extra += static_cast<std::size_t>(s.n_copies) * repeating_count(b, s);
        i = s.start;
    }
    // A font with a tiny repeating tile could multiply the run without end;
    // past the buffer's limit the glyphs stay unstretched.
    if (extra > b.max_len || b.len + extra > b.max_len) return;
    std::size_t old_len = b.len, j = old_len + extra;
    if (b.info.size() < j) b.info.resize(j);
    if (b.pos.size() < j) b.pos.resize(j);
    // j - i is the number of copies still owed to earlier sequences, so writes never land on
    // unread glyphs. measure therefore sees the same input as in the first pass.
    for (std::size_t i = old_len; i > 0;) {
        if (!is_stretch(b.info[i - 1])) {
            --i, --j;
            b.info[j] = b.info[i];
            b.pos[j] = b.pos[i];
            continue;
        }
        Sequence s = measure(face, b, i);
        std::int32_t x = s.w_remaining / 2;
        for (std::size_t k = s.end; k > s.start; --k) {
            std::int32_t width = face.advance(b.info[k - 1].codepoint);
            // Stretched glyphs take no room of their own; their offsets lay them over the word.
            b.pos[k - 1].x_advance = 0;
            std::int32_t repeat = b.info[k - 1].shaper_position == STRETCH_REPEATING ? s.n_copies + 1 : 1;
            for (std::int32_t n = 0; n < repeat; ++n) {
                // With direction set, x steps back before a glyph is placed; otherwise it advances
                // afterwards. The overlap is taken off for copies after the first.
                if (b.direction) {
                    x -= width;
                    if (n > 0) x += s.overlap;
                    b.pos[k - 1].x_offset = x;
                } else {
                    b.pos[k - 1].x_offset = x;
                    x += width;
                    if (n > 0) x -= s.overlap;
                }
                --j;
                b.info[j] = b.info[k - 1];
                b.pos[j] = b.pos[k - 1];
            }
        }
        i = s.start;
    }
    b.len = old_len + extra;
}

}  // namespace

void postprocess_glyphs(const plan::Plan&, const ShapeFace& face, Buffer& b) {
    if (!(b.scratch_flags & HAS_STCH)) return;
    // stretch looks for the word at lower indices than its sequence, so the buffer is turned round
    // for the pass and back again.
    if (!b.direction) b.reverse();
    stretch(face, b);
    if (!b.direction) b.reverse();
}

void fallback_shape(const plan::Plan& plan, const ShapeFace& face, Buffer& b) {
    const Data* d = arabic_data(plan);
    if (!d || !d->do_fallback) return;
    // Runs sharing the plan build the lookups once. An empty result is kept too, so a face without
    // the forms is not tried again.
    std::call_once(d->fallback_once, [&] { d->fallback = build_fallback(plan.map, face); });
    if (d->fallback) apply_fallback(*d->fallback, face, b);
}

}  // namespace tavrinel_shape::shapers::arabic

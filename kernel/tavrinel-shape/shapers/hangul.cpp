/*
 * Composes or decomposes Hangul so that the face can draw it, then tags loose jamo for their
 * features. preprocess_text copies the input to the output buffer syllable by syllable, preferring
 * a precomposed glyph and otherwise leaving a jamo kind in shaper_position. setup_masks later
 * turns that kind into a feature mask. A Syllable carries the output range last written, so that a
 * following tone mark can find its base.
 */
#include "tavrinel-shape/shapers/hangul.h"

#include <algorithm>

#include "tavrinel-shape/map.h"
#include "tavrinel-shape/shape_face.h"

namespace tavrinel_shape::shapers::hangul {

namespace {

using buffer::Buffer;

// The values index the mask array in setup_masks, and consecutive jamo of a syllable are numbered
// upward from LJMO.
enum Jamo : std::uint8_t { NONE, LJMO, VJMO, TJMO };

// T_BASE is one below the first trailing jamo, so a trailing index of 0 means none.
constexpr std::uint32_t S_BASE = 0xAC00, L_BASE = 0x1100, V_BASE = 0x1161, T_BASE = 0x11A7;
constexpr std::uint32_t S_COUNT = 11172, T_COUNT = 28, N_COUNT = 588;
constexpr std::uint32_t DOTTED_CIRCLE = 0x25CC;

// The is_l, is_v and is_t ranges include old jamo; the is_combining ones are limited to the modern
// jamo that the composition arithmetic covers.
bool is_l(std::uint32_t u) {
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0xA960 && u <= 0xA97C);
}
bool is_v(std::uint32_t u) {
    return (u >= 0x1160 && u <= 0x11A7) || (u >= 0xD7B0 && u <= 0xD7C6);
}
bool is_t(std::uint32_t u) {
    return (u >= 0x11A8 && u <= 0x11FF) || (u >= 0xD7CB && u <= 0xD7FB);
}
bool is_combining_l(std::uint32_t u) {
    return u >= 0x1100 && u <= 0x1112;
}
bool is_combining_v(std::uint32_t u) {
    return u >= 0x1161 && u <= 0x1175;
}
bool is_combining_t(std::uint32_t u) {
    return u >= 0x11A8 && u <= 0x11C2;
}
bool is_syllable(std::uint32_t u) {
    return u >= S_BASE && u < S_BASE + S_COUNT;
}
bool is_tone_mark(std::uint32_t u) {
    return u == 0x302E || u == 0x302F;
}

bool has_glyph(const ShapeFace& face, std::uint32_t u) {
    return face.nominal_glyph(u).has_value();
}

bool is_zero_width(const ShapeFace& face, std::uint32_t u) {
    if (!face.has_cmap()) return false;
    auto g = face.nominal_glyph(u);
    return g && face.advance(*g) == 0;
}

// The range must hold at most three jamo, or the values would run past TJMO.
void set_jamo(Buffer& b, std::size_t start, std::size_t end) {
    for (std::size_t k = start; k < end; ++k)
        b.out_info[k].shaper_position = static_cast<std::uint8_t>(LJMO + (k - start));
}

// The output range of the syllable last written.
struct Syllable {
    // start >= end means there is no base for a tone mark.
    std::size_t start = 0, end = 0;
};

void tone_mark(const ShapeFace& face, Buffer& b, Syllable& s) {
    std::uint32_t u = b.cur().codepoint;
    bool zero_width = is_zero_width(face, u);
    if (s.start < s.end && s.end == b.out_len) {
        b.next_glyph();
        // A spacing tone mark goes in front of its syllable: L V M becomes M L V. A zero-width one
        // stays behind it.
        if (!zero_width && b.successful) {
            b.merge_out_clusters(s.start, s.end + 1);
            std::rotate(b.out_info.begin() + s.start, b.out_info.begin() + s.end, b.out_info.begin() + s.end + 1);
        }
    } else if (face.has_cmap() && has_glyph(face, DOTTED_CIRCLE)) {
        std::uint32_t pair[2] = {DOTTED_CIRCLE, u};
        // With no base, a dotted circle carries the mark, on the same side a syllable would have
        // been.
        if (!zero_width) std::swap(pair[0], pair[1]);
        b.replace_glyphs(1, pair, 2);
    } else {
        b.next_glyph();
    }
    // Emptied so that a second tone mark does not attach to the same syllable.
    s.start = s.end = b.out_len;
}

void leading_vowel(const ShapeFace& face, Buffer& b, Syllable& s) {
    std::uint32_t l = b.cur().codepoint, v = b.info[b.idx + 1].codepoint;
    std::uint32_t t = b.idx + 2 < b.len && is_t(b.info[b.idx + 2].codepoint) ? b.info[b.idx + 2].codepoint : 0;
    std::size_t n = t ? 3 : 2;
    if (is_combining_l(l) && is_combining_v(v) && (t == 0 || is_combining_t(t))) {
        // U+1112, U+1161, U+11AB: 0xAC00 + 18 * 588 + 0 * 28 + 4 = U+D55C.
        std::uint32_t syllable = S_BASE + (l - L_BASE) * N_COUNT + (v - V_BASE) * T_COUNT + (t ? t - T_BASE : 0);
        if (has_glyph(face, syllable)) {
            b.replace_glyphs(n, &syllable, 1);
            s.end = s.start + 1;
            return;
        }
    }
    // Reached with old jamo or without a composed glyph. The kinds are set on the input before
    // next_glyphs moves it to the output.
    for (std::size_t k = 0; k < n; ++k) b.info[b.idx + k].shaper_position = static_cast<std::uint8_t>(LJMO + k);
    b.next_glyphs(n);
    s.end = s.start + n;
    b.merge_out_clusters(s.start, s.end);
}

// A syllable without a trailing part first tries to absorb a following trailing jamo. It is
// decomposed if that fails or if the face lacks its glyph, provided the face has the parts.
void syllable(const ShapeFace& face, Buffer& b, Syllable& s) {
    std::uint32_t u = b.cur().codepoint;
    std::uint32_t index = u - S_BASE, tindex = index % T_COUNT;
    bool has_s = has_glyph(face, u);
    bool take_t = false;
    if (tindex == 0 && b.idx + 1 < b.len) {
        std::uint32_t next = b.info[b.idx + 1].codepoint;
        if (is_combining_t(next)) {
            std::uint32_t with_t = u + (next - T_BASE);
            if (has_glyph(face, with_t)) {
                b.replace_glyphs(2, &with_t, 1);
                s.end = s.start + 1;
                return;
            }
        }
        if (has_s && !is_t(next)) {
            b.next_glyph();
            s.end = s.start + 1;
            return;
        }
        take_t = has_s;  // the follower is a trailing jamo the syllable takes along
    } else if (has_s) {
        b.next_glyph();
        s.end = s.start + 1;
        return;
    }
    // The composition reversed: U+D55C has index 10588, so l = 0x1100 + 18, v = 0x1161 + 0, t =
    // 0x11A7 + 4.
    std::uint32_t l = L_BASE + index / N_COUNT, v = V_BASE + (index % N_COUNT) / T_COUNT, t = T_BASE + tindex;
    if (has_glyph(face, l) && has_glyph(face, v) && (tindex == 0 || has_glyph(face, t))) {
        std::uint32_t parts[3] = {l, v, t};
        std::size_t n = tindex ? 3 : 2;
        b.replace_glyphs(1, parts, n);
        if (take_t) {
            b.next_glyph();
            ++n;
        }
        // After a failed buffer operation the output may be short, so the range must not be
        // tagged.
        if (!b.successful) return;
        s.end = s.start + n;
        set_jamo(b, s.start, s.end);
        b.merge_out_clusters(s.start, s.end);
        return;
    }
    b.next_glyph();
    if (has_s) s.end = s.start + 1;
}

}  // namespace

// Not global: setup_masks gives each bit to the jamo of its kind.
void collect_features(plan::Planner& p) {
    for (const char* t : {"ljmo", "vjmo", "tjmo"}) p.map.add_feature(tag(t), 0, 1);
}

void override_features(plan::Planner& p) {
    p.map.add_feature(tag("calt"), map::F_GLOBAL, 0);
}

void preprocess_text(const plan::Plan&, const ShapeFace& face, Buffer& b) {
    Syllable s;
    b.clear_output();
    b.idx = 0;
    while (b.idx < b.len && b.successful) {
        std::uint32_t u = b.cur().codepoint;
        if (is_tone_mark(u)) {
            tone_mark(face, b, s);
            continue;
        }
        // `end` is left from the previous syllable and cannot exceed this start, so other
        // characters offer no base to a tone mark.
        s.start = b.out_len;
        if (is_l(u) && b.idx + 1 < b.len && is_v(b.info[b.idx + 1].codepoint))
            leading_vowel(face, b, s);
        else if (is_syllable(u))
            syllable(face, b, s);
        else
            b.next_glyph();
    }
    b.sync();
}

void setup_masks(const plan::Plan& plan, const ShapeFace&, Buffer& b) {
    const std::uint32_t masks[4] = {0, plan.mask(tag("ljmo")), plan.mask(tag("vjmo")), plan.mask(tag("tjmo"))};
    std::uint32_t calt = plan.mask(tag("calt"));
    // Jamo lose the 'calt' bit; with no such bit in the plan, every bit is kept.
    std::uint32_t keep = calt ? ~calt : ~std::uint32_t{0};
    for (std::size_t i = 0; i < b.len; ++i) {
        buffer::Info& g = b.info[i];
        g.mask |= masks[g.shaper_position & 3];
        if (is_l(g.codepoint) || is_v(g.codepoint) || is_t(g.codepoint)) g.mask &= keep;
    }
}

}  // namespace tavrinel_shape::shapers::hangul

/*
 * Gives each character a nominal glyph, splitting and rejoining characters to fit what the font
 * maps. normalize() first tries a plain scan for text without marks; when that fails,
 * normalize_general() runs the phases in a fixed order: decompose, sort marks, recompose. The
 * first phase reports through all_simple whether some character is followed by a mark, and sorting
 * and recomposing are skipped when none is. Decomposing and recomposing stream from info to
 * out_info and finish with sync(), while sorting moves entries of info in place between them.
 * Where the shaper has its own decompose or compose hook, that replaces the Unicode data.
 */
#include "tavrinel-shape/normalize.h"

#include <optional>

#include "tavrinel-shape/unicode.h"
#include "tavrinel-unicode/props.h"

namespace tavrinel_shape::normalize {

namespace {

using buffer::Buffer;
using buffer::Info;
using plan::NormalizationMode;

bool is_scalar(std::uint32_t u) {
    return u < 0x110000 && !(u >= 0xD800 && u <= 0xDFFF);
}

bool is_selector(std::uint32_t u) {
    return (u >= 0xFE00 && u <= 0xFE0F) || (u >= 0xE0100 && u <= 0xE01EF);
}

std::optional<plan::Decomposition> decomposition(const Context& c, std::uint32_t u) {
    if (c.plan.shaper->decompose) return c.plan.shaper->decompose(c.plan, u);
    if (!is_scalar(u) || !unicode::may_decompose(u)) return std::nullopt;
    auto d = tavrinel_unicode::props::decompose(static_cast<char32_t>(u));
    if (!d) return std::nullopt;
    // A character that maps to just one other gets b = 0, which decompose() tests before it looks
    // up or outputs a second piece.
    return plan::Decomposition{d->first, d->second.value_or(0)};
}

std::optional<std::uint32_t> composition(const Context& c, std::uint32_t a, std::uint32_t b) {
    if (c.plan.shaper->compose) return c.plan.shaper->compose(c.plan, a, b);
    if (!is_scalar(a) || !is_scalar(b) || !unicode::may_compose_after(b)) return std::nullopt;
    auto composed = tavrinel_unicode::props::compose(static_cast<char32_t>(a), static_cast<char32_t>(b));
    if (!composed) return std::nullopt;
    return *composed;
}

std::uint32_t glyph_or_zero(const Context& c, std::uint32_t u) {
    return c.face.nominal_glyph(u).value_or(0);
}

void next_char(Buffer& b, std::uint32_t glyph) {
    b.cur().glyph = glyph;
    b.next_glyph();
}

void output_char(Buffer& b, std::uint32_t u, std::uint32_t glyph) {
    b.cur().glyph = glyph;
    std::size_t before = b.out_len;
    b.output_glyph(u);
    // out_len grows only when the character was really added. Without the test, a failed output
    // would recompute the props of an earlier entry, or index before the start when out_len is 0.
    if (b.out_len > before) unicode::init_props(b.out_info[b.out_len - 1], b.scratch_flags);
}

// The characters of a mark cluster that holds a variation selector pass
// through as they are, a base and selector the font maps together as one.
void selector_cluster(const Context& c, Buffer& b, std::size_t end) {
    // Stops one short of end because each step looks at the following character; a last one left
    // over is handled after the loop.
    while (b.idx + 1 < end && b.successful) {
        std::uint32_t base = b.cur().codepoint, next = b.info[b.idx + 1].codepoint;
        if (!is_selector(next)) {
            next_char(b, glyph_or_zero(c, base));
            continue;
        }
        if (auto variant = c.face.face.glyph_variant(base, next)) {
            b.cur().glyph = *variant;
            std::uint32_t u = base;
            // Two characters go in and one comes out: the base keeps its code point but carries
            // the variant's glyph, and the selector is gone.
            b.replace_glyphs(2, &u, 1);
            continue;
        }
        next_char(b, glyph_or_zero(c, base));
        b.scratch_flags |= buffer::HAS_SELECTOR_FALLBACK;
        Info& selector = b.cur();
        // Keeps bits 5 to 7 of props and replaces the low five bits with 1. The high byte is
        // cleared before SELECTOR_FLAG is added.
        selector.props = static_cast<std::uint16_t>((selector.props & 0xE0) | 0x0001 | buffer::SELECTOR_FLAG);
        next_char(b, glyph_or_zero(c, selector.codepoint));
        // Further selectors in a row are not tried against the base again; each passes with its
        // own nominal glyph, or 0.
        while (b.idx < end && b.successful && is_selector(b.cur().codepoint))
            next_char(b, glyph_or_zero(c, b.cur().codepoint));
    }
    if (b.idx < end && b.successful) next_char(b, glyph_or_zero(c, b.cur().codepoint));
}

// Characters with no mark after them use might_short_circuit, base-and-mark clusters use
// always_short_circuit. Under Auto the first is true and the second false, so a lone character the
// font has stays whole, while one with marks is split so that its inner marks can be sorted and
// recomposed with the others.
void decompose_phase(const Context& c, Buffer& b, bool might_short_circuit, bool always_short_circuit,
                     bool& all_simple) {
    b.clear_output();
    std::size_t count = b.len;
    while (b.idx < count && b.successful) {
        std::size_t end = b.idx + 1;
        while (end < count && !b.info[end].is_unicode_mark()) ++end;
        // For a, b, c, mark, d the scan stops at 3 and end drops to 2: a and b are handled as
        // simple characters, and c with its mark forms the cluster from 2 to 4.
        if (end < count) --end;  // one base stays with the marks
        while (b.idx < end && b.successful) decompose_current(c, b, might_short_circuit);
        // Reaching count here means no mark followed, so all_simple keeps its value.
        if (b.idx >= count || !b.successful) break;
        all_simple = false;
        end = b.idx + 1;
        while (end < count && b.info[end].is_unicode_mark()) ++end;
        bool has_selector = false;
        for (std::size_t i = b.idx; i < end; ++i) has_selector |= is_selector(b.info[i].codepoint);
        if (has_selector) {
            selector_cluster(c, b, end);
        } else {
            while (b.idx < end && b.successful) decompose_current(c, b, always_short_circuit);
        }
    }
    b.sync();
}

// Insertion sort by combining class inside each run of nonzero classes. Only a strictly greater
// class is passed, so marks of equal class keep their order: 230, 220, 230 becomes 220, 230, 230
// with the two 230s as they were.
void reorder_phase(const plan::Plan& plan, Buffer& b) {
    for (std::size_t i = 0; i < b.len; ++i) {
        if (b.info[i].combining_class() == 0) continue;
        std::size_t end = i + 1;
        while (end < b.len && b.info[end].combining_class() != 0) ++end;
        if (end - i <= MAX_COMBINING_MARKS) {
            for (std::size_t k = i + 1; k < end; ++k) {
                std::size_t j = k;
                std::uint8_t klass = b.info[k].combining_class();
                while (j > i && b.info[j - 1].combining_class() > klass) --j;
                if (j == k) continue;
                // Everything from j to k joins one cluster before the move, so putting k in front
                // of j cannot leave cluster values out of order.
                b.merge_clusters(j, k + 1);
                Info moved = b.info[k];
                std::copy_backward(b.info.begin() + static_cast<std::ptrdiff_t>(j),
                                   b.info.begin() + static_cast<std::ptrdiff_t>(k),
                                   b.info.begin() + static_cast<std::ptrdiff_t>(k + 1));
                b.info[j] = moved;
            }
            if (plan.shaper->reorder_marks) plan.shaper->reorder_marks(plan, b, i, end);
        }
        // The entry at end has class 0 or lies past the buffer, so the loop's own increment may
        // step over it.
        i = end;
    }
}

// A joiner that kept no marks apart from each other is visible to lookups.
void unhide_joiners(Buffer& b) {
    for (std::size_t i = 1; i + 1 < b.len; ++i) {
        if (b.info[i].codepoint != 0x034F) continue;
        std::uint8_t after = b.info[i + 1].combining_class();
        // With classes 230, joiner, 220 the joiner stops the sort from swapping the marks and
        // stays hidden. With 220, joiner, 230 they were in order anyway, so it is unhidden.
        if (after == 0 || b.info[i - 1].combining_class() <= after) b.info[i].props &= ~buffer::HIDDEN;
    }
}

// Joins marks to the last starter already output, starter being its index in out_info. It relies
// on the marks being sorted, since it compares each mark's class only with that of the entry
// output just before it.
void compose_phase(const Context& c, Buffer& b) {
    b.clear_output();
    std::size_t count = b.len;
    std::size_t starter = 0;
    b.next_glyph();
    while (b.idx < count) {
        const Info& cur = b.cur();
        // A mark may compose if it directly follows the starter or the last output has a lower
        // class. After an uncombined 220 a 230 is still tried; after an uncombined 230 a second
        // 230 is blocked.
        if (cur.is_unicode_mark() &&
            (starter == b.out_len - 1 || b.out_info[b.out_len - 1].combining_class() < cur.combining_class())) {
            auto composed = composition(c, b.out_info[starter].codepoint, cur.codepoint);
            std::optional<std::uint16_t> glyph;
            if (composed) glyph = c.face.nominal_glyph(*composed);
            if (glyph) {
                std::size_t before = b.out_len;
                // The mark is output first so that its cluster can be merged with the starter's;
                // lowering out_len then drops it. If out_len did not grow there is nothing to
                // drop, and the loop ends.
                b.next_glyph();
                if (b.out_len == before) break;
                b.merge_out_clusters(starter, b.out_len);
                --b.out_len;
                Info& s = b.out_info[starter];
                s.codepoint = *composed;
                s.glyph = *glyph;
                unicode::init_props(s, b.scratch_flags);
                continue;
            }
        }
        std::size_t before = b.out_len;
        b.next_glyph();
        if (b.out_len == before) break;
        // Any output of class 0 becomes the new starter, marks of class 0 included.
        if (b.out_info[b.out_len - 1].combining_class() == 0) starter = b.out_len - 1;
    }
    b.sync();
}

// A run without marks whose characters the font all has comes out of the
// phases unchanged, each character with its nominal glyph: that is most
// text. False when the run needs the phases (what it wrote is then
// rewritten).
bool nominal_glyphs(const ShapeFace& face, Buffer& b) {
    if (b.scratch_flags & buffer::HAS_CGJ) return false;
    for (std::size_t i = 0; i < b.len; ++i) {
        Info& info = b.info[i];
        if (info.is_unicode_mark()) return false;
        std::uint32_t u = info.codepoint;
        std::uint16_t g = u < 0x100 ? face.latin_glyph(u) : face.nominal_glyph(u).value_or(0);
        if (g == 0) return false;
        info.glyph = g;
    }
    b.pos.resize(b.len);
    b.have_output = false;
    b.idx = b.out_len = 0;
    return true;
}

}  // namespace

// Kinds must fit in a byte, because decompose_current() stores them in the high byte of props: 18
// for U+00A0 goes in as 0x1200.
std::uint8_t space_kind(std::uint32_t u) {
    switch (u) {
        case 0x0020:
        case 0x00A0:
            return 18;
        case 0x2001:
        case 0x2003:
        case 0x3000:
            return 1;
        case 0x2000:
        case 0x2002:
            return 2;
        case 0x2004:
            return 3;
        case 0x2005:
            return 4;
        case 0x2009:
            return 5;
        case 0x2006:
            return 6;
        case 0x200A:
            return 16;
        case 0x205F:
            return 17;
        case 0x2007:
            return 19;
        case 0x2008:
            return 20;
        case 0x202F:
            return 21;
        default:
            return 0;
    }
}

// Recurses on the first half only; the second must have a glyph itself, and is checked before
// anything is output. With Unicode data and a font that has A, U+0302 and U+0301 but not U+00C2,
// U+1EA4 splits into U+00C2 and U+0301, then U+00C2 into A and U+0302, giving three characters.
unsigned decompose(const Context& c, Buffer& b, bool shortest, std::uint32_t ab) {
    auto d = decomposition(c, ab);
    if (!d) return 0;
    // Without a cmap the result is 0 either way: a pair stops here, and a chain of single mappings
    // is followed until it ends.
    if (!c.face.has_cmap()) return d->b != 0 ? 0 : decompose(c, b, shortest, d->a);
    std::uint32_t gb = 0;
    if (d->b != 0) {
        auto g = c.face.nominal_glyph(d->b);
        if (!g) return 0;
        gb = *g;
    }
    auto ga = c.face.nominal_glyph(d->a);
    auto output_pair = [&] {
        output_char(b, d->a, *ga);
        if (d->b == 0) return 1u;
        output_char(b, d->b, gb);
        return 2u;
    };
    if (ga && shortest) return output_pair();
    unsigned r = decompose(c, b, ga ? false : shortest, d->a);
    // The first half cannot be split further, so the pair goes out at this level if that half has
    // a glyph.
    if (r == 0) return ga ? output_pair() : 0;
    if (d->b == 0) return r;
    output_char(b, d->b, gb);
    return r + 1;
}

void decompose_current(const Context& c, Buffer& b, bool shortest) {
    std::uint32_t u = b.cur().codepoint;
    auto g = c.face.nominal_glyph(u);
    if (g && shortest) return next_char(b, *g);
    // The pieces are already in the output, so the original is passed over without being copied.
    if (decompose(c, b, shortest, u) > 0) return b.skip_glyph();
    if (g) return next_char(b, *g);
    std::uint8_t kind = b.cur().category() == unicode::Zs ? space_kind(u) : 0;
    if (kind != 0) {
        if (auto space = c.face.nominal_glyph(0x0020)) {
            Info& info = b.cur();
            info.props = static_cast<std::uint16_t>((info.props & 0xFF) | kind << 8);
            b.scratch_flags |= buffer::HAS_SPACE_FALLBACK;
            return next_char(b, *space);
        }
    }
    // A missing non-breaking hyphen borrows the glyph of the ordinary hyphen, U+2010.
    if (u == 0x2011) return next_char(b, c.face.cmap_glyph(0x2010));
    next_char(b, 0);
}

void normalize(const plan::Plan& plan, const ShapeFace& face, Buffer& b) {
    if (b.len == 0) return;
    NormalizationMode mode = plan.shaper->normalization;
    // Modes that decompose characters the font has take the phases.
    bool might = mode == NormalizationMode::None || mode == NormalizationMode::ComposedDiacritics ||
                 mode == NormalizationMode::Auto;
    if (might && nominal_glyphs(face, b)) return;
    normalize_general(plan, face, b);
}

void normalize_general(const plan::Plan& plan, const ShapeFace& face, Buffer& b) {
    if (b.len == 0) return;
    NormalizationMode mode = plan.shaper->normalization;
    bool always = mode == NormalizationMode::None;
    bool might = always || mode == NormalizationMode::ComposedDiacritics || mode == NormalizationMode::Auto;
    bool composes = mode == NormalizationMode::ComposedDiacritics || mode == NormalizationMode::Auto ||
                    mode == NormalizationMode::ComposedDiacriticsNoShortCircuit;
    Context c{plan, face};
    bool all_simple = true;
    decompose_phase(c, b, might, always, all_simple);
    if (!all_simple) reorder_phase(plan, b);
    // Runs after sorting, because it compares the classes of the joiner's neighbours in their
    // final order.
    if (b.scratch_flags & buffer::HAS_CGJ) unhide_joiners(b);
    if (!all_simple && b.successful && composes) compose_phase(c, b);
}

}  // namespace tavrinel_shape::normalize

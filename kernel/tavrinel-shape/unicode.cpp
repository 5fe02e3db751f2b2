/*
 * Answers what the shaper asks about characters and prepares a buffer with the answers. The
 * lookups rest on two-stage tables built on first use and kept from then on. set_properties fills
 * the props of each glyph, gathers flags for the whole buffer in scratch_flags and merges the
 * clusters of characters that belong together. ensure_native_direction must run after it, as it
 * reads the continuation bits to reverse a run without parting marks from their bases.
 */
#include "tavrinel-shape/unicode.h"

#include <algorithm>
#include <array>
#include <vector>

#include "tavrinel-unicode/linebreak.h"
#include "tavrinel-unicode/props_tables.h"
#include "tavrinel-unicode/two_stage.h"

namespace tavrinel_shape::unicode {

namespace {

using tavrinel_unicode::TwoStage;
namespace tables = tavrinel_unicode::props_tables;

// Cn is the value for characters that the property data doesn't list.
const TwoStage& category_table() {
    static const TwoStage table(tables::GENERAL_CATEGORY, tables::GENERAL_CATEGORY_COUNT, Cn);
    return table;
}

// Classes renumbered so that sorting by class gives the order fonts expect
// (Hebrew and Arabic points, Thai and Lao tone marks, Tibetan vowels).
std::uint8_t remap_class(std::uint8_t c) {
    // Built at compile time: each class maps to itself unless a pair below changes it.
    static constexpr std::array<std::uint8_t, 256> map = [] {
        std::array<std::uint8_t, 256> m{};
        for (unsigned i = 0; i < 256; ++i) m[i] = std::uint8_t(i);
        constexpr std::uint8_t pairs[][2] = {
            {10, 22}, {11, 15}, {12, 16}, {13, 17}, {14, 23}, {15, 18}, {16, 19},   {17, 20},   {18, 21}, {19, 14},
            {20, 24}, {21, 12}, {22, 25}, {23, 13}, {24, 10}, {25, 11}, {27, 28},   {28, 29},   {29, 30}, {30, 31},
            {31, 32}, {32, 33}, {33, 27}, {84, 0},  {91, 0},  {103, 3}, {130, 132}, {132, 131},
        };
        // Writes the second number of the pair and doesn't look it up again, so pairs don't chain:
        // class 10 becomes 22 even though 22 itself becomes 25.
        for (const auto& p : pairs) m[p[0]] = p[1];
        return m;
    }();
    return map[c];
}

const TwoStage& class_table() {
    static const TwoStage table = [] {
        std::vector<std::uint8_t> flat(TwoStage::LIMIT, 0);
        for (const auto& r : tables::COMBINING_CLASS)
            for (char32_t c = r.first; c <= r.last; ++c) flat[c] = remap_class(r.value);
        // These are final values that don't go through remap_class, and they have to come after
        // the loop, which would otherwise overwrite them.
        flat[0x0F39] = 127;
        flat[0x0FC6] = 254;
        flat[0x1A60] = 254;
        return TwoStage(flat, 0);
    }();
    return table;
}

bool is_regional_indicator(std::uint32_t u) {
    return u >= 0x1F1E6 && u <= 0x1F1FF;
}

// Which characters normalisation has to look up at all; most text has
// nothing to decompose and few marks that compose.
constexpr std::uint8_t DECOMPOSES = 1, COMPOSES_AFTER = 2;

// Two bits in one byte for each character, so one table answers both may_decompose and
// may_compose_after.
const TwoStage& normalization_table() {
    static const TwoStage table = [] {
        std::vector<std::uint8_t> flat(TwoStage::LIMIT, 0);
        for (const auto& d : tables::DECOMPOSITION) flat[d.key] |= DECOMPOSES;
        for (const auto& c : tables::COMPOSITION) flat[c.second] |= COMPOSES_AFTER;
        // Hangul syllables decompose and compose by arithmetic.
        for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) flat[c] |= DECOMPOSES;
        // The vowels and trailing consonants that can be second in a Hangul pair. U+11A7 is left
        // out: it is only the base of the arithmetic, not a consonant.
        for (char32_t c = 0x1161; c <= 0x1175; ++c) flat[c] |= COMPOSES_AFTER;
        for (char32_t c = 0x11A8; c <= 0x11C2; ++c) flat[c] |= COMPOSES_AFTER;
        return TwoStage(flat, 0);
    }();
    return table;
}

}  // namespace

bool may_decompose(std::uint32_t u) {
    return normalization_table()(u) & DECOMPOSES;
}

// Asks about the second character of a pair; whether it composes with the one before it still has
// to be looked up.
bool may_compose_after(std::uint32_t u) {
    return normalization_table()(u) & COMPOSES_AFTER;
}

std::uint8_t general_category(std::uint32_t u) {
    // Surrogates aren't characters, so they count as unassigned whatever the table says.
    if (u >= 0xD800 && u <= 0xDFFF) return Cn;
    return category_table()(u);
}

std::uint8_t modified_class(std::uint32_t u) {
    return class_table()(u);
}

bool is_default_ignorable(std::uint32_t u) {
    if (u < 0x00AD) return false;
    // Picks by the bits above the low byte, so few comparisons are needed: U+200D goes to case
    // 0x20. The range from U+E0000 spans sixteen such values and is therefore tested in the
    // default branch.
    switch (u >> 8) {
        case 0x00:
            return u == 0x00AD;
        case 0x03:
            return u == 0x034F;
        case 0x06:
            return u == 0x061C;
        case 0x17:
            return u == 0x17B4 || u == 0x17B5;
        case 0x18:
            return u >= 0x180B && u <= 0x180E;
        case 0x20:
            return (u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2060 && u <= 0x206F);
        case 0xFE:
            return u <= 0xFE0F || u == 0xFEFF;
        case 0xFF:
            return u >= 0xFFF0 && u <= 0xFFF8;
        case 0x1D1:
            return u >= 0x1D173 && u <= 0x1D17A;
        default:
            return u >= 0xE0000 && u <= 0xE0FFF;
    }
}

// Packs the category into the low bits, flags above it and, for marks, the modified class into the
// high byte: U+0301 has class 230, which gives 0xE600 there. Bits are only added to scratch, so
// one variable can gather a whole buffer.
void init_props(buffer::Info& info, std::uint32_t& scratch) {
    std::uint32_t u = info.codepoint;
    std::uint8_t gc = general_category(u);
    std::uint16_t props = gc;
    // Below U+0080 there are no marks and no ignorable characters, so the category is all there
    // is.
    if (u >= 0x80) {
        if (is_default_ignorable(u)) {
            scratch |= buffer::HAS_IGNORABLES;
            props |= buffer::IGNORABLE;
            // Hidden characters are ignorable ones that carry a further flag; U+034F also marks
            // the buffer, so later steps can tell at once whether it holds one.
            if (u == 0x034F) {
                props |= buffer::HIDDEN;
                scratch |= buffer::HAS_CGJ;
            } else if ((u >= 0x180B && u <= 0x180D) || (u >= 0xE0020 && u <= 0xE007F)) {
                props |= buffer::HIDDEN;
            } else if (u == 0x200C) {
                props |= buffer::ZWNJ_FLAG;
            } else if (u == 0x200D) {
                props |= buffer::ZWJ_FLAG;
            }
        }
        if (is_mark_category(gc)) {
            scratch |= buffer::HAS_CONTINUATIONS;
            props |= buffer::CONTINUATION;
            props |= std::uint16_t(modified_class(u)) << 8;
        }
    }
    info.props = props;
}

Direction script_rtl(Tag s) {
    static constexpr Tag rtl[] = {
        tag("Adlm"), tag("Arab"), tag("Armi"), tag("Avst"), tag("Chrs"), tag("Cprt"), tag("Elym"), tag("Gara"),
        tag("Hatr"), tag("Hebr"), tag("Khar"), tag("Lydi"), tag("Mand"), tag("Mani"), tag("Mend"), tag("Merc"),
        tag("Mero"), tag("Narb"), tag("Nbat"), tag("Nkoo"), tag("Ougr"), tag("Orkh"), tag("Palm"), tag("Phli"),
        tag("Phlp"), tag("Phnx"), tag("Prti"), tag("Rohg"), tag("Samr"), tag("Sarb"), tag("Sidt"), tag("Sogd"),
        tag("Sogo"), tag("Syrc"), tag("Thaa"), tag("Yezi"),
    };
    // Scripts found written both ways have no native direction, so ensure_native_direction leaves
    // their runs as requested.
    static constexpr Tag either[] = {tag("Hung"), tag("Ital"), tag("Runr"), tag("Tfng")};
    if (std::find(std::begin(rtl), std::end(rtl), s) != std::end(rtl)) return Direction::RightToLeft;
    if (std::find(std::begin(either), std::end(either), s) != std::end(either)) return Direction::Either;
    return Direction::LeftToRight;
}

namespace {

// init_props of the characters below U+0100, which need nothing more.
struct LatinProps {
    std::array<std::uint16_t, 256> props;
    std::array<std::uint32_t, 256> scratch;
};

const LatinProps& latin_props() {
    static const LatinProps table = [] {
        LatinProps t{};
        // Filled by init_props itself, so the table can't disagree with it. scratch starts from
        // zero for each character, so an entry holds only the bits that this character adds.
        for (std::uint32_t u = 0; u < 256; ++u) {
            buffer::Info info;
            info.codepoint = u;
            std::uint32_t scratch = 0;
            init_props(info, scratch);
            t.props[u] = info.props;
            t.scratch[u] = scratch;
        }
        return t;
    }();
    return table;
}

}  // namespace

// Works in two passes: the first sets props and continuation bits, the second merges clusters. The
// second needs all the bits in place, as a group ends only where the next glyph has none.
void set_properties(buffer::Buffer& b) {
    using buffer::CONTINUATION;
    std::uint32_t& scratch = b.scratch_flags;
    const LatinProps& latin = latin_props();
    for (std::size_t i = 0; i < b.len; ++i) {
        buffer::Info& info = b.info[i];
        std::uint32_t u = info.codepoint;
        // None of the cases further down concerns a character below U+0100, so the table entry is
        // complete.
        if (u < 0x100) {
            info.props = latin.props[u];
            scratch |= latin.scratch[u];
            continue;
        }
        init_props(info, scratch);
        std::uint8_t gc = info.category();
        // Letters and spaces have no special case below, so they leave early.
        if (u < 0x80 || gc == Ll || gc == Lo || gc == Lt || gc == Lu || gc == Zs) continue;
        // Emoji skin tones belong to the character before them.
        if (gc == Sk && u >= 0x1F3FB && u <= 0x1F3FF) {
            info.props |= CONTINUATION;
            scratch |= buffer::HAS_CONTINUATIONS;
        } else if (i > 0 && is_regional_indicator(u)) {
            const buffer::Info& prev = b.info[i - 1];
            // Pairs regional indicators into flags. Of four in a row the second continues the
            // first; the third sees a continuation before it and starts a new pair, which the
            // fourth completes.
            if (is_regional_indicator(prev.codepoint) && !(prev.props & CONTINUATION)) {
                info.props |= CONTINUATION;
                scratch |= buffer::HAS_CONTINUATIONS;
            }
        } else if (info.is_zwj()) {
            info.props |= CONTINUATION;
            scratch |= buffer::HAS_CONTINUATIONS;
            // A pictograph after a joiner belongs to the same group. It is handled here and the
            // loop steps over it, so it needs its own init_props, and the bit must be set
            // afterwards because init_props assigns props whole.
            if (i + 1 < b.len && (tavrinel_unicode::linebreak::flags(b.info[i + 1].codepoint) &
                                  tavrinel_unicode::linebreak::EXTENDED_PICTOGRAPHIC)) {
                ++i;
                init_props(b.info[i], scratch);
                b.info[i].props |= CONTINUATION;
            }
        } else if (u == 0x2044) {
            scratch |= buffer::HAS_FRACTION_SLASH;
        } else if (u == 0xFF9E || u == 0xFF9F || (u >= 0xE0020 && u <= 0xE007F)) {
            // The halfwidth voicing marks and the tag characters aren't of a mark category, so
            // init_props doesn't make them continuations.
            info.props |= CONTINUATION;
            scratch |= buffer::HAS_CONTINUATIONS;
        }
    }
    // Without continuations each glyph is its own group and there is nothing to merge.
    if (!(scratch & buffer::HAS_CONTINUATIONS)) return;
    for (std::size_t start = 0; start < b.len;) {
        // The first glyph starts a group whatever its bits. A base, two marks and a base give the
        // groups [0,3) and [3,4).
        std::size_t end = start + 1;
        while (end < b.len && (b.info[end].props & CONTINUATION)) ++end;
        b.merge_clusters(start, end);
        start = end;
    }
}

// Shaping runs in the script's own direction, so a buffer asked for the other way is reversed and
// its direction flipped. A run without a script is left alone.
void ensure_native_direction(buffer::Buffer& b, bool has_script, Tag script) {
    if (!has_script) return;
    Direction d = script_rtl(script);
    if (d == Direction::Either) return;
    if (d == Direction::RightToLeft && !b.direction) {
        // Digits run left to right even in a right-to-left script, so "123" in Hebr asked for left
        // to right stays as it is. One letter is enough to rule this out, which is why the loop
        // stops there.
        bool number = false, indicator = false, letter = false;
        for (std::size_t i = 0; i < b.len && !letter; ++i) {
            std::uint8_t gc = general_category(b.info[i].codepoint);
            if (gc == Nd)
                number = true;
            else if (is_letter_category(gc))
                letter = true;
            else if (is_regional_indicator(b.info[i].codepoint))
                indicator = true;
        }
        if ((number || indicator) && !letter) d = Direction::LeftToRight;
    }
    if ((d == Direction::RightToLeft) == b.direction) return;
    if (b.len > 0) {
        // Reverses each group and then the whole buffer, which turns the groups round but keeps
        // the order inside them. Base a, mark m, base b become m a b and then b a m, with the mark
        // still after its base.
        std::size_t cut = 0;
        for (std::size_t i = 1; i < b.len; ++i) {
            if (b.info[i].props & buffer::CONTINUATION) continue;
            b.reverse_range(cut, i);
            cut = i;
        }
        b.reverse_range(cut, b.len);
        b.reverse();
    }
    // Flipped for an empty buffer too, so the direction is the native one in either case.
    b.direction = !b.direction;
}

}  // namespace tavrinel_shape::unicode

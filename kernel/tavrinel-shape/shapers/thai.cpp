/*
 * Rewrites Thai and Lao characters in the buffer, before they are looked up as glyphs. The first
 * pass splits SARA AM and moves the new mark; the second, for Thai alone, runs each consonant and
 * its marks through two small state machines that choose a shift or a descender removal, then
 * swaps in a private-use code point if the face maps one. The split comes first so that the
 * machines see the new mark in its final place.
 */
#include "tavrinel-shape/shapers/thai.h"

#include <algorithm>

#include "tavrinel-shape/map.h"
#include "tavrinel-shape/shape_face.h"

namespace tavrinel_shape::shapers::thai {

namespace {

using buffer::Buffer;

// Set once a SARA AM was split.
constexpr std::uint32_t HAS_SARA_AM = 0x80;

bool is_above_base_mark(std::uint32_t u) {
    u &= ~0x80u;  // the Lao block onto the Thai one
    return u == 0x0E31 || (u >= 0x0E34 && u <= 0x0E37) || u == 0x0E3B || (u >= 0x0E47 && u <= 0x0E4E);
}

bool is_sara_am(std::uint32_t u) {
    return (u & ~0x80u) == 0x0E33;
}

// output_glyph adds the mark, then replace_glyph writes the vowel and steps past the input glyph.
// 0x0E33 becomes 0x0E4D and 0x0E32; the Lao 0x0EB3 becomes 0x0ECD and 0x0EB2.
void split_sara_am(Buffer& b) {
    b.clear_output();
    b.idx = 0;
    while (b.idx < b.len && b.successful) {
        std::uint32_t u = b.cur().codepoint;
        if (!is_sara_am(u)) {
            b.next_glyph();
            continue;
        }
        b.output_glyph(u + 0x1A);
        b.scratch_flags |= HAS_SARA_AM;
        b.replace_glyph(u - 1);
        if (!b.successful) break;
        std::size_t end = b.out_len;
        buffer::Info& nikhahit = b.out_info[end - 2];
        nikhahit.props = static_cast<std::uint16_t>((nikhahit.props & 0xE0) | 12);
        // The mark is at end - 2 and the vowel at end - 1. For a consonant, 0x0E49 and the new
        // pair, end is 4 and start drops from 2 to 1, so the rotate gives consonant, mark, 0x0E49,
        // vowel.
        std::size_t start = end - 2;
        while (start > 0 && is_above_base_mark(b.out_info[start - 1].codepoint)) --start;
        if (start + 2 < end) {
            // Merged before the rotate, so glyphs that change places already share a cluster.
            b.merge_out_clusters(start, end);
            std::rotate(b.out_info.begin() + start, b.out_info.begin() + (end - 2), b.out_info.begin() + (end - 1));
        }
        // Ties the sequence to the glyph that carries the marks, if there is one.
        if (start > 0) b.merge_out_clusters(start - 1, end);
    }
    b.sync();
}

enum MarkType : std::uint8_t { ABOVE, BELOW, TONE, NOT_MARK };
enum ConsonantType : std::uint8_t { NORMAL, ASCENDER, REMOVABLE_DESCENDER, STRICT_DESCENDER, OTHER };
enum Action : std::uint8_t { NONE, DOWN, LEFT, DOWN_LEFT, STRIP_DESCENDER };

MarkType mark_type(std::uint32_t u) {
    if (u == 0x0E31 || (u >= 0x0E34 && u <= 0x0E37) || u == 0x0E47 || u == 0x0E4D || u == 0x0E4E) return ABOVE;
    if (u >= 0x0E38 && u <= 0x0E3A) return BELOW;
    if (u >= 0x0E48 && u <= 0x0E4C) return TONE;
    return NOT_MARK;
}

ConsonantType consonant_type(std::uint32_t u) {
    if (u == 0x0E1B || u == 0x0E1D || u == 0x0E1F) return ASCENDER;
    if (u == 0x0E0D || u == 0x0E10) return REMOVABLE_DESCENDER;
    if (u == 0x0E0E || u == 0x0E0F) return STRICT_DESCENDER;
    if (u >= 0x0E01 && u <= 0x0E2E) return NORMAL;
    return OTHER;
}

struct Step {
    Action action;
    std::uint8_t next;
};

// Both start arrays are indexed by ConsonantType, so their order must follow that enum.
constexpr std::uint8_t ABOVE_START[] = {0, 1, 0, 0, 3};
constexpr std::uint8_t BELOW_START[] = {0, 0, 1, 2, 2};
// Rows are states; columns are ABOVE, BELOW and TONE. For 0x0E1B, 0x0E35, 0x0E49 the start state
// is 1, the vowel gives LEFT and state 2, and the tone gives LEFT and state 3.
constexpr Step ABOVE_MACHINE[4][3] = {
    {{NONE, 3}, {NONE, 0}, {DOWN, 3}},
    {{LEFT, 2}, {NONE, 1}, {DOWN_LEFT, 2}},
    {{NONE, 3}, {NONE, 2}, {LEFT, 3}},
    {{NONE, 3}, {NONE, 3}, {NONE, 3}},
};
// Only the BELOW column acts. After 0x0E10 (state 1), 0x0E38 strips the consonant and leads to
// state 2, where another such mark would be moved down instead.
constexpr Step BELOW_MACHINE[3][3] = {
    {{NONE, 0}, {NONE, 2}, {NONE, 0}},
    {{NONE, 1}, {STRIP_DESCENDER, 2}, {NONE, 1}},
    {{NONE, 2}, {DOWN, 2}, {NONE, 2}},
};

struct PuaRow {
    std::uint16_t u, windows, mac;
};
constexpr PuaRow DOWN_TABLE[] = {
    {0x0E48, 0xF70A, 0xF88B}, {0x0E49, 0xF70B, 0xF88E}, {0x0E4A, 0xF70C, 0xF891}, {0x0E4B, 0xF70D, 0xF894},
    {0x0E4C, 0xF70E, 0xF897}, {0x0E38, 0xF718, 0xF89B}, {0x0E39, 0xF719, 0xF89C}, {0x0E3A, 0xF71A, 0xF89D},
};
constexpr PuaRow left_table[] = {
    {0x0E48, 0xF713, 0xF88A}, {0x0E49, 0xF714, 0xF88D}, {0x0E4A, 0xF715, 0xF890}, {0x0E4B, 0xF716, 0xF893},
    {0x0E4C, 0xF717, 0xF896}, {0x0E31, 0xF710, 0xF884}, {0x0E34, 0xF701, 0xF885}, {0x0E35, 0xF702, 0xF886},
    {0x0E36, 0xF703, 0xF887}, {0x0E37, 0xF704, 0xF888}, {0x0E47, 0xF712, 0xF889}, {0x0E4D, 0xF711, 0xF899},
};
constexpr PuaRow DOWN_LEFT_TABLE[] = {
    {0x0E48, 0xF705, 0xF88C}, {0x0E49, 0xF706, 0xF88F}, {0x0E4A, 0xF707, 0xF892},
    {0x0E4B, 0xF708, 0xF895}, {0x0E4C, 0xF709, 0xF898},
};
constexpr PuaRow STRIP_TABLE[] = {{0x0E0D, 0xF70F, 0xF89A}, {0x0E10, 0xF700, 0xF89E}};

std::span<const PuaRow> table(Action a) {
    switch (a) {
        case DOWN:
            return DOWN_TABLE;
        case LEFT:
            return left_table;
        case DOWN_LEFT:
            return DOWN_LEFT_TABLE;
        case STRIP_DESCENDER:
            return STRIP_TABLE;
        case NONE:
            break;
    }
    return {};
}

// The private-use variant of u the face maps, else u.
std::uint32_t variant(const ShapeFace& face, Action a, std::uint32_t u) {
    // The windows code point is preferred over the mac one. A character without a row, such as
    // 0x0E4E under LEFT, stays as it is.
    for (const PuaRow& row : table(a)) {
        if (row.u != u) continue;
        if (face.nominal_glyph(row.windows)) return row.windows;
        if (face.nominal_glyph(row.mac)) return row.mac;
        return u;
    }
    return u;
}

void private_use_forms(const ShapeFace& face, Buffer& b) {
    // The same states as after OTHER, for marks ahead of any consonant. Stripping needs state 1
    // below, which only a consonant sets, so `base` is valid whenever it is written through.
    std::uint8_t above = 3, below = 2;
    std::size_t base = 0;
    for (std::size_t i = 0; i < b.len; ++i) {
        std::uint32_t u = b.info[i].codepoint;
        MarkType m = mark_type(u);
        if (m == NOT_MARK) {
            ConsonantType c = consonant_type(u);
            above = ABOVE_START[c];
            below = BELOW_START[c];
            base = i;
            continue;
        }
        Step a = ABOVE_MACHINE[above][m], d = BELOW_MACHINE[below][m];
        // The machines act on different mark types, so at most one of them names an action.
        Action action = a.action != NONE ? a.action : d.action;
        above = a.next;
        below = d.next;
        if (action == STRIP_DESCENDER)
            b.info[base].codepoint = variant(face, action, b.info[base].codepoint);
        else if (action != NONE)
            b.info[i].codepoint = variant(face, action, u);
    }
}

}  // namespace

void preprocess_text(const plan::Plan& plan, const ShapeFace& face, Buffer& b) {
    split_sara_am(b);
    if (plan.script == tag("Thai") && !plan.map.found_script[map::GSUB] && face.has_cmap()) private_use_forms(face, b);
}

}  // namespace tavrinel_shape::shapers::thai

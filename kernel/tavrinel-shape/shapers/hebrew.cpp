/*
 * Combines a Hebrew letter and a point into one character, and swaps two marks in certain point
 * runs. compose asks Unicode composition first and turns to the presentation forms only when the
 * plan has no GPOS mark positioning. reorder_marks is independent of it and works in place on the
 * glyphs from start up to, not including, end.
 */
#include "tavrinel-shape/shapers/hebrew.h"

#include <utility>

#include "tavrinel-unicode/props.h"

namespace tavrinel_shape::shapers::hebrew {

namespace {

bool is_scalar(std::uint32_t u) {
    return u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
}

// The presentation form of base a with point b, for fonts without mark
// positioning.
std::optional<std::uint32_t> presentation_form(std::uint32_t a, std::uint32_t b) {
    switch (b) {
        case 0x05B4:  // hiriq
            if (a == 0x05D9) return 0xFB1D;
            break;
        case 0x05B7:  // patah
            if (a == 0x05F2) return 0xFB1F;
            if (a == 0x05D0) return 0xFB2E;
            break;
        case 0x05B8:  // qamats
            if (a == 0x05D0) return 0xFB2F;
            break;
        case 0x05B9:  // holam
            if (a == 0x05D5) return 0xFB4B;
            break;
        case 0x05BC:  // dagesh
            // FB30 onward mirrors the alphabet, so bet, 05D1, gives FB31. The five letters left
            // out would land on unassigned code points, such as 05D7 on FB37.
            if (a >= 0x05D0 && a <= 0x05EA && a != 0x05D7 && a != 0x05DD && a != 0x05DF && a != 0x05E2 && a != 0x05E5)
                return 0xFB30 + (a - 0x05D0);
            if (a == 0xFB2A) return 0xFB2C;
            if (a == 0xFB2B) return 0xFB2D;
            break;
        case 0x05BF:  // rafe
            if (a == 0x05D1) return 0xFB4C;
            if (a == 0x05DB) return 0xFB4D;
            if (a == 0x05E4) return 0xFB4E;
            break;
        case 0x05C1:  // shin dot
            if (a == 0x05E9) return 0xFB2A;
            // FB49 is shin that took its dagesh first; both orders of the points end in the same
            // character.
            if (a == 0xFB49) return 0xFB2C;
            break;
        case 0x05C2:  // sin dot
            if (a == 0x05E9) return 0xFB2B;
            if (a == 0xFB49) return 0xFB2D;
            break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> compose(const plan::Plan& plan, std::uint32_t a, std::uint32_t b) {
    if (is_scalar(a) && is_scalar(b))
        if (auto c = tavrinel_unicode::props::compose(static_cast<char32_t>(a), static_cast<char32_t>(b))) return *c;
    if (plan.has_gpos_mark) return std::nullopt;
    return presentation_form(a, b);
}

void reorder_marks(const plan::Plan&, buffer::Buffer& b, std::size_t start, std::size_t end) {
    auto cc = [&](std::size_t i) { return b.info[i].combining_class(); };
    // A range of fewer than three marks is left alone. Classes 20, 22, 220 become 20, 220, 22, and
    // only the first match is handled.
    for (std::size_t i = start + 2; i < end; ++i) {
        std::uint8_t c0 = cc(i - 2), c1 = cc(i - 1), c2 = cc(i);
        // Patah or qamats, then sheva or hiriq, then meteg or a mark below.
        if ((c0 == 20 || c0 == 21) && (c1 == 22 || c1 == 23) && (c2 == 25 || c2 == 220)) {
            b.merge_clusters(i - 1, i + 1);
            std::swap(b.info[i - 1], b.info[i]);
            break;
        }
    }
}

}  // namespace tavrinel_shape::shapers::hebrew

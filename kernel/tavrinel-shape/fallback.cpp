/*
 * Works out mark offsets from glyph boxes, one base at a time. recategorize_marks has to run while
 * the buffer still holds characters, since positional_class compares code points, whereas the
 * positioning half reads the same field as glyph ids. position_marks cuts the buffer into
 * clusters, position_cluster pairs a base with the run of marks behind it, and
 * position_around_base walks that run with mark_x and mark_y. The box that mark_y grows carries
 * the stacking from one mark to the next. Offsets are summed in 64 bits and clamped when stored.
 */
#include "tavrinel-shape/fallback.h"

#include <algorithm>
#include <limits>

#include "tavrinel-shape/unicode.h"

namespace tavrinel_shape::fallback {

namespace {

using buffer::Buffer;
using buffer::Info;
using buffer::Position;

// The values are Unicode canonical combining classes, so a character whose class is already 200 or
// more needs no translation.
enum Class : std::uint8_t {
    AttachedBelowLeft = 200,
    AttachedBelow = 202,
    AttachedAbove = 214,
    AttachedAboveRight = 216,
    BelowLeft = 218,
    Below = 220,
    BelowRight = 222,
    Left = 224,
    Right = 226,
    AboveLeft = 228,
    Above = 230,
    AboveRight = 232,
    DoubleBelow = 233,
    DoubleAbove = 234,
};

std::int32_t clamp(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// A box in font units, y up; height is negative downwards.
struct Box {
    // The top edge is y_bearing and the bottom edge is y_bearing + height: 700 and -700 describe a
    // box from 700 down to 0.
    std::int64_t x_bearing = 0, y_bearing = 0, width = 0, height = 0;
};

bool is_mn(const Info& info) {
    return info.category() == unicode::Mn;
}

void zero_advances(Buffer& b, std::size_t start, std::size_t end, bool adjust) {
    for (std::size_t i = start; i < end; ++i) {
        if (!is_mn(b.info[i])) continue;
        Position& p = b.pos[i];
        // The offset must take up the advance before that is zeroed: advance 300 and offset 0
        // become advance 0 and offset -300.
        if (adjust) {
            p.x_offset = clamp(std::int64_t{p.x_offset} - p.x_advance);
            p.y_offset = clamp(std::int64_t{p.y_offset} - p.y_advance);
        }
        p.x_advance = p.y_advance = 0;
    }
}

// Subtracting m.x_bearing aligns the mark's ink, not its origin. Centred on a box at 0 of width
// 600, a mark 200 wide with bearing 50 gets 0 + 200 - 50 = 150, so its ink runs from 200 to 400.
std::int64_t mark_x(const Box& box, const tavrinel_font::GlyphExtents& m, std::uint8_t k, bool rtl) {
    switch (k) {
        case AttachedBelowLeft:
        case BelowLeft:
        case AboveLeft:
            return box.x_bearing - m.x_bearing;
        case AttachedAboveRight:
        case BelowRight:
        case AboveRight:
            return box.x_bearing + box.width - m.width - m.x_bearing;
        case DoubleBelow:
        case DoubleAbove:
            return rtl ? box.x_bearing - m.width / 2 - m.x_bearing
                       : box.x_bearing + box.width - m.width / 2 - m.x_bearing;
        default:
            return box.x_bearing + (box.width - m.width) / 2 - m.x_bearing;
    }
}

// The mark's y offset; the box grows to hold it, so equal classes stack.
std::int64_t mark_y(Box& box, const tavrinel_font::GlyphExtents& m, std::uint8_t k, std::int64_t y_gap) {
    switch (k) {
        case BelowLeft:
        case Below:
        case BelowRight:
        case DoubleBelow:
            // height is negative, so this lowers the bottom edge by the gap; attached classes
            // enter below this step and get no gap. With a box of 700 and -700, a gap of 62 and a
            // mark whose top is -50, y is 700 - 762 + 50 = -12, which puts that top at -62.
            box.height -= y_gap;
            [[fallthrough]];
        case AttachedBelowLeft:
        case AttachedBelow: {
            std::int64_t y = box.y_bearing + box.height - m.y_bearing;
            // Marks below never move up into the base.
            if ((y > 0) == (y_gap > 0)) {
                // The mark already sits lower than the gap asks, so it stays where it is and the
                // box is stretched down to its top, ready for the next mark.
                box.height -= y;
                y = 0;
            }
            box.height += m.height;
            return y;
        }
        case AboveLeft:
        case Above:
        case AboveRight:
        case DoubleAbove:
            box.y_bearing += y_gap;
            // Raising y_bearing alone would lift the bottom edge too, so height takes the gap
            // back.
            box.height -= y_gap;
            [[fallthrough]];
        case AttachedAbove:
        case AttachedAboveRight: {
            std::int64_t y = box.y_bearing - (std::int64_t{m.y_bearing} + m.height);
            // Marks above never move down too far into the base.
            if ((y > 0) != (y_gap > 0)) {
                // Half of the downward move is given up: with y = -100 the mark drops by 50 and
                // the box top rises by 50 to meet it.
                std::int64_t c = -y / 2;
                box.y_bearing += c;
                box.height -= c;
                y += c;
            }
            box.y_bearing -= m.height;
            box.height += m.height;
            return y;
        }
        default:
            return 0;
    }
}

void position_around_base(const plan::Plan& plan, const ShapeFace& face, Buffer& b, std::size_t base, std::size_t end,
                          bool adjust) {
    const Info& base_info = b.info[base];
    auto extents = face.face.glyph_extents(static_cast<std::uint16_t>(base_info.codepoint));
    // Without a box for the base there is nothing to align to, so the marks merely lose their
    // advances.
    if (!extents) return zero_advances(b, base + 1, end, adjust);
    Box base_box{0, std::int64_t{extents->y_bearing} + b.pos[base].y_offset, face.advance(base_info.codepoint),
                 extents->height};
    std::uint8_t lig_id = base_info.lig_id();
    std::int64_t n =
        ((base_info.glyph_props & buffer::LIGATURE) && base_info.is_lig_base()) ? base_info.lig_props & 0x0F : 1;
    bool rtl = b.direction;
    // Offsets count from the mark's own pen position. Left to right the pen has already passed the
    // base, so a base of advance 600 starts dx at -600.
    std::int64_t dx = rtl ? 0 : -std::int64_t{b.pos[base].x_advance};
    std::int64_t dy = rtl ? 0 : -std::int64_t{b.pos[base].y_advance};
    Box component = base_box, cluster = base_box;
    std::int64_t last_component = -1;
    unsigned last_class = 255;
    std::int64_t y_gap = face.units_per_em / 16;

    for (std::size_t j = base + 1; j < end; ++j) {
        const Info& info = b.info[j];
        Position& p = b.pos[j];
        std::uint8_t k = info.combining_class();
        // A glyph of class 0 is not placed and keeps its advance, so the way back to the base
        // grows for the marks after it.
        if (k == 0) {
            std::int64_t sign = rtl ? 1 : -1;
            dx += sign * p.x_advance;
            dy += sign * p.y_advance;
            continue;
        }
        if (n > 1) {
            std::int64_t comp = info.is_lig_base() ? -1 : std::int64_t{info.lig_props & 0x0F} - 1;
            // A mark that does not belong to this ligature, or names a component past its end,
            // goes on the last one.
            if (lig_id == 0 || lig_id != info.lig_id() || comp >= n) comp = n - 1;
            if (comp != last_component) {
                last_component = comp;
                last_class = 255;
                component = base_box;
                // Components are equal slices of the base: with n = 3 and width 900, component 0
                // lies at 0, or at 600 when the plan runs right to left.
                std::int64_t slot = plan.rtl ? n - 1 - comp : comp;
                component.x_bearing = slot * base_box.width / n;
                component.width = base_box.width / n;
            }
        }
        // Marks stack while their class repeats; another class starts again from the component
        // box. The 255 set above forces that restart for a new component.
        if (k != last_class) {
            last_class = k;
            cluster = component;
        }
        auto mark = face.face.glyph_extents(static_cast<std::uint16_t>(info.codepoint));
        if (mark) {
            std::int64_t x = mark_x(cluster, *mark, k, rtl);
            std::int64_t y = mark_y(cluster, *mark, k, y_gap);
            p.x_offset = clamp(x + dx);
            p.y_offset = clamp(y + dy);
        } else {
            p.x_offset = clamp(p.x_offset + dx);
            p.y_offset = clamp(p.y_offset + dy);
        }
        p.x_advance = p.y_advance = 0;
    }
}

bool in_mark_run(const Info& info) {
    return info.is_unicode_mark() || info.is_hidden() || info.is_ignorable();
}

}  // namespace

// Classes below 200 are mapped by table, and unlisted ones come back unchanged. Some Thai and Lao
// signs are told apart by code point because their class is 0: 0x0E34 with class 0 gives 232.
std::uint8_t positional_class(std::uint32_t u, std::uint8_t k) {
    if (k >= 200) return k;
    if ((u & ~0xFFu) == 0x0E00) {
        if (k == 0) {
            switch (u) {
                case 0x0E31:
                case 0x0E34:
                case 0x0E35:
                case 0x0E36:
                case 0x0E37:
                case 0x0E47:
                case 0x0E4C:
                case 0x0E4D:
                case 0x0E4E:
                    return AboveRight;
                case 0x0EB1:
                case 0x0EB4:
                case 0x0EB5:
                case 0x0EB6:
                case 0x0EB7:
                case 0x0EBB:
                case 0x0ECC:
                case 0x0ECD:
                    return Above;
                case 0x0EBC:
                    return Below;
                default:
                    return 0;
            }
        }
        if (u == 0x0E3A) return BelowRight;
    }
    switch (k) {
        case 3:
            return BelowRight;
        case 10:
        case 107:
            return AboveRight;
        case 11:
        case 14:
            return AboveLeft;
        case 13:
            return AttachedAbove;
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
        case 30:
        case 33:
        case 118:
        case 129:
        case 131:
            return Below;
        case 26:
        case 27:
        case 28:
        case 29:
        case 31:
        case 32:
        case 34:
        case 35:
        case 36:
        case 122:
        case 132:
            return Above;
        default:
            return k;
    }
}

void recategorize_marks(Buffer& b) {
    for (std::size_t i = 0; i < b.len; ++i) {
        Info& info = b.info[i];
        if (!is_mn(info)) continue;
        std::uint8_t k = positional_class(info.codepoint, static_cast<std::uint8_t>(info.props >> 8));
        // The class lives in the high byte of props; the low byte must survive the rewrite.
        info.props = static_cast<std::uint16_t>((info.props & 0xFF) | k << 8);
    }
}

void position_cluster(const plan::Plan& plan, const ShapeFace& face, Buffer& b, std::size_t start, std::size_t end,
                      bool adjust) {
    if (end - start < 2) return;
    for (std::size_t i = start; i < end; ++i) {
        if (b.info[i].is_unicode_mark()) continue;
        std::size_t j = i + 1;
        while (j < end && in_mark_run(b.info[j])) ++j;
        position_around_base(plan, face, b, i, j, adjust);
        // The loop's own increment then lands on j, the first glyph after this run.
        i = j - 1;
    }
}

void position_marks(const plan::Plan& plan, const ShapeFace& face, Buffer& b, bool adjust) {
    std::size_t start = 0;
    for (std::size_t i = 1; i < b.len; ++i) {
        const Info& info = b.info[i];
        if (info.is_hidden() || info.is_unicode_mark() || info.is_ignorable()) continue;
        position_cluster(plan, face, b, start, i, adjust);
        start = i;
    }
    // The loop closes a cluster when it meets the next one, so the last is placed here; an empty
    // buffer passes 0 and 0 and returns at once.
    position_cluster(plan, face, b, start, b.len, adjust);
}

}  // namespace tavrinel_shape::fallback

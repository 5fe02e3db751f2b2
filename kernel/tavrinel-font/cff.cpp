/*
 * Draws one glyph of a CFF table to a pen. outline walks the chain of indexes at the front of the
 * table, follows offsets found by parse_dict to the charstrings and local subroutines, and hands
 * the glyph's charstring to run. run interprets it on a State that holds the operand stack,
 * current point, hint count and token count; subroutine calls re-enter run with the same State, so
 * all of these carry across calls. Malformed structure comes back as nullopt, false or
 * Result::Error.
 */
#include "tavrinel-font/cff.h"
#include "tavrinel-base/byte_order.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace tavrinel_font::cff {

// An index is a 16-bit count, an offset size, count + 1 offsets and then the data; an empty one is
// just the count. Only the last offset is read here, to find where the index ends; the others are
// checked when an element is asked for.
std::optional<Index> Index::parse(read::Data table, std::size_t at) {
    Index ix;
    ix.table_ = table;
    auto count = table.u16(at);
    if (!count) return std::nullopt;
    ix.count_ = *count;
    if (*count == 0) {
        ix.end_ = at + 2;
        return ix;
    }
    auto off_size = table.u8(at + 2);
    if (!off_size || *off_size < 1 || *off_size > 4) return std::nullopt;
    ix.off_size_ = *off_size;
    ix.offsets_ = at + 3;
    // Offsets count from 1, so the base lies one byte before the data. With at = 10, two elements
    // and one-byte offsets, the offsets fill 13 to 15, the base is 15 and offset 1 means byte 16.
    ix.base_ = ix.offsets_ + (std::size_t{*count} + 1) * *off_size - 1;
    auto last = ix.offset(*count);
    if (!last) return std::nullopt;
    ix.end_ = ix.base_ + *last;
    return ix;
}

// Reads a big-endian offset of 1 to 4 bytes; 01 2C gives 300. i may equal count_, since that entry
// marks the end of the last element.
std::optional<std::size_t> Index::offset(std::size_t i) const {
    std::size_t at = offsets_ + i * off_size_;
    if (!table_.fits(at, off_size_)) return std::nullopt;
    std::size_t v = 0;
    for (std::size_t k = 0; k < off_size_; ++k) v = v << 8 | *table_.u8(at + k);
    return v;
}

std::optional<read::Data> Index::element(std::size_t i) const {
    if (i >= count_) return std::nullopt;
    auto start = offset(i), end = offset(i + 1);
    // Offsets that run backwards would make the unsigned length below wrap to a huge value.
    if (!start || !end || *end < *start) return std::nullopt;
    return table_.slice(base_ + *start, *end - *start);
}

namespace {

// Converting a double outside the target's range is undefined, so the ends are clamped first. The
// negated test sends NaN to 0 along with zero and negative values.
std::size_t to_offset(double v) {
    if (!(v > 0)) return 0;
    if (v >= 18446744073709551615.0) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(v);
}

// A sum that wraps becomes the largest value, which lies past the end of the table instead of
// pointing back into it.
std::size_t add_saturating(std::size_t a, std::size_t b) {
    std::size_t s = a + b;
    return s < a ? std::numeric_limits<std::size_t>::max() : s;
}

}  // namespace

// Operands come before their operator, so numbers are collected until an operator takes them and
// then dropped. The same parser serves top, font and private dicts; operators it does not know
// just discard their operands.
Dict parse_dict(read::Data d) {
    Dict out;
    std::vector<double> operands;
    std::size_t i = 0;
    auto last = [&]() -> std::optional<std::size_t> {
        if (operands.empty()) return std::nullopt;
        return to_offset(operands.back());
    };
    while (i < d.size()) {
        std::uint8_t b = *d.u8(i++);
        if (b == 28) {
            // Bytes missing at the end read as 0, and i moves past the end, which finishes the
            // loop.
            operands.push_back(d.i16(i).value_or(0));
            i += 2;
        } else if (b == 29) {
            operands.push_back(d.i32(i).value_or(0));
            i += 4;
        } else if (b == 30) {
            // Real numbers name nothing this reader needs; skip to the end nibble.
            while (i < d.size()) {
                // Each byte holds two nibbles, and 0xF in either one ends the number.
                std::uint8_t n = *d.u8(i++);
                if ((n >> 4) == 0xF || (n & 0xF) == 0xF) break;
            }
            // The placeholder keeps the operand count and positions right for the operator that
            // follows.
            operands.push_back(0);
        } else if (b >= 32 && b <= 246) {
            // One byte covers -107 to 107: 32 is -107, 139 is 0.
            operands.push_back(int{b} - 139);
        } else if (b >= 247 && b <= 250) {
            // Two bytes cover 108 to 1131: 247 0 is 108, and 250 255 is 3 * 256 + 255 + 108 =
            // 1131. The next branch mirrors this for -108 to -1131.
            operands.push_back((int{b} - 247) * 256 + d.u8(i++).value_or(0) + 108);
        } else if (b >= 251 && b <= 254) {
            operands.push_back(-(int{b} - 251) * 256 - d.u8(i++).value_or(0) - 108);
        } else if (b <= 21) {
            int op = b;
            // Two-byte operators are moved to 1200 and up, clear of the one-byte ones: 12 36
            // becomes 1236.
            if (b == 12) op = 1200 + d.u8(i++).value_or(0);
            switch (op) {
                case 17:
                    out.char_strings = last();
                    break;
                case 19:
                    out.subrs = last();
                    break;
                case 1236:
                    out.fd_array = last();
                    break;
                case 1237:
                    out.fd_select = last();
                    break;
                case 18:
                    // The size comes before the offset; with fewer than two operands both stay
                    // unset.
                    if (operands.size() >= 2) {
                        out.private_size = to_offset(operands[operands.size() - 2]);
                        out.private_offset = to_offset(operands.back());
                    }
                    break;
                default:
                    break;
            }
            operands.clear();
        }
        // 22..27, 31 and 255 are reserved and skipped.
    }
    return out;
}

// Each pair is relative to the point before it, not to the start. From (0, 0), the deltas (1, 2),
// (3, 4), (5, 6) give control points (1, 2) and (4, 6) and the end (9, 12), which becomes the
// current point.
void State::curve_to(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3) {
    float x1 = x + dx1, y1 = y + dy1;
    float x2 = x1 + dx2, y2 = y1 + dy2;
    x = x2 + dx3, y = y2 + dy3;
    sink->cubic_to(x1, y1, x2, y2, x, y);
    drawn = true;
}

namespace {

// Charstring operators, with two-byte ones again as 1200 plus the second byte. They are a separate
// set from the dict operators: 1236 is hflex1 here but the font dict array in parse_dict.
enum : int {
    hstem = 1,
    vstem = 3,
    vmoveto = 4,
    rlineto = 5,
    hlineto = 6,
    vlineto = 7,
    rrcurveto = 8,
    callsubr = 10,
    return_op = 11,
    escape = 12,
    endchar = 14,
    hstemhm = 18,
    hintmask = 19,
    cntrmask = 20,
    rmoveto = 21,
    hmoveto = 22,
    vstemhm = 23,
    rcurveline = 24,
    rlinecurve = 25,
    vvcurveto = 26,
    hhcurveto = 27,
    callgsubr = 29,
    vhcurveto = 30,
    hvcurveto = 31,
    hflex = 1234,
    flex = 1235,
    hflex1 = 1236,
    flex1 = 1237,
};

// The operators that can come first in a charstring and so may carry the glyph's width as an extra
// leading operand.
bool takes_width(int op) {
    switch (op) {
        case hstem:
        case vstem:
        case hstemhm:
        case vstemhm:
        case hintmask:
        case cntrmask:
        case rmoveto:
        case hmoveto:
        case vmoveto:
        case endchar:
            return true;
        default:
            return false;
    }
}

// The width shows only in the operand count: a move has one more than it needs, and stem and mask
// operators, which take pairs, have an odd number. hstem with 5 operands is a width and two pairs.
bool width_present(int op, std::size_t n) {
    switch (op) {
        case rmoveto:
            return n >= 3;
        case hmoveto:
        case vmoveto:
            return n >= 2;
        case endchar:
            return n >= 1;
        default:
            return n % 2 == 1;
    }
}

void line(State& s, float dx, float dy) {
    s.x += dx, s.y += dy;
    s.sink->line_to(s.x, s.y);
    s.drawn = true;
}

void move(State& s, float dx, float dy) {
    // Charstrings have no operator to close a contour, so the next move does it; outline closes
    // the last one.
    if (s.open) s.sink->close();
    s.x += dx, s.y += dy;
    s.sink->move_to(s.x, s.y);
    s.open = true;
}

// vhcurveto and hvcurveto: groups of four alternate between starting
// vertical and starting horizontal.
void alternating_curves(State& s, const float* a, std::size_t n, bool vertical) {
    // Each curve leaves along one axis and arrives along the other. A single operand left over
    // supplies the last curve's otherwise zero end delta: with n = 9 there are two curves, and
    // a[8] goes to the second.
    std::size_t groups = n / 4;
    for (std::size_t g = 0; g < groups; ++g, vertical = !vertical) {
        const float* q = a + 4 * g;
        float e = (g + 1 == groups && n % 4 == 1) ? a[n - 1] : 0;
        if (vertical)
            s.curve_to(0, q[0], q[1], q[2], q[3], e);
        else
            s.curve_to(q[0], 0, q[1], q[2], e, q[3]);
    }
}

// Each operator draws two joined curves, always as curves, so the flex depth in a[12] is not used.
// With too few operands nothing is drawn.
void flex_ops(State& s, int op, const float* a, std::size_t n) {
    // Kept because curve_to moves s.y, and hflex and hflex1 must end at the starting height.
    float y0 = s.y;
    switch (op) {
        case hflex:
            if (n < 7) return;
            s.curve_to(a[0], 0, a[1], a[2], a[3], 0);
            s.curve_to(a[4], 0, a[5], y0 - s.y, a[6], 0);
            return;
        case flex:
            if (n < 13) return;
            s.curve_to(a[0], a[1], a[2], a[3], a[4], a[5]);
            s.curve_to(a[6], a[7], a[8], a[9], a[10], a[11]);
            return;
        case hflex1:
            if (n < 9) return;
            s.curve_to(a[0], a[1], a[2], a[3], a[4], 0);
            s.curve_to(a[5], 0, a[6], a[7], a[8], y0 - (s.y + a[7]));
            return;
        case flex1: {
            if (n < 11) return;
            float dx = a[0] + a[2] + a[4] + a[6] + a[8];
            float dy = a[1] + a[3] + a[5] + a[7] + a[9];
            s.curve_to(a[0], a[1], a[2], a[3], a[4], a[5]);
            // The last operand belongs to the axis with the larger total movement, and the other
            // axis returns to its start. With dx = 30 and dy = 4, a[10] is horizontal and the
            // vertical delta is -4.
            if (std::fabs(dx) > std::fabs(dy))
                s.curve_to(a[6], a[7], a[8], a[9], a[10], -dy);
            else
                s.curve_to(a[6], a[7], a[8], a[9], -dx, a[10]);
            return;
        }
        default:
            return;
    }
}

// Draws with the n operands of a path operator; false for a malformed move.
bool path_op(State& s, int op, const float* a, std::size_t n) {
    switch (op) {
        case rmoveto:
            if (n < 2) return false;
            move(s, a[0], a[1]);
            return true;
        case hmoveto:
            if (n < 1) return false;
            move(s, a[0], 0);
            return true;
        case vmoveto:
            if (n < 1) return false;
            move(s, 0, a[0]);
            return true;
        case rlineto:
            for (std::size_t i = 0; i + 1 < n; i += 2) line(s, a[i], a[i + 1]);
            return true;
        case hlineto:
        case vlineto: {
            bool horizontal = op == hlineto;
            // The axis flips after each operand, so hlineto with three draws horizontal, vertical,
            // horizontal.
            for (std::size_t i = 0; i < n; ++i, horizontal = !horizontal)
                horizontal ? line(s, a[i], 0) : line(s, 0, a[i]);
            return true;
        }
        case rrcurveto:
            for (std::size_t i = 0; i + 6 <= n; i += 6)
                s.curve_to(a[i], a[i + 1], a[i + 2], a[i + 3], a[i + 4], a[i + 5]);
            return true;
        case rcurveline: {
            // The last two operands are held back for the line: n = 14 gives two curves and a line
            // from a[12] and a[13]. The n >= 2 test keeps the unsigned subtraction from wrapping.
            std::size_t curves = n >= 2 ? 6 * ((n - 2) / 6) : 0, i = 0;
            for (; i < curves; i += 6) s.curve_to(a[i], a[i + 1], a[i + 2], a[i + 3], a[i + 4], a[i + 5]);
            if (i + 2 <= n) line(s, a[i], a[i + 1]);
            return true;
        }
        case rlinecurve: {
            if (n <= 5) return true;
            // The last six operands are the curve and whole pairs before them are lines: n = 10
            // gives two lines, then a curve from a[4]. The early return above keeps n - 6 from
            // wrapping.
            std::size_t lines = (n - 6) & ~std::size_t{1};
            for (std::size_t i = 0; i < lines; i += 2) line(s, a[i], a[i + 1]);
            const float* c = a + n - 6;
            s.curve_to(c[0], c[1], c[2], c[3], c[4], c[5]);
            return true;
        }
        case vvcurveto:
        case hhcurveto: {
            std::size_t i = 0;
            float first = 0;
            // An odd leading operand is the first curve's start delta on the other axis; the loop
            // resets it to 0 for the curves after it.
            if (n % 4 == 1) first = a[i++];
            for (; i + 4 <= n; i += 4, first = 0) {
                if (op == vvcurveto)
                    s.curve_to(first, a[i], a[i + 1], a[i + 2], 0, a[i + 3]);
                else
                    s.curve_to(a[i], first, a[i + 1], a[i + 2], a[i + 3], 0);
            }
            return true;
        }
        case vhcurveto:
            alternating_curves(s, a, n, true);
            return true;
        case hvcurveto:
            alternating_curves(s, a, n, false);
            return true;
        default:
            // Operators unknown here also arrive and draw nothing, so run clears their operands
            // and goes on.
            flex_ops(s, op, a, n);
            return true;
    }
}

// Casting an out-of-range float is undefined, so it is clamped. 2147483520 is the largest float
// below 2^31.
std::int32_t to_int32(float v) {
    if (std::isnan(v)) return 0;
    if (v > 2147483520.0f) return std::numeric_limits<std::int32_t>::max();
    if (v < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

Result call(State& s, const Index& subrs, const Index& global, const std::optional<Index>& local, unsigned depth) {
    if (s.height == 0) return Result::Error;
    // Only the subroutine number is popped; what lies beneath it is left for the subroutine.
    std::int32_t number = to_int32(s.stack[--s.height]);
    // Numbers are stored less a bias that depends on the count, so that short encodings reach more
    // subroutines. With 500 subroutines the bias is 107, and -107 means the first one.
    std::int32_t bias = subrs.count() < 1240 ? 107 : subrs.count() < 33900 ? 1131 : 32768;
    std::int32_t index;
    // The number may have been clamped to the int32 maximum, so adding the bias can overflow.
    if (__builtin_add_overflow(number, bias, &index) || index < 0 || index >= subrs.count()) return Result::Error;
    auto body = subrs.element(static_cast<std::size_t>(index));
    if (!body) return Result::Error;
    return run(s, *body, global, local, depth + 1);
}

}  // namespace

// Numbers are pushed and operators consume the whole stack. Continue means this charstring ended
// or returned and the caller goes on; EndOfGlyph and Error pass up through all nested calls.
Result run(State& s, read::Data cs, const Index& global, const std::optional<Index>& local, unsigned depth) {
    if (depth > MAX_DEPTH) return Result::Error;
    const std::uint8_t* p = cs.bytes().data();
    const std::size_t size = cs.size();
    std::size_t i = 0;
    while (i < size) {
        // Counted in State across subroutines: the depth limit alone would still let nested calls
        // multiply into an enormous amount of work.
        if (++s.tokens > MAX_TOKENS) return Result::Error;
        std::uint8_t b = p[i++];
        if (b >= 32 || b == 28) {
            float v;
            if (b == 28) {
                if (size - i < 2) return Result::Error;
                v = static_cast<float>(static_cast<std::int16_t>(tavrinel_base::load_be16(p + i)));
                i += 2;
            } else if (b <= 246) {
                v = static_cast<float>(int{b} - 139);
            } else if (b <= 250) {
                if (i >= size) return Result::Error;
                v = static_cast<float>((int{b} - 247) * 256 + p[i++] + 108);
            } else if (b <= 254) {
                if (i >= size) return Result::Error;
                v = static_cast<float>(-(int{b} - 251) * 256 - p[i++] - 108);
            } else {
                if (size - i < 4) return Result::Error;
                auto raw = static_cast<std::int32_t>(std::uint32_t{p[i]} << 24 | std::uint32_t{p[i + 1]} << 16 |
                                                     std::uint32_t{p[i + 2]} << 8 | p[i + 3]);
                i += 4;
                // The four bytes are a 16.16 fixed-point number: 0x00018000 gives 1.5.
                v = static_cast<float>(raw) * (1.0f / 65536.0f);
            }
            if (s.height == MAX_STACK) return Result::Error;
            s.stack[s.height++] = v;
            continue;
        }
        int op = b;
        if (b == escape) {
            if (i >= size) return Result::Error;
            op = 1200 + p[i++];
        }
        // Asked once per glyph, at the first such operator, even if that one sits in a subroutine.
        if (takes_width(op) && !s.width_seen) {
            s.width_seen = true;
            if (width_present(op, s.height)) {
                // Moves the real operands down so the operators can index from 0. width_present is
                // true only for at least one operand, so height - 1 cannot wrap.
                std::memmove(s.stack, s.stack + 1, (s.height - 1) * sizeof(float));
                --s.height;
            }
        }
        const std::size_t n = s.height;
        switch (op) {
            case hstem:
            case vstem:
            case hstemhm:
            case vstemhm:
                s.hints += n / 2;
                break;
            case hintmask:
            case cntrmask:
                // Operands still on the stack here are stem hints given without their own
                // operator, and they must be counted before the mask is sized.
                s.hints += n / 2;
                // The mask has one bit per hint, rounded up to bytes, so 9 hints take 2.
                // Unskipped, it would be read as operators.
                i += (s.hints + 7) / 8;
                break;
            case callsubr: {
                if (!local) return Result::Error;
                Result r = call(s, *local, global, local, depth);
                if (r != Result::Continue) return r;
                continue;  // the subroutine's operands stay on the stack
            }
            case callgsubr: {
                Result r = call(s, global, global, local, depth);
                if (r != Result::Continue) return r;
                continue;
            }
            case return_op:
                // Leaves before the stack is cleared, so values the subroutine computed reach its
                // caller.
                return Result::Continue;
            case endchar:
                return Result::EndOfGlyph;
            default:
                if (!path_op(s, op, s.stack, n)) return Result::Error;
                break;
        }
        s.height = 0;
    }
    return Result::Continue;
}

namespace {

// Without a private dict or subroutines in it the result is empty, and a callsubr in the glyph is
// then an error.
std::optional<Index> local_subrs(read::Data table, const Dict& dict) {
    if (!dict.private_size || !dict.private_offset) return std::nullopt;
    auto priv = table.slice(*dict.private_offset, *dict.private_size);
    if (!priv) return std::nullopt;
    Dict p = parse_dict(*priv);
    if (!p.subrs) return std::nullopt;
    // The subroutine offset is relative to the start of the private dict, not of the table.
    return Index::parse(table, add_saturating(*dict.private_offset, *p.subrs));
}

// Format 0 has one byte per glyph. Format 3 has sorted ranges, each a first glyph and a dict
// number, ended by the next range's first glyph. With ranges starting at 0 and 10 and an end mark
// of 20, glyph 12 takes the second range's dict. Anything unmatched falls back to dict 0.
std::size_t select_font_dict(read::Data fd_select, std::uint16_t glyph) {
    auto format = fd_select.u8(0);
    if (format == 0) return fd_select.u8(1 + std::size_t{glyph}).value_or(0);
    if (format != 3) return 0;
    std::size_t ranges = fd_select.size() < 3 ? 0 : *fd_select.u16(1);
    for (std::size_t r = 0; r < ranges; ++r) {
        std::size_t at = 3 + 3 * r;
        std::uint16_t first = fd_select.u16(at).value_or(0);
        // A last range without its end mark runs up to 0xFFFF; a gap earlier in the list gives 0,
        // which matches no glyph.
        std::uint16_t next = fd_select.u16(at + 3).value_or(r + 1 < ranges ? 0 : 0xFFFF);
        if (first <= glyph && glyph < next) return fd_select.u8(at + 2).value_or(0);
    }
    return 0;
}

}  // namespace

// True only if something was drawn, so a blank glyph such as a space gives false, as broken data
// does. An error partway through leaves the pen with what was drawn before it.
bool outline(read::Data table, std::uint16_t glyph, glyf::Pen& pen) {
    if (table.size() < 3 || *table.u8(0) != 1) return false;
    // The name index starts where the header ends, and each index after it starts where the
    // previous one stops, so names and strings are parsed just to find the next.
    auto names = Index::parse(table, *table.u8(2));
    if (!names) return false;
    auto top = Index::parse(table, names->end());
    if (!top || top->count() < 1) return false;
    auto strings = Index::parse(table, top->end());
    if (!strings) return false;
    auto global = Index::parse(table, strings->end());
    if (!global) return false;
    auto top_bytes = top->element(0);
    if (!top_bytes) return false;
    Dict dict = parse_dict(*top_bytes);
    if (!dict.char_strings) return false;
    auto char_strings = Index::parse(table, *dict.char_strings);
    if (!char_strings) return false;

    std::optional<Index> local;
    // With a font dict array, the local subroutines depend on the glyph. If its dict number is out
    // of range, local stays empty and the glyph can still draw as long as it calls none.
    if (dict.fd_array && dict.fd_select) {
        auto fd_array = Index::parse(table, *dict.fd_array);
        if (!fd_array) return false;
        std::size_t fd = select_font_dict(table.from(*dict.fd_select), glyph);
        if (fd < fd_array->count())
            if (auto font_dict = fd_array->element(fd)) local = local_subrs(table, parse_dict(*font_dict));
    } else {
        local = local_subrs(table, dict);
    }
    if (glyph >= char_strings->count()) return false;
    auto charstring = char_strings->element(glyph);
    if (!charstring) return false;

    State state(pen);
    if (run(state, *charstring, *global, local, 0) == Result::Error) return false;
    if (state.open) pen.close();
    return state.drawn;
}

}  // namespace tavrinel_font::cff

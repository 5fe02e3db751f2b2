#include "tavrinel-font/kern.h"

#include <algorithm>
#include <bit>

#include "tavrinel-font/layout.h"

namespace tavrinel_font::kern {

std::vector<Subtable> subtables(read::Data t) {
    std::vector<Subtable> out;
    if (t.size() < 4) return out;
    bool apple = *t.u32(0) == 0x00010000;
    if (apple && t.size() < 8) return out;
    std::uint32_t count = apple ? *t.u32(4) : *t.u16(2);
    std::size_t at = apple ? 8 : 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        Subtable s;
        s.offset = at;
        s.apple = apple;
        std::size_t length;
        if (apple) {
            auto len = t.u32(at);
            auto coverage = t.u16(at + 4);
            if (!len || !coverage) break;
            length = *len;
            s.header_size = 8;
            s.format = *coverage & 0xFF;
            s.horizontal = (*coverage & 0x8000) == 0;
            s.cross_stream = (*coverage & 0x4000) != 0;
            s.variation = (*coverage & 0x2000) != 0;
        } else {
            auto len = t.u16(at + 2);
            auto coverage = t.u16(at + 4);
            if (!len || !coverage) break;
            length = *len;
            s.header_size = 6;
            s.format = *coverage >> 8;
            s.horizontal = (*coverage & 1) != 0;
            s.minimum = (*coverage & 2) != 0;
            s.cross_stream = (*coverage & 4) != 0;
        }
        out.push_back(s);
        if (length < s.header_size) break;
        at += length;
    }
    return out;
}

namespace {

std::optional<std::int16_t> format0(read::Data v, std::size_t body, std::uint16_t left, std::uint16_t right) {
    auto pairs = v.u16(body);
    if (!pairs) return std::nullopt;
    std::uint32_t key = std::uint32_t{left} << 16 | right;
    std::size_t lo = 0, hi = *pairs;
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        auto k = v.u32(body + 8 + 6 * mid);
        if (!k) return std::nullopt;
        if (key < *k)
            hi = mid;
        else if (key > *k)
            lo = mid + 1;
        else
            return v.i16(body + 8 + 6 * mid + 4);
    }
    return std::nullopt;
}

// A glyph's byte offset from a format 2 class table; nothing when its entry
// does not fit.
std::optional<std::uint16_t> class_value(read::Data v, std::size_t table, std::uint16_t glyph,
                                         std::uint16_t glyph_count) {
    std::uint16_t first = *v.u16(table), count = *v.u16(table + 2);
    if (glyph >= glyph_count || glyph < first || glyph - first >= count) return 0;
    return v.u16(table + 4 + 2 * std::size_t(glyph - first));
}

std::optional<std::int16_t> format2(read::Data v, std::size_t body, std::uint16_t glyph_count, std::uint16_t left,
                                    std::uint16_t right) {
    if (!v.fits(body, 8)) return std::nullopt;
    std::size_t left_table = *v.u16(body + 2), right_table = *v.u16(body + 4);
    std::size_t array = *v.u16(body + 6);
    if (!v.fits(left_table, 4) || !v.fits(right_table, 4)) return std::nullopt;
    auto l = class_value(v, left_table, left, glyph_count);
    auto r = class_value(v, right_table, right, glyph_count);
    if (!l || !r) return std::nullopt;
    std::size_t at = std::size_t{*l} + *r;
    if (at < array) return std::nullopt;
    return v.i16(at);
}

std::optional<std::int16_t> format3(read::Data v, std::size_t body, std::uint16_t left, std::uint16_t right) {
    auto glyphs = v.u16(body);
    auto values = v.u8(body + 2), left_classes = v.u8(body + 3), right_classes = v.u8(body + 4);
    if (!glyphs || !values || !left_classes || !right_classes) return std::nullopt;
    if (left >= *glyphs || right >= *glyphs) return std::nullopt;
    std::size_t value_at = body + 6;
    std::size_t left_at = value_at + 2 * std::size_t{*values};
    std::size_t right_at = left_at + *glyphs;
    std::size_t index_at = right_at + *glyphs;
    auto lc = v.u8(left_at + left), rc = v.u8(right_at + right);
    if (!lc || !rc || *lc >= *left_classes || *rc >= *right_classes) return std::nullopt;
    auto index = v.u8(index_at + std::size_t{*lc} * *right_classes + *rc);
    if (!index || *index >= *values) return std::nullopt;
    return v.i16(value_at + 2 * std::size_t{*index});
}

}  // namespace

std::optional<std::int16_t> value(read::Data table, const Subtable& s, std::uint16_t glyph_count, std::uint16_t left,
                                  std::uint16_t right) {
    read::Data v = table.from(s.offset);
    std::size_t body = s.header_size;
    switch (s.format) {
        case 0:
            return format0(v, body, left, right);
        case 2:
            return format2(v, body, glyph_count, left, right);
        case 3:
            return s.apple ? format3(v, body, left, right) : std::nullopt;
        default:
            return std::nullopt;
    }
}

namespace {

struct PairFormats {
    std::size_t record1 = 0, record2 = 0;
    std::optional<std::size_t> x_advance;  // within value record 1
};

PairFormats pair_formats(std::uint16_t format1, std::uint16_t format2) {
    PairFormats f;
    f.record1 = 2 * std::size_t(std::popcount(unsigned(format1 & 0xFF)));
    f.record2 = 2 * std::size_t(std::popcount(unsigned(format2 & 0xFF)));
    if (format1 & 0x0004) f.x_advance = 2 * std::size_t(std::popcount(unsigned(format1 & 0x0003)));
    return f;
}

// The pair's adjustment from one PairPos subtable, or nothing when this
// subtable has no say and the next one is asked.
std::optional<std::int32_t> pair_pos(read::Data p, std::uint16_t left, std::uint16_t right) {
    if (p.size() < 4) return std::nullopt;
    std::uint16_t format = *p.u16(0);
    auto ci = layout::coverage(p.from(*p.u16(2)), left);
    if (!ci || p.size() < 8) return std::nullopt;
    PairFormats f = pair_formats(*p.u16(4), *p.u16(6));
    auto x_advance = [&](std::size_t record) -> std::optional<std::int32_t> {
        if (!f.x_advance) return 0;
        auto v = p.i16(record + *f.x_advance);
        if (!v) return std::nullopt;
        return *v;
    };
    if (format == 1) {
        auto sets = p.u16(8);
        if (!sets || *ci >= *sets) return std::nullopt;
        auto set_offset = p.u16(10 + 2 * std::size_t{*ci});
        if (!set_offset) return std::nullopt;
        read::Data set = p.from(*set_offset);
        auto count = set.u16(0);
        if (!count || *count == 0) return std::nullopt;
        std::size_t stride = 2 + f.record1 + f.record2;
        std::size_t lo = 0, hi = *count;
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            auto second = set.u16(2 + stride * mid);
            if (!second) return std::nullopt;
            if (right < *second)
                hi = mid;
            else if (right > *second)
                lo = mid + 1;
            else {
                if (!f.x_advance) return 0;
                auto v = set.i16(2 + stride * mid + 2 + *f.x_advance);
                if (!v) return std::nullopt;
                return *v;
            }
        }
        return std::nullopt;
    }
    if (format == 2) {
        auto class_def1 = p.u16(8), class_def2 = p.u16(10), count1 = p.u16(12), count2 = p.u16(14);
        if (!class_def1 || !class_def2 || !count1 || !count2) return std::nullopt;
        std::uint16_t c1 = layout::class_def(p.from(*class_def1), left);
        std::uint16_t c2 = layout::class_def(p.from(*class_def2), right);
        if (c1 >= *count1 || c2 >= *count2) return std::nullopt;
        std::size_t record = 16 + (f.record1 + f.record2) * (std::size_t{c1} * *count2 + c2);
        return x_advance(record);
    }
    return std::nullopt;
}

// The PairPos subtable behind subtable slot i of a lookup, resolving extensions.
std::optional<read::Data> pair_subtable(read::Data gpos, std::size_t lookup, std::uint16_t type, std::size_t i) {
    auto offset = gpos.u16(lookup + 6 + 2 * i);
    if (!offset || lookup + *offset >= gpos.size()) return std::nullopt;
    std::size_t at = lookup + *offset;
    if (type == 9) {
        if (!gpos.fits(at, 8) || *gpos.u16(at + 2) != 2) return std::nullopt;
        std::size_t wrapped = at + *gpos.u32(at + 4);
        if (wrapped >= gpos.size()) return std::nullopt;
        return gpos.from(wrapped);
    }
    if (type != 2) return std::nullopt;
    return gpos.from(at);
}

}  // namespace

std::int32_t gpos_pair(read::Data gpos, std::span<const std::size_t> lookups, std::uint16_t left, std::uint16_t right) {
    std::int64_t sum = 0;
    for (std::size_t lookup : lookups) {
        if (!gpos.fits(lookup, 6)) continue;
        std::uint16_t type = *gpos.u16(lookup), count = *gpos.u16(lookup + 4);
        for (std::size_t i = 0; i < count; ++i) {
            auto sub = pair_subtable(gpos, lookup, type, i);
            if (!sub) continue;
            if (auto v = pair_pos(*sub, left, right)) {
                sum += *v;
                break;
            }
        }
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, -32768, 32767));
}

}  // namespace tavrinel_font::kern

/*
 * Turns code points into glyph ids from the bytes of a cmap table. choose ranks the encoding
 * records and keeps the position of one ordinary subtable and, separately, of a format 14
 * subtable. Later lookups go through Cmap::lookup, which hands the view to the reader for its
 * format, while variant answers code and selector pairs from the format 14 view. The ordinary
 * readers answer glyph 0 for unmapped, damaged or unsupported data alike, so they report no
 * errors. The binary searches rely on the font's segments, groups and records being sorted.
 */
#include "tavrinel-font/cmap.h"
#include "tavrinel-base/byte_order.h"

namespace tavrinel_font::cmap {

namespace {

std::uint16_t format4(read::Data v, std::uint32_t code) {
    if (code >= 0x10000 || v.size() < 8) return 0;
    auto seg_x2 = v.u16(6);
    if (!seg_x2) return 0;
    std::size_t seg_count = *seg_x2 / 2;
    // The 2 extra bytes before starts skip the pad word after the end codes. With seg_x2 = 8 the
    // four arrays begin at 14, 24, 32 and 40.
    std::size_t ends = 14, starts = 16 + std::size_t{*seg_x2};
    std::size_t deltas = starts + *seg_x2, range_offsets = deltas + *seg_x2;
    if (v.fits(ends, 2 * seg_count) && v.fits(range_offsets, 2 * seg_count)) {
        // Every segment array inside the view (the usual case): no bounds
        // test per probe.
        const std::uint8_t* p = v.bytes().data();
        auto at = [p](std::size_t o) { return std::uint32_t{tavrinel_base::load_be16(p + o)}; };
        std::size_t lo = 0, hi = seg_count;
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            if (at(ends + 2 * mid) < code)
                lo = mid + 1;
            else
                hi = mid;
        }
        // The search only proves that the segment ends at or after the code; a code in the gap
        // before its start is unmapped.
        if (lo == seg_count || at(starts + 2 * lo) > code) return 0;
        std::uint32_t start = at(starts + 2 * lo), delta = at(deltas + 2 * lo);
        std::size_t range_at = range_offsets + 2 * lo;
        std::uint32_t range = at(range_at);
        // The sum is cut to 16 bits, which is how a delta can shift downwards: 0xFFE3 + 0x41 =
        // 0x10024, so glyph 0x24.
        if (range == 0) return static_cast<std::uint16_t>(delta + code);
        // The range offset counts from the position of its own entry and may lead past the arrays
        // tested above, so this read keeps its bounds check. A stored 0 means no glyph and must
        // not have delta added.
        auto glyph = v.u16(range_at + range + 2 * (code - start));
        if (!glyph || *glyph == 0) return 0;
        return static_cast<std::uint16_t>(*glyph + delta);
    }
    // Lower bound: the first segment whose end is at least the code.
    std::size_t lo = 0, hi = seg_count;
    // Here some array runs past the view, so each probe is tested; segments whose entries can
    // still be read keep working.
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        auto end = v.u16(ends + 2 * mid);
        if (!end) return 0;
        if (*end < code)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == seg_count) return 0;
    auto start = v.u16(starts + 2 * lo);
    if (!start || *start > code) return 0;
    auto delta = v.u16(deltas + 2 * lo);
    std::size_t range_at = range_offsets + 2 * lo;
    auto range = v.u16(range_at);
    if (!delta || !range) return 0;
    if (*range == 0) return static_cast<std::uint16_t>(*delta + code);
    auto glyph = v.u16(range_at + *range + 2 * (code - *start));
    if (!glyph || *glyph == 0) return 0;
    return static_cast<std::uint16_t>(*glyph + *delta);
}

std::uint16_t format6(read::Data v, std::uint32_t code) {
    if (v.size() < 10) return 0;
    auto first = v.u16(6), count = v.u16(8);
    // The test against first comes before the subtraction, which would wrap for smaller codes.
    // With first = 32 and count = 3, code 34 reads the entry at 14 and code 35 answers 0.
    if (!first || !count || code < *first || code - *first >= *count) return 0;
    return v.u16(10 + 2 * std::size_t{code - *first}).value_or(0);
}

inline std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Serves formats 12 and 13, whose 12-byte groups hold first code, last code and glyph. constant
// selects format 13, where all codes of a group share one glyph.
std::uint16_t format12(read::Data v, std::uint32_t code, bool constant) {
    // Below, 16 is subtracted from the size and base points 16 bytes in, so a shorter view has to
    // stop here.
    if (v.size() < 16) return 0;
    auto groups = v.u32(12);
    if (!groups) return 0;
    // Every group inside the view (the usual case): search without a bounds
    // test per probe. Otherwise a probe past the end answers 0.
    bool all_fit = *groups <= (v.size() - 16) / 12;
    const std::uint8_t* base = v.bytes().data() + 16;
    std::size_t lo = 0, hi = *groups;
    if (all_fit) {
        // The first group ending at or after the code: one load per probe.
        while (lo < hi) {
            std::size_t mid = lo + (hi - lo) / 2;
            if (be32(base + 12 * mid + 4) < code)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == *groups) return 0;
        const std::uint8_t* g = base + 12 * lo;
        std::uint32_t start = be32(g);
        if (code < start) return 0;
        std::uint32_t glyph = be32(g + 8);
        // Added in 64 bits so that a large glyph value cannot wrap back into the 16-bit range. A
        // group starting at 0x1F600 with glyph 500 gives 503 for 0x1F603.
        std::uint64_t id = constant ? glyph : std::uint64_t{glyph} + (code - start);
        return id >= 0x10000 ? 0 : static_cast<std::uint16_t>(id);
    }
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        std::size_t at = 12 * mid;
        if (!all_fit && !v.fits(16 + at, 12)) return 0;
        std::uint32_t start = be32(base + at), end = be32(base + at + 4);
        if (code < start)
            hi = mid;
        else if (code > end)
            lo = mid + 1;
        else {
            std::uint32_t glyph = be32(base + at + 8);
            std::uint64_t id = constant ? glyph : std::uint64_t{glyph} + (code - start);
            return id >= 0x10000 ? 0 : static_cast<std::uint16_t>(id);
        }
    }
    return 0;
}

struct Rank {
    int rank = 0;
    bool symbol = false;
};

// Rank 0 means not chosen, because choose wants a rank above its starting best of 0. Platform 0,
// encoding 5 gets it since choose collects variation sequences in a pass of their own.
Rank rank_of(std::uint16_t platform, std::uint16_t encoding) {
    if (platform == 3 && encoding == 0) return {3, true};
    if ((platform == 3 && encoding == 10) || (platform == 0 && encoding == 4)) return {2, false};
    if (platform == 3 && encoding == 1) return {1, false};
    if (platform == 0 && encoding != 5) return {1, false};
    if (platform == 2) return {1, false};
    return {};
}

bool readable_format(std::uint16_t f) {
    return f == 4 || f == 6 || f == 12 || f == 13;
}

}  // namespace

std::uint16_t Cmap::lookup(std::uint32_t code) const {
    switch (format) {
        case 4:
            return format4(view, code);
        case 6:
            return format6(view, code);
        case 12:
            return format12(view, code, false);
        case 13:
            return format12(view, code, true);
        default:
            return 0;
    }
}

Chosen choose(read::Data table, std::size_t table_offset) {
    Chosen out;
    auto count = table.u16(2);
    if (table.size() < 4 || !count || *count == 0) return out;
    if (!table.fits(4, std::size_t{*count} * 8)) return out;
    int best = 0;
    // Walking backwards with a strict comparison lets the last of equally ranked records win: of
    // 0/3 followed by 3/1, both rank 1, 3/1 is kept. The fits test above covers all records, hence
    // the unchecked dereferences.
    for (std::size_t i = *count; i-- > 0;) {
        std::size_t rec = 4 + 8 * i;
        std::uint16_t platform = *table.u16(rec), encoding = *table.u16(rec + 2);
        std::uint32_t offset = *table.u32(rec + 4);
        if (table.size() < 2 || offset > table.size() - 2) continue;
        std::uint16_t format = *table.u16(offset);
        if (!readable_format(format)) continue;
        Rank r = rank_of(platform, encoding);
        if (r.rank > best) {
            best = r.rank;
            out.map = Choice{table_offset + offset, format, r.symbol};
        }
    }
    for (std::size_t i = 0; i < *count; ++i) {
        std::size_t rec = 4 + 8 * i;
        if (*table.u16(rec) != 0 || *table.u16(rec + 2) != 5) continue;
        std::uint32_t offset = *table.u32(rec + 4);
        if (offset > table.size() - 2) break;
        if (*table.u16(offset) == 14) {
            out.uvs = table_offset + offset;
            break;
        }
    }
    return out;
}

namespace {

// Binary search over fixed-size records whose key is a u24 at their start;
// returns the record's offset.
template <typename Compare>
std::optional<std::size_t> search(read::Data v, std::size_t first, std::uint32_t count, std::size_t record,
                                  Compare compare) {
    std::size_t lo = 0, hi = count;
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        std::size_t at = first + record * mid;
        int c = compare(at);
        // Must come before the c > 0 test, which would take 2 as a step to the right. It also ends
        // a search whose count claims more records than the view holds.
        if (c == 2) return std::nullopt;  // unreadable
        if (c < 0)
            hi = mid;
        else if (c > 0)
            lo = mid + 1;
        else
            return at;
    }
    return std::nullopt;
}

}  // namespace

Variant variant(read::Data v, std::uint32_t code, std::uint32_t selector) {
    if (v.size() < 10) return {};
    auto records = v.u32(6);
    if (!records) return {};
    auto rec = search(v, 10, *records, 11, [&](std::size_t at) {
        auto vs = v.u24(at);
        if (!vs) return 2;
        return selector < *vs ? -1 : selector > *vs ? 1 : 0;
    });
    if (!rec) return {};
    // Both offsets count from the start of the subtable, and 0 means that the list is absent.
    auto default_at = v.u32(*rec + 3), mapped_at = v.u32(*rec + 7);
    if (!default_at || !mapped_at) return {};
    if (*default_at != 0) {
        read::Data d = v.from(*default_at);
        if (auto ranges = d.u32(0)) {
            auto hit = search(d, 4, *ranges, 4, [&](std::size_t at) {
                auto start = d.u24(at);
                auto extra = d.u8(at + 3);
                if (!start || !extra) return 2;
                // extra counts the codes after start: 0x4E00 with extra 3 covers 0x4E00 to 0x4E03.
                return code < *start ? -1 : code > *start + *extra ? 1 : 0;
            });
            // Default ranges are asked first and so win over a mapping for the same code. The
            // caller looks up the ordinary glyph itself.
            if (hit) return {Variant::Kind::Default, 0};
        }
    }
    if (*mapped_at != 0) {
        read::Data m = v.from(*mapped_at);
        if (auto mappings = m.u32(0)) {
            auto hit = search(m, 4, *mappings, 5, [&](std::size_t at) {
                auto value = m.u24(at);
                if (!value) return 2;
                return code < *value ? -1 : code > *value ? 1 : 0;
            });
            if (hit)
                if (auto glyph = m.u16(*hit + 3)) return {Variant::Kind::Glyph, *glyph};
        }
    }
    return {};
}

}  // namespace tavrinel_font::cmap

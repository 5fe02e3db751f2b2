/*
 * Builds standalone font files from a parsed face, either reduced to the used outlines or with its
 * tables as they are. For a subset, the used glyphs are first closed over the components of
 * composite glyphs, then glyf and loca are rebuilt together, one loca entry per glyph id, so ids
 * and the references inside outlines stay valid. Table bytes are viewed in the face's own data and
 * copied only when they enter the table list, which build_sfnt then sorts and checksums.
 */
#include "tavrinel-pdf/font/truetype.h"

#include <algorithm>
#include <cstring>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-pdf/font/sfnt.h"

namespace tavrinel_pdf::font {

namespace {

using Bytes = std::span<const std::uint8_t>;

// A short loca entry holds half the offset in 16 bits.
constexpr std::size_t short_loca_limit = 131070;
constexpr std::size_t long_loca_limit = 0xFFFFFFFF;

// Composite glyph flags: they tell how long a component record is and whether another follows.
constexpr std::uint16_t arg_1_and_2_are_words = 1 << 0, we_have_a_scale = 1 << 3, more_components = 1 << 5,
                        we_have_an_x_and_y_scale = 1 << 6, we_have_a_two_by_two = 1 << 7;

// Reads four characters unchecked, so the tag must have at least that many.
std::array<char, 4> tag_of(std::string_view tag) {
    return {tag[0], tag[1], tag[2], tag[3]};
}

// The first record with the tag decides: if it lies outside the file, a later duplicate is not
// tried. Comparing the length with what remains after the offset avoids an overflowing sum.
std::optional<Bytes> record_bytes(const tavrinel_font::Face& face, std::uint32_t tag) {
    Bytes file = face.bytes();
    for (const tavrinel_font::TableRecord& r : face.tables) {
        if (r.tag != tag) continue;
        if (r.offset > file.size() || r.length > file.size() - r.offset) return std::nullopt;
        return file.subspan(r.offset, r.length);
    }
    return std::nullopt;
}

std::uint32_t tag_value(const std::array<char, 4>& t) {
    return tavrinel_font::read::tag({t.data(), 4});
}

struct Outlines {
    Bytes loca, glyf;
    bool long_format = false;

    // The outline's byte range in glyf, or nothing when its loca entries
    // lie outside loca.
    std::optional<std::pair<std::size_t, std::size_t>> range(std::uint32_t glyph) const {
        // Glyph g uses entries g and g + 1 as start and end, so both must fit. In the short format
        // glyph 5 reads bytes 10 to 13, and stored values 100 and 120 mean the range 200 to 240.
        // The range is not checked against glyf; callers do that.
        std::size_t width = long_format ? 4 : 2;
        std::size_t at = std::size_t{glyph} * width;
        if (at + 2 * width > loca.size()) return std::nullopt;
        if (long_format)
            return std::pair<std::size_t, std::size_t>{tavrinel_base::load_be32(loca.data() + at),
                                                       tavrinel_base::load_be32(loca.data() + at + 4)};
        return std::pair<std::size_t, std::size_t>{std::size_t{tavrinel_base::load_be16(loca.data() + at)} * 2,
                                                   std::size_t{tavrinel_base::load_be16(loca.data() + at + 2)} * 2};
    }
};

// Adds the components of composite glyphs, and theirs in turn, to the set. A glyph is queued only
// when newly inserted, so outlines that refer to each other in a circle still come to an end.
void close_over_components(const Outlines& o, std::uint16_t num_glyphs, GlyphSet& glyphs) {
    std::vector<std::uint16_t> work(glyphs.begin(), glyphs.end());
    while (!work.empty()) {
        std::uint16_t glyph = work.back();
        work.pop_back();
        auto range = o.range(glyph);
        if (!range) continue;
        auto [start, end] = *range;
        if (end <= start || end > o.glyf.size() || end - start < 2) continue;
        Bytes outline = o.glyf.subspan(start, end - start);
        // The outline opens with a signed contour count, and a negative one, seen in its top bit,
        // marks a composite.
        if ((outline[0] & 0x80) == 0) continue;  // a simple glyph
        // Component records follow the 10-byte header: the contour count and four box values of
        // two bytes each.
        std::size_t at = 10;
        for (;;) {
            if (at + 4 > outline.size()) break;
            std::uint16_t flags = tavrinel_base::load_be16(outline.data() + at);
            std::uint16_t component = tavrinel_base::load_be16(outline.data() + at + 2);
            if (component < num_glyphs && glyphs.insert(component).second) work.push_back(component);
            // Steps over flags, glyph id, arguments and the optional transform to the next record:
            // word arguments with a single scale take 4 + 4 + 2 = 10 bytes.
            at += 4 + ((flags & arg_1_and_2_are_words) ? 4 : 2);
            if (flags & we_have_a_scale)
                at += 2;
            else if (flags & we_have_an_x_and_y_scale)
                at += 4;
            else if (flags & we_have_a_two_by_two)
                at += 8;
            if (!(flags & more_components)) break;
        }
    }
}

}  // namespace

std::optional<Bytes> first_table(const tavrinel_font::Face& face, std::string_view tag) {
    return record_bytes(face, tavrinel_font::read::tag(tag));
}

std::optional<std::vector<std::uint8_t>> subset_truetype(const tavrinel_font::Face& face, const GlyphSet& used) {
    auto head = first_table(face, "head");
    auto loca = first_table(face, "loca");
    auto glyf = first_table(face, "glyf");
    // Bytes 50 and 51 of head hold the loca format, so at least 52 are needed. The value 1 means
    // long; any other is read as short.
    if (!head || !loca || !glyf || head->size() < 52) return std::nullopt;
    Outlines source{*loca, *glyf, (*head)[50] == 0 && (*head)[51] == 1};
    std::uint16_t num_glyphs = face.num_glyphs;

    GlyphSet glyphs = used;
    glyphs.insert(0);
    close_over_components(source, num_glyphs, glyphs);

    std::vector<std::uint8_t> new_glyf, new_loca;
    std::size_t limit = source.long_format ? long_loca_limit : short_loca_limit;
    // Short entries store half the offset, so outlines must start on even bytes there; long ones
    // are aligned to four.
    std::size_t align = source.long_format ? 4 : 2;
    auto append_entry = [&]() -> bool {
        // A short loca cannot hold the offset: no subset rather than a wrapped one.
        if (new_glyf.size() > limit) return false;
        if (source.long_format)
            tavrinel_base::append_be<std::uint32_t>(new_loca, static_cast<std::uint32_t>(new_glyf.size()));
        else
            tavrinel_base::append_be<std::uint16_t>(new_loca, static_cast<std::uint16_t>(new_glyf.size() / 2));
        return true;
    };
    new_loca.reserve((std::size_t{num_glyphs} + 1) * align);
    // Each entry is written before its outline, so a glyph that adds no bytes starts where the
    // next one does and reads as empty. If glyph 1 alone has 20 bytes among three glyphs, the
    // offsets are 0, 0, 20, 20.
    for (std::uint32_t g = 0; g < num_glyphs; ++g) {
        if (!append_entry()) return std::nullopt;
        if (!glyphs.contains(static_cast<std::uint16_t>(g))) continue;
        auto range = source.range(g);
        // A glyph with no usable loca range becomes empty, while one reaching past glyf makes the
        // whole subset fail.
        if (!range || range->second <= range->first) continue;
        if (range->second > source.glyf.size()) return std::nullopt;
        new_glyf.insert(new_glyf.end(), source.glyf.begin() + range->first, source.glyf.begin() + range->second);
        new_glyf.resize((new_glyf.size() + align - 1) / align * align, 0);
    }
    // The closing entry gives the last glyph its end, making num_glyphs + 1 entries.
    if (!append_entry()) return std::nullopt;

    TableList tables;
    tables.push_back({tag_of("glyf"), std::move(new_glyf)});
    tables.push_back({tag_of("loca"), std::move(new_loca)});
    // head is copied with its loca format, which is why new_loca keeps the width of the source. Of
    // the tables below, those the face lacks are left out.
    tables.push_back({tag_of("head"), {head->begin(), head->end()}});
    for (std::string_view tag : {"hhea", "maxp", "hmtx", "cvt ", "fpgm", "prep"})
        if (auto bytes = first_table(face, tag)) tables.push_back({tag_of(tag), {bytes->begin(), bytes->end()}});
    return build_sfnt(sfnt_truetype, std::move(tables));
}

// Copies the readable tables listed for this face under a new directory, so offsets from a
// collection file are not carried over. A CFF table among the tags selects the "OTTO" version.
std::vector<std::uint8_t> whole_font(const tavrinel_font::Face& face) {
    TableList tables;
    bool cff = false;
    for (const std::array<char, 4>& tag : face.table_tags()) {
        cff = cff || std::memcmp(tag.data(), "CFF ", 4) == 0;
        if (auto bytes = record_bytes(face, tag_value(tag))) tables.push_back({tag, {bytes->begin(), bytes->end()}});
    }
    return build_sfnt(cff ? sfnt_cff : sfnt_truetype, std::move(tables));
}

}  // namespace tavrinel_pdf::font

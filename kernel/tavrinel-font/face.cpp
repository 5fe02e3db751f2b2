/*
 * Opens an SFNT font and answers questions about metrics, mapping, names, kerning and outlines
 * from its bytes. Face::parse locates the face, keeps the directory records that lie inside the
 * file and copies out a few header values; later calls fetch their table through Face::table and
 * read it on the spot. Positions are stored as offsets into the bytes that SharedBytes holds.
 * Parsing stops for a bad container or an unusable head, hhea or maxp, while trouble in the other
 * tables shows up later as 0, an empty value or false.
 */
#include "tavrinel-font/face.h"

#include <algorithm>

#include "tavrinel-base/try.h"
#include "tavrinel-font/cff.h"
#include "tavrinel-font/kern.h"
#include "tavrinel-font/layout.h"
#include "tavrinel-font/names.h"

namespace tavrinel_font {

namespace {

constexpr std::uint32_t TAG_HEAD = read::tag("head"), tag_hhea = read::tag("hhea"), tag_maxp = read::tag("maxp"),
                        tag_os2 = read::tag("OS/2"), tag_cmap = read::tag("cmap"), tag_gpos = read::tag("GPOS"),
                        tag_hmtx = read::tag("hmtx"), tag_glyf = read::tag("glyf"), tag_loca = read::tag("loca"),
                        tag_cff = read::tag("CFF "), tag_kern = read::tag("kern"), tag_name = read::tag("name"),
                        tag_ttcf = read::tag("ttcf");

// unitsPerEm outside this range is not a usable design grid.
constexpr std::uint16_t min_units_per_em = 16, max_units_per_em = 16384;

std::uint32_t tag_value(const std::array<char, 4>& t) {
    return read::tag({t.data(), 4});
}

// Finds where the table directory begins. In a collection the face count is at 8 and the offsets
// start at 12, so index 2 reads its offset at 20. Other files hold one face at 0, whatever the
// index.
std::expected<std::size_t, FontError> face_start(read::Data file, std::uint32_t index) {
    const FontError format{FontError::Kind::Format, {}};
    if (file.size() >= 4 && *file.u32(0) == tag_ttcf) {
        if (file.size() < 12 || index >= *file.u32(8)) return std::unexpected(format);
        auto start = file.u32(12 + 4 * std::size_t{index});
        if (!start || !file.fits(*start, 4)) return std::unexpected(format);
        return *start;
    }
    if (file.size() < 4) return std::unexpected(format);
    return 0;
}

std::expected<std::vector<TableRecord>, FontError> directory(read::Data file, std::size_t start) {
    const FontError format{FontError::Kind::Format, {}};
    auto version = file.u32(start);
    if (!version || (*version != 0x00010000 && *version != read::tag("OTTO") && *version != read::tag("true")))
        return std::unexpected(format);
    auto count = file.u16(start + 4);
    if (!count) return std::unexpected(format);
    std::vector<TableRecord> out;
    out.reserve(*count);
    for (std::size_t i = 0; i < *count; ++i) {
        // A 12-byte header is followed by 16-byte records of tag, checksum, offset and length; the
        // checksum is not read.
        std::size_t rec = start + 12 + 16 * i;
        if (!file.fits(rec, 16)) return std::unexpected(format);
        std::uint32_t offset = *file.u32(rec + 8), length = *file.u32(rec + 12);
        // A record reaching outside the file is dropped without failing the parse, so its table
        // counts as absent: a bad range for head surfaces as Missing. The subspan call in
        // Face::table depends on this filter.
        if (!file.fits(offset, length)) continue;
        out.push_back({offset, *file.u32(rec), length});
    }
    return out;
}

// The lookups of the "kern" feature that Face::gpos_pair walks.
std::vector<std::size_t> kern_lookup_offsets(read::Data gpos) {
    std::vector<std::size_t> out;
    if (gpos.size() < 10) return out;
    static constexpr std::uint32_t scripts[] = {read::tag("latn"), read::tag("cyrl"), read::tag("grek"),
                                                read::tag("DFLT"), read::tag("dflt")};
    auto indices = layout::feature_lookups(gpos, read::tag("kern"), scripts);
    std::size_t list = *gpos.u16(8);
    auto count = gpos.u16(list);
    if (!count) return out;
    for (std::uint16_t index : indices) {
        if (index >= *count) continue;
        auto offset = gpos.u16(list + 2 + 2 * std::size_t{index});
        if (!offset) continue;
        // Lookup offsets count from the lookup list, so list is added to make them positions
        // within GPOS.
        out.push_back(list + *offset);
    }
    return out;
}

}  // namespace

SharedBytes SharedBytes::adopt(std::vector<std::uint8_t> bytes) {
    auto owner = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    SharedBytes out;
    out.size_ = owner->size();
    // The aliasing constructor points at the bytes while sharing ownership of the vector, which
    // therefore lives until the last copy of data_ is gone.
    out.data_ = std::shared_ptr<const std::uint8_t>(owner, owner->data());
    return out;
}

SharedBytes SharedBytes::unowned(std::span<const std::uint8_t> bytes) {
    SharedBytes out;
    out.size_ = bytes.size();
    // Aliasing an empty owner gives a pointer with no reference count: nothing is freed here, and
    // the caller must keep the bytes alive.
    out.data_ = std::shared_ptr<const std::uint8_t>(std::shared_ptr<void>(), bytes.data());
    return out;
}

std::string FontError::display() const {
    switch (kind) {
        case Kind::Format:
            return "не шрифт OpenType / not an OpenType font";
        case Kind::Missing:
            return "нет таблицы " + tag + " / missing table " + tag;
        case Kind::Corrupt:
            return "повреждена таблица " + tag + " / corrupt table " + tag;
    }
    return {};
}

std::ostream& operator<<(std::ostream& os, const FontError& e) {
    switch (e.kind) {
        case FontError::Kind::Format:
            return os << "Format";
        case FontError::Kind::Missing:
            return os << "Missing(\"" << e.tag << "\")";
        case FontError::Kind::Corrupt:
            return os << "Corrupt(\"" << e.tag << "\")";
    }
    return os;
}

std::expected<Face, FontError> Face::parse(SharedBytes data, std::uint32_t index) {
    // This view stays usable after data is moved into the face below, because the move hands over
    // the pointer and leaves the bytes where they are.
    read::Data file(data.span());
    TAVRINEL_LET(start, face_start(file, index));
    if (!file.fits(start, 6)) return std::unexpected(FontError{FontError::Kind::Format, {}});
    TAVRINEL_LET(records, directory(file, start));

    Face f;
    // data and tables have to be in place before the first f.table call, which reads both.
    f.data = std::move(data);
    f.tables = std::move(records);

    auto head = f.table(TAG_HEAD);
    if (!head) return std::unexpected(FontError{FontError::Kind::Missing, "head"});
    // 20 bytes reach just past unitsPerEm at 18. The later fields are optional: a shorter head
    // leaves mac_style at 0 and selects the short loca form.
    if (head->size() < 20) return std::unexpected(FontError{FontError::Kind::Corrupt, "head"});
    f.units_per_em = *head->u16(18);
    if (f.units_per_em < min_units_per_em || f.units_per_em > max_units_per_em)
        return std::unexpected(FontError{FontError::Kind::Corrupt, "head"});
    f.mac_style = head->size() >= 46 ? *head->u16(44) : 0;
    f.long_loca = head->size() >= 52 && *head->u16(50) == 1;

    auto hhea = f.table(tag_hhea);
    if (!hhea) return std::unexpected(FontError{FontError::Kind::Missing, "hhea"});
    f.ascender = hhea->i16(4).value_or(0);
    f.descender = hhea->i16(6).value_or(0);
    f.line_gap = hhea->i16(8).value_or(0);
    f.num_h_metrics = hhea->u16(34).value_or(0);

    auto maxp = f.table(tag_maxp);
    // A maxp too short to hold the glyph count is reported as Missing, the same as an absent one.
    if (!maxp || maxp->size() < 6) return std::unexpected(FontError{FontError::Kind::Missing, "maxp"});
    f.num_glyphs = *maxp->u16(4);

    if (auto os2 = f.table(tag_os2)) {
        f.weight_class = os2->u16(4).value_or(400);
        f.fs_selection = os2->u16(62).value_or(0);
        // 74 bytes is where the field at 72 ends, so the three reads below need no check of their
        // own. The win fields come after that and fall back to 0 separately.
        f.has_typo_metrics = os2->size() >= 74;
        if (f.has_typo_metrics) {
            f.typo_ascender = *os2->i16(68);
            f.typo_descender = *os2->i16(70);
            f.typo_line_gap = *os2->i16(72);
        }
        f.win_ascent = os2->u16(74).value_or(0);
        f.win_descent = os2->u16(76).value_or(0);
    }

    static constexpr std::uint16_t family_ids[] = {16, 1};
    // A face without a usable family name still parses and has an empty family.
    f.family = f.read_name(family_ids).value_or("");

    // Walks the records directly because choose needs the table's offset as well as its bytes. The
    // first cmap record is taken, in line with Face::table.
    for (const TableRecord& r : f.tables)
        if (r.tag == tag_cmap) {
            cmap::Chosen chosen = cmap::choose(read::Data(file.bytes().subspan(r.offset, r.length)), r.offset);
            f.cmap = chosen.map;
            f.uvs = chosen.uvs;
            break;
        }
    if (auto gpos = f.table(tag_gpos)) f.kern_lookups = kern_lookup_offsets(*gpos);
    return f;
}

// If the directory repeats a tag, the first record wins.
std::optional<read::Data> Face::table(std::uint32_t tag) const {
    for (const TableRecord& r : tables)
        if (r.tag == tag) return read::Data(data.span().subspan(r.offset, r.length));
    return std::nullopt;
}

std::optional<read::Data> Face::table_bytes(const std::array<char, 4>& tag) const {
    return table(tag_value(tag));
}

bool Face::has_table(const std::array<char, 4>& tag) const {
    return table(tag_value(tag)).has_value();
}

std::vector<std::array<char, 4>> Face::table_tags() const {
    std::vector<std::array<char, 4>> out;
    out.reserve(tables.size());
    // Splits each tag into characters, high byte first: 0x636D6170 becomes c, m, a, p. The order
    // is that of the directory.
    for (const TableRecord& r : tables)
        out.push_back({char(r.tag >> 24), char(r.tag >> 16), char(r.tag >> 8), char(r.tag)});
    return out;
}

std::optional<cmap::Cmap> Face::character_map() const {
    if (!cmap) return std::nullopt;
    return cmap::Cmap{read::Data(data.span()).from(cmap->offset), cmap->format};
}

std::uint16_t Face::glyph_index_u32(std::uint32_t code) const {
    // Glyph 0 stands for no mapping, which covers relies on. Format 4 holds 16-bit codes, so
    // larger ones are answered without a search.
    if (!cmap || (code >= 0x10000 && cmap->format == 4)) return 0;
    // The offset was checked against the bytes when the face was parsed.
    cmap::Cmap map{read::Data(data.span().subspan(cmap->offset)), cmap->format};
    std::uint16_t glyph = map.lookup(code);
    // Symbol fonts map their characters at U+F000..U+F0FF.
    if (glyph == 0 && cmap->symbol && code < 256) glyph = map.lookup(code | 0xF000);
    return glyph;
}

std::optional<std::uint16_t> Face::glyph_variant(std::uint32_t code, std::uint32_t selector) const {
    if (!uvs) return std::nullopt;
    cmap::Variant v = cmap::variant(read::Data(data.span()).from(*uvs), code, selector);
    switch (v.kind) {
        case cmap::Variant::Kind::Glyph:
            return v.glyph;
        case cmap::Variant::Kind::Default: {
            std::uint16_t glyph = glyph_index_u32(code);
            // A default sequence whose base code has no glyph is reported as no answer, so callers
            // do not receive glyph 0 as a found variant.
            if (glyph == 0) return std::nullopt;
            return glyph;
        }
        case cmap::Variant::Kind::None:
            break;
    }
    return std::nullopt;
}

std::uint16_t Face::advance(std::uint16_t glyph) const {
    auto hmtx = table(tag_hmtx);
    if (!hmtx) return 0;
    // Glyphs past the last full record share its advance: with num_h_metrics = 3, glyph 10 uses
    // record 2 at byte 8. Zero is handled apart because 0 - 1u would wrap and min would then let
    // any index through.
    std::size_t index = num_h_metrics == 0 ? 0 : std::min<std::size_t>(glyph, num_h_metrics - 1u);
    return hmtx->u16(4 * index).value_or(0);
}

std::int16_t Face::left_side_bearing(std::uint16_t glyph) const {
    auto hmtx = table(tag_hmtx);
    if (!hmtx) return 0;
    std::size_t n = num_h_metrics == 0 ? 1 : num_h_metrics;
    // After n records of 4 bytes come bare 2-byte bearings. With n = 3, glyph 1 reads at 6 and
    // glyph 5 at 12 + 4 = 16.
    std::size_t at = glyph < n ? 4 * std::size_t{glyph} + 2 : 4 * n + 2 * (glyph - n);
    return hmtx->i16(at).value_or(0);
}

std::optional<GlyphExtents> Face::glyph_extents(std::uint16_t glyph) const {
    auto glyf = table(tag_glyf), loca = table(tag_loca);
    if (!glyf || !loca || glyph >= num_glyphs) return std::nullopt;
    std::optional<std::uint32_t> start, end;
    if (long_loca) {
        start = loca->u32(4 * std::size_t{glyph}), end = loca->u32(4 * std::size_t{glyph} + 4);
    } else {
        auto s = loca->u16(2 * std::size_t{glyph}), e = loca->u16(2 * std::size_t{glyph} + 2);
        // The short form stores half the offset: an entry of 50 stands for byte 100.
        if (s && e) start = 2u * *s, end = 2u * *e;
    }
    if (!start || !end) return std::nullopt;
    // No bytes means a glyph without an outline, answered with zero extents, while nullopt means
    // unreadable. The test must come before the subtraction below, which would wrap if start were
    // past end.
    if (*start >= *end) return GlyphExtents{};
    if (*end > glyf->size() || *end - *start < 10) return std::nullopt;
    std::int32_t x_min = *glyf->i16(*start + 2), y_min = *glyf->i16(*start + 4);
    std::int32_t x_max = *glyf->i16(*start + 6), y_max = *glyf->i16(*start + 8);
    // Height is measured downwards from the top and so comes out negative: yMin -20 and yMax 700
    // give a bearing of 700 and a height of -720.
    return GlyphExtents{x_min, y_max, x_max - x_min, y_min - y_max};
}

std::optional<std::string> Face::read_name(std::span<const std::uint16_t> ids) const {
    auto t = table(tag_name);
    if (!t) return std::nullopt;
    return names::best_name(*t, ids);
}

std::optional<std::string> Face::postscript_name() const {
    static constexpr std::uint16_t id[] = {6};
    return read_name(id);
}

std::int32_t Face::gpos_pair(std::uint16_t left, std::uint16_t right) const {
    auto gpos = table(tag_gpos);
    if (!gpos || kern_lookups.empty()) return 0;
    return kern::gpos_pair(*gpos, kern_lookups, left, right);
}

std::int32_t Face::kern(std::uint16_t left, std::uint16_t right) const {
    // Once the face has GPOS kern lookups, the kern table is not consulted, even for a pair that
    // GPOS leaves at 0.
    if (!kern_lookups.empty()) return gpos_pair(left, right);
    auto t = table(tag_kern);
    if (!t) return 0;
    // The 64-bit sum leaves room for many subtables before the clamp to the 16-bit range; a
    // subtable with no value for the pair adds 0.
    std::int64_t sum = 0;
    for (const kern::Subtable& s : kern::subtables(*t))
        if (s.adjusts_advances()) sum += kern::value(*t, s, num_glyphs, left, right).value_or(0);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, -32768, 32767));
}

bool Face::outline(std::uint16_t glyph, glyf::Pen& pen) const {
    auto glyf = table(tag_glyf), loca = table(tag_loca);
    if (glyf && loca) {
        glyf::Glyf reader(*glyf, *loca, num_glyphs, long_loca);
        auto origin = reader.origin(glyph, *this, 0);
        glyf::Transform t;
        // Shifts the glyph so that its xMin lands on the left side bearing: xMin 60 and bearing 50
        // give an origin of 10 and a shift of -10. Without a known origin it stays put.
        t.tx = origin ? -*origin : 0.0f;
        // A blank glyph and a damaged one both give false, and the damaged one may already have
        // sent contours to the pen.
        return reader.draw(glyph, t, pen, 0) == glyf::Drawn::Drawn;
    }
    if (auto cff = table(tag_cff)) return cff::outline(*cff, glyph, pen);
    return false;
}

}  // namespace tavrinel_font

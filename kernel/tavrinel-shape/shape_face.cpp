/*
 * Reads the tables shaping needs from one font face and answers questions about its glyphs. The
 * constructor parses GSUB and GPOS into lookups, each with a digest of the glyphs it may start on,
 * and keeps GDEF, kern and hmtx as offsets or views into the face's bytes. Queries then read those
 * bytes on demand, through caches for character mapping and glyph classes. Damaged or absent data
 * mostly turns into an empty answer: no glyph, class 0 or advance 0.
 */
#include "tavrinel-shape/shape_face.h"

#include <algorithm>
#include <unordered_map>

#include "tavrinel-font/layout.h"
#include "tavrinel-shape/buffer.h"

namespace tavrinel_shape {

namespace {

using ot::class_def;
using ot::coverage;

// Table lengths that together identify a font. All three have to match an entry, and a font
// without GSUB or GPOS counts 0 for it.
struct Lengths {
    std::size_t gdef, gsub, gpos;
    bool operator==(const Lengths&) const = default;
};

// Fonts whose GDEF classes contradict their own GSUB and GPOS (known
// shipped versions); they shape better with classes from Unicode.
constexpr Lengths GDEF_BLOCKLIST[] = {
    {442, 2874, 42038},   {430, 2874, 40662},    {442, 2874, 39116},    {430, 2874, 39374},   {490, 3046, 41638},
    {478, 3046, 41902},   {898, 12554, 46470},   {910, 12566, 47732},   {928, 23298, 59332},  {940, 23310, 60732},
    {964, 23836, 60072},  {976, 23832, 61456},   {994, 24474, 60336},   {1006, 24470, 61740}, {1006, 24576, 61346},
    {1018, 24572, 62828}, {1006, 24576, 61352},  {1018, 24572, 62834},  {832, 7324, 47162},   {844, 7302, 45474},
    {180, 13054, 7254},   {192, 12638, 7254},    {192, 12690, 7254},    {188, 248, 3852},     {188, 264, 3426},
    {1058, 47032, 11818}, {1046, 47030, 12600},  {1058, 71796, 16770},  {1046, 71790, 17862}, {1046, 71788, 17112},
    {1058, 71794, 17514}, {1330, 109904, 57938}, {1330, 109904, 58972}, {1004, 59092, 14836}, {588, 5078, 14418},
    {588, 5078, 14238},   {894, 17162, 33960},   {894, 17154, 34472},   {816, 7868, 17052},   {816, 7868, 17138},
};

const tavrinel_font::TableRecord* find_table(const tavrinel_font::Face& face, std::uint32_t t) {
    for (const auto& r : face.tables)
        if (r.tag == t) return &r;
    return nullptr;
}

// A ClassDef offset is kept only when it points at a format 1 or 2 table.
std::optional<std::size_t> class_def_at(read::Data gdef, std::size_t field) {
    auto offset = gdef.u16(field);
    if (!offset || *offset == 0 || std::size_t{*offset} + 2 > gdef.size()) return std::nullopt;
    auto format = gdef.u16(*offset);
    if (!format || (*format != 1 && *format != 2)) return std::nullopt;
    return *offset;
}

// Reads only as far as the table reaches: below 6 bytes there is no class offset, and below 12 no
// mark attachment classes. A glyph_classes of 0 stands for no usable class table. Offsets kept
// here count from the start of GDEF.
Gdef read_gdef(read::Data g, std::size_t offset) {
    Gdef out;
    out.offset = offset;
    out.length = g.size();
    if (g.size() < 6) return out;
    out.glyph_classes = class_def_at(g, 4).value_or(0);
    if (g.size() >= 12) out.mark_attach_classes = class_def_at(g, 10);
    // Mark glyph sets came with version 1.2, so versions up to 0x00010001 have no such field at
    // byte 12. The size test comes first because both reads are dereferenced unchecked.
    if (g.size() > 13 && *g.u32(0) > 0x00010001) {
        std::size_t sets = *g.u16(12);
        auto format = g.u16(sets), count = g.u16(sets + 2);
        if (sets != 0 && format == 1 && count && *count != 0)
            for (std::size_t i = 0; i < *count; ++i)
                out.mark_sets.push_back(sets + g.u32(sets + 4 + 4 * i).value_or(0));
    }
    return out;
}

// The Coverage a subtable tests the current glyph against first, from the
// start of the subtable; nothing when the subtable can never apply.
std::optional<std::size_t> first_coverage(read::Data sub, std::uint8_t type, bool is_gsub) {
    auto format = sub.u16(0);
    if (!format) return std::nullopt;
    bool context = is_gsub ? type == 5 : type == 7;
    bool chained = is_gsub ? type == 6 : type == 8;
    // Format 3 has no single Coverage at byte 2 but one for each position, so the one for the
    // first input glyph has to be found.
    if ((context || chained) && *format == 3) {
        if (context) return sub.u16(6);
        auto backtrack = sub.u16(2);
        if (!backtrack) return std::nullopt;
        // After the format and the backtrack count come the backtrack offsets, then the input
        // count, then the input offsets. With 2 backtrack glyphs the first input offset is at 6 +
        // 4 = byte 10.
        return sub.u16(6 + 2 * std::size_t{*backtrack});
    }
    // In the other formats of these lookup types the Coverage offset directly follows the format
    // word.
    bool known = is_gsub ? (type >= 1 && type <= 6) || type == 8 : type >= 1 && type <= 8;
    if (!known) return std::nullopt;
    return sub.u16(2);
}

// Shared lookups and shared Coverage tables are read once, and the Coverage
// bytes read in all are capped at the table's size (what disjoint tables can
// hold); past that a lookup's digest lets every glyph through, which costs
// speed, never a result.
LayoutTableRef build_layout(read::Data t, std::size_t offset, bool is_gsub) {
    LayoutTableRef ref{ot::LayoutTable(t, offset, is_gsub), {}};
    const auto& lookups = ref.lookups.lookups;
    ref.digests.resize(lookups.size());
    std::unordered_map<const ot::Lookup*, std::size_t> seen;
    std::unordered_map<std::size_t, Digest> coverages;
    std::size_t budget = t.size();
    for (std::size_t i = 0; i < lookups.size(); ++i) {
        if (!lookups[i]) continue;
        auto [first, fresh] = seen.try_emplace(lookups[i].get(), i);
        // Several indices can share one lookup object; the digest made at its first index is
        // copied.
        if (!fresh) {
            ref.digests[i] = ref.digests[first->second];
            continue;
        }
        Digest& d = ref.digests[i];
        for (const ot::Subtable& s : lookups[i]->subtables) {
            auto cov = first_coverage(t.from(s.offset), s.type, is_gsub);
            if (!cov) continue;
            // The sum counts from the start of the table, so equal values mean the same Coverage
            // whichever subtable names it: a subtable at 200 with offset 18 gives 218.
            std::size_t at = s.offset + *cov;
            auto [known, added] = coverages.try_emplace(at);
            if (added) {
                std::size_t cost = Digest::coverage_size(t.from(at));
                if (cost > budget) {
                    d = Digest::full();
                    break;
                }
                budget -= cost;
                known->second.add_coverage(t.from(at));
            }
            d.add(known->second);
        }
    }
    return ref;
}

}  // namespace

namespace {

// The entries of a Coverage table whose glyphs lie inside its bytes.
std::size_t coverage_entries(read::Data t, std::size_t entry_size) {
    // Caps the stated count by what the bytes can hold; the caller must have checked for 4 bytes.
    // With 10 bytes, format 1 has room for (10 - 6 + 2) / 2 = 3 glyphs. A last range record counts
    // once its first and last glyph fit, so 8 bytes still hold one. At 4 bytes the unsigned
    // subtraction wraps and the addition brings it back, giving 0.
    return std::min<std::size_t>(*t.u16(2), (t.size() - 6 + entry_size) / entry_size);
}

}  // namespace

// The cost build_layout charges before it calls add_coverage. Both take their entry count from
// coverage_entries and have to stay in step, or the budget would no longer bound the reading.
std::size_t Digest::coverage_size(read::Data t) {
    if (t.size() < 4) return 0;
    std::uint16_t format = *t.u16(0);
    if (format == 1) return 2 * coverage_entries(t, 2);
    if (format == 2) return 6 * coverage_entries(t, 6);
    return 0;
}

void Digest::add_coverage(read::Data t) {
    if (t.size() < 4) return;
    std::uint16_t format = *t.u16(0);
    if (format == 1) {
        for (std::size_t i = 0, n = coverage_entries(t, 2); i < n; ++i) add(*t.u16(4 + 2 * i));
    } else if (format == 2) {
        for (std::size_t i = 0, n = coverage_entries(t, 6); i < n; ++i) {
            std::uint16_t first = *t.u16(4 + 6 * i), last = *t.u16(6 + 6 * i);
            // A range whose ends are swapped holds no glyph and is left out.
            if (first <= last) add_range(first, last);
        }
    }
}

ShapeFace::ShapeFace(tavrinel_font::Face f) : face(std::move(f)) {
    units_per_em = face.units_per_em;
    // The slices below are dereferenced directly, so each table record has to lie within the
    // face's bytes.
    read::Data bytes(face.bytes());
    auto gsub_record = find_table(face, read::tag("GSUB")), gpos_record = find_table(face, read::tag("GPOS"));
    auto gdef_record = find_table(face, read::tag("GDEF")), kern_record = find_table(face, read::tag("kern"));
    if (gsub_record)
        gsub = build_layout(*bytes.slice(gsub_record->offset, gsub_record->length), gsub_record->offset, true);
    if (gpos_record)
        gpos = build_layout(*bytes.slice(gpos_record->offset, gpos_record->length), gpos_record->offset, false);
    if (gdef_record) {
        Lengths lengths{gdef_record->length, gsub_record ? gsub_record->length : 0,
                        gpos_record ? gpos_record->length : 0};
        // For a listed font gdef stays unset, just as if the font had no such table.
        if (std::find(std::begin(GDEF_BLOCKLIST), std::end(GDEF_BLOCKLIST), lengths) == std::end(GDEF_BLOCKLIST))
            gdef = read_gdef(*bytes.slice(gdef_record->offset, gdef_record->length), gdef_record->offset);
    }
    if (kern_record) {
        kern_offset = kern_record->offset;
        kern_length = kern_record->length;
    }
    if (auto hmtx = face.table(read::tag("hmtx"))) hmtx_ = *hmtx;
    cmap_ = face.character_map();
    symbol_ = face.cmap && face.cmap->symbol;
    nominal_cache_ = std::make_unique<LazyTable<std::uint16_t>>(CACHED_CHARACTERS);
    props_cache_ = std::make_unique<LazyTable<std::uint16_t>>(face.num_glyphs);
    // Comes last because uncached_nominal_glyph reads cmap_ and symbol_, which must be set by
    // then.
    if (cmap_)
        for (std::uint32_t u = 0; u < latin_glyphs_.size(); ++u) latin_glyphs_[u] = uncached_nominal_glyph(u);
}

read::Data ShapeFace::table(int t) const {
    const LayoutTableRef* ref = layout(t);
    if (!ref) return {};
    return *read::Data(face.bytes()).slice(ref->lookups.offset, ref->lookups.length);
}

read::Data ShapeFace::gdef_bytes() const {
    if (!gdef) return {};
    return *read::Data(face.bytes()).slice(gdef->offset, gdef->length);
}

read::Data ShapeFace::kern_bytes() const {
    if (!kern_offset) return {};
    return *read::Data(face.bytes()).slice(*kern_offset, kern_length);
}

std::uint16_t ShapeFace::glyph_props(std::uint32_t glyph) const {
    // The uncached reader dereferences gdef, so it relies on this check having passed.
    if (!has_glyph_classes()) return 0;
    if (glyph < props_cache_->limit())
        return props_cache_->get(glyph,
                                 [this](std::size_t g) { return uncached_glyph_props(static_cast<std::uint32_t>(g)); });
    return uncached_glyph_props(glyph);
}

std::uint16_t ShapeFace::uncached_glyph_props(std::uint32_t glyph) const {
    read::Data g = gdef_bytes();
    auto id = static_cast<std::uint16_t>(glyph);
    switch (class_def(g.from(gdef->glyph_classes), id)) {
        case 1:
            return buffer::BASE_GLYPH;
        case 2:
            return buffer::LIGATURE;
        case 3: {
            std::uint16_t attach = gdef->mark_attach_classes ? class_def(g.from(*gdef->mark_attach_classes), id) : 0;
            // The attachment class goes into the high byte, above the class flags: a mark of
            // attachment class 2 gives MARK | 0x200.
            return static_cast<std::uint16_t>(buffer::MARK | (attach << 8));
        }
        // Ligature components (class 4) and glyphs without a class end here.
        default:
            return 0;
    }
}

bool ShapeFace::in_mark_set(std::uint32_t set, std::uint32_t glyph) const {
    // A set number the font does not define contains no glyph.
    if (!gdef || set >= gdef->mark_sets.size()) return false;
    return coverage(gdef_bytes().from(gdef->mark_sets[set]), static_cast<std::uint16_t>(glyph)).has_value();
}

std::uint16_t ShapeFace::cmap_glyph(std::uint32_t u) const {
    // Format 4 maps 16-bit characters only, so anything beyond is reported as missing without a
    // lookup.
    if (!cmap_ || (u >= 0x10000 && cmap_->format == 4)) return 0;
    return cmap_->lookup(u);
}

std::optional<std::uint16_t> ShapeFace::nominal_glyph(std::uint32_t u) const {
    if (!cmap_) return std::nullopt;
    std::uint16_t g =
        u < CACHED_CHARACTERS
            ? nominal_cache_->get(
                  u, [this](std::size_t c) { return uncached_nominal_glyph(static_cast<std::uint32_t>(c)); })
            : uncached_nominal_glyph(u);
    // Glyph 0 is the font's missing-glyph shape, so callers see it as no glyph. The cache stores
    // the 0 itself, so a missing character is not looked up again.
    if (g == 0) return std::nullopt;
    return g;
}

std::uint16_t ShapeFace::uncached_nominal_glyph(std::uint32_t u) const {
    std::uint16_t g = cmap_glyph(u);
    // Symbol fonts often place their characters at 0xF000 and up: when "A" (0x41) is missing,
    // 0xF041 is tried.
    if (g == 0 && symbol_ && u < 256) g = cmap_glyph(0xF000 + u);
    return g;
}

std::uint16_t ShapeFace::advance(std::uint32_t glyph) const {
    std::size_t n = face.num_h_metrics;
    // Glyphs past the last full metric share its advance: with 3 metrics, glyph 7 uses index 2, at
    // byte 8. The test for zero keeps n - 1 from wrapping around.
    std::size_t index = n == 0 ? 0 : std::min<std::size_t>(glyph, n - 1);
    return hmtx_.u16(4 * index).value_or(0);
}

}  // namespace tavrinel_shape

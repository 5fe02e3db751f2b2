#pragma once
// A parsed face prepared for shaping: GSUB and GPOS parsed into lookups, the
// GDEF definitions that classify glyphs and filter marks, and the location
// of the legacy kern table. Built once per face, then only read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tavrinel-font/face.h"
#include "tavrinel-shape/digest.h"
#include "tavrinel-shape/lazy_table.h"
#include "tavrinel-shape/ot.h"

namespace tavrinel_shape {

namespace read = tavrinel_font::read;

struct Gdef {
    std::size_t offset = 0, length = 0;  // within the font bytes
    std::size_t glyph_classes = 0;       // from the start of GDEF; 0 = none
    std::optional<std::size_t> mark_attach_classes;
    std::vector<std::size_t> mark_sets;  // coverage offsets from the start of GDEF
};

struct LayoutTableRef {
    ot::LayoutTable lookups;
    // Per lookup: every glyph its subtables could start at, so passes and
    // glyphs that cannot match are skipped without reading the table.
    std::vector<Digest> digests;
};

class ShapeFace {
  public:
    explicit ShapeFace(tavrinel_font::Face face);
    ShapeFace(ShapeFace&&) = default;

    tavrinel_font::Face face;
    std::optional<LayoutTableRef> gsub, gpos;
    std::optional<Gdef> gdef;
    std::optional<std::size_t> kern_offset;
    std::size_t kern_length = 0;
    std::uint16_t units_per_em = 0;

    // The bytes of GSUB (0) or GPOS (1); empty when absent.
    read::Data table(int t) const;
    const LayoutTableRef* layout(int t) const { return t == 0 ? (gsub ? &*gsub : nullptr) : (gpos ? &*gpos : nullptr); }
    read::Data gdef_bytes() const;
    read::Data kern_bytes() const;

    bool has_glyph_classes() const { return gdef && gdef->glyph_classes != 0; }
    // glyph_props from GDEF: 0x02 base, 0x04 ligature, 0x08 mark with its
    // attachment class in the high byte, else 0.
    std::uint16_t glyph_props(std::uint32_t glyph) const;
    // Whether the glyph is in the GDEF mark glyph set.
    bool in_mark_set(std::uint32_t set, std::uint32_t glyph) const;

    // The cmap glyph of a code point (symbol fonts retried at U+F0xx); no
    // glyph without a usable cmap or when the cmap says 0.
    std::optional<std::uint16_t> nominal_glyph(std::uint32_t u) const;
    bool has_cmap() const { return face.cmap.has_value(); }
    // The plain cmap glyph, without the symbol retry; 0 when none.
    std::uint16_t cmap_glyph(std::uint32_t u) const;
    // nominal_glyph below U+0100 as a plain read, 0 for none.
    std::uint16_t latin_glyph(std::uint32_t u) const { return latin_glyphs_[u]; }
    std::uint16_t advance(std::uint32_t glyph) const;
    bool has_hmtx() const { return hmtx_.size() > 0; }

  private:
    std::uint16_t uncached_glyph_props(std::uint32_t glyph) const;
    std::uint16_t uncached_nominal_glyph(std::uint32_t u) const;

    read::Data hmtx_;
    // The characters most text uses: everything below the supplementary
    // ideographic plane's end.
    static constexpr std::size_t CACHED_CHARACTERS = 0x30000;
    std::unique_ptr<LazyTable<std::uint16_t>> nominal_cache_, props_cache_;
    // Most runs are Latin text; their characters are read without the lazy
    // table's indirection.
    std::array<std::uint16_t, 256> latin_glyphs_{};
    std::optional<tavrinel_font::cmap::Cmap> cmap_;
    bool symbol_ = false;
};

}  // namespace tavrinel_shape

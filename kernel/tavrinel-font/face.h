#pragma once
// A parsed SFNT face (TrueType, CFF, or one member of a collection) over
// shared, immutable font bytes. Parsing reads the directory and the few
// values every user needs; everything else is read from the bytes on demand.
// A face is immutable once parsed and may be read from any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "tavrinel-font/cmap.h"
#include "tavrinel-font/glyf.h"
#include "tavrinel-font/read.h"

namespace tavrinel_font {

// Font bytes shared by reference count between a face, its clones and any
// other holder; never copied by the face.
class SharedBytes {
  public:
    SharedBytes() = default;
    static SharedBytes adopt(std::vector<std::uint8_t> bytes);
    // Bytes that outlive every face, such as the verified bundle's.
    static SharedBytes unowned(std::span<const std::uint8_t> bytes);

    std::span<const std::uint8_t> span() const { return {data_.get(), size_}; }
    std::size_t size() const { return size_; }

  private:
    std::shared_ptr<const std::uint8_t> data_;
    std::size_t size_ = 0;
};

struct FontError {
    enum class Kind : std::uint8_t { Format, Missing, Corrupt };
    Kind kind = Kind::Format;
    std::string tag;  // the table, for Missing and Corrupt

    std::string display() const;
    bool operator==(const FontError&) const = default;
    // The debug form: the variant name, then ("tag") for Missing and Corrupt.
    friend std::ostream& operator<<(std::ostream& os, const FontError& e);
};

struct TableRecord {
    std::size_t offset = 0;  // within the font bytes (for a collection, the whole file)
    std::uint32_t tag = 0;
    std::size_t length = 0;
};

// x bearing (xMin), y bearing (yMax), width (xMax − xMin), height (yMin − yMax).
struct GlyphExtents {
    std::int32_t x_bearing = 0, y_bearing = 0, width = 0, height = 0;
    bool operator==(const GlyphExtents&) const = default;
};

class Face {
  public:
    static std::expected<Face, FontError> parse(SharedBytes data, std::uint32_t index);

    std::optional<read::Data> table(std::uint32_t tag) const;
    std::optional<read::Data> table_bytes(const std::array<char, 4>& tag) const;
    bool has_table(const std::array<char, 4>& tag) const;
    std::vector<std::array<char, 4>> table_tags() const;

    std::uint16_t glyph_index(char32_t code) const { return glyph_index_u32(code); }
    std::uint16_t glyph_index_u32(std::uint32_t code) const;
    bool covers(std::uint32_t code) const { return glyph_index_u32(code) != 0; }
    std::optional<std::uint16_t> glyph_variant(std::uint32_t code, std::uint32_t selector) const;

    std::uint16_t advance(std::uint16_t glyph) const;
    std::int16_t left_side_bearing(std::uint16_t glyph) const;
    std::optional<GlyphExtents> glyph_extents(std::uint16_t glyph) const;

    // The best record for the IDs, the first most wanted (one or two IDs).
    std::optional<std::string> read_name(std::span<const std::uint16_t> ids) const;
    std::optional<std::string> postscript_name() const;

    // Pair kerning in font units: GPOS "kern" when the face has it, else "kern".
    std::int32_t kern(std::uint16_t left, std::uint16_t right) const;
    std::int32_t gpos_pair(std::uint16_t left, std::uint16_t right) const;

    // Draws the glyph (TrueType or CFF); true when anything was drawn.
    bool outline(std::uint16_t glyph, glyf::Pen& pen) const;

    std::span<const std::uint8_t> bytes() const { return data.span(); }
    std::optional<cmap::Cmap> character_map() const;

    SharedBytes data;
    std::vector<TableRecord> tables;
    std::string family;
    std::vector<std::size_t> kern_lookups;  // offsets from the start of "GPOS"
    std::optional<cmap::Choice> cmap;
    std::optional<std::size_t> uvs;
    std::uint16_t units_per_em = 0;
    std::uint16_t mac_style = 0;
    bool long_loca = false;
    std::int16_t ascender = 0, descender = 0, line_gap = 0;
    std::uint16_t num_h_metrics = 0;
    std::uint16_t num_glyphs = 0;
    std::uint16_t weight_class = 400;
    std::uint16_t fs_selection = 0;
    bool has_typo_metrics = false;
    std::int16_t typo_ascender = 0, typo_descender = 0, typo_line_gap = 0;
    std::uint16_t win_ascent = 0, win_descent = 0;
};

}  // namespace tavrinel_font

#pragma once
// The character map: choosing a subtable once per face and looking code
// points up in it (formats 4, 6, 12 and 13), plus the format 14 variation
// sequences.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "tavrinel-font/read.h"

namespace tavrinel_font::cmap {

// One lookup's view: from the chosen subtable to the end of the font bytes
// (not cut at the subtable's own length field).
struct Cmap {
    read::Data view;
    std::uint16_t format = 0;

    std::uint16_t lookup(std::uint32_t code) const;
};

struct Choice {
    std::size_t offset = 0;  // from the start of the font bytes
    std::uint16_t format = 0;
    bool symbol = false;
};

struct Chosen {
    std::optional<Choice> map;
    std::optional<std::size_t> uvs;  // format 14 subtable, from the start of the font bytes
};

// table is the "cmap" table, table_offset its position in the font bytes.
Chosen choose(read::Data table, std::size_t table_offset);

// The variation-sequence answer for (code, selector) from the format 14
// subtable view: a glyph from the non-default mappings, a request for the
// ordinary glyph (default sequences), or nothing.
struct Variant {
    enum class Kind : std::uint8_t { None, Default, Glyph };
    Kind kind = Kind::None;
    std::uint16_t glyph = 0;
};
Variant variant(read::Data uvs, std::uint32_t code, std::uint32_t selector);

}  // namespace tavrinel_font::cmap

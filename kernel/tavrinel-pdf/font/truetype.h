#pragma once
// Font programs for embedding: a TrueType subset that keeps every glyph id,
// and the whole face as a standalone file (also one face out of a collection).
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "tavrinel-font/face.h"

namespace tavrinel_pdf::font {

using GlyphSet = std::set<std::uint16_t>;

// The outlines of the used glyphs, glyph 0 and their components; every other
// glyph keeps its id with an empty outline. Nothing when the font allows no
// subset: head, loca or glyf missing, head too short, an outline past glyf,
// or offsets a short loca cannot hold.
std::optional<std::vector<std::uint8_t>> subset_truetype(const tavrinel_font::Face& face, const GlyphSet& used);

std::vector<std::uint8_t> whole_font(const tavrinel_font::Face& face);

// The bytes of the first directory record with the tag, or nothing when there
// is none or it lies outside the font file.
std::optional<std::span<const std::uint8_t>> first_table(const tavrinel_font::Face& face, std::string_view tag);

}  // namespace tavrinel_pdf::font

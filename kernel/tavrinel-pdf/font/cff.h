#pragma once
// The OpenType program of a CFF face whose unused glyphs are emptied.
#include <cstdint>
#include <optional>
#include <vector>

#include "tavrinel-font/face.h"
#include "tavrinel-pdf/font/truetype.h"

namespace tavrinel_pdf::font {

// Every table kept as it is but "CFF ", rewritten by cff_subset::subset;
// nothing when that refuses.
std::optional<std::vector<std::uint8_t>> subset_cff(const tavrinel_font::Face& face, const GlyphSet& used);

}  // namespace tavrinel_pdf::font

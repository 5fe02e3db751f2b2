#pragma once
// The OpenType layout primitives shared by the face and the shaper:
// Coverage, ClassDef, and the walk from script and feature to lookups.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tavrinel-font/read.h"

namespace tavrinel_font::layout {

// The glyph's coverage index.
std::optional<std::uint16_t> coverage(read::Data table, std::uint16_t glyph);

// The glyph's class; 0 when unlisted or unreadable.
std::uint16_t class_def(read::Data table, std::uint16_t glyph);

// Lookup indices of the feature in the default language systems of the
// given scripts (membership only), ascending and without duplicates.
std::vector<std::uint16_t> feature_lookups(read::Data table, std::uint32_t feature,
                                           std::span<const std::uint32_t> scripts);

}  // namespace tavrinel_font::layout

#pragma once
// For faces that cover Arabic only through the presentation-form
// characters: small GSUB lookups made from the character map, one single
// substitution per positional feature and the required ligatures.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tavrinel-shape/buffer.h"
#include "tavrinel-shape/ot.h"
#include "tavrinel-shape/shape_face.h"

namespace tavrinel_shape::map {
struct Map;
}

namespace tavrinel_shape::shapers::arabic {

struct FallbackLookup {
    std::vector<std::uint8_t> bytes;  // a Lookup table, offsets from its start
    std::uint32_t mask = 0;
};

struct Fallback {
    std::vector<FallbackLookup> lookups;
};

// (glyph, substitute) pairs sorted and unique by glyph.
std::vector<std::uint8_t> single_lookup(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& pairs);

struct LigatureEntry {
    std::uint16_t first, second, ligature;
};
// Entries sorted by first glyph.
std::vector<std::uint8_t> ligature_lookup(const std::vector<LigatureEntry>& entries, std::uint16_t flags);

// Nothing when the face maps none of the forms.
std::optional<Fallback> build_fallback(const map::Map& m, const ShapeFace& face);
void apply_fallback(const Fallback& f, const ShapeFace& face, buffer::Buffer& b);

}  // namespace tavrinel_shape::shapers::arabic

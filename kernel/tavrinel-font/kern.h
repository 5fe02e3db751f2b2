#pragma once
// The legacy "kern" table, in both its OpenType and its Apple layout.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tavrinel-font/read.h"

namespace tavrinel_font::kern {

struct Subtable {
    std::size_t offset = 0;       // of the header, within the "kern" table
    std::size_t header_size = 0;  // 6 (OpenType) or 8 (Apple)
    std::uint16_t format = 0;
    bool apple = false;
    bool horizontal = false;
    bool cross_stream = false;
    bool variation = false;
    bool minimum = false;

    // Only plain horizontal kerning adjusts advances.
    bool adjusts_advances() const { return horizontal && !cross_stream && !variation && !minimum; }
};

std::vector<Subtable> subtables(read::Data table);

std::optional<std::int16_t> value(read::Data table, const Subtable& subtable, std::uint16_t glyph_count,
                                  std::uint16_t left, std::uint16_t right);

}  // namespace tavrinel_font::kern

namespace tavrinel_font::kern {

// The summed GPOS pair adjustment of the given lookups (offsets from the
// start of GPOS), clamped to 16 bits.
std::int32_t gpos_pair(read::Data gpos, std::span<const std::size_t> lookups, std::uint16_t left, std::uint16_t right);

}  // namespace tavrinel_font::kern

#pragma once
// GSUB and GPOS as lists of parsed lookups, read once per shaping face.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tavrinel-font/read.h"

namespace tavrinel_shape::ot {

namespace read = tavrinel_font::read;

struct Subtable {
    std::size_t offset = 0;  // from the start of the GSUB or GPOS table
    std::uint8_t type = 0;   // the lookup type it is read as, extensions resolved
    bool operator==(const Subtable&) const = default;
};

struct Lookup {
    std::vector<Subtable> subtables;
    // lookupFlag in the low 16 bits, markFilteringSet in the high 16 when
    // the flag asks for one.
    std::uint32_t flags = 0;
    bool reverse = false;  // GSUB reverse chaining single substitution
};

class LayoutTable {
  public:
    // table is the whole GSUB or GPOS table, offset its position in the font.
    LayoutTable(read::Data table, std::size_t offset, bool is_gsub);

    // Exactly lookupCount entries; an unreadable lookup is absent. Entries
    // naming the same offset share one parsed lookup, and the subtables of
    // all lookups together are capped at one per two bytes of the table (what
    // lookups in disjoint bytes can hold), so hostile lists that point many
    // lookups into one long subtable array cannot cost more than the font's
    // size. Lookups past the cap are absent.
    std::vector<std::shared_ptr<const Lookup>> lookups;
    std::size_t offset = 0;
    std::size_t length = 0;
};

std::optional<Lookup> parse_lookup(read::Data table, std::size_t lookup_offset, bool is_gsub);

// The shaper's Coverage and ClassDef lookups: the same answers as
// tavrinel_font::layout::coverage and class_def, with one bounds check per
// table instead of one per probe when the whole array fits.
std::optional<std::uint16_t> coverage(read::Data table, std::uint32_t glyph);
std::uint16_t class_def(read::Data table, std::uint32_t glyph);

// Whether the language system (the script's default one without a language
// index) lists a feature tagged "rclt"; the required feature is not asked.
bool find_feature(read::Data table, std::uint16_t script_index, std::optional<std::uint16_t> language_index);

}  // namespace tavrinel_shape::ot

#pragma once
// The names of a font file's faces: the naming table's records, and each
// face's family and style read from its table directory, naming table and
// OS/2 table alone, so a folder of installed fonts is searched by family
// without reading whole files.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tavrinel-font/read.h"

namespace tavrinel_font::names {

// The bytes [offset, offset + size) of the file; nothing when they are not all there.
using ReadAt = std::function<std::optional<std::vector<std::uint8_t>>(std::uint64_t offset, std::uint32_t size)>;

struct FaceName {
    std::string family;
    std::uint32_t index = 0;  // in its collection, 0 for a single face
    bool bold = false, italic = false;
};

// Collections hold a few faces; past this many the rest are not listed.
inline constexpr std::uint32_t MAX_FACES = 64;
// No naming table comes near this; a bigger one is not read.
inline constexpr std::uint32_t MAX_NAME_TABLE = 1u << 20;

// Each face with a family name (typographic, else the legacy one), in file
// order; empty for a file that is no font. Bold and italic as the layout
// store takes them from OS/2: weight 600 and up or the bold bit, the italic bit.
std::vector<FaceName> faces(const ReadAt& read);

// The best-scoring record for the IDs: an earlier ID beats any language,
// and within one ID an English or Unicode-platform record beats the others.
std::optional<std::string> best_name(read::Data table, std::span<const std::uint16_t> ids);

}  // namespace tavrinel_font::names

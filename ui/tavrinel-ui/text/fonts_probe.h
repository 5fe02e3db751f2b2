#pragma once
// What an installed font file covers, judged from its table directory and a
// few small tables alone: the search for a character reads whole only the
// files that cover it, and keeps of the others no more than their character
// maps.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "tavrinel-font/face.h"

namespace tavrinel_ui::text {

struct FontProbe {
    // The collection member the search stands in with: the most regular.
    std::uint32_t index = 0;
    // That member's "head", "hhea", "maxp", "OS/2" and "cmap" and nothing
    // else, parsed: enough to answer `covers`, never to draw.
    tavrinel_font::Face coverage;
    std::size_t bytes = 0;  // what keeping `coverage` costs
};

// Nothing for a file that is no font, is larger than `limit` bytes or is not
// a regular file, as when the whole file is read.
std::optional<FontProbe> probe_font_file(const std::filesystem::path& path, std::uint64_t limit);

}  // namespace tavrinel_ui::text

#pragma once
// One font registered with a PDF document: the face, every glyph the pages
// drew with it and the text first recorded for each, and the object number
// kept for its Type0 dictionary, which page resources name before the font
// is written.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-font/face.h"
#include "tavrinel-pdf/object.h"

namespace tavrinel_pdf::font {

struct FontEntry {
    tavrinel_font::Face face;
    // No text where the glyph stands for none.
    std::map<std::uint16_t, std::optional<std::string>> glyphs;
    std::uint64_t object = 0;
    // The entries of `glyphs` by glyph id as pages enter them: looking each
    // glyph up in the map was much of a long export.
    std::vector<const std::optional<std::string>*> entered;
};

// Fills the entry's reserved number and adds the font's other objects; never
// fails (whatever cannot be subset is embedded whole).
void write_font(object::Objects& objects, const FontEntry& entry);

}  // namespace tavrinel_pdf::font

#include "tavrinel-ffi/doc/lines.h"

#include <unordered_map>
#include <variant>

namespace tavrinel_ffi::doc {

namespace ld = tavrinel_layout::document;

PageText page_text(const ld::Page& page) {
    // A glyph run's text is the text its paragraph's map lays out, shared; a
    // page has a few dozen of them, in the same order as its lines.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> paragraph_of_text;
    for (const ld::PageItem& item : page.items)
        if (const auto* map = std::get_if<ld::TextMap>(&item); map && map->source && map->source->text)
            paragraph_of_text.emplace_back(reinterpret_cast<std::uintptr_t>(map->source->text.get()),
                                           map->source->paragraph);
    PageText out;
    out.lines = tavrinel_layout::text_lines::page_lines(page);
    out.paragraphs.reserve(out.lines.size());
    std::size_t from = 0;
    for (const auto& line : out.lines) {
        std::uintptr_t paragraph = 0;
        // From where the last line's text was found, round once.
        for (std::size_t k = 0; k < paragraph_of_text.size() && paragraph == 0; ++k) {
            const auto& [text, para] = paragraph_of_text[(from + k) % paragraph_of_text.size()];
            if (text == line.source) paragraph = para, from = (from + k) % paragraph_of_text.size();
        }
        out.paragraphs.push_back(paragraph != 0 ? paragraph : line.source);
    }
    return out;
}

}  // namespace tavrinel_ffi::doc

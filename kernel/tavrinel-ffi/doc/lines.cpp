#include "tavrinel-ffi/doc/lines.h"

#include <variant>

namespace tavrinel_ffi::doc {

namespace ld = tavrinel_layout::document;

PageText page_text(const ld::Page& page) {
    // A glyph run's text is the text its paragraph's map lays out, shared.
    std::unordered_map<std::uintptr_t, std::uintptr_t> paragraph_of_text;
    for (const ld::PageItem& item : page.items)
        if (const auto* map = std::get_if<ld::TextMap>(&item); map && map->source && map->source->text)
            paragraph_of_text.emplace(reinterpret_cast<std::uintptr_t>(map->source->text.get()),
                                      map->source->paragraph);
    PageText out;
    out.lines = tavrinel_layout::text_lines::page_lines(page);
    out.paragraphs.reserve(out.lines.size());
    for (const auto& line : out.lines) {
        auto it = paragraph_of_text.find(line.source);
        out.paragraphs.push_back(it != paragraph_of_text.end() && it->second != 0 ? it->second : line.source);
    }
    return out;
}

std::uint32_t ParagraphNumbers::number(const std::vector<PageText>& pages, std::uintptr_t paragraph) {
    if (!numbers_) {
        numbers_.emplace();
        for (const PageText& page : pages)
            for (const std::uintptr_t id : page.paragraphs)
                numbers_->try_emplace(id, static_cast<std::uint32_t>(numbers_->size()));
    }
    auto it = numbers_->find(paragraph);
    return it == numbers_->end() ? 0 : it->second;
}

}  // namespace tavrinel_ffi::doc

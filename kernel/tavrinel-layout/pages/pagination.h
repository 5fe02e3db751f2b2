#pragma once
// The whole document as pages: one pass over the sections, the endnotes
// after the last, then headers and footers with their page numbers.
#include <vector>

#include "tavrinel-layout/document.h"
#include "tavrinel-layout/font.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_layout::document {

// Band of the footnote separator when the document has no story of its own (12 pt).
inline constexpr std::int64_t DEFAULT_NOTE_SEPARATOR = 152400;

struct Laidout {
    std::vector<Page> pages;  // never empty
    std::vector<OutlineItem> outline;
};

Laidout layout_document_with_outline(const font::FontStore& fonts, const tavrinel_text_model::Document& doc);

}  // namespace tavrinel_layout::document

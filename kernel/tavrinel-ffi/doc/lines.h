#pragma once
// The text lines of each laid-out page, each with the paragraph it belongs
// to, and the paragraph numbers the interface gives them: 0, 1, 2, … in the
// order paragraphs first appear over all pages, so a paragraph going on over
// a page break keeps its number.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "tavrinel-layout/document.h"
#include "tavrinel-layout/text_lines.h"

namespace tavrinel_ffi::doc {

struct PageText {
    std::vector<tavrinel_layout::text_lines::TextLine> lines;
    // Per line: the identity of the paragraph whose text it shows, or, for
    // text no paragraph map of the page claims, the text's own identity.
    std::vector<std::uintptr_t> paragraphs;
};

PageText page_text(const tavrinel_layout::document::Page& page);

// Built on first use after a layout, over every page's lines.
class ParagraphNumbers {
  public:
    std::uint32_t number(const std::vector<PageText>& pages, std::uintptr_t paragraph);
    void reset() { numbers_.reset(); }

  private:
    std::optional<std::unordered_map<std::uintptr_t, std::uint32_t>> numbers_;
};

}  // namespace tavrinel_ffi::doc

#pragma once
// The text lines of each laid-out page, each with the paragraph it belongs to.

#include <cstdint>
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

}  // namespace tavrinel_ffi::doc

// The texts of a document's paragraphs, in order, for the round-trip
// property of the fuzz targets: a document read and written is read back to
// the same texts. Empty paragraphs are left out, as a page break folded
// into a master page takes the paragraph it alone filled.
#pragma once

#include <string>
#include <vector>

#include "tavrinel-text-model/document.h"

namespace fuzz_support {

inline std::vector<std::string> block_texts(const tavrinel_text_model::Document& doc) {
    std::vector<std::string> out;
    for (const auto* p : doc.paragraphs()) {
        std::string text = p->text();
        if (!text.empty()) out.push_back(std::move(text));
    }
    return out;
}

}  // namespace fuzz_support

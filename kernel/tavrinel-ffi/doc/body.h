#pragma once
// The body's paragraphs by number, independent of pagination: each
// section's body in order, table cells entered. The list is made afresh on
// every call, so a number stays valid only until the next edit.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-edit/core/path.h"
#include "tavrinel-text-model/document.h"

struct TavrinelDoc;

namespace tavrinel_ffi::edit {

std::vector<tavrinel_edit::path::ParaPath> body_paragraphs(const tavrinel_text_model::Document& doc);

struct NumberedPara {
    tavrinel_edit::path::ParaPath path;
    const tavrinel_text_model::Paragraph* para = nullptr;
};
// The paragraph with this number, or the failure recorded and -3.
std::optional<NumberedPara> para_at(const TavrinelDoc& doc, std::uint32_t index, int& status);

// The language of a paragraph: that of its first run with more than white
// space (else of its paragraph mark), resolved through its style; empty for none.
std::string paragraph_language(const tavrinel_text_model::Document& doc, const tavrinel_text_model::Paragraph& para);

}  // namespace tavrinel_ffi::edit

// What a DOCX save loses of the document: one Russian message per kind of
// content WordprocessingML cannot carry, asked before the user saves.
// Reads only.
#pragma once

#include "tavrinel-text-model/document.h"

#include <string>
#include <vector>

namespace codec_ooxml::docx_write {

// The messages in a fixed order, each only when the document has that kind
// of content; empty when nothing is lost.
std::vector<std::string> losses(const tavrinel_text_model::Document& document);

}  // namespace codec_ooxml::docx_write

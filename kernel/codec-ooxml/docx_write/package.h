// A text document as the bytes of a DOCX package, built whole in memory.
#pragma once

#include "tavrinel-text-model/document.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace codec_ooxml::docx_write {

// The package, or one error text. Reads the document and nothing else.
std::expected<std::vector<uint8_t>, std::string> write_docx_checked(const tavrinel_text_model::Document& document);

// A part's relationship target seen from the "word" folder.
std::string from_word(std::string_view part_name);

}  // namespace codec_ooxml::docx_write

// Alternative-format chunks (HTML and MHT parts a document splices in), read
// into paragraphs and tables; the import never fails.
#pragma once

#include "tavrinel-text-model/content.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace codec_ooxml::html {

std::vector<tavrinel_text_model::Block> chunk_blocks(std::span<const uint8_t> bytes, std::string_view part_name);

// UTF-8 without its byte-order mark, or else ISO-8859-1.
std::string decode_text(std::string_view bytes);
// The text of the archive's first text/html part.
std::optional<std::string> mht_html(std::string_view bytes);
std::vector<tavrinel_text_model::Block> html_blocks(std::string_view html);
std::string decode_entities(std::string_view text);
// Appends the decoded text to `out`.
void decode_entities_into(std::string& out, std::string_view text);

using Attributes = std::vector<std::pair<std::string, std::string>>;
std::optional<tavrinel_text_model::styles::Alignment> alignment(const Attributes& attrs);
void push_text(std::vector<tavrinel_text_model::Inline>& inlines, std::string_view text,
               const tavrinel_text_model::styles::CharProps& props);

}  // namespace codec_ooxml::html

// Alternative-format chunks (HTML and MHT parts a document splices in).
// Not read yet: a chunk yields no blocks.
#pragma once

#include "tavrinel-text-model/content.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace codec_ooxml::html {

std::vector<tavrinel_text_model::Block> chunk_blocks(std::span<const uint8_t> bytes, std::string_view part_name);

}  // namespace codec_ooxml::html

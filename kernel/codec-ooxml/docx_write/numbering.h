// "word/numbering.xml": the document's list definitions as they stand.
#pragma once

#include "tavrinel-text-model/numbering.h"

#include <cstdint>
#include <string>

namespace codec_ooxml::docx_write {

// WordprocessingML lists have nine levels (ODF ten): a deeper level is
// written at the ninth, and its own definition is left out.
inline constexpr uint8_t MAX_LIST_LEVEL = 8;

// One w:lvl, for an abstract level and a level override alike; `legacy`
// is set when the compatibility mode is below 13.
std::string level_xml(uint8_t index, const tavrinel_text_model::numbering::Level& level, bool legacy);

// The whole part; the caller leaves it out when `defs` is empty.
std::string numbering_xml(const tavrinel_text_model::numbering::NumberingDefs& defs, bool legacy);

}  // namespace codec_ooxml::docx_write

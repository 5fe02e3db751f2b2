// The list a "text:list" of no style anywhere stands for. ODF leaves its
// look to the program, so a save writes such a list with no style again and
// each program draws its own default, as it drew the original.
#pragma once

#include <cstdint>

#include "tavrinel-text-model/numbering.h"

namespace codec_odf {

// Decimal "1." at every level, a quarter inch of indent per level.
tavrinel_text_model::numbering::AbstractNum default_list();

// Whether instance `num` is a default list as read: its definition alone,
// no override.
bool is_default_list(const tavrinel_text_model::numbering::NumberingDefs& defs, std::uint32_t num);

}  // namespace codec_odf

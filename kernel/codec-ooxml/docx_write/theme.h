// The DrawingML theme part: a fixed colour and format scheme around the
// document's theme fonts.
#pragma once

#include "tavrinel-text-model/styles.h"

#include <string>

namespace codec_ooxml::docx_write {

std::string theme_xml(const tavrinel_text_model::styles::ThemeFonts& fonts);

}  // namespace codec_ooxml::docx_write

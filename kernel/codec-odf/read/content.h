// Building a paragraph's inlines from ODF content.
#pragma once

#include <string>
#include <vector>

#include "tavrinel-text-model/content.h"

namespace codec_odf::read::content {

// Appends text so that neighbouring text of equal formatting stays one run:
// the last inline grows when it is a text run with equal properties.
void append_text(std::vector<tavrinel_text_model::Inline>& runs, std::string text,
                 const tavrinel_text_model::CharProps& props);

}  // namespace codec_odf::read::content

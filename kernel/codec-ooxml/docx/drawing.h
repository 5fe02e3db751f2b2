// Pictures, shapes and kept drawings of DrawingML ("w:drawing") and VML
// ("w:pict", the VML of "w:object"). Not read yet: these append nothing.
#pragma once

#include "codec-ooxml/docx/context.h"
#include "tavrinel-text-model/content.h"

#include <vector>

namespace codec_ooxml::docx {

void read_drawing(const tavrinel_xml::Element& drawing, const tavrinel_text_model::CharProps& props, Ctx& ctx,
                  std::vector<tavrinel_text_model::Inline>& out);
void read_vml(const tavrinel_xml::Element& pict, const tavrinel_text_model::CharProps& props, Ctx& ctx,
              std::vector<tavrinel_text_model::Inline>& out);

}  // namespace codec_ooxml::docx

#include "codec-ooxml/docx/drawing.h"

namespace codec_ooxml::docx {

void read_drawing(const tavrinel_xml::Element&, const tavrinel_text_model::CharProps&, Ctx&,
                  std::vector<tavrinel_text_model::Inline>&) {}

void read_vml(const tavrinel_xml::Element&, const tavrinel_text_model::CharProps&, Ctx&,
              std::vector<tavrinel_text_model::Inline>&) {}

}  // namespace codec_ooxml::docx

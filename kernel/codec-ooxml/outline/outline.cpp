#include "codec-ooxml/outline/outline.h"

namespace codec_ooxml::outline {

void read(tavrinel_text_model::Document&) {}

}  // namespace codec_ooxml::outline

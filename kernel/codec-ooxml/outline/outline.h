// Heading outline numbering our own writer split into list definitions,
// restored on read. Not read yet: the document is left as it is.
#pragma once

#include "tavrinel-text-model/document.h"

namespace codec_ooxml::outline {

void read(tavrinel_text_model::Document& document);

}  // namespace codec_ooxml::outline

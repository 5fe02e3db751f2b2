#pragma once
// Thai and Lao: SARA AM split into NIKHAHIT and SARA AA with the NIKHAHIT
// moved before the tone marks, and the legacy private-use glyph variants
// for Thai fonts without Thai lookups.
#include "tavrinel-shape/buffer.h"
#include "tavrinel-shape/plan.h"

namespace tavrinel_shape::shapers::thai {

void preprocess_text(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);

}  // namespace tavrinel_shape::shapers::thai

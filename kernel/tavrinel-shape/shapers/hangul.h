#pragma once
// Hangul: each syllable drawn from the precomposed glyph or from conjoining
// jamo, whichever the font has; tone marks moved before their syllable.
#include "tavrinel-shape/buffer.h"
#include "tavrinel-shape/plan.h"

namespace tavrinel_shape::shapers::hangul {

void collect_features(plan::Planner& p);
void override_features(plan::Planner& p);
void preprocess_text(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
void setup_masks(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);

}  // namespace tavrinel_shape::shapers::hangul

#pragma once
// Myanmar: syllables by the Myanmar grammar; kinzi, medial Ra and pre-base
// vowels put into visual order once, before the basic-form features, which
// then apply syllable by syllable.
#include "tavrinel-shape/buffer.h"
#include "tavrinel-shape/plan.h"

namespace tavrinel_shape::shapers::myanmar {

void collect_features(plan::Planner& p);
void setup_masks(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
void setup_syllables(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
void reorder(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);

}  // namespace tavrinel_shape::shapers::myanmar

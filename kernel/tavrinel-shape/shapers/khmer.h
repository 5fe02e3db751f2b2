#pragma once
// Khmer: syllables by the Khmer grammar, dotted circles in broken ones,
// COENG + RO and pre-base vowels moved to the front of their syllable, and
// the Khmer features matched per syllable. Split vowels are decomposed and
// never put back together.
#include <cstdint>
#include <optional>

#include "tavrinel-shape/buffer.h"
#include "tavrinel-shape/plan.h"

namespace tavrinel_shape::shapers::khmer {

void collect_features(plan::Planner& p);
void override_features(plan::Planner& p);
void setup_masks(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
void setup_syllables(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
void reorder(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
std::optional<plan::Decomposition> decompose(const plan::Plan& plan, std::uint32_t u);
std::optional<std::uint32_t> compose(const plan::Plan& plan, std::uint32_t a, std::uint32_t b);

}  // namespace tavrinel_shape::shapers::khmer

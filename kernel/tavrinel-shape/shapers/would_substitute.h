#pragma once
// Whether a feature of the plan would substitute a glyph sequence: the
// syllabic shapers ask the font which consonants take reph, below-base,
// post-base and pre-base forms.
#include <cstdint>
#include <span>

#include "tavrinel-shape/plan.h"

namespace tavrinel_shape::shapers::syllabic {

bool would_substitute(const plan::Plan& plan, const ShapeFace& face, Tag feature, std::span<const std::uint32_t> glyphs,
                      bool zero_context);

}  // namespace tavrinel_shape::shapers::syllabic

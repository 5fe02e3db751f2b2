#pragma once
// A dotted circle between code points that must not follow each other in
// a script (an independent vowel and a dependent sign that would look like
// another letter).
#include <optional>

#include "tavrinel-shape/buffer.h"
#include "tavrinel-shape/tag.h"

namespace tavrinel_shape::shapers::syllabic {

void vowel_constraints(buffer::Buffer& b, std::optional<Tag> script);

}  // namespace tavrinel_shape::shapers::syllabic

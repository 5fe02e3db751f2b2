#pragma once
// Mark positions synthesised from glyph outlines for fonts that do not
// position marks themselves: centred, left- or right-aligned above or below
// the base by combining class, stacked with a small gap, and spread over
// the components of a ligature.
#include <cstddef>
#include <cstdint>

#include "tavrinel-shape/buffer.h"
#include "tavrinel-shape/plan.h"
#include "tavrinel-shape/shape_face.h"

namespace tavrinel_shape::fallback {

// Rewrites the classes of non-spacing marks into positional classes.
void recategorize_marks(buffer::Buffer& b);
std::uint8_t positional_class(std::uint32_t u, std::uint8_t klass);

// Places the marks of every cluster.
void position_marks(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b, bool adjust);
void position_cluster(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b, std::size_t start,
                      std::size_t end, bool adjust);

}  // namespace tavrinel_shape::fallback

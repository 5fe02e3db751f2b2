#pragma once
// Hebrew: points composed into the presentation forms when the font cannot
// position marks, and one swap in point runs to the order fonts expect.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "tavrinel-shape/buffer.h"
#include "tavrinel-shape/plan.h"

namespace tavrinel_shape::shapers::hebrew {

std::optional<std::uint32_t> compose(const plan::Plan& plan, std::uint32_t a, std::uint32_t b);
void reorder_marks(const plan::Plan& plan, buffer::Buffer& b, std::size_t start, std::size_t end);

}  // namespace tavrinel_shape::shapers::hebrew

#pragma once
// Brings the characters into the form the font draws best: characters it
// lacks are decomposed into pieces it has, runs of marks are put in
// canonical order, marks recompose with their base where the font has the
// composite, and every character gets its nominal glyph.
#include <cstddef>
#include <cstdint>

#include "tavrinel-shape/buffer.h"
#include "tavrinel-shape/plan.h"
#include "tavrinel-shape/shape_face.h"

namespace tavrinel_shape::normalize {

// Runs longer than this keep their input order: sorting is quadratic.
inline constexpr std::size_t MAX_COMBINING_MARKS = 32;

struct Context {
    const plan::Plan& plan;
    const ShapeFace& face;
};

// The space kind (width rule) of a space separator; 0 when it has none.
std::uint8_t space_kind(std::uint32_t u);

// Handles the character at the cursor and moves past it.
void decompose_current(const Context& c, buffer::Buffer& b, bool shortest);
// Outputs a decomposition of u the font can draw; the number of characters
// output (0 = none, and nothing was output).
unsigned decompose(const Context& c, buffer::Buffer& b, bool shortest, std::uint32_t u);

// The three phases, by the shaper's normalisation mode.
void normalize(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);
// The phases alone, without the shortcut normalize() takes for runs
// without marks, which must agree with them.
void normalize_general(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);

}  // namespace tavrinel_shape::normalize

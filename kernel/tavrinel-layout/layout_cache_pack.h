#pragma once
// A paragraph layout packed for the layout cache to hold while it is far
// from where the document is edited: each value a variable-length number,
// glyph and caret positions and clusters as differences from the one before,
// a glyph's size, rise and face only where they change. Unpacking gives the
// layout exactly as it was, in a fraction of the time laying it out takes.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tavrinel-layout/paragraph.h"

namespace tavrinel_layout::paragraph {

std::vector<std::uint8_t> pack(const ParagraphLayout& layout);
// Nothing when the bytes are not what `pack` made.
std::optional<ParagraphLayout> unpack(std::span<const std::uint8_t> bytes);

}  // namespace tavrinel_layout::paragraph

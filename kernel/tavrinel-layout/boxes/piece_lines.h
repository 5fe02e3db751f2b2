#pragma once
// A paragraph piece to laid-out lines: each line's text map, highlights,
// glyph runs, decorations and inline objects, and the footnotes it refers to
// laid out so placement can keep room for them on the same page.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tavrinel-layout/context/layout_context.h"
#include "tavrinel-layout/para_box.h"
#include "tavrinel-layout/paragraph.h"

namespace tavrinel_text_model {
struct Anchor;
}

namespace tavrinel_layout::document {

void piece_lines(std::vector<LineBox>& out, const Ctx& ctx, const Piece& piece, const paragraph::TextRun& mark_run,
                 const paragraph::ParagraphStyle& style);

// An unknown id gives no items and height 0.
NoteBox note_box(const Ctx& ctx, std::string_view note_id, std::uint32_t number, Length width);

// Inline: a placeholder character and an object entry; anchored: a float.
void place_object(const Ctx& ctx, Piece& piece, StyleId para_style, const CharProps& props,
                  const std::optional<tavrinel_text_model::Anchor>& anchor, Length width, Length height,
                  std::vector<PageItem> items);

// An anchor's alignment as a float's: 0 start, 1 centre, 2 end, or offset.
std::uint8_t float_align(const std::optional<tavrinel_text_model::styles::Alignment>& align);

}  // namespace tavrinel_layout::document

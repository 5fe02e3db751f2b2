#pragma once
// One paragraph of the text model to its boxes: one per stretch between page
// or column breaks, each with its lines, floats, spacing and the flags block
// placement decides by.
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-layout/context/layout_context.h"
#include "tavrinel-layout/para_box.h"

namespace tavrinel_layout::document {

// Outline titles longer than this many characters are cut and end in "…".
inline constexpr std::size_t MAX_OUTLINE_CHARS = 120;

// `border_top` and `border_bottom` are false where the neighbour continues the
// same border group; the neighbours serve automatic list spacing only.
void para_boxes(std::vector<ParaBox>& out, const Ctx& ctx, const Paragraph& paragraph, Length width, bool border_top,
                bool border_bottom, const Paragraph* previous, const Paragraph* next);

// The document-outline title of a heading's plain text; none when it is blank.
std::optional<std::string> outline_title(std::string_view text);

// The style handed to line layout for resolved paragraph properties.
paragraph::ParagraphStyle paragraph_style(const Ctx& ctx, const ResolvedPara& rp, Length width);

// The crop of a picture as a drawing of its full extent clipped to its box;
// nothing when the crop leaves no picture or the extent does not fit.
std::optional<Drawing> cropped_picture(const std::string& media, Length width, Length height,
                                       const std::array<std::int32_t, 4>& crop);

}  // namespace tavrinel_layout::document

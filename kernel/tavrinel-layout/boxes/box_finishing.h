#pragma once
// The last stage of paragraph boxes: pieces to boxes with spacing, lines,
// wrapping around floats, borders, shading and break flags.
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-layout/context/layout_context.h"
#include "tavrinel-layout/para_box.h"

namespace tavrinel_layout::document {

struct FinishInput {
    const std::vector<Piece>& pieces;  // at least one
    const ResolvedPara& para;
    const paragraph::ParagraphStyle& style;
    const paragraph::TextRun& mark_run;
    const Paragraph& paragraph;
    const std::optional<std::string>& outline_text;
    bool border_top = true, border_bottom = true;
};

void finish_boxes(std::vector<ParaBox>& out, const Ctx& ctx, const FinishInput& in);

}  // namespace tavrinel_layout::document

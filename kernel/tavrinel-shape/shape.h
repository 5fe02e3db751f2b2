#pragma once
// Shaping one run of text (one face, one script, one direction) into
// positioned glyphs with GSUB, GPOS and GDEF, falling back to the legacy
// kern table and to synthesised mark positions where the font lacks them.
// Shaping never fails: exhausted limits only mean a less refined result.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tavrinel-shape/buffer.h"
#include "tavrinel-shape/plan.h"
#include "tavrinel-shape/shape_face.h"
#include "tavrinel-shape/tag.h"

namespace tavrinel_shape {

// One glyph in visual order (left to right), in font units. Glyph ids are
// 16-bit throughout, as fonts store them.
struct GlyphPosition {
    std::uint16_t glyph = 0;
    std::uint32_t cluster = 0;  // byte offset of its text in the run
    std::int32_t x_advance = 0, y_advance = 0, x_offset = 0, y_offset = 0;
    bool operator==(const GlyphPosition&) const = default;
};

// The script of the first character that has one of its own (not Zinh,
// Zyyy or Zzzz); nothing when there is none.
std::optional<Tag> guess_script(std::string_view text);

// `before` and `after` are the text around the run; up to five characters
// of each are kept as context.
std::vector<GlyphPosition> shape(const ShapeFace& face, const plan::Plan& plan, std::string_view text,
                                 std::string_view before = {}, std::string_view after = {});

// Runs the plan's lookups of GSUB (0) or GPOS (1) stage by stage.
void apply_table(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b, int table);
void zero_mark_widths_by_gdef(buffer::Buffer& b, bool adjust);

}  // namespace tavrinel_shape

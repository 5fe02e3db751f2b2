#pragma once
// The input and output of laying out one paragraph.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-core/units.h"
#include "tavrinel-layout/breaks.h"
#include "tavrinel-layout/font.h"
#include "tavrinel-layout/shape.h"

namespace tavrinel_layout::paragraph {

enum TabAlign : std::uint8_t { TAB_LEFT = 0, TAB_CENTER = 1, TAB_RIGHT = 2, TAB_DECIMAL = 3 };
enum Align : std::uint8_t { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2, ALIGN_JUSTIFY = 3 };
enum SpacingRule : std::uint32_t { PROPORTIONAL = 0, PERCENT = 1, EXACT = 2, AT_LEAST = 3 };

struct TabStop {
    Length pos;                     // from the paragraph's zero x, not from the indent
    std::int32_t leader = -1;       // a leader character, or -1
    std::uint8_t align = TAB_LEFT;  // any unknown value aligns right
};

struct InlineObject {
    std::size_t pos = 0;  // the placeholder character
    Length width, height;
};

struct LineInset {
    Length shift, reduction;
};

struct ParagraphStyle {
    std::vector<TabStop> tab_stops;
    std::vector<LineInset> line_insets;  // by line number
    std::uint32_t spacing_rule = PROPORTIONAL;
    std::uint32_t spacing_factor = 1000;
    Length spacing_value;
    Length width, left_indent, right_indent, first_indent;
    Length default_tab{457200};
    bool optimal = false, hyphenate = false, rtl = false, skip_blank_runs = false;
    std::uint8_t align = ALIGN_LEFT;
};

struct PositionedGlyph {
    Length size, x, y;  // y from the baseline, positive upwards
    std::size_t cluster = 0;
    FontId font = 0;
    std::uint16_t glyph = 0;
    bool operator==(const PositionedGlyph&) const = default;
};

struct PlacedObject {
    std::size_t index = 0;
    Length x, width, height;
    bool operator==(const PlacedObject&) const = default;
};

struct Line {
    std::vector<PositionedGlyph> glyphs;                 // visual order
    std::vector<std::pair<std::size_t, Length>> carets;  // clusters in visual order, then the visible end
    std::vector<PlacedObject> objects;
    std::size_t start = 0, end = 0;
    Length width, y, baseline, height, ascent, descent;
    breaks::BreakKind break_kind = breaks::BreakKind::Mandatory;
    std::uint8_t break_left = 0, break_right = 0;
};

struct ParagraphLayout {
    std::vector<Line> lines;
    Length height;
};

ParagraphLayout layout_paragraph_with_objects(const font::FontStore& store, std::string_view text,
                                              std::span<const TextRun> runs, std::span<const InlineObject> objects,
                                              const ParagraphStyle& style);
ParagraphLayout layout_paragraph(const font::FontStore& store, std::string_view text, std::span<const TextRun> runs,
                                 const ParagraphStyle& style);

// One line without text: for an empty paragraph, one without runs, and the
// line after a trailing line separator.
ParagraphLayout empty_paragraph(const font::FontStore& store, std::span<const TextRun> runs,
                                const ParagraphStyle& style, bool first_line);

}  // namespace tavrinel_layout::paragraph

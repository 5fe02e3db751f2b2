#pragma once
// A line's ascent and descent from the segments and objects on it, the four
// line-spacing rules, and the one line of a paragraph without text.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "tavrinel-layout/paragraph.h"

namespace tavrinel_layout::paragraph {

struct MarkMetrics {
    Length ascent, descent;
};

struct LineMetricsInput {
    std::string_view text;
    std::size_t start = 0, end = 0;  // untrimmed
    std::size_t visible_end = 0;
    std::span<const Segment> segments;  // those of the paragraph; judged by their part in the line
    std::span<const InlineObject> objects;
    bool last_line = false;
    std::optional<MarkMetrics> mark;
};

struct LineMetrics {
    Length ascent, descent, text_height;
    bool objects = false;
    bool operator==(const LineMetrics&) const = default;
};

struct LineSpacing {
    Length height, baseline;  // the baseline measured down from the line's top
    bool operator==(const LineSpacing&) const = default;
};

LineMetrics line_metrics(const LineMetricsInput& in, const ParagraphStyle& style);
LineSpacing line_spacing(const ParagraphStyle& style, const LineMetrics& m, bool first_line);

// A run's ascent (line gap included) and descent in its own face.
MarkMetrics run_metrics(const font::FontStore& store, const TextRun& run);

}  // namespace tavrinel_layout::paragraph

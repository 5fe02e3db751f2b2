#pragma once
// The visible text lines of a laid-out page, rebuilt from its glyph runs, for
// selection, accessibility text and search over the page image.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-layout/document.h"

namespace tavrinel_layout::text_lines {

using document::Length;

struct Stop {
    std::size_t offset = 0;  // into the line's text
    Length x;                // on the page
    bool operator==(const Stop&) const = default;
};

struct TextLine {
    std::string text;
    std::vector<Stop> stops;    // by offset, one per offset
    std::uintptr_t source = 0;  // equal for lines of one paragraph text
    Length x, y, width, height;
    bool repeated = false;
    std::uint8_t region = 255;  // a region kind, or 255 for the body
    // Leading bytes of `text` that are a list label: drawn, but no part of
    // the document's text (counts leave them out).
    std::size_t label = 0;

    // The horizontal extent of text [start, end) on the line.
    std::optional<std::pair<Length, Length>> span(std::size_t start, std::size_t end) const;
};

std::vector<TextLine> page_lines(const document::Page& page);

}  // namespace tavrinel_layout::text_lines

/*
 * Flattens a math XML fragment to plain text by walking it depth first and keeping only what the
 * m:t elements hold, with separators added for matrices.
 */
#include "tavrinel-layout/boxes/math_fallback_text.h"

#include "tavrinel-xml/parser.h"

namespace tavrinel_layout::document::math_fallback_text {

std::optional<std::string_view> math_prefix(std::string_view uri) {
    if (uri == MATH_TRANSITIONAL || uri == MATH_STRICT) return "m";
    return std::nullopt;
}

// The parser caps nesting, so the recursion is bounded by it.
void append(const tavrinel_xml::Element& element, std::string& out) {
    if (element.name == "m:t") {
        out += element.text();
        return;
    }
    // Cells are joined by tabs and rows by U+2028, with none at the ends: rows a, b and c, d give
    // a, tab, b, line separator, c, tab, d.
    if (element.name == "m:m") {
        bool first_row = true;
        for (const tavrinel_xml::Element& row : element.children_named("m:mr")) {
            if (!first_row) out += "\u2028";
            first_row = false;
            bool first_cell = true;
            for (const tavrinel_xml::Element& cell : row.children_named("m:e")) {
                if (!first_cell) out += '\t';
                first_cell = false;
                append(cell, out);
            }
        }
        return;
    }
    for (const tavrinel_xml::Element& child : element.elements()) append(child, out);
}

std::string of_fragment(std::string_view xml) {
    std::string out;
    const auto parsed = tavrinel_xml::parse_inner(xml, math_prefix, false);
    // A fragment that does not parse yields an empty string, not an error.
    if (parsed) append(*parsed, out);
    return out;
}

}  // namespace tavrinel_layout::document::math_fallback_text

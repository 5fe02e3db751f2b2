// Run properties ("w:rPr") into the model's character properties: what the
// element does not mention stays unset for the style cascade to fill.
#pragma once

#include "tavrinel-text-model/styles.h"
#include "tavrinel-xml/element.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace codec_ooxml::docx {

using Attributes = std::span<const tavrinel_xml::Element::Attribute>;
using Nodes = std::span<const tavrinel_xml::Node>;

// The first attribute of that name.
std::optional<std::string_view> attr_of(Attributes attrs, std::string_view name);
// The first child element of that name, text skipped.
const tavrinel_xml::Element* first_child(Nodes children, std::string_view name);
// Each character of a symbol font (Symbol, Wingdings) as the character it
// shows; others, and characters the font does not map, stay.
std::string map_symbols(std::string_view text, std::string_view font);

// An on/off element: false only for a "w:val" of "0", "off" or "false".
bool on_off(Attributes attrs);

struct HighlightColor {
    std::string_view name;
    uint32_t rgb;
};
// The sixteen highlight names of WordprocessingML; the writer maps back
// through the same table.
extern const std::array<HighlightColor, 16> HIGHLIGHT_PALETTE;

// Whole half-points 0 to 3276 from "w:val", an integer or a rounded decimal.
std::optional<tavrinel_text_model::styles::Length> half_points(Attributes attrs);

tavrinel_text_model::styles::CharProps char_props(Nodes children);

}  // namespace codec_ooxml::docx

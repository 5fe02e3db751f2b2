// Pictures, shapes and kept drawings of DrawingML ("w:drawing") and VML
// ("w:pict", the VML of "w:object").
#pragma once

#include "codec-ooxml/docx/context.h"
#include "tavrinel-text-model/content.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace codec_ooxml::docx {

// Appends at most one inline: a picture, a shape or the drawing kept whole.
void read_drawing(const tavrinel_xml::Element& drawing, const tavrinel_text_model::CharProps& props, Ctx& ctx,
                  std::vector<tavrinel_text_model::Inline>& out);
void read_vml(const tavrinel_xml::Element& pict, const tavrinel_text_model::CharProps& props, Ctx& ctx,
              std::vector<tavrinel_text_model::Inline>& out);

// The largest 32-bit number of points, in EMU.
inline constexpr int64_t MAX_EXTENT = 27273042316900;

struct Axis {
    int64_t offset = 0;
    std::optional<tavrinel_text_model::styles::Alignment> align;
    tavrinel_text_model::styles::AnchorRel rel = tavrinel_text_model::styles::AnchorRel::Margin;
    bool operator==(const Axis&) const = default;
};
Axis anchor_axis(const tavrinel_xml::Element* position);
// The first child of the name, else the first one under an
// "mc:AlternateContent" child's fallback or choices.
const tavrinel_xml::Element* anchor_child(Nodes children, std::string_view name);
int64_t emu_attr(const std::vector<tavrinel_xml::Element::Attribute>& attrs, std::string_view name);
int64_t extent(const tavrinel_xml::Element* ext, std::string_view name);
// Records the target among the story's media.
std::optional<std::string> image_target(Ctx& ctx, std::string_view id);
// The picture of a "w:background" whose VML fill is tiled, recorded among the media.
std::optional<std::string> tiled_fill(const tavrinel_xml::Element& background, Ctx& ctx);
// One tile is the picture's pixels at 96 to the inch; a picture no decoder
// reads keeps an inch square, so it still covers the page.
void size_tile(tavrinel_text_model::PagePicture& picture, std::span<const std::uint8_t> data);
// Breadth first, never entering a text box's content.
const tavrinel_xml::Element* find_outside_text(Nodes nodes, std::string_view name);
std::optional<uint32_t> dml_color(Nodes children, const Ctx& ctx);

// The property's value in a CSS-like VML style text.
std::optional<std::string_view> vml_style(std::string_view style, std::string_view name);
std::optional<uint32_t> vml_color(std::string_view text);
std::optional<tavrinel_text_model::styles::Alignment> vml_align(std::string_view word);

}  // namespace codec_ooxml::docx

// Paragraph properties ("w:pPr") with the paragraph mark's run properties,
// the style identifier and the section element it may carry; and the small
// readers of lengths, borders and shading that tables and sections share.
#pragma once

#include "codec-ooxml/docx/run_props.h"
#include "tavrinel-text-model/styles.h"
#include "tavrinel-xml/element.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace codec_ooxml::docx {

struct ParaPropsRead {
    tavrinel_text_model::styles::ParaProps props;
    tavrinel_text_model::styles::CharProps mark;
    std::optional<std::string> style;
    const tavrinel_xml::Element* sect_pr = nullptr;  // inside the read children
};

// Twips as an integer, then as a decimal, then as a number with a unit.
std::optional<tavrinel_text_model::styles::Length> attr_twips(Attributes attrs, std::string_view name);
std::optional<tavrinel_text_model::styles::Border> border(Attributes attrs);
std::optional<uint32_t> shading(Attributes attrs);
tavrinel_text_model::styles::Frame frame_props(Attributes attrs);
std::vector<tavrinel_text_model::styles::TabStop> tab_stops(const tavrinel_xml::Element& tabs);

// `logical`: "left" and "right" read as start and end (compatibility mode
// below 13).
ParaPropsRead para_props(Nodes children, bool logical);

}  // namespace codec_ooxml::docx

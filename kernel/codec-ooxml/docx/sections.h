// Section properties ("w:sectPr") and the settings part.
#pragma once

#include "codec-ooxml/docx/run_props.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-text-model/sections.h"

namespace codec_ooxml::docx {

// Starts from a portrait Letter page with one-inch margins.
tavrinel_text_model::SectionProps section_props(Nodes children);
void read_settings(Nodes children, tavrinel_text_model::DocSettings& settings);
// The colour of a "w:background"; nothing for "auto" or no colour.
std::optional<uint32_t> page_color(Attributes attrs);
// The logical-alignment flag: a compatibility mode below 13.
bool logical_alignment(const tavrinel_text_model::DocSettings& settings);

}  // namespace codec_ooxml::docx

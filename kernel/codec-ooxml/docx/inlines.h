// The inline content of a paragraph: runs, fields, hyperlinks, tracked
// changes and the markers around them.
#pragma once

#include "codec-ooxml/docx/context.h"
#include "tavrinel-text-model/content.h"
#include "tavrinel-xml/element.h"

#include <string_view>
#include <vector>

namespace codec_ooxml::docx {

// Instructions stop taking text past this many bytes.
inline constexpr size_t MAX_INSTRUCTION_BYTES = 4095;

void read_inlines(const tavrinel_xml::Element& e, Ctx& ctx, std::vector<tavrinel_text_model::Inline>& out);
void read_run(const tavrinel_xml::Element& r, Ctx& ctx, std::vector<tavrinel_text_model::Inline>& out);
// Appends to the last text inline when its properties are equal.
void push_text(std::vector<tavrinel_text_model::Inline>& out, std::string_view text,
               const tavrinel_text_model::CharProps& props);
// 0 page number, 1 page count, 2 any other field.
uint8_t field_kind(std::string_view instruction);

}  // namespace codec_ooxml::docx

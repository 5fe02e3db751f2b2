// "styles.xml" of a text package: the default style, the sheet's paragraph
// and character styles, list and outline styles, one page layout and master
// page per page-starting section, and what the two body writers collected.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "codec-odf/write/writer.h"
#include "tavrinel-text-model/document.h"

namespace codec_odf::write {

// The styles part of `doc`, whose normalised `sections` `content` has
// written; `styles` is the export's "M" writer, which writes the headers and
// footers of the master pages of `page_sections` (indexes into `sections`)
// and keeps their changes.
std::string styles_xml(const tavrinel_text_model::Document& doc,
                       std::span<const tavrinel_text_model::Section* const> sections,
                       std::span<const std::size_t> page_sections, const Writer& content, Writer& styles);

}  // namespace codec_odf::write

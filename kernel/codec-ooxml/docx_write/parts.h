// The document-wide parts: styles, settings, section properties and the
// texts they share.
#pragma once

#include "tavrinel-text-model/document.h"

#include <string>
#include <string_view>
#include <vector>

namespace codec_ooxml::docx_write {

// The attributes every WordprocessingML root carries (a leading blank each).
inline constexpr std::string_view NAMESPACES =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " xmlns:zq=\"urn:tavrineloffice:word:alignment:v1\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " mc:Ignorable=\"zq\" mc:PreserveElements=\"zq:alignment\"";

inline constexpr std::string_view WORDML_STEM = "application/vnd.openxmlformats-officedocument.wordprocessingml";

std::string_view num_format_name(tavrinel_text_model::numbering::NumFormat format);

// A header or footer reference of a section: kind "header" or "footer",
// slot "default", "first" or "even", and its relationship id.
struct HeaderFooterRef {
    std::string kind;
    std::string slot;
    std::string id;
};

std::string sect_pr(const tavrinel_text_model::Section& section, const std::vector<HeaderFooterRef>& refs);
// A free id (and name) for the look-less link style: "Hyperlink", or with a
// number when the sheet has that id or name.
std::string link_look_id(const tavrinel_text_model::styles::StyleSheet& sheet);
// With `link_look`, the look-less character style of that id is added.
std::string styles_xml(const tavrinel_text_model::Document& document, std::string_view link_look = {});
std::string settings_xml(const tavrinel_text_model::Document& document, bool even_headers);

}  // namespace codec_ooxml::docx_write

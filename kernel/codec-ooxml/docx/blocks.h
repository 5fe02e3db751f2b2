// Block-level content (paragraphs and tables) of a body, cell, note,
// comment, header, footer or text box; in the body, sections close here.
#pragma once

#include "codec-ooxml/docx/context.h"
#include "tavrinel-text-model/content.h"
#include "tavrinel-text-model/sections.h"
#include "tavrinel-xml/element.h"

#include <optional>
#include <utility>
#include <vector>

namespace codec_ooxml::docx {

// Markers still waiting when the container ends go to the end of its last
// paragraph rather than into the next container.
void read_blocks(const tavrinel_xml::Element& container, Ctx& ctx, std::vector<tavrinel_text_model::Block>& out,
                 std::vector<tavrinel_text_model::Section>& sections, bool section_aware);

std::pair<tavrinel_text_model::Block, const tavrinel_xml::Element*> read_paragraph(const tavrinel_xml::Element& p,
                                                                                   Ctx& ctx);
// The bookmark or comment range marker of `e` appended to `out`; false, and
// nothing appended, when it is none.
bool append_range_marker(const tavrinel_xml::Element& e, std::vector<tavrinel_text_model::Inline>& out);
// The accepted "mc:Choice", else the "mc:Fallback", of an "mc:AlternateContent".
const tavrinel_xml::Element* alternate_branch(const tavrinel_xml::Element& alternate);

// The last paragraph of a block list, looking into a final table's last cell.
tavrinel_text_model::Paragraph* last_paragraph(std::vector<tavrinel_text_model::Block>& blocks);

}  // namespace codec_ooxml::docx

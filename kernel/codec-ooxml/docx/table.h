// Tables ("w:tbl") with their grid, rows and cells; cell content goes back
// through the block reader, so tables nest.
#pragma once

#include "codec-ooxml/docx/context.h"
#include "tavrinel-text-model/content.h"
#include "tavrinel-xml/element.h"

#include <string_view>
#include <vector>

namespace codec_ooxml::docx {

tavrinel_text_model::styles::TableBorders table_borders(Nodes children);
tavrinel_text_model::styles::CellMargins cell_margins(Nodes children);
// The children named "w:tr" or "w:tc", found also inside "w:customXml" and
// the first "w:sdtContent" of a "w:sdt", in document order.
std::vector<const tavrinel_xml::Element*> wrapped(const tavrinel_xml::Element& parent, std::string_view name);
tavrinel_text_model::Table read_table(const tavrinel_xml::Element& tbl, Ctx& ctx);

}  // namespace codec_ooxml::docx

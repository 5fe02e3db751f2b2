// Tables in the content part: grid, rows, cells with spans and vertical
// merges, and the margin and border sets that table styles share.
#pragma once

#include "codec-kzx/parts/content.h"
#include "tavrinel-text-model/content.h"

#include <string_view>

namespace codec_kzx::content {

using tavrinel_text_model::Table;
using tavrinel_text_model::styles::CellMargins;
using tavrinel_text_model::styles::TableBorders;

Element table_el(const Table& table, const NameMap& names);
Table read_table(const Element& element);

void put_margins(const CellMargins& margins, xml::Attrs& attrs, std::string_view prefix);
CellMargins get_margins(const xml::Reader& reader, std::string_view prefix);
Element table_borders_el(const TableBorders& borders);
TableBorders get_table_borders(const Element& element);

}  // namespace codec_kzx::content

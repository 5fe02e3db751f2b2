// The workbooks a workbook refers to: each external-link part read into its
// path and the cached values of the cells the formulas use, and the link
// parts kept for writing back.
#pragma once

#include <span>
#include <vector>

#include "codec-ooxml/package/opc.h"
#include "tavrinel-calc-xlsx/package/content_types.h"
#include "tavrinel-calc-xlsx/package/groups.h"
#include "tavrinel-calc-xlsx/package/passthrough.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-xml/element.h"

namespace tavrinel_calc_xlsx::external {

// A link part that cannot be read gives what could be read of it; only
// collecting the parts for `record` fails.
drawing::Result<void> read(const codec_ooxml::opc::Package& package, const tavrinel_xml::Element& workbook,
                           std::span<const codec_ooxml::opc::Relationship> workbook_rels,
                           std::span<const tavrinel_calc::value::Text> shared_strings,
                           const drawing::ContentTypes& types, std::vector<tavrinel_calc::book::ExternalBook>& books,
                           compat::Passthrough& record);

// One link part's root: its sheet names and cached cells.
std::vector<tavrinel_calc::book::ExternalSheet> read_sheets(const tavrinel_xml::Element& root,
                                                            std::span<const tavrinel_calc::value::Text> shared_strings);

}  // namespace tavrinel_calc_xlsx::external

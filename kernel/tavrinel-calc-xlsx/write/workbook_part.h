// The workbook part and its relationships.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/write/write.h"

namespace tavrinel_calc_xlsx::write {

// The workbook's names, less the stored print areas its side models no
// longer agree with, then the print areas of the side models that no kept
// name gives.
std::vector<NameItem> defined_names(const tavrinel_calc::book::Workbook& book, const XlsxExtras& extras);

// The names of a read package that the workbook does not define, with the
// text the file gave: they go into `XlsxExtras::kept_names`.
std::vector<NameItem> names_not_taken(const XlsxBook& read, const tavrinel_calc::book::Workbook& book);

// The pivot caches whose definition part is kept, in order.
std::vector<const std::pair<std::string, std::string>*> written_caches(const XlsxExtras& extras, const KeptParts& kept);

std::string workbook_xml(const tavrinel_calc::book::Workbook& book, const XlsxExtras& extras, const KeptParts& kept);
std::string workbook_rels(const tavrinel_calc::book::Workbook& book, const XlsxExtras& extras, const KeptParts& kept);

// Shared with the worksheet writer.
std::vector<std::string_view> split_pieces(std::string_view list, bool keep_empty);
void append_rel(std::string& out, std::string_view id, std::string_view type, std::string_view target,
                bool external = false);
std::string rels_head();

}  // namespace tavrinel_calc_xlsx::write

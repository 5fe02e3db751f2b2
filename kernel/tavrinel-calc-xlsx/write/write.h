// The XLSX package writer: a workbook and what its handle keeps beside it,
// as the bytes of a complete package of one of the four flavours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "tavrinel-calc-xlsx/package/passthrough.h"
#include "tavrinel-calc-xlsx/sheet/drawing.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-calc-xlsx/styles/cell_style.h"
#include "tavrinel-calc/book/book.h"

namespace tavrinel_calc_xlsx::write {

using Place = std::tuple<std::size_t, std::uint32_t, std::uint32_t>;  // (sheet, row, column)

struct NameItem {
    std::optional<std::size_t> scope;  // a sheet index, or the workbook
    std::string name;
    std::string formula;  // file form, without "="
    bool hidden = false;
};

// Everything the writer needs beyond the engine's workbook; read only.
struct XlsxExtras {
    std::map<Place, std::string> number_formats;  // absent: General
    std::map<Place, style::CellStyle> cell_styles;
    std::vector<sheet_layout::SheetLayout> layouts;                     // by sheet; missing ones are empty
    std::vector<std::pair<std::string, std::string>> pivot_caches;      // (cache id, definition part path)
    std::vector<std::pair<std::string, std::string>> doc_props;         // (kind, XML text), source order
    std::optional<std::pair<std::string, std::uint32_t>> default_font;  // name, hundredths of a point
    std::optional<std::vector<std::uint8_t>> theme;
    drawing::SharedDrawing xml_maps;
    std::optional<compat::Passthrough> passthrough;
    compat::Flavor flavor = compat::Flavor::Workbook;
    // Names the engine did not take, written back as the file gave them
    // unless the workbook defines the same name in the same scope.
    std::vector<NameItem> kept_names;
};

// Every input gives a package; the same inputs give the same bytes.
std::vector<std::uint8_t> write_xlsx_with(const tavrinel_calc::book::Workbook& book, const XlsxExtras& extras);
// The same bytes once every part this writer made reads back through the
// reader's parser; otherwise the bilingual text of the first part that does
// not, and no package.
std::expected<std::vector<std::uint8_t>, std::string> write_xlsx_checked(const tavrinel_calc::book::Workbook& book,
                                                                         const XlsxExtras& extras);

// Markup characters as entities and the characters XML forbids as
// "_xHHHH_", a literal "_xHHHH_" with its underscore escaped: the escaping
// of every text the package parts hold.
std::string esc(std::string_view text);
void append_esc(std::string& out, std::string_view text);

// The parts written back unchanged, keyed by their path in ASCII lower case:
// the sheets' bundles in sheet order, then the XML maps, the external links
// and, for the macro flavours, the macro project. The first of two equal
// keys stays.
using KeptParts = std::map<std::string, const drawing::Part*>;
KeptParts kept_parts(const XlsxExtras& extras, std::size_t sheets);
bool macro_flavor(compat::Flavor flavor);

}  // namespace tavrinel_calc_xlsx::write

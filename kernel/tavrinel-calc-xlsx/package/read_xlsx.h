// A SpreadsheetML package of any of the four kinds (workbook, macro-enabled
// workbook, template, macro-enabled template) read into the parsed book:
// sheets with their cells and side models, the workbook's lists, the
// compatibility notices and all that a later save writes back unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-calc-xlsx/cells/cell_data.h"
#include "tavrinel-calc-xlsx/package/audit.h"
#include "tavrinel-calc-xlsx/package/passthrough.h"
#include "tavrinel-calc-xlsx/package/read_error.h"
#include "tavrinel-calc-xlsx/package/tables.h"
#include "tavrinel-calc-xlsx/sheet/cond.h"
#include "tavrinel-calc-xlsx/sheet/drawing.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-calc-xlsx/styles/cell_style.h"
#include "tavrinel-calc/book/book.h"

namespace tavrinel_calc_xlsx {

struct SheetData {
    std::string name;
    std::vector<CellData> cells;  // those with a value or a formula, document order
    std::vector<StyledBlank> styled_blanks;
    sheet_layout::SheetLayout layout;
};

struct DefinedNameData {
    std::string name;
    std::optional<std::size_t> scope;  // a sheet index; none for the workbook
    std::string formula;               // the element's text as stored

    friend bool operator==(const DefinedNameData&, const DefinedNameData&) = default;
};

struct DocProp {
    std::string kind;  // "core", "app" or "custom"
    std::vector<std::uint8_t> bytes;

    friend bool operator==(const DocProp&, const DocProp&) = default;
};

struct PivotCacheRef {
    std::string cache_id;
    std::string part;

    friend bool operator==(const PivotCacheRef&, const PivotCacheRef&) = default;
};

using NameKey = std::pair<std::string, std::optional<std::size_t>>;  // (name, scope)

struct XlsxBook {
    std::vector<SheetData> sheets;  // workbook order
    std::vector<DefinedNameData> defined_names;
    std::vector<std::string> xf_formats;  // number-format code per cell format
    std::vector<style::CellStyle> cell_styles;
    std::vector<cond::DiffStyle> dxfs;
    std::vector<tables::TableData> tables;
    std::vector<PivotCacheRef> pivot_caches;
    std::vector<DocProp> doc_props;
    std::vector<std::string> dxf_xml;  // each dxf of the styles part, self-contained
    std::vector<tavrinel_calc::book::ExternalBook> external_books;
    compat::Passthrough passthrough;
    std::vector<compat::Notice> notices;
    std::optional<std::pair<std::string, std::uint32_t>> default_font;  // name, size in hundredths
    std::optional<std::vector<std::uint8_t>> theme_xml;                 // as stored, parsed or not
    std::set<NameKey> hidden_names;
    drawing::SharedDrawing xml_maps;
    bool date1904 = false;
};

// Fails only where the package cannot be read as a workbook; damaged
// optional parts are passed over.
std::expected<XlsxBook, ReadError> read_xlsx(std::span<const std::uint8_t> bytes);

// The code of a built-in number format; "General" for ids it does not list.
std::string_view builtin_number_format(std::uint64_t id);

inline constexpr std::string_view NO_WORKBOOK = "нет workbook.xml / no workbook.xml";

// Cell formats read from the styles part: the saving program makes at most
// 64,000, so a table past this is a generator's or a bomb's; the rest are
// dropped with a notice and their cells take the default format.
inline constexpr std::size_t MAX_CELL_FORMATS = 65'536;

}  // namespace tavrinel_calc_xlsx

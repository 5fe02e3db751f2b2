// The tables (list objects) of a worksheet: each table part read once into
// the workbook's table record and once into the sheet's table looks.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "codec-ooxml/package/opc.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-xml/element.h"

namespace tavrinel_calc_xlsx::tables {

struct TableData {
    std::string name;   // "displayName", else "name", else empty
    std::string range;  // "ref" as stored, empty when missing
    std::vector<std::string> columns;
    std::uint32_t sheet = 0;  // the owning sheet's index
    std::uint32_t header_rows = 1;
    std::uint32_t totals_rows = 0;

    friend bool operator==(const TableData&, const TableData&) = default;
};

struct Table {
    TableData data;
    std::optional<sheet_layout::TableLook> look;
};

// One table part's root element.
Table read(const tavrinel_xml::Element& root, std::uint32_t sheet);

// Every "/table" relationship of the worksheet, in order: appends to
// `tables` and keys each look by the table name in lower case (a later
// look of the same key replaces the earlier). An absent or malformed part
// is skipped; only a part that cannot be unpacked fails.
std::expected<void, codec_ooxml::opc::PackageError> read_sheet_tables(
    const codec_ooxml::opc::Package& package, std::span<const codec_ooxml::opc::Relationship> rels, std::uint32_t sheet,
    sheet_layout::SheetLayout& layout, std::vector<TableData>& tables);

}  // namespace tavrinel_calc_xlsx::tables

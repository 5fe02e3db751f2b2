// The sheetData of a worksheet read straight from the part's text, with no
// element tree: a large sheet's rows and cells are most of its tags, and
// building, walking and freeing their tree was most of the time a workbook
// took to open. It gives what the tree readers give over the same element
// (the row fields of the side model, the cells and styled blanks, the
// shared-formula expansion and the same faults), and gives nothing for a
// text it cannot read exactly as the XML parser would: then the caller
// builds the tree as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tavrinel-calc-xlsx/cells/cell_data.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"

namespace tavrinel_calc_xlsx::cells {

struct StreamedData {
    std::size_t content_begin = 0;  // the element's content in the text
    std::size_t content_end = 0;
    std::uint64_t start_tags = 0;  // within the content
    sheet_layout::RowsReader rows;
    bool row_outline = false;  // a row gives an outline level other than "0"
    // Every "<" of the content starts a tag of an element other than
    // rowBreaks and colBreaks (no comment, CDATA section or instruction, no
    // "<" in an attribute value): a search for those two elements can pass
    // the content over.
    bool tags_only = true;
    SheetCells cells;
    // The faults of the tree readers, which the caller reports in their order:
    // the shared-formula expansion's first.
    std::optional<shared::ExpandError> shared_fault;
    std::optional<CellError> cell_fault;
    // Where the parser's start-tag limit was passed, counting `tags_before`:
    // the parser would refuse the part there, so the reading stops at once
    // and nothing else of this value is filled.
    std::optional<std::uint64_t> past_tag_limit;
};

// The sheetData element whose start tag begins at `start`, in text the
// parser would take as it stands (UTF-8 with no byte-order mark). Its
// elements are taken as SpreadsheetML: the caller checks that the parser
// names the element itself "x:sheetData".
// `tags_before` counts the start tags of the text before the content, the
// sheetData's own included.
std::optional<StreamedData> stream_sheet_data(std::string_view text, std::size_t start, std::string_view sheet_name,
                                              std::span<const tavrinel_calc::value::Text> strings,
                                              std::uint64_t tags_before = 0);

}  // namespace tavrinel_calc_xlsx::cells

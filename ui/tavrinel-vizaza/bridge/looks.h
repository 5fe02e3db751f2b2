#pragma once
// What a workbook says of how a sheet looks beside its cells: each sheet's
// grid-line switch and the custom table styles its file defines.
#include <cstdint>
#include <optional>
#include <string_view>

#include "tavrinel-vizaza/bridge/core.h"
#include "tavrinel-vizaza/model/data_tools.h"

namespace tavrinel_vizaza::book {

// Shown when the kernel cannot answer.
bool gridlines(const Book& book, std::uint32_t sheet);
// A view setting, saved with the sheet.
Result<> set_gridlines(Book& book, std::uint32_t sheet, bool shown);

// The style of this name when the workbook's file defines it; none for the
// built-in styles, which are drawn by their names.
std::optional<tables::CustomStyle> table_style(const Book& book, std::string_view name);

}  // namespace tavrinel_vizaza::book

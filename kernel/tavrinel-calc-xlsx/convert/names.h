// The defined names of a parsed package into the workbook.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavrinel-calc-xlsx/convert/report.h"
#include "tavrinel-calc/book/book.h"

namespace tavrinel_calc_xlsx::convert {

struct NameEntry {
    std::string_view name;
    std::optional<std::size_t> scope;  // a sheet index, none for the book
    std::string_view formula;          // as stored
    bool hidden = false;
};

// Defines every name that parses, unions only references and that the
// workbook takes; every other one becomes an issue placed at the name. The
// workbook's sheets must be there already.
void define_names(tavrinel_calc::book::Workbook& workbook, std::span<const NameEntry> names, import::Report& report);

}  // namespace tavrinel_calc_xlsx::convert
